/*
 * Turns a shape into a path for a given rectangle, with the plain rectangle as the fallback after
 * the switch.
 */
#include "platform/widgetkit/Shape.h"

#include <algorithm>

namespace wk {

gfx::Path Shape::PathIn(const gfx::Rect& r) const {
    switch (kind) {
        case Kind::kRectangle:
            break;
        case Kind::kCircle: {
            // In a 100 by 60 rectangle at the origin, d is 60 and the circle spans x 20 to 80.
            double d = std::min(r.Width(), r.Height());
            return gfx::Path::FromOval({r.MidX() - d / 2, r.MidY() - d / 2, d, d});
        }
        case Kind::kRoundedRectangle:
            return gfx::Path::FromRoundedRect(r, cornerRadius);
    }
    return gfx::Path::FromRect(r);
}

}  // namespace wk

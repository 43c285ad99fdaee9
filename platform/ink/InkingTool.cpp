/*
 * Limits the pen's width on construction and scales it by force: at width 2, forces 0, 1 and 2
 * give 1, 2 and 3.
 */
#include "platform/ink/InkingTool.h"

#include <algorithm>
#include <cmath>

namespace ink {

InkingTool::InkingTool(const gfx::Color& color, double width)
    : color_(color),
      width_(std::isfinite(width) ? std::clamp(static_cast<float>(width), kMinWidth, kMaxWidth)
                                  : kDefaultWidth) {}

float InkingTool::SizeForForce(double force) const {
    double f = std::isfinite(force) ? force : 1.0;
    return static_cast<float>(width_ * std::clamp(0.5 + 0.5 * f, 0.5, 1.5));
}

}  // namespace ink

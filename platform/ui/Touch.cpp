/*
 * Converts a touch's stored window coordinates into a view's own, or returns them unchanged when
 * no view is given.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"

namespace ui {

gfx::Point Touch::LocationIn(const View* inView) const {
    return inView ? inView->ConvertPointFrom(location, nullptr) : location;
}

gfx::Point Touch::PreviousLocationIn(const View* inView) const {
    return inView ? inView->ConvertPointFrom(previousLocation, nullptr) : previousLocation;
}

}  // namespace ui

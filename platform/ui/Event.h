#pragma once

#include "platform/ui/Touch.h"

namespace ui {

// The touches of one input event: all touches currently on the screen.
struct Event {
    double timestamp = 0;
    TouchSet allTouches;
};

}  // namespace ui

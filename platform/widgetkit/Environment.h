#pragma once

#include "platform/widgetkit/Family.h"
#include "platform/widgetkit/RenderingMode.h"

namespace wk {

// What a widget's content function learns about where it is drawn.
struct Environment {
    Family family = Family::kSystemSmall;
    RenderingMode mode = RenderingMode::kFullColor;
    bool dark = false;
    double scale = 2;
};

}  // namespace wk

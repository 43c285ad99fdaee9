#pragma once

#include "platform/widgetkit/Alignment.h"

namespace wk {

// How a text view shows text that does not fit.
struct TextOptions {
    // 1: one line, cut at its end with "…". 0: wraps onto as many lines as it needs.
    int lineLimit = 1;
    // A one-line text first shrinks down to this factor of its size before it is cut.
    double minimumScaleFactor = 1;
    Alignment::Horizontal multilineAlignment = Alignment::Horizontal::kLeading;
};

}  // namespace wk

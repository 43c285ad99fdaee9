#pragma once

#include <string>
#include <vector>

#include "platform/widgetkit/Date.h"
#include "shared/CalcHistoryLine.h"

namespace widgets {

// One timeline entry: what every widget shows from `date` on.
struct SimpleEntry {
    wk::Date date = 0;
    std::vector<shared::CalcHistoryLine> LastLines;  // oldest first; the last is the result row
    std::vector<std::string> MemLines;               // oldest first
    std::string Theme;

    bool operator==(const SimpleEntry&) const = default;
};

}  // namespace widgets

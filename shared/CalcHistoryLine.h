#pragma once

#include <string>
#include <vector>

#include "shared/CalcHLItem.h"

namespace shared {

// One tape line flattened to text: what the application publishes for the widgets and what the
// widgets read back. Kept free of any library so the engine can build it without linking shared/.
struct CalcHistoryLine {
    std::string Op;                  // operator column; "" for none, "_LINE" for a separator
    std::string Expr;                // the token texts joined with nothing between them
    std::vector<CalcHLItem> HlInfo;  // highlighted stretches of Expr, in token order

    bool operator==(const CalcHistoryLine&) const = default;
};

}  // namespace shared

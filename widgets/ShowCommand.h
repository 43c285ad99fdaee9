#pragma once

#include <optional>
#include <string>
#include <vector>

#include "widgets/WidgetRequest.h"

namespace widgets {

// `show`: the widget window standing in for the home and lock screens.
class ShowCommand {
  public:
    // The default tiles: a home row (last calculation and memory, small) above a lock row
    // (last calculation rectangular and circular, open calculator, new calculation).
    static std::vector<WidgetRequest> DefaultTiles();
    // Runs until the window closes or SIGTERM/SIGINT; 0, or 1 with `error` (no display).
    // `dark` unset: follow the desktop.
    static int Run(std::vector<WidgetRequest> tiles, double scale, std::optional<bool> dark,
                   std::string* error);
};

}  // namespace widgets

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/widgetkit/Family.h"
#include "platform/widgetkit/RenderingMode.h"

namespace widgets {

// One widget placement named on the command line: kind, family and rendering mode.
struct WidgetRequest {
    std::string kind;  // the configuration's kind ("LastCalculationWidget")
    wk::Family family = wk::Family::kSystemSmall;
    wk::RenderingMode mode = wk::RenderingMode::kFullColor;

    // "lastcalc", "memory", "open", "new" or a kind itself; nullopt for anything else.
    static std::optional<std::string> ParseKind(std::string_view text);
    // Full colour on the home screen, vibrant on the lock screen.
    static wk::RenderingMode DefaultMode(wk::Family family);
    // "K[:F[:M]]"; the family defaults to the widget's first one. nullopt with `error`.
    static std::optional<WidgetRequest> Parse(std::string_view text, std::string* error);
};

}  // namespace widgets

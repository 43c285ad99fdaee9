/*
 * Turns a mode into its word and back; parsing compares against the naming function's own output,
 * so both directions share one spelling, and matching is exact, case included.
 */
#include "platform/widgetkit/RenderingMode.h"

namespace wk {

std::string_view RenderingModeName(RenderingMode mode) {
    switch (mode) {
        case RenderingMode::kFullColor:
            return "full";
        case RenderingMode::kAccented:
            return "accented";
        case RenderingMode::kVibrant:
            return "vibrant";
    }
    return "full";
}

std::optional<RenderingMode> ParseRenderingMode(std::string_view text) {
    // A new enumerator must be added to this list too, or its word will not parse.
    for (auto m : {RenderingMode::kFullColor, RenderingMode::kAccented, RenderingMode::kVibrant})
        if (text == RenderingModeName(m)) return m;
    return std::nullopt;
}

}  // namespace wk

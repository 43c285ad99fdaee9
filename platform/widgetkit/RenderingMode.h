#pragma once

#include <optional>
#include <string_view>

namespace wk {

// How the place a widget is shown in wants it drawn. A mode only selects the colours the
// widget's own views choose; nothing is tinted or desaturated afterwards.
enum class RenderingMode { kFullColor, kAccented, kVibrant };

// "full", "accented", "vibrant".
std::string_view RenderingModeName(RenderingMode mode);
std::optional<RenderingMode> ParseRenderingMode(std::string_view text);

}  // namespace wk

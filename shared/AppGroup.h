#pragma once

#include <string_view>

// The app group both programs share: its id names the shared defaults suite and the folder the
// reload stamp lives in; the keys bind the application (writer) and the widget program (reader).
namespace shared {

inline constexpr std::string_view kAppGroup = "group.com.brimloft.calculator";

// Binary property list of the last tape lines, oldest first (HistoryLinesPlist).
inline constexpr const char* kLastLines = "last_lines";
// The memory registers as display texts, joined by "\n".
inline constexpr const char* kMemLines = "mem_lines";
// The current theme's name.
inline constexpr const char* kTheme = "theme";
// Short-lived markers of what an intent just copied (an integer position, removed ~1 s later).
inline constexpr const char* kCopiedToClipboard = "copied_to_clipboard";
inline constexpr const char* kCopiedMemToClipboard = "copied_mem_to_clipboard";

}  // namespace shared

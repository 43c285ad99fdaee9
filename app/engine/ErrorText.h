#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// The display text of an invalid result, "Error" in the development language. Looked up once, at
// first use, and kept for the life of the process.
const std::string& ErrorText();

// The engine links no string tables: the program may install the localized-string lookup (key,
// comment) -> text before the first ErrorText() call. Installing later has no effect.
void SetErrorTextLookup(std::function<std::string(std::string_view key, std::string_view comment)>);

}  // namespace engine

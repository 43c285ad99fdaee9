#pragma once

// Usage:
//   auto themes = core::Bundle::PlistArray("ThemesList");       // resources/ThemesList.plist
//   auto wav = core::Bundle::PathFor("classic_click", "wav");    // nullopt when missing
//   std::string v = core::Bundle::ShortVersion();                 // "0.1.0" from CMake
// The resource folder is $TALLIVO_RESOURCES when set, else "resources" next to the program, else
// "../share/tallivo/resources" from the program's folder (an installed copy).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace core {

class Bundle {
  public:
    static std::optional<std::filesystem::path> ResourceDir();

    // An existing regular file "<name>.<ext>" inside the resource folder (ext may be empty).
    // Names may contain "/" for sub-folders; absolute names and ".." components are refused.
    static std::optional<std::filesystem::path> PathFor(std::string_view name,
                                                        std::string_view ext);

    // "<name>.plist" decoded; nullopt when missing, unreadable or not of that shape.
    static std::optional<Value::Array> PlistArray(std::string_view name);
    static std::optional<Value::Dictionary> PlistDictionary(std::string_view name);

    // The application's short version text; "0.0" when empty.
    static std::string ShortVersion();
    // Tests: replaces the version text (nullopt: back to the built-in one).
    static void OverrideShortVersion(std::optional<std::string> version);
};

}  // namespace core

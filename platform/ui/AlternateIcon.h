#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ui {

// The application's icon as the desktop shows it. The desktop takes it from the application's
// desktop entry (launchers, docks, the application grid; Wayland compositors through the
// application id) and, on X11, from the running window. An alternate icon is a user-level copy
// of the entry "tallivo.desktop" in Paths::Applications() with its Icon= line naming the
// alternate's SVG, marked with X-Tallivo-Alternate-Icon=<name> (and TryExec=tallivo, so that a
// stale entry hides itself once the program is gone). A file there without the marker is the
// user's own and is never touched. Names are those with an SVG "icons/<name>.svg" among the
// resources, of letters, digits, "-" and "_" only.
class AlternateIcon {
  public:
    static constexpr const char* kMarker = "X-Tallivo-Alternate-Icon=";

    // The alternate our override records, if any.
    static std::optional<std::string> Recorded();
    // Writes (a name) or removes (none) the override. Returns an error text when nothing could be
    // done: an unknown name, a file of the user's own, a write that failed.
    static std::optional<std::string> Set(const std::optional<std::string>& name);
    // The SVG of an alternate, when the name is valid and the file exists.
    static std::optional<std::filesystem::path> IconFile(const std::string& name);
    // What the window shows: the recorded alternate's SVG when it exists, else `ownIcon`'s.
    static std::optional<std::filesystem::path> CurrentIconFile(const std::string& ownIcon);
    // The override's place (nullopt when the folder cannot be made).
    static std::optional<std::filesystem::path> OverridePath();
};

}  // namespace ui

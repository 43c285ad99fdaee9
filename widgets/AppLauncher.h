#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace widgets {

// Opens the application the way a tap on a widget does: starts `tallivo [URL]` as a child
// process (an argument vector, never a shell) with the environment every program we start gets
// (core::ChildEnvironment); `tallivo` hands the URL to the copy already running or starts with
// it. The child is reaped.
class AppLauncher {
  public:
    // $TALLIVO_APP when set, else `tallivo` beside this program, else ../app/tallivo from this
    // program's folder (the build tree), else nullopt (then `tallivo` is looked up on PATH).
    static std::optional<std::filesystem::path> FindApp();
    // False (with one warning logged) when the program could not be started.
    static bool Open(const std::optional<std::string>& url);
};

}  // namespace widgets

#pragma once

#include <filesystem>
#include <optional>

// Asking the widget program to rebuild its timelines: wk::WidgetCenter's stamp in the app group's
// folder, which the widget program watches.
namespace shared {

class WidgetCenter {
  public:
    // Creates the stamp when missing and sets its modification time to now. A group folder that
    // cannot be made is no error: nothing is requested then.
    static void ReloadAllTimelines();
    // Where the stamp lives, or nullopt when the group folder cannot be determined.
    static std::optional<std::filesystem::path> ReloadStampPath();
};

}  // namespace shared

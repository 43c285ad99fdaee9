#pragma once

#include <filesystem>
#include <optional>

// Asking the widget program to rebuild its timelines. The request is a stamp file in the app
// group's folder whose modification time moves; it carries no data, so it is neither written
// atomically nor flushed. The widget program watches the stamp.
namespace shared {

class WidgetCenter {
  public:
    static constexpr const char* kReloadStampName = "timelines.reload";

    // Creates the stamp when missing and sets its modification time to now. A group folder that
    // cannot be made is no error: nothing is requested then.
    static void ReloadAllTimelines();
    // Where the stamp lives, or nullopt when the group folder cannot be determined.
    static std::optional<std::filesystem::path> ReloadStampPath();
};

}  // namespace shared

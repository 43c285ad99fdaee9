#pragma once

#include <filesystem>

namespace wk {

// Asks the widget host to rebuild every timeline. The request is a stamp file whose modification
// time moves; it carries no data, so it is neither written atomically nor flushed.
class WidgetCenter {
  public:
    static constexpr const char* kReloadStampName = "timelines.reload";

    // Creates the stamp in `folder` when missing and sets its modification time to now. A stamp
    // that cannot be written is no error: nothing is requested then.
    static void ReloadAllTimelines(const std::filesystem::path& folder);
};

}  // namespace wk

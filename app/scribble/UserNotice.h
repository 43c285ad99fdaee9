#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ui {
class AlertAction;
}  // namespace ui

namespace scribble {

// Tells the user what happened to their notes: an alert over the main screen (with "OK", or
// the given choices), and a warning in the log, which is all there is when no screen shows.
class UserNotice {
  public:
    // Whether the alert was shown (a screen in a window presents it).
    static bool Show(const std::string& title, const std::string& message,
                     std::vector<std::shared_ptr<ui::AlertAction>> choices = {});
};

}  // namespace scribble

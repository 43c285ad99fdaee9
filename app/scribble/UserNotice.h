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
    // The same for what the user must not miss (where their ink went), kept in the defaults
    // until its "OK" is tapped: a program that ends first (it told it while quitting, or while
    // no screen showed) leaves it to the next start.
    static void ShowUntilSeen(const std::string& title, const std::string& message);
    // At start: shows what an earlier run told that way and the user has not closed, oldest
    // first; each stays kept until its "OK" is tapped.
    static void ShowUnseen();
};

}  // namespace scribble

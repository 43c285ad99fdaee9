#pragma once

#include <string>

namespace ui {
class ViewController;
}  // namespace ui

namespace program {

// Tells the user that the scribble pad's notes could not be opened, and why: the pad is
// unavailable, its file is left as it is, and the pad's next opening tries again.
class PageStoreAlert {
  public:
    static std::string Message(const std::string& reason);
    static void Show(ui::ViewController& presenter, const std::string& reason);
};

}  // namespace program

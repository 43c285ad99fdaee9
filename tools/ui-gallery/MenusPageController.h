#pragma once

#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

namespace ui {
class Button;
}  // namespace ui

// The menus page: a button's primary-action menu open below it with its "Share" submenu open
// beside its row and, in a snapshot, the menu bar
// open with its first menu (in a window: F10 or a lone Alt).
class MenusPageController : public ui::ViewController {
  public:
    explicit MenusPageController(bool snapshot) : snapshot_(snapshot) {}
    void LoadView() override;
    void ViewDidAppear(bool animated) override;

  private:
    bool snapshot_;
    std::shared_ptr<ui::Button> layout_;
};

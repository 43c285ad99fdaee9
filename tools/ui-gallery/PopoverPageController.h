#pragma once

#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

// The popover page: a popover under a button with its arrow up, a second one with its arrow
// left, and the edit menu over a number (right-click the number to open it again).
class PopoverPageController : public ui::ViewController {
  public:
    void LoadView() override;
    void ViewDidAppear(bool animated) override;
    bool CanPerformAction(const std::string& action, const ui::Responder* sender) const override;
    bool PerformAction(const std::string& action, ui::Responder* sender) override;
    bool CanBecomeFirstResponder() const override { return true; }

  private:
    void ShowPopovers();
    std::shared_ptr<ui::Button> memory_, settings_;
    std::shared_ptr<ui::Label> number_;
};

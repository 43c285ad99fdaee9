#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

namespace settings {

// What changed in the current minor version, as plain lines, with a close button. `variant` is
// "IPhone" or "IPad" (the screen's name ends with it).
class NewInCurrentVersionPopoverController : public ui::ViewController {
  public:
    NewInCurrentVersionPopoverController(std::string variant, std::vector<std::string> changes);

    std::weak_ptr<ui::Button> Button;

    void LoadView() override;
    void ViewDidLayoutSubviews() override;
    void OnClose();

  private:
    std::vector<std::weak_ptr<ui::Label>> lines_;
    std::string variant_;
    std::vector<std::string> changes_;
};

}  // namespace settings

#pragma once

#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace host {
class HeadlessHost;
}

namespace ui {
class ImageView;
class TextField;
}  // namespace ui

// The text field page: empty with a placeholder, a long text cut with "…", editing with a
// selection, and composing with an input method (underlined). In a window every field is live.
class TextFieldPageController : public ui::ViewController {
  public:
    void LoadView() override;
    // For a picture: one field edits at a time, so the composing row is drawn live first and
    // kept as a picture, then the selection row edits.
    void Stage(host::HeadlessHost& host);

  private:
    std::vector<std::shared_ptr<ui::TextField>> fields_;
    std::shared_ptr<ui::ImageView> still_;
};

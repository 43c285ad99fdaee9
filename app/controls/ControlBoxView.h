#pragma once

#include <memory>

#include "app/controls/KeyboardView.h"
#include "app/controls/Themable.h"
#include "platform/ui/View.h"

namespace controls {

// The container of the control box's keypad; placed by constraints from the start and themed
// with the application background.
class ControlBoxView : public ui::View, public Themable {
  public:
    ControlBoxView();
    explicit ControlBoxView(const gfx::Rect& frame);

    std::weak_ptr<KeyboardView> Keyboard;
};

}  // namespace controls

#pragma once

#include <memory>

#include "platform/render/Rect.h"

namespace ui {

class View;
class ViewController;

// A presentation as the window that shows it sees it: the window keeps them in a stack, lays
// out their containers, routes keys to the top one and closes it on Escape.
// PresentationController is the one kind.
class Presentation {
  public:
    virtual ~Presentation() = default;

    virtual std::shared_ptr<ViewController> PresentedViewController() const = 0;
    // The full-window view that holds the chrome and the controller's view; null before start.
    virtual const std::shared_ptr<View>& ContainerView() const = 0;
    virtual bool IsDismissing() const = 0;
    // Holds keyboard focus while shown: keys go to the presented controller only.
    virtual bool TakesKeyboardFocus() const = 0;
    virtual bool DismissesOnEscape() const = 0;
    // Places chrome and content inside `bounds` (the window's); every layout pass.
    virtual void LayoutContainer(const gfx::Rect& bounds) = 0;
    // Closes it as the user did.
    virtual void DismissByUser(bool animated) = 0;
};

}  // namespace ui

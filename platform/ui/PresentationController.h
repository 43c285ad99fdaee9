#pragma once

#include <functional>
#include <memory>

#include "platform/render/Rect.h"
#include "platform/ui/Presentation.h"

namespace ui {

class Responder;
class View;
class ViewController;
class Window;

// Shows one presented view controller in its window: a full-window container view in the
// window's presentation layer holds the chrome (panel, dimming) and the controller's view,
// places them at every layout pass of the window, and runs the appearing and disappearing
// animations with the controller's appearance hooks. Every way a presentation ends runs
// will- and did-disappear exactly once.
class PresentationController : public Presentation,
                               public std::enable_shared_from_this<PresentationController> {
  public:
    explicit PresentationController(const std::shared_ptr<ViewController>& presented);
    ~PresentationController() override;
    PresentationController(const PresentationController&) = delete;
    PresentationController& operator=(const PresentationController&) = delete;

    std::shared_ptr<ViewController> PresentedViewController() const override {
        return presented_.lock();
    }
    std::shared_ptr<ViewController> PresentingViewController() const { return presenting_.lock(); }
    // Null before the presentation starts.
    const std::shared_ptr<View>& ContainerView() const override { return container_; }
    bool IsShowing() const { return state_ == State::kAppearing || state_ == State::kShown; }
    bool IsDismissing() const override { return state_ == State::kDisappearing; }

    // A popover gives way to a newer presentation from the same presenter; alerts and sheets
    // have the newer one stacked on top.
    virtual bool YieldsToNewerPresentation() const { return false; }
    // Escape closes it when nothing else used the key.
    bool DismissesOnEscape() const override { return false; }
    // Holds keyboard focus while shown: alerts, and any controller that asks for it
    // (ViewController::HoldsKeyboardFocus).
    bool TakesKeyboardFocus() const override;
    // Places chrome and content inside `bounds` (the window's); every layout pass.
    void LayoutContainer(const gfx::Rect& bounds) override = 0;
    // A touch began on the container outside the content.
    virtual void TouchBeganOutside() {}

    // Closes it as the user did: the controller hears PresentationDidDismissByUser afterwards.
    void DismissByUser(bool animated) override;

    // Driven by ViewController::Present / Dismiss.
    void Start(Window& window, const std::shared_ptr<ViewController>& presenting, bool animated,
               std::function<void()> completion);
    // What the presented controller presents goes first, without animation. Does nothing while
    // already disappearing.
    void Finish(bool animated, std::function<void()> completion);
    // Ends a running disappearance now.
    void CompleteDismissalNow() { Ended(false); }

  protected:
    // Adds the chrome and the presented controller's view to the container.
    virtual void BuildContainer(View& container, View& content) = 0;
    // Default: a 0.2 s fade of the container.
    virtual void AnimateIn(std::function<void()> done);
    virtual void AnimateOut(std::function<void()> done);
    std::shared_ptr<Window> GetWindow() const { return window_.lock(); }
    // After the disappear hooks of a dismissal by the user.
    virtual void DidDismissByUser() {}

  private:
    enum class State { kIdle, kAppearing, kShown, kDisappearing };
    void Appeared(bool animated);
    void Ended(bool animated);

    std::weak_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    std::weak_ptr<Window> window_;
    std::shared_ptr<View> container_;
    std::weak_ptr<Responder> focusBefore_;
    State state_ = State::kIdle;
    int showing_ = 0;  // counts Start calls
    bool byUser_ = false;
};

}  // namespace ui

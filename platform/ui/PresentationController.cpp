/*
 * Runs one showing of a presented controller, moving state_ from idle through appearing, shown and
 * disappearing back to idle. Start() links presenter, presented controller and this object, builds
 * the container and brings it in; Finish() closes what lies on top, gives the focus back and takes
 * the container out; Ended() undoes the links. The presented controller holds this object strongly
 * and is held weakly in return, so undoing the links can release it. The animation callbacks carry
 * the showing_ count, which keeps a late one away from a later showing.
 */
#include "platform/ui/PresentationController.h"

#include "platform/core/BindWeak.h"
#include "platform/ui/Animator.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

constexpr double kFadeDuration = 0.2;

// Fills the window; touches that land on it (not on the content) are outside the content and
// go no further.
class PresentationContainer : public View {
  public:
    explicit PresentationContainer(std::weak_ptr<PresentationController> owner)
        : owner_(std::move(owner)) {}
    void TouchesBegan(const TouchSet&, const Event&) override {
        if (auto p = owner_.lock()) p->TouchBeganOutside();
    }
    void TouchesMoved(const TouchSet&, const Event&) override {}
    void TouchesEnded(const TouchSet&, const Event&) override {}
    void TouchesCancelled(const TouchSet&, const Event&) override {}
    // It draws nothing itself: fading it in damages only what its content draws.
    gfx::Rect ContentExtent() override { return {}; }

  private:
    // Weak because the controller owns the container through container_; a strong pointer back
    // would keep both alive.
    std::weak_ptr<PresentationController> owner_;
};

}  // namespace

PresentationController::PresentationController(const std::shared_ptr<ViewController>& presented)
    : presented_(presented) {}

PresentationController::~PresentationController() = default;

void PresentationController::Start(Window& window,
                                   const std::shared_ptr<ViewController>& presenting, bool animated,
                                   std::function<void()> completion) {
    auto vc = presented_.lock();
    // A call while a showing is still under way, disappearing included, is ignored and its
    // completion isn't run.
    if (!vc || state_ != State::kIdle) return;
    auto self = shared_from_this();
    presenting_ = presenting;
    window_ = std::static_pointer_cast<Window>(window.shared_from_this());
    vc->presentation_ = self;
    vc->presenting_ = presenting;
    presenting->presented_ = vc;

    container_ = View::Make<PresentationContainer>(weak_from_this());
    container_->SetAccessibilityIdentifier("PresentationContainer");
    // The presented controller's appearance applies to the chrome around it too (also when it
    // changes later: SetOverrideUserInterfaceStyle).
    container_->SetOverrideUserInterfaceStyle(vc->OverrideUserInterfaceStyle());
    auto content = vc->GetView();
    BuildContainer(*container_, *content);
    window.AddPresentation(self);
    // The first frame and layout are set at once, so a Start() inside an animate block doesn't
    // make the content grow into place.
    Animator::PerformWithoutAnimation([&] {
        container_->SetFrame(window.Bounds());
        LayoutContainer(window.Bounds());
    });
    if (TakesKeyboardFocus()) {
        // Read before TakeFocus() changes it; Finish() and Ended() hand it back to the window.
        focusBefore_ = window.FirstResponder();
        window.TakeFocus(vc);
    }
    state_ = State::kAppearing;
    ++showing_;
    vc->BeginAppearance(true, animated);
    // The caller's completion runs even if the showing is outdated or the controller is gone; only
    // the state change is guarded.
    auto done = [weak = weak_from_this(), showing = showing_, animated,
                 completion = std::move(completion)] {
        // A completion of an earlier showing of the same popover does nothing now.
        if (auto p = weak.lock(); p && p->showing_ == showing) p->Appeared(animated);
        if (completion) completion();
    };
    if (animated) {
        AnimateIn(std::move(done));
    } else {
        done();
    }
}

void PresentationController::Appeared(bool animated) {
    // Finish() may already have called this for an interrupted appearance; the animation's own
    // callback then comes late and must not run EndAppearance() a second time.
    if (state_ != State::kAppearing) return;
    state_ = State::kShown;
    if (auto vc = presented_.lock()) vc->EndAppearance(true, animated);
}

void PresentationController::Finish(bool animated, std::function<void()> completion) {
    auto vc = presented_.lock();
    if (!vc || !IsShowing()) return;
    auto self = shared_from_this();
    // Whatever vc presents must be gone first. Without animation Finish() reaches Ended() before
    // it returns, and one already fading out is ended on the spot, so the loop of links above vc
    // is cleared here.
    if (auto above = vc->presented_) {
        if (auto p = above->presentation_) {
            if (p->IsDismissing()) {
                p->CompleteDismissalNow();
            } else {
                p->Finish(false, {});
            }
        }
    }
    // Closes the open appearance, so that each BeginAppearance() gets its EndAppearance() before
    // the disappearance begins.
    if (state_ == State::kAppearing) Appeared(false);
    state_ = State::kDisappearing;
    // Keys typed while it fades out already go where they went before it came.
    if (TakesKeyboardFocus())
        if (auto window = window_.lock()) window->ReturnFocus(vc.get(), focusBefore_.lock());
    vc->BeginAppearance(false, animated);
    auto done = [weak = weak_from_this(), showing = showing_, animated,
                 completion = std::move(completion)] {
        // CompleteDismissalNow() can end the showing before the fade does. If Start() then raises
        // showing_ from 1 to 2, the old callback still carries 1 and is ignored.
        if (auto p = weak.lock(); p && p->showing_ == showing) p->Ended(animated);
        if (completion) completion();
    };
    if (animated) {
        AnimateOut(std::move(done));
    } else {
        done();
    }
}

void PresentationController::DismissByUser(bool animated) {
    if (!IsShowing()) return;
    byUser_ = true;
    Finish(animated, {});
}

void PresentationController::Ended(bool animated) {
    if (state_ != State::kDisappearing) return;
    // Resetting vc->presentation_ below may drop the last other reference to this object, and
    // members are still used after it.
    auto self = shared_from_this();
    auto vc = presented_.lock();
    auto window = window_.lock();
    if (container_) container_->RemoveFromSuperview();
    if (window) {
        window->RemovePresentation(this);
        if (TakesKeyboardFocus() && vc) window->ReturnFocus(vc.get(), focusBefore_.lock());
    }
    // Kept in a local because the fields are made ready for the next showing before the hooks run.
    bool byUser = byUser_;
    // Ready to be shown again (a popover's settings object outlives one showing).
    state_ = State::kIdle;
    byUser_ = false;
    container_.reset();
    if (!vc) return;
    // The presenter may have moved on to another controller; its link is cleared only if it still
    // points to this one.
    if (auto presenting = presenting_.lock(); presenting && presenting->presented_ == vc)
        presenting->presented_.reset();
    vc->presenting_.reset();
    vc->presentation_.reset();
    vc->EndAppearance(false, animated);
    // Comes last, when state and links are already cleared, so a hook finds the presentation fully
    // ended.
    if (byUser) {
        DidDismissByUser();
        vc->PresentationDidDismissByUser();
    }
}

void PresentationController::AnimateIn(std::function<void()> done) {
    container_->SetAlpha(0);
    Animator::Animate(kFadeDuration, 0, AnimationCurve::kEaseOut,
                      core::BindWeak(container_, [](View& c) { c.SetAlpha(1); }),
                      [done = std::move(done)](bool) { done(); });
}

void PresentationController::AnimateOut(std::function<void()> done) {
    Animator::Animate(kFadeDuration, 0, AnimationCurve::kEaseOut,
                      core::BindWeak(container_, [](View& c) { c.SetAlpha(0); }),
                      [done = std::move(done)](bool) { done(); });
}

bool PresentationController::TakesKeyboardFocus() const {
    auto vc = presented_.lock();
    return vc && vc->HoldsKeyboardFocus();
}

}  // namespace ui

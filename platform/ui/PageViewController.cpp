/*
 * Shows one child page at a time and slides between two, either on request or under a horizontal
 * pan. A pan goes through HandlePan, which joins the neighbour and moves both pages with the
 * finger, then EndDrag, which decides which of the two stays. Both routes hand their pages to
 * Start, which keeps the one running transition, and FinishTransition settles the frames, removes
 * the outgoing page and calls the completion.
 */
#include "platform/ui/PageViewController.h"

#include <cmath>

#include "platform/core/BindWeak.h"
#include "platform/ui/Animator.h"
#include "platform/ui/PageViewControllerDataSource.h"
#include "platform/ui/PageViewControllerDelegate.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/View.h"

namespace ui {

PageViewController::PageViewController() = default;
PageViewController::~PageViewController() = default;

void PageViewController::LoadView() {
    auto view = View::Make<View>();
    // A page waiting at x = w or -w lies outside the bounds and must not be drawn there.
    view->SetClipsToBounds(true);
    auto pan = std::make_shared<PanGestureRecognizer>();
    pan->AddTarget(core::BindWeak(*this, &PageViewController::HandlePan));
    view->AddGestureRecognizer(pan);
    SetView(view);
}

void PageViewController::ViewDidLayoutSubviews() {
    // Between transitions the shown page fills the page view.
    if (transition_ || dragging_) return;
    for (auto& page : shown_) Place(*page, 0);
}

bool PageViewController::InWindow() {
    return IsViewLoaded() && GetView()->GetWindow() != nullptr;
}

void PageViewController::Place(ViewController& page, double x) {
    gfx::Rect b = GetView()->Bounds();
    page.GetView()->SetFrame({x, 0, b.Width(), b.Height()});
}

void PageViewController::Join(const std::shared_ptr<ViewController>& page) {
    AddChild(page);
    GetView()->AddSubview(page->GetView());
}

void PageViewController::Leave(const std::shared_ptr<ViewController>& page, bool appearance) {
    page->GetView()->RemoveFromSuperview();
    page->RemoveFromParent();
    if (appearance) page->EndAppearance(false, true);
}

void PageViewController::SetViewControllers(std::vector<std::shared_ptr<ViewController>> pages,
                                            NavigationDirection direction, bool animated,
                                            std::function<void(bool)> completion) {
    if (pages.empty() || !pages.front()) return;
    // Finishing first takes the earlier outgoing page out of the view, so it can be joined again
    // below if it is the one now asked for.
    if (transition_) FinishTransition(transition_->id, true);
    auto to = pages.front();
    auto from = shown_.empty() ? nullptr : shown_.front();
    if (to == from) {
        if (completion) completion(true);
        return;
    }
    Join(to);
    shown_ = {to};
    double w = GetView()->Bounds().Width();
    Transition t;
    t.from = from;
    t.to = to;
    // With a width of 400, forward starts the new page at 400 and sends the old one to -400;
    // reverse swaps the signs.
    t.toX = direction == NavigationDirection::kForward ? w : -w;
    t.completion = std::move(completion);
    // The new page waits beside the old one, on the side it comes from.
    Place(*to, t.toX);
    // With no old page or no width there is nothing to slide: Start then finishes at once and the
    // completion gets true.
    Start(std::move(t), animated && from && w > 0, true);
}

void PageViewController::Start(Transition t, bool animated, bool hooks) {
    t.id = nextTransition_++;
    t.appearance = hooks && InWindow();
    if (t.appearance) {
        t.to->BeginAppearance(true, animated);
        if (t.from) t.from->BeginAppearance(false, animated);
    }
    int id = t.id;
    auto to = t.to;
    auto from = t.from;
    double toX = t.toX;
    // Stored before anything can finish it, since FinishTransition ignores an id that is not the
    // stored one.
    transition_ = std::move(t);
    if (!animated) {
        FinishTransition(id, true);
        return;
    }
    Animator::Animate(
        kDuration, 0, AnimationCurve::kEaseOut,
        [this, to, from, toX] {
            Place(*to, 0);
            if (from) Place(*from, -toX);
        },
        core::BindWeak(*this, [id](PageViewController& self, bool finished) {
            self.FinishTransition(id, finished);
        }));
}

void PageViewController::FinishTransition(int id, bool finished) {
    // A transition cut short has already been finished by hand. When its animation callback
    // arrives later the id no longer matches, so it cannot end a newer transition or run a
    // completion twice.
    if (!transition_ || transition_->id != id) return;
    // Moved out and reset first, so that a completion can start another transition without this
    // call clearing it.
    Transition t = std::move(*transition_);
    transition_.reset();
    Place(*t.to, 0);
    if (t.from) Leave(t.from, t.appearance);
    if (t.appearance) t.to->EndAppearance(true, true);
    if (t.completion) t.completion(finished);
}

void PageViewController::HandlePan(GestureRecognizer& recognizer) {
    auto& pan = static_cast<PanGestureRecognizer&>(recognizer);
    auto state = pan.GetState();
    gfx::Point t = pan.TranslationIn(GetView().get());
    if (state == GestureRecognizer::State::kBegan) {
        if (transition_) FinishTransition(transition_->id, true);
        // Decided once per pan, at its start: a mostly vertical one is ignored to its end, a tie
        // counts as horizontal.
        dragging_ = !shown_.empty() && std::abs(t.x) >= std::abs(t.y);
        dragDirection_ = 0;
        neighbour_.reset();
    }
    if (!dragging_) return;
    if (state == GestureRecognizer::State::kBegan || state == GestureRecognizer::State::kChanged) {
        auto current = shown_.front();
        // Finger to the left means the next page. Back at exactly 0 the last direction holds, so
        // the data source is asked again only when the side really changes.
        int direction = t.x < 0 ? 1 : t.x > 0 ? -1 : dragDirection_;
        if (direction != dragDirection_) {
            if (neighbour_) Leave(neighbour_, false);
            neighbour_.reset();
            dragDirection_ = direction;
            if (auto ds = dataSource_.lock(); ds && direction != 0)
                neighbour_ = direction > 0 ? ds->ViewControllerAfter(*this, *current)
                                           : ds->ViewControllerBefore(*this, *current);
            if (neighbour_) Join(neighbour_);
        }
        double w = GetView()->Bounds().Width();
        if (neighbour_) {
            Place(*current, t.x);
            // At t.x = -120 with a width of 400, the current page is at -120 and the next one at
            // 280, edge to edge.
            Place(*neighbour_, t.x + direction * w);
        } else {
            Place(*current, t.x * kEdgeResistance);
        }
        return;
    }
    bool ended = state == GestureRecognizer::State::kEnded;
    EndDrag(t.x, ended ? pan.VelocityIn(GetView().get()).x : 0, !ended);
}

// Completes past half the width or on a quick flick towards the neighbour. With a width of 400 and
// the next page as neighbour, dx = -210 completes, as does dx = -50 at velocity -600; dx = -50 at
// -300 goes back. A cancelled pan always goes back.
void PageViewController::EndDrag(double dx, double velocity, bool cancelled) {
    dragging_ = false;
    auto current = shown_.front();
    auto neighbour = std::move(neighbour_);
    neighbour_.reset();
    int direction = dragDirection_;
    dragDirection_ = 0;
    double w = GetView()->Bounds().Width();
    if (!neighbour) {
        // Nothing there: the page springs back and nobody hears of it.
        Animator::Animate(kDuration, 0, AnimationCurve::kEaseOut,
                          [this, current] { Place(*current, 0); });
        return;
    }
    // Towards the neighbour is -direction along x.
    bool complete = !cancelled && (-direction * dx > w / 2 || -direction * velocity > kFlickSpeed);
    // The delegate gets the page shown before the swipe in both outcomes, and `complete` tells
    // them apart.
    std::vector<std::shared_ptr<ViewController>> previous = {current};
    auto report =
        core::BindWeak(*this, [previous, complete](PageViewController& self, bool finished) {
            if (auto delegate = self.delegate_.lock())
                delegate->DidFinishAnimating(self, finished, previous, complete);
        });
    Transition t;
    if (complete) {
        shown_ = {neighbour};
        t.from = current;
        t.to = neighbour;
        t.toX = direction * w;
    } else {
        // Going back: the neighbour leaves towards its side, without appearance hooks.
        t.from = neighbour;
        t.to = current;
        t.toX = -direction * w;
    }
    t.completion = std::move(report);
    // Neither page is placed first, so the slide carries on from where the finger left them.
    Start(std::move(t), true, complete);
}

}  // namespace ui

#include "app/screens/RevealTransition.h"

#include <cmath>

#include "app/layout/LayoutSwitcher.h"
#include "platform/core/MainQueue.h"
#include "platform/render/Path.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"

namespace layout {

namespace {

// Cuts `view` to `to`, reached on the animation's curve from `from` or from where it is cut now
// (rectangles in its superview); `done` runs at the end.
void Clip(ui::View& view, std::optional<gfx::Rect> from, const gfx::Rect& to,
          const ui::Animator::Context& context, std::function<void(bool)> done) {
    const gfx::Point o = view.Frame().origin;
    auto local = [&](const gfx::Rect& r) {
        return gfx::Path::FromRect({r.MinX() - o.x, r.MinY() - o.y, r.Width(), r.Height()});
    };
    auto mask = std::dynamic_pointer_cast<ui::ShapeLayer>(view.GetLayer().Mask());
    if (!mask || from) {
        mask = std::make_shared<ui::ShapeLayer>();
        ui::Animator::PerformWithoutAnimation([&] {
            mask->SetFrame(view.Bounds());
            mask->SetPath(local(from.value_or(view.Frame())));
            view.GetLayer().SetMask(mask);
        });
    }
    ui::Animator::Animate(
        context.duration, context.delay, context.curve, [&] { mask->SetPath(local(to)); },
        std::move(done));
}

// The view whole and flat, as the rectangles to cut it to (in its superview). The sides of `flat`
// that lie on the view's frame stay out where the view draws (the keys' shadows past the frame
// would go or come at once); the others move from the frame's sides, in step with the neighbour.
struct Ends {
    gfx::Rect whole, flat;
};
Ends CutEnds(const ui::View& view, const gfx::Rect& flat) {
    const gfx::Rect f = view.Frame();
    const gfx::Rect e = view.GetLayer().VisualExtent();
    const gfx::Rect drawn{f.MinX() + e.MinX(), f.MinY() + e.MinY(), e.Width(), e.Height()};
    double whole[4] = {f.MinX(), f.MinY(), f.MaxX(), f.MaxY()};
    double cut[4] = {flat.MinX(), flat.MinY(), flat.MaxX(), flat.MaxY()};
    const double out[4] = {drawn.MinX(), drawn.MinY(), drawn.MaxX(), drawn.MaxY()};
    for (int i = 0; i < 4; ++i) {
        if (std::abs(cut[i] - whole[i]) < 0.5) whole[i] = cut[i] = out[i];
    }
    return {{whole[0], whole[1], whole[2] - whole[0], whole[3] - whole[1]},
            {cut[0], cut[1], cut[2] - cut[0], cut[3] - cut[1]}};
}

// The layer tree at its laid-out frames and shapes now (a key's face and shadows are layers of
// their own): laid out while hidden, it was animated from where it lay hidden.
void EndAnimations(ui::Layer& layer) {
    layer.RemoveAllAnimations();
    if (const auto& mask = layer.Mask()) EndAnimations(*mask);
    for (const auto& s : layer.Sublayers()) EndAnimations(*s);
}

}  // namespace

RevealTransition::RevealTransition(std::weak_ptr<ui::View> view, std::weak_ptr<ui::View> neighbour,
                                   Flat flat)
    : view_(std::move(view)), neighbour_(std::move(neighbour)), flat_(std::move(flat)) {}

std::shared_ptr<RevealTransition> RevealTransition::Make(std::weak_ptr<ui::View> view,
                                                         std::weak_ptr<ui::View> neighbour,
                                                         Flat flat) {
    std::shared_ptr<RevealTransition> t(
        new RevealTransition(std::move(view), std::move(neighbour), std::move(flat)));
    LayoutSwitcher::AddAfterLayout([weak = std::weak_ptr<RevealTransition>(t)] {
        if (auto self = weak.lock()) self->Finish();
    });
    return t;
}

gfx::Rect RevealTransition::Neighbour() const {
    auto neighbour = neighbour_.lock();
    return neighbour ? neighbour->Frame() : gfx::Rect{};
}

void RevealTransition::ShowAtOnce(ui::View& view, bool shown) {
    view.SetHidden(!shown);
    view.GetLayer().SetMask(nullptr);
    view.SetFramesFrozen(false);
}

void RevealTransition::Show(bool shown) {
    auto view = view_.lock();
    if (!view || shown_ == shown) return;
    shown_ = shown;
    ++change_;
    if (!ui::Animator::Shared().AnimatingContext()) {
        pending_.reset();
        ShowAtOnce(*view, shown);
        return;
    }
    if (view->IsHidden()) {
        // Asked away again before it came, it stays hidden.
        if (shown) {
            pending_ = Pending{true, Neighbour()};
        } else {
            pending_.reset();
        }
    } else if (shown) {
        // Asked back on its way out: this layout hands it its frames again.
        view->SetFramesFrozen(false);
        pending_ = Pending{true, {}, true};
    } else {
        // It keeps its frames while the layout around it moves on.
        view->SetFramesFrozen(true);
        pending_ = Pending{false, Neighbour()};
    }
    // A layout that never reaches Finish still shows the right keys, at once.
    std::weak_ptr<RevealTransition> weakSelf = weak_from_this();
    const uint64_t change = change_;
    core::MainQueue::Main().Async([weakSelf, change] {
        auto self = weakSelf.lock();
        if (!self || !self->pending_ || self->change_ != change) return;
        self->pending_.reset();
        if (auto v = self->view_.lock()) self->ShowAtOnce(*v, *self->shown_);
    });
}

void RevealTransition::Finish() {
    auto view = view_.lock();
    if (!view || !pending_) return;
    const Pending pending = *pending_;
    pending_.reset();
    const ui::Animator::Context* context = ui::Animator::Shared().AnimatingContext();
    if (!context) return ShowAtOnce(*view, pending.shown);
    std::weak_ptr<RevealTransition> weakSelf = weak_from_this();
    std::weak_ptr<ui::View> weakView = view;
    const uint64_t change = change_;
    auto done = [weakSelf, weakView, change](bool) {
        auto self = weakSelf.lock();
        auto v = weakView.lock();
        if (self && v && self->change_ == change) self->ShowAtOnce(*v, *self->shown_);
    };
    if (pending.fromShown) {
        const gfx::Rect f = view->Frame();
        return Clip(*view, std::nullopt, CutEnds(*view, f).whole, *context, done);
    }
    if (!pending.shown) {
        const Ends ends = CutEnds(*view, flat_(pending.before, Neighbour()));
        return Clip(*view, ends.whole, ends.flat, *context, done);
    }
    EndAnimations(view->GetLayer());
    view->SetHidden(false);
    const Ends ends = CutEnds(*view, flat_(Neighbour(), pending.before));
    Clip(*view, ends.flat, ends.whole, *context, done);
}

}  // namespace layout

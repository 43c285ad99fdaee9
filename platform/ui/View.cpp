/*
 * Keeps a tree of views and the matching tree of layers in step, and runs geometry, touches,
 * traits and layout through it. Superviews own their subviews; the weak links upward are walked to
 * find the window, the tint, the style and converted coordinates. Insertions and reorders go
 * through InsertSubviewAt, which, like RemoveFromSuperview, updates list, layers and link before
 * the did-move hooks run. After construction, frame changes go through SetFrame, where
 * applyingLayout_ tells the solver's placements from moves made by code. Window, trait and
 * safe-area notifications walk copies of the subview list, since a hook may change it.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Animator.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/layout/LayoutEngine.h"

namespace ui {

namespace {

// From a view's bounds coordinates to its superview's, through its (model) transform.
gfx::Point ToSuper(const View& v, gfx::Point p) {
    // The transform acts about the frame's centre, so the point is first taken relative to it.
    // With frame (10, 20, 100, 50), bounds origin (0, 30) and no transform, (5, 40) becomes local
    // (-45, -15) and then (15, 30).
    gfx::Rect f = v.Frame();
    gfx::Rect b = v.Bounds();
    gfx::Point local{p.x - b.X() - f.Width() / 2, p.y - b.Y() - f.Height() / 2};
    gfx::Point t = v.Transform().Apply(local);
    return {f.MidX() + t.x, f.MidY() + t.y};
}

// Exact reverse of ToSuper: the transform is undone about the centre before the bounds origin is
// added back. With the same numbers, (15, 30) gives (5, 40) again.
gfx::Point FromSuper(const View& v, gfx::Point p) {
    gfx::Rect f = v.Frame();
    gfx::Rect b = v.Bounds();
    gfx::Point local = v.Transform().Invert({p.x - f.MidX(), p.y - f.MidY()});
    return {local.x + f.Width() / 2 + b.X(), local.y + f.Height() / 2 + b.Y()};
}

}  // namespace

View::View() : layer_(std::make_shared<Layer>()) {
    layer_->owner_ = this;
}

View::View(const gfx::Rect& frame) : View() {
    layer_->SetFrame(frame);
}

View::~View() {
    // The layer is shared and may outlive the view, so its pointer back must not dangle.
    layer_->owner_ = nullptr;
    for (auto& s : subviews_) s->superview_.reset();
}

// ---- Geometry ----

void View::SetFrame(const gfx::Rect& frame) {
    // Read before the layer is changed, because the size check below needs the old value.
    gfx::Size old = layer_->Frame().size;
    bool moved = !(layer_->Frame() == frame);
    layer_->SetFrame(frame);
    if (moved && !applyingLayout_) {
        // Constraints to a frame-placed view follow it at the next pass.
        if (framePlaced_) {
            FrameDidChange();
        } else {
            ReturnToSolvedFrame();
        }
    }
    // A move without a resize leaves the subviews' layout valid, so only a new size asks for
    // another pass.
    if (!(old == frame.size)) {
        SetNeedsLayout();
        BoundsSizeDidChange();
    }
}

// A constraint-placed view moved by code goes back to its solved frame once the animation that
// moves it has ended, or, moved at once (the start of a slide), at the next pass run inside an
// animate block, which animates it back. Passes outside animations leave a frame set by code
// alone: some views are placed by code (a thrown view follows its physics).
void View::ReturnToSolvedFrame() {
    LayoutEngine* engine = Engine();
    if (!engine) return;  // its first pass in a window places it anyway
    if (const Animator::Context* context = Animator::Shared().AnimatingContext()) {
        // The weak reference keeps a waiting animation from prolonging the view's life; a view
        // gone by then is skipped.
        context->group->settle.push_back([weak = std::weak_ptr<View>(SharedFromThis())] {
            if (auto view = weak.lock()) view->ReapplyLayoutFrame();
        });
    } else {
        // Stays set until ApplyLayoutFrame places the view; ReturnsToSolvedFrame reports it only
        // inside an animation block.
        displacedByCode_ = true;
        engine->SetDisplaced();
    }
}

bool View::ReturnsToSolvedFrame() const {
    return displacedByCode_ && InAnimationBlock();
}

bool View::InAnimationBlock() const {
    return Animator::Shared().AnimatingContext() != nullptr;
}

void View::SetBounds(const gfx::Rect& bounds) {
    gfx::Rect f = Frame();
    layer_->SetBoundsOrigin(bounds.origin);
    // The new size is laid around the old centre: frame (0, 0, 100, 40) with 60 by 20 bounds
    // becomes (20, 10, 60, 20).
    SetFrame({f.MidX() - bounds.Width() / 2, f.MidY() - bounds.Height() / 2, bounds.Width(),
              bounds.Height()});
}

void View::SetCenter(gfx::Point center) {
    gfx::Rect f = Frame();
    SetFrame({center.x - f.Width() / 2, center.y - f.Height() / 2, f.Width(), f.Height()});
}

gfx::Point View::ConvertPointTo(gfx::Point p, const View* to) const {
    // Up to the root (window coordinates), then down to `to`.
    for (const View* v = this; v; v = v->superview_.lock().get()) {
        // When `to` is this view or an ancestor, the climb stops here and no way down is needed.
        if (v == to) return p;
        // The root's own frame and transform are not applied: its bounds coordinates are what a
        // null view stands for.
        if (!v->superview_.lock()) break;
        p = ToSuper(*v, p);
    }
    return to ? to->ConvertPointFrom(p, nullptr) : p;
}

gfx::Point View::ConvertPointFrom(gfx::Point p, const View* from) const {
    if (from) p = from->ConvertPointTo(p, nullptr);
    std::vector<const View*> chain;
    for (const View* v = this; v && v->superview_.lock(); v = v->superview_.lock().get())
        chain.push_back(v);
    // The chain was gathered from this view upward without the root, so it is walked backwards to
    // apply the outermost conversion first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = FromSuper(**it, p);
    return p;
}

gfx::Rect View::ConvertRectTo(const gfx::Rect& r, const View* to) const {
    gfx::Point a = ConvertPointTo(r.origin, to);
    gfx::Point b = ConvertPointTo({r.MaxX(), r.MaxY()}, to);
    // A flipping transform can swap the two converted corners; min and abs keep the origin at the
    // top left and the size non-negative.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// ---- Hierarchy ----

void View::InsertSubviewAt(std::shared_ptr<View> view, size_t index) {
    // Inserting a view into itself or into its own subtree would make a cycle, and the walks up
    // the superview links would not end.
    if (!view || view.get() == this || IsDescendantOf(view.get())) return;
    auto oldSuper = view->Superview();
    // Taken before the view leaves its old place, since Traits() depends on the chain above it.
    TraitCollection before = view->Traits();
    if (oldSuper.get() == this) {
        // Moving within this view: the index counts the list without the moved view.
        subviews_.erase(std::find(subviews_.begin(), subviews_.end(), view));
    } else {
        view->WillMoveToSuperview(this);
        if (oldSuper) view->RemoveFromSuperview();
    }
    // Clamped only after the removal above, which may have shortened the list. Moving A to index 3
    // in [A, B, C] leaves [B, C], so 3 becomes 2 and A lands last.
    index = std::min(index, subviews_.size());
    // Layers follow the view order: appended views go on top of every sublayer, views at index 0
    // below every sublayer, others just above the view below them.
    if (index == subviews_.size()) {
        layer_->AddSublayer(view->layer_);
    } else if (index == 0) {
        layer_->InsertSublayer(view->layer_, 0);
    } else {
        layer_->InsertSublayerAbove(view->layer_, subviews_[index - 1]->layer_.get());
    }
    subviews_.insert(subviews_.begin() + static_cast<long>(index), view);
    // A reorder under the same superview skips these hooks. For a new superview the link is set
    // first, because the hooks and the trait lookup climb through it.
    if (oldSuper.get() != this) {
        view->superview_ = std::static_pointer_cast<View>(shared_from_this());
        view->DidMoveToLayoutParent();
        DidAddSubview(view.get());
        view->DidMoveToSuperview();
        view->MovedToWindow();
        view->PropagateTraitChange(before);
    }
    SetNeedsLayout();
}

void View::AddSubview(std::shared_ptr<View> view) {
    InsertSubviewAt(std::move(view), subviews_.size());
}

void View::InsertSubview(std::shared_ptr<View> view, size_t index) {
    InsertSubviewAt(std::move(view), index);
}

// Index of `sibling` in the subview list as it would be without `view`; npos when absent.
static size_t IndexWithout(const std::vector<std::shared_ptr<View>>& list, const View* view,
                           const View* sibling) {
    // Matches the way InsertSubviewAt counts: in [A, B, C], with A being moved, C is at 1, so
    // placing A above C uses index 2 and gives [B, C, A].
    size_t i = 0;
    for (const auto& v : list) {
        if (v.get() == view) continue;
        if (v.get() == sibling) return i;
        ++i;
    }
    return std::string::npos;
}

void View::InsertSubviewBelow(std::shared_ptr<View> view, const View* sibling) {
    if (!view || view.get() == sibling) return;
    size_t i = IndexWithout(subviews_, view.get(), sibling);
    // With an unknown sibling the view goes to the back; InsertSubviewAbove puts it in front
    // instead.
    InsertSubviewAt(std::move(view), i == std::string::npos ? 0 : i);
}

void View::InsertSubviewAbove(std::shared_ptr<View> view, const View* sibling) {
    if (!view || view.get() == sibling) return;
    size_t i = IndexWithout(subviews_, view.get(), sibling);
    InsertSubviewAt(std::move(view), i == std::string::npos ? subviews_.size() : i + 1);
}

void View::RemoveFromSuperview() {
    auto super = Superview();
    if (!super) return;
    auto self = SharedFromThis();  // keeps this alive until the end of the call
    // Window and traits are looked up while the view is still attached; after the link is cut,
    // neither could be found.
    auto window = GetWindow();
    TraitCollection before = Traits();
    super->WillRemoveSubview(this);
    WillMoveToSuperview(nullptr);
    if (window) {
        auto fr = std::dynamic_pointer_cast<View>(window->FirstResponder());
        // Focus must not stay on a view that is leaving the window, whether it is this one or one
        // below it.
        if (fr && (fr.get() == this || fr->IsDescendantOf(this))) window->ClearFirstResponder();
    }
    WillMoveFromLayoutParent();
    auto& list = super->subviews_;
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    layer_->RemoveFromSuperlayer();
    // Cut before the did-move hooks, so they already see a view without superview or window.
    superview_.reset();
    super->SetNeedsLayout();
    DidMoveToSuperview();
    MovedToWindow();
    PropagateTraitChange(before);
}

void View::BringSubviewToFront(const View* view) {
    auto it =
        std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    // The pointer is passed by value, so the view survives its removal from the list; the index,
    // one too high after that removal, is clamped.
    InsertSubviewAt(*it, subviews_.size());
}

void View::SendSubviewToBack(const View* view) {
    auto it =
        std::find_if(subviews_.begin(), subviews_.end(), [&](auto& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    InsertSubviewAt(*it, 0);
}

bool View::IsDescendantOf(const View* view) const {
    // A view counts as its own descendant, which the cycle check and EndEditing rely on; a null
    // argument gives false.
    for (const View* v = this; v; v = v->superview_.lock().get())
        if (v == view) return true;
    return false;
}

std::shared_ptr<Window> View::GetWindow() const {
    const View* v = this;
    while (auto s = v->superview_.lock()) v = s.get();
    // Only a tree whose root is a Window is in a window; a detached subtree yields null.
    auto* w = dynamic_cast<const Window*>(v);
    if (!w) return nullptr;
    return std::static_pointer_cast<Window>(const_cast<Window*>(w)->shared_from_this());
}

std::shared_ptr<View> View::ViewWithTag(int tag) {
    if (tag_ == tag) return SharedFromThis();
    for (auto& s : subviews_)
        if (auto v = s->ViewWithTag(tag)) return v;
    return nullptr;
}

std::shared_ptr<View> View::FindByAccessibilityIdentifier(const std::string& identifier) {
    if (accessibilityId_ == identifier) return SharedFromThis();
    for (auto& s : subviews_)
        if (auto v = s->FindByAccessibilityIdentifier(identifier)) return v;
    return nullptr;
}

void View::MovedToWindow() {
    DidMoveToWindow();
    for (auto& s : std::vector<std::shared_ptr<View>>(subviews_)) s->MovedToWindow();
}

// ---- Looks ----

void View::SetBackgroundColor(std::optional<Color> color) {
    background_ = std::move(color);
    ApplyBackgroundToLayer();
}

void View::ApplyBackgroundToLayer() {
    // The colour is resolved for the style of the moment, so this has to run again whenever the
    // style may have changed; PropagateTraitChange does that.
    layer_->SetBackgroundColor(background_ ? background_->Resolved(Traits().style)
                                           : gfx::Color::Clear());
}

void View::SetContentMode(ContentMode mode) {
    contentMode_ = mode;
    SetNeedsDisplay();
}

void View::SetTintColor(std::optional<Color> color) {
    // A theme applied again sets the same tint: nothing below changes, nothing is drawn again.
    if (color == tint_) return;
    tint_ = std::move(color);
    // Stops at subviews with a tint of their own, since what they and their subtrees inherit has
    // not changed.
    std::function<void(View&)> notify = [&](View& v) {
        v.TintColorDidChange();
        v.SetNeedsDisplay();
        for (auto& s : v.subviews_)
            if (!s->tint_) notify(*s);
    };
    notify(*this);
}

Color View::EffectiveTintColor() const {
    for (const View* v = this; v; v = v->superview_.lock().get())
        if (v->tint_) return *v->tint_;
    return Color::SystemBlue();
}

bool View::DrawLayerContent(gfx::Canvas& canvas) {
    // Cleared before each draw because only the default Draw sets it; an override that leaves it
    // alone counts as having content.
    drewNothing_ = false;
    Draw(canvas, Bounds());
    return !drewNothing_;
}

// ---- Interaction ----

bool View::PointInside(gfx::Point point, const Event*) const {
    return Bounds().Contains(point);
}

std::shared_ptr<View> View::HitTest(gfx::Point point, const Event* event) {
    if (IsHidden() || !interaction_ || Alpha() <= 0.01) return nullptr;
    if (!PointInside(point, event)) return nullptr;
    // Goes from front to back, so where subviews overlap the topmost one gets the touch. If none
    // takes it, this view does.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        View& sub = **it;
        if (auto hit = sub.HitTest(FromSuper(sub, point), event)) return hit;
    }
    return SharedFromThis();
}

void View::AddGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
    if (!recognizer) return;
    // A recognizer belongs to one view at a time. The old view clears view_ as it lets go, so the
    // new link is set afterwards.
    if (auto old = recognizer->GetView()) old->RemoveGestureRecognizer(recognizer.get());
    recognizer->view_ = SharedFromThis();
    recognizers_.push_back(std::move(recognizer));
}

void View::RemoveGestureRecognizer(const GestureRecognizer* recognizer) {
    auto it = std::find_if(recognizers_.begin(), recognizers_.end(),
                           [&](auto& r) { return r.get() == recognizer; });
    if (it == recognizers_.end()) return;
    (*it)->view_.reset();
    recognizers_.erase(it);
}

bool View::EndEditing(bool force) {
    auto window = GetWindow();
    if (!window) return true;
    auto fr = window->FirstResponder();
    auto frView = std::dynamic_pointer_cast<View>(fr);
    if (frView && frView->IsDescendantOf(this)) {
        // A responder that refuses to resign keeps the focus unless `force` is set. The result is
        // true either way.
        if (!frView->ResignFirstResponder() && force) window->ClearFirstResponder();
    }
    return true;
}

std::shared_ptr<Responder> View::NextResponder() const {
    // A controller sits between its root view and that view's superview in the chain.
    if (auto vc = controller_.lock()) return vc;
    return superview_.lock();
}

// ---- Traits ----

TraitCollection View::Traits() const {
    TraitCollection t;
    InterfaceStyle style = InterfaceStyle::kUnspecified;
    const View* v = this;
    for (; v; v = v->superview_.lock().get()) {
        // The nearest override wins, and at each level the view's own comes before its
        // controller's. A light view inside a dark one is therefore light.
        if (style == InterfaceStyle::kUnspecified) style = v->overrideStyle_;
        if (style == InterfaceStyle::kUnspecified)
            if (auto vc = v->controller_.lock()) style = vc->OverrideUserInterfaceStyle();
        if (auto* w = dynamic_cast<const Window*>(v)) {
            t = w->BaseTraits();
            break;
        }
    }
    // An override replaces only the style; the other traits come from the window, or are the
    // defaults outside one.
    if (style != InterfaceStyle::kUnspecified) t.style = style;
    if (t.style == InterfaceStyle::kUnspecified) t.style = InterfaceStyle::kLight;
    return t;
}

void View::SetOverrideUserInterfaceStyle(InterfaceStyle style) {
    if (style == overrideStyle_) return;
    TraitCollection before = Traits();
    overrideStyle_ = style;
    PropagateTraitChange(before);
}

void View::PropagateTraitChange(const TraitCollection& previous) {
    TraitCollection now = Traits();
    // Done even when the traits compare equal, as it costs no hook and keeps the layer's colour
    // current.
    if (background_) ApplyBackgroundToLayer();
    if (!(now == previous)) {
        if (auto vc = controller_.lock()) vc->TraitCollectionDidChange(previous);
        TraitCollectionDidChange(previous);
        SetNeedsDisplay();
    }
    for (auto& s : std::vector<std::shared_ptr<View>>(subviews_)) {
        // What the subview had before: this view's previous traits under its own style override,
        // so a subview pinned to its own style hears of nothing.
        TraitCollection before = previous;
        InterfaceStyle own = s->overrideStyle_;
        if (own == InterfaceStyle::kUnspecified)
            if (auto vc = s->controller_.lock()) own = vc->OverrideUserInterfaceStyle();
        if (own != InterfaceStyle::kUnspecified) before.style = own;
        s->PropagateTraitChange(before);
    }
}

void View::PropagateSafeAreaChange() {
    SafeAreaInsetsDidChange();
    // The view hears first, then its controller, then the subviews.
    if (auto vc = controller_.lock()) vc->ViewSafeAreaInsetsDidChange();
    for (auto& s : std::vector<std::shared_ptr<View>>(subviews_)) s->PropagateSafeAreaChange();
}

// ---- Layout ----

void View::LayoutSubviews() {}

void View::UpdateConstraints() {}

void View::RunUpdateConstraintsHooks() {
    if (auto vc = OwningViewController()) vc->UpdateViewConstraints();
    UpdateConstraints();
}

void View::RunLayoutSubviewsHooks() {
    // Holding the controller across the pass makes both hooks reach the same one, even if
    // LayoutSubviews detaches it.
    auto vc = OwningViewController();
    if (vc) vc->ViewWillLayoutSubviews();
    LayoutSubviews();
    if (vc) vc->ViewDidLayoutSubviews();
}

void View::ForEachLayoutChild(const std::function<void(LayoutItem&)>& fn) const {
    // A copy: hooks run during the walk may add or remove subviews.
    for (const auto& s : std::vector<std::shared_ptr<View>>(subviews_)) fn(*s);
}

void View::ApplyLayoutFrame(const gfx::Rect& frameInParent) {
    // Keeps SetFrame from treating the solver's placement as a move by code; a new size still
    // requests layout of the subviews.
    applyingLayout_ = true;
    SetFrame(frameInParent);
    applyingLayout_ = false;
    displacedByCode_ = false;
}

void View::InvalidateIntrinsicContentSize() {
    // Named with its class because this method hides the inherited one and would otherwise call
    // itself.
    LayoutItem::InvalidateIntrinsicContentSize();
    if (auto s = Superview()) s->SetNeedsLayout();
    SetNeedsUpdateConstraints();
}

gfx::Size View::SizeThatFits(gfx::Size) const {
    gfx::Size s = IntrinsicContentSize();
    gfx::Size f = Frame().size;
    // Each axis falls back separately: intrinsic (-1, 20) in an 80 by 50 frame gives 80 by 20.
    return {s.width >= 0 ? s.width : f.width, s.height >= 0 ? s.height : f.height};
}

void View::SizeToFit() {
    gfx::Rect f = Frame();
    gfx::Size s = SizeThatFits(f.size);
    // The origin stays put here, whereas SetBounds keeps the centre.
    SetFrame({f.origin, s});
}

gfx::Size View::SystemLayoutSizeFitting(gfx::Size target) {
    // Only the target width reaches the solver; the height is left out.
    if (!ConstraintsReferencing().empty()) return LayoutItem::SystemLayoutSizeFitting(target.width);
    gfx::Size s = IntrinsicContentSize();
    // Both axes must be known; with one missing, SizeThatFits decides, including an override of
    // it.
    if (s.width >= 0 && s.height >= 0) return s;
    return SizeThatFits(target);
}

}  // namespace ui

#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/render/Canvas.h"
#include "platform/render/Insets.h"
#include "platform/render/Rect.h"
#include "platform/render/Transform.h"
#include "platform/ui/Color.h"
#include "platform/ui/ContentMode.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TraitCollection.h"
#include "platform/ui/layout/LayoutItem.h"

namespace ui {

class GestureRecognizer;
class ViewController;
class Window;

// A rectangle of the interface: geometry in points, ordered subviews (back to front), a layer
// for its looks, touch handling and layout hooks. Views are shared_ptr; a superview holds its
// subviews, everything else refers to views weakly. As a LayoutItem a view takes part in its
// window's constraint layout (anchors, guides, constraints come from there).
class View : public Responder, public LayoutItem {
  public:
    static constexpr double kNoIntrinsicMetric = -1;

    View();
    explicit View(const gfx::Rect& frame);
    ~View() override;

    // The one way to create a view of a class that builds subviews, recognizers or callbacks in
    // DidMake(): those need the view's shared owner, which its constructor does not have yet.
    //   auto key = ui::View::Make<ui::Button>();
    template <typename T, typename... Args>
    static std::shared_ptr<T> Make(Args&&... args) {
        static_assert(std::is_base_of_v<View, T>, "View::Make makes views");
        auto view = std::make_shared<T>(std::forward<Args>(args)...);
        static_cast<View&>(*view).DidMake();
        return view;
    }

    std::shared_ptr<View> SharedFromThis() {
        return std::static_pointer_cast<View>(shared_from_this());
    }

    // ---- Geometry (points, superview's bounds coordinates) ----
    gfx::Rect Frame() const { return layer_->Frame(); }
    void SetFrame(const gfx::Rect& frame);
    // Where the view is drawn right now (differs from Frame() while animating).
    gfx::Rect PresentedFrame() const { return layer_->PresentedFrame(); }
    gfx::Rect Bounds() const { return layer_->Bounds(); }
    // Changes the size (keeping the centre) and the content offset.
    void SetBounds(const gfx::Rect& bounds);
    gfx::Point Center() const { return Frame().Center(); }
    void SetCenter(gfx::Point center);
    gfx::Transform Transform() const { return layer_->Transform(); }
    void SetTransform(const gfx::Transform& t) { layer_->SetTransform(t); }
    // Converts between this view's bounds coordinates and another view's (null: the window).
    gfx::Point ConvertPointTo(gfx::Point p, const View* to) const;
    gfx::Point ConvertPointFrom(gfx::Point p, const View* from) const;
    gfx::Rect ConvertRectTo(const gfx::Rect& r, const View* to) const;

    // ---- Hierarchy ----
    std::shared_ptr<View> Superview() const { return superview_.lock(); }
    // Whether `view` is this view's superview, without taking a reference (a per-frame check).
    bool HasSuperview(const std::weak_ptr<View>& view) const {
        return !superview_.owner_before(view) && !view.owner_before(superview_);
    }
    const std::vector<std::shared_ptr<View>>& Subviews() const { return subviews_; }
    void AddSubview(std::shared_ptr<View> view);
    void InsertSubview(std::shared_ptr<View> view, size_t index);
    void InsertSubviewBelow(std::shared_ptr<View> view, const View* sibling);
    void InsertSubviewAbove(std::shared_ptr<View> view, const View* sibling);
    void RemoveFromSuperview();
    void BringSubviewToFront(const View* view);
    void SendSubviewToBack(const View* view);
    bool IsDescendantOf(const View* view) const;
    std::shared_ptr<Window> GetWindow() const;
    // First view in this subtree (depth first, self included) with the tag / identifier.
    std::shared_ptr<View> ViewWithTag(int tag);
    std::shared_ptr<View> FindByAccessibilityIdentifier(const std::string& identifier);

    virtual void WillMoveToSuperview(View* /*newSuperview*/) {}
    virtual void DidMoveToSuperview() {}
    virtual void DidMoveToWindow() {}
    virtual void DidAddSubview(View* /*subview*/) {}
    virtual void WillRemoveSubview(View* /*subview*/) {}

    // ---- Looks ----
    Layer& GetLayer() const { return *layer_; }
    std::shared_ptr<Layer> LayerPtr() const { return layer_; }
    bool IsHidden() const { return layer_->IsHidden(); }
    void SetHidden(bool hidden) { layer_->SetHidden(hidden); }
    double Alpha() const { return layer_->Opacity(); }
    void SetAlpha(double alpha) { layer_->SetOpacity(alpha); }
    // No colour, clear and a colour are three different states.
    const std::optional<Color>& BackgroundColor() const { return background_; }
    void SetBackgroundColor(std::optional<Color> color);
    bool ClipsToBounds() const { return layer_->MasksToBounds(); }
    void SetClipsToBounds(bool clips) { layer_->SetMasksToBounds(clips); }
    ContentMode GetContentMode() const { return contentMode_; }
    void SetContentMode(ContentMode mode);
    // Own tint, if set; EffectiveTintColor() inherits from the superview (default system blue).
    const std::optional<Color>& TintColor() const { return tint_; }
    void SetTintColor(std::optional<Color> color);
    Color EffectiveTintColor() const;
    virtual void TintColorDidChange() {}
    void SetNeedsDisplay() { layer_->SetNeedsDisplay(); }
    // Only `rect` (bounds coordinates) changed: the next frame repaints only that.
    void SetNeedsDisplay(const gfx::Rect& rect) {
        layer_->SetNeedsDisplay(rect.Offset(-Bounds().X(), -Bounds().Y()));
    }
    // The view's own content, in its bounds coordinates. Default: nothing.
    virtual void Draw(gfx::Canvas& /*canvas*/, const gfx::Rect& /*bounds*/) { drewNothing_ = true; }
    // Where Draw may paint, in bounds coordinates (default: the bounds); a view whose content
    // reaches outside its bounds says so here, so redrawing covers it.
    virtual gfx::Rect ContentExtent() { return Bounds(); }

    // ---- Identity ----
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }
    const std::string& AccessibilityIdentifier() const { return accessibilityId_; }
    void SetAccessibilityIdentifier(std::string id) { accessibilityId_ = std::move(id); }

    // ---- Interaction ----
    bool IsUserInteractionEnabled() const { return interaction_; }
    void SetUserInteractionEnabled(bool enabled) { interaction_ = enabled; }
    bool IsMultipleTouchEnabled() const { return multipleTouch_; }
    void SetMultipleTouchEnabled(bool enabled) { multipleTouch_ = enabled; }
    // The deepest visible, interactive view containing `point` (this view's bounds
    // coordinates). Hidden views, views with interaction off or alpha ≈ 0 are skipped; points
    // outside a view count only when its PointInside says so.
    virtual std::shared_ptr<View> HitTest(gfx::Point point, const Event* event = nullptr);
    virtual bool PointInside(gfx::Point point, const Event* event = nullptr) const;
    void AddGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void RemoveGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& GestureRecognizers() const {
        return recognizers_;
    }
    // A touch begins at `point` (bounds coordinates) on this view or a subview while the edit
    // menu shows: true keeps the menu, and this view answers the touch (shows it again or hides
    // it) instead.
    virtual bool KeepsEditMenuForTouch(gfx::Point /*point*/) const { return false; }
    // Ends text editing in this subtree (the first responder inside it resigns).
    bool EndEditing(bool force);

    // ---- Traits ----
    TraitCollection Traits() const;
    InterfaceStyle OverrideUserInterfaceStyle() const { return overrideStyle_; }
    void SetOverrideUserInterfaceStyle(InterfaceStyle style);
    virtual void TraitCollectionDidChange(const TraitCollection& /*previous*/) {}
    // SafeAreaInsets() (from LayoutItem): the window's insets that overlap this view, in its
    // coordinates, from the window's layout engine; none outside a window.
    virtual void SafeAreaInsetsDidChange() {}

    // ---- Layout ----
    // Frame-placed views keep the frames they are given; constraint-placed views get theirs
    // from the constraint solver.
    bool TranslatesAutoresizingMaskIntoConstraints() const { return framePlaced_; }
    void SetTranslatesAutoresizingMaskIntoConstraints(bool framePlaced) {
        framePlaced_ = framePlaced;
    }
    void LayoutSubviews() override;
    void UpdateConstraints() override;
    gfx::Size IntrinsicContentSize() const override {
        return {kNoIntrinsicMetric, kNoIntrinsicMetric};
    }
    void InvalidateIntrinsicContentSize();
    virtual gfx::Size SizeThatFits(gfx::Size size) const;
    void SizeToFit();
    // The size the view wants when fitted to `target`: solved from its constraints at the
    // target width when it has any, else its intrinsic size, else SizeThatFits(target).
    // Virtual: a view that must lay itself out before it is measured (a table row) overrides it.
    virtual gfx::Size SystemLayoutSizeFitting(gfx::Size target);
    // Deferred to the window's pass at the end of the loop turn; LayoutIfNeeded() (from
    // LayoutItem) runs the pending passes at once.
    using LayoutItem::SetNeedsLayout;
    using LayoutItem::SetNeedsUpdateConstraints;

    // The controller whose root view this is (next in the responder chain).
    std::shared_ptr<ViewController> OwningViewController() const { return controller_.lock(); }

    // LayoutItem: what the constraint layout reads of a view.
    LayoutItem* LayoutParent() const override { return superview_.lock().get(); }
    void ForEachLayoutChild(const std::function<void(LayoutItem&)>& fn) const override;
    bool TranslatesFrameIntoConstraints() const override { return framePlaced_; }
    bool ReturnsToSolvedFrame() const override;
    bool InAnimationBlock() const override;
    gfx::Rect FrameInParent() const override { return Frame(); }
    void ApplyLayoutFrame(const gfx::Rect& frameInParent) override;
    // The controller's UpdateViewConstraints before UpdateConstraints; its will/did-layout
    // hooks around LayoutSubviews.
    void RunUpdateConstraintsHooks() override;
    void RunLayoutSubviewsHooks() override;

    // Responder.
    std::shared_ptr<Responder> NextResponder() const override;
    std::shared_ptr<Window> ResponderWindow() const override { return GetWindow(); }

    // Draws this view's content (called by its layer); false when the view has no content of its
    // own (Draw is not overridden).
    bool DrawLayerContent(gfx::Canvas& canvas);
    // Re-resolves colours after a trait change and notifies the subtree.
    void PropagateTraitChange(const TraitCollection& previous);
    void PropagateSafeAreaChange();

  protected:
    // Runs once, from Make, as soon as the view has its shared owner. Composite views add their
    // subviews here; overrides call their base class's first.
    virtual void DidMake() {}

    // Called when the bounds size changed.
    virtual void BoundsSizeDidChange() {}

  private:
    friend class ViewController;
    friend class Window;
    void InsertSubviewAt(std::shared_ptr<View> view, size_t index);
    void ApplyBackgroundToLayer();
    void MovedToWindow();
    // A constraint-placed view whose frame code set goes back to its solved frame.
    void ReturnToSolvedFrame();

    std::shared_ptr<Layer> layer_;
    std::weak_ptr<View> superview_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    std::weak_ptr<ViewController> controller_;
    std::optional<Color> background_;
    std::optional<Color> tint_;
    ContentMode contentMode_ = ContentMode::kScaleToFill;
    InterfaceStyle overrideStyle_ = InterfaceStyle::kUnspecified;
    int tag_ = 0;
    std::string accessibilityId_;
    bool drewNothing_ = false;  // set by the default Draw
    bool interaction_ = true;
    bool multipleTouch_ = false;
    bool framePlaced_ = true;
    bool applyingLayout_ = false;
    bool displacedByCode_ = false;  // constraint-placed, moved by code since its last pass
};

}  // namespace ui

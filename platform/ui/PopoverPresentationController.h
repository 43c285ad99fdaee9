#pragma once

#include <memory>
#include <optional>

#include "platform/render/Rect.h"
#include "platform/ui/PopoverArrowDirection.h"
#include "platform/ui/PopoverPresentationControllerDelegate.h"
#include "platform/ui/PresentationController.h"
#include "platform/ui/TraitCollection.h"

namespace ui {

// A rounded panel with an arrow pointing at a source view, inside the window. The panel takes
// the first permitted direction (up, down, left, right) where it fits the safe area less
// margins; when none fits it slides over the source (overlap allowed) or shrinks along the
// roomiest permitted direction. It follows its source at every layout pass and stays put when the
// source is gone. A touch outside closes it and goes no further; it takes keyboard focus only
// when its controller asks (HoldsKeyboardFocus).
class PopoverPresentationController : public PresentationController {
  public:
    static constexpr double kCornerRadius = 13;
    static constexpr double kArrowDepth = 13;
    static constexpr double kArrowWidth = 26;
    static constexpr double kMargin = 10;
    static constexpr double kMinimumContent = 44;
    static constexpr gfx::Size kDefaultContentSize{320, 320};

    using PresentationController::PresentationController;

    std::shared_ptr<View> SourceView() const { return source_.lock(); }
    // Re-anchors a shown popover at once.
    void SetSourceView(const std::shared_ptr<View>& view);
    // In the source view's coordinates; default its bounds.
    std::optional<gfx::Rect> SourceRect() const { return sourceRect_; }
    void SetSourceRect(std::optional<gfx::Rect> rect);
    uint32_t PermittedArrowDirections() const { return permitted_; }
    void SetPermittedArrowDirections(uint32_t directions) { permitted_ = directions; }
    bool CanOverlapSourceViewRect() const { return canOverlap_; }
    void SetCanOverlapSourceViewRect(bool overlap) { canOverlap_ = overlap; }
    void SetDelegate(std::weak_ptr<PopoverPresentationControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<PopoverPresentationControllerDelegate> Delegate() const {
        return delegate_.lock();
    }

    // The direction chosen at the last placement (kArrowUnknown before).
    PopoverArrowDirection ArrowDirection() const { return arrow_; }
    // The panel with its arrow, and the arrow's tip, in window coordinates (model values).
    gfx::Rect PanelFrame() const { return panel_; }
    gfx::Point ArrowTip() const { return tip_; }

    // Shown as a sheet on a compact width unless the delegate answers kNone, and always when
    // there is no source.
    bool ShouldAdaptToSheet(const TraitCollection& traits);

    bool YieldsToNewerPresentation() const override { return true; }
    bool DismissesOnEscape() const override { return true; }
    void LayoutContainer(const gfx::Rect& bounds) override;
    void TouchBeganOutside() override;

  protected:
    void BuildContainer(View& container, View& content) override;
    void AnimateIn(std::function<void()> done) override;
    void DidDismissByUser() override;

  private:
    struct Placement {
        PopoverArrowDirection arrow = kArrowUnknown;
        gfx::Rect panel;  // with the arrow, window coordinates
        gfx::Point tip;
    };
    Placement Place(const gfx::Rect& area, const gfx::Rect& source, gfx::Size content) const;

    std::weak_ptr<View> source_;
    std::optional<gfx::Rect> sourceRect_;
    uint32_t permitted_ = kArrowAny;
    bool canOverlap_ = false;
    std::weak_ptr<PopoverPresentationControllerDelegate> delegate_;
    std::weak_ptr<View> panelView_;
    PopoverArrowDirection arrow_ = kArrowUnknown;
    gfx::Rect panel_;
    gfx::Point tip_;
    bool placed_ = false;
};

}  // namespace ui

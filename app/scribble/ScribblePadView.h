#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/controls/CalcButton.h"
#include "app/controls/Themable.h"
#include "app/recognition/CalcVision.h"
#include "app/scribble/PencilDrawingArea.h"
#include "app/scribble/PencilDrawingAreaDelegate.h"
#include "app/scribble/ScribblePagesView.h"
#include "app/scribble/ScribblePagesViewDelegate.h"
#include "app/scribble/ScribbleTool.h"
#include "platform/core/Subscription.h"
#include "platform/render/Path.h"
#include "platform/render/Rect.h"
#include "platform/ui/DeferredMenuElement.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PencilInteraction.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"

namespace ui {
class LayoutGuide;
}

namespace scribble {

class SPTutorialOverlayView;

// The scribble pad: the page strip with a row of five round tool buttons cut into its top edge
// (select, ink, colour, eraser, more), the strip's shadow and notched mask, the page menu on the
// more button and the selection menu over a framed area of a page. Opens and closes with the
// layout property scribblePad: the open and closed constraints and the shadow follow the layout
// machine, so the pad itself never reacts to size changes. One per window; made with
// View::Make<ScribblePadView>() by the main builder.
class ScribblePadView : public ui::View,
                        public controls::Themable,
                        public PencilDrawingAreaDelegate,
                        public ScribblePagesViewDelegate,
                        public ui::PencilInteractionDelegate {
  public:
    using ToolType = ScribbleTool::ToolType;

    // The ring a notch leaves around its button and the notch radius, in button diameters.
    static constexpr double kNotchRadius = 0.8;
    // Button diameter per pad width (43 points on a 460-point pad).
    static constexpr double kButtonWidthRatio = 0.0934782608695652;
    static constexpr double kStripTopInset = 30;
    static constexpr double kClosedButtonLift = 100;
    // A selection narrower or lower than this gets no menu.
    static constexpr double kMinSelectionSide = 10;

    ScribblePadView();
    ~ScribblePadView() override;

    std::shared_ptr<PencilDrawingArea> lastSelArea;
    std::optional<gfx::Rect> lastSelRect;
    std::shared_ptr<ScribblePagesView> Switcher;
    std::shared_ptr<ui::Layer> ShadowLayer;
    std::shared_ptr<ui::ShapeLayer> MaskLayer;
    // Recognition for the selection menu, both engines on.
    std::shared_ptr<recognition::CalcVision> Vision = recognition::CalcVision::Make(true, true);
    // select, ink, colour, eraser, more
    std::vector<std::shared_ptr<controls::CalcButton>> Tools;
    ToolType CurrentTool = ToolType::kInk;
    ToolType PrevTool = ToolType::kEraser;
    // The first-use picture while it lies over the pad (the view hierarchy owns it).
    std::weak_ptr<SPTutorialOverlayView> TutorialOverlay;

    virtual void SetTool(ToolType tool);
    // Hands the strip's tool to the current canvas again (a changed pen width takes effect).
    virtual void ReapplyTool();
    // Lays the first-use picture over the whole pad, above everything on it.
    virtual void ShowTutorialOverlay();
    // Builds the strip, the tools and their layout; made without a page store, the pad is an
    // empty place until this runs.
    virtual void BuildUI();
    bool IsBuilt() const { return Switcher != nullptr; }
    virtual void BuildToolButtons();
    virtual std::shared_ptr<ui::Menu> MakePageMenu(
        const std::shared_ptr<controls::CalcButton>& moreButton);
    // Exactly one of the two names is non-empty.
    virtual std::shared_ptr<controls::CalcButton> MakeToolButton(const std::string& assetImage,
                                                                 const std::string& systemSymbol);
    virtual void AddButtonSpacing(controls::CalcButton& first, controls::CalcButton& second);
    virtual void SetupLayers();
    // The button of `tool` (none: CurrentTool): ink, eraser, else the select button.
    virtual void HighlightToolButton(std::optional<ToolType> tool = std::nullopt);
    virtual void DoClickToolSelection();
    virtual void DoClickToolInk();
    virtual void DoClickToolEraser();
    virtual void DoClickToolColor();
    virtual void DoClickNothing() {}
    // The colour popover anchored at `source`, presented by the main screen's controller.
    virtual void ShowColorPopover(controls::CalcButton& source);
    // The strip's outline with a half-disc notch under each button, in the strip's coordinates.
    virtual gfx::Path MaskPath() const;
    // The same outline, rounded like the strip, in the pad's coordinates.
    virtual gfx::Path ShadowPath() const;
    // The platform's preferred pencil tap action (0 ignore … 4 ink attributes).
    virtual void OnPencilDoubleTap(int preferredAction);
    // The selection menu's three actions; each ends the selection. Calculate sends the
    // selection's picture to the math-OCR service when one is set up, else reads its strokes.
    virtual void CopySelectionAsText();
    virtual void CopySelectionAsImage();
    virtual void CalculateSelection();
    virtual void CloseSelection();
    // Closes the selection and its menu, if one is open.
    void DismissSelection();

    // Radio highlight of one tool button.
    void SelectButton(controls::CalcButton& button);
    void OnToolButton(controls::CalcButton& button, ToolType tool);
    void OnColorButton(controls::CalcButton& button);
    // A picked colour: the button shows it as picked, the strip stores its light form.
    void ApplyChosenColor(const ui::Color& color);
    void OnColorPopoverDismissed();
    // Eraser without changing the highlighted button.
    void ToolOpEraser();

    // The deferred element's provider: the "Share Note" submenu for the page shown now.
    void MakeShareMenu(ui::DeferredMenuElement::Completion completion,
                       const std::shared_ptr<controls::CalcButton>& moreButton);
    // Page menu actions.
    void CreateNote();
    void ClearNote();
    void DeleteNote();

    // The selection menu: shown over a finished selection of `canvas` (content coordinates).
    void ShowSelectionMenu(PencilDrawingArea& canvas, const gfx::Rect& rect);
    void OnMenuClosed();

    std::shared_ptr<controls::CalcButton> SelectButtonView() const { return Tool(0); }
    std::shared_ptr<controls::CalcButton> InkButton() const { return Tool(1); }
    std::shared_ptr<controls::CalcButton> ColorButton() const { return Tool(2); }
    std::shared_ptr<controls::CalcButton> EraserButton() const { return Tool(3); }
    std::shared_ptr<controls::CalcButton> MoreButton() const { return Tool(4); }

    void LayoutSubviews() override;
    void ApplyThemeSelf(const std::string& theme) override;
    void PencilDrawingAreaDidSelect(PencilDrawingArea& canvas, const gfx::Rect& rect) override;
    void PencilDrawingAreaDidLeaveWindow(PencilDrawingArea& canvas) override;
    void PageSwitchWillBegin() override;
    void PageSwitched() override;
    void PencilInteractionDidTap(ui::PencilInteraction& interaction) override;

    bool CanBecomeFirstResponder() const override { return true; }
    bool BecomeFirstResponder() override;
    bool ResignFirstResponder() override;
    bool CanPerformAction(const std::string& action, const ui::Responder* sender) const override;
    bool PerformAction(const std::string& action, ui::Responder* sender) override;

  protected:
    void DidMake() override;

  private:
    std::shared_ptr<controls::CalcButton> Tool(size_t i) const {
        return i < Tools.size() ? Tools[i] : nullptr;
    }
    // The half discs under the buttons, reversed, centred on the line y = `edgeY` with the
    // button centres shifted by `dx`.
    void AppendNotches(gfx::Path& path, double dx, double edgeY) const;
    // The current page's canvas, when the strip shows a drawable page.
    std::shared_ptr<PencilDrawingArea> CurrentCanvas() const;
    std::weak_ptr<ScribblePadView> WeakSelf();

    std::shared_ptr<ui::LayoutGuide> leftGuide_;
    std::shared_ptr<ui::LayoutGuide> rightGuide_;
    std::shared_ptr<ui::LayoutGuide> bottomGuide_;
    core::Subscription menuHidden_;
};

}  // namespace scribble

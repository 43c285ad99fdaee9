/*
 * Builds the handwriting pad: a strip of pages masked and shadowed around a row of tool buttons,
 * with a menu for the current page and another for selected strokes. DidMake starts the building,
 * and layout passes then recompute the mask and shadow from the placed frames. Tool choices go
 * through SetTool, which records them on the pad and the strip before telling the current canvas;
 * the button highlight is kept separately. A selection lives in lastSelArea and lastSelRect from
 * the moment its menu is shown until CloseSelection, which also gives up first responder.
 */
#include "app/scribble/ScribblePadView.h"

#include <cmath>

#include "app/controls/MainScreen.h"
#include "app/controls/Theme.h"
#include "app/controls/ThemeColor.h"
#include "app/layout/Builder.h"
#include "app/layout/ConstraintChain.h"
#include "app/layout/Layout.h"
#include "app/recognition/HandwritingRecognizer.h"
#include "app/recognition/Mathpix.h"
#include "app/scribble/CalcDatabase.h"
#include "app/scribble/CalcLAMYManager.h"
#include "app/scribble/PencilOnlyDrawing.h"
#include "app/scribble/SPColorPopoverController.h"
#include "app/scribble/SPTutorialOverlayView.h"
#include "app/scribble/ScribblePageView.h"
#include "app/scribble/ScribbleServices.h"
#include "platform/core/BindWeak.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Pasteboard.h"
#include "platform/ink/Drawing.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/stylus/Shortcut.h"
#include "platform/ui/DeferredMenuElement.h"
#include "platform/ui/EditMenu.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/MenuAction.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace scribble {

namespace {

using layout::Builder;
using layout::ConstraintChain;
using layout::Layout;
using layout::LProp;
using CC = layout::ConstraintChain;

// These strings tie the selection menu together: ShowSelectionMenu puts them in the items,
// CanPerformAction admits them and PerformAction dispatches on them. An action added in one place
// needs adding in the other two.
constexpr const char* kCopyAsText = "OnMenuCopyAsText";
constexpr const char* kCopyAsImage = "OnMenuCopyAsImage";
constexpr const char* kCalculate = "OnMenuCalculate";

// The pad's open and closed conditions, on top of whatever scope the builder has open.
layout::LG PadCondition(const char* state) {
    // When returns a condition object that callers keep and reuse, so one "open" value can govern
    // several constraints and handlers.
    return Builder::When({{LProp::kScribblePad, state}});
}

void HideEditMenu() {
    // Hiding a visible menu has a side effect here: the notification it posts reaches OnMenuClosed
    // while the pad is first responder, which drops the selection and its frame.
    ui::EditMenu::Shared().Hide();
}

}  // namespace

// No views are made here, because the building code hands out WeakSelf, and that needs a shared
// owner which does not exist yet during construction.
ScribblePadView::ScribblePadView() = default;

ScribblePadView::~ScribblePadView() = default;

// Callbacks and delegates hold this weak pointer and lock it when they run, so what is stored in
// buttons, menus and shortcuts does not keep the pad alive.
std::weak_ptr<ScribblePadView> ScribblePadView::WeakSelf() {
    return std::static_pointer_cast<ScribblePadView>(SharedFromThis());
}

void ScribblePadView::DidMake() {
    ui::View::DidMake();
    // Without a page store the pad stays an empty place until one opens (BuildUI then).
    if (CalcDatabase::Shared()) BuildUI();
}

// ---- construction ---------------------------------------------------------------------------

void ScribblePadView::BuildUI() {
    // The order below matters. SetupLayers creates the mask given to the strip, the guides must
    // exist before the strip is constrained to them, and the tool buttons anchor to the strip, so
    // they come last of the views.
    PencilOnlyDrawing = ui::PencilInteraction::PrefersPencilOnlyDrawing();
    auto open = PadCondition("open");
    auto closed = PadCondition("closed");

    SetupLayers();

    // The two side guides and the bottom guide hold the margins around the open strip. Their outer
    // edges are pinned to the pad in both states, and their sizes come from the etaloned layout
    // rather than from fixed constants.
    leftGuide_ = Builder::VSpacer(*this);
    Layout::AddEtalonedGuide(leftGuide_, layout::EtalonedGuide::Dimension::kWidth, 1.0f);
    rightGuide_ = Builder::VSpacer(*this);
    Layout::AddEtalonedGuide(rightGuide_, layout::EtalonedGuide::Dimension::kWidth, 1.0f);
    bottomGuide_ = Builder::HSpacer(*this);
    Layout::AddEtalonedGuide(bottomGuide_, layout::EtalonedGuide::Dimension::kHeight, 0.5f);
    CC(leftGuide_->LeadingAnchor().ConstraintEqualTo(LeadingAnchor())).Always();
    CC(rightGuide_->TrailingAnchor().ConstraintEqualTo(TrailingAnchor())).Always();
    CC(bottomGuide_->BottomAnchor().ConstraintEqualTo(BottomAnchor())).Always();

    auto self = WeakSelf();
    // Passing the locked pointer through a weak_ptr of the delegate type converts the pad to that
    // interface without adding an owner; the temporary shared pointer ends with the statement.
    Switcher =
        ScribblePagesView::InitWithDelegate(std::weak_ptr<PencilDrawingAreaDelegate>(self.lock()));
    Switcher->SetTranslatesAutoresizingMaskIntoConstraints(false);
    AddSubview(Switcher);
    Switcher->delegate = std::weak_ptr<ScribblePagesViewDelegate>(self.lock());
    Switcher->GetLayer().SetMask(MaskLayer);

    auto& strip = *Switcher;
    // Leading and trailing each have one constraint for open and one for closed. Open, the strip
    // lies between the side guides; closed, it runs to the pad's own edges. The two sets must not
    // hold together, since both fix the same edges.
    CC(strip.LeadingAnchor().ConstraintEqualTo(leftGuide_->TrailingAnchor())).In(open);
    CC(strip.TrailingAnchor().ConstraintEqualTo(rightGuide_->LeadingAnchor())).In(open);
    CC(strip.LeadingAnchor().ConstraintEqualTo(LeadingAnchor())).In(closed);
    CC(strip.TrailingAnchor().ConstraintEqualTo(TrailingAnchor())).In(closed);
    // Weak, so the layout's own placement of the pad's top decides wherever it disagrees.
    auto top = strip.TopAnchor().ConstraintEqualTo(TopAnchor(), kStripTopInset);
    top->SetPriority(100);
    ui::LayoutConstraint::Activate(
        {top, strip.BottomAnchor().ConstraintEqualTo(bottomGuide_->TopAnchor())});

    BuildToolButtons();

    auto pencil =
        ui::PencilInteraction::Make(std::weak_ptr<ui::PencilInteractionDelegate>(self.lock()));
    pencil->AttachTo(SharedFromThis());

    using core::Localization;
    // Each shortcut carries a pointer to a member function and the weak pad, so a pen key pressed
    // after the pad has gone does nothing. The text is translated, while the key stays the same in
    // every language.
    auto shortcut = [self](const char* text, const char* key, void (ScribblePadView::*action)()) {
        auto s = std::make_shared<stylus::Shortcut>();
        s->descriptiveText = Localization::Tr(text, "LAMY shortcut");
        s->key = key;
        s->action = [self, action] {
            if (auto pad = self.lock()) ((*pad).*action)();
        };
        return s;
    };
    CalcLAMYManager::SetShortcuts({
        shortcut("No Action", "noaction", &ScribblePadView::DoClickNothing),
        shortcut("Select Tool", "selection", &ScribblePadView::DoClickToolSelection),
        shortcut("Ink Tool", "ink", &ScribblePadView::DoClickToolInk),
        shortcut("Eraser Tool", "eraser", &ScribblePadView::DoClickToolEraser),
        shortcut("Choose Color", "color", &ScribblePadView::DoClickToolColor),
    });
}

// Must run before the strip is made. Both layers start with empty frames and get their geometry in
// LayoutSubviews, once the strip and the buttons have been placed.
void ScribblePadView::SetupLayers() {
    ShadowLayer = std::make_shared<ui::Layer>();
    ShadowLayer->SetFrame({0, 0, 0, 0});
    // The shadow starts invisible and is switched to full opacity by the "open" handler below, so
    // a pad that starts closed shows none.
    ShadowLayer->SetShadowOpacity(0);
    ShadowLayer->SetShadowRadius(5);
    ShadowLayer->SetShadowOffset({0, 0});
    // Added before the strip exists, so the strip draws above its shadow.
    GetLayer().AddSublayer(ShadowLayer);

    // As a mask, this layer shows the strip wherever its path is filled and hides it elsewhere.
    // Its frame stays empty; the path alone carries the shape, in the strip's own coordinates.
    MaskLayer = std::make_shared<ui::ShapeLayer>();
    MaskLayer->SetFrame({0, 0, 0, 0});
    MaskLayer->SetOpacity(1);

    // The handler captures the layer rather than the pad, and weakly, so the layout's handler does
    // not prolong the layer's life.
    std::weak_ptr<ui::Layer> shadow = ShadowLayer;
    Layout::AddHandler(PadCondition("open"), [shadow](bool active) {
        if (auto s = shadow.lock()) s->SetShadowOpacity(active ? 1 : 0);
    });
    // A closed pad has no width, but its page header, first-use picture and lifted buttons keep
    // theirs and would draw beside it (into a side inset on a phone held sideways).
    Layout::AddHandler(PadCondition("closed"),
                       core::BindWeak(*this, [](ScribblePadView& pad, bool active) {
                           pad.SetClipsToBounds(active);
                       }));
}

// Needs Switcher, because the open position is measured from it. The caller still has to add the
// button to Tools, or it gets no notch and takes no part in highlighting.
std::shared_ptr<controls::CalcButton> ScribblePadView::MakeToolButton(
    const std::string& assetImage, const std::string& systemSymbol) {
    auto button = controls::CalcButton::Make(*this, "", 0, assetImage, systemSymbol, false, "");
    button->SetTranslatesAutoresizingMaskIntoConstraints(false);
    button->fontSizeMultiplier = 0.75f;
    // Open, the button's centre lies on the strip's top edge, so half of it sits in the notch and
    // half stands above. Closed, its bottom edge is lifted kClosedButtonLift above the pad's top.
    CC(button->CenterYAnchor().ConstraintEqualTo(Switcher->TopAnchor())).In(PadCondition("open"));
    CC(button->BottomAnchor().ConstraintEqualTo(TopAnchor(), -kClosedButtonLift))
        .In(PadCondition("closed"));
    // Width follows the pad and height follows width, so the buttons are square and equal in size.
    // The notch radius and the spacing both rely on that, as they are fractions of a button's
    // width.
    ui::LayoutConstraint::Activate({
        button->WidthAnchor().ConstraintEqualTo(WidthAnchor(), kButtonWidthRatio, 0),
        button->HeightAnchor().ConstraintEqualTo(button->WidthAnchor()),
    });
    button->manualCornerRadius = 1000;
    button->Setup();
    return button;
}

// The gap is kNotchRadius times the button width. With width w and ratio r, neighbouring centres
// are w(1 + r) apart while two notch radii take 2wr, so neighbouring notches stay apart as long as
// r is below 1.
void ScribblePadView::AddButtonSpacing(controls::CalcButton& first, controls::CalcButton& second) {
    auto gap = std::make_shared<ui::LayoutGuide>();
    AddLayoutGuide(gap);
    ui::LayoutConstraint::Activate({
        gap->TopAnchor().ConstraintEqualTo(first.TopAnchor()),
        gap->BottomAnchor().ConstraintEqualTo(first.BottomAnchor()),
        gap->WidthAnchor().ConstraintEqualTo(first.WidthAnchor(), kNotchRadius, 0),
        gap->LeadingAnchor().ConstraintEqualTo(first.TrailingAnchor()),
        gap->TrailingAnchor().ConstraintEqualTo(second.LeadingAnchor()),
    });
}

// Buttons are appended to Tools from left to right: select, ink, colour, eraser, more. The spacing
// calls at the end chain them in the same order, so a new button has to be fitted into both.
void ScribblePadView::BuildToolButtons() {
    auto self = WeakSelf();
    auto onTool = [self](ToolType tool) {
        return [self, tool](controls::CalcButton& b) {
            if (auto pad = self.lock()) pad->OnToolButton(b, tool);
        };
    };

    auto select = MakeToolButton("", "square.dashed");
    // With manual release the highlight is not left to the end of the touch; SelectButton takes it
    // off when another button is chosen.
    select->manualButtonRelease = true;
    select->onClickCustom = onTool(ToolType::kSelection);
    select->SetAccessibilityIdentifier("scribblepad.tool.select");
    Tools.push_back(select);

    auto ink = MakeToolButton("", "pencil.tip");
    ink->manualButtonRelease = true;
    ink->onClickCustom = onTool(ToolType::kInk);
    ink->SetAccessibilityIdentifier("scribblepad.tool.ink");
    Tools.push_back(ink);
    // Shows ink as the starting choice. This sets the highlight only and does not go through
    // SetTool.
    SelectButton(*ink);

    auto color = MakeToolButton("", "circle.fill");
    color->manualButtonRelease = true;
    color->onClickCustom = [self](controls::CalcButton& b) {
        if (auto pad = self.lock()) pad->OnColorButton(b);
    };
    color->SetAccessibilityIdentifier("scribblepad.tool.color");
    Tools.push_back(color);

    auto eraser = MakeToolButton("eraser", "");
    eraser->manualButtonRelease = true;
    eraser->onClickCustom = onTool(ToolType::kEraser);
    eraser->SetAccessibilityIdentifier("scribblepad.tool.eraser");
    Tools.push_back(eraser);

    auto more = MakeToolButton("", "ellipsis");
    // This button opens its menu on a tap and has no click handler, so it never goes through
    // OnToolButton or changes the tool.
    more->SetShowsMenuAsPrimaryAction(true);
    more->SetMenu(MakePageMenu(more));
    more->menuPosition = controls::CalcButton::Position::kBelow;
    more->SetAccessibilityIdentifier("scribblepad.tool.more");
    Tools.push_back(more);

    AddButtonSpacing(*select, *ink);
    AddButtonSpacing(*ink, *color);
    AddButtonSpacing(*color, *eraser);
    AddButtonSpacing(*eraser, *more);
    // The only horizontal anchor of the row. Colour is the third of five equal buttons with equal
    // gaps, so centring it centres the whole row; the others follow through the spacing guides.
    ui::LayoutConstraint::Activate(
        {color->CenterXAnchor().ConstraintEqualTo(Switcher->CenterXAnchor())});
}

// ---- geometry -------------------------------------------------------------------------------

void ScribblePadView::AppendNotches(gfx::Path& path, double dx, double edgeY) const {
    // Only the horizontal centre and width of a button are used, with edgeY standing in for its
    // height. The notches therefore stay on the strip's edge even while the closed pad's buttons
    // are lifted away. The offset dx moves from pad coordinates to those of the path being built.
    for (const auto& button : Tools) {
        gfx::Rect f = button->Frame();
        gfx::Path notch;
        // From 0 to π with y growing downwards: the half disc below the edge.
        notch.AddArc({f.Center().x + dx, edgeY}, f.Width() * kNotchRadius, 0, M_PI, true);
        // Closing joins the arc's ends along the edge. Under non-zero winding, the direction
        // decides whether a half disc is cut out or merely filled again, so dropping the reversal
        // can make the notches disappear.
        notch.Close();
        path.Append(notch.Reversed());
    }
}

// Works in the strip's coordinates, where its top edge is 0. With the strip at x = 20, a button
// centred at 100 in the pad gets its notch at 80. Corners stay square here; the strip's own layer
// rounds them.
gfx::Path ScribblePadView::MaskPath() const {
    if (!Switcher) return gfx::Path::FromRect({});
    gfx::Rect strip = Switcher->Frame();
    gfx::Path path = gfx::Path::FromRect(Switcher->Bounds());
    AppendNotches(path, -strip.MinX(), 0);
    return path;
}

// Works in the pad's coordinates, unlike MaskPath, so button centres need no shift and the edge is
// the strip's top. LayoutSubviews then moves the result into the shadow layer's space.
gfx::Path ScribblePadView::ShadowPath() const {
    if (!Switcher) return gfx::Path::FromRect({});
    gfx::Rect strip = Switcher->Frame();
    gfx::Path path = gfx::Path::FromRoundedRect(strip, Switcher->GetLayer().CornerRadius());
    AppendNotches(path, 0, strip.MinY());
    return path;
}

// The superclass pass comes first because both paths are computed from the frames of the strip and
// the buttons. Changing either without a new layout pass leaves the mask and shadow behind.
void ScribblePadView::LayoutSubviews() {
    ui::View::LayoutSubviews();
    // The strip rounds its corners in its own layout pass; the shadow follows that radius.
    if (Switcher) Switcher->LayoutIfNeeded();
    if (ShadowLayer) {
        // In the strip's place, so that the shadow moves with the strip while it slides in.
        gfx::Rect strip = Switcher ? Switcher->Frame() : gfx::Rect{};
        // The frame already places the layer, so the path must start from the strip's origin. For
        // a strip at (20, 30), a notch edge at y = 30 becomes 0; without the shift the offset
        // would count twice.
        ShadowLayer->SetFrame(strip);
        ShadowLayer->SetShadowPath(ShadowPath().Translated(-strip.MinX(), -strip.MinY()));
    }
    if (MaskLayer) MaskLayer->SetPath(MaskPath());
}

void ScribblePadView::ApplyThemeSelf(const std::string& theme) {
    // A theme can arrive before anything is built, as when there is no page store; there is then
    // no layer to colour.
    if (!ShadowLayer) return;
    ShadowLayer->SetShadowColor(controls::ResolvedForMainWindow(
        controls::ThemeColorTranslucent("ButtonShadowDark", theme)));
}

// ---- tools ----------------------------------------------------------------------------------

std::shared_ptr<PencilDrawingArea> ScribblePadView::CurrentCanvas() const {
    // Null when there is no strip, no current page, or the page's drawing area has gone. The area
    // is held weakly by the page, so callers lock it for one use and test the result.
    if (!Switcher || !Switcher->CurrentPage) return nullptr;
    return Switcher->CurrentPage->DrawingArea.lock();
}

void ScribblePadView::SetTool(ToolType tool) {
    // Choosing the current tool again must leave PrevTool alone. After ink, eraser, eraser,
    // PrevTool is still ink; without this return it would become eraser, and a double tap would
    // have nothing to go back to.
    if (tool == CurrentTool) return;
    PrevTool = CurrentTool;
    CurrentTool = tool;
    if (!Switcher) return;
    // The strip keeps its own copy of tool and colour, and only the current page's canvas is told
    // directly. ReapplyTool can later pass that copy to whichever canvas is current.
    Switcher->CurrentTool.Tool = tool;
    if (auto canvas = CurrentCanvas()) canvas->SetTool(tool, Switcher->CurrentTool.Color);
}

// Sends the strip's recorded tool and colour even though nothing has changed. SetTool cannot serve
// for this, because it returns early for an equal tool and the canvas would hear nothing.
void ScribblePadView::ReapplyTool() {
    if (!Switcher) return;
    if (auto canvas = CurrentCanvas())
        canvas->SetTool(Switcher->CurrentTool.Tool, Switcher->CurrentTool.Color);
}

// The overlay is added last, so it lies above the strip and the buttons. It must be a subview
// before the constraints are activated, since they relate it to the pad.
void ScribblePadView::ShowTutorialOverlay() {
    auto overlay = ui::View::Make<SPTutorialOverlayView>();
    overlay->SetTranslatesAutoresizingMaskIntoConstraints(false);
    AddSubview(overlay);
    ui::LayoutConstraint::Activate({
        overlay->TopAnchor().ConstraintEqualTo(TopAnchor()),
        overlay->BottomAnchor().ConstraintEqualTo(BottomAnchor()),
        overlay->LeadingAnchor().ConstraintEqualTo(LeadingAnchor()),
        overlay->TrailingAnchor().ConstraintEqualTo(TrailingAnchor()),
    });
    // A short pad shows the picture smaller rather than over its buttons.
    if (!Tools.empty()) overlay->KeepPictureBelow(Tools.front()->BottomAnchor());
    TutorialOverlay = overlay;
}

// Keeps one highlight among the tool buttons. It does not touch CurrentTool, so the colour button
// can be lit while ink or the eraser is still the active tool.
void ScribblePadView::SelectButton(controls::CalcButton& button) {
    for (const auto& other : Tools) {
        if (other.get() == &button || !other->IsHighlighted()) continue;
        // Release is permitted before the highlight is cleared, because these buttons are set to
        // manual release. The theme is applied last so that it sees the updated flags.
        other->canRelease = true;
        other->SetHighlighted(false);
        other->isHl = false;
        other->ApplyTheme(controls::CurrentTheme());
    }
    button.SetHighlighted(true);
    button.isHl = true;
    button.ApplyTheme(controls::CurrentTheme());
}

// An empty argument means the current tool. Anything other than ink or eraser falls to the select
// button. Only the highlight moves; the caller must have set the tool.
void ScribblePadView::HighlightToolButton(std::optional<ToolType> tool) {
    switch (tool.value_or(CurrentTool)) {
        case ToolType::kInk:
            if (auto b = InkButton()) SelectButton(*b);
            break;
        case ToolType::kEraser:
            if (auto b = EraserButton()) SelectButton(*b);
            break;
        default:
            if (auto b = SelectButtonView()) SelectButton(*b);
            break;
    }
}

// Hiding the edit menu also ends a selection that is showing, through the menu's hide
// notification, so no frame is left on the page when the tool changes.
void ScribblePadView::OnToolButton(controls::CalcButton& button, ToolType tool) {
    SetTool(tool);
    HideEditMenu();
    SelectButton(button);
}

// CurrentTool is left as it is while the popover is open; ink becomes the tool when the popover is
// dismissed.
void ScribblePadView::OnColorButton(controls::CalcButton& button) {
    ShowColorPopover(button);
    SelectButton(button);
}

// The button takes the colour as given, while the strip stores it after ResolvedLight, so drawing
// does not use the theme-dependent form. The tool is passed on unchanged: with the eraser active,
// the canvas keeps the eraser and only its colour value is updated.
void ScribblePadView::ApplyChosenColor(const ui::Color& color) {
    if (auto button = ColorButton()) {
        button->customTextColor = color;
        button->SetNeedsLayout();
    }
    if (!Switcher) return;
    Switcher->CurrentTool.Color = ui::Color(controls::ResolvedLight(color));
    if (auto canvas = CurrentCanvas())
        canvas->SetTool(Switcher->CurrentTool.Tool, Switcher->CurrentTool.Color);
}

// Ends in ink whichever tool was active before, so the chosen colour can be used at once. If ink
// was already current, SetTool returns early, but the highlight still has to move from the colour
// button back to ink.
void ScribblePadView::OnColorPopoverDismissed() {
    SetTool(ToolType::kInk);
    HideEditMenu();
    if (auto b = InkButton()) SelectButton(*b);
}

// Changes the tool without moving the highlight, unlike a tap on the eraser button; a caller that
// wants both also needs HighlightToolButton.
void ScribblePadView::ToolOpEraser() {
    SetTool(ToolType::kEraser);
    HideEditMenu();
}

void ScribblePadView::OnPencilDoubleTap(int preferredAction) {
    switch (preferredAction) {
        case 1:  // switch to eraser
            // Toggles with the eraser: from ink it selects the eraser and PrevTool becomes ink, so
            // the next double tap returns to ink.
            SetTool(CurrentTool != ToolType::kEraser ? ToolType::kEraser : PrevTool);
            HighlightToolButton();
            break;
        case 2:  // switch to the previous tool
            // SetTool takes its argument by value, so PrevTool can be overwritten inside it. With
            // ink current and eraser previous, the call leaves eraser current and ink previous,
            // and repeated taps swap the two.
            SetTool(PrevTool);
            HighlightToolButton();
            break;
        case 3:  // colour palette
        case 4:  // ink attributes
            if (auto b = ColorButton()) {
                SelectButton(*b);
                ShowColorPopover(*b);
            }
            break;
        // Other preference values, including one that asks for no action, leave the tool and
        // highlight alone.
        default:
            break;
    }
}

void ScribblePadView::PencilInteractionDidTap(ui::PencilInteraction& /*interaction*/) {
    OnPencilDoubleTap(ui::PencilInteraction::PreferredTapAction());
}

namespace {

// A pen button taps a tool button in code, on the main queue: the key's own feedback and
// action run, without the touch highlight.
void TapLater(std::weak_ptr<ScribblePadView> pad,
              std::shared_ptr<controls::CalcButton> (ScribblePadView::*which)() const) {
    // The pad is locked and the button looked up when the block runs, not when it is queued. A pad
    // that has gone by then, or that returns no button, makes the tap a no-op.
    core::MainQueue::Main().Async([pad, which] {
        auto p = pad.lock();
        if (!p) return;
        if (auto b = ((*p).*which)()) b->SendActions(ui::kTouchUpInside);
    });
}

}  // namespace

// The four tool shortcuts press the button instead of calling SetTool, so the highlight, the menu
// hiding and the colour popover happen just as for a finger.
void ScribblePadView::DoClickToolSelection() {
    TapLater(WeakSelf(), &ScribblePadView::SelectButtonView);
}

void ScribblePadView::DoClickToolInk() {
    TapLater(WeakSelf(), &ScribblePadView::InkButton);
}

void ScribblePadView::DoClickToolEraser() {
    TapLater(WeakSelf(), &ScribblePadView::EraserButton);
}

void ScribblePadView::DoClickToolColor() {
    TapLater(WeakSelf(), &ScribblePadView::ColorButton);
}

// ---- page menu ------------------------------------------------------------------------------

std::shared_ptr<ui::Menu> ScribblePadView::MakePageMenu(
    const std::shared_ptr<controls::CalcButton>& moreButton) {
    using core::Localization;
    auto self = WeakSelf();
    auto run = [self](void (ScribblePadView::*action)()) {
        return [self, action](ui::MenuAction&) {
            if (auto pad = self.lock()) ((*pad).*action)();
        };
    };
    auto symbol = [](const char* name) { return ui::ImageCatalog::SystemSymbol(name); };
    auto create = std::make_shared<ui::MenuAction>(
        Localization::Tr("Create New Note", "scribblepad menu"), symbol("doc"),
        run(&ScribblePadView::CreateNote), "pagemenu.create");
    // The button owns the menu and the menu owns this closure, so a strong capture would form a
    // cycle and neither would be freed.
    std::weak_ptr<controls::CalcButton> weakMore = moreButton;
    // The share entry is filled in on request rather than now, so it is built from the page that
    // is current at that moment.
    auto share =
        ui::DeferredMenuElement::Make([self, weakMore](ui::DeferredMenuElement::Completion done) {
            if (auto pad = self.lock()) pad->MakeShareMenu(std::move(done), weakMore.lock());
        });
    share->SetAccessibilityIdentifier("pagemenu.share");
    auto clear = std::make_shared<ui::MenuAction>(
        Localization::Tr("Clear Note", "scribblepad menu"), symbol("xmark"),
        run(&ScribblePadView::ClearNote), "pagemenu.clear");
    auto remove = std::make_shared<ui::MenuAction>(
        Localization::Tr("Delete Note", "scribblepad menu"), symbol("trash"),
        run(&ScribblePadView::DeleteNote), "pagemenu.delete");
    remove->SetAttributes(ui::MenuAction::kDestructive);
    return std::make_shared<ui::Menu>("", "",
                                      std::vector<ui::Menu::Child>{create, share, clear, remove});
}

// Completion is called with one submenu whether or not sharing is possible, so the deferred entry
// always resolves. The button is passed on to the export services along with the page and
// presenter.
void ScribblePadView::MakeShareMenu(ui::DeferredMenuElement::Completion completion,
                                    const std::shared_ptr<controls::CalcButton>& moreButton) {
    auto* screen = controls::MainScreen::Shared();
    ui::ViewController* presenter = screen ? screen->GetViewController() : nullptr;
    auto page = Switcher ? Switcher->CurrentPage : nullptr;
    // Without the export services, a presenter or a page the submenu is offered disabled.
    bool available = ScribbleServices::ShareMenuElements && presenter && page && moreButton;
    std::vector<ui::Menu::Child> children;
    if (available) children = ScribbleServices::ShareMenuElements(*presenter, page, moreButton);
    auto menu = std::make_shared<ui::Menu>(core::Localization::Tr("Share Note", "scribblepad menu"),
                                           "com.brimloft.calculator.menu.sharescribblepad",
                                           std::move(children),
                                           ui::ImageCatalog::SystemSymbol("square.and.arrow.up"));
    menu->SetAccessibilityIdentifier("pagemenu.share");
    if (!available) menu->SetOptions(ui::Menu::kDisabled);
    completion({menu});
}

// Replaces the whole menu, so its deferred share entry is a new one that has not yet been filled
// for the page just left.
void ScribblePadView::PageSwitched() {
    if (auto more = MoreButton()) more->SetMenu(MakePageMenu(more));
}

void ScribblePadView::CreateNote() {
    if (Switcher) Switcher->AddPage();
}

void ScribblePadView::DeleteNote() {
    if (Switcher) Switcher->DeleteCurrentPage();
}

void ScribblePadView::ClearNote() {
    if (!Switcher || !Switcher->CurrentPage) return;
    // Pages of other types are left untouched, as their content is not a drawing that an empty one
    // could replace.
    if (Switcher->CurrentPage->PgType != ScribblePageView::PageType::kDrawable) return;
    // Setting a drawing counts as a change of the page, so its saving writes the empty page.
    if (auto canvas = CurrentCanvas()) canvas->SetDrawing(ink::Drawing());
}

// ---- selection menu -------------------------------------------------------------------------

void ScribblePadView::PencilDrawingAreaDidSelect(PencilDrawingArea& canvas, const gfx::Rect& rect) {
    ShowSelectionMenu(canvas, rect);
}

void ScribblePadView::ShowSelectionMenu(PencilDrawingArea& canvas, const gfx::Rect& rect) {
    // Comes before the menu is shown, because taking first responder also subscribes to the menu's
    // hide notification. A refusal is only traced, and the menu is still attempted.
    if (!BecomeFirstResponder()) core::Log::Trace("NOT first responder!");
    auto& menu = ui::EditMenu::Shared();
    // One short side is enough to reject the frame: a selection 200 wide and 0 high is treated
    // like a click.
    if (rect.Width() < kMinSelectionSide || rect.Height() < kMinSelectionSide) {
        // Too small to act on (a click makes a frame of no size): nothing is selected, and no
        // frame stays on the page.
        canvas.Selector->SetHidden(true);
        menu.Hide();
        // Hiding a menu that was not showing reports nothing; the keys go back to the calculator.
        if (IsFirstResponder()) ResignFirstResponder();
        return;
    }
    using core::Localization;
    menu.SetItems({
        {Localization::Tr("Copy As Text", "scribblepad menu option"), kCopyAsText},
        {Localization::Tr("Copy As Image", "scribblepad menu option"), kCopyAsImage},
        {Localization::Tr("Calculate", "scribblepad menu option"), kCalculate},
    });
    // This shared pointer keeps the canvas alive while the menu is up, so the chosen action can
    // still read its strokes. CloseSelection releases it. Both values are set before the menu
    // appears.
    lastSelArea = std::static_pointer_cast<PencilDrawingArea>(canvas.SharedFromThis());
    lastSelRect = rect;
    menu.ShowFrom(canvas, rect);
}

// Does nothing without a presenter, though the callers still highlight the colour button.
void ScribblePadView::ShowColorPopover(controls::CalcButton& source) {
    auto* screen = controls::MainScreen::Shared();
    ui::ViewController* presenter = screen ? screen->GetViewController() : nullptr;
    if (!presenter) return;
    auto picker = std::make_shared<SPColorPopoverController>();
    picker->CurrentColor = Switcher ? Switcher->CurrentTool.Color : ui::Color::Black();
    auto self = WeakSelf();
    // The callback is stored inside the picker itself, so capturing it strongly would keep the
    // picker alive for good.
    std::weak_ptr<SPColorPopoverController> weakPicker = picker;
    picker->OnColorChosen = [self, weakPicker] {
        auto pad = self.lock();
        auto chosen = weakPicker.lock();
        if (pad && chosen) pad->ApplyChosenColor(chosen->CurrentColor);
    };
    picker->OnDismiss = [self] {
        if (auto pad = self.lock()) pad->OnColorPopoverDismissed();
    };
    picker->SetSource(source.SharedFromThis());
    presenter->Present(picker, true);
}

namespace {

// The selection's picture as pixels, `scale` per drawing unit.
std::shared_ptr<gfx::Bitmap> SelectionBitmap(PencilDrawingArea& canvas, const gfx::Rect& rect,
                                             double scale) {
    // The image's size is in drawing units and is multiplied by scale to get pixels. A 100 by 50.3
    // selection at scale 2 gives 200 by 100.6, rounded to 200 by 101; drawing into the full pixel
    // rectangle leaves no empty edge from the rounding.
    auto image = canvas.ImageOfRect(rect, scale);
    if (!image) return nullptr;
    gfx::Size size = image->GetSize();
    auto bitmap =
        std::make_shared<gfx::Bitmap>(static_cast<int>(std::lround(size.width * scale)),
                                      static_cast<int>(std::lround(size.height * scale)), 1.0);
    gfx::Canvas c(*bitmap);
    image->Draw(c, {0, 0, static_cast<double>(bitmap->PixelWidth()),
                    static_cast<double>(bitmap->PixelHeight())});
    return bitmap;
}

}  // namespace

// If there is no selection or no recognizer, nothing is copied, but the selection is closed all
// the same. The strokes are fetched before closing, because closing releases the canvas.
void ScribblePadView::CopySelectionAsText() {
    if (lastSelArea && lastSelRect && Vision && Vision->HandReco) {
        auto strokes = lastSelArea->StrokesInRect(*lastSelRect);
        // The text goes to the pasteboard, whatever receiver an earlier request left.
        Vision->DIStrokesRecognizedHandler = nullptr;
        Vision->HandReco->Recognize(strokes);
    }
    CloseSelection();
}

void ScribblePadView::CopySelectionAsImage() {
    if (lastSelArea && lastSelRect) {
        // Two pixels per drawing unit, twice the density used for recognition in
        // CalculateSelection.
        auto bitmap = SelectionBitmap(*lastSelArea, *lastSelRect, 2);
        gfx::PngOptions plain;
        plain.density = false;
        // A missing bitmap and a failed encoding both end as an empty optional, so a single
        // warning covers them and the pasteboard keeps its earlier content.
        auto png = bitmap ? bitmap->EncodePng(plain) : std::nullopt;
        if (png) {
            core::Pasteboard::General().SetImagePng(
                std::vector<std::uint8_t>(png->begin(), png->end()));
        } else {
            core::Log::Warning("scribble pad: the selection could not be made into an image");
        }
    }
    CloseSelection();
}

// Strokes are read locally when there is a hand recognizer and the math service is not in use.
// Otherwise a picture is sent if Mpx exists, which includes the case of no recognizer. With
// neither route available, the selection just closes.
void ScribblePadView::CalculateSelection() {
    if (lastSelArea && lastSelRect && Vision && Vision->HandReco && !Vision->UsesMathService()) {
        // No service: the strokes are read here, as "Copy As Text" reads them.
        Vision->ProcessStrokes(lastSelArea->StrokesInRect(*lastSelRect));
    } else if (lastSelArea && lastSelRect && Vision && Vision->Mpx) {
        auto bitmap = SelectionBitmap(*lastSelArea, *lastSelRect, 1);
        if (bitmap) {
            std::weak_ptr<recognition::CalcVision> vision = Vision;
            // When a task is already present, the new picture goes into a callback given to
            // AskRestartTask instead of being processed at once. The callback shares ownership of
            // the bitmap, which must outlive this method, but holds the recognizer weakly.
            if (Vision->Mpx->Task) {
                Vision->Mpx->AskRestartTask([vision, bitmap] {
                    if (auto v = vision.lock()) v->ProcessImage(*bitmap);
                });
            } else {
                Vision->ProcessImage(*bitmap);
            }
        }
    }
    CloseSelection();
}

// Resigning first drops the hide subscription, so a menu that hides afterwards does not call back
// in. Running this twice does no harm: with lastSelArea empty, the second call has no frame to
// hide. lastSelRect stays set, so the area is what marks a live selection.
void ScribblePadView::CloseSelection() {
    ResignFirstResponder();
    if (lastSelArea && lastSelArea->Selector) lastSelArea->Selector->SetHidden(true);
    lastSelArea.reset();
}

void ScribblePadView::DismissSelection() {
    // Without a selection the edit menu and first responder are left alone, as they may be serving
    // another view.
    if (!lastSelArea) return;
    HideEditMenu();
    CloseSelection();
}

void ScribblePadView::PencilDrawingAreaDidLeaveWindow(PencilDrawingArea& canvas) {
    // Other canvases can leave the window without disturbing the selection; only the one that owns
    // it ends it, which also lets go of that canvas.
    if (lastSelArea.get() == &canvas) DismissSelection();
}

// The page under the menu moves away (touchpad scrolling never hides it as a touch would).
void ScribblePadView::PageSwitchWillBegin() {
    DismissSelection();
}

void ScribblePadView::OnMenuClosed() {
    CloseSelection();
}

// The subscription is kept only while the pad is first responder, so hiding a menu at other times
// does not reach it. Storing into menuHidden_ replaces an earlier subscription, so repeated
// selections do not pile up callbacks.
bool ScribblePadView::BecomeFirstResponder() {
    auto self = WeakSelf();
    menuHidden_ = core::NotificationCenter::Default().Subscribe(ui::EditMenu::kDidHideNotification,
                                                                [self](const core::Notification&) {
                                                                    if (auto pad = self.lock())
                                                                        pad->OnMenuClosed();
                                                                });
    return ui::View::BecomeFirstResponder();
}

// The subscription goes before the base call, so nothing that happens while resigning can come
// back through OnMenuClosed.
bool ScribblePadView::ResignFirstResponder() {
    menuHidden_ = {};
    return ui::View::ResignFirstResponder();
}

// Admits just the pad's own three actions, so standard editing commands are refused here. The
// comparison is by content, since action is a std::string.
bool ScribblePadView::CanPerformAction(const std::string& action,
                                       const ui::Responder* /*sender*/) const {
    return action == kCopyAsText || action == kCopyAsImage || action == kCalculate;
}

// Returning false tells the caller that the action was not handled. True means it was dispatched,
// not that it succeeded: a copy with nothing to copy still returns true.
bool ScribblePadView::PerformAction(const std::string& action, ui::Responder* /*sender*/) {
    if (action == kCopyAsText) {
        CopySelectionAsText();
    } else if (action == kCopyAsImage) {
        CopySelectionAsImage();
    } else if (action == kCalculate) {
        CalculateSelection();
    } else {
        return false;
    }
    return true;
}

}  // namespace scribble

/*
 * Builds the window's constraints once, some permanent and some tied to layout conditions, and
 * afterwards changes what shows by writing layout properties. Build hangs the container between
 * the safe area's top and a bottom spacer, puts the scribble pad against the container's side, and
 * adds a narrow guide that the top bar buttons start from. The button and menu handlers move no
 * view themselves: they set the calculator, tape or pad property on Layout's target and ask
 * LayoutSwitcher for a relayout. The handlers find the pad through Layout's references, so it has
 * to be registered while the window is built.
 */
#include "app/screens/BuilderMain.h"

#include "app/controls/CalcButton.h"
#include "app/controls/MainScreen.h"
#include "app/controls/Themable.h"
#include "app/layout/Builder.h"
#include "app/layout/ConstraintChain.h"
#include "app/layout/Layout.h"
#include "app/layout/LayoutSwitcher.h"
#include "app/screens/BuilderContainer.h"
#include "app/scribble/CalcDatabase.h"
#include "app/scribble/ScribblePadView.h"
#include "app/scribble/ScribbleServices.h"
#include "app/tape/PhysicsCtrlView.h"
#include "app/tape/TapeMovesController.h"
#include "platform/core/Localization.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuAction.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace layout {

namespace {

using CC = ConstraintChain;
using W = Builder;

// Both properties are written before the one relayout, so the tape and the pad change in a single
// switch. The callers pass above/closed, aside/closed or above/open, so a side tape and an open
// pad are never asked for together here.
void SetLayout(const char* tape, const char* pad) {
    // A thrown display settles before the layout changes under it.
    if (auto* screen = controls::MainScreen::Shared()) {
        auto* mover = screen->TapeMover();
        auto physics = Layout::View(ViewRef::kPhysicsView);
        // The stop event goes out only while the mover is under physics control and the physics
        // view is registered; the layout switches in either case.
        if (mover && mover->PhysicControlled && physics)
            mover->OnPhysicsEvent(*physics, tape::PhysicsCtrlView::EventType::kStopped);
    }
    Layout::Target()->Set(LProp::kVarTape, tape);
    Layout::Target()->Set(LProp::kScribblePad, pad);
    LayoutSwitcher::Relayout(std::nullopt, true, true);
}

}  // namespace

void BuilderMain::MarkUnavailable(controls::CalcButton& button) {
    button.SetEnabled(false);
    button.SetAlpha(kUnavailableAlpha);
}

void BuilderMain::Build(ui::View& root) {
    auto spacer = std::make_shared<ui::LayoutGuide>();
    spacer->SetIdentifier("bottom spacer");
    root.AddLayoutGuide(spacer);
    auto& safe = root.SafeAreaLayoutGuide();
    CC(spacer->LeadingAnchor().ConstraintEqualTo(root.LeadingAnchor())).Always();
    CC(spacer->TrailingAnchor().ConstraintEqualTo(root.TrailingAnchor())).Always();
    CC(spacer->BottomAnchor().ConstraintEqualTo(safe.BottomAnchor())).Always();
    // At height 0 the container ends exactly at the safe area's bottom. The container is pinned to
    // the spacer's top, so a height of 50 here would lift its lower edge by 50.
    CC(spacer->HeightAnchor().ConstraintEqualToConstant(0))
        .Named("bottomSpacer_const_height")
        .Always();

    auto container = BuilderContainer::Build(root);
    root.AddSubview(container);
    container->SetAccessibilityIdentifier("Main app frame");
    root.SetAccessibilityIdentifier("Whole window frame");
    CC(container->TopAnchor().ConstraintEqualTo(safe.TopAnchor())).Always();
    CC(container->BottomAnchor().ConstraintEqualTo(spacer->TopAnchor())).Always();

    auto leading = container->LeadingAnchor().ConstraintEqualTo(safe.LeadingAnchor());
    leading->SetIdentifier("nonex leading");
    auto trailing = container->TrailingAnchor().ConstraintEqualTo(safe.TrailingAnchor());
    trailing->SetIdentifier("nonex trailing");
    // At phone size the container fills the safe area's width. These two pins don't apply at
    // tablet size, where a fixed width and one of three horizontal positions take over.
    CC(leading).In(W::When({{LProp::kSize, "iphone"}}));
    CC(trailing).In(W::When({{LProp::kSize, "iphone"}}));
    CC(container->CenterXAnchor().ConstraintEqualTo(root.CenterXAnchor()))
        .In(W::When({{LProp::kSize, "ipad"}, {LProp::kScribblePad, "closed"}}));
    // With the pad open on the left, the container starts at the window's centre line, and the
    // pad, which ends at the container's leading edge, lies in the other half. The next rule
    // mirrors this for a pad on the right.
    CC(container->LeadingAnchor().ConstraintEqualTo(root.CenterXAnchor()))
        .In(W::When({{LProp::kSize, "ipad"},
                     {LProp::kScribblePad, "open"},
                     {LProp::kScribblePadPos, "left"}}));
    CC(container->TrailingAnchor().ConstraintEqualTo(root.CenterXAnchor()))
        .In(W::When({{LProp::kSize, "ipad"},
                     {LProp::kScribblePad, "open"},
                     {LProp::kScribblePadPos, "right"}}));
    CC(container->WidthAnchor().ConstraintEqualToConstant(1000))
        .Named("maincont_width")
        .In(W::When({{LProp::kSize, "ipad"}}));

    // The container must already be in the root here, because the pad takes its top, bottom, side
    // and open width from it.
    PlaceScribblePad(root, *container);

    auto bar = std::make_shared<ui::LayoutGuide>();
    root.AddLayoutGuide(bar);
    CC(bar->TopAnchor().ConstraintEqualTo(safe.TopAnchor())).Always();
    CC(bar->BottomAnchor().ConstraintEqualTo(safe.BottomAnchor())).Always();
    CC(bar->LeadingAnchor().ConstraintEqualTo(safe.LeadingAnchor())).Always();
    // This guide is the margin before the buttons, which start at its trailing edge. It scales
    // with the window: a root 768 wide gives 768 / 76.8 = 10.
    CC(bar->WidthAnchor().ConstraintEqualTo(root.WidthAnchor(), 1 / 76.8, 0)).Always();
    BuildTopBar(root, *bar);
}

void BuilderMain::PlaceScribblePad(ui::View& root, ui::View& container) {
    // The scribble pad needs its page store; without one it stays an empty place, built when
    // the store opens (ShowScribblePad).
    auto pad = ui::View::Make<scribble::ScribblePadView>();
    Layout::SetView(ViewRef::kScribblePadView, pad);
    pad->SetTranslatesAutoresizingMaskIntoConstraints(false);
    pad->SetAccessibilityIdentifier("scribblepad");
    root.AddSubview(pad);
    CC(pad->TopAnchor().ConstraintEqualTo(container.TopAnchor())).Always();
    CC(pad->BottomAnchor().ConstraintEqualTo(container.BottomAnchor())).Always();
    // The side depends on the pad's position alone, not on whether it is open, so a closed pad
    // already touches the right edge and grows outwards from there.
    CC(pad->TrailingAnchor().ConstraintEqualTo(container.LeadingAnchor()))
        .In(W::When({{LProp::kScribblePadPos, "left"}}));
    CC(pad->LeadingAnchor().ConstraintEqualTo(container.TrailingAnchor()))
        .In(W::When({{LProp::kScribblePadPos, "right"}}));
    // Closing shrinks the pad to zero width instead of removing it, so its other constraints and
    // its registered reference stay valid for the next opening.
    CC(pad->WidthAnchor().ConstraintEqualToConstant(0))
        .In(W::When({{LProp::kScribblePad, "closed"}}));
    CC(pad->WidthAnchor().ConstraintEqualTo(container.WidthAnchor()))
        .In(W::When({{LProp::kScribblePad, "open"}}));
}

// Returns a hidden button with its size and leading edge fixed. The caller still has to give it a
// vertical position, its action or menu, and the Setup call.
std::shared_ptr<controls::CalcButton> BuilderMain::MakeTopBarButton(ui::View& root,
                                                                    ui::LayoutGuide& guide,
                                                                    const std::string& symbol,
                                                                    const std::string& title) {
    auto button = controls::CalcButton::Make(root, title, 0, "", "", false, "");
    button->manualCornerRadius = 1000;
    button->fixedFontSize = 20;
    button->SetSymbol(symbol, false, false);
    // The width is 1/32 of the root and yields to the cap of 32 below, thanks to its lower
    // priority. A root 768 wide gives 24; one 1366 wide would give about 42.7 and stops at 32. The
    // height is twice the result, so at most 64.
    CC(button->WidthAnchor().ConstraintEqualTo(root.WidthAnchor(), 0.03125, 0))
        .WithPriority(988)
        .Always();
    CC(button->WidthAnchor().ConstraintLessThanOrEqualToConstant(32)).Always();
    CC(button->HeightAnchor().ConstraintEqualTo(button->WidthAnchor(), 2, 0)).Always();
    CC(button->LeadingAnchor().ConstraintEqualTo(guide.TrailingAnchor())).Always();
    root.SendSubviewToBack(button.get());
    button->SetHidden(true);
    std::weak_ptr<controls::CalcButton> weak = button;
    // The button appears only while both conditions hold. The handler captures it weakly, so the
    // registration doesn't keep the button alive.
    Layout::AddHandler(W::When({{LProp::kSize, "ipad"}, {LProp::kPlatform, "phone"}}),
                       [weak](bool active) {
                           if (auto b = weak.lock()) b->SetHidden(!active);
                       });
    return button;
}

void BuilderMain::BuildTopBar(ui::View& root, ui::LayoutGuide& guide) {
    auto science = MakeTopBarButton(root, guide, "x.squareroot", "");
    auto settings = MakeTopBarButton(root, guide, "settings", "");
    auto menuButton = MakeTopBarButton(root, guide, "tape.calculator", "");
    science->SetAccessibilityIdentifier("topbar.science");
    settings->SetAccessibilityIdentifier("topbar.settings");
    menuButton->SetAccessibilityIdentifier("topbar.layout");
    // The menu button anchors the column and the other two hang from it, so moving it moves all
    // three. With buttons 64 high, science ends 52 above the root's centre and settings starts 52
    // below it.
    CC(menuButton->CenterYAnchor().ConstraintEqualTo(root.CenterYAnchor())).Always();
    CC(science->BottomAnchor().ConstraintEqualTo(menuButton->TopAnchor(), -20)).Always();
    CC(settings->TopAnchor().ConstraintEqualTo(menuButton->BottomAnchor(), 20)).Always();

    science->manualButtonRelease = true;
    science->onClickCustom = [](controls::CalcButton& b) { ToggleScience(b); };
    science->Setup();
    Layout::SetView(ViewRef::kScienceToggle, science);

    settings->manualButtonRelease = true;
    settings->isHl = false;
    // The main screen is looked up at the tap, not when the bar is built; with none present, the
    // tap does nothing. The button itself is passed along with the request.
    settings->AddAction(ui::kPrimaryActionTriggered, [](ui::Control& sender) {
        if (auto* screen = controls::MainScreen::Shared())
            screen->ShowSettingsPopover(sender.SharedFromThis());
    });
    settings->Setup();
    Layout::SetView(ViewRef::kSettingsButton, settings);

    using core::Localization;
    auto image = [](const char* name) {
        return ui::ImageCatalog::Named(std::string("Symbols/") + name);
    };
    auto calculatorOnly = std::make_shared<ui::MenuAction>(
        Localization::Tr("Calculator Only", "calc layout menu"), image("tape.calculator"),
        [](ui::MenuAction&) { ShowCalculatorOnly(); }, "layoutmenu.calculatoronly");
    auto sideTape = std::make_shared<ui::MenuAction>(
        Localization::Tr("Side Tape", "calc layout menu"), image("tape.sidetape"),
        [](ui::MenuAction&) { ShowSideTape(); }, "layoutmenu.sidetape");
    auto scribblePad = std::make_shared<ui::MenuAction>(
        Localization::Tr("Scribble Pad", "calc layout menu"), image("tape.scribblepad"),
        [](ui::MenuAction&) { ShowScribblePad(); }, "layoutmenu.scribblepad");
    menuButton->SetMenu(std::make_shared<ui::Menu>(
        "", "", std::vector<ui::Menu::Child>{calculatorOnly, sideTape, scribblePad}));
    // A plain tap opens the menu, so this button gets no click handler of its own.
    menuButton->SetShowsMenuAsPrimaryAction(true);
    menuButton->menuPosition = controls::CalcButton::Position::kBelow;
    menuButton->Setup();
    Layout::SetView(ViewRef::kLayoutMenuButton, menuButton);
}

// The state is read from the layout target, not from the button, and any value but "withScience"
// counts as off. `on` is the state before the tap: leaving science sets canRelease to true,
// entering it sets it to false.
void BuilderMain::ToggleScience(controls::CalcButton& toggle) {
    bool on = Layout::Target()->Get(LProp::kVarCalc) == "withScience";
    toggle.canRelease = on;
    Layout::Target()->Set(LProp::kVarCalc, on ? "noScience" : "withScience");
    LayoutSwitcher::Relayout(std::nullopt, true, true);
}

void BuilderMain::ShowCalculatorOnly() {
    SetLayout("above", "closed");
}

// "aside" is also the value that the side insets in BuilderTape are conditioned on.
void BuilderMain::ShowSideTape() {
    SetLayout("aside", "closed");
}

void BuilderMain::ShowScribblePad() {
    auto pad = Layout::View<scribble::ScribblePadView>(ViewRef::kScribblePadView);
    if (pad && !pad->IsBuilt()) {
        // The run started without its page store: opening the pad tries again (and tells why
        // when it still cannot). Opened, the pad is built in its place now.
        auto& open = scribble::ScribbleServices::OpenPageStore;
        // Each check depends on the one before: an opener is set, it succeeds, and the shared
        // database then exists. Failing any of them returns before SetLayout, so the current
        // layout stays as it was.
        if (!open || !open() || !scribble::CalcDatabase::Shared()) return;
        // The pad's contents arrive after the window was laid out and themed, so the constraints
        // they add are activated and the theme applied here, before the switch that opens the pad.
        pad->BuildUI();
        Layout::ActivateAdded();
        controls::ApplyTheme(*pad);
    }
    SetLayout("above", "open");
    // The first opening offers the pad's tutorial.
    if (scribble::ScribbleServices::ShowTutorial) scribble::ScribbleServices::ShowTutorial(false);
}

}  // namespace layout

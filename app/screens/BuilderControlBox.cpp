/*
 * Builds the row of three buttons on a one-row keypad grid that fills the control box. The margin
 * guides come first because the grid is made from them; then each button is created, placed in the
 * row and given its action, and the last constraints arrange the buttons horizontally. The export
 * button's width governs the other two, and BuilderKeyboard later changes it by name to match a
 * calculator key. Taps look up the shared main screen when they happen, so building the box needs
 * no screen.
 */
#include "app/screens/BuilderControlBox.h"

#include "app/controls/CalcButton.h"
#include "app/controls/ControlBoxView.h"
#include "app/controls/KeyboardView.h"
#include "app/controls/MainScreen.h"
#include "app/layout/Builder.h"
#include "app/layout/ConstraintChain.h"
#include "app/layout/Layout.h"
#include "app/screens/BuilderMain.h"
#include "platform/ui/ControlEvent.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace layout {

std::shared_ptr<controls::ControlBoxView> BuilderControlBox::Build() {
    using CC = ConstraintChain;
    auto box = ui::View::Make<controls::ControlBoxView>();
    box->SetTranslatesAutoresizingMaskIntoConstraints(false);
    box->SetAccessibilityIdentifier("cbox");
    Layout::SetView(ViewRef::kControlBox, box);
    auto grid = ui::View::Make<controls::KeyboardView>();
    grid->SetTranslatesAutoresizingMaskIntoConstraints(false);
    box->AddSubview(grid);
    CC(grid->TopAnchor().ConstraintEqualTo(box->TopAnchor())).Always();
    CC(grid->LeadingAnchor().ConstraintEqualTo(box->LeadingAnchor())).Always();
    CC(grid->TrailingAnchor().ConstraintEqualTo(box->TrailingAnchor())).Always();
    CC(grid->BottomAnchor().ConstraintEqualTo(box->BottomAnchor())).Always();
    // The box's reader locks this reference before use, so it doesn't keep the grid alive; the
    // subview relation does. BuilderContainer uses it to rest the grid on the container's bottom.
    box->Keyboard = grid;

    auto left = Builder::VSpacer(*grid);
    // The side margins have a factor of 1.0, twice that of the keypads in BuilderKeyboard, while
    // the top margin has the same 0.5 as theirs.
    Layout::AddEtalonedGuide(left, EtalonedGuide::Dimension::kWidth, 1.0);
    auto right = Builder::VSpacer(*grid);
    Layout::AddEtalonedGuide(right, EtalonedGuide::Dimension::kWidth, 1.0);
    CC(left->LeadingAnchor().ConstraintEqualTo(grid->LeadingAnchor())).Always();
    CC(right->TrailingAnchor().ConstraintEqualTo(grid->TrailingAnchor())).Always();
    auto top = Builder::HSpacer(*grid);
    Layout::AddEtalonedGuide(top, EtalonedGuide::Dimension::kHeight, 0.5);
    auto bottom = Builder::HSpacer(*grid);
    // A zero-height guide still has to exist, since MakeGrid takes a boundary for all four sides.
    // The row then reaches the box's bottom edge.
    CC(bottom->HeightAnchor().ConstraintEqualToConstant(0)).Always();
    CC(top->TopAnchor().ConstraintEqualTo(grid->TopAnchor())).Always();
    CC(bottom->BottomAnchor().ConstraintEqualTo(grid->BottomAnchor())).Always();
    grid->MakeGrid(*top, *right, *bottom, *left, 4, 1);

    auto clear = controls::CalcButton::Make(*grid, "X", 0, "xmark", "", false, "");
    clear->SetAccessibilityIdentifier("cbox.cleartape");
    clear->PlaceInRow(0);
    clear->AddAction(ui::kPrimaryActionTriggered, [](ui::Control&) {
        // Without a main screen the tap does nothing.
        if (auto* screen = controls::MainScreen::Shared()) screen->ConfirmClearTape();
    });
    // Setup comes last for each button, once its identifier, place and action are in place.
    clear->Setup();

    auto settings = controls::CalcButton::Make(*grid, "\u2699\uFE0E", 0, "settings", "", false, "");
    settings->SetAccessibilityIdentifier("cbox.settings");
    settings->PlaceInRow(0);
    settings->AddAction(ui::kPrimaryActionTriggered, [](ui::Control& sender) {
        // The sender is passed along as an owning pointer so that the popover can be tied to the
        // button that was tapped.
        if (auto* screen = controls::MainScreen::Shared())
            screen->ShowSettingsPopover(sender.SharedFromThis());
    });
    settings->Setup();
    // Layout keeps the handler, so it captures a weak pointer; a strong one would hold the button
    // for as long as the handler exists.
    std::weak_ptr<controls::CalcButton> weakSettings = settings;
    // At tablet size the top bar carries the settings button.
    Layout::AddHandler(Builder::When({{LProp::kSize, "ipad"}, {LProp::kPlatform, "phone"}}),
                       [weakSettings](bool active) {
                           // Active means that both conditions hold, and the button hides; when
                           // either stops holding, it is shown again.
                           if (auto s = weakSettings.lock()) s->SetHidden(active);
                       });

    auto exportButton =
        controls::CalcButton::Make(*grid, "\u25FB\uFE0E", 0, "square.and.arrow.up", "", false, "");
    exportButton->SetAccessibilityIdentifier("cbox.export");
    exportButton->PlaceInRow(0);
    // The export menu is attached once the exports have their menu; until then unavailable.
    BuilderMain::MarkUnavailable(*exportButton);
    exportButton->Setup();
    Layout::SetView(ViewRef::kExportButton, exportButton);

    // The value 30 lasts until BuilderKeyboard::OnKeyOneLayouted replaces it with the width of the
    // "1" key. The other two buttons copy this width, so the one change resizes all three.
    CC(exportButton->WidthAnchor().ConstraintEqualToConstant(30))
        .Named("cbox_button_width")
        .Always();
    CC(exportButton->TrailingAnchor().ConstraintEqualTo(right->LeadingAnchor())).Always();
    CC(settings->WidthAnchor().ConstraintEqualTo(exportButton->WidthAnchor())).Always();
    // The gap guide puts settings to the left of export, while clear stays at the left margin, so
    // spare width collects between clear and settings. With a box 375 wide, gaps of 10 and buttons
    // of 80, export spans 285 to 365, settings 195 to 275 and clear 10 to 90.
    auto gap = std::make_shared<ui::LayoutGuide>();
    grid->AddLayoutGuide(gap);
    CC(gap->TopAnchor().ConstraintEqualTo(grid->TopAnchor())).Always();
    CC(gap->BottomAnchor().ConstraintEqualTo(grid->BottomAnchor())).Always();
    CC(gap->TrailingAnchor().ConstraintEqualTo(exportButton->LeadingAnchor())).Always();
    CC(gap->LeadingAnchor().ConstraintEqualTo(settings->TrailingAnchor())).Always();
    Layout::AddEtalonedGuide(gap, EtalonedGuide::Dimension::kWidth, 1.0);
    CC(clear->WidthAnchor().ConstraintEqualTo(exportButton->WidthAnchor())).Always();
    CC(clear->LeadingAnchor().ConstraintEqualTo(left->TrailingAnchor())).Always();
    return box;
}

}  // namespace layout

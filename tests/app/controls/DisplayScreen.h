/*
 * Wires a display to a real calculator so that tests can follow a key press to the labels. Typed
 * keys change the engine, RefreshDisplay copies its text to the number label, and history entries
 * go through DispAddVisualizer to ShowLastOp, which drives the equals label. The constructor sets
 * up layout and theme state first, then the view tree and its constraints, then Setup, theming and
 * a first refresh.
 */
#pragma once

#include <memory>

#include "app/controls/AppHaptics.h"
#include "app/controls/DisplayView.h"
#include "app/controls/DoubleLineControl.h"
#include "app/controls/MemorizableLabel.h"
#include "app/controls/Themable.h"
#include "app/controls/Theme.h"
#include "app/layout/Layout.h"
#include "app/layout/LayoutSwitcher.h"
#include "app/layout/Sizing.h"
#include "platform/core/MemoryPasteboard.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/EditMenu.h"
#include "platform/ui/Label.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "tests/app/controls/ControlsTestSupport.h"
#include "tests/app/controls/FakeMainScreen.h"

namespace controls::testing {

// The display as the display builder makes it (number label, equals label, grip), at the top of
// a headless window whose root controller is the fake main screen's, in the shipped default
// theme, with a memory pasteboard and the haptic generators set up.
class DisplayTest : public ControlsTest {
  protected:
    static constexpr gfx::Size kWindow{400, 300};
    static constexpr double kHeight = 120;  // of the display

    DisplayTest() : host(host::HostOptions::Sized(kWindow, 1)) {
        core::Pasteboard::SetGeneral(pasteboard);
        screen.haptics.Setup();
        SelectTheme("default");
        // Sizes of a tablet in portrait with the basic keypad and the tape above.
        layout::PropState& target = *layout::Layout::Target();
        // The properties are set on the target before Switch and Apply run. The layout is worked
        // out for 1024 × 1366 although the window is 400 × 300; the display's own frame comes from
        // the constraints below.
        target.Set(layout::LProp::kPlatform, "phone");
        target.Set(layout::LProp::kVarCalc, "noScience");
        target.Set(layout::LProp::kVarTape, "above");
        target.Set(layout::LProp::kScribblePad, "closed");
        layout::LayoutSwitcher::Switch(1024, 1366);
        layout::Layout::Apply();
        layout::Sizing::Recompute({1024, 1366});
        host.SetRootViewController(screen.controller);
        root = screen.controller->GetView();

        display = ui::View::Make<DisplayView>();
        label = ui::View::Make<MemorizableLabel>();
        equals = ui::View::Make<ui::Label>();
        grip = ui::View::Make<DoubleLineControl>();
        label->SetAccessibilityIdentifier("Display label");
        equals->SetAccessibilityIdentifier("Equals label");
        // The casts give the braced list a single element type, as the four pointers differ.
        for (ui::View* v :
             {static_cast<ui::View*>(display.get()), static_cast<ui::View*>(label.get()),
              static_cast<ui::View*>(equals.get()), static_cast<ui::View*>(grip.get())})
            v->SetTranslatesAutoresizingMaskIntoConstraints(false);
        root->AddSubview(display);
        display->AddSubview(label);
        display->AddSubview(equals);
        display->AddSubview(grip);
        height = display->HeightAnchor().ConstraintEqualToConstant(kHeight);
        width = display->WidthAnchor().ConstraintEqualToConstant(kWindow.width);
        // In the 400 × 120 display the equals label spans x = 12 to 42, and the number label x =
        // 52 to 392 and y = 10 to 105. The grip takes y = 112 to 120, clear of the number.
        ui::LayoutConstraint::Activate({
            display->TopAnchor().ConstraintEqualTo(root->TopAnchor()),
            display->LeadingAnchor().ConstraintEqualTo(root->LeadingAnchor()),
            width,
            height,
            equals->WidthAnchor().ConstraintEqualToConstant(30),
            equals->LeadingAnchor().ConstraintEqualTo(display->LeadingAnchor(), 12),
            equals->TopAnchor().ConstraintEqualTo(label->TopAnchor()),
            equals->BottomAnchor().ConstraintEqualTo(label->BottomAnchor()),
            label->LeadingAnchor().ConstraintEqualTo(equals->TrailingAnchor(), 10),
            label->TrailingAnchor().ConstraintEqualTo(display->TrailingAnchor(), -8),
            label->TopAnchor().ConstraintEqualTo(display->TopAnchor(), 10),
            label->BottomAnchor().ConstraintEqualTo(display->BottomAnchor(), -15),
            grip->WidthAnchor().ConstraintEqualToConstant(40),
            grip->HeightAnchor().ConstraintEqualToConstant(8),
            grip->CenterXAnchor().ConstraintEqualTo(display->CenterXAnchor()),
            grip->BottomAnchor().ConstraintEqualTo(display->BottomAnchor()),
        });
        // The display gets its three parts before Setup runs, and the screen gets the label before
        // the first RefreshDisplay, which would otherwise have nothing to write to.
        display->DisplayLabel = label;
        display->EqualsLabel = equals;
        display->DoubleLines = grip;
        screen.displayLabel = label;
        display->Setup();
        // The callback holds a bare pointer and does not keep the display alive, so the history
        // must not gain entries after the display is gone.
        screen.calc->History.DispAddVisualizer = [d = display.get()](const auto& entry) {
            d->ShowLastOp(entry);
        };
        ApplyTheme(*root);
        screen.RefreshDisplay();
        host.RunTurn();
    }
    ~DisplayTest() override {
        // The edit menu and the general pasteboard are shared by all tests in the process;
        // clearing them keeps one test's menu or copied text from the next.
        ui::EditMenu::Shared().Hide();
        core::Pasteboard::SetGeneral(nullptr);
    }

    // The centre of a view in window coordinates.
    static gfx::Point CenterOf(const ui::View& v) {
        return v.ConvertPointTo(v.Bounds().Center(), nullptr);
    }
    // The label changes only with the refresh, which also adds one to screen.refreshes.
    void Type(const std::string& keys) {
        screen.calc->TypeKeys(keys);
        screen.RefreshDisplay();
    }

    std::shared_ptr<core::MemoryPasteboard> pasteboard = std::make_shared<core::MemoryPasteboard>();
    FakeMainScreen screen;
    host::HeadlessHost host;
    std::shared_ptr<ui::View> root;
    std::shared_ptr<DisplayView> display;
    std::shared_ptr<MemorizableLabel> label;
    std::shared_ptr<ui::Label> equals;
    std::shared_ptr<DoubleLineControl> grip;
    std::shared_ptr<ui::LayoutConstraint> width, height;
};

}  // namespace controls::testing

/*
 * Checks that the root view turns a requested window size into one layout change during its
 * constraint pass. A request sets the layout target, stores the pending size and marks constraints
 * as dirty; the next host turn applies the target, recomputes sizing, adjusts the display's digit
 * limit, refreshes the display and posts the size notification. The pending size is the trigger
 * and is cleared once used.
 */
#include "app/controls/RootView.h"

#include <gtest/gtest.h>

#include "app/layout/Layout.h"
#include "app/layout/Sizing.h"
#include "platform/core/NotificationCenter.h"
#include "platform/host/HeadlessHost.h"
#include "tests/app/controls/ControlsTestSupport.h"
#include "tests/app/controls/FakeMainScreen.h"

namespace controls {
namespace {

class RootViewTest : public testing::ControlsTest {
  protected:
    RootViewTest() {
        screen.controller->SetView(rootView);
        host.SetRootViewController(screen.controller);
        // Counts notifications, while the handler below records each switch of the science
        // condition; together they show how often a pass really applied something.
        sizeChanged = core::NotificationCenter::Default().Subscribe(
            "DisplaySizeChanged", [this](const core::Notification&) { ++posts; });
        auto science = layout::LG::Create(true).With(layout::LProp::kVarCalc, "withScience");
        layout::Layout::AddHandler(science, [this](bool on) { switches.push_back(on); });
        host.RunTurn();
    }

    // What the layout switcher does for a new size.
    void Request(gfx::Size size, const char* varCalc) {
        layout::Layout::Target()->Set(layout::LProp::kVarCalc, varCalc);
        rootView->CurrWndSize = size;
        rootView->SetNeedsUpdateConstraints();
    }

    host::HeadlessHost host;
    testing::FakeMainScreen screen;
    std::shared_ptr<RootView> rootView = ui::View::Make<RootView>();
    core::Subscription sizeChanged;
    int posts = 0;
    std::vector<bool> switches;
};

TEST_F(RootViewTest, RequestsBeforeOnePassApplyOnceWithTheLastSize) {
    Request({800, 600}, "noScience");
    Request({1000, 700}, "withScience");
    host.RunTurn();
    EXPECT_EQ(posts, 1);
    // The first request was overwritten before any pass ran, so the handler sees one switch on and
    // nothing for "noScience".
    EXPECT_EQ(switches, (std::vector<bool>{true}));
    EXPECT_EQ(layout::Sizing::CurrentSize(), (gfx::Size{1000, 700}));
    EXPECT_FALSE(rootView->CurrWndSize);
    EXPECT_EQ(layout::Layout::Applied()->Get(layout::LProp::kVarCalc), "withScience");

    // A pass without a pending size changes nothing.
    rootView->SetNeedsUpdateConstraints();
    host.RunTurn();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(switches.size(), 1u);
}

TEST_F(RootViewTest, BudgetFollowsTheKeypadAndTheDisplayRefreshesInTheSamePass) {
    auto label = ui::View::Make<ui::Label>();
    screen.displayLabel = label;
    // One third never ends in decimals, so the text fills whatever digit limit is in force and a
    // change of limit shows.
    screen.calc->Display.SetResult(num::BigFloat(1) / num::BigFloat(3), true);
    Request({800, 600}, "noScience");
    host.RunTurn();
    EXPECT_EQ(screen.calc->Display.DisplayLimit, 12);
    int before = screen.refreshes;
    std::string basicText = label->Text();

    Request({1000, 700}, "withScience");
    host.RunTurn();
    EXPECT_EQ(screen.calc->Display.DisplayLimit, 24);
    EXPECT_EQ(screen.refreshes, before + 1);
    // The label must already hold the text for the new limit; a refresh made before the limit rose
    // to 24 would leave the 12-digit text.
    EXPECT_EQ(label->Text(), screen.calc->Display.DisplayText());
    EXPECT_NE(label->Text(), basicText);  // the wider budget shows more digits
}

TEST_F(RootViewTest, WithoutACalculatorOnlyTheBudgetIsSkipped) {
    // Without a calculator there is no limit to set, yet the notification and the refresh must
    // still happen.
    screen.calc.reset();
    Request({800, 600}, "noScience");
    host.RunTurn();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(screen.refreshes, 1);
}

}  // namespace
}  // namespace controls

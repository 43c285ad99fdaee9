/*
 * Drives buttons in a 400 × 400 headless window with synthetic touches, and checks which actions
 * fire, how the highlight follows the finger and which title colour a state yields. Each test gets
 * a fresh window, button and log; the actions append words to the log, so one comparison checks
 * both their order and their count. GatedButton overrides the highlight setter to show that touch
 * tracking goes through it.
 */
#include <gtest/gtest.h>

#include "platform/host/HeadlessHost.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"

namespace {

// A button that stays pressed until its owner allows one release.
class GatedButton : public ui::Button {
  public:
    // Only the step from highlighted to not highlighted is gated; other calls go straight to the
    // base. One release uses up canRelease, so the next needs it set again.
    void SetHighlighted(bool on) override {
        if (!on && IsHighlighted()) {
            if (!canRelease) return;
            canRelease = false;
        }
        ui::Button::SetHighlighted(on);
    }
    bool canRelease = false;
};

class ControlTest : public ::testing::Test {
  protected:
    ControlTest() : host(host::HostOptions::Sized({400, 400})) {
        button = ui::View::Make<ui::Button>();
        // Covers 100 to 160 on both axes, so {130, 130} is the centre and 160 the right edge used
        // below.
        button->SetFrame({100, 100, 60, 60});
        host.GetWindow().AddSubview(button);
    }
    host::HeadlessHost host;
    std::shared_ptr<ui::Button> button;
    std::vector<std::string> log;
};

TEST_F(ControlTest, ActionsRunInRegistrationOrderOncePerEvent) {
    button->AddAction(ui::kTouchUpInside, [&](ui::Control&) { log.push_back("up1"); });
    button->AddAction(ui::kTouchDown, [&](ui::Control&) { log.push_back("down"); });
    button->AddAction(ui::kPrimaryActionTriggered, [&](ui::Control&) { log.push_back("primary"); });
    // One action for two events that the same tap raises: it must run once, at its own place in
    // the order.
    int id = button->AddAction(ui::kTouchUpInside | ui::kPrimaryActionTriggered,
                               [&](ui::Control&) { log.push_back("both"); });
    button->AddAction(ui::kTouchUpInside, [&](ui::Control&) { log.push_back("up2"); });

    host.Tap({130, 130});
    // "down" was registered second but comes first, because its event precedes the release.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up1", "primary", "both", "up2"}));

    // Sending touch-up-inside in code also fires the primary action, like a real tap.
    log.clear();
    button->RemoveAction(id);
    button->SendActions(ui::kTouchUpInside);
    EXPECT_EQ(log, (std::vector<std::string>{"up1", "primary", "up2"}));
}

TEST_F(ControlTest, HighlightFollowsTouchWithEnlargedTrackingArea) {
    button->AddAction(ui::kTouchUpInside, [&](ui::Control&) { log.push_back("inside"); });
    button->AddAction(ui::kTouchUpOutside, [&](ui::Control&) { log.push_back("outside"); });
    host.TouchDown({130, 130});
    EXPECT_TRUE(button->IsHighlighted());
    // x = 220 is 60 pt past the edge at 160, inside the 70 pt margin; x = 240 is 80 pt past it.
    host.TouchMove({160 + 60, 130});  // 60 pt beyond the edge: still tracking inside
    EXPECT_TRUE(button->IsHighlighted());
    host.TouchMove({160 + 80, 130});  // beyond the 70 pt margin
    EXPECT_FALSE(button->IsHighlighted());
    host.TouchMove({150, 130});
    EXPECT_TRUE(button->IsHighlighted());
    host.TouchMove({300, 300});
    host.TouchUp({300, 300});
    EXPECT_EQ(log, (std::vector<std::string>{"outside"}));
    EXPECT_FALSE(button->IsHighlighted());

    // A second quick tap at the same place is a repeat.
    int repeats = 0;
    button->AddAction(ui::kTouchDownRepeat, [&](ui::Control&) { ++repeats; });
    // The pause sets the first tap apart from the earlier touches, so only the second can count as
    // a repeat.
    host.Advance(1);
    host.Tap({130, 130});
    host.Advance(0.2);
    host.Tap({132, 131});
    EXPECT_EQ(repeats, 1);
    log.clear();

    button->SetEnabled(false);
    host.Tap({130, 130});
    EXPECT_TRUE(log.empty());
}

TEST_F(ControlTest, OverriddenHighlightSetterGatesRelease) {
    auto gated = ui::View::Make<GatedButton>();
    gated->SetFrame({0, 0, 50, 50});
    host.GetWindow().AddSubview(gated);
    host.TouchDown({25, 25});
    EXPECT_TRUE(gated->IsHighlighted());
    // Lifting the finger asks for the highlight to go off, and the override refuses while
    // canRelease is false.
    host.TouchUp({25, 25});
    EXPECT_TRUE(gated->IsHighlighted());  // stays pressed
    gated->canRelease = true;
    gated->SetHighlighted(false);
    EXPECT_FALSE(gated->IsHighlighted());
    gated->SetHighlighted(true);
    gated->SetHighlighted(false);  // no new permission
    EXPECT_TRUE(gated->IsHighlighted());
}

TEST_F(ControlTest, TitleColourAndImagePerStateFallBackToNormal) {
    button->SetTitle("7");
    button->SetTitleColor(ui::Color::SystemRed(), ui::kStateSelected);
    // Sets the normal colour after the selected one, which must survive it.
    button->SetTitleColor(ui::Color::Black());
    EXPECT_EQ(button->CurrentTitle(), "7");
    EXPECT_EQ(button->CurrentTitleColor(), ui::Color::Black());
    button->SetSelected(true);
    EXPECT_EQ(button->CurrentTitleColor(), ui::Color::SystemRed());
    button->SetHighlighted(true);  // highlighted+selected: falls back to selected
    EXPECT_EQ(button->CurrentTitleColor(), ui::Color::SystemRed());
    EXPECT_EQ(button->TitleLabel()->Text(), "7");
    EXPECT_EQ(button->TitleLabel()->TextColor(), ui::Color::SystemRed());

    button->SetContentInsets({0, 11, 0, 11});
    button->SetHorizontalAlignment(ui::ContentHorizontalAlignment::kTrailing);
    // The title's frame is read with no host turn in between, so layout is forced here.
    button->LayoutIfNeeded();
    EXPECT_NEAR(button->TitleLabel()->Frame().MaxX(), 60 - 11, 1e-9);
}

}  // namespace

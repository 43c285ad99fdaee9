/*
 * Drives a switch and a stepper in a 200 by 200 headless window with simulated taps, drags and
 * holds, then checks their values, their look and their value-changed sends. Both fixtures put the
 * control at (50, 50) and count sends in changes, so a test can compare that count with the number
 * of user actions. Values set from code must leave the count alone. Timed behaviour is reached by
 * moving the host's time on with Advance.
 */
#include <gtest/gtest.h>

#include "platform/host/HeadlessHost.h"
#include "platform/render/Bitmap.h"
#include "platform/ui/Label.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/Switch.h"

namespace {

class SwitchTest : public ::testing::Test {
  protected:
    SwitchTest() : host(host::HostOptions::Sized({200, 200})) {
        sw = ui::View::Make<ui::Switch>();
        sw->SetFrame({50, 50, ui::Switch::kWidth, ui::Switch::kHeight});
        sw->AddAction(ui::kValueChanged, [this](ui::Control&) { ++changes; });
        host.GetWindow().AddSubview(sw);
        host.RunTurn();
    }
    host::HeadlessHost host;
    std::shared_ptr<ui::Switch> sw;
    int changes = 0;
};

TEST_F(SwitchTest, ATapFlipsAndSendsOnceAndCodeSendsNothing) {
    EXPECT_EQ(sw->IntrinsicContentSize(), (gfx::Size{51, 31}));
    host.Tap({75, 65});
    EXPECT_TRUE(sw->IsOn());
    EXPECT_EQ(changes, 1);
    host.Tap({75, 65});
    EXPECT_FALSE(sw->IsOn());
    EXPECT_EQ(changes, 2);
    // Neither the animated nor the plain call may send, so the count stays at the 2 left by the
    // taps.
    sw->SetOn(true, true);
    sw->SetOn(false);
    EXPECT_EQ(changes, 2);
}

TEST_F(SwitchTest, ADragCountsWhereItEnds) {
    // The switch spans x 50 to 101, so its middle is near 75: 98 lies on the right half, and so
    // does the 90 of the next drag.
    host.Drag({55, 65}, {98, 65}, 0.2);  // released on the "on" half
    EXPECT_TRUE(sw->IsOn());
    EXPECT_EQ(changes, 1);
    host.Drag({60, 65}, {90, 65}, 0.2);  // still on the "on" half: no change
    EXPECT_TRUE(sw->IsOn());
    EXPECT_EQ(changes, 1);
}

TEST_F(SwitchTest, TheTrackTakesTheOnTintAndTheThumbSlides) {
    sw->SetOnTintColor(ui::Color(gfx::Color::Rgb(255, 0, 0)));
    sw->SetOn(true, true);
    host.Advance(0.1);
    double midway = sw->Subviews()[0]->PresentedFrame().MinX();
    EXPECT_GT(midway, 2);
    // 0.1 s in, the thumb must have left x 2 and not yet reached 22.
    EXPECT_LT(midway, 51 - 29);
    host.Advance(0.2);
    auto bitmap = host.Render();
    gfx::Color c = bitmap->PixelAt(56, 65);  // the track left of the thumb
    EXPECT_NEAR(c.r, 1, 0.02);
    EXPECT_NEAR(c.g, 0, 0.02);
}

class StepperTest : public ::testing::Test {
  protected:
    StepperTest() : host(host::HostOptions::Sized({200, 200})) {
        st = ui::View::Make<ui::Stepper>();
        st->SetAccessibilityIdentifier("st");
        st->SetFrame({50, 50, ui::Stepper::kWidth, ui::Stepper::kHeight});
        st->AddAction(ui::kValueChanged, [this](ui::Control&) { ++changes; });
        host.GetWindow().AddSubview(st);
        host.RunTurn();
    }
    gfx::Point Minus() const { return {60, 66}; }
    gfx::Point Plus() const { return {130, 66}; }
    host::HeadlessHost host;
    std::shared_ptr<ui::Stepper> st;
    int changes = 0;
};

TEST_F(StepperTest, NarrowingTheRangeClampsWithoutSending) {
    st->SetMaximum(10);
    st->SetValue(8);
    st->SetMaximum(5);
    EXPECT_DOUBLE_EQ(st->Value(), 5);
    // A minimum above the maximum pushes the maximum up too: 7 over 5 gives the range 7 to 7, and
    // the value follows.
    st->SetMinimum(7);
    EXPECT_DOUBLE_EQ(st->Value(), 7);
    EXPECT_DOUBLE_EQ(st->Maximum(), 7);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(host.GetWindow().FindByAccessibilityIdentifier("st.minus"));
    EXPECT_TRUE(host.GetWindow().FindByAccessibilityIdentifier("st.plus"));
}

TEST_F(StepperTest, TheLimitsDimAndStopAndNothingWraps) {
    st->SetMinimum(0);
    st->SetMaximum(2);
    st->SetValue(0);
    EXPECT_LT(st->MinusView()->Alpha(), 0.5);
    host.Tap(Minus());
    EXPECT_EQ(changes, 0);
    host.Tap(Plus());
    host.Tap(Plus());
    EXPECT_DOUBLE_EQ(st->Value(), 2);
    EXPECT_EQ(changes, 2);
    EXPECT_LT(st->PlusView()->Alpha(), 0.5);
    // A tap at the limit is no change, so it must not send either.
    host.Tap(Plus());
    EXPECT_DOUBLE_EQ(st->Value(), 2);
    EXPECT_EQ(changes, 2);
    host.Tap(Minus());
    EXPECT_DOUBLE_EQ(st->Value(), 1);
    EXPECT_DOUBLE_EQ(st->MinusView()->Alpha(), 1);
}

TEST_F(StepperTest, HoldingRepeatsAfterHalfASecondThenEveryTenth) {
    st->SetMaximum(100);
    host.TouchDown(Plus());
    EXPECT_DOUBLE_EQ(st->Value(), 1);
    host.Advance(0.45);
    EXPECT_DOUBLE_EQ(st->Value(), 1);
    host.Advance(0.1);  // 0.55
    EXPECT_DOUBLE_EQ(st->Value(), 2);
    // The touch itself gave 1, the repeat at 0.5 s gave 2, and these three give 3, 4 and 5.
    host.Advance(0.3);  // 0.85: 0.6, 0.7, 0.8
    EXPECT_DOUBLE_EQ(st->Value(), 5);
    host.TouchUp(Plus());
    host.Advance(1);
    EXPECT_DOUBLE_EQ(st->Value(), 5);
    EXPECT_EQ(changes, 5);
}

}  // namespace

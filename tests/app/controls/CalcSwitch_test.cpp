/*
 * Drives a two-item CalcSwitch inside a headless window and checks what it reports, lays out and
 * draws. The fixture builds, lays out and themes one switch, and the tests then tap it, select by
 * index, resize it or re-theme it. Animated states are reached by advancing the host's clock by
 * hand, and geometry is read after a turn has run. Expected colours come from the theme itself.
 * The readability test instead measures rendered pixels with the helpers from ColourContrast.h.
 */
#include "app/controls/CalcSwitch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/controls/AppHaptics.h"
#include "app/controls/Themable.h"
#include "app/controls/Theme.h"
#include "app/controls/ThemeColor.h"
#include "app/layout/Sizing.h"
#include "platform/core/NotificationCenter.h"
#include "platform/host/HeadlessHost.h"
#include "platform/media/RecordingHapticSink.h"
#include "tests/app/controls/ColourContrast.h"
#include "tests/app/controls/ControlsTestSupport.h"
#include "tests/app/controls/FakeMainScreen.h"

namespace controls::testing {
namespace {

// "Deg" over "Rad", as the scientific keypad builds it, placed by constraints at (20, 20) in a
// window drawn at scale 2, in the default theme, with the fake main screen's haptics.
class CalcSwitchTest : public ControlsTest {
  protected:
    // A 300×300 point window at scale 2 renders two pixels per point, so every pixel lookup below
    // multiplies point coordinates by 2.
    CalcSwitchTest() : host(host::HostOptions::Sized({300, 300}, 2)) {
        SelectTheme("default");
        screen.haptics.Setup();
        // The sizing rules get a display size of their own, unrelated to the 300-point window.
        layout::Sizing::Recompute({1024, 1366});
        root = ui::View::Make<ui::View>();
        root->SetFrame({0, 0, 300, 300});
        host.GetWindow().AddSubview(root);
        sw = CalcSwitch::Make({"Deg", "Rad"}, {}, false, [this](int i) { calls.push_back(i); });
        root->AddSubview(sw);
        // Width and height stay in fields so that tests can resize the switch through SetConstant
        // without rebuilding constraints.
        width = sw->WidthAnchor().ConstraintEqualToConstant(100);
        height = sw->HeightAnchor().ConstraintEqualToConstant(80);
        ui::LayoutConstraint::Activate(
            {sw->LeadingAnchor().ConstraintEqualTo(root->LeadingAnchor(), 20),
             sw->TopAnchor().ConstraintEqualTo(root->TopAnchor(), 20), width, height});
        ApplyTheme(*root);
        // The turn lets layout resolve the constraints, so frames are valid when a test body
        // starts.
        host.RunTurn();
    }

    // A null target converts to window coordinates, which is what host.Tap takes: here (20 + 50,
    // 20 + 40) = (70, 60).
    gfx::Point Center() const { return sw->ConvertPointTo(sw->Bounds().Center(), nullptr); }
    // The presented frame follows a slide in progress, so it can lie between two rows.
    double KnobCenterY() const { return sw->Knob->PresentedFrame().Center().y; }
    double RowCenterY(int i) const { return sw->Items[i]->Guide->LayoutFrame().Center().y; }

    // Members are built in this order and destroyed in reverse, so the fake screen exists before
    // the host and is destroyed after it.
    FakeMainScreen screen;
    host::HeadlessHost host;
    std::shared_ptr<ui::View> root;
    std::shared_ptr<CalcSwitch> sw;
    std::shared_ptr<ui::LayoutConstraint> width, height;
    std::vector<int> calls;
};

TEST_F(CalcSwitchTest, TapsStepThroughTheItems) {
    EXPECT_EQ(sw->CurrentItem, 0);
    EXPECT_EQ(KnobCenterY(), RowCenterY(0));
    host.Tap(Center());
    EXPECT_EQ(sw->CurrentItem, 1);
    EXPECT_EQ(calls, std::vector<int>{1});
    // ASSERT rather than EXPECT, because the next line indexes the first impact.
    ASSERT_EQ(host.Haptics().Impacts().size(), 1u);
    EXPECT_EQ(host.Haptics().Impacts()[0].style, media::ImpactStyle::kLight);

    // The knob slides over 0.15 s.
    host.Advance(0.075);
    // Halfway through the slide the knob must be more than a point away from both rows, which
    // rules out a jump to either end.
    EXPECT_GT(KnobCenterY(), RowCenterY(0) + 1);
    EXPECT_LT(KnobCenterY(), RowCenterY(1) - 1);
    // 0.075 + 0.08 = 0.155 s, just past the end of the slide, so the knob rests exactly on its
    // row.
    host.Advance(0.08);
    EXPECT_EQ(KnobCenterY(), RowCenterY(1));
    EXPECT_EQ(sw->Items[1]->Label->TextColor(), ThemeColor("AppTextHl"));
    EXPECT_EQ(sw->Items[0]->Label->TextColor(), ThemeColor("ButtonTextSci"));

    // The knob face is drawn where the knob is, beside its centre mark.
    auto bitmap = host.Render();
    const gfx::Rect knob = sw->Knob->ConvertRectTo(sw->Knob->Bounds(), nullptr);
    // The sample sits a third of the knob's height below its centre. For a 28-point knob that is
    // about 9.3 points, outside the mark's 5.6-point radius and inside the face's 14.
    const gfx::Color face = bitmap->PixelAt(
        static_cast<int>(knob.MidX() * 2), static_cast<int>((knob.MidY() + knob.Height() / 3) * 2));
    const gfx::Color expected = ResolvedForMainWindow(ThemeColor("ButtonBkgHl"));
    EXPECT_NEAR(face.r, expected.r, 0.05);
    EXPECT_NEAR(face.g, expected.g, 0.05);
    EXPECT_NEAR(face.b, expected.b, 0.05);

    host.Advance(1);
    host.Tap(Center());
    EXPECT_EQ(sw->CurrentItem, 0);
    EXPECT_EQ(calls, (std::vector<int>{1, 0}));
}

TEST_F(CalcSwitchTest, SelectingWrapsAtTheItemCount) {
    struct Case {
        int index, selected;
    };
    // Any index outside 0 and 1 selects the first item; it is not a remainder, since 7 would then
    // give 1. The repeated Case{1, 1} makes the 7 case start from item 1, so its result is a real
    // change.
    for (const Case& c : {Case{1, 1}, Case{2, 0}, Case{1, 1}, Case{7, 0}, Case{-1, 0}}) {
        // With these flags the knob is on its row at once, with no clock advance, and neither the
        // callback nor a haptic fires.
        sw->SelectItem(c.index, false, true);
        EXPECT_EQ(sw->CurrentItem, c.selected) << c.index;
        EXPECT_EQ(KnobCenterY(), RowCenterY(c.selected)) << c.index;
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(host.Haptics().Impacts().empty());
}

TEST_F(CalcSwitchTest, KnobSizeAndCentreMark) {
    struct Case {
        double w, h, knob;
    };
    // Both expected knobs are 0.35 of the shorter side: 80 × 0.35 = 28 and 40 × 0.35 = 14. The
    // first case is limited by height, the second by width.
    for (const Case& c : {Case{100, 80, 28}, Case{40, 200, 14}}) {
        width->SetConstant(c.w);
        height->SetConstant(c.h);
        host.RunTurn();
        EXPECT_DOUBLE_EQ(sw->Knob->Frame().Width(), c.knob) << c.w << "×" << c.h;
        EXPECT_DOUBLE_EQ(sw->Knob->Frame().Height(), c.knob) << c.w << "×" << c.h;
        // The track is six points wider than the knob and runs the whole height.
        EXPECT_DOUBLE_EQ(sw->TrackGuide->LayoutFrame().Width(), c.knob + 6);
        EXPECT_DOUBLE_EQ(sw->TrackGuide->LayoutFrame().Height(), c.h);
        // The mark's path is in the knob's own coordinates, so its centre is compared with half
        // the knob's size.
        const gfx::Rect mark = sw->Knob->incircle->GetPath().Bounds();
        EXPECT_NEAR(mark.Width(), c.knob * 0.4, 1e-9);
        EXPECT_NEAR(mark.MidX(), c.knob / 2, 1e-9);
        EXPECT_NEAR(mark.MidY(), c.knob / 2, 1e-9);
    }
}

TEST_F(CalcSwitchTest, TrackShadowsFollowTheTrack) {
    const gfx::Rect r = sw->TrackGuide->LayoutFrame();
    // All shadow measures scale with the track width. At 34 points the corner radius is 17, the
    // outer offset about 2.35 and the inner offset about 3.92; light shadows use the negated
    // offset.
    const double w = r.Width();
    EXPECT_EQ(sw->KnobTrackShadowLight->GetPath(), gfx::Path::FromRoundedRect(r, w / 2));
    EXPECT_EQ(sw->KnobTrackShadowDark->ShadowOffset(), (gfx::Point{w * 9 / 130, w * 9 / 130}));
    EXPECT_EQ(sw->KnobTrackShadowLight->ShadowOffset(), (gfx::Point{-w * 9 / 130, -w * 9 / 130}));
    EXPECT_EQ(sw->KnobTrackShadowDarkInner->ShadowRadius(), w * 3 / 26);
    EXPECT_EQ(sw->KnobTrackShadowLightInner->ShadowOffset(),
              (gfx::Point{-w * 3 / 26, -w * 3 / 26}));
    EXPECT_EQ(sw->KnobTrackShadowDarkInner->Mask()->Frame(), r);
    // Sublayers in their order, under the knob.
    const auto& layers = sw->GetLayer().Sublayers();
    // Gives a layer's position among the sublayers, where a smaller index lies further back.
    auto at = [&](const std::shared_ptr<ui::Layer>& l) {
        return std::find(layers.begin(), layers.end(), l) - layers.begin();
    };
    EXPECT_LT(at(sw->KnobTrackShadowDark), at(sw->KnobTrackShadowLight));
    EXPECT_LT(at(sw->KnobTrackShadowLight), at(sw->KnobTrackShadowDarkInner));
    EXPECT_LT(at(sw->KnobTrackShadowDarkInner), at(sw->KnobTrackShadowLightInner));
    EXPECT_LT(at(sw->KnobTrackShadowLightInner), at(sw->Knob->LayerPtr()));
}

TEST_F(CalcSwitchTest, LabelsShrinkToTheirShareOfAShortSwitch) {
    // Two items share 20 points, 10 each, and 0.7 of that is a 7-point font. The ASSERT below
    // makes sure the rule's size is larger, so that shrinking really happens.
    height->SetConstant(20);
    host.RunTurn();
    ASSERT_GT(layout::Sizing::Get("DegRadFont"), 7);
    for (const auto& item : sw->Items)
        EXPECT_DOUBLE_EQ(item->Label->Font().PointSize(), 20.0 / 2 * 0.7);
    // The next size change brings the rule's size back.
    core::NotificationCenter::Default().Post("DisplaySizeChanged");
    // No turn runs after the post, so the fonts must already be reset when it returns.
    for (const auto& item : sw->Items)
        EXPECT_FLOAT_EQ(item->Label->Font().PointSize(), layout::Sizing::Get("DegRadFont"));
    EXPECT_FLOAT_EQ(sw->Items[1]->XOffsConstraint->Constant(),
                    layout::Sizing::Get("DegRadLabelOffset"));
}

TEST_F(CalcSwitchTest, ReThemingMidSlideKeepsTheSelection) {
    host.Tap(Center());
    // A third of the 0.15 s slide has passed when the theme is applied again; the later 0.2 s
    // carries it past its end.
    host.Advance(0.05);
    ApplyTheme(*root);
    host.Advance(0.2);
    EXPECT_EQ(sw->Items[1]->Label->TextColor(), ThemeColor("AppTextHl"));
    EXPECT_EQ(sw->Items[0]->Label->TextColor(), ThemeColor("ButtonTextSci"));
    EXPECT_EQ(KnobCenterY(), RowCenterY(1));
    // Layer colours are compared in resolved form, unlike the label colours above, which are
    // compared as theme colours.
    EXPECT_EQ(sw->Knob->shape->FillColor(), ResolvedForMainWindow(ThemeColor("ButtonBkgHl")));
    EXPECT_EQ(sw->Knob->shape->ShadowColor(),
              ResolvedForMainWindow(AdjustBrightness(ThemeColor("ButtonShadowDark"), -15)));
    EXPECT_EQ(sw->Knob->incircle->FillColor(), ResolvedForMainWindow(ThemeColor("ButtonTextHl")));
    EXPECT_EQ(sw->KnobTrackShadowLight->FillColor(),
              ResolvedForMainWindow(ThemeColor("ButtonBkg")));
    EXPECT_EQ(sw->KnobTrackShadowDarkInner->ShadowColor(),
              ResolvedForMainWindow(ThemeColor("ButtonShadowDark")));
    EXPECT_EQ(sw->KnobTrackShadowLightInner->ShadowColor(),
              ResolvedForMainWindow(ThemeColor("ButtonShadowLight")));
}

// The chosen item's highlight stands out from the other item's text and reads on the background,
// in every shipped theme, light and dark (the default theme's orange is its look, at 2.2:1).
TEST_F(CalcSwitchTest, TheChosenItemStandsOut) {
    const std::pair<const char*, double> themes[] = {{"default", 2}, {"graphite", 3}, {"ocean", 3}};
    for (const auto& [theme, contrast] : themes) {
        for (auto style : {ui::InterfaceStyle::kLight, ui::InterfaceStyle::kDark}) {
            SCOPED_TRACE(std::string(theme) +
                         (style == ui::InterfaceStyle::kDark ? " dark" : " light"));
            SelectTheme(theme);
            // The style is set before the theme is applied, so colours resolved while theming
            // match the style being rendered.
            host.SetInterfaceStyle(style);
            root->SetBackgroundColor(ThemeColor("AppBkg", theme));
            ApplyTheme(*sw);
            host.RunTurn();
            auto bitmap = host.Render();
            const gfx::Color background = ThemeColor("AppBkg", theme).Resolved(style);
            // The scale of 2 must match the host's. A label that drew nothing would give back the
            // background, with a contrast of about 1, and fail the checks below.
            auto ink = [&](int i) {
                const auto& label = *sw->Items[i]->Label;
                return InkColour(*bitmap, label.ConvertRectTo(label.Bounds(), nullptr), 2,
                                 background);
            };
            // The inks are taken by index, so item 0 has to be the chosen one.
            ASSERT_EQ(sw->CurrentItem, 0);
            const gfx::Color chosen = ink(0), other = ink(1);
            EXPECT_GE(ColourDifference(chosen, other), 15);
            EXPECT_GE(Contrast(chosen, background), contrast);
        }
    }
}

}  // namespace
}  // namespace controls::testing

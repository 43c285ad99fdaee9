// The colour popover: its grid at the reference length, the ring, a choice and a dismissal as the
// pad hears them, the dark appearance, and the shipped palette.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/Theme.h"
#include "app/controls/ThemeColor.h"
#include "app/layout/Layout.h"
#include "app/layout/Sizing.h"
#include "app/scribble/SPColorControl.h"
#include "app/scribble/SPColorPopoverController.h"
#include "app/scribble/SPColorPopoverView.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ink/DrawingRenderer.h"
#include "platform/render/Bitmap.h"
#include "platform/ui/ColorTable.h"
#include "platform/ui/ShapeLayer.h"
#include "tests/app/controls/ControlsTestSupport.h"
#include "tests/app/controls/FakeMainScreen.h"

namespace scribble {
namespace {

using P = layout::LProp;

// Presents the popover from a 43-point source view in an 800 × 800 window. The reference length is
// set apart from the window's width, at 360, where a swatch measures 40 points. Each test opens a
// picker whose two callbacks append to `events`, so both the number and the order of calls can be
// checked.
class SPColorPopoverTest : public controls::testing::ControlsTest {
  protected:
    SPColorPopoverTest() {
        host.SetRootViewController(screen.controller);
        controls::SelectTheme("default");
        source = std::make_shared<ui::View>(gfx::Rect{300, 100, 43, 43});
        screen.controller->GetView()->AddSubview(source);
        SetReferenceLength(360);
        host.RunTurn();
    }
    ~SPColorPopoverTest() override {
        // The palette name is static and would carry over into later tests, so the shipped one is
        // put back here even when a test stopped early on a failed assertion.
        SPColorPopoverView::PaletteName = "ScribblePadColors/Color";
        if (auto shown = screen.controller->PresentedViewController()) shown->Dismiss(false);
        host.RunTurn();
    }

    // Phone sizes: the reference length is the window's width.
    static void SetReferenceLength(double length) {
        layout::Layout::SetProp(P::kSize, "iphone", true);
        layout::Sizing::Recompute({length, 800});
    }
    // A palette of `count` greys under its own name.
    static void UseFixturePalette(int count) {
        // The count is part of the prefix because the colour table is shared: with one common
        // prefix, a smaller palette would run on into the colours left by a larger one.
        const std::string name = "Fixture" + std::to_string(count) + "/Color";
        for (int n = 1; n <= count; ++n)
            ui::ColorTable::Shared().Set(name + std::to_string(n), ui::Color::White(n / 20.0));
        // The view looks up this prefix followed by 1, 2, 3 and so on, so for a count of 8 it
        // finds Fixture8/Color1 to Fixture8/Color8.
        SPColorPopoverView::PaletteName = name;
    }

    std::shared_ptr<SPColorPopoverController> Open(const ui::Color& current) {
        auto picker = std::make_shared<SPColorPopoverController>();
        // The current colour and the callbacks are set before presenting, so the grid has its ring
        // and the events have their listeners by the time Open returns.
        picker->CurrentColor = current;
        picker->OnColorChosen = [this] { events.push_back("chosen"); };
        picker->OnDismiss = [this] { events.push_back("dismissed"); };
        picker->SetSource(source);
        screen.controller->Present(picker, true);
        // Half a second lets the animated presentation finish, so that taps meet swatches at their
        // final places.
        host.Advance(0.5);
        return picker;
    }
    static std::shared_ptr<SPColorPopoverView> ViewOf(SPColorPopoverController& picker) {
        return std::dynamic_pointer_cast<SPColorPopoverView>(picker.GetView());
    }
    // Returns the numbers of the ringed swatches counted from 1, as the palette names are, so the
    // results can be compared directly with the argument of Palette. A list, not one number, shows
    // a ring left behind on an old choice.
    static std::vector<int> Ringed(const SPColorPopoverView& view) {
        std::vector<int> ringed;
        for (std::size_t i = 0; i < view.ColorControls.size(); ++i)
            if (view.ColorControls[i]->Selected) ringed.push_back(static_cast<int>(i) + 1);
        return ringed;
    }
    void TapSwatch(const SPColorPopoverView& view, int n) {
        const auto& swatch = view.ColorControls.at(n - 1);
        // Taps are given in window coordinates, so the swatch's centre is converted from its own.
        host.Tap(swatch->ConvertRectTo(swatch->Bounds(), nullptr).Center());
    }
    static ui::Color Palette(int n) {
        return *ui::Color::Named("ScribblePadColors/Color" + std::to_string(n));
    }

    host::HeadlessHost host{host::HostOptions::Sized({800, 800})};
    controls::testing::FakeMainScreen screen;
    std::shared_ptr<ui::View> source;
    std::vector<std::string> events;
};

TEST_F(SPColorPopoverTest, GridOfFiveColumnsAtTheReferenceLength) {
    struct Case {
        // Besides the shipped palette at 0, a negative number selects a palette name that has no
        // colours.
        int fixture;  // palette size, 0: the shipped palette
        std::size_t swatches;
        // Five columns of 40 + 10 points plus 5 give the width of 255, and two rows of 40 + 10
        // give the height of 100. Without swatches the width stays and the height is 0.
        gfx::Size size;
        std::vector<gfx::Rect> frames;  // of the first swatches
    };
    // clang-format off
    const Case cases[] = {
        {0, 10, {255, 100}, {{2.5, 10, 40, 40}, {52.5, 10, 40, 40}, {102.5, 10, 40, 40}, {152.5, 10, 40, 40}, {202.5, 10, 40, 40}, {2.5, 60, 40, 40}, {52.5, 60, 40, 40}}},
        // The second row's three swatches start at the first row's left edge.
        {8, 8, {255, 100}, {{2.5, 10, 40, 40}, {52.5, 10, 40, 40}, {102.5, 10, 40, 40}, {152.5, 10, 40, 40}, {202.5, 10, 40, 40}, {2.5, 60, 40, 40}, {52.5, 60, 40, 40}, {102.5, 60, 40, 40}}},
        {-1, 0, {255, 0}, {}},  // no first colour
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        if (c.fixture > 0) UseFixturePalette(c.fixture);
        if (c.fixture < 0) SPColorPopoverView::PaletteName = "NoSuchPalette/Color";
        auto picker = Open(ui::Color::Black());
        auto view = ViewOf(*picker);
        ASSERT_TRUE(view);
        EXPECT_EQ(view->AccessibilityIdentifier(), "colorpopover");
        ASSERT_EQ(view->ColorControls.size(), c.swatches);
        EXPECT_EQ(view->PreferredSize(), c.size);
        EXPECT_EQ(picker->PreferredContentSize(), c.size);
        // The empty popover is checked by its preferred size alone, not by the bounds it gets on
        // screen.
        if (c.swatches > 0) {
            EXPECT_EQ(view->Bounds().size, c.size);
        }
        for (std::size_t i = 0; i < c.frames.size(); ++i)
            EXPECT_EQ(view->ColorControls[i]->Frame(), c.frames[i]) << i;
        if (c.swatches > 0) {
            EXPECT_EQ(view->ColorControls[0]->AccessibilityIdentifier(), "colorpopover.swatch.1");
            // A disc 20 points narrower than its square, centred.
            auto& swatch = *view->ColorControls[0];
            EXPECT_EQ(swatch.MainLayer->Frame(), (gfx::Rect{10, 10, 20, 20}));
        }
        picker->Dismiss(false);
        host.Advance(0.5);
        // Put back inside the loop, since a case with fixture 0 sets no name of its own and counts
        // on finding the shipped one.
        SPColorPopoverView::PaletteName = "ScribblePadColors/Color";
    }
}

TEST_F(SPColorPopoverTest, ZeroWidthFirstPassLaysOutOneColumn) {
    auto picker = std::make_shared<SPColorPopoverController>();
    auto view = ViewOf(*picker);
    ASSERT_TRUE(view);
    // No width has been given yet, so not even one column fits. The layout must still use one,
    // which puts the second swatch straight below the first.
    view->LayoutIfNeeded();  // still at a zero frame
    ASSERT_EQ(view->ColorControls.size(), 10u);
    EXPECT_EQ(view->ColorControls[1]->Frame().X(), view->ColorControls[0]->Frame().X());
    EXPECT_GT(view->ColorControls[1]->Frame().Y(), view->ColorControls[0]->Frame().Y());
}

TEST_F(SPColorPopoverTest, TapMovesTheRingChoosesOnceAndClosesThenDismissesOnce) {
    auto picker = Open(Palette(3));
    auto view = ViewOf(*picker);
    EXPECT_EQ(Ringed(*view), std::vector<int>{3});
    EXPECT_EQ(view->ColorControls[2]->SelLayer->Opacity(), 1);
    EXPECT_EQ(view->ColorControls[2]->SelLayer->LineWidth(), 5);
    // The ring's layer is inset 3 points on each side of the 40-point square: 40 - 2 × 3 = 34.
    EXPECT_EQ(view->ColorControls[2]->SelLayer->Frame(), (gfx::Rect{3, 3, 34, 34}));
    EXPECT_EQ(view->ColorControls[0]->SelLayer->Opacity(), 0);

    TapSwatch(*view, 6);
    EXPECT_EQ(Ringed(*view), std::vector<int>{6});
    EXPECT_EQ(controls::ResolvedLight(picker->CurrentColor), controls::ResolvedLight(Palette(6)));
    // The clock has not moved since the tap, so the choice is reported at once, while the
    // dismissal is reported only after the popover has closed.
    EXPECT_EQ(events, std::vector<std::string>{"chosen"});
    host.Advance(0.5);
    EXPECT_FALSE(screen.controller->PresentedViewController());
    EXPECT_EQ(events, (std::vector<std::string>{"chosen", "dismissed"}));
}

TEST_F(SPColorPopoverTest, TapOutsideOnlyDismisses) {
    Open(Palette(1));
    // This point lies clear of both the popover and its source view.
    host.Tap({20, 700});
    host.Advance(0.5);
    EXPECT_FALSE(screen.controller->PresentedViewController());
    EXPECT_EQ(events, std::vector<std::string>{"dismissed"});
}

TEST_F(SPColorPopoverTest, DarkDiscsShowDarkValuesAndALightCurrentColourFindsItsSwatch) {
    host.SetInterfaceStyle(ui::InterfaceStyle::kDark);
    host.RunTurn();
    auto picker = Open(ui::Color(Palette(3).Light()));  // the light value only
    auto view = ViewOf(*picker);
    // The current colour has no dark value here, so the match with swatch 3 must rest on the light
    // values even though the window is dark.
    EXPECT_EQ(Ringed(*view), std::vector<int>{3});
    auto& swatch = *view->ColorControls[2];
    EXPECT_EQ(swatch.MainLayer->FillColor(), Palette(3).Dark());

    auto shot = host.Render();
    // The centre lies inside the disc and away from the ring. It is in points, so the host's scale
    // turns it into a pixel position.
    const gfx::Point centre = swatch.ConvertRectTo(swatch.Bounds(), nullptr).Center();
    const double scale = host.Options().scale;
    gfx::Color pixel =
        shot->PixelAt(static_cast<int>(centre.x * scale), static_cast<int>(centre.y * scale));
    EXPECT_NEAR(pixel.r, Palette(3).Dark().r, 2 / 255.0);
    EXPECT_NEAR(pixel.g, Palette(3).Dark().g, 2 / 255.0);
    EXPECT_NEAR(pixel.b, Palette(3).Dark().b, 2 / 255.0);
}

TEST_F(SPColorPopoverTest, ASizeClassChangeClosesIt) {
    Open(Palette(2));
    host.Resize({400, 800});  // regular → compact width
    host.Advance(0.5);
    EXPECT_FALSE(screen.controller->PresentedViewController());
    EXPECT_EQ(events, std::vector<std::string>{"dismissed"});
}

TEST_F(SPColorPopoverTest, ALargerReferenceLengthGrowsTheSwatchesAtTheNextPass) {
    auto picker = Open(Palette(1));
    auto view = ViewOf(*picker);
    SetReferenceLength(450);
    EXPECT_EQ(view->ColorControls[0]->Frame().Width(), 50);
    // The swatch grows with the reference length, 40 × 450 / 360 = 50, while the gaps stay at 10:
    // 5 × (50 + 10) + 5 = 305 wide and 2 × (50 + 10) = 120 high.
    EXPECT_EQ(view->PreferredSize(), (gfx::Size{305, 120}));
}

// The shipped palette: black first, so the starting ink has its ring; every dark value the ink's
// own dark mapping of its light value; readable (3:1) on the default paper in both appearances.
TEST(ScribblePadPalette, BlackFirstDarkValuesMappedAndReadableOnThePaper) {
    // Relative luminance: each channel is made linear first, then the three are weighted by how
    // bright they look.
    auto luminance = [](const gfx::Color& c) {
        auto lin = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
    };
    auto contrast = [&](const gfx::Color& a, const gfx::Color& b) {
        double la = luminance(a), lb = luminance(b);
        // Taking the larger luminance as the numerator makes the order of the arguments
        // irrelevant. Black on white gives 1.05 / 0.05 = 21, and equal colours give 1.
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    auto paper = ui::Color::Named("Themes/default/ScribblePaper");
    ASSERT_TRUE(paper);
    ASSERT_EQ(ui::Color::Named("ScribblePadColors/Color1")->Light(), gfx::Color::Black());
    int count = 0;
    for (int n = 1; auto color = ui::Color::Named("ScribblePadColors/Color" + std::to_string(n));
         ++n, ++count) {
        SCOPED_TRACE(n);
        // The renderer's own mapping is the reference, with a tolerance of one 8-bit step per
        // channel, so a swatch matches the ink it lays on a dark page.
        gfx::Color mapped = ink::DrawingRenderer::DarkAppearance(color->Light());
        EXPECT_NEAR(color->Dark().r, mapped.r, 1 / 255.0);
        EXPECT_NEAR(color->Dark().g, mapped.g, 1 / 255.0);
        EXPECT_NEAR(color->Dark().b, mapped.b, 1 / 255.0);
        EXPECT_GE(contrast(color->Light(), paper->Light()), 3.0);
        EXPECT_GE(contrast(color->Dark(), paper->Dark()), 3.0);
    }
    // The loop stops at the first missing number, so this count also catches a gap in the
    // numbering.
    EXPECT_EQ(count, 10);
}

}  // namespace
}  // namespace scribble

#include "app/controls/DoubleLineControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/controls/Themable.h"
#include "app/controls/Theme.h"
#include "app/controls/ThemeColor.h"
#include "platform/host/HeadlessHost.h"
#include "tests/app/controls/ControlsTestSupport.h"

namespace controls::testing {
namespace {

// A 40 × 8 grip at (20, 20) of a window drawn at scale 4, in the default theme.
class DoubleLineControlTest : public ControlsTest {
  protected:
    DoubleLineControlTest() : host(host::HostOptions::Sized({80, 48}, 4)) {
        SelectTheme("default");
        root = ui::View::Make<ui::View>();
        root->SetFrame({0, 0, 80, 48});
        host.GetWindow().AddSubview(root);
        grip = ui::View::Make<DoubleLineControl>();
        grip->SetFrame({20, 20, 40, 8});
        root->AddSubview(grip);
        ApplyTheme(*root);
        host.RunTurn();
    }
    // Brightness of the window pixel at a point (window coordinates).
    double Lightness(double x, double y) {
        auto bitmap = host.Render();
        gfx::Color c = bitmap->PixelAt(static_cast<int>(x * 4), static_cast<int>(y * 4));
        return (c.r + c.g + c.b) / 3;
    }

    host::HeadlessHost host;
    std::shared_ptr<ui::View> root;
    std::shared_ptr<DoubleLineControl> grip;
};

TEST_F(DoubleLineControlTest, TwoOpenLinesForTheBounds) {
    gfx::Path expected;
    expected.MoveTo({0, 3});
    expected.LineTo({40, 3});
    expected.MoveTo({40.0 / 6, 7});
    expected.LineTo({40 - 40.0 / 6, 7});
    EXPECT_EQ(grip->LinesPath(), expected);
    EXPECT_EQ(grip->LinesLayer()->GetPath(), expected);
    EXPECT_EQ(grip->LinesLayer()->Frame(), (gfx::Rect{0, 0, 40, 8}));
    EXPECT_EQ(grip->LinesLayer()->ShadowOffset(), (gfx::Point{-1, -1}));
    EXPECT_EQ(grip->LinesLayer()->ShadowRadius(), 1);
    EXPECT_EQ(grip->LinesLayer()->ShadowOpacity(), 1);
    // Drawn as created: the wide line on top, the narrow one below it.
    EXPECT_FALSE(grip->HeadingDown());
    EXPECT_EQ(grip->LinesLayer()->Transform(), gfx::Transform::Identity());
    EXPECT_EQ(grip->LinesLayer()->StrokeColor(),
              ResolvedForMainWindow(ThemeColor("ButtonShadowDark")));
    EXPECT_EQ(grip->LinesLayer()->ShadowColor(),
              ResolvedForMainWindow(ThemeColor("ButtonShadowLight")));
}

TEST_F(DoubleLineControlTest, TurningUpsideDownMirrorsLinesAndShadow) {
    const double bkg = Lightness(5, 5);
    // Only the wide line reaches x = 22.
    EXPECT_LT(Lightness(22, 23), bkg - 0.1);
    EXPECT_NEAR(Lightness(22, 27), bkg, 0.02);

    grip->AnimateHeading(false);
    host.Advance(0.15);
    const double mid = grip->LinesLayer()->PresentedTransform().rotationX;
    EXPECT_GT(mid, 0.1);
    EXPECT_LT(mid, std::numbers::pi - 0.1);
    host.Advance(0.16);
    EXPECT_EQ(grip->LinesLayer()->PresentedTransform(),
              gfx::Transform::RotationAboutX(std::numbers::pi));
    EXPECT_EQ(grip->LinesLayer()->PresentedShadowOffset(), (gfx::Point{1, 1}));
    // The heading the property holds is not the tape mover's to change.
    EXPECT_FALSE(grip->HeadingDown());
    // Now the narrow line is on top (y = 1) and the wide one at the bottom (y = h − 3).
    EXPECT_LT(Lightness(40, 21), bkg - 0.1);
    EXPECT_NEAR(Lightness(22, 21), bkg, 0.02);
    EXPECT_LT(Lightness(22, 25), bkg - 0.1);

    // The same heading again changes nothing.
    grip->AnimateHeading(false);
    host.Advance(0.1);
    EXPECT_EQ(grip->LinesLayer()->PresentedTransform(),
              gfx::Transform::RotationAboutX(std::numbers::pi));

    grip->SetHeadingDown(true);
    host.Advance(0.31);
    EXPECT_TRUE(grip->HeadingDown());
    EXPECT_EQ(grip->LinesLayer()->PresentedTransform().rotationX, 0);
    EXPECT_EQ(grip->LinesLayer()->PresentedShadowOffset(), (gfx::Point{-1, -1}));
}

TEST_F(DoubleLineControlTest, AResizeRedrawsWithoutTurning) {
    grip->AnimateHeading(false);
    host.Advance(0.31);
    grip->SetFrame({10, 10, 60, 12});
    host.RunTurn();
    EXPECT_EQ(grip->LinesLayer()->Frame(), (gfx::Rect{0, 0, 60, 12}));
    EXPECT_EQ(grip->LinesLayer()->GetPath(), grip->LinesPath());
    EXPECT_EQ(grip->LinesLayer()->GetPath().Bounds(), (gfx::Rect{0, 3, 60, 8}));
    EXPECT_EQ(grip->LinesLayer()->Transform(), gfx::Transform::RotationAboutX(std::numbers::pi));
}

}  // namespace
}  // namespace controls::testing

#include "app/scribble/ScribblePadSelectionView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/controls/ThemeColor.h"
#include "platform/host/HeadlessHost.h"

namespace scribble {
namespace {

// A 100 × 60 frame at (20, 20) over a white window at scale 1.
class SelectionViewTest : public ::testing::Test {
  protected:
    SelectionViewTest() : host(host::HostOptions::Sized({200, 120})) {
        host.GetWindow().SetBackgroundColor(ui::Color::WhiteColor());
        frame = ui::View::Make<ScribblePadSelectionView>(gfx::Rect{20, 20, 100, 60});
        host.GetWindow().AddSubview(frame);
        host.RunTurn();
    }
    gfx::Color At(int x, int y) { return host.Render()->PixelAt(x, y); }
    gfx::Color Tint(double alpha) {
        gfx::Color c =
            controls::ResolvedForMainWindow(controls::ThemeColorTranslucent("AppTextHl"));
        return gfx::Color::Lerp(gfx::Color{1, 1, 1, 1}, c.WithAlpha(1), alpha);
    }
    // Whether the pixel shows the outline's colour.
    static bool Outline(const gfx::Bitmap& bitmap, int x, int y) {
        gfx::Color c = bitmap.PixelAt(x, y);
        gfx::Color stroke =
            controls::ResolvedForMainWindow(controls::ThemeColorTranslucent("AppTextHl"));
        return std::abs(c.r - stroke.r) + std::abs(c.g - stroke.g) + std::abs(c.b - stroke.b) < 0.3;
    }
    host::HeadlessHost host;
    std::shared_ptr<ScribblePadSelectionView> frame;
};

void ExpectNear(const gfx::Color& a, const gfx::Color& b) {
    EXPECT_NEAR(a.r, b.r, 0.02);
    EXPECT_NEAR(a.g, b.g, 0.02);
    EXPECT_NEAR(a.b, b.b, 0.02);
}

TEST_F(SelectionViewTest, FillBeforeAndAfterTheFirstTheme) {
    ExpectNear(At(70, 50), Tint(0.3));
    frame->ApplyTheme(controls::CurrentTheme());
    ExpectNear(At(70, 50), Tint(0.1));
    // Outside the rounded corner nothing is drawn.
    ExpectNear(At(21, 21), gfx::Color{1, 1, 1, 1});
}

TEST_F(SelectionViewTest, TheTopEdgeIsDottedOneOnFiveOff) {
    frame->ApplyTheme(controls::CurrentTheme());
    auto bitmap = host.Render();
    // Along the top edge (y = 20) between the corners: the outline's colour and the tinted
    // background take turns, 3 points each (1-point dashes with round caps 2 wide, 5 apart).
    auto inked = [&](int x) { return Outline(*bitmap, x, 20); };
    int count = 0;
    for (int x = 36; x < 96; ++x) {
        count += inked(x);
        EXPECT_EQ(inked(x), inked(x + 6)) << x;
    }
    EXPECT_NEAR(count, 30, 6);
}

TEST_F(SelectionViewTest, ResizingMovesTheOutlineAtOnce) {
    frame->ApplyTheme(controls::CurrentTheme());
    frame->SetFrame({20, 20, 150, 90});
    host.RunTurn();
    gfx::Rect b = frame->BorderLayer->GetPath().Bounds();
    EXPECT_NEAR(b.X(), 0, 1e-9);
    EXPECT_NEAR(b.MaxX(), 150, 1e-9);
    EXPECT_NEAR(b.MaxY(), 90, 1e-9);
    // Inside the old frame's outline now, the tint; along the new bottom edge, dots.
    ExpectNear(At(70, 80), Tint(0.1));
    int inked = 0;
    auto bitmap = host.Render();
    for (int x = 40; x < 150; ++x) inked += Outline(*bitmap, x, 109);
    EXPECT_GT(inked, 30);
    EXPECT_FALSE(frame->IsUserInteractionEnabled());
}

}  // namespace
}  // namespace scribble

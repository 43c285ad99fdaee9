#include <gtest/gtest.h>

#include "app/controls/CalcButton.h"
#include "tests/app/controls/KeypadFixture.h"

namespace controls {
namespace {

// Only what a key press changes is repainted: the key with its shadows and the number label.
using testing::KeypadTest;

TEST_F(KeypadTest, DigitTapRepaintsTheKeyAndTheNumberOnly) {
    auto pad = AddKeypad({100, 300, 400, 400}, 4, 5, "BASE");
    auto seven = AddKey(*pad, "7", "_7", 0, 3);
    auto far = AddKey(*pad, "3", "_3", 3, 0);
    auto label = ui::View::Make<ui::Label>();
    label->SetFrame({100, 100, 400, 100});
    label->SetAlignment(ui::TextAlignment::kRight);
    root->AddSubview(label);
    screen.displayLabel = label;
    seven->AddAction(ui::kTouchUpInside, [this](ui::Control& c) {
        screen.calc->RunScript({static_cast<CalcButton&>(c).calcOperation});
        screen.RefreshDisplay();
    });
    Settle(8);
    host.RenderFrame();

    gfx::Point p = CentreOf(*seven);
    host.TouchDown(p);
    host.TouchUp(p);
    host.Advance(0.2);
    EXPECT_EQ(label->Text(), "7");
    // Repaint what the press changed, frame by frame, as the loop does.
    std::vector<gfx::Rect> damage;
    host.RenderFrame();
    damage = host.LastDamage();
    ASSERT_FALSE(damage.empty());
    auto covered = [&](const gfx::Rect& r) {
        for (const auto& d : damage)
            if (d.Intersection(r) == r) return true;
        return false;
    };
    auto touches = [&](const gfx::Rect& r) {
        for (const auto& d : damage)
            if (d.Intersects(r)) return true;
        return false;
    };
    gfx::Rect key = seven->ConvertRectTo(seven->Bounds(), nullptr);
    EXPECT_TRUE(covered(key.InsetBy(-2, -2)));  // the face and the shadows close to it
    EXPECT_TRUE(touches(label->ConvertRectTo(label->Bounds(), nullptr)));
    EXPECT_FALSE(touches(far->ConvertRectTo(far->Bounds(), nullptr)));

    // What the damaged repaint left equals a full render.
    auto full = host.Render();
    const gfx::Bitmap* frame = host.Frame();
    for (const auto& d : damage)
        for (int y = static_cast<int>(d.Y()); y < static_cast<int>(d.MaxY()); y += 3)
            for (int x = static_cast<int>(d.X()); x < static_cast<int>(d.MaxX()); x += 3)
                ASSERT_EQ(frame->PixelAt(x, y), full->PixelAt(x, y)) << x << "," << y;
}

}  // namespace
}  // namespace controls

#include "platform/ui/Layer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/render/Bitmap.h"
#include "platform/render/Canvas.h"

namespace {

// A layer's background is left out only where a sublayer's opaque square background hides all
// of it; everywhere else it must still show. A red 40 × 40 layer over a blue sublayer, drawn at
// scale 2, is sampled at a corner and at the middle.
TEST(LayerBackground, ShowsWhereverASublayerDoesNotHideItWhole) {
    const gfx::Color red = gfx::Color::Rgb(255, 0, 0), blue = gfx::Color::Rgb(0, 0, 255);
    struct Case {
        std::string name;
        std::function<void(ui::Layer& parent, ui::Layer& child)> setup;
        bool redAtCorner, redInMiddle;
    };
    const Case cases[] = {
        {"covered", [](ui::Layer&, ui::Layer&) {}, false, false},
        {"rounded", [](ui::Layer&, ui::Layer& c) { c.SetCornerRadius(10); }, true, false},
        {"translucent colour",
         [&](ui::Layer&, ui::Layer& c) { c.SetBackgroundColor(blue.WithAlpha(0.5)); }, true, true},
        {"faded", [](ui::Layer&, ui::Layer& c) { c.SetOpacity(0.5); }, true, true},
        {"inset",
         [](ui::Layer&, ui::Layer& c) {
             c.SetFrame({1, 1, 38, 38});
         },
         true, false},
        {"scrolled away",
         [](ui::Layer& p, ui::Layer&) {
             p.SetBoundsOrigin({-5, -5});
         },
         true, false},
        {"hidden", [](ui::Layer&, ui::Layer& c) { c.SetHidden(true); }, true, true},
        {"scaled",
         [](ui::Layer&, ui::Layer& c) { c.SetTransform(gfx::Transform::Scale(0.5, 0.5)); }, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = std::make_shared<ui::Layer>();
        auto child = std::make_shared<ui::Layer>();
        parent->SetFrame({0, 0, 40, 40});
        parent->SetBackgroundColor(red);
        child->SetFrame({0, 0, 40, 40});
        child->SetBackgroundColor(blue);
        parent->AddSublayer(child);
        c.setup(*parent, *child);
        gfx::Bitmap bitmap(80, 80, 2);
        gfx::Canvas canvas(bitmap);
        parent->Render(canvas);
        EXPECT_EQ(bitmap.PixelAt(0, 0).r > 0.3, c.redAtCorner);
        EXPECT_EQ(bitmap.PixelAt(40, 40).r > 0.3, c.redInMiddle);
        EXPECT_GT(bitmap.PixelAt(0, 0).a, 0.99);
    }
}

}  // namespace

#include "platform/ui/Layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "platform/host/HeadlessHost.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Canvas.h"
#include "platform/ui/Animator.h"
#include "platform/ui/ShapeLayer.h"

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

// A large opaque page drawn over a window's background and over its strip's shadow leaves both
// out beneath it. Drawn once over magenta and once over green, every pixel must come out the
// same: anything left out where the page does not cover it opaquely (its notches, its rounded
// corners, its edges on part pixels, a fade, a scale) lets the colour under it through.
TEST(LayerBackground, IsLeftOutOnlyUnderWhatCoversItOpaquely) {
    struct Case {
        std::string name;
        std::function<void(ui::Layer& panel, ui::Layer& strip, ui::Layer& page)> setup;
    };
    const Case cases[] = {
        {"opaque page", [](ui::Layer&, ui::Layer&, ui::Layer&) {}},
        {"page between pixels",
         [](ui::Layer&, ui::Layer&, ui::Layer& page) {
             page.SetFrame({0.3, 0.7, 150.2, 179.9});
         }},
        {"faded page", [](ui::Layer&, ui::Layer&, ui::Layer& page) { page.SetOpacity(0.5); }},
        {"translucent page",
         [](ui::Layer&, ui::Layer&, ui::Layer& page) {
             page.SetBackgroundColor(gfx::Color::Rgb(250, 250, 240, 0.5));
         }},
        {"scaled page",
         [](ui::Layer&, ui::Layer&, ui::Layer& page) {
             page.SetTransform(gfx::Transform::Scale(0.8, 0.8));
         }},
        {"hidden page", [](ui::Layer&, ui::Layer&, ui::Layer& page) { page.SetHidden(true); }},
        {"faded panel", [](ui::Layer& panel, ui::Layer&, ui::Layer&) { panel.SetOpacity(0.9); }},
        {"scrolled strip",
         [](ui::Layer&, ui::Layer& strip, ui::Layer&) {
             strip.SetBoundsOrigin({0, 7.3});
         }},
        {"oval mask",
         [](ui::Layer&, ui::Layer& strip, ui::Layer&) {
             auto oval = std::make_shared<ui::ShapeLayer>();
             oval->SetFrame({0, 0, 150, 180});
             oval->SetPath(gfx::Path::FromOval({0, 0, 150, 180}));
             oval->SetFillColor(gfx::Color::Black());
             strip.SetMask(oval);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A window's root, a panel holding a shadow and a rounded strip notched at its top, and
        // the strip's page: 300 × 360 device pixels at scale 2.
        auto root = std::make_shared<ui::Layer>();
        root->SetFrame({0, 0, 200, 220});
        root->SetBackgroundColor(gfx::Color::Rgb(90, 120, 150));
        auto panel = std::make_shared<ui::Layer>();
        panel->SetFrame({20, 10, 170, 200});
        root->AddSublayer(panel);
        gfx::Rect stripFrame{10, 10, 150, 180};
        gfx::Path notched = gfx::Path::FromRect({0, 0, 150, 180});
        gfx::Path notch;
        notch.AddArc({75, 0}, 24, 0, M_PI, true);
        notch.Close();
        notched.Append(notch.Reversed());
        auto shadow = std::make_shared<ui::Layer>();
        shadow->SetFrame(stripFrame);
        shadow->SetShadowPath(gfx::Path::FromRoundedRect({0, 0, 150, 180}, 14));
        shadow->SetShadowColor(gfx::Color::Rgb(0, 0, 0));
        shadow->SetShadowOpacity(0.8);
        shadow->SetShadowRadius(5);
        panel->AddSublayer(shadow);
        auto strip = std::make_shared<ui::Layer>();
        strip->SetFrame(stripFrame);
        strip->SetCornerRadius(14);
        strip->SetMasksToBounds(true);
        auto mask = std::make_shared<ui::ShapeLayer>();
        mask->SetFrame({0, 0, 150, 180});
        mask->SetPath(notched);
        mask->SetFillColor(gfx::Color::Black());
        strip->SetMask(mask);
        panel->AddSublayer(strip);
        auto page = std::make_shared<ui::Layer>();
        page->SetFrame({0, 0, 150, 180});
        page->SetBackgroundColor(gfx::Color::Rgb(250, 250, 240));
        strip->AddSublayer(page);
        c.setup(*panel, *strip, *page);
        auto draw = [&](gfx::Color under) {
            auto bitmap = std::make_unique<gfx::Bitmap>(400, 440, 2);
            bitmap->Clear(under);
            gfx::Canvas canvas(*bitmap);
            root->Render(canvas);
            return bitmap;
        };
        auto overMagenta = draw(gfx::Color::Rgb(255, 0, 255)),
             overGreen = draw(gfx::Color::Rgb(0, 255, 0));
        int differ = 0;
        for (int y = 0; y < 440; ++y)
            for (int x = 0; x < 400; ++x)
                differ += overMagenta->PixelAt(x, y) != overGreen->PixelAt(x, y);
        EXPECT_EQ(differ, 0);
    }
}

// A shadow path and a mask's path are set for a layer's size at rest; set outside the animation
// that runs the size (or of other elements than before), they are scaled with it. A strip growing
// from 100 to 200 points wide is drawn halfway, at 150: its shadow must end at its edge (not 50
// points further, where the path at rest ends) and its mask, the left half at rest, must cut it
// at 75 points.
TEST(LayerPaths, FollowTheSizeAnAnimationRuns) {
    host::HeadlessHost host(host::HostOptions::Sized({300, 300}));
    auto shadow = std::make_shared<ui::Layer>();
    shadow->SetFrame({0, 0, 100, 100});
    shadow->SetShadowOpacity(1);
    shadow->SetShadowRadius(2);
    shadow->SetShadowColor(gfx::Color::Rgb(0, 0, 0));
    auto masked = std::make_shared<ui::Layer>();
    masked->SetFrame({0, 150, 100, 100});
    masked->SetBackgroundColor(gfx::Color::Rgb(255, 0, 0));
    auto mask = std::make_shared<ui::ShapeLayer>();
    mask->SetFillColor(gfx::Color::Rgb(0, 0, 0));
    masked->SetMask(mask);
    ui::Animator::Animate(1, 0, ui::AnimationCurve::kLinear, [&] {
        shadow->SetFrame({0, 0, 200, 100});
        masked->SetFrame({0, 150, 200, 100});
    });
    shadow->SetShadowPath(gfx::Path::FromRect({0, 0, 200, 100}));
    mask->SetPath(gfx::Path::FromRect({0, 0, 100, 100}));
    host.Advance(0.5);
    ASSERT_DOUBLE_EQ(shadow->PresentedFrame().Width(), 150);

    gfx::Bitmap bitmap(300, 300, 1);
    gfx::Canvas canvas(bitmap);
    for (const auto& layer : {shadow, masked}) layer->Render(canvas, ui::Layer::RenderOptions{});
    EXPECT_GT(bitmap.PixelAt(140, 50).a, 0.9);   // inside the strip now
    EXPECT_LT(bitmap.PixelAt(175, 50).a, 0.01);  // where the path at rest would reach
    EXPECT_GT(bitmap.PixelAt(70, 200).r, 0.9);
    EXPECT_LT(bitmap.PixelAt(90, 200).a, 0.01);  // cut by the stretched mask
}

// A path set in the animation that resizes its layer (a key's face and shadow laid out for the
// key's new size) moves each point from the old path to the new in step with it: halfway, a
// rounded rectangle is the rounded rectangle of the size halfway, its corners still round.
TEST(LayerPaths, SetInTheAnimationMoveFromTheOldPathToTheNew) {
    host::HeadlessHost host(host::HostOptions::Sized({300, 300}));
    auto face = std::make_shared<ui::ShapeLayer>();
    face->SetFrame({0, 0, 100, 60});
    face->SetPath(gfx::Path::FromRoundedRect({0, 0, 100, 60}, 20));
    face->SetShadowPath(gfx::Path::FromRoundedRect({0, 0, 100, 60}, 20));
    ui::Animator::Animate(1, 0, ui::AnimationCurve::kLinear, [&] {
        face->SetFrame({0, 0, 200, 80});
        face->SetPath(gfx::Path::FromRoundedRect({0, 0, 200, 80}, 20));
        face->SetShadowPath(gfx::Path::FromRoundedRect({0, 0, 200, 80}, 20));
    });
    host.Advance(0.5);
    ASSERT_TRUE(face->IsAnimating());
    gfx::Path halfway = gfx::Path::FromRoundedRect({0, 0, 150, 70}, 20);
    auto near = [](const gfx::Path& a, const gfx::Path& b) {
        if (a.Elements().size() != b.Elements().size()) return false;
        for (size_t i = 0; i < a.Elements().size(); ++i)
            for (int k = 0; k < 3; ++k)
                if (std::abs(a.Elements()[i].p[k].x - b.Elements()[i].p[k].x) > 1e-9 ||
                    std::abs(a.Elements()[i].p[k].y - b.Elements()[i].p[k].y) > 1e-9)
                    return false;
        return true;
    };
    EXPECT_TRUE(near(face->ShownPath(), halfway));
    EXPECT_EQ(face->GetPath(), gfx::Path::FromRoundedRect({0, 0, 200, 80}, 20));
    host.Advance(1);
    EXPECT_FALSE(face->IsAnimating());
    EXPECT_EQ(face->ShownPath(), face->GetPath());
}

}  // namespace

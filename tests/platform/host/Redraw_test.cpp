#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "platform/render/Canvas.h"
#include "platform/ui/Animator.h"
#include "platform/ui/DamageRegion.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayerCache.h"
#include "tests/platform/host/FrameCompare.h"
#include "tests/platform/host/Keypad.h"

namespace {

using testing_keypad::Keypad;

using frametest::Compare;
using frametest::Difference;

// Two frames that should show the same: off by at most a few units on a few pixels. A cached
// subtree is composited as one image, so its layers' 8-bit roundings fall in another order than
// when drawn one by one; and Cairo rasterises a shape cut by a clip (the redrawn region, a group)
// a shade differently along its antialiased edge. A missed damage is off by far more.
// Where a rounded clip's antialiased edge crosses a shape's own, the two coverages combine a few
// units further apart when the redrawn region cuts the clip too (`worst`).
// A subtree faded from its bitmap rounds its pixels once more than one drawn with the opacity
// passed down to its layer: a few units over its whole area (`over1`).
void ExpectSame(const gfx::Bitmap& a, const gfx::Bitmap& b, int step, int worst = 3,
                int over1 = 64) {
    Difference d = Compare(a, b);
    EXPECT_LE(d.worst, worst) << "step " << step << " at pixel " << d.atX << "," << d.atY;
    EXPECT_LE(d.over1, over1) << "step " << step;
}

// The whole window drawn without any cached bitmap: what every frame must match.
std::unique_ptr<gfx::Bitmap> ReferenceFrame(host::HeadlessHost& h) {
    return frametest::FromScratch(h);
}

bool Inside(const gfx::Rect& r, const gfx::Rect& box) {
    return r.Intersection(box) == r;
}

TEST(DamageRegion, AlignsMergesAndCollapses) {
    ui::DamageRegion region(2);
    region.Add({10.2, 10.2, 5, 5});
    ASSERT_EQ(region.Rects().size(), 1u);
    EXPECT_EQ(region.Rects()[0], (gfx::Rect{10, 10, 5.5, 5.5}));  // whole device pixels
    region.Add({15.5, 10, 4, 4});                                 // touches: merged
    ASSERT_EQ(region.Rects().size(), 1u);
    EXPECT_EQ(region.Rects()[0], (gfx::Rect{10, 10, 9.5, 5.5}));
    region.Add({100, 100, 1, 1});  // apart: kept apart
    EXPECT_EQ(region.Rects().size(), 2u);
    region.Add({0, 0, 0, 0});  // nothing
    EXPECT_EQ(region.Rects().size(), 2u);
    for (size_t i = 2; i < ui::DamageRegion::kMaxRects; ++i)
        region.Add({200.0 + i * 10, 300, 2, 2});
    EXPECT_EQ(region.Rects().size(), ui::DamageRegion::kMaxRects);
    region.Add({400, 400, 2, 2});  // one too many: one bounding box
    ASSERT_EQ(region.Rects().size(), 1u);
    EXPECT_EQ(region.Rects()[0], (gfx::Rect{10, 10, 392, 392}));
    region.ClipTo({0, 0, 50, 50});
    EXPECT_EQ(region.Bounds(), (gfx::Rect{10, 10, 40, 40}));
}

// A key press and a new display text redraw the key (with its shadows) and the label, nothing
// else; when the press animation is over the frames stop.
TEST(Redraw, KeyPressDamagesOnlyTheKeyAndTheDisplay) {
    Keypad pad;
    ui::Window& w = pad.host.GetWindow();
    auto first = pad.host.RenderFrame();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], w.Bounds());
    EXPECT_TRUE(pad.host.RenderFrame().empty());

    const auto& key = pad.keys[17];
    gfx::Rect keyBox = key.button->GetLayer().ExtentInRoot();
    // The text may grow up to the label's height, and its ink a little past it.
    gfx::Rect labelBox = pad.labels[0]->Frame().InsetBy(-20, -20);
    pad.Press(key, true);
    pad.labels[0]->SetText("42");
    pad.host.Advance(0.05);
    auto damage = pad.host.RenderFrame();
    ASSERT_FALSE(damage.empty());
    double area = 0;
    bool touchedKey = false, touchedLabel = false;
    for (const gfx::Rect& r : damage) {
        gfx::Rect slack = r.InsetBy(0.5, 0.5);  // pixel alignment may add half a point
        EXPECT_TRUE(Inside(slack, keyBox) || Inside(slack, labelBox))
            << r.X() << "," << r.Y() << " " << r.Width() << "x" << r.Height();
        touchedKey = touchedKey || r.Intersects(keyBox);
        touchedLabel = touchedLabel || r.Intersects(labelBox);
        area += r.Width() * r.Height();
    }
    EXPECT_TRUE(touchedKey);
    EXPECT_TRUE(touchedLabel);
    EXPECT_LT(area / (1024.0 * 1366.0), 0.08);

    // Mid-animation frames repaint the key alone; after the end, one last frame, then none.
    pad.host.Advance(0.05);
    for (const gfx::Rect& r : pad.host.RenderFrame())
        EXPECT_TRUE(Inside(r.InsetBy(0.5, 0.5), keyBox));
    pad.host.Advance(0.2);
    EXPECT_FALSE(pad.host.RenderFrame().empty());
    pad.host.Advance(0.1);
    EXPECT_TRUE(pad.host.RenderFrame().empty());
    EXPECT_TRUE(pad.host.LastDamage().empty());
}

// A display link that moves nothing and an item set to where it already is draw nothing.
TEST(Redraw, IdleFramesDrawNothing) {
    host::HeadlessHost h(host::HostOptions::Sized({200, 200}, 2));
    auto item = std::make_shared<ui::View>(gfx::Rect{20, 20, 40, 40});
    item->SetBackgroundColor(ui::Color::Rgb(200, 30, 30));
    h.GetWindow().AddSubview(item);
    h.RenderFrame();
    int ticks = 0;
    ui::DisplayLink link([&](double) {
        ++ticks;
        item->SetFrame(item->Frame());  // a resting item: same place every step
        item->SetNeedsLayout();         // layout invalidation alone draws nothing
    });
    h.RunTurn();
    h.Advance(0.5);
    EXPECT_GT(ticks, 20);
    EXPECT_TRUE(h.RenderFrame().empty());
    int before = h.FramesRendered();
    item->SetFrame({21, 20, 40, 40});
    h.Advance(0.1);
    EXPECT_FALSE(h.RenderFrame().empty());
    EXPECT_EQ(h.FramesRendered(), before + 1);
}

// Light/dark, scale and size changes redraw the whole window.
TEST(Redraw, EnvironmentChangesDamageEverything) {
    host::HeadlessHost h(host::HostOptions::Sized({200, 100}, 2));
    h.RenderFrame();
    h.SetInterfaceStyle(ui::InterfaceStyle::kDark);
    auto all = h.RenderFrame();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], (gfx::Rect{0, 0, 200, 100}));
    h.Resize({250, 120});
    all = h.RenderFrame();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], (gfx::Rect{0, 0, 250, 120}));
}

// Once a view has changed, what lies in it is damaged with it: its subviews' own changes in the
// same frame add nothing, except one taken out to a view that did not change, which is drawn
// where it goes.
TEST(Redraw, SubviewsOfAChangedViewAreDrawnWhereTheyWereAndWhereTheyGo) {
    host::HeadlessHost h(host::HostOptions::Sized({200, 100}, 2));
    auto box = [&](ui::View& parent, gfx::Rect frame, ui::Color color) {
        auto v = std::make_shared<ui::View>(frame);
        v->SetBackgroundColor(color);
        parent.AddSubview(v);
        return v;
    };
    auto changed = box(h.GetWindow(), {10, 10, 80, 80}, ui::Color::Rgb(200, 200, 200));
    auto still = box(h.GetWindow(), {120, 10, 60, 60}, ui::Color::Rgb(250, 250, 250));
    auto moved = box(*changed, {10, 10, 20, 20}, ui::Color::Rgb(200, 30, 30));
    auto leaving = box(*changed, {40, 40, 20, 20}, ui::Color::Rgb(30, 30, 200));
    h.RenderFrame();

    changed->SetFrame({14, 10, 80, 80});
    moved->SetFrame({40, 10, 20, 20});
    leaving->RemoveFromSuperview();
    leaving->SetFrame({5, 30, 20, 20});
    still->AddSubview(leaving);
    h.RenderFrame();
    ExpectSame(*h.Frame(), *ReferenceFrame(h), 0);
    EXPECT_EQ(h.Frame()->PixelAt(2 * 130, 2 * 45), gfx::Color::Rgb(30, 30, 200));
}

// A seeded random sequence of changes, each frame drawn incrementally, must equal the whole
// window drawn from scratch, with layer caching on and off.
class RedrawConsistency : public ::testing::TestWithParam<bool> {};

TEST_P(RedrawConsistency, IncrementalFramesEqualFullRenders) {
    bool caching = GetParam();
    ui::LayerCache::Shared().SetEnabled(caching);
    std::mt19937 rng(20261213);
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };

    host::HeadlessHost h(host::HostOptions::Sized({300, 200}, 2));
    auto root = std::make_shared<ui::View>(gfx::Rect{0, 0, 300, 200});
    root->SetBackgroundColor(ui::Color::Rgb(233, 236, 241));
    h.GetWindow().AddSubview(root);
    auto scroller = std::make_shared<ui::View>(gfx::Rect{150, 20, 130, 160});
    scroller->SetClipsToBounds(true);
    scroller->SetBackgroundColor(ui::Color::Rgb(250, 250, 250));
    // Its scrolls move the drawn pixels; what is drawn over it must still come out right.
    scroller->GetLayer().SetScrollsByCopy(true);
    std::mt19937 scrolls(7);  // extra scrolls and flips, apart from the changes above
    auto scrollPick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(scrolls); };
    root->AddSubview(scroller);
    std::vector<std::shared_ptr<ui::View>> views{root, scroller};
    std::vector<std::shared_ptr<ui::Label>> labels;

    // Arguments are drawn one statement each, last first: the order of a call's arguments is
    // the compiler's choice, and the sequence must be the same whichever builds the test.
    auto color = [&] {
        int b = int(pick(256)), g = int(pick(256)), r = int(pick(256));
        return ui::Color(gfx::Color::Rgb(r, g, b));
    };
    auto randomFrame = [&] {
        return gfx::Rect{uniform(-20, 260), uniform(-20, 170), uniform(5, 90), uniform(5, 70)};
    };
    auto addView = [&] {
        std::shared_ptr<ui::View> v;
        switch (pick(3)) {
            case 0: {
                auto l = std::make_shared<ui::Label>("12.5");
                l->SetFont(gfx::Font::System(uniform(10, 40)));
                labels.push_back(l);
                v = l;
                break;
            }
            case 1:
                v = testing_keypad::MakeKey(randomFrame(), "7").button;
                break;
            default:
                v = std::make_shared<ui::View>();
                v->SetBackgroundColor(color());
                v->GetLayer().SetCornerRadius(uniform(0, 12));
                break;
        }
        v->SetFrame(randomFrame());
        // Parents are the root, the scroller or an earlier plain view.
        std::shared_ptr<ui::View> parent = views[pick(views.size())];
        if (std::dynamic_pointer_cast<ui::Label>(parent) ||
            std::dynamic_pointer_cast<ui::Button>(parent))
            parent = root;
        parent->AddSubview(v);
        views.push_back(v);
    };
    for (int i = 0; i < 8; ++i) addView();
    h.RenderFrame();

    for (int step = 0; step < 150; ++step) {
        int changes = 1 + int(pick(3));
        for (int c = 0; c < changes; ++c) {
            if (views.size() < 4) addView();
            auto v = views[2 + pick(views.size() - 2)];
            switch (pick(12)) {
                case 0:
                    v->SetFrame(randomFrame());
                    break;
                case 1:
                    v->SetBackgroundColor(color());
                    break;
                case 2:
                    v->SetHidden(!v->IsHidden());
                    break;
                case 3:
                    v->SetAlpha(pick(3) == 0 ? 1.0 : uniform(0, 1));
                    break;
                case 4: {
                    double ty = uniform(-15, 15), tx = uniform(-15, 15);
                    gfx::Transform t = gfx::Transform::Translation(tx, ty);
                    if (pick(2)) t.scaleX = t.scaleY = uniform(0.6, 1.3);
                    if (pick(4) == 0) t.scaleY = -1;
                    v->SetTransform(pick(4) == 0 ? gfx::Transform::Identity() : t);
                    break;
                }
                case 5:
                    if (!labels.empty())
                        labels[pick(labels.size())]->SetText(std::to_string(pick(1000000)));
                    break;
                case 6:
                    addView();
                    break;
                case 7: {
                    v->RemoveFromSuperview();
                    std::erase_if(views, [](const auto& x) { return !x->GetWindow(); });
                    std::erase_if(labels, [](const auto& x) { return !x->GetWindow(); });
                    break;
                }
                case 8:
                    scroller->SetBounds(
                        {{uniform(-20, 60), uniform(-20, 80)}, scroller->Bounds().size});
                    break;
                case 9: {
                    gfx::Rect to = randomFrame();
                    double alpha = uniform(0.2, 1);
                    ui::Animator::Animate(0.3, [&] {
                        v->SetFrame(to);
                        v->SetAlpha(alpha);
                    });
                    break;
                }
                case 10:
                    if (auto b = std::dynamic_pointer_cast<ui::Button>(v)) {
                        for (auto& l : b->GetLayer().Sublayers())
                            if (l->ShadowOpacity() > 0)
                                l->SetShadowOffset({uniform(-8, 8), uniform(-8, 8)});
                    }
                    break;
                default:
                    if (auto s = v->Superview()) s->BringSubviewToFront(v.get());
                    break;
            }
        }
        // Scrolls come often, several in one frame, now and then on a flipped scroller.
        for (int n = scrollPick(3); n > 0; --n)
            scroller->SetBounds(
                {{scrollPick(80) - 20.25, scrollPick(100) - 20.5}, scroller->Bounds().size});
        if (scrollPick(10) == 0)
            scroller->SetTransform(scroller->Transform().IsIdentity() ? gfx::Transform::Scale(1, -1)
                                                                      : gfx::Transform::Identity());
        const double steps[] = {0, 1.0 / 60, 0.1, 0.5};
        h.Advance(steps[pick(4)]);
        h.RenderFrame();
        // The incremental frame equals a full render of the same state, and both equal the window
        // drawn without cached bitmaps, at rest and while animations run.
        auto full = h.Render();
        ExpectSame(*h.Frame(), *full, step);
        ExpectSame(*full, *ReferenceFrame(h), step);
        if (HasFailure()) break;
    }
    ui::LayerCache::Shared().SetEnabled(true);
}

INSTANTIATE_TEST_SUITE_P(Caching, RedrawConsistency, ::testing::Bool());

// A costly subtree (many layers) gets a bitmap once it is drawn a second time as it was. While
// it slides by fractions of a pixel, as a dragged page does, no bitmap is made: each would serve
// one frame. At rest it gets one, and frames stay equal to full renders throughout.
TEST(Redraw, ASubtreeSlidingByFractionsOfAPixelIsDrawnWithoutABitmap) {
    ui::LayerCache::Shared().Clear();
    host::HeadlessHost h(host::HostOptions::Sized({300, 200}, 2));
    h.GetWindow().SetBackgroundColor(ui::Color::WhiteColor());
    auto page = std::make_shared<ui::View>(gfx::Rect{10, 20, 120, 150});
    page->SetBackgroundColor(ui::Color::Rgb(250, 246, 232));
    for (int i = 0; i < 5; ++i) {
        auto line = std::make_shared<ui::View>(gfx::Rect{10, 10.0 + 25 * i, 100, 3});
        line->SetBackgroundColor(ui::Color::Rgb(40, 60, 200));
        page->AddSubview(line);
    }
    h.GetWindow().AddSubview(page);
    h.RunTurn();
    h.RenderFrame();
    double x = 10;
    for (int step = 0; step < 12; ++step) {
        x += 8.0 / 3;  // 16/3 pixels: a new phase every frame
        page->SetFrame({x, 20, 120, 150});
        h.RenderFrame();
        EXPECT_EQ(ui::LayerCache::Shared().Size(), 0u) << "step " << step;
        ExpectSame(*h.Frame(), *ReferenceFrame(h), step);
    }
    for (int step = 0; step < 2; ++step) {
        h.GetWindow().Damage().AddAll();
        h.RenderFrame();
    }
    EXPECT_EQ(ui::LayerCache::Shared().Size(), 1u);
    ExpectSame(*h.Frame(), *ReferenceFrame(h), 12);
}

// A large costly subtree (a screen under a popover) whose frames redraw only a small part is
// drawn directly there: a bitmap of all of it on megabytes of fresh memory costs far more. The
// first frame that redraws all of it makes the bitmap. A small one (a key beside the one pressed)
// gets its bitmap at its second drawing, as before.
TEST(Redraw, ALargeSubtreeRedrawnInPartGetsNoBitmap) {
    ui::LayerCache::Shared().Clear();
    host::HeadlessHost h(host::HostOptions::Sized({700, 500}, 2));
    h.GetWindow().SetBackgroundColor(ui::Color::WhiteColor());
    auto page = std::make_shared<ui::View>(gfx::Rect{10, 20, 620, 460});  // 1240 × 920 pixels
    page->SetBackgroundColor(ui::Color::Rgb(250, 246, 232));
    for (int i = 0; i < 5; ++i) {
        auto line = std::make_shared<ui::View>(gfx::Rect{10, 10.0 + 25 * i, 600, 3});
        line->SetBackgroundColor(ui::Color::Rgb(40, 60, 200));
        page->AddSubview(line);
    }
    auto key = std::make_shared<ui::View>(gfx::Rect{300, 200, 60, 40});
    for (int i = 0; i < 4; ++i) {
        auto line = std::make_shared<ui::View>(gfx::Rect{5, 5.0 + 8 * i, 50, 3});
        line->SetBackgroundColor(ui::Color::Rgb(200, 60, 40));
        key->AddSubview(line);
    }
    auto over = std::make_shared<ui::View>(gfx::Rect{330, 210, 60, 20});  // over part of both
    h.GetWindow().AddSubview(page);
    h.GetWindow().AddSubview(key);
    h.GetWindow().AddSubview(over);
    h.RunTurn();
    h.RenderFrame();
    for (int step = 0; step < 4; ++step) {
        over->SetBackgroundColor(step % 2 ? ui::Color::Rgb(200, 30, 30)
                                          : ui::Color::Rgb(30, 160, 60));
        h.RenderFrame();
        EXPECT_EQ(ui::LayerCache::Shared().Size(), 1u) << "step " << step;  // the small one
        ExpectSame(*h.Frame(), *ReferenceFrame(h), step);
    }
    h.GetWindow().Damage().AddAll();
    h.RenderFrame();
    EXPECT_EQ(ui::LayerCache::Shared().Size(), 2u);
    ExpectSame(*h.Frame(), *ReferenceFrame(h), 4);
    // Once made, a partial redraw is composited from it.
    over->SetBackgroundColor(ui::Color::Rgb(30, 30, 200));
    h.RenderFrame();
    EXPECT_EQ(ui::LayerCache::Shared().Size(), 2u);
    ExpectSame(*h.Frame(), *ReferenceFrame(h), 5);
}

// The colour of one pixel of a frame, premultiplied bytes as stored.
uint32_t PixelAt(const gfx::Bitmap& b, gfx::Point p) {
    cairo_surface_flush(b.Surface());
    const unsigned char* data = cairo_image_surface_get_data(b.Surface());
    int stride = cairo_image_surface_get_stride(b.Surface());
    int x = static_cast<int>(p.x * b.Scale()), y = static_cast<int>(p.y * b.Scale());
    uint32_t v;
    std::memcpy(&v, data + y * stride + x * 4, 4);
    return v;
}

int ChannelDistance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift = 0; shift < 32; shift += 8)
        d = std::max(d, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
    return d;
}

// A shadowed panel of a few layers, as a popover's.
std::shared_ptr<ui::View> MakePanel(gfx::Rect frame) {
    auto panel = std::make_shared<ui::View>(frame);
    panel->SetBackgroundColor(ui::Color::Rgb(250, 246, 232));
    panel->GetLayer().SetShadowColor(gfx::Color::Black());
    panel->GetLayer().SetShadowOpacity(0.3);
    panel->GetLayer().SetShadowRadius(12);
    panel->GetLayer().SetShadowOffset({0, 4});
    for (int i = 0; i < 4; ++i) {
        auto line = std::make_shared<ui::View>(gfx::Rect{10, 10.0 + 25 * i, 140, 3});
        line->SetBackgroundColor(ui::Color::Rgb(40, 60, 200));
        panel->AddSubview(line);
    }
    return panel;
}

// A white window at scale 2 showing a panel (MakePanel) at `frame`, drawn once after the layer
// cache was emptied.
struct ShownPanel {
    ShownPanel(gfx::Size window, gfx::Rect frame) : h(host::HostOptions::Sized(window, 2)) {
        ui::LayerCache::Shared().Clear();
        h.GetWindow().SetBackgroundColor(ui::Color::WhiteColor());
        panel = MakePanel(frame);
        h.GetWindow().AddSubview(panel);
        h.RunTurn();
        h.RenderFrame();
    }
    host::HeadlessHost h;
    std::shared_ptr<ui::View> panel;
};

// Animations that move, fade or scale a subtree show it as drawing it there does: a popover
// zooming in and fading, a block of keys sliding by fractions of a pixel, each frame equals the
// window drawn without bitmaps (a bitmap made at rest is composited only where it lands on the
// same sub-pixel phase and scale: fading alone). The frame after the animation equals it too.
TEST(Redraw, ASubtreeMovedByAnAnimationIsDrawnWhereItIsEachFrame) {
    for (const char* how : {"zoom", "slide", "fade"}) {
        SCOPED_TRACE(how);
        ShownPanel shown({300, 200}, {60, 40, 160, 110});
        host::HeadlessHost& h = shown.h;
        auto& panel = shown.panel;
        // At rest, its second drawing makes its bitmap.
        h.GetWindow().Damage().AddAll();
        h.RenderFrame();
        auto* rest = ui::LayerCache::Shared().Find(&panel->GetLayer(), 2);
        ASSERT_NE(rest, nullptr);
        cairo_surface_t* bitmap = rest->surface;
        if (std::string(how) == "zoom") {
            panel->SetTransform(gfx::Transform::Scale(0.95, 0.95));
            ui::Animator::Animate(0.2, [&] { panel->SetTransform(gfx::Transform()); });
        } else if (std::string(how) == "slide") {
            ui::Animator::Animate(0.2, [&] {
                panel->SetFrame(panel->Frame().Offset(23.7, 11.3));
                panel->SetAlpha(0.6);
            });
        } else {
            ui::Animator::Animate(0.2, [&] { panel->SetAlpha(0.4); });
        }
        for (int step = 0; step < 10; ++step) {
            h.Advance(1.0 / 60);
            h.RenderFrame();
            ExpectSame(*h.Frame(), *ReferenceFrame(h), step);
            auto* entry = ui::LayerCache::Shared().Find(&panel->GetLayer(), 2);
            // Its bitmap at rest stays for the end; fading, it is what every frame composites.
            ASSERT_NE(entry, nullptr) << "step " << step;
            EXPECT_EQ(entry->surface, bitmap) << "step " << step;
        }
        for (int step = 0; step < 3; ++step) {
            h.Advance(0.1);
            h.RenderFrame();
        }
        ExpectSame(*h.Frame(), *ReferenceFrame(h), 10);
        ExpectSame(*h.Render(), *ReferenceFrame(h), 11);
    }
}

// A subtree given a new look makes its new bitmap on the memory of the one it replaces, pooled
// just before, instead of on fresh memory that faults inside the frame; the frames show the new
// look.
TEST(Redraw, ASubtreesNewBitmapTakesTheMemoryOfItsOldOne) {
    ShownPanel shown({300, 200}, {60, 40, 160, 110});
    host::HeadlessHost& h = shown.h;
    auto& panel = shown.panel;
    // Drawn in a second frame as it is, it gets its bitmap.
    auto redraw = [&] {
        h.GetWindow().Damage().AddAll();
        h.RenderFrame();
        ExpectSame(*h.Frame(), *ReferenceFrame(h), 0);
        auto* entry = ui::LayerCache::Shared().Find(&panel->GetLayer(), 2);
        return entry ? cairo_image_surface_get_data(entry->surface) : nullptr;
    };
    unsigned char* first = redraw();
    ASSERT_NE(first, nullptr);
    panel->SetBackgroundColor(ui::Color::Rgb(230, 240, 250));
    h.RunTurn();
    h.RenderFrame();
    unsigned char* second = redraw();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second, first);
}

// A row that counts how often it is drawn.
class CountingRow : public ui::View {
  public:
    explicit CountingRow(int* draws) : draws_(draws) {}
    void Draw(gfx::Canvas& canvas, const gfx::Rect& bounds) override {
        ++*draws_;
        canvas.FillRect(bounds.InsetBy(2, 2), gfx::Color::Rgb(40, 90, 200));
    }

  private:
    int* draws_;
};

// A subtree resized by an animation (a key of a keypad relaying out, a panel growing with a
// label in it) shows every frame at that frame's size, as drawing it from scratch does: its parts
// are drawn where the frame puts them (a row inside is drawn every frame), nothing is stretched
// from a bitmap of another size (the label's text keeps its shape), and nothing is left stale.
// Whether or not its bitmap from before the resize is kept.
TEST(Redraw, ASubtreeResizedByAnAnimationIsDrawnAtEachFramesSize) {
    for (bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "a bitmap kept" : "no bitmap");
        // Its shadow inside the window: a bitmap at rest is made only there.
        ShownPanel shown({300, 240}, {40, 40, 160, 110});
        host::HeadlessHost& h = shown.h;
        auto& panel = shown.panel;
        int draws = 0;
        auto row = std::make_shared<CountingRow>(&draws);
        row->SetFrame({20, 90, 60, 12});
        panel->AddSubview(row);
        auto label = std::make_shared<ui::Label>("Note 12");
        label->SetFrame({20, 40, 120, 20});
        label->SetAlignment(ui::TextAlignment::kCenter);
        panel->AddSubview(label);
        h.RunTurn();
        h.RenderFrame();
        if (kept) {
            h.GetWindow().Damage().AddAll();
            h.RenderFrame();
            ASSERT_NE(ui::LayerCache::Shared().Find(&panel->GetLayer(), 2), nullptr);
        }
        const double grow = 1.25;
        ui::Animator::Animate(0.2, [&] {
            panel->SetFrame({50.5, 35, 160 * grow, 110 * grow});
            for (auto& v : panel->Subviews()) {
                gfx::Rect f = v->Frame();
                v->SetFrame({f.X() * grow, f.Y() * grow, f.Width() * grow, f.Height() * grow});
            }
        });
        for (int step = 0; step < 11; ++step) {
            draws = 0;
            h.Advance(1.0 / 60);
            h.RenderFrame();
            EXPECT_EQ(draws, 1) << "step " << step;
            ExpectSame(*h.Frame(), *ReferenceFrame(h), step);
        }
        for (int step = 0; step < 3; ++step) {
            h.Advance(0.1);
            h.RenderFrame();
        }
        ExpectSame(*h.Frame(), *ReferenceFrame(h), 11);
        ExpectSame(*h.Render(), *ReferenceFrame(h), 12);
    }
}

// A resizing panel holding an opaque page (which keeps its size while the panel grows) leaves the
// window's background out under the page only: drawn over magenta and over green, every pixel
// of every frame must come out the same, for a panel too large for a bitmap and a small one.
TEST(Redraw, AResizingPanelLeavesTheBackgroundOutOnlyUnderWhatItDrawsAsItIs) {
    struct Case {
        std::string name;
        gfx::Size page;  // the panel grows from this size by a sixth
    };
    for (const Case& c : {Case{"large", {600, 650}}, Case{"small", {200, 150}}}) {
        SCOPED_TRACE(c.name);
        ui::LayerCache::Shared().Clear();
        host::HeadlessHost h(host::HostOptions::Sized({720, 800}, 2));
        h.GetWindow().SetBackgroundColor(ui::Color::Rgb(200, 210, 220));
        gfx::Rect rest{20, 20, c.page.width, c.page.height};
        auto holder = std::make_shared<ui::View>(rest);
        auto page = MakePanel({0, 0, c.page.width, c.page.height});
        page->GetLayer().SetShadowOpacity(0);
        holder->AddSubview(page);
        h.GetWindow().AddSubview(holder);
        h.RunTurn();
        h.RenderFrame();
        ui::Animator::Animate(0.3, [&] {
            holder->SetFrame({20, 20, c.page.width * 7 / 6, c.page.height * 7 / 6});
        });
        for (int step = 0; step < 8; ++step) {
            h.Advance(1.0 / 60);
            h.RenderFrame();
            if (step == 0) continue;
            double width = holder->GetLayer().PresentedFrame().Width();
            ASSERT_TRUE(width > c.page.width && width < c.page.width * 7 / 6) << "step " << step;
            auto draw = [&](gfx::Color under) {
                auto bitmap = std::make_unique<gfx::Bitmap>(1440, 1600, 2);
                bitmap->Clear(under);
                gfx::Canvas canvas(*bitmap);
                h.GetWindow().GetLayer().Render(canvas);
                return bitmap;
            };
            auto overMagenta = draw(gfx::Color::Rgb(255, 0, 255)),
                 overGreen = draw(gfx::Color::Rgb(0, 255, 0));
            int differ = 0;
            for (int y = 0; y < 1600; ++y)
                for (int x = 0; x < 1440; ++x)
                    differ += overMagenta->PixelAt(x, y) != overGreen->PixelAt(x, y);
            EXPECT_EQ(differ, 0) << "step " << step;
        }
    }
}

// A fading container that draws nothing itself hands its opacity to its one layer instead of
// drawing it in a group of its own: the layer still fades as a whole (what overlaps inside it
// does not show through), with the container's and its own opacity both.
TEST(Redraw, AFadingContainerOfOneLayerFadesItAsAWhole) {
    for (double inner : {1.0, 0.5}) {
        host::HeadlessHost h(host::HostOptions::Sized({100, 100}, 2));
        h.GetWindow().SetBackgroundColor(ui::Color::WhiteColor());
        auto container = std::make_shared<ui::View>(gfx::Rect{0, 0, 100, 100});
        auto child = std::make_shared<ui::View>(gfx::Rect{10, 10, 80, 80});
        child->SetBackgroundColor(ui::Color::Rgb(0, 0, 255));
        child->SetAlpha(inner);
        auto over = std::make_shared<ui::View>(gfx::Rect{20, 20, 40, 40});
        over->SetBackgroundColor(ui::Color::Rgb(255, 0, 0));
        child->AddSubview(over);
        container->AddSubview(child);
        container->SetAlpha(0.5);
        h.GetWindow().AddSubview(container);
        h.RunTurn();
        for (int frame = 0; frame < 2; ++frame) {  // the second knows the container draws nothing
            h.GetWindow().Damage().AddAll();
            h.RenderFrame();
            uint32_t red = PixelAt(*h.Frame(), {40, 40}), blue = PixelAt(*h.Frame(), {80, 80});
            int a = static_cast<int>(std::lround(255 * (1 - 0.5 * inner)));  // white left
            EXPECT_LE(
                ChannelDistance(red, 0xff000000u | 255u << 16 | uint32_t(a) << 8 | uint32_t(a)), 1)
                << std::hex << red;
            EXPECT_LE(
                ChannelDistance(blue, 0xff000000u | uint32_t(a) << 16 | uint32_t(a) << 8 | 255u), 1)
                << std::hex << blue;
        }
    }
}

// A scroll that moves the drawn pixels instead of drawing them again: the frame must still equal
// a full render, straight or flipped, with a view drawn over the scroller and content changing
// before and after the scroll in the same frame; whether the scroller is opaque, clear over a
// plain backdrop, clear over a view behind it, or inside a parent that rounds its corners.
TEST(ScrollByCopy, FramesEqualFullRenders) {
    enum class Setting { kOpaque, kClearOverPlain, kClearOverAView, kInRoundedClip };
    for (Setting setting : {Setting::kOpaque, Setting::kClearOverPlain, Setting::kClearOverAView,
                            Setting::kInRoundedClip}) {
        for (bool flipped : {false, true}) {
            SCOPED_TRACE(flipped ? "flipped" : "straight");
            SCOPED_TRACE(static_cast<int>(setting));
            host::HeadlessHost h(host::HostOptions::Sized({300, 240}, 2));
            auto root = std::make_shared<ui::View>(gfx::Rect{0, 0, 300, 240});
            root->SetBackgroundColor(ui::Color::Rgb(233, 236, 241));
            h.GetWindow().AddSubview(root);
            std::shared_ptr<ui::View> parent = root;
            if (setting == Setting::kClearOverAView) {
                auto behind = std::make_shared<ui::View>(gfx::Rect{20, 90, 260, 30});
                behind->SetBackgroundColor(ui::Color::Rgb(30, 120, 60));
                root->AddSubview(behind);
            }
            if (setting == Setting::kInRoundedClip) {
                parent = std::make_shared<ui::View>(gfx::Rect{30, 20, 220, 200});
                parent->SetClipsToBounds(true);
                parent->GetLayer().SetCornerRadius(24);
                root->AddSubview(parent);
            }
            auto scroller = std::make_shared<ui::View>(setting == Setting::kInRoundedClip
                                                           ? gfx::Rect{0, 0, 220, 200}
                                                           : gfx::Rect{40, 30, 200, 180});
            scroller->SetClipsToBounds(true);
            if (setting == Setting::kOpaque || setting == Setting::kInRoundedClip)
                scroller->SetBackgroundColor(ui::Color::Rgb(250, 250, 250));
            scroller->GetLayer().SetScrollsByCopy(true);
            if (flipped) scroller->SetTransform(gfx::Transform::Scale(1, -1));
            parent->AddSubview(scroller);
            std::vector<std::shared_ptr<ui::View>> rows;
            for (int i = 0; i < 30; ++i) {
                auto row = std::make_shared<ui::View>(gfx::Rect{8.5, i * 23.3, 160, 19});
                row->SetBackgroundColor(ui::Color::Rgb(40 + i * 7, 200 - i * 5, 90 + i * 3));
                row->GetLayer().SetCornerRadius(5);
                auto label = std::make_shared<ui::Label>(std::to_string(i * 7919));
                label->SetFrame({4, 1, 120, 17});
                row->AddSubview(label);
                scroller->AddSubview(row);
                rows.push_back(row);
            }
            auto over = std::make_shared<ui::View>(gfx::Rect{150, 100, 120, 40});
            over->SetBackgroundColor(ui::Color::Rgb(200, 30, 60));
            over->SetAlpha(0.6);
            root->AddSubview(over);
            h.RenderFrame();
            std::mt19937 rng(11);
            auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
            double y = 0;
            for (int step = 0; step < 60; ++step) {
                if (pick(3) == 0)
                    rows[pick(30)]->SetBackgroundColor(ui::Color::Rgb(pick(256), 0, 255));
                y = std::clamp(y + (pick(2) ? 1 : -1) * (pick(40) + 0.3), 0.0, 500.0);
                scroller->SetBounds({{0, y}, scroller->Bounds().size});
                if (pick(3) == 0)
                    rows[pick(30)]->SetBackgroundColor(ui::Color::Rgb(0, pick(256), 255));
                if (pick(5) == 0) over->SetFrame(over->Frame().Offset(0, pick(2) ? 13 : -13));
                h.Advance(1.0 / 60);
                h.RenderFrame();
                ExpectSame(*h.Frame(), *h.Render(), step,
                           setting == Setting::kInRoundedClip ? 16 : 3);
                if (HasFailure()) return;
            }
        }
    }
}

// A table in a popover: the scroller fills a parent that rounds its corners. A scroll step moves
// the pixels drawn and draws only the band that came into view and the corners the clip cuts
// (where they are and where the move took them): the rows in between are not drawn again, and
// the frame equals a full render.
TEST(ScrollByCopy, InARoundedClipDrawsOnlyTheBandAndTheCorners) {
    host::HeadlessHost h(host::HostOptions::Sized({300, 440}, 2));
    auto root = std::make_shared<ui::View>(gfx::Rect{0, 0, 300, 440});
    root->SetBackgroundColor(ui::Color::Rgb(233, 236, 241));
    h.GetWindow().AddSubview(root);
    auto clip = std::make_shared<ui::View>(gfx::Rect{30, 20, 220, 400});
    clip->SetClipsToBounds(true);
    clip->GetLayer().SetCornerRadius(13);
    root->AddSubview(clip);
    auto scroller = std::make_shared<ui::View>(gfx::Rect{0, 0, 220, 400});
    scroller->SetClipsToBounds(true);
    scroller->SetBackgroundColor(ui::Color::Rgb(250, 250, 250));
    scroller->GetLayer().SetScrollsByCopy(true);
    clip->AddSubview(scroller);
    int draws = 0;
    for (int i = 0; i < 60; ++i) scroller->AddSubview(std::make_shared<CountingRow>(&draws));
    for (int i = 0; i < 60; ++i) scroller->Subviews()[i]->SetFrame({0, i * 20.0, 220, 20});
    h.RenderFrame();
    for (int step = 0; step < 10; ++step) {
        draws = 0;
        scroller->SetBounds({{0, 16.0 * (step + 1)}, scroller->Bounds().size});
        h.RenderFrame();
        // 20 rows show; the band of 16 points and the corners touch at most 5 of them.
        EXPECT_LE(draws, 5) << "step " << step;
        ExpectSame(*h.Frame(), *h.Render(), step);
    }
}

// A page dragged by hand inside a rounded, clipping strip, by whole pixels and out past the
// window's edge: it is composited from one bitmap made whole, not drawn again (nor a bitmap cut
// at the edge made again) every frame. Every frame equals a full render, and so does the one
// after the drag lets go.
TEST(Redraw, ADraggedSubtreeIsCompositedFromOneWholeBitmap) {
    ui::LayerCache::Shared().Clear();
    host::HeadlessHost h(host::HostOptions::Sized({300, 220}, 2));
    h.GetWindow().SetBackgroundColor(ui::Color::WhiteColor());
    auto strip = std::make_shared<ui::View>(gfx::Rect{4, 10, 200, 180});
    strip->SetClipsToBounds(true);
    strip->GetLayer().SetCornerRadius(12);
    strip->SetBackgroundColor(ui::Color::Rgb(233, 236, 241));
    h.GetWindow().AddSubview(strip);
    auto page = std::make_shared<ui::View>(gfx::Rect{0, 0, 200, 180});
    page->SetBackgroundColor(ui::Color::Rgb(250, 246, 232));
    strip->AddSubview(page);
    int draws = 0;
    for (int i = 0; i < 5; ++i) {
        auto line = std::make_shared<CountingRow>(&draws);
        line->SetFrame({10, 10.0 + 30 * i, 180, 12});
        page->AddSubview(line);
    }
    h.RunTurn();
    h.RenderFrame();
    page->GetLayer().SetDragged(true);
    for (int step = 0; step < 8; ++step) {
        draws = 0;
        page->SetFrame(page->Frame().Offset(-6.5, 0));  // 13 pixels
        h.RenderFrame();
        // The first frame makes the bitmap.
        if (step > 0) {
            EXPECT_EQ(draws, 0) << "step " << step;
        }
        ExpectSame(*h.Frame(), *ReferenceFrame(h), step);
    }
    ASSERT_NE(ui::LayerCache::Shared().Find(&page->GetLayer(), 2), nullptr);
    page->GetLayer().SetDragged(false);
    h.RenderFrame();
    ExpectSame(*h.Frame(), *ReferenceFrame(h), 8);
    ExpectSame(*h.Render(), *ReferenceFrame(h), 9);
}

}  // namespace

// Keys on a scrolled panel, at fractions of a pixel, that ask for their bitmaps at idle (as an
// application's keypad does); one of them hidden, and a small view that can animate on its own.
struct IdleKeys {
    IdleKeys() : h(host::HostOptions::Sized({420, 300}, 2)) {
        ui::LayerCache::Shared().Clear();
        h.GetWindow().SetBackgroundColor(ui::Color::WhiteColor());
        panel = std::make_shared<ui::View>(gfx::Rect{10.25, 12, 400, 280});
        panel->SetBackgroundColor(ui::Color::Rgb(233, 236, 241));
        panel->GetLayer().SetBoundsOrigin({0, 3.3});
        h.GetWindow().AddSubview(panel);
        for (int i = 0; i < 6; ++i) {
            keys.push_back(testing_keypad::MakeKey(
                {20.0 + (i % 3) * 125.3, 20.0 + (i / 3) * 110, 100, 62.5}, std::to_string(i)));
            keys.back().button->GetLayer().SetCachedAtIdle(true);
            panel->AddSubview(keys.back().button);
        }
        keys[4].button->SetHidden(true);
        spinner = std::make_shared<ui::View>(gfx::Rect{400, 280, 10, 10});
        spinner->SetBackgroundColor(ui::Color::Rgb(200, 30, 30));
        h.GetWindow().AddSubview(spinner);
        h.RunTurn();
    }
    const ui::LayerCache::Entry* BitmapOf(size_t i) const {
        return ui::LayerCache::Shared().Peek(&keys[i].button->GetLayer(), 2);
    }
    int Idle() {
        int turns = 1;
        while (h.IdleTurn()) ++turns;
        return turns;
    }

    host::HeadlessHost h;
    std::shared_ptr<ui::View> panel, spinner;
    std::vector<testing_keypad::Key> keys;
};

// Bitmaps asked for at idle are made in idle turns only: not in a frame, not while something
// waits to be drawn or animates. Then every shown key has one, good for its look and made at the
// sub-pixel phase a frame draws it at (a redraw of the keys composites them as they are and
// equals a full render); idle work draws nothing into the frame.
TEST(Redraw, BitmapsAskedForAtIdleAreMadeBetweenFrames) {
    IdleKeys k;
    ui::LayerCache& cache = ui::LayerCache::Shared();
    EXPECT_FALSE(k.h.IdleTurn());  // nothing drawn yet
    k.h.RenderFrame();
    // A first drawing makes no bitmap of its own.
    for (size_t i = 0; i < k.keys.size(); ++i) EXPECT_EQ(k.BitmapOf(i), nullptr) << "key " << i;
    size_t entries = cache.Size();
    k.spinner->SetBackgroundColor(ui::Color::Rgb(30, 30, 200));
    EXPECT_FALSE(k.h.IdleTurn());  // damage waits
    EXPECT_EQ(cache.Size(), entries);
    k.h.RenderFrame();
    ui::Animator::Animate(0.2, [&] { k.spinner->SetAlpha(0.5); });
    k.h.Advance(1.0 / 60);
    k.h.RenderFrame();
    entries = cache.Size();
    EXPECT_FALSE(k.h.IdleTurn());  // an animation runs
    EXPECT_EQ(cache.Size(), entries);
    k.h.Advance(0.3);
    k.h.RenderFrame();

    k.Idle();
    EXPECT_TRUE(k.h.RenderFrame().empty());
    EXPECT_EQ(k.BitmapOf(4), nullptr);  // hidden
    std::vector<cairo_surface_t*> made;
    for (size_t i = 0; i < k.keys.size(); ++i) {
        if (i == 4) continue;
        const auto* entry = k.BitmapOf(i);
        ASSERT_NE(entry, nullptr) << "key " << i;
        EXPECT_EQ(entry->version, k.keys[i].button->GetLayer().LookVersion()) << "key " << i;
        made.push_back(entry->surface);
    }
    EXPECT_FALSE(k.h.IdleTurn());  // all done

    // The panel redrawn: each key is composited from the bitmap made at idle, not drawn again,
    // and shows as drawn (where their soft shadows overlap, keys composited one by one round
    // a few levels apart from keys drawn together: compared with a full render, which composites
    // them too).
    k.panel->GetLayer().SetNeedsDisplay(k.panel->Bounds());
    k.h.RenderFrame();
    ExpectSame(*k.h.Frame(), *k.h.Render(), 0);
    auto reference = ReferenceFrame(k.h);
    for (size_t i = 0; i < k.keys.size(); ++i) {
        gfx::Point p =
            k.keys[i].button->ConvertRectTo(k.keys[i].button->Bounds(), &k.h.GetWindow()).origin +
            gfx::Point{8, 31};  // the face, off the title
        EXPECT_LE(ChannelDistance(PixelAt(*k.h.Frame(), p), PixelAt(*reference, p)), 1)
            << "key " << i;
    }
    for (size_t i = 0, m = 0; i < k.keys.size(); ++i)
        if (i != 4) {
            EXPECT_EQ(k.BitmapOf(i)->surface, made[m++]) << "key " << i;
        }
}

// Keys faded by an animation are composited from the bitmaps made at idle; moved by fractions of
// a pixel, they are drawn where they are (the bitmaps stay for when they rest). Every frame
// equals the window drawn without bitmaps. A key whose look changes (pressed) has its bitmap made
// again at a later idle.
TEST(Redraw, AnAnimationFadesKeysFromTheBitmapsMadeAtIdle) {
    IdleKeys k;
    k.h.RenderFrame();
    k.Idle();
    std::vector<cairo_surface_t*> made;
    for (size_t i = 0; i < k.keys.size(); ++i)
        made.push_back(i == 4 ? nullptr : k.BitmapOf(i)->surface);
    for (bool move : {false, true}) {
        ui::Animator::Animate(0.2, [&] {
            for (auto& key : k.keys) {
                if (move) key.button->SetFrame(key.button->Frame().Offset(7.3, 11.6));
                key.button->SetAlpha(move ? 1 : 0.6);
            }
        });
        for (int step = 0; step < 6; ++step) {
            k.h.Advance(1.0 / 60);
            k.h.RenderFrame();
            for (size_t i = 0; i < k.keys.size(); ++i)
                if (i != 4) {
                    EXPECT_EQ(k.BitmapOf(i)->surface, made[i]) << "step " << step << " key " << i;
                }
            if (move) {
                ExpectSame(*k.h.Frame(), *ReferenceFrame(k.h), step);
            } else {
                ExpectSame(*k.h.Frame(), *ReferenceFrame(k.h), step, 6, 12000);
            }
        }
        k.h.Advance(0.3);
        k.h.RenderFrame();
        // Faded at rest, still from their bitmaps.
        ExpectSame(*k.h.Frame(), *ReferenceFrame(k.h), 6, move ? 3 : 6, move ? 64 : 12000);
    }

    k.Idle();
    testing_keypad::Keypad::Press(k.keys[0], true);
    k.h.Advance(0.3);
    k.h.RenderFrame();
    const ui::Layer& pressed = k.keys[0].button->GetLayer();
    ASSERT_NE(k.BitmapOf(0), nullptr);
    EXPECT_NE(k.BitmapOf(0)->version, pressed.LookVersion());
    k.Idle();
    ASSERT_NE(k.BitmapOf(0), nullptr);
    EXPECT_EQ(k.BitmapOf(0)->version, pressed.LookVersion());
    k.panel->GetLayer().SetNeedsDisplay(k.panel->Bounds());
    k.h.RenderFrame();
    ExpectSame(*k.h.Frame(), *k.h.Render(), 7);
}

// Idle work only takes room the layer cache has free: it never pushes out a bitmap frames use,
// and with no room left it ends instead of coming back.
TEST(Redraw, BitmapsMadeAtIdleOnlyTakeFreeRoom) {
    ui::LayerCache& cache = ui::LayerCache::Shared();
    size_t budget = cache.Budget();
    IdleKeys k;
    k.h.RenderFrame();
    k.h.Render();  // the panel's second drawing at one look makes its bitmap
    ASSERT_NE(cache.Peek(&k.panel->GetLayer(), 2), nullptr);
    // Room for two keys' bitmaps and a half.
    gfx::Rect e = k.keys[0].button->GetLayer().VisualExtent();
    double key = (e.Width() * 2 + 2) * (e.Height() * 2 + 2) * 4;
    cache.SetBudget(cache.Bytes() + static_cast<size_t>(2.5 * key));
    k.Idle();
    EXPECT_NE(cache.Peek(&k.panel->GetLayer(), 2), nullptr);
    EXPECT_LE(cache.Bytes(), cache.Budget());
    int made = 0;
    for (size_t i = 0; i < k.keys.size(); ++i) made += k.BitmapOf(i) != nullptr;
    EXPECT_EQ(made, 2);
    EXPECT_FALSE(k.h.IdleTurn());
    cache.SetBudget(budget);
}

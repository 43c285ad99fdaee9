/*
 * Exercises the offscreen host: small view trees are rendered to a bitmap and judged by single
 * pixels, touches and wheel steps are recorded by a view, device options are parsed, and Settle is
 * checked against work on another thread. Each test that needs a host builds its own, but the main
 * queue is reached through one shared accessor, so a test that posts blocks has to see them run
 * before the locals they refer to go away.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/core/MainQueue.h"

#include "platform/host/HeadlessHost.h"
#include "platform/host/HostOptions.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ShapeLayer.h"

namespace {

// A raised key: a rounded face with a dark shadow below-right and a light one above-left.
std::shared_ptr<ui::View> MakeKey(gfx::Rect frame) {
    // With a width of 80 the corner radius is 16, the shadows are offset by 4 and -4 points, and
    // their radius is about 3.5.
    auto key = std::make_shared<ui::View>(frame);
    double w = frame.Width();
    gfx::Path face = gfx::Path::FromRoundedRect({0, 0, w, frame.Height()}, w / 5);
    for (auto [offset, color] : {std::pair{w / 20, gfx::Color::Rgb(120, 130, 150)},
                                 std::pair{-w / 20, gfx::Color::White(1)}}) {
        auto shadow = std::make_shared<ui::Layer>();
        shadow->SetFrame({0, 0, w, frame.Height()});
        shadow->SetShadowPath(face);
        shadow->SetShadowOffset({offset, offset});
        shadow->SetShadowRadius(w / 22.75);
        shadow->SetShadowColor(color);
        shadow->SetShadowOpacity(1);
        // Both go in at index 0, so the light shadow, inserted second, comes before the dark one;
        // the face is added after the loop and follows both.
        key->GetLayer().InsertSublayer(shadow, 0);
    }
    auto faceLayer = std::make_shared<ui::ShapeLayer>();
    faceLayer->SetFrame({0, 0, w, frame.Height()});
    faceLayer->SetPath(face);
    faceLayer->SetFillColor(gfx::Color::Rgb(230, 233, 240));
    key->GetLayer().AddSublayer(faceLayer);
    return key;
}

TEST(HeadlessHost, RendersShadowsAndTintedSymbolsAtScale) {
    host::HeadlessHost h(host::HostOptions::Sized({200, 120}, 2));
    auto root = std::make_shared<ui::View>(gfx::Rect{0, 0, 200, 120});
    root->SetBackgroundColor(ui::Color(gfx::Color::Rgb(230, 233, 240)));
    h.GetWindow().AddSubview(root);
    root->AddSubview(MakeKey({20, 20, 80, 80}));
    auto symbol = std::make_shared<ui::ImageView>(ui::ImageCatalog::Named("Symbols/xmark"));
    ASSERT_TRUE(symbol->Image());
    symbol->SetFrame({120, 30, 60, 60});
    symbol->SetContentMode(ui::ContentMode::kScaleAspectFit);
    symbol->SetTintColor(ui::Color(gfx::Color::Rgb(255, 0, 0)));
    root->AddSubview(symbol);

    auto bmp = h.Render();
    ASSERT_EQ(bmp->PixelWidth(), 400);
    // Takes points and reads pixels: at scale 2, (60, 104) reads pixel (120, 208). The key spans
    // 20 to 100 both ways, so that is 4 points below its edge.
    auto px = [&](double x, double y) { return bmp->PixelAt(int(x * 2), int(y * 2)); };
    gfx::Color bg = px(5, 5);
    gfx::Color below = px(60, 104);  // just below the key: dark shadow
    gfx::Color above = px(40, 17);   // just above-left: light shadow
    gfx::Color face = px(60, 60);
    EXPECT_LT(below.r, bg.r - 0.05);
    EXPECT_GT(above.r, bg.r + 0.02);
    // The face has the root's own colour, so only the shadows set the key off.
    EXPECT_NEAR(face.r, bg.r, 0.01);
    // The symbol's diagonal is red, its corners stay background.
    gfx::Color centre = px(150, 60);
    EXPECT_GT(centre.r, 0.9);
    // Red alone can't tell the symbol from the background, whose red is 230/255, about 0.902; the
    // low green does.
    EXPECT_LT(centre.g, 0.2);
    EXPECT_NEAR(px(122, 32).g, bg.g, 0.02);

    std::string path = (std::filesystem::temp_directory_path() / "tallivo_headless.png").string();
    ASSERT_TRUE(h.WritePng(path));
    auto back = gfx::Bitmap::ReadPng(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Scale(), 2);
    std::filesystem::remove(path);
}

TEST(HeadlessHost, HiddenAndFlippedLayersDraw) {
    host::HeadlessHost h(host::HostOptions::Sized({100, 100}));
    auto top = std::make_shared<ui::View>(gfx::Rect{0, 0, 100, 20});  // red strip at the top…
    top->SetBackgroundColor(ui::Color(gfx::Color::Rgb(255, 0, 0)));
    auto box = std::make_shared<ui::View>(gfx::Rect{0, 0, 100, 100});
    box->AddSubview(top);
    // The flip maps y to 100 - y, so the strip from 0 to 20 is drawn from 80 to 100, and row 95
    // falls inside it.
    box->SetTransform(gfx::Transform::Scale(1, -1));  // …drawn at the bottom
    h.GetWindow().AddSubview(box);
    auto bmp = h.Render();
    EXPECT_GT(bmp->PixelAt(50, 95).r, 0.9);
    // The strip and the white window both have full red, so green is what separates them.
    EXPECT_LT(bmp->PixelAt(50, 95).g, 0.1);
    EXPECT_GT(bmp->PixelAt(50, 5).g, 0.9);  // window background (white)
    top->SetHidden(true);
    bmp = h.Render();
    EXPECT_GT(bmp->PixelAt(50, 95).g, 0.9);
}

class InputView : public ui::View {
  public:
    using ui::View::View;
    void TouchesBegan(const ui::TouchSet& t, const ui::Event& e) override {
        // Only the first touch of each call is recorded. The count below is overwritten, so it
        // holds the number of touches at the latest press.
        types.push_back(t[0]->GetType());
        touchesOnScreen = e.allTouches.size();
    }
    void ScrollWheel(double dx, double dy) override { scrolled += dy + dx; }
    std::vector<ui::Touch::Type> types;
    size_t touchesOnScreen = 0;
    double scrolled = 0;
};

TEST(HeadlessHost, MouseIsATouchAndFingersAddUp) {
    host::HeadlessHost h(host::HostOptions::Sized({100, 100}));
    auto v = std::make_shared<InputView>(gfx::Rect{0, 0, 100, 100});
    v->SetMultipleTouchEnabled(true);
    h.GetWindow().AddSubview(v);
    h.MouseDown({10, 10});
    h.MouseUp({10, 10});
    // The mouse is already up, so the two fingers make 2 touches on screen, not 3. The last
    // argument pairs each finger's press with its release.
    h.TouchDown({20, 20}, 1);
    h.TouchDown({40, 40}, 2);  // a second finger while the first is down
    EXPECT_EQ(v->types,
              (std::vector<ui::Touch::Type>{ui::Touch::Type::kMouse, ui::Touch::Type::kDirect,
                                            ui::Touch::Type::kDirect}));
    EXPECT_EQ(v->touchesOnScreen, 2u);
    h.TouchUp({20, 20}, 1);
    h.TouchUp({40, 40}, 2);
    h.Wheel({50, 50}, 0, 0.5);  // notches: 40 points each
    // Half a notch times 40 points is 20.
    EXPECT_EQ(v->scrolled, 20);
}

TEST(HostOptions, ParsesDeviceArguments) {
    host::HostOptions o;
    std::vector<std::string> args = {"--size",      "390x844",   "--idiom", "phone",
                                     "--safe-area", "47,0,34,0", "--scale", "3",
                                     "--style",     "dark",      "keep"};
    std::string error;
    ASSERT_TRUE(o.ParseArguments(args, &error)) << error;
    EXPECT_EQ(o.size, (gfx::Size{390, 844}));
    EXPECT_EQ(o.idiom, ui::Idiom::kPhone);
    EXPECT_EQ(o.safeArea.bottom, 34);
    EXPECT_EQ(o.scale, 3);
    EXPECT_EQ(o.style, ui::InterfaceStyle::kDark);
    // Recognised options and their values are taken out of args; the rest stays for the caller.
    EXPECT_EQ(args, std::vector<std::string>{"keep"});
    // In turn: no height, a zero width, not a number, an unknown idiom, too few insets, a negative
    // inset, and an option without its value.
    for (auto bad : std::vector<std::vector<std::string>>{{"--size", "12"},
                                                          {"--size", "0x5"},
                                                          {"--scale", "abc"},
                                                          {"--idiom", "watch"},
                                                          {"--safe-area", "1,2,3"},
                                                          {"--safe-area", "1,2,3,-4"},
                                                          {"--style"}}) {
        EXPECT_FALSE(o.ParseArguments(bad, &error)) << bad[0];
    }
}

TEST(HeadlessHost, SettleWaitsForBackgroundWorkWithoutMovingTheClock) {
    host::HeadlessHost h(host::HostOptions::Sized({100, 100}));
    auto& queue = core::MainQueue::Main();
    const double start = h.Now();
    std::vector<int> ran;
    // A worker that finishes in real time and posts a completion that posts one more block.
    std::thread worker([&queue, &ran, work = queue.BeginBackgroundWork()]() mutable {
        // The hold was taken in the capture list, on the test's own thread, so it exists before
        // Settle is called.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        queue.Async([&queue, &ran] {
            ran.push_back(1);
            queue.Async([&ran] { ran.push_back(2); });
        });
        // Released only after the block is posted. The other way round, Settle could find no work
        // and an empty queue in between and return before ran is filled.
        work.reset();
    });
    bool timerRan = false;
    queue.AsyncAfter(1.0, [&] { timerRan = true; });  // not due: Settle leaves it
    EXPECT_TRUE(h.Settle(10));
    worker.join();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_FALSE(timerRan);
    EXPECT_EQ(h.Now(), start);
    EXPECT_FALSE(queue.HasBackgroundWork());

    // Work that never ends: the limit ends the wait.
    auto held = queue.BeginBackgroundWork();
    auto copy = held;
    held.reset();
    EXPECT_TRUE(queue.HasBackgroundWork());  // a copy still holds it
    auto before = std::chrono::steady_clock::now();
    // The limit counts real time: 0.05 seconds, hence the 50 milliseconds below.
    EXPECT_FALSE(h.Settle(0.05));
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(50));
    copy.reset();
    EXPECT_TRUE(h.Settle(1));
    // Moving the host's clock on by a second makes the timer due, and its block runs while
    // timerRan, which it refers to, still exists.
    h.Advance(1.0);
    EXPECT_TRUE(timerRan);
}

}  // namespace

// The animations a user sees most, frame by frame in the whole application: the pad opening, the
// scientific keys toggled, the pad's colour popover and a page switch. Every frame the window
// draws (its damage only, bitmaps of the layer cache, bands on every core) shows the layout of
// its moment as drawing the whole window from scratch does: no part stretched, squeezed or left
// where it was. And the window drawn in bands on eight threads is the one drawn on one.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "app/layout/Layout.h"
#include "app/layout/LayoutSwitcher.h"
#include "app/screens/BuilderMain.h"
#include "platform/render/WorkerPool.h"
#include "tests/app/AppFixture.h"
#include "tests/platform/host/FrameCompare.h"

namespace {

using layout::Layout;
using layout::LProp;

constexpr double kFrame = 1.0 / 60;

class AnimationFrames : public apptest::AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        Launch();
        RunAll({"setdefault ScribblePadTutorialShown \"1.0\"", "wait 1"});
        SetPad("closed");
        // Without the resources (the binary run outside ctest) every frame is blank and equal.
        ASSERT_GT(DistinctColours(*frametest::FromScratch(*host_)), 64)
            << "the window draws next to nothing: are the resources found?";
    }
    static int DistinctColours(const gfx::Bitmap& b) {
        const auto* pixels =
            reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(b.Surface()));
        const int stride = cairo_image_surface_get_stride(b.Surface()) / 4;
        std::set<uint32_t> colours;
        for (int y = 0; y < b.PixelHeight(); y += 4)
            for (int x = 0; x < b.PixelWidth(); x += 4) colours.insert(pixels[y * stride + x]);
        return static_cast<int>(colours.size());
    }
    void TearDown() override {
        gfx::WorkerPool::Shared().SetThreads(
            static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
        AppFixture::TearDown();
    }
    void SetPad(const char* state) {
        Layout::Target()->Set(LProp::kScribblePad, state);
        layout::LayoutSwitcher::Relayout(std::nullopt, false, true);
        Settle();
    }
    // Past any animation, drawn at rest.
    void Settle() {
        host_->RunTurn();
        host_->Advance(1);
        host_->RenderFrame();
    }
    // The next frame as the window draws it, against the moment drawn from scratch: off by at
    // most a few units on a few hundred pixels (a subtree composited from its bitmap, faded as
    // a whole, rounds its layers in another order than drawing them one by one; an image scaled
    // with filtering samples a band's first row a unit apart). A stretched, squeezed or stale
    // part is off by tens to hundreds of units on thousands. Every fourth frame, drawn in bands
    // on eight threads and on one: the same.
    void ExpectFrame(const std::string& what, int frame) {
        SCOPED_TRACE(what + ", frame " + std::to_string(frame));
        host_->RenderFrame();
        auto scratch = frametest::FromScratch(*host_);
        frametest::Difference d = frametest::Compare(*host_->Frame(), *scratch);
        EXPECT_LE(d.worst, 8) << "at pixel " << d.atX << "," << d.atY;
        EXPECT_LE(d.over1, 256);
        if (frame % 4 != 0) return;
        gfx::WorkerPool::Shared().SetThreads(8);
        auto eight = frametest::FromScratch(*host_, true);
        gfx::WorkerPool::Shared().SetThreads(1);
        auto one = frametest::FromScratch(*host_, true);
        frametest::Difference threads = frametest::Compare(*eight, *one);
        EXPECT_EQ(threads.worst, 0) << "at pixel " << threads.atX << "," << threads.atY;
        gfx::WorkerPool::Shared().SetThreads(8);
    }
    // `frames` frames, 1/60 s apart, each after `step`.
    template <typename F>
    void ExpectFrames(const std::string& what, int frames, F&& step) {
        for (int i = 0; i < frames; ++i) {
            step(i);
            ExpectFrame(what, i);
        }
    }
    void ExpectAnimation(const std::string& what, int frames = 24) {
        ExpectFrame(what, 0);
        ExpectFrames(what, frames, [&](int) { host_->Advance(kFrame); });
    }
    gfx::Point Centre(const std::string& id) { return FrameOf(id).Center(); }
};

TEST_F(AnimationFrames, PadOpeningAndKeypadToggleShowEachFramesLayout) {
    layout::BuilderMain::ShowScribblePad();
    host_->RunTurn();
    ExpectAnimation("pad opening");
    Settle();
    for (const char* keys : {"withScience", "noScience"}) {
        Layout::Target()->Set(LProp::kVarCalc, keys);
        layout::LayoutSwitcher::Relayout(std::nullopt, true, true);
        host_->RunTurn();
        ExpectAnimation(std::string("keypad toggle to ") + keys);
        Settle();
    }
}

TEST_F(AnimationFrames, ColourPopoverAndPageSwitchShowEachFramesLayout) {
    SetPad("open");
    host_->Tap(Centre("scribblepad.tool.color"));
    ExpectAnimation("colour popover");
    RunAll({"key escape", "wait 1"});
    Settle();
    // Two fingers pull a new note in past the last page, then back to the first.
    for (double dx : {-1.0, 1.0}) {
        gfx::Point c = Centre("scribblepad.pages");
        host_->TouchDown({c.x, c.y - 10}, 1);
        host_->TouchDown({c.x, c.y + 10}, 2);
        ExpectFrames("page drag", 18, [&](int i) {
            host_->Advance(kFrame);
            double x = c.x + dx * (12 + 340.0 * (i + 1) / 18);
            host_->TouchMove({x, c.y - 10}, 1);
            host_->TouchMove({x, c.y + 10}, 2);
        });
        double x = c.x + dx * 352;
        host_->TouchUp({x, c.y - 10}, 1);
        host_->TouchUp({x, c.y + 10}, 2);
        ExpectAnimation("page slide");
        Settle();
    }
}

}  // namespace

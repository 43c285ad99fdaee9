// The animations a user sees most, frame by frame in the whole application: the pad opening, the
// scientific keys toggled, the pad's colour popover and a page switch. Every frame the window
// draws (its damage only, bitmaps of the layer cache, bands on every core) shows the layout of
// its moment as drawing the whole window from scratch does: no part stretched, squeezed or left
// where it was. And the window drawn in bands on eight threads is the one drawn on one. A frame
// equal to its moment drawn from scratch can still start wrong: the keys of a keypad toggle move
// on from the last still frame, and never overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/controls/CalcButton.h"
#include "app/layout/Layout.h"
#include "app/layout/LayoutSwitcher.h"
#include "app/screens/BuilderMain.h"
#include "platform/render/WorkerPool.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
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

// Where a layer shows at the moment drawn (presented frames, transforms and the rectangles masks
// cut to, up to the window), in window points; nothing when it or a layer around it is hidden.
std::optional<gfx::Rect> Shown(const ui::Layer& shown) {
    const ui::Layer* layer = &shown;
    gfx::Rect r{{0, 0}, layer->PresentedFrame().size};
    for (; layer; layer = layer->Superlayer().get()) {
        if (layer->IsHidden() || layer->PresentedOpacity() <= 0.001) return std::nullopt;
        if (!layer->Superlayer()) break;
        if (auto mask = std::dynamic_pointer_cast<ui::ShapeLayer>(layer->Mask())) {
            const gfx::Rect m = mask->ShownPath().Bounds();
            const gfx::Point at = mask->PresentedFrame().origin;
            r = r.Intersection({m.MinX() + at.x, m.MinY() + at.y, m.Width(), m.Height()});
        }
        const gfx::Rect f = layer->PresentedFrame();
        const gfx::Transform t = layer->PresentedTransform();
        const gfx::Point o = layer->PresentedBoundsOrigin();
        auto map = [&](gfx::Point p) {
            gfx::Point q = t.Apply({p.x - o.x - f.Width() / 2, p.y - o.y - f.Height() / 2});
            return gfx::Point{f.MidX() + q.x, f.MidY() + q.y};
        };
        const gfx::Point a = map(r.origin), b = map({r.MaxX(), r.MaxY()});
        r = {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    }
    return r;
}

using KeyFrames = std::map<std::string, gfx::Rect>;

// Every key of the three keypads that shows, by its identifier, with where its face shows (a
// layer of its own, laid out with the key; the angle switch as a whole).
KeyFrames ShownKeys(const ui::View& window) {
    KeyFrames out;
    std::function<void(const ui::View&)> walk = [&](const ui::View& v) {
        const std::string& id = v.AccessibilityIdentifier();
        if (id.rfind("key.base.", 0) == 0 || id.rfind("key.ex.", 0) == 0 ||
            id.rfind("key.sci.", 0) == 0) {
            const auto* key = dynamic_cast<const controls::CalcButton*>(&v);
            const ui::Layer& face = key && key->shapeLayer ? *key->shapeLayer : v.GetLayer();
            if (auto r = Shown(face); r && r->Width() > 0.5 && r->Height() > 0.5) out[id] = *r;
        }
        for (const auto& s : v.Subviews()) walk(*s);
    };
    walk(window);
    return out;
}

// Whether two rectangles are the same to half a point.
bool Close(const gfx::Rect& a, const gfx::Rect& b) {
    return std::abs(a.MinX() - b.MinX()) < 0.5 && std::abs(a.MinY() - b.MinY()) < 0.5 &&
           std::abs(a.MaxX() - b.MaxX()) < 0.5 && std::abs(a.MaxY() - b.MaxY()) < 0.5;
}

// Around one switch of the keypad: the keys still before it, in every frame of its animation (the
// first drawn at its start) and still after it. The first frame is the last still one: no key
// jumps, none pops in. From frame to frame every edge of a key moves at most a step, and a key
// comes or goes out of or into a line on its edge, in a step too. No two keys overlap in any
// frame.
void ExpectKeysMoveOn(const KeyFrames& before, const std::vector<KeyFrames>& frames,
                      const KeyFrames& after) {
    constexpr double kStep = 80;
    ASSERT_FALSE(frames.empty());
    for (const auto& [id, r] : before) {
        auto it = frames[0].find(id);
        if (it == frames[0].end()) {
            ADD_FAILURE() << id << " is gone in the first frame";
        } else {
            EXPECT_TRUE(Close(it->second, r)) << id << " jumps in the first frame";
        }
    }
    for (const auto& [id, r] : frames[0]) {
        if (!before.count(id)) ADD_FAILURE() << id << " pops in in the first frame";
    }
    auto line = [](const gfx::Rect& r) { return std::min(r.Width(), r.Height()); };
    std::vector<const KeyFrames*> all = {&before};
    for (const auto& f : frames) all.push_back(&f);
    all.push_back(&after);
    for (size_t i = 1; i < all.size(); ++i) {
        const KeyFrames &prev = *all[i - 1], &cur = *all[i];
        for (const auto& [id, r] : cur) {
            auto p = prev.find(id);
            if (p == prev.end()) {
                EXPECT_LE(line(r), kStep) << id << " pops in in frame " << i - 1;
                continue;
            }
            const gfx::Rect& q = p->second;
            const double step =
                std::max({std::abs(r.MinX() - q.MinX()), std::abs(r.MaxX() - q.MaxX()),
                          std::abs(r.MinY() - q.MinY()), std::abs(r.MaxY() - q.MaxY())});
            EXPECT_LE(step, kStep) << id << " jumps in frame " << i - 1;
        }
        for (const auto& [id, q] : prev) {
            if (!cur.count(id)) {
                EXPECT_LE(line(q), kStep) << id << " vanishes in frame " << i - 1;
            }
        }
    }
    for (size_t i = 0; i < frames.size(); ++i) {
        for (const auto& [id, r] : frames[i]) {
            for (const auto& [other, o] : frames[i]) {
                if (other <= id) continue;
                const gfx::Rect x = r.Intersection(o);
                EXPECT_FALSE(x.Width() > 0.5 && x.Height() > 0.5)
                    << id << " overlaps " << other << " in frame " << i;
            }
        }
    }
}

// The keys still, `change` run, and the keys in each frame of the animation and after it.
template <typename F>
void ExpectSwitchMovesOn(host::HeadlessHost& host, F&& change) {
    const KeyFrames before = ShownKeys(host.GetWindow());
    change();
    std::vector<KeyFrames> frames;
    for (int i = 0; i < 20; ++i) {
        if (i > 0) host.Advance(kFrame);
        host.RunTurn();
        frames.push_back(ShownKeys(host.GetWindow()));
    }
    host.Advance(1);
    host.RunTurn();
    ExpectKeysMoveOn(before, frames, ShownKeys(host.GetWindow()));
}

// The scientific keys turned on and off: with the top bar's toggle on a tablet, beside the basic
// keys and above them (the pad open); by turning a phone to landscape and back.
TEST_F(AnimationFrames, TheKeypadToggleMovesOnFromTheLastStillFrameWithKeysApart) {
    for (const char* pad : {"closed", "open"}) {
        SetPad(pad);
        for (int toggle = 0; toggle < 4; ++toggle) {
            SCOPED_TRACE(std::string("tablet, pad ") + pad + ", scientific keys " +
                         Layout::Target()->Get(LProp::kVarCalc) + ", toggled");
            ExpectSwitchMovesOn(*host_, [&] { host_->Tap(Centre("topbar.science")); });
        }
    }
    Quit();
    Launch(apptest::Phone());
    Run("wait 1");
    for (int turn = 0; turn < 4; ++turn) {
        const bool landscape = turn % 2 == 0;
        SCOPED_TRACE(landscape ? "phone turned to landscape" : "phone turned to portrait");
        ExpectSwitchMovesOn(*host_, [&] {
            host_->Resize(landscape ? gfx::Size{844, 390} : gfx::Size{390, 844});
        });
        EXPECT_EQ(Layout::Applied()->Get(LProp::kVarCalc), landscape ? "withScience" : "noScience");
    }
}

}  // namespace

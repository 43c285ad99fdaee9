#include "platform/ink/CanvasView.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <utility>

#include "platform/host/HeadlessHost.h"
#include "platform/ink/DrawingRenderer.h"
#include "tests/support/HandwritingPage.h"

namespace ink {
namespace {

struct Counter : CanvasViewDelegate {
    void CanvasViewDrawingDidChange(CanvasView&) override { ++changes; }
    int changes = 0;
};

// A 400 × 400 canvas filling the window at zoom 2 over 400 × 4000 of content.
class CanvasViewTest : public ::testing::Test {
  protected:
    CanvasViewTest() : host(host::HostOptions::Sized({400, 400})) {
        canvas = ui::View::Make<CanvasView>(gfx::Rect{0, 0, 400, 400});
        canvas->SetContentSize({400, 4000});
        canvas->SetMaximumZoomScale(2);
        canvas->SetZoomScale(2);
        canvas->SetDelegate(counter);
        host.GetWindow().AddSubview(canvas);
        host.RunTurn();
    }
    // A drag of `type` from (100, 100) to (100, 300) in ten steps over 0.5 s.
    void Drag(ui::Touch::Type type, long id = 1) {
        host.TouchDown({100, 100}, id, type);
        for (int i = 1; i <= 10; ++i) {
            host.Advance(0.05);
            host.TouchMove({100, 100 + 20.0 * i}, id);
        }
        host.TouchUp({100, 300}, id);
    }
    size_t Strokes() const { return canvas->Drawing().Strokes().size(); }
    host::HeadlessHost host;
    std::shared_ptr<CanvasView> canvas;
    std::shared_ptr<Counter> counter = std::make_shared<Counter>();
};

TEST_F(CanvasViewTest, InputTable) {
    struct Case {
        DrawingPolicy policy;
        ui::Touch::Type type;
        bool draws;
        bool scrolls;
    } cases[] = {
        {DrawingPolicy::kAnyInput, ui::Touch::Type::kPencil, true, false},
        {DrawingPolicy::kAnyInput, ui::Touch::Type::kDirect, true, false},
        {DrawingPolicy::kAnyInput, ui::Touch::Type::kMouse, true, false},
        {DrawingPolicy::kPencilOnly, ui::Touch::Type::kPencil, true, false},
        {DrawingPolicy::kPencilOnly, ui::Touch::Type::kDirect, false, true},
        {DrawingPolicy::kPencilOnly, ui::Touch::Type::kMouse, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type) * 10 + static_cast<int>(c.policy));
        canvas->SetDrawing(Drawing());
        canvas->SetContentOffset({0, 1000});
        canvas->SetDrawingPolicy(c.policy);
        Drag(c.type, c.type == ui::Touch::Type::kMouse ? host::HeadlessHost::kMouseId : 1);
        host.Advance(2);
        EXPECT_EQ(Strokes(), c.draws ? 1u : 0u);
        EXPECT_EQ(canvas->ContentOffset().y != 1000, c.scrolls) << canvas->ContentOffset().y;
    }
}

TEST_F(CanvasViewTest, TwoFingersScrollAndDropTheStroke) {
    host.TouchDown({100, 100}, 1);
    host.Advance(0.02);
    host.TouchMove({100, 110}, 1);
    host.TouchDown({150, 110}, 2);
    for (int i = 1; i <= 6; ++i) {
        host.Advance(0.02);
        host.TouchMove({100, 110 - 15.0 * i}, 1);
        host.TouchMove({150, 110 - 15.0 * i}, 2);
    }
    host.TouchUp({100, 20}, 1);
    host.TouchUp({150, 20}, 2);
    EXPECT_EQ(Strokes(), 0u);
    EXPECT_EQ(counter->changes, 0);
    EXPECT_GT(canvas->ContentOffset().y, 0);
}

TEST_F(CanvasViewTest, TheRecognizerSwitchedOffLaysNoInk) {
    canvas->DrawingRecognizer()->SetEnabled(false);
    Drag(ui::Touch::Type::kDirect);
    EXPECT_EQ(Strokes(), 0u);
}

TEST_F(CanvasViewTest, PenSamplesBecomePoints) {
    canvas->SetInkTool(InkingTool(gfx::Color::Black(), 4));
    host.PenDown({{40, 60}, 1.0, 1.2, 0.5});
    host.Advance(0.125);
    host.PenMove({{60, 60}, 2.0, 1.0, 0.25});
    host.Advance(0.125);
    host.PenUp({{80, 70}, 0.0, 0.8, 0.75});
    ASSERT_EQ(Strokes(), 1u);
    EXPECT_EQ(counter->changes, 1);
    EXPECT_TRUE(canvas->HasUserChanges());
    const auto& pts = canvas->Drawing().Strokes()[0].Points();
    ASSERT_EQ(pts.size(), 2u);  // the lift adds no sample of its own
    EXPECT_EQ(pts[0].Location(), (gfx::Point{20, 30}));
    EXPECT_EQ(pts[1].Location(), (gfx::Point{30, 30}));
    EXPECT_EQ(pts[0].timeOffset, 0);
    EXPECT_FLOAT_EQ(pts[1].timeOffset, 0.125f);
    EXPECT_EQ(pts[0].size, 4);
    EXPECT_EQ(pts[1].size, 6);
    EXPECT_FLOAT_EQ(pts[0].altitude, 1.2f);
    EXPECT_FLOAT_EQ(pts[0].azimuth, 0.5f);
    EXPECT_FLOAT_EQ(pts[1].force, 2);
    EXPECT_FLOAT_EQ(pts[1].altitude, 1.0f);
    EXPECT_FLOAT_EQ(pts[1].azimuth, 0.25f);
    // A tool change during a stroke applies to the next one.
    host.PenDown({{40, 100}});
    canvas->SetInkTool(InkingTool(gfx::Color::Black(), 8));
    host.PenMove({{60, 100}});
    host.PenUp({{60, 100}});
    EXPECT_EQ(canvas->Drawing().Strokes()[1].GetInk().width, 4);
}

TEST_F(CanvasViewTest, ACancelledTouchDropsItsStroke) {
    host.TouchDown({100, 100});
    host.TouchMove({100, 150});
    host.TouchCancel();
    EXPECT_EQ(Strokes(), 0u);
    EXPECT_EQ(counter->changes, 0);
    EXPECT_FALSE(canvas->HasUserChanges());
}

TEST_F(CanvasViewTest, TheRecognizerSwitchedOffDuringAStrokeDropsItAndWorksWhenBack) {
    host.TouchDown({100, 100});
    host.TouchMove({100, 150});
    canvas->DrawingRecognizer()->SetEnabled(false);
    host.TouchMove({100, 200});
    host.TouchUp({100, 200});
    EXPECT_EQ(Strokes(), 0u);
    canvas->DrawingRecognizer()->SetEnabled(true);
    Drag(ui::Touch::Type::kDirect);
    EXPECT_EQ(Strokes(), 1u);
}

TEST_F(CanvasViewTest, ErasingReportsOncePerTouchThatErased) {
    Drag(ui::Touch::Type::kDirect);
    ASSERT_EQ(counter->changes, 1);
    canvas->SetInkTool(EraserTool());
    host.TouchDown({20, 200});
    host.TouchMove({180, 200});
    host.TouchMove({180, 210});
    host.TouchUp({180, 210});
    EXPECT_EQ(counter->changes, 2);
    EXPECT_EQ(Strokes(), 2u);  // cut in two
    host.TouchDown({300, 300});
    host.TouchMove({320, 300});
    host.TouchUp({320, 300});
    EXPECT_EQ(counter->changes, 2);
}

TEST_F(CanvasViewTest, SettingTheDrawingReportsAndForgetsUserChanges) {
    Drag(ui::Touch::Type::kDirect);
    EXPECT_TRUE(canvas->HasUserChanges());
    canvas->SetDrawing(Drawing());
    EXPECT_FALSE(canvas->HasUserChanges());
    EXPECT_EQ(counter->changes, 2);
}

TEST_F(CanvasViewTest, TheWheelScrolls) {
    host.Wheel({200, 200}, 0, 3);
    EXPECT_GT(canvas->ContentOffset().y, 0);
}

TEST_F(CanvasViewTest, DarkTraitsShowBlackInkWhiteWhileImagesStayBlack) {
    Drag(ui::Touch::Type::kDirect);
    host.SetInterfaceStyle(ui::InterfaceStyle::kDark);
    auto frame = host.Render();
    gfx::Color shown = frame->PixelAt(100 * 2, 200 * 2);  // the host renders at its scale
    if (frame->Scale() == 1) shown = frame->PixelAt(100, 200);
    EXPECT_GT(shown.r, 0.9);
    auto image = DrawingRenderer::BitmapOf(canvas->Drawing(), {40, 90, 20, 20}, 1);
    gfx::Color stored = image->PixelAt(10, 10);
    EXPECT_GT(stored.a, 0.9);
    EXPECT_LT(stored.r, 0.1);
}

// The window as drawn against the same window with the ink drawn straight from the model, in
// 8-bit units of the worst channel.
int WorstDifference(const gfx::Bitmap& shown, CanvasView& canvas) {
    double s = shown.Scale();
    gfx::Point o = canvas.ContentOffset();
    gfx::Bitmap model(shown.PixelWidth(), shown.PixelHeight(), s);
    {
        gfx::Canvas c(model);
        c.Translate(-o.x, -o.y);
        canvas.DrawFromModel(c, {o.x, o.y, canvas.Bounds().Width(), canvas.Bounds().Height()});
    }
    auto expected = model.WithBackground(gfx::Color{1, 1, 1, 1}, true);
    int worst = 0;
    for (int y = 0; y < shown.PixelHeight(); ++y) {
        for (int x = 0; x < shown.PixelWidth(); ++x) {
            gfx::Color a = shown.PixelAt(x, y), b = expected->PixelAt(x, y);
            for (double d : {a.r - b.r, a.g - b.g, a.b - b.b}) {
                worst = std::max(worst, static_cast<int>(std::lround(std::abs(d) * 255)));
            }
        }
    }
    return worst;
}

TEST_F(CanvasViewTest, AFrameThroughTheInkBitmapEqualsOneFromTheModel) {
    host.GetWindow().SetBackgroundColor(ui::Color::WhiteColor());
    canvas->SetDrawing(testing::HandwritingPage(600, 16));
    host.RenderFrame();  // the ink bitmap is made
    Drag(ui::Touch::Type::kDirect);
    host.TouchDown({50, 150}, 2);
    host.TouchMove({150, 120}, 2);
    host.TouchUp({150, 120}, 2);
    canvas->SetInkTool(EraserTool());
    host.TouchDown({60, 200});
    host.TouchMove({140, 200});
    host.TouchUp({140, 200});
    host.RenderFrame();
    EXPECT_LE(WorstDifference(*host.Frame(), *canvas), 1);
    // Scrolling a little, past the kept margin, and back: only the bands coming into view are
    // drawn, and the frame still equals the model.
    for (double y : {30.0, 400.0, 1300.0, 1100.0, 0.0}) {
        SCOPED_TRACE(y);
        canvas->SetContentOffset({0, y});
        host.RenderFrame();
        EXPECT_LE(WorstDifference(*host.Frame(), *canvas), 1);
    }
}

// A page shown afresh in a large window is drawn into the ink bitmap in bands of rows on several
// threads; the frame still equals the ink drawn straight from the model, with no seam where the
// bands meet.
TEST(CanvasViewLarge, APageDrawnInBandsEqualsTheModel) {
    host::HeadlessHost host(host::HostOptions::Sized({1024, 900}, 2));
    host.GetWindow().SetBackgroundColor(ui::Color::WhiteColor());
    auto canvas = ui::View::Make<CanvasView>(gfx::Rect{0, 0, 1024, 900});
    const double zoom = 1024.0 / 350;
    canvas->SetMaximumZoomScale(zoom);
    canvas->SetZoomScale(zoom);
    canvas->SetContentSize({1024, 4000});
    Drawing page = testing::HandwritingPage(2000, 32);
    // A translucent stroke down across every band edge.
    page.Append(Stroke(
        Ink::Pen(gfx::Color::Rgb(0, 120, 0, 0.5), 6),
        StrokePath{
            0,
            {{20, 5, 0, 6, 1, 0, 1}, {200, 150, 0.1f, 4, 1, 0, 1}, {60, 300, 0.2f, 9, 1, 0, 1}}}));
    canvas->SetDrawing(page);
    host.GetWindow().AddSubview(canvas);
    host.RunTurn();
    host.RenderFrame();
    EXPECT_LE(WorstDifference(*host.Frame(), *canvas), 1);
}

// Records how much of its area the canvas was asked to draw.
class RecordingCanvas : public CanvasView {
  public:
    using CanvasView::CanvasView;
    void Draw(gfx::Canvas& canvas, const gfx::Rect& bounds) override {
        double x0, y0, x1, y1;
        cairo_clip_extents(canvas.Cairo(), &x0, &y0, &x1, &y1);
        gfx::Rect clip = gfx::Rect{x0, y0, x1 - x0, y1 - y0}.Intersection(bounds);
        drawnRows += clip.IsEmpty() ? 0 : clip.Height();
        CanvasView::Draw(canvas, bounds);
    }
    double drawnRows = 0;
};

// The worst channel difference, in 8-bit units, between two frames of the same size.
int WorstDifference(const gfx::Bitmap& a, const gfx::Bitmap& b) {
    int worst = 0;
    for (int y = 0; y < a.PixelHeight(); ++y) {
        for (int x = 0; x < a.PixelWidth(); ++x) {
            gfx::Color p = a.PixelAt(x, y), q = b.PixelAt(x, y);
            for (double d : {p.r - q.r, p.g - q.g, p.b - q.b, p.a - q.a})
                worst = std::max(worst, static_cast<int>(std::lround(std::abs(d) * 255)));
        }
    }
    return worst;
}

// A canvas that changes size (a pad resizing beside the keypad) makes its ink bitmap again on
// the memory of the one before, holding the ink at the old size: none of that shows. Each frame
// equals the same canvas drawn afresh, at whole and fractional widths and scroll offsets.
TEST(CanvasViewLarge, AResizedCanvasShowsNothingOfTheBitmapBefore) {
    const Drawing page = testing::HandwritingPage(2000, 32);
    struct Pad {
        explicit Pad(const Drawing& page) : host(host::HostOptions::Sized({1024, 900}, 2)) {
            host.GetWindow().SetBackgroundColor(ui::Color::WhiteColor());
            canvas = ui::View::Make<CanvasView>(gfx::Rect{0, 0, 1024, 900});
            canvas->SetDrawing(page);
            host.GetWindow().AddSubview(canvas);
        }
        const gfx::Bitmap& Show(double width, double y) {
            canvas->SetFrame({0, 0, width, 900});
            canvas->SetMaximumZoomScale(width / 350);
            canvas->SetZoomScale(width / 350);
            canvas->SetContentSize({width, 4000});
            canvas->SetContentOffset({0, y});
            host.RunTurn();
            host.RenderFrame();
            return *host.Frame();
        }
        host::HeadlessHost host;
        std::shared_ptr<CanvasView> canvas;
    };
    Pad pad(page);
    for (auto [width, y] : {std::pair{1024.0, 0.0},
                            {1000.5, 0.0},
                            {1012.0, 37.25},
                            {1024.0, 300.5},
                            {1000.5, 300.5}}) {
        SCOPED_TRACE(width);
        const gfx::Bitmap& shown = pad.Show(width, y);
        Pad fresh(page);
        EXPECT_LE(WorstDifference(shown, fresh.Show(width, y)), 1);
    }
}

// The canvas scrolls by moving the pixels already shown and drawing only the band that came into
// view, whether it is clear, translucent or opaque over a plain backdrop (the page's paper). With
// ink laid, erased and in progress between scrolls, at whole and fractional offsets, every frame
// equals a full render; over a backdrop that is not one colour it draws itself whole again.
TEST(CanvasViewScrolling, FramesEqualFullRendersAndOnlyNewBandsAreDrawn) {
    struct Case {
        const char* name;
        gfx::Color background;
        bool plainBackdrop;
    };
    for (const Case& c :
         {Case{"clear", gfx::Color::Clear(), true}, Case{"translucent", {1, 1, 0.8, 0.5}, true},
          Case{"opaque", {1, 1, 1, 1}, true}, Case{"over a pattern", gfx::Color::Clear(), false}}) {
        SCOPED_TRACE(c.name);
        host::HeadlessHost host(host::HostOptions::Sized({300, 300}, 2));
        host.GetWindow().SetBackgroundColor(ui::Color::WhiteColor());
        auto paper = std::make_shared<ui::View>(gfx::Rect{0, 0, 300, 300});
        paper->SetBackgroundColor(ui::Color::Rgb(250, 246, 232));
        host.GetWindow().AddSubview(paper);
        if (!c.plainBackdrop) {
            auto stripe = std::make_shared<ui::View>(gfx::Rect{0, 140, 300, 7});
            stripe->SetBackgroundColor(ui::Color::Rgb(120, 160, 220));
            paper->AddSubview(stripe);
        }
        auto canvas = ui::View::Make<RecordingCanvas>(gfx::Rect{0, 40, 300, 260});
        canvas->SetBackgroundColor(ui::Color(c.background));
        canvas->SetContentSize({300, 3000});
        canvas->SetMaximumZoomScale(2);
        canvas->SetZoomScale(2);
        canvas->SetDrawing(testing::HandwritingPage(500, 16));
        paper->AddSubview(canvas);
        host.RunTurn();
        host.RenderFrame();

        std::mt19937 rng(19);
        auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        double y = 0;
        std::optional<gfx::Point> down;  // a stroke left in progress over the scroll
        for (int step = 0; step < 40; ++step) {
            if (down) {
                host.TouchUp(*down);
                down.reset();
            }
            switch (pick(4)) {
                case 0: {
                    gfx::Point p{20.0 + pick(260), 60.0 + pick(220)};
                    canvas->SetInkTool(InkingTool(gfx::Color::Rgb(pick(256), 40, 200), 3));
                    host.TouchDown(p);
                    p = {p.x + 15, p.y + 9};
                    host.TouchMove(p);
                    if (pick(2)) {
                        host.TouchUp(p);
                    } else {
                        down = p;
                    }
                    break;
                }
                case 1:
                    canvas->SetInkTool(EraserTool());
                    host.TouchDown({30.0 + pick(240), 60.0 + pick(220)});
                    host.TouchMove({150, 170});
                    host.TouchUp({150, 170});
                    break;
                default:
                    break;
            }
            y = std::clamp(y + (pick(2) ? 1 : -1) * (pick(30) + (pick(3) == 0 ? 0.25 : 0)), 0.0,
                           2000.0);
            canvas->SetContentOffset({0, y});
            host.RenderFrame();
            ASSERT_LE(WorstDifference(*host.Frame(), *host.Render()), 3) << "step " << step;
        }
        if (down) host.TouchUp(*down);
        host.RenderFrame();
        // A scroll alone draws only the band that came into view, over a plain backdrop.
        canvas->SetContentOffset({0, y + 10});
        canvas->drawnRows = 0;
        host.RenderFrame();
        if (c.plainBackdrop) {
            EXPECT_LE(canvas->drawnRows, 11);
        } else {
            EXPECT_GE(canvas->drawnRows, 259);
        }
        EXPECT_LE(WorstDifference(*host.Frame(), *host.Render()), 3);
    }
}

// A page sliding into a clipping strip shows a band of its columns at a time, and only that band
// is drawn into the ink bitmap. Put together from bands, scrolls, a stroke and an erase between
// them, at whole and fractional places, the ink equals the same ink drawn whole, pixel for pixel.
TEST(CanvasViewSliding, InkDrawnBandByBandEqualsInkDrawnWhole) {
    host::HeadlessHost host(host::HostOptions::Sized({300, 300}, 2));
    host.GetWindow().SetBackgroundColor(ui::Color::WhiteColor());
    auto strip = std::make_shared<ui::View>(gfx::Rect{20, 20, 240, 260});
    strip->SetClipsToBounds(true);
    host.GetWindow().AddSubview(strip);
    auto canvas = ui::View::Make<CanvasView>(gfx::Rect{240, 0, 240, 260});
    canvas->SetContentSize({240, 3000});
    canvas->SetMaximumZoomScale(1.5);
    canvas->SetZoomScale(1.5);
    canvas->SetDrawing(testing::HandwritingPage(500, 16));
    strip->AddSubview(canvas);
    host.RunTurn();
    host.RenderFrame();

    double x = 240;
    for (double step : {13.0, 31.5, 2.25, 40.0, 17.75, 60.0, 24.0, 51.5}) {
        x -= step;
        canvas->SetFrame({x, 0, 240, 260});
        host.RenderFrame();
        if (x < 170 && x > 100) canvas->SetContentOffset({0, 37.5});  // rows and columns come in
        if (x < 100 && x > 60) {
            host.TouchDown({200, 100});
            host.TouchMove({230, 130});
            host.TouchUp({230, 130});
            canvas->SetInkTool(EraserTool());
            host.TouchDown({210, 60});
            host.TouchMove({240, 70});
            host.TouchUp({240, 70});
            canvas->SetInkTool(InkingTool(gfx::Color::Black(), 3));
        }
    }
    canvas->SetFrame({0, 0, 240, 260});
    host.RenderFrame();
    auto banded = host.Render();
    canvas->SetDrawing(canvas->Drawing());  // drawn again, whole
    auto whole = host.Render();
    EXPECT_EQ(WorstDifference(*banded, *whole), 0);
}

TEST_F(CanvasViewTest, ANewSegmentDamagesOnlyItsRectangle) {
    canvas->SetDrawing(testing::HandwritingPage(300, 16));
    host.RenderFrame();
    host.TouchDown({100, 100});
    host.RenderFrame();
    host.TouchMove({110, 104});
    auto damage = host.RenderFrame();
    ASSERT_FALSE(damage.empty());
    // The segment from (100, 100) to (110, 104), 4 points wide at zoom 2, and its fringe.
    gfx::Rect allowed{92, 92, 26, 20};
    for (const gfx::Rect& r : damage) EXPECT_EQ(allowed.Union(r), allowed) << r.X() << "," << r.Y();
    host.TouchUp({110, 104});
}

}  // namespace
}  // namespace ink

/*
 * Drives a pencil canvas with touches on a headless window and checks what it draws, selects and
 * reports. The fixture's two gestures, a quick stroke and a timed drag, send window points to the
 * canvas, which divides them by its zoom of 2 before storing ink. Selection rectangles come back
 * through the delegate in content coordinates, not divided. Settings are read afresh from a
 * temporary home folder for each test, and tests that change the pen width or the tool rely on
 * doing so before the touch that should feel it.
 */
#include "app/scribble/PencilDrawingArea.h"

#include <gtest/gtest.h>

#include "app/controls/MainScreen.h"
#include "app/controls/Themable.h"
#include "platform/core/UserDefaults.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/ViewController.h"
#include "tests/app/controls/FakeMainScreen.h"
#include "tests/platform/core/TempDir.h"

namespace scribble {
namespace {

struct Selections : PencilDrawingAreaDelegate {
    void PencilDrawingAreaDidSelect(PencilDrawingArea&, const gfx::Rect& rect) override {
        rects.push_back(rect);
    }
    std::vector<gfx::Rect> rects;
};

// A 700 × 500 canvas filling the window: zoom 2.
class PencilDrawingAreaTest : public ::testing::Test {
  protected:
    PencilDrawingAreaTest()
        : home_("TALLIVO_HOME", dir_.path().string()), host(host::HostOptions::Sized({700, 500})) {
        // The reload has to follow home_, which is set in the initialiser list. Settings read
        // before that would come from whatever home folder was in force earlier.
        core::UserDefaults::ReloadStandard();
        area = ui::View::Make<PencilDrawingArea>();
        area->SetFrame({0, 0, 700, 500});
        area->pdaDelegate = selections;
        host.GetWindow().AddSubview(area);
        host.RunTurn();
    }
    ~PencilDrawingAreaTest() override { core::UserDefaults::ReloadStandard(); }

    // A finger stroke from `a` to `b` (window = content coordinates while unscrolled).
    void Stroke(gfx::Point a, gfx::Point b) {
        host.TouchDown(a);
        host.Advance(0.02);
        host.TouchMove(b);
        host.TouchUp(b);
    }
    // A selection drag: down at `a`, a move at `t` seconds to `b`, up.
    void Select(gfx::Point a, gfx::Point b, double t = 0.2) {
        // The wait lies between the touch going down and its first move, so `t` is the age of the
        // touch when the drag starts.
        host.TouchDown(a);
        host.Advance(t);
        host.TouchMove(b);
        host.TouchUp(b);
    }

    // Members are built in the order declared: home_ needs the path of dir_, so dir_ must stay
    // first. Destruction runs backwards, so the folder outlives both the variable naming it and
    // the host.
    core::testing::TempDir dir_;
    core::testing::ScopedEnv home_;
    host::HeadlessHost host;
    std::shared_ptr<PencilDrawingArea> area;
    std::shared_ptr<Selections> selections = std::make_shared<Selections>();
};

TEST_F(PencilDrawingAreaTest, ZoomAndContentSize) {
    EXPECT_DOUBLE_EQ(area->ZoomScale(), 2);
    EXPECT_EQ(area->ContentSize(), (gfx::Size{700, 501}));  // empty page: one point of scroll
    Stroke({350, 100}, {350, 120});
    // The touch went down at x = 350 in the window, and 350 / 2 = 175 in the drawing.
    EXPECT_EQ(area->Drawing().Strokes()[0].Points()[0].x, 175);

    // Bounds ending at 600 in a 375 × 400 canvas: (600 + 100) × 375 / 350.
    ink::Drawing d;
    d.Append(ink::Stroke(ink::Ink::Pen(gfx::Color::Black(), 2),
                         ink::StrokePath{0, {{10, 599, 0, 2, 1, 0, 1}}}));
    area->SetFrame({0, 0, 375, 400});
    host.RunTurn();
    area->SetDrawing(d);
    EXPECT_DOUBLE_EQ(area->ContentSize().height, 750);
}

TEST_F(PencilDrawingAreaTest, AStrokeNearTheBottomGrowsTheContentAtOnce) {
    host.TouchDown({100, 480});
    host.TouchMove({100, 495});
    host.TouchUp({100, 495});
    // No turn or clock step follows the lift, so the growth has to happen inside the touch calls.
    // The line ends near 248 in the drawing, and with 100 units to spare at zoom 2 that makes
    // roughly 700 points.
    EXPECT_GT(area->ContentSize().height, 501);
}

TEST_F(PencilDrawingAreaTest, SetToolWidthFromTheSettings) {
    struct Case {
        std::optional<double> setting;
        // The pen width expected on the stroke: a stored value is used as it is, a missing one
        // gives 2, and 0.1 is raised to the minimum of 0.5.
        float width;
    } cases[] = {{5.0, 5}, {std::nullopt, 2}, {0.1, 0.5f}};
    for (const Case& c : cases) {
        if (c.setting) {
            core::UserDefaults::Standard().Set("ScribblePadPenThickness", *c.setting);
        } else {
            core::UserDefaults::Standard().Remove("ScribblePadPenThickness");
        }
        area->SetTool(ScribbleTool::ToolType::kInk, ui::Color::Black());
        // Emptying the drawing makes stroke 0 the one laid in this round; otherwise at(0) would
        // keep returning the first case's stroke.
        area->SetDrawing({});
        Stroke({100, 100}, {200, 100});
        EXPECT_EQ(area->Drawing().Strokes().at(0).GetInk().width, c.width);
    }
    // A later change of the setting waits for the next ink SetTool.
    core::UserDefaults::Standard().Set("ScribblePadPenThickness", 5.0);
    area->SetDrawing({});
    Stroke({100, 100}, {200, 100});
    // The tool still has the 0.5 of the last case, although the setting now says 5.
    EXPECT_EQ(area->Drawing().Strokes().at(0).GetInk().width, 0.5f);
}

TEST_F(PencilDrawingAreaTest, SelectionFollowsOnlyAfterATenth) {
    area->SetTool(ScribbleTool::ToolType::kSelection, ui::Color::Black());
    struct Case {
        double t;
        bool tracked;
    } cases[] = {{0.05, false}, {0.1, false}, {0.15, true}};
    for (const Case& c : cases) {
        // A touch inside a visible frame reports that frame again, so the frame of the previous
        // case is hidden before each drag.
        area->Selector->SetHidden(true);
        Select({100, 100}, {300, 200}, c.t);
        EXPECT_EQ(selections->rects.back(),
                  c.tracked ? gfx::Rect(100, 100, 200, 100) : gfx::Rect(100, 100, 0, 0))
            << c.t;
        EXPECT_FALSE(area->Selector->IsHidden());
    }
    EXPECT_TRUE(area->Drawing().IsEmpty());  // selection mode lays no ink
}

TEST_F(PencilDrawingAreaTest, UpLeftEqualsDownRight) {
    Stroke({150, 150}, {250, 180});
    area->SetTool(ScribbleTool::ToolType::kSelection, ui::Color::Black());
    Select({100, 100}, {300, 200});
    gfx::Rect downRight = selections->rects.back();
    area->Selector->SetHidden(true);
    Select({300, 200}, {100, 100});
    EXPECT_EQ(selections->rects.back(), downRight);
    EXPECT_EQ(area->Selector->Frame(), downRight);
    EXPECT_EQ(area->StrokesInRect(downRight).size(), 1u);
    // A negative size is accepted: from (300, 200) with -200 × -100 it spans the same x 100 to 300
    // and y 100 to 200 as downRight.
    EXPECT_EQ(area->StrokesInRect({300, 200, -200, -100}).size(), 1u);
    auto a = area->ImageOfRect(downRight, 2), b = area->ImageOfRect({300, 200, -200, -100}, 2);
    EXPECT_EQ(a->GetSize(), b->GetSize());
}

TEST_F(PencilDrawingAreaTest, TapsInsideAndOutsideAVisibleFrame) {
    area->SetTool(ScribbleTool::ToolType::kSelection, ui::Color::Black());
    Select({100, 100}, {300, 200});
    host.Tap({150, 150});
    // A tap inside the frame reports the whole frame again; one outside, as below, starts an empty
    // selection at the tapped point.
    EXPECT_EQ(selections->rects.back(), gfx::Rect(100, 100, 200, 100));
    host.Tap({500, 400});
    EXPECT_EQ(selections->rects.back(), gfx::Rect(500, 400, 0, 0));
    size_t calls = selections->rects.size();
    host.TouchDown({100, 100});
    host.TouchCancel();
    EXPECT_TRUE(area->Selector->IsHidden());
    // A cancelled touch hides the frame without telling the delegate, so the count must not move.
    EXPECT_EQ(selections->rects.size(), calls);

    area->pdaDelegate.reset();
    Select({100, 100}, {300, 200});
    // The frame appears even with no delegate to tell.
    EXPECT_FALSE(area->Selector->IsHidden());
    area->SetTool(ScribbleTool::ToolType::kEraser, ui::Color::Black());
    EXPECT_TRUE(area->Selector->IsHidden());
}

TEST_F(PencilDrawingAreaTest, Images) {
    Stroke({200, 200}, {300, 200});                          // drawing (100, 100) … (150, 100)
    auto image = area->ImageOfRect({100, 100, 100, 50}, 2);  // drawing (50, 50, 50, 25)
    // GetSize is in points, so multiplying by the scale of 2 gives pixels: 50 drawing units wide
    // make 100.
    EXPECT_EQ(image->GetSize().width * 2, 100);
    EXPECT_EQ(image->GetSize().height * 2, 50);
    auto strip = area->ImageOfRect({100, 100, 0, 50}, 2);
    EXPECT_EQ(strip->GetSize().width * 2, 2);  // one drawing unit
    area->SetDrawing({});
    // An empty drawing still yields an image object, of zero width, not a null pointer.
    EXPECT_EQ(area->DrawingImage(2)->GetSize().width, 0);
}

// A view that takes the keyboard, as the page's name field does.
class Editable : public ui::View {
  public:
    using ui::View::View;
    bool CanBecomeFirstResponder() const override { return true; }
};

TEST_F(PencilDrawingAreaTest, ATouchEndsEditingInTheMainView) {
    controls::testing::FakeMainScreen screen;
    // This view covers just the top 40 points, so the taps at (300, 300) land on the canvas and
    // not on the view that holds the field.
    auto main = std::make_shared<ui::View>(gfx::Rect{0, 0, 700, 40});
    screen.controller->SetView(main);
    host.GetWindow().AddSubview(main);
    auto field = std::make_shared<Editable>(gfx::Rect{0, 0, 100, 30});
    main->AddSubview(field);
    for (ScribbleTool::ToolType kind :
         {ScribbleTool::ToolType::kInk, ScribbleTool::ToolType::kSelection}) {
        area->SetTool(kind, ui::Color::Black());
        ASSERT_TRUE(field->BecomeFirstResponder());
        host.Tap({300, 300});
        EXPECT_FALSE(field->IsFirstResponder());
        EXPECT_TRUE(area->LastTouchBeginTimestamp.has_value());
    }
}

TEST_F(PencilDrawingAreaTest, ApplyThemeReachesTheFrameAndNothingElse) {
    auto other = std::make_shared<ui::View>(gfx::Rect{0, 0, 10, 10});
    other->SetBackgroundColor(ui::Color::Blue());
    area->AddSubview(other);
    // White is set first so that the zero alpha checked below can come only from applying the
    // theme.
    area->SetBackgroundColor(ui::Color::WhiteColor());
    controls::ApplyTheme(*area);
    EXPECT_EQ(area->BackgroundColor()->Resolved(ui::InterfaceStyle::kLight).a, 0);
    EXPECT_NEAR(area->Selector->BorderLayer->FillColor()->a, 0.1, 0.01);
    EXPECT_EQ(other->BackgroundColor(), ui::Color::Blue());
}

}  // namespace
}  // namespace scribble

/*
 * Drives the running app's Scribble Pad by script commands and by raw touch and mouse events,
 * checking its geometry, tools, selection and copied results. The tests open the pad from the top
 * bar's layout menu and close its tutorial before drawing, since the canvas has to be on show for
 * strokes to reach it. Results are read back from the live views, the calculator's display, the
 * pasteboard and the script's accumulated output. Two pieces of state outlive a single step: the
 * global tutorial hook, which the fixture clears, and the shared edit menu. The selection tests
 * build on a second fixture that starts with a finished selection.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "app/layout/Layout.h"
#include "app/layout/Sizing.h"
#include "app/scribble/PencilDrawingArea.h"
#include "app/scribble/ScribblePadView.h"
#include "app/scribble/ScribblePageView.h"
#include "app/scribble/ScribblePagesView.h"
#include "app/scribble/ScribbleServices.h"
#include "platform/render/Bitmap.h"
#include "platform/ui/EditMenu.h"
#include "tests/app/AppFixture.h"

namespace {

using layout::Layout;
using layout::ViewRef;

class ScribblePadAppTest : public apptest::AppFixture {
  protected:
    // The hook is global, and one test installs a lambda holding a reference to its own local
    // vector. Clearing it here, before the base fixture shuts the app down, keeps a later call
    // from reaching a vector that is gone.
    void TearDown() override {
        scribble::ScribbleServices::ShowTutorial = nullptr;
        AppFixture::TearDown();
    }
    // Looked up through the layout's view references, not by identifier as Find does. Callers
    // assert the result before using it.
    std::shared_ptr<scribble::ScribblePadView> Pad() {
        return Layout::View<scribble::ScribblePadView>(ViewRef::kScribblePadView);
    }
};

TEST_F(ScribblePadAppTest, PadGeometryInEveryTabletWindow) {
    struct Case {
        gfx::Size size;
        const char* position;
        bool science;
    } cases[] = {
        {{1024, 1366}, "right", false},
        {{1024, 1366}, "left", true},
        {{1366, 1024}, "right", true},
        {{1366, 1024}, "left", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.size.width)) + " " + c.position +
                     (c.science ? " science" : ""));
        // Each case needs its own launch because the window size is a launch option; starting over
        // also drops the layout left by the previous case.
        StartOver();
        auto options = apptest::TabletPortrait();
        options.size = c.size;
        Launch(options);
        // The side is set while the pad is still to be opened from the menu, so the opening layout
        // already uses it.
        RunAll({std::string("setdefault ScribblePadPosition \"") + c.position + "\"", "wait 1"});
        if (c.science) RunAll({"tap topbar.science", "wait 1"});
        RunAll({"tap topbar.layout", "wait 0.5", "tap layoutmenu.scribblepad", "wait 1"});
        CloseScribblePadTutorial();
        auto pad = Pad();
        ASSERT_TRUE(pad);
        gfx::Rect frame = FrameOf("scribblepad"), main = FrameOf("Main app frame");
        // The pad and the calculator share the window equally and meet at its middle. In a
        // 1024-point window the pad on the right begins at 512, where the calculator ends.
        double centre = c.size.width / 2;
        EXPECT_NEAR(frame.Width(), main.Width(), 0.5);
        if (std::string(c.position) == "right") {
            EXPECT_NEAR(frame.MinX(), centre, 0.5);
            EXPECT_NEAR(main.MaxX(), centre, 0.5);
        } else {
            EXPECT_NEAR(frame.MaxX(), centre, 0.5);
            EXPECT_NEAR(main.MinX(), centre, 0.5);
        }
        // A tool button's diameter follows the pad's width, 43 parts in 460. A 1024-point window
        // gives a 512-point pad and buttons of about 47.9 points.
        double d = frame.Width() * 43 / 460;
        gfx::Rect strip = pad->Switcher->ConvertRectTo(pad->Switcher->Bounds(), nullptr);
        for (size_t i = 0; i < pad->Tools.size(); ++i) {
            gfx::Rect b = pad->Tools[i]->ConvertRectTo(pad->Tools[i]->Bounds(), nullptr);
            EXPECT_NEAR(b.Width(), d, 1e-3);
            // The buttons straddle the top edge of the page strip, with half of each above it and
            // half below.
            EXPECT_NEAR(b.Center().y, strip.MinY(), 1e-3);
        }
        gfx::Rect colour = pad->ColorButton()->ConvertRectTo(pad->ColorButton()->Bounds(), nullptr);
        EXPECT_NEAR(colour.Center().x, strip.Center().x, 1e-3);
        // The margins scale with the layout: one unit on either side of the strip and half a unit
        // below it.
        double unit = Layout::EtalonFactor() * layout::Sizing::ReferenceLength();
        EXPECT_NEAR(strip.MinX() - frame.MinX(), unit, 0.01);
        EXPECT_NEAR(frame.MaxX() - strip.MaxX(), unit, 0.01);
        EXPECT_NEAR(frame.MaxY() - strip.MaxY(), unit * 0.5, 0.01);
        EXPECT_EQ(pad->ShadowLayer->ShadowOpacity(), 1);

        RunAll({"tap topbar.layout", "wait 0.5", "tap layoutmenu.calculatoronly", "wait 1"});
        // The pad view outlives its closing, so the pointer taken earlier is still good. Closed,
        // the pad has no width, its buttons are parked above the top of their parent with their
        // lower edges at -100, and the shadow is off.
        frame = pad->ConvertRectTo(pad->Bounds(), nullptr);
        EXPECT_EQ(frame.Width(), 0);
        for (auto& b : pad->Tools) EXPECT_NEAR(b->Frame().MaxY(), -100, 1e-3);
        EXPECT_EQ(pad->ShadowLayer->ShadowOpacity(), 0);
    }
}

TEST_F(ScribblePadAppTest, TheLayoutMenuOpensThePadAndOffersTheTutorial) {
    Launch();
    std::vector<bool> asked;
    // Installed after the launch, so only calls made from here on are recorded. The expected list
    // holds a single false: opening the pad offers the tutorial once, without forcing it.
    scribble::ScribbleServices::ShowTutorial = [&](bool force) { asked.push_back(force); };
    RunAll({"tap topbar.layout", "wait 0.5", "tap layoutmenu.scribblepad", "wait 1"});
    EXPECT_EQ(Layout::Applied()->Get(layout::LProp::kScribblePad), "open");
    EXPECT_EQ(asked, (std::vector<bool>{false}));
    EXPECT_TRUE(Find("scribblepad.tool.ink"));
    EXPECT_TRUE(Find("scribblepad.canvas"));
}

TEST_F(ScribblePadAppTest, ToolsAndSelectionThroughTheScript) {
    Launch();
    RunAll({"tap topbar.layout", "wait 0.5", "tap layoutmenu.scribblepad", "wait 1"});
    CloseScribblePadTutorial();
    RunAll({"tap scribblepad.tool.eraser", "wait 0.3"});
    auto pad = Pad();
    ASSERT_TRUE(pad);
    EXPECT_EQ(pad->CurrentTool, scribble::ScribbleTool::ToolType::kEraser);
    // The ink runs from 40,140 to 200,160, inside the selection dragged from 20,100 to 300,250.
    RunAll({"tap scribblepad.tool.ink", "stroke scribblepad.canvas 0.3 40,140 200,160",
            "tap scribblepad.tool.select", "stroke scribblepad.canvas 0.3 20,100 300,250"});
    EXPECT_TRUE(Find("editmenu.OnMenuCopyAsText"));
    // A too-small selection gives the keys back to the calculator.
    RunAll(
        {"stroke scribblepad.canvas 0.2 20,100 25,250", "key 1", "key +", "key 2", "key Return"});
    // The last selection is only 5 points wide. A display of 3 shows that 1, +, 2 and Return all
    // went to the calculator and not to the pad.
    EXPECT_EQ(Display(), "3");
}

// Which of the pad's tool buttons are highlighted, as "select,ink,…".
std::string HighlightedTools(scribble::ScribblePadView& pad) {
    // Matched to pad.Tools by index, so the names must keep the order of the buttons and there
    // must be one for each button.
    static const char* names[] = {"select", "ink", "color", "eraser", "more"};
    std::string out;
    for (size_t i = 0; i < pad.Tools.size(); ++i)
        if (pad.Tools[i]->IsHighlighted()) out += (out.empty() ? "" : ",") + std::string(names[i]);
    return out;
}

TEST_F(ScribblePadAppTest, PencilPenAndColourThroughTheScript) {
    Launch();
    RunAll({"tap topbar.layout", "wait 0.5", "tap layoutmenu.scribblepad", "wait 1"});
    CloseScribblePadTutorial();
    auto pad = Pad();
    ASSERT_TRUE(pad);
    // With the eraser chosen, a pencil double tap goes back to the ink tool.
    RunAll({"tap scribblepad.tool.eraser", "pencil doubletap"});
    EXPECT_EQ(HighlightedTools(*pad), "ink");
    // The same double tap now opens the colours. Picking a swatch closes the popover and hands the
    // highlight back to ink.
    RunAll({"pencil action palette", "pencil doubletap", "wait 0.3"});
    EXPECT_TRUE(Find("colorpopover"));
    EXPECT_EQ(HighlightedTools(*pad), "color");
    RunAll({"tap colorpopover.swatch.3", "wait 0.3"});
    EXPECT_FALSE(Find("colorpopover"));
    EXPECT_EQ(HighlightedTools(*pad), "ink");
    ASSERT_TRUE(pad->ColorButton()->customTextColor);
    EXPECT_EQ(pad->ColorButton()->customTextColor->Light(),
              ui::Color::Named("ScribblePadColors/Color3")->Light());
    RunAll({"default LAMYButton1Action eraser", "pen button 1"});
    EXPECT_EQ(HighlightedTools(*pad), "eraser");
}

TEST_F(ScribblePadAppTest, SelectionCopiesTextAndImageThroughTheScript) {
    Launch();
    RunAll({"tap topbar.layout", "wait 0.5", "tap layoutmenu.scribblepad", "wait 1"});
    CloseScribblePadTutorial();
    std::string fixture =
        std::string(TALLIVO_SOURCE_DIR) + "/tests/fixtures/handwriting/expression.json";
    RunAll({"ink scribblepad.canvas 40 120 400 120 " + fixture, "tap scribblepad.tool.select",
            "stroke scribblepad.canvas 0.5 30,110 450,250", "tap editmenu.OnMenuCopyAsText",
            "clipboard"});
    EXPECT_NE(out_.str().find("clipboard: \"3\u00d7(4+5)\""), std::string::npos) << out_.str();
    auto canvas = Find("scribblepad.canvas");
    ASSERT_TRUE(canvas);
    auto area = std::dynamic_pointer_cast<scribble::PencilDrawingArea>(canvas);
    ASSERT_TRUE(area);
    double z = area->ZoomScale();
    std::string png = (home_.path() / "sel.png").string();
    RunAll({"stroke scribblepad.canvas 0.5 30,110 450,250", "tap editmenu.OnMenuCopyAsImage",
            "clipimage " + png});
    // The selection's size in drawing units × 2 (the frame follows the finger's samples).
    auto at = out_.str().find("clipimage: ");
    ASSERT_NE(at, std::string::npos) << out_.str();
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(out_.str().c_str() + at, "clipimage: %dx%d", &w, &h), 2);
    // The selection spans 450 - 30 = 420 by 250 - 110 = 140 points. Dividing by the zoom gives
    // drawing units, and each becomes two pixels, so a zoom of 1 would give 840 by 280. Three
    // pixels of slack cover the sampled ends of the drag.
    EXPECT_NEAR(w, 420 / z * 2, 3);
    EXPECT_NEAR(h, 140 / z * 2, 3);
    auto image = gfx::Bitmap::ReadPng(png);
    ASSERT_TRUE(image);
    // The file written must have the same size as the script reported.
    EXPECT_EQ(image->PixelWidth(), w);
    EXPECT_EQ(image->PixelHeight(), h);
}

// "1+2" drawn with the mouse, the plus's bar first, and copied as text: a mouse gives a point at
// each move, with straight lines between them, and the pad reads it as it reads a pen.
TEST_F(ScribblePadAppTest, TextDrawnWithTheMouseCopiesAsWhatWasWritten) {
    Launch();
    RunAll({"tap topbar.layout", "wait 0.5", "tap layoutmenu.scribblepad", "wait 1"});
    CloseScribblePadTutorial();
    Run("tap scribblepad.tool.ink");
    auto canvas = Find("scribblepad.canvas");
    ASSERT_TRUE(canvas);
    // Plays one stroke given in canvas coordinates: press at the first point, one move per
    // sixtieth of a second, release at the last point, then a pause before the next stroke.
    auto draw = [&](const std::vector<gfx::Point>& points) {
        auto at = [&](gfx::Point p) { return canvas->ConvertPointTo(p, &host_->GetWindow()); };
        host_->MouseDown(at(points.front()));
        for (size_t k = 1; k < points.size(); ++k) {
            host_->Advance(1.0 / 60);
            host_->MouseMove(at(points[k]));
        }
        host_->MouseUp(at(points.back()));
        host_->Advance(0.3);
    };
    draw({{80, 130}, {80, 190}});    // 1
    draw({{110, 160}, {150, 160}});  // the plus's bar
    draw({{130, 140}, {130, 180}});  // and its upright
    draw(
        {{170, 145}, {182, 131}, {200, 131}, {206, 145}, {200, 160}, {170, 190}, {208, 190}});  // 2
    // The strokes cover 80 to 208 across and 130 to 190 down, so this frame encloses them all.
    RunAll({"tap scribblepad.tool.select", "stroke scribblepad.canvas 0.5 50,110 250,210",
            "tap editmenu.OnMenuCopyAsText", "clipboard"});
    EXPECT_NE(out_.str().find("clipboard: \"1+2\""), std::string::npos) << out_.str();
}

// The pad open on a tablet with a selection drawn by the select tool: the edit menu shows.
class ScribblePadSelection : public ScribblePadAppTest {
  protected:
    // Leaves ink inside a finished selection from 200,120 to 360,290. A failed assertion here
    // keeps the test body from running, so the tests can use canvas_ unchecked.
    void SetUp() override {
        ScribblePadAppTest::SetUp();
        Launch();
        RunAll({"tap topbar.layout", "wait 0.5", "tap layoutmenu.scribblepad", "wait 1"});
        CloseScribblePadTutorial();
        RunAll({"tap scribblepad.tool.ink", "stroke scribblepad.canvas 0.3 220,200 340,210",
                "tap scribblepad.tool.select", "stroke scribblepad.canvas 0.5 200,120 360,290"});
        canvas_ =
            std::dynamic_pointer_cast<scribble::PencilDrawingArea>(Find("scribblepad.canvas"));
        ASSERT_TRUE(canvas_);
        ASSERT_TRUE(MenuShown());
    }
    bool MenuShown() { return ui::EditMenu::Shared().IsVisibleIn(host_->GetWindow()); }
    // Both conditions matter: the selector can be unhidden yet have an empty frame, which shows
    // nothing.
    bool FrameShown() {
        return !canvas_->Selector->IsHidden() && !canvas_->Selector->Frame().IsEmpty();
    }
    // A quick tap at a point of the canvas.
    void TapCanvas(gfx::Point p) {
        gfx::Point at = canvas_->ConvertPointTo(p, &host_->GetWindow());
        host_->TouchDown(at);
        host_->Advance(0.05);
        host_->TouchUp(at);
        Run("wait 0.3");
    }
    // The canvas of the page in use; a test that changes the page must fetch it again.
    std::shared_ptr<scribble::PencilDrawingArea> canvas_;
};

TEST_F(ScribblePadSelection,
       ATapInsideTheFrameBringsTheMenuBackADragDrawsANewOneATapOutsideCloses) {
    const gfx::Rect first = canvas_->Selector->Frame();
    // This point lies inside the first frame, so the tap keeps the frame exactly where it was and
    // the pad stays first responder.
    TapCanvas({250, 200});
    EXPECT_TRUE(MenuShown());
    EXPECT_TRUE(FrameShown());
    EXPECT_EQ(canvas_->Selector->Frame(), first);
    EXPECT_TRUE(Pad()->IsFirstResponder());

    // The drag begins inside the old frame, yet it draws a new one instead of moving the old.
    Run("stroke scribblepad.canvas 0.5 230,150 330,260");
    EXPECT_TRUE(MenuShown());
    ASSERT_TRUE(FrameShown());
    const gfx::Rect second = canvas_->Selector->Frame();
    EXPECT_NEAR(second.MinX(), 230, 1);
    EXPECT_NEAR(second.MaxY(), 260, 1);
    EXPECT_FALSE(second == first);
    Run("tap editmenu.OnMenuCopyAsImage");
    EXPECT_TRUE(pasteboard_->ImagePng());

    Run("stroke scribblepad.canvas 0.5 200,120 360,290");
    ASSERT_TRUE(MenuShown());
    // At 400 down, the tap falls below the frame's lower edge at 290. It closes the menu and the
    // frame, and the pad gives up the keyboard.
    TapCanvas({60, 400});
    EXPECT_FALSE(MenuShown());
    EXPECT_FALSE(FrameShown());
    EXPECT_FALSE(Pad()->IsFirstResponder());
}

TEST_F(ScribblePadSelection, APageSwipeOrTheCanvasLeavingTheWindowClosesIt) {
    RunAll({"scroll scribblepad.page 320 0 0.3", "wait 1"});
    EXPECT_FALSE(MenuShown());
    EXPECT_FALSE(Pad()->lastSelArea);
    EXPECT_FALSE(Pad()->IsFirstResponder());
    // With the pad no longer first responder, typed keys reach the calculator again.
    RunAll({"key 4", "key Return"});
    EXPECT_EQ(Display(), "4");

    // The swipe may have brought another page forward, so the canvas is taken from the current
    // page. The page holds it weakly, hence the lock and the check.
    canvas_ = Pad()->Switcher->CurrentPage->DrawingArea.lock();
    ASSERT_TRUE(canvas_);
    RunAll({"tap scribblepad.tool.select", "stroke scribblepad.canvas 0.5 200,120 360,290"});
    ASSERT_TRUE(MenuShown());
    // Nothing advances the clock between the removal and the checks, so the menu has to close
    // during the removal itself.
    canvas_->RemoveFromSuperview();
    EXPECT_FALSE(MenuShown());
    EXPECT_FALSE(Pad()->lastSelArea);
}

}  // namespace

// The tape's pieces on the real main screen: the display's grip turning with a throw to the
// bottom and back, and where the memory panel hangs off its key on a tablet and on a phone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controls/DoubleLineControl.h"
#include "app/layout/Layout.h"
#include "app/tape/ExpressionLabel.h"
#include "app/tape/ExpressionView.h"
#include "app/tape/MemoryPopoverController.h"
#include "app/tape/TapeItemCell.h"
#include "app/tape/TapeView.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/Window.h"
#include "tests/app/AppFixture.h"

namespace {

using apptest::AppFixture;
using layout::Layout;
using layout::LProp;

// Where `r` (in the view's own coordinates) is drawn in the window now: the same walk as
// View::ConvertRectTo, over the presented frames, bounds and transforms.
gfx::Rect PresentedInWindow(const ui::View& view, const gfx::Rect& r) {
    gfx::Point corners[2] = {r.origin, {r.MaxX(), r.MaxY()}};
    for (const ui::View* v = &view; v->Superview(); v = v->Superview().get()) {
        const ui::Layer& l = v->GetLayer();
        const gfx::Rect f = l.PresentedFrame();
        const gfx::Point b = l.PresentedBoundsOrigin();
        for (gfx::Point& p : corners) {
            gfx::Point t = l.PresentedTransform().Apply(
                {p.x - b.x - f.Width() / 2, p.y - b.y - f.Height() / 2});
            p = {f.MidX() + t.x, f.MidY() + t.y};
        }
    }
    const gfx::Point a = corners[0], c = corners[1];
    return {std::min(a.x, c.x), std::min(a.y, c.y), std::abs(c.x - a.x), std::abs(c.y - a.y)};
}

class TapeScreen : public AppFixture {
  protected:
    // +1 while the grip's lines are drawn heading down, −1 once turned over (as presented).
    double GripHeading() {
        auto grip = std::dynamic_pointer_cast<controls::DoubleLineControl>(Find("display.grip"));
        EXPECT_TRUE(grip);
        if (!grip) return 0;
        EXPECT_EQ(grip->LinesLayer()->PresentedTransform(), grip->LinesLayer()->Transform());
        return grip->LinesLayer()->PresentedTransform().EffectiveScaleY();
    }

    // Opens the memory panel from `key` (one number memorized first) and checks where it is:
    // the arrow's direction, its tip on the key, the panel inside the window's safe area.
    void ExpectMemoryPanel(const std::string& key, ui::PopoverArrowDirection arrow) {
        RunAll({"type 12=", "key ctrl+m", "tap " + key, "wait 0.5"});
        auto popover = Screen().MemoryPopover();
        ASSERT_TRUE(popover);
        auto presentation = popover->GetPopoverPresentationController();
        ASSERT_TRUE(presentation);
        EXPECT_EQ(presentation->ArrowDirection(), arrow);

        const gfx::Rect keyFrame = FrameOf(key);
        const gfx::Point tip = presentation->ArrowTip();
        if (arrow == ui::kArrowUp) {
            EXPECT_GE(tip.x, keyFrame.MinX());
            EXPECT_LE(tip.x, keyFrame.MaxX());
            EXPECT_NEAR(tip.y, keyFrame.MaxY(), 1);
        } else {
            EXPECT_GE(tip.y, keyFrame.MinY());
            EXPECT_LE(tip.y, keyFrame.MaxY());
        }

        ui::Window& window = host_->GetWindow();
        const gfx::Rect safe = window.Bounds().Inset(window.WindowSafeAreaInsets());
        const gfx::Rect panel = presentation->PanelFrame();
        EXPECT_FALSE(panel.IsEmpty());
        EXPECT_GE(panel.MinX(), safe.MinX());
        EXPECT_GE(panel.MinY(), safe.MinY());
        EXPECT_LE(panel.MaxX(), safe.MaxX());
        EXPECT_LE(panel.MaxY(), safe.MaxY());
        // The rows are on screen where the panel is.
        const gfx::Rect row = FrameOf("mempopover.0");
        EXPECT_EQ(panel.Intersection(row), row);
    }
};

// One launch on the tablet: the throw turns the grip up and back; the memory panel hangs below
// its key.
TEST_F(TapeScreen, OnATabletTheGripFollowsTheThrowAndTheMemoryPanelHangsBelowItsKey) {
    Launch();
    RunAll({"type 1+2=", "wait 0.5"});
    ASSERT_EQ(Layout::Target()->Get(LProp::kDragState), "displayAtNormal");
    EXPECT_EQ(GripHeading(), 1);

    // Thrown down past the middle: at the bottom, the box open, the grip turned up.
    RunAll({"drag display 0 700 0.1", "wait 3"});
    EXPECT_EQ(Layout::Target()->Get(LProp::kDragState), "displayAtBottom");
    EXPECT_EQ(Layout::Target()->Get(LProp::kCboxState), "open");
    EXPECT_EQ(GripHeading(), -1);

    // Thrown back up: normal again, the grip down.
    RunAll({"drag display 0 -700 0.1", "wait 3"});
    EXPECT_EQ(Layout::Target()->Get(LProp::kDragState), "displayAtNormal");
    EXPECT_EQ(GripHeading(), 1);

    ExpectMemoryPanel("key.sci.M", ui::kArrowUp);
}

// Below the key in portrait; beside it where the scientific keypad fills a landscape phone.
TEST_F(TapeScreen, OnAPhoneTheMemoryPanelPointsUpInPortraitAndLeftBesideTheScientificKeypad) {
    struct Case {
        const char* name;
        host::HostOptions options;
        const char* key;
        ui::PopoverArrowDirection arrow;
    };
    const Case cases[] = {
        {"portrait", apptest::Phone(), "key.ex.M", ui::kArrowUp},
        {"landscape", apptest::Phone(844, 390, {0, 59, 21, 59}), "key.sci.M", ui::kArrowLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Launch(c.options);
        ExpectMemoryPanel(c.key, c.arrow);
        StartOver();
    }
}

// Keys faster than the rows' slide-in: once all has settled, every operator label sits where its
// constraints put it, on screen.
TEST_F(TapeScreen, FastKeysLeaveEveryOperatorAtItsPlace) {
    auto expectOperatorsPlaced = [](const char* how) {
        SCOPED_TRACE(how);
        auto tapeView = Layout::View<tape::TapeView>(layout::ViewRef::kTapeView);
        ASSERT_TRUE(tapeView);
        int operators = 0;
        for (const auto& cell : tapeView->VisibleCells()) {
            auto line = std::dynamic_pointer_cast<tape::TapeItemCell>(cell);
            if (!line || line->opLabel->Text().empty()) continue;
            ++operators;
            ui::Label& op = *line->opLabel;
            const gfx::Rect shown = op.Frame();
            EXPECT_EQ(op.PresentedFrame(), shown) << op.Text();
            EXPECT_GE(shown.MinX(), 0) << op.Text();
            // Where the solver puts it now.
            op.ReapplyLayoutFrame();
            ui::Animator::PerformWithoutAnimation([&] { op.LayoutIfNeeded(); });
            EXPECT_EQ(op.Frame(), shown) << op.Text();
        }
        EXPECT_GE(operators, 4);
    };
    host::HostOptions phone = apptest::Phone(390, 844, {});
    phone.scale = 2;
    Launch(phone);
    RunAll({"type 1+2=3+4=5+6=7+8=9+1=", "wait 1"});
    expectOperatorsPlaced("typed");

    StartOver();
    Launch(phone);
    for (const char* key : {"_1", "plus", "_2", "=", "_3", "plus", "_4", "=", "_5", "plus", "_6",
                            "=", "_7", "plus", "_8", "=", "_9", "plus", "_1"})
        Run(std::string("tap key.base.") + key);
    Run("wait 1");
    expectOperatorsPlaced("tapped");
}

// Keys 8 ms apart, faster than a line slides in, on the side tape of a 1024×768 window: in every
// frame each row is drawn whole inside its own place, its operator on the line of its number, no
// two rows overlap, and only the newest line may still be waiting to come in.
TEST_F(TapeScreen, FastTypingKeepsEveryRowWholeInEveryFrame) {
    host::HostOptions options;
    options.size = {1024, 768};
    options.idiom = ui::Idiom::kTablet;
    Launch(options);
    RunAll({"tap topbar.layout", "wait 0.5", "tap layoutmenu.sidetape", "wait 1"});
    ASSERT_EQ(Layout::Applied()->Get(LProp::kVarTape), "aside");
    auto tapeView = Layout::View<tape::TapeView>(layout::ViewRef::kTapeView);
    ASSERT_TRUE(tapeView);

    int frames = 0;
    auto expectRowsWhole = [&] {
        ++frames;
        SCOPED_TRACE("at " + std::to_string(host_->Now()) + " s");
        std::vector<std::pair<int, gfx::Rect>> rows;
        for (const auto& cell : tapeView->VisibleCells()) {
            auto line = std::dynamic_pointer_cast<tape::TapeItemCell>(cell);
            auto path = tapeView->IndexPathForCell(*cell);
            if (!line || !path || line->IsHidden()) continue;
            const gfx::Rect row = PresentedInWindow(*line, line->Bounds());
            rows.emplace_back(path->row, row);
            if (line->exprView->IsHidden()) {
                EXPECT_EQ(path->row, 0) << "an older line still waits to come in";
                continue;
            }
            const ui::Label& op = *line->opLabel;
            const gfx::Rect opRect = PresentedInWindow(op, op.Bounds());
            for (const auto& label : line->exprView->Labels) {
                const gfx::Rect shown = PresentedInWindow(*label, label->Bounds());
                EXPECT_GE(shown.MinY(), row.MinY() - 0.5) << "row " << path->row;
                EXPECT_LE(shown.MaxY(), row.MaxY() + 0.5) << "row " << path->row;
            }
            if (!op.Text().empty() && !line->exprView->Labels.empty()) {
                const gfx::Rect first = PresentedInWindow(*line->exprView->Labels[0],
                                                          line->exprView->Labels[0]->Bounds());
                EXPECT_NEAR(opRect.MidY(), first.MidY(), 2) << "row " << path->row;
            }
        }
        for (size_t a = 0; a < rows.size(); ++a)
            for (size_t b = a + 1; b < rows.size(); ++b) {
                const gfx::Rect& x = rows[a].second;
                const gfx::Rect& y = rows[b].second;
                EXPECT_LE(std::min(x.MaxY(), y.MaxY()) - std::max(x.MinY(), y.MinY()), 0.5)
                    << "rows " << rows[a].first << " and " << rows[b].first << " overlap";
            }
    };
    for (char key : std::string("12+23-34+45-56+67-78+89-90+1=")) {
        Run(std::string("type ") + key);
        host_->Advance(0.008);
        expectRowsWhole();
    }
    for (int i = 0; i < 40; ++i) {
        host_->Advance(1.0 / 60);
        expectRowsWhole();
    }
    EXPECT_EQ(tapeView->NumberOfRows(0), 10);
    EXPECT_GT(frames, 60);
}

}  // namespace

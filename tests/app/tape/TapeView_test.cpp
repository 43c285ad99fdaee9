/*
 * Runs key scripts through the calculator and compares the rows of the tape with the engine's
 * history. The newest line is row 0 at the bottom, so row r shows item count − r − 1, and a new
 * line shifts the number of each older row. Row changes, publications and slide-ins need host
 * time, so a test presses keys, runs a turn or settles, and only then reads cells. Further tests
 * cover the drag and scroll modes, cell reuse, sizes and themes, a ten-thousand-line history and
 * the pixels of the separator.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "app/controls/Themable.h"
#include "app/layout/LayoutMachine.h"
#include "app/tape/ExpressionLabelHist.h"
#include "platform/core/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/GestureRecognizer.h"
#include "tests/app/tape/TapeTestSupport.h"

namespace tape {
namespace {

using testing::TapeTest;

class TapeViewTest : public TapeTest {};

TEST_F(TapeViewTest, EveryEngineEventShowsOnTheTape) {
    const std::string dashes = engine::Operations::Symbol("---");
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        std::vector<std::string> rows;  // bottom-up
    } cases[] = {
        {"a new line", {"1", "2", "plus"}, {" | 12"}},
        {"a token appended", {"1", "2", "plus", "3", "times", "4", "plus"}, {"+ | 3 × 4", " | 12"}},
        {"a unary prefix inserted at the front", {"9", "sqrt", "plus"}, {" | √ 9"}},
        {"a bracket group closed",
         {"2", "times", "(", "3", "plus", "4", ")"},
         {" | 2 × ( 3 + 4 )"}},
        {"tokens removed", {"2", "times", "(", "3", "plus", "4", ")", "8"}, {" | 2 ×"}},
        {"the result line",
         {"2", "plus", "3", "=", "5", "plus"},
         {" | 5", "= | 5", "+ | 3", " | 2"}},
        {"the separator after C",
         {"1", "plus", "1", "=", "_C"},
         {" | " + dashes, "= | 2", "+ | 1", " | 1"}},
        {"the current line cleared",
         {"1", "plus", "1", "=", "2", "times", "_C"},
         {" | " + dashes, "= | 2", "+ | 1", " | 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty tape. The publications are cleared only after settling,
        // so those caused by the reset are not counted among the keys' own.
        Calc().RunScript({"_C"});
        Calc().History.ClearTape();
        Settle();
        publications.clear();
        Press(c.keys);
        Settle();
        EXPECT_EQ(Rows(), c.rows);
        ExpectRowsFollowTheHistory();
        // One publication per key.
        EXPECT_EQ(publications.size(), c.keys.size());
    }
}

TEST_F(TapeViewTest, TheSeparatorRowIsNoLinesVisualizer) {
    Press({"1", "plus", "1", "=", "_C"});
    Settle();
    auto cell = Row(0);
    ASSERT_TRUE(cell);
    ASSERT_EQ(cell->exprView->Labels.size(), 1u);
    // A line and its cell refer to each other: Visualizer gives the line's cell, HItem the cell's
    // line. The separator has neither link, while the line before it is tied to row 1.
    EXPECT_TRUE(cell->HItem.expired());
    EXPECT_EQ(Calc().History.History.back()->Visualizer(), nullptr);
    EXPECT_EQ(Calc().History.History[Calc().History.History.size() - 2]->Visualizer(),
              Row(1).get());
}

TEST_F(TapeViewTest, AClosedBracketGainsItsValue) {
    Press({"2", "times", "(", "3", "plus", "4"});
    Settle();
    auto cell = Row(0);
    ASSERT_TRUE(cell);
    // The labels are 2, × and (, so index 2 is the opening bracket.
    auto bracket = cell->exprView->Labels.at(2);
    EXPECT_EQ(bracket->Text(), "(");
    EXPECT_FALSE(bracket->Value);
    EXPECT_FALSE(bracket->IsUserInteractionEnabled());
    Press({")"});
    Settle();
    // Closing the bracket must update the row in place: the cell and the label object stay the
    // same, and only then does the label gain 3 + 4 = 7 and accept touches.
    ASSERT_EQ(Row(0), cell);
    EXPECT_EQ(cell->exprView->Labels.at(2), bracket);
    ASSERT_TRUE(bracket->Value);
    EXPECT_EQ(bracket->Value->Description(), "7");
    EXPECT_TRUE(bracket->IsUserInteractionEnabled());
}

TEST_F(TapeViewTest, TheNewestLineSitsOnTheBottomEdgeAndKeysPublishOnTheNextTurn) {
    Press({"1", "plus", "2", "plus", "3", "plus"});
    Settle();
    ASSERT_GE(tape->NumberOfRows(0), 1);
    const gfx::Rect tapeRect = InWindow(*tape);
    const gfx::Rect newest = InWindow(*Row(0));
    EXPECT_NEAR(newest.MaxY(), tapeRect.MaxY(), 1e-6);
    ASSERT_GT(tape->NumberOfRows(0), 1);
    // The higher row number lies further up: row 1 ends where row 0 begins, with a tiny tolerance
    // for rounding.
    EXPECT_LE(InWindow(*Row(1)).MaxY(), newest.MinY() + 1e-6);

    publications.clear();
    Press({"4"});
    // A key does not publish at once but on the next turn. Keys are not merged either: two keys
    // before one turn add two publications, three in all.
    EXPECT_TRUE(publications.empty());
    host.RunTurn();
    ASSERT_EQ(publications.size(), 1u);
    EXPECT_TRUE(publications[0].reload);
    Press({"plus"});
    Press({"5"});
    host.RunTurn();
    EXPECT_EQ(publications.size(), 3u);
}

TEST_F(TapeViewTest, ClearingTheTapeSlidesEveryRowOutToTheRight) {
    Press({"1", "plus", "2", "=", "3", "plus", "4", "="});
    Settle();
    const int n = tape->NumberOfRows(0);
    ASSERT_GE(n, 3);
    EXPECT_EQ(tape->lastAnimatedCount, n);
    // The cells are held here because Row() cannot find them any more once the tape reports no
    // rows, while they are still sliding out.
    std::vector<std::shared_ptr<ui::View>> cells;
    for (int r = 0; r < n; ++r) cells.push_back(Row(r));
    std::vector<double> x0;
    // The presented frame is where the layer is drawn during an animation; the plain frame may
    // already hold the end value.
    for (auto& c : cells) x0.push_back(c->GetLayer().PresentedFrame().X());

    Calc().History.ClearTape();
    // The row count and lastAnimatedCount drop to zero at once, before any host time has passed;
    // only the picture lags behind.
    EXPECT_EQ(tape->NumberOfRows(0), 0);
    EXPECT_EQ(tape->lastAnimatedCount, 0);
    host.Advance(0.15);
    for (size_t k = 0; k < cells.size(); ++k) {
        EXPECT_GT(cells[k]->GetLayer().PresentedFrame().X(), x0[k]) << k;
    }
    Settle(0.3);
    // A cell that has slid out may be kept hidden for reuse or be taken out of its superview; both
    // count as gone.
    for (auto& c : cells) EXPECT_TRUE(c->IsHidden() || !c->Superview());
    EXPECT_TRUE(tape->VisibleCells().empty());
}

TEST_F(TapeViewTest, TheLineLimitDeletesTheTopmostRow) {
    // A number followed by "=" adds one line, so twenty rounds fill the limit exactly. The line
    // for 99 must push out the oldest, leaving 20 rows instead of 21.
    Calc().History.SetZeroLevelLimit(20);
    for (int k = 0; k < 20; ++k) Press({std::to_string(k + 1), "="});
    Settle();
    ASSERT_EQ(tape->NumberOfRows(0), 20);
    std::vector<ui::IndexPath> deleted;
    Press({"99", "="});
    Settle();
    EXPECT_EQ(tape->NumberOfRows(0), 20);
    ExpectRowsFollowTheHistory();
}

TEST_F(TapeViewTest, TheNewLineSlidesIn) {
    Press({"1", "2", "plus"});
    Settle();
    Press({"3", "plus"});
    Press({"4", "="});
    Settle();
    // The key whose turn shows the new row.
    Press({"7", "times"});
    host.RunTurn();
    // The slide-in is timed from the turn that showed the row: the tokens stay hidden for 0.2 s,
    // then operator and tokens start from outside the row, and by 0.45 s both rest at their final
    // places.
    const double t0 = host.Now();
    auto cell = Row(0);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->beingAppearAnimated);
    EXPECT_TRUE(cell->exprView->IsHidden());
    host.Advance(0.19);
    EXPECT_TRUE(cell->exprView->IsHidden());
    // Advances by what is left up to t0 + 0.2, so the check falls on the moment of the change
    // whatever the earlier steps added up to.
    host.Advance(t0 + 0.2 - host.Now());
    EXPECT_FALSE(cell->exprView->IsHidden());
    // The starting positions lie on opposite sides: the operator 40 pt left of the row's edge,
    // each token 50 pt beyond the right end of the expression. The tolerance of 1 pt allows for
    // the motion having just begun.
    EXPECT_NEAR(cell->opLabel->GetLayer().PresentedFrame().X(), -40, 1);
    const double w = cell->exprView->Frame().Width();
    ASSERT_FALSE(cell->exprView->Labels.empty());
    for (const auto& label : cell->exprView->Labels) {
        EXPECT_NEAR(label->GetLayer().PresentedFrame().X(), w + 50, 1);
    }
    host.Advance(t0 + 0.45 - host.Now());
    const double left = container->LGuide->LayoutFrame().Width();
    EXPECT_NEAR(cell->opLabel->GetLayer().PresentedFrame().X(), left + 4, 1e-6);
    EXPECT_EQ(cell->opLabel->Frame().Width(), 30);
    const auto& last = cell->exprView->Labels.back();
    EXPECT_NEAR(last->GetLayer().PresentedFrame().MaxX(), w, 1e-3);
    EXPECT_FALSE(cell->beingAppearAnimated);
    EXPECT_EQ(tape->lastAnimatedCount, tape->NumberOfRows(0));

    // A theme change reloads the rows; the slide-in is not replayed.
    controls::ApplyTheme(*tape);
    host.RunTurn();
    auto again = Row(0);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->beingAppearAnimated);
    EXPECT_FALSE(again->exprView->IsHidden());
}

TEST_F(TapeViewTest, StatesSwitchTheDragAndTheScrolling) {
    struct Case {
        // Dragging and scrolling exclude each other. The mode matters only in the short state; a
        // full tape scrolls in both modes.
        TapeView::TapeState state;
        TapeView::TapeMode mode;
        bool drag, scroll;
    } cases[] = {
        {TapeView::TapeState::kShort, TapeView::TapeMode::kShortDrag, true, false},
        {TapeView::TapeState::kShort, TapeView::TapeMode::kShortScroll, false, true},
        {TapeView::TapeState::kFull, TapeView::TapeMode::kShortDrag, false, true},
        {TapeView::TapeState::kFull, TapeView::TapeMode::kShortScroll, false, true},
    };
    ASSERT_TRUE(tape->scrollGesture);
    for (const Case& c : cases) {
        tape->Mode = c.mode;
        // Forced, because neighbouring cases share a state and differ only in the mode; without
        // force an unchanged state would leave the gesture and the scrolling as they were.
        tape->SetState(c.state, true);
        EXPECT_EQ(tape->scrollGesture->IsEnabled(), c.drag);
        EXPECT_EQ(tape->IsScrollEnabled(), c.scroll);
    }
    // The same state without force changes nothing.
    tape->Mode = TapeView::TapeMode::kShortDrag;
    tape->SetState(TapeView::TapeState::kFull, true);
    tape->SetState(TapeView::TapeState::kFull, false);
    EXPECT_TRUE(tape->IsScrollEnabled());
}

TEST_F(TapeViewTest, TheModeFollowsTheDeviceAndTheSetting) {
    host.Launch(std::make_shared<ui::ApplicationDelegate>());
    struct Case {
        ui::Idiom idiom;
        double inset;
        bool forceDrag;
        TapeView::TapeMode mode;
    } cases[] = {
        {ui::Idiom::kTablet, 0, false, TapeView::TapeMode::kShortScroll},
        {ui::Idiom::kPhone, 0, false, TapeView::TapeMode::kShortDrag},
        {ui::Idiom::kPhone, 2, false, TapeView::TapeMode::kShortDrag},
        {ui::Idiom::kPhone, 34, false, TapeView::TapeMode::kShortScroll},
        {ui::Idiom::kTablet, 0, true, TapeView::TapeMode::kShortDrag},
        {ui::Idiom::kPhone, 34, true, TapeView::TapeMode::kShortDrag},
    };
    for (const Case& c : cases) {
        ui::Application::SetDeviceIdiom(c.idiom);
        host.GetWindow().SetSafeAreaInsets({0, 0, c.inset, 0});
        tape->UpdateMode(c.forceDrag);
        EXPECT_EQ(tape->Mode, c.mode) << static_cast<int>(c.idiom) << " " << c.inset;
    }
    // The idiom is set through a static call and outlives this test, so later ones find the tablet
    // again.
    ui::Application::SetDeviceIdiom(ui::Idiom::kTablet);
}

TEST_F(TapeViewTest, AReusedCellNeverGetsTheTokensOfAnotherLine) {
    std::vector<std::string> warnings;
    // The sink captures the local vector by reference and must not outlive the test; the previous
    // sink is kept to be put back at the end.
    auto old = core::Log::SetSink([&](core::Log::Level level, std::string_view line) {
        if (level == core::Log::Level::kWarning) warnings.emplace_back(line);
    });
    Calc().History.SetZeroLevelLimit(100);
    tape->SetState(TapeView::TapeState::kFull, true);
    for (int k = 0; k < 40; ++k) Press({std::to_string(k + 1), "plus", "1", "="});
    Settle();
    ASSERT_EQ(tape->NumberOfRows(0), static_cast<int>(Calc().History.History.size()));
    // Scroll to the oldest lines: row 0's cell goes back to the queue and is reused.
    tape->ScrollToRow(ui::IndexPath::ForRow(tape->NumberOfRows(0) - 1),
                      ui::TableView::ScrollPosition::kTop, false);
    host.RunTurn();
    ASSERT_FALSE(Row(0));
    // The older lines in view, by line.
    std::map<const engine::CalcHistory::Item*, std::string> shown;
    for (const auto& cell : tape->VisibleCells()) {
        auto line = std::static_pointer_cast<TapeItemCell>(cell)->HItem.lock();
        ASSERT_TRUE(line);
        shown[line.get()] = RowText(tape->IndexPathForCell(*cell)->row);
    }
    // Adds a line at row 0 while only old lines are in view. Any cell refilled for it must not
    // change what those lines show.
    Press({"plus", "5"});
    host.RunTurn();
    size_t still = 0;
    for (const auto& cell : tape->VisibleCells()) {
        auto line = std::static_pointer_cast<TapeItemCell>(cell)->HItem.lock();
        auto it = line ? shown.find(line.get()) : shown.end();
        // Lines that have left the view are skipped, so the count after the loop makes sure that
        // more than five were really compared.
        if (it == shown.end()) continue;
        ++still;
        EXPECT_EQ(RowText(tape->IndexPathForCell(*cell)->row), it->second);
    }
    EXPECT_GT(still, 5u);
    EXPECT_TRUE(warnings.empty()) << (warnings.empty() ? "" : warnings.front());
    tape->ScrollToRow(ui::IndexPath::ForRow(0), ui::TableView::ScrollPosition::kTop, false);
    Settle();
    ExpectRowsFollowTheHistory();
    core::Log::SetSink(old);
}

TEST_F(TapeViewTest, TheLineCellFollowsTheSizesAndGuides) {
    Press({"1", "2", "plus"});
    Settle();
    auto cell = Row(0);
    ASSERT_TRUE(cell);
    // The first line has no operator; its tokens start 50 points in.
    EXPECT_EQ(cell->opLabel->Text(), "");
    EXPECT_EQ(cell->exprView->Frame().X(), 50);
    const double left = container->LGuide->LayoutFrame().Width();
    const double right = container->RGuide->LayoutFrame().Width();
    EXPECT_EQ(left, right);
    EXPECT_EQ(cell->LSpacerWidthConstr->Constant(), left);
    EXPECT_NEAR(cell->exprView->Frame().MaxX(), cell->Bounds().Width() - right, 1e-6);
    EXPECT_EQ(cell->opLabel->Font().PointSize(), layout::Sizing::Get("TapeFont"));
    EXPECT_EQ(cell->BSpacerHeightConstr->Constant(), layout::Sizing::Get("TapeItemViewSpacing"));
    for (const auto& label : cell->exprView->Labels) {
        EXPECT_EQ(label->Font().PointSize(), layout::Sizing::FontTape().PointSize());
    }
    EXPECT_EQ(layout::Layout::Named("TapeBottomSpace")->Constant(),
              layout::Sizing::Get("TapeItemViewBottomSpace"));

    // A tape in its own window keeps 10-point margins.
    layout::Layout::Target()->Set(layout::LProp::kVarTape, "window");
    cell->SetNeedsLayout();
    cell->LayoutIfNeeded();
    EXPECT_EQ(cell->LSpacerWidthConstr->Constant(), 10);
    EXPECT_EQ(cell->RSpacerWidthConstr->Constant(), 10);

    // Another size: the operator keeps its tabular-digit face at the new size.
    layout::Layout::Target()->Set(layout::LProp::kVarTape, "");
    layout::Sizing::Recompute({1024, 768});
    host.RunTurn();
    EXPECT_EQ(cell->opLabel->Font().PointSize(), layout::Sizing::Get("TapeFont"));
    const auto& features = cell->opLabel->Font().Features();
    EXPECT_NE(std::find(features.begin(), features.end(), "tnum"), features.end());
    EXPECT_NE(std::find(features.begin(), features.end(), "ss01"), features.end());
    EXPECT_EQ(cell->BSpacerHeightConstr->Constant(), layout::Sizing::Get("TapeItemViewSpacing"));

    // A theme change leaves the container clear.
    controls::ApplyTheme(*root);
    EXPECT_EQ(container->BackgroundColor(), std::optional<ui::Color>(ui::Color::Clear()));
}

TEST(TapeContainerTest, TheBottomGuideIsOnePointUntilTheFirstSizeChange) {
    // This test has no fixture, so it creates the layout machine itself before the container
    // registers its named constraint.
    layout::LayoutMachine machine;
    auto parent = std::make_shared<ui::View>(gfx::Rect{0, 0, 300, 300});
    auto c = ui::View::Make<TapeContainer>();
    parent->AddSubview(c);
    c->Build();
    EXPECT_EQ(c->AccessibilityIdentifier(), "Tape container");
    ASSERT_TRUE(layout::Layout::Named("TapeBottomSpace"));
    EXPECT_EQ(layout::Layout::Named("TapeBottomSpace")->Constant(), 1);
    c->ApplyThemeSelf("default");
    // No background at all and a fully transparent one are both accepted.
    EXPECT_FALSE(c->BackgroundColor() &&
                 c->BackgroundColor()->Resolved(ui::InterfaceStyle::kLight).a > 0);
}

TEST_F(TapeViewTest, ATenThousandLineTapeKeepsFewCellsAndTheRowMapping) {
    auto& history = Calc().History;
    history.SetZeroLevelLimit(10000);
    for (int k = 0; k < 10000; ++k) {
        // The lines go straight into the history, past the engine, so the test must also set the
        // line count and reload the table itself. The first line has no operator.
        auto line = std::make_shared<engine::CalcHistory::Item>(k == 0 ? "" : "plus");
        line->Subitems.push_back(std::make_shared<engine::CalcHistory::Subitem>(num::BigFloat(k)));
        history.History.push_back(line);
    }
    history.ZeroLevelCount = 10000;
    tape->ReloadData();
    tape->SetState(TapeView::TapeState::kFull, true);
    Settle();
    auto cells = [this] {
        size_t n = 0;
        // Counts cells among the subviews, not only the visible ones, so cells kept hidden there
        // would count too.
        for (const auto& v : tape->Subviews()) n += dynamic_cast<TapeItemCell*>(v.get()) != nullptr;
        return n;
    };
    // Assumes rows of at least 20 pt and allows four spare cells: a height of 580 would give 29 +
    // 4 = 33. The point is that the number depends on the view's height and not on the 10000
    // lines.
    const size_t fit = static_cast<size_t>(tape->Bounds().Height() / 20) + 4;
    EXPECT_LE(cells(), fit);
    EXPECT_EQ(RowText(0), "+ | 9999");

    Press({"5", "plus", "6", "="});
    Settle();
    EXPECT_EQ(tape->NumberOfRows(0), 10000);
    ExpectRowsFollowTheHistory();
    // Jumps far up and back again, so cells are refilled for distant rows, and each must still
    // match its line.
    for (double y : {3000.0, 150000.0, 40.0}) {
        tape->SetContentOffset({0, y});
        host.RunTurn();
        for (const auto& cell : tape->VisibleCells()) {
            int r = tape->IndexPathForCell(*cell)->row;
            EXPECT_EQ(RowShape(r), ExpectedRow(r)) << r;
        }
    }
    EXPECT_LE(cells(), fit);
}

TEST_F(TapeViewTest, TheSeparatorIsOneUnbrokenLine) {
    Press({"1", "plus", "1", "=", "_C"});
    Settle();
    auto cell = Row(0);
    ASSERT_TRUE(cell);
    auto label = cell->exprView->Labels.at(0);
    // Kern −2 on every character but the last.
    ASSERT_TRUE(label->AttributedText());
    const auto& runs = label->AttributedText()->Runs();
    const size_t n = label->AttributedText()->Length();
    ASSERT_GT(n, 1u);
    for (size_t k = 0; k < n; ++k) {
        // Kern changes the space after a character, so −2 pulls the next dash over the end of this
        // one. The last character has no neighbour to join.
        auto kern = label->AttributedText()->AttributesAt(k).kern;
        if (k + 1 < n) {
            EXPECT_EQ(kern, std::optional<double>(-2)) << k;
        } else {
            EXPECT_FALSE(kern) << k;
        }
    }
    (void)runs;

    // Along the line's darkest row, no pixel between its ends is background.
    auto bitmap = host.Render();
    ASSERT_TRUE(bitmap);
    const gfx::Rect r = InWindow(*label);
    // The background colour is sampled 5 pt left of the label at mid-height, so the test does not
    // depend on the theme's colours.
    const gfx::Color bg =
        bitmap->PixelAt(static_cast<int>(r.MinX()) - 5, static_cast<int>(r.MidY()));
    auto ink = [&](int x, int y) {
        gfx::Color c = bitmap->PixelAt(x, y);
        // The differences of the three channels are added up; a sum of 0.15 or less still counts
        // as background, which leaves out the faintest edges.
        return std::abs(c.r - bg.r) + std::abs(c.g - bg.g) + std::abs(c.b - bg.b) > 0.15;
    };
    int bestY = -1, bestCount = 0;
    for (int y = static_cast<int>(r.MinY()); y < static_cast<int>(r.MaxY()); ++y) {
        int count = 0;
        for (int x = static_cast<int>(r.MinX()); x < static_cast<int>(r.MaxX()); ++x)
            count += ink(x, y);
        // The row with the most ink runs through the middle of the stroke, where a gap between two
        // dashes would show most clearly. Fewer than 21 inked pixels means that no line was drawn.
        if (count > bestCount) bestCount = count, bestY = y;
    }
    ASSERT_GT(bestCount, 20);
    int first = -1, last = -1;
    for (int x = static_cast<int>(r.MinX()); x < static_cast<int>(r.MaxX()); ++x) {
        if (ink(x, bestY)) {
            if (first < 0) first = x;
            last = x;
        }
    }
    // Only the stretch between the first and the last inked pixel is checked, so empty margins
    // inside the label do not count as gaps.
    for (int x = first; x <= last; ++x) EXPECT_TRUE(ink(x, bestY)) << "gap at " << x;
}

}  // namespace
}  // namespace tape

/*
 * Checks a table view that keeps cells for the rows in or near its viewport, using a data source
 * whose heights and ids the tests edit by hand. Load fills that source, reloads, runs a turn and
 * empties the log, so a test sees just the calls it causes itself. Tests of row updates edit
 * heights and ids first and then tell the table, because the table checks its new row count
 * against the source. Counters record the work asked for, and a shared helper compares cell
 * frames, presented frames and tags with the rows they stand for.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Log.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/Animator.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace {

using ui::IndexPath;
using ui::TableView;

// A row whose content is one box pinned to the content view with a height constraint: the
// row's automatic height is the box's.
class TestCell : public ui::TableViewCell {
  public:
    void DidMake() override {
        TableViewCell::DidMake();
        box = std::make_shared<ui::View>();
        // Otherwise the box's own frame would act as constraints too and compete with the five
        // activated below.
        box->SetTranslatesAutoresizingMaskIntoConstraints(false);
        ContentView()->AddSubview(box);
        const auto& c = ContentView();
        // Kept in a field because CellForRow sets it anew for each row; the 10 is just a starting
        // value.
        height = box->HeightAnchor().ConstraintEqualToConstant(10);
        ui::LayoutConstraint::Activate({box->TopAnchor().ConstraintEqualTo(c->TopAnchor()),
                                        box->BottomAnchor().ConstraintEqualTo(c->BottomAnchor()),
                                        box->LeftAnchor().ConstraintEqualTo(c->LeftAnchor()),
                                        box->RightAnchor().ConstraintEqualTo(c->RightAnchor()),
                                        height});
    }
    // Clearing displayed means a reused cell needs a new WillDisplayCell before it draws.
    // drawnBeforeWillDisplay is left as it is, so one early draw stays on record through later
    // reuses.
    void PrepareForReuse() override {
        ++reuses;
        displayed = false;
    }
    void Draw(gfx::Canvas&, const gfx::Rect&) override {
        if (!displayed) drawnBeforeWillDisplay = true;
    }
    gfx::Size SystemLayoutSizeFitting(gfx::Size target) override {
        ++*measures;
        return TableViewCell::SystemLayoutSizeFitting(target);
    }
    // A private counter at first, so counting works from the start; CellForRow swaps in the one
    // held by Rows, which adds up the measuring of all cells it hands out.
    std::shared_ptr<int> measures = std::make_shared<int>(0);
    std::shared_ptr<ui::View> box;
    std::shared_ptr<ui::LayoutConstraint> height;
    int reuses = 0;
    bool displayed = false;
    bool drawnBeforeWillDisplay = false;
};

class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
  public:
    int NumberOfRows(TableView&, int) override { return static_cast<int>(heights.size()); }
    std::shared_ptr<ui::TableViewCell> CellForRow(TableView& t, const IndexPath& p) override {
        // The cast holds because the factory registered under "Row" makes TestCell objects. Height
        // and tag are overwritten on each dequeue, so nothing of the cell's former row remains.
        auto cell = std::static_pointer_cast<TestCell>(t.DequeueReusableCell("Row"));
        cell->measures = measures;
        ++cellsAsked;
        cell->height->SetConstant(heights[p.row]);
        // The tag carries the row's identity rather than its index. After an insert at 0, old row
        // 0 sits at index 1 and its cell must still show tag 0.
        cell->SetTag(ids[p.row]);
        return cell;
    }
    void WillDisplayCell(TableView&, ui::TableViewCell& cell, const IndexPath& p) override {
        static_cast<TestCell&>(cell).displayed = true;
        log.push_back("show " + std::to_string(p.row));
    }
    void DidEndDisplayingCell(TableView&, ui::TableViewCell&, const IndexPath& p) override {
        log.push_back("end " + std::to_string(p.row));
    }
    double EstimatedHeightForRow(TableView& t, const IndexPath& p) override {
        // Counts the question, then gives the default answer, so counting does not alter the
        // layout.
        ++estimatesAsked;
        return TableViewDelegate::EstimatedHeightForRow(t, p);
    }
    void Fill(int n, double height) {
        heights.assign(n, height);
        ids.clear();
        for (int i = 0; i < n; ++i) ids.push_back(i);
    }
    std::vector<double> heights;
    std::vector<int> ids;
    std::vector<std::string> log;
    int cellsAsked = 0, estimatesAsked = 0;
    std::shared_ptr<int> measures = std::make_shared<int>(0);  // shared by every cell
};

class TableViewTest : public ::testing::Test {
  protected:
    TableViewTest() : host(host::HostOptions::Sized({400, 400})) {
        table = ui::View::Make<TableView>(gfx::Rect{0, 0, 400, 400});
        // Differs from the 40 that most tests use as the real height, so a row's height shows
        // whether it has been measured.
        table->SetEstimatedRowHeight(50);
        table->Register("Row", [this] {
            // Counts cells created, not cells handed out; the gap between the two is reuse.
            ++made;
            return ui::View::Make<TestCell>();
        });
        table->SetDataSource(rows);
        table->SetDelegate(rows);
        host.GetWindow().AddSubview(table);
    }
    void Load(int n, double height) {
        rows->Fill(n, height);
        table->ReloadData();
        host.RunTurn();
        // Must come after the turn, since the turn's layout logs the first "show" lines.
        rows->log.clear();
    }
    std::shared_ptr<TestCell> Cell(int row) {
        return std::static_pointer_cast<TestCell>(table->CellForRow(IndexPath::ForRow(row)));
    }
    // Every cell that shows sits at its row's frame (model and presented).
    void ExpectCellsAtTheirRows() {
        for (auto& c : table->VisibleCells()) {
            auto p = table->IndexPathForCell(*c);
            // Stops this helper before the empty optional is dereferenced below; the calling test
            // itself carries on.
            ASSERT_TRUE(p);
            EXPECT_EQ(c->Frame(), table->RectForRow(*p)) << "row " << p->row;
            // Equality here also means that no animation is still moving the cell, so a test that
            // animates has to advance past the end before calling this.
            EXPECT_EQ(c->PresentedFrame(), c->Frame()) << "row " << p->row;
            EXPECT_EQ(c->Tag(), rows->ids[p->row]);
        }
    }
    std::vector<int> RowsWithCells() {
        std::vector<int> r;
        // The tests rely on top-to-bottom order: they compare with an ascending list and take
        // back() as the lowest row.
        for (auto& c : table->VisibleCells()) r.push_back(table->IndexPathForCell(*c)->row);
        return r;
    }
    host::HeadlessHost host;
    std::shared_ptr<TableView> table;
    // Initialised before the constructor body runs, which is why the body can already hand it to
    // the table.
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    int made = 0;
};

TEST_F(TableViewTest, ATableWithoutASizeMakesNoCellsUntilItHasOne) {
    table->SetFrame({0, 0, 400, 0});
    Load(1000, 40);
    EXPECT_TRUE(RowsWithCells().empty());
    EXPECT_EQ(made, 0);
    table->SetFrame({0, 0, 400, 400});
    host.RunTurn();
    // Ten rows of 40 fill the 400 points; row 10 starts exactly at the lower edge and gets a cell
    // as well.
    EXPECT_EQ(RowsWithCells(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(TableViewTest, OnlyTheRowsInViewHaveCellsAndCellsAreReused) {
    Load(1000, 40);
    EXPECT_EQ(RowsWithCells(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    ExpectCellsAtTheirRows();
    // Never measured rows count with the estimate; rows that showed with their measure.
    EXPECT_EQ(table->RectForRow(IndexPath::ForRow(500)).Height(), 50);
    EXPECT_EQ(table->RectForRow(IndexPath::ForRow(3)).Height(), 40);
    // The 11 rows that showed count 440 and the other 989 count 49450, so the height is 49890
    // until more rows are measured.
    EXPECT_EQ(table->ContentSize().height, 11 * 40 + 989 * 50);

    // Scrolling through many rows first sends cells through the queue, so the jump to row 500 has
    // cells to reuse.
    for (int i = 0; i < 60; ++i) host.Wheel({200, 200}, 0, 3);
    table->ScrollToRow(IndexPath::ForRow(500), TableView::ScrollPosition::kMiddle, false);
    host.RunTurn();
    EXPECT_EQ(table->RectForRow(IndexPath::ForRow(500)).Height(), 40);
    auto shown = RowsWithCells();
    ASSERT_FALSE(shown.empty());
    EXPECT_LE(shown.size(), 13u);  // 11 rows in view, partly at both edges, and one beyond each
    EXPECT_LE(made, 14);
    ExpectCellsAtTheirRows();
    int reuses = 0;
    for (auto& c : table->VisibleCells()) reuses += static_cast<TestCell&>(*c).reuses;
    EXPECT_GT(reuses, 0);
    EXPECT_NE(std::find(rows->log.begin(), rows->log.end(), "end 0"), rows->log.end());
    // Queued cells are hidden and hold no row.
    int hidden = 0;
    for (auto& v : table->Subviews())
        if (dynamic_cast<TestCell*>(v.get()) && v->IsHidden()) ++hidden;
    // Cells made must equal cells shown plus cells hidden; a lost cell, or one both queued and in
    // use, would upset the sum.
    EXPECT_EQ(hidden, made - static_cast<int>(shown.size()));
}

TEST_F(TableViewTest, WillDisplayRunsBeforeACellIsFirstDrawn) {
    Load(100, 40);
    for (int i = 0; i < 5; ++i) {
        host.Wheel({200, 200}, 0, 2);
        // Draw runs during rendering, so each wheel step needs its own render to catch a cell
        // drawn too early.
        host.Render();
    }
    table->ReloadData();
    host.Render();
    for (auto& c : table->VisibleCells())
        EXPECT_FALSE(static_cast<TestCell&>(*c).drawnBeforeWillDisplay);
    // Row 15 came into view while scrolling, and shows again after the reload.
    EXPECT_EQ(std::count(rows->log.begin(), rows->log.end(), "show 15"), 2);
}

TEST_F(TableViewTest, InsertingRowZeroWithoutAnimationMovesNothingGradually) {
    Load(20, 40);
    rows->heights.insert(rows->heights.begin(), 60);
    rows->ids.insert(rows->ids.begin(), 99);
    ui::Animator::PerformWithoutAnimation(
        [&] { table->InsertRows({IndexPath::ForRow(0)}, TableView::RowAnimation::kNone); });
    // No time is advanced before this check, so any animation started by the insert would make the
    // presented frames differ.
    ExpectCellsAtTheirRows();
    EXPECT_EQ(Cell(0)->Tag(), 99);
    EXPECT_EQ(Cell(1)->Frame().Y(), 60);
    EXPECT_EQ(table->NumberOfRows(), 21);
}

// A tape's new line: the same work at 100 and 100,000 rows, counted in what the table asks of
// its data source and delegate and in the cells it measures.
TEST_F(TableViewTest, InsertingRowZeroDoesTheSameWorkAtAnyLength) {
    std::vector<std::vector<int>> counts;
    for (int n : {100, 100000}) {
        // The second round must start from the top like the first, or the two counts would not be
        // comparable.
        table->SetContentOffset({0, 0});
        Load(n, 40);
        table->ScrollToRow(IndexPath::ForRow(50), TableView::ScrollPosition::kMiddle, false);
        host.RunTurn();
        // Reset after the jump to row 50, so loading and scrolling are left out and just the
        // insert, the empty update pair and the following turn are counted.
        rows->cellsAsked = rows->estimatesAsked = *rows->measures = 0;
        rows->heights.insert(rows->heights.begin(), 40);
        rows->ids.insert(rows->ids.begin(), -1);
        ui::Animator::PerformWithoutAnimation([&] {
            table->InsertRows({IndexPath::ForRow(0)}, TableView::RowAnimation::kNone);
            table->BeginUpdates();
            table->EndUpdates();
        });
        host.RunTurn();
        ExpectCellsAtTheirRows();
        counts.push_back({rows->estimatesAsked, rows->cellsAsked, *rows->measures});
    }
    EXPECT_EQ(counts[0][0], 1);  // the new row's estimate only
    EXPECT_EQ(counts[1], counts[0]);
}

TEST_F(TableViewTest, DeletedRowsSlideRightWhileTheRowsBehindCloseTheGap) {
    Load(20, 40);
    // Taken before the update, because afterwards the same indices stand for other rows.
    auto deleted = Cell(2), behind = Cell(4);
    rows->heights.erase(rows->heights.begin() + 2, rows->heights.begin() + 4);
    rows->ids.erase(rows->ids.begin() + 2, rows->ids.begin() + 4);
    table->DeleteRows({IndexPath::ForRow(2), IndexPath::ForRow(3)},
                      TableView::RowAnimation::kRight);
    // The sliding cells still show; the rows that came into view from below got cells.
    EXPECT_EQ(rows->log, (std::vector<std::string>{"show 9", "show 10"}));
    rows->log.clear();
    host.Advance(0.15);
    EXPECT_GT(deleted->PresentedFrame().X(), 100);
    EXPECT_EQ(deleted->PresentedFrame().Y(), 80);
    // Old row 4 travels from y 160 to y 80, the place of the first deleted row, so halfway it must
    // be strictly between.
    double y = behind->PresentedFrame().Y();
    EXPECT_GT(y, 80);
    EXPECT_LT(y, 160);
    host.Advance(0.2);
    EXPECT_TRUE(deleted->IsHidden());  // back in the queue
    EXPECT_EQ(behind->PresentedFrame().Y(), 80);
    EXPECT_EQ(rows->log, (std::vector<std::string>{"end 2", "end 3"}));
    ExpectCellsAtTheirRows();
    host.RunTurn();
    EXPECT_EQ(RowsWithCells().back(), 10);  // the gap filled from below
}

TEST_F(TableViewTest, EndUpdatesAnimatesARowThatGrewWithTheEnclosingTiming) {
    struct Case {
        bool inBlock;
        double duration;
    };
    for (Case c : {Case{true, 0.2}, Case{false, TableView::kDefaultUpdateDuration}}) {
        SCOPED_TRACE(c.inBlock ? "in a 0.2 s block" : "on its own");
        Load(20, 40);
        auto grown = Cell(1), below = Cell(2);
        rows->heights[1] = 100;
        // The cell on screen needs its own constraint changed; the entry in heights serves cells
        // dequeued later.
        grown->height->SetConstant(100);
        auto update = [&] {
            table->BeginUpdates();
            table->EndUpdates();
        };
        if (c.inBlock) {
            ui::Animator::Animate(c.duration, 0, ui::AnimationCurve::kEaseOut, update);
        } else {
            update();
        }
        // Row 0 takes 40 and the grown row 100, so row 2 moves from 80 to 140. The model frame
        // jumps at once and the presented frame follows over the duration.
        EXPECT_EQ(below->Frame().Y(), 140);
        host.Advance(c.duration / 2);
        EXPECT_GT(below->PresentedFrame().Y(), 80);
        EXPECT_LT(below->PresentedFrame().Y(), 140);
        // The extra 0.01 s steps safely past the end of the animation.
        host.Advance(c.duration / 2 + 0.01);
        ExpectCellsAtTheirRows();
        EXPECT_EQ(grown->Frame().Height(), 100);
    }
}

TEST_F(TableViewTest, TilingNeverAnimatesAndANewCellNeverFliesIn) {
    Load(100, 40);
    rows->heights.erase(rows->heights.begin());
    rows->ids.erase(rows->ids.begin());
    table->DeleteRows({IndexPath::ForRow(0)}, TableView::RowAnimation::kRight);
    host.Advance(0.05);
    // Mid-animation the wheel brings rows in: they appear at their places at once, even in
    // cells reused from rows that were still closing the gap.
    ui::Animator::Animate(0.3, [&] { host.Wheel({200, 200}, 0, 5); });
    for (auto& c : table->VisibleCells()) {
        int row = table->IndexPathForCell(*c)->row;
        // The delete turned old rows 1 to 10 into 0 to 9, so a row from 10 up had no cell on
        // screen before it.
        if (row < 10) continue;  // rows already on screen may still be closing the gap
        EXPECT_EQ(c->PresentedFrame(), table->RectForRow(IndexPath::ForRow(row))) << row;
    }
    // Reloading inside an animate block moves nothing gradually either.
    rows->Fill(100, 30);
    // Lets the earlier animations finish, so that a frame still off its place can come from the
    // reload alone.
    host.Advance(0.5);
    ui::Animator::Animate(0.3, [&] { table->ReloadData(); });
    ExpectCellsAtTheirRows();
}

TEST_F(TableViewTest, FlippedRowZeroIsAtTheBottomAndTouchesFindIt) {
    Load(5, 40);
    table->SetTransform(gfx::Transform::Scale(1, -1));
    // Turns the content upright again inside the flipped table.
    for (auto& c : table->VisibleCells())
        c->ContentView()->SetTransform(gfx::Transform::Scale(1, -1));
    table->ScrollToRow(IndexPath::ForRow(0), TableView::ScrollPosition::kTop, false);
    EXPECT_EQ(table->ContentOffset().y, 0);  // short content: clamped
    host.RunTurn();
    // With the table mirrored, its y 0 to 40 lands at 400 to 360 in the window, which is where the
    // touch at y 390 looks for row 0.
    gfx::Rect onScreen = table->ConvertRectTo(table->RectForRow(IndexPath::ForRow(0)), nullptr);
    EXPECT_EQ(onScreen.MaxY(), 400);
    EXPECT_EQ(onScreen.MinY(), 360);
    auto hit = host.GetWindow().HitTest({200, 390});
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->IsDescendantOf(Cell(0).get()));
    // Scrolled to its last row at the bottom position on a long content, then back to row 0.
    table->SetEstimatedRowHeight(40);
    Load(100, 40);
    table->ScrollToRow(IndexPath::ForRow(99), TableView::ScrollPosition::kBottom, false);
    EXPECT_EQ(table->ContentOffset().y, 100 * 40 - 400);
    // kNone still scrolls when the row is out of view, here from 3600 back to 0.
    table->ScrollToRow(IndexPath::ForRow(0), TableView::ScrollPosition::kNone, false);
    EXPECT_EQ(table->ContentOffset().y, 0);
}

TEST_F(TableViewTest, InconsistentUpdatesReloadAndBadRowsAreLoggedNoOps) {
    Load(20, 40);
    std::vector<std::string> warnings;
    // The sink writes to a local vector by reference, so the former sink has to be put back before
    // the test returns.
    auto previous = core::Log::SetSink(
        [&](core::Log::Level, std::string_view line) { warnings.emplace_back(line); });
    // The data source still has 20 rows after a delete: one warning, a reload.
    table->DeleteRows({IndexPath::ForRow(3)}, TableView::RowAnimation::kRight);
    EXPECT_EQ(warnings.size(), 1u);
    rows->heights.resize(15);
    rows->ids.resize(15);
    table->InsertRows({IndexPath::ForRow(40)}, TableView::RowAnimation::kFade);
    EXPECT_EQ(warnings.size(), 2u);
    EXPECT_EQ(table->NumberOfRows(), 15);
    host.RunTurn();
    ExpectCellsAtTheirRows();

    double offset = table->ContentOffset().y;
    // Valid rows are 0 to 14. This call, the one with -1 and the lookup of row 99 add one warning
    // each, taking the count from 2 to 5.
    table->ScrollToRow(IndexPath::ForRow(15), TableView::ScrollPosition::kTop, false);
    table->ScrollToRow(IndexPath::ForRow(-1), TableView::ScrollPosition::kTop, true);
    EXPECT_EQ(table->CellForRow(IndexPath::ForRow(99)), nullptr);
    EXPECT_EQ(table->ContentOffset().y, offset);
    EXPECT_EQ(warnings.size(), 5u);
    core::Log::SetSink(previous);
}

}  // namespace

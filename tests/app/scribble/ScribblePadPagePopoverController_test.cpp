/*
 * Opens the list of pages from the strip's counter button and checks its rows, its size and its
 * popover. Each test first stores pages, then has the fixture build a strip on the wanted page,
 * tap the counter and wait for the list to be presented. Rows are found by accessibility
 * identifier in the window, so what is tested is what is on screen. The sizes expected follow from
 * the number of pages and from the strip's frame.
 */
#include "app/scribble/ScribblePadPagePopoverController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/controls/ThemeColor.h"
#include "app/scribble/ScribblePadPageCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopoverPresentationController.h"
#include "tests/app/scribble/PagesTestSupport.h"

namespace scribble {
namespace {

class PageListTest : public testing::PagesTest {
  protected:
    // The host is built in the base class, so a derived fixture for another device can choose the
    // window only by passing its options through here.
    explicit PageListTest(host::HostOptions options = host::HostOptions::Sized({1024, 1366}))
        : testing::PagesTest(options) {}

    // The strip showing `shown`, and its list opened from the counter.
    std::shared_ptr<ScribblePadPagePopoverController> OpenList(int64_t shown,
                                                               gfx::Rect frame = {20, 40, 440,
                                                                                  1000}) {
        // The position is set before the strip is made, because the new strip opens on the pending
        // page.
        PendingPagePosition = shown;
        MakeStrip(frame);
        auto counter = strip->CurrentPage->PageInfoView->CounterButton.lock();
        host.Tap(counter->ConvertPointTo(counter->Bounds().Center(), nullptr));
        host.Advance(0.5);
        // The cast gives null when nothing, or some other controller, was presented; the callers
        // assert on it before going on.
        return std::dynamic_pointer_cast<ScribblePadPagePopoverController>(
            screen.controller->PresentedViewController());
    }
    // Null when the row has no cell in the window, as with a row scrolled out of sight.
    std::shared_ptr<ScribblePadPageCell> Row(int r) {
        return std::dynamic_pointer_cast<ScribblePadPageCell>(
            host.GetWindow().FindByAccessibilityIdentifier("pagelist.row." + std::to_string(r)));
    }
};

TEST_F(PageListTest, RowsNamesAndTheCurrentPage) {
    MakePages({"A", "B", "C"});
    auto list = OpenList(1);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Table->NumberOfRows(), 3);
    for (int r = 0; r < 3; ++r) {
        auto row = Row(r);
        ASSERT_TRUE(row) << r;
        EXPECT_EQ(row->TextLabel()->Text(), std::string(1, static_cast<char>('A' + r)));
        EXPECT_EQ(row->Current, r == 1);
        EXPECT_EQ(row->Pos, r);
        if (r == 1)
            EXPECT_EQ(row->TextLabel()->TextColor(), controls::ThemeColor("AppTextHl"));
        else
            EXPECT_EQ(row->TextLabel()->TextColor(), ui::Color::Label());
    }
    // No line under the last row: its right inset is its width.
    ASSERT_TRUE(Row(2)->SeparatorInset());
    EXPECT_EQ(Row(2)->SeparatorInset()->right, Row(2)->Bounds().Width());
    EXPECT_FALSE(Row(1)->SeparatorInset());
    // Probes: a line under A and B (unlike the row a few points above it), none under C.
    auto bitmap = host.Render();
    // Compares the last pixel row of a cell with one 4 pixels higher in the same column. Both show
    // the same background unless a separator is drawn, so a summed channel difference above 0.03
    // means a line.
    auto lineUnder = [&](int r) {
        gfx::Rect row = Row(r)->ConvertRectTo(Row(r)->Bounds(), nullptr);
        int x = static_cast<int>(row.MidX());
        gfx::Color line = bitmap->PixelAt(x, static_cast<int>(row.MaxY()) - 1);
        gfx::Color above = bitmap->PixelAt(x, static_cast<int>(row.MaxY()) - 5);
        return std::abs(line.r - above.r) + std::abs(line.g - above.g) +
                   std::abs(line.b - above.b) >
               0.03;
    };
    EXPECT_TRUE(lineUnder(0));
    EXPECT_TRUE(lineUnder(1));
    EXPECT_FALSE(lineUnder(2));
    // Three rows of 44 points; the width below is two thirds of the strip's 440.
    EXPECT_EQ(list->PreferredContentSize().height, 132);
    EXPECT_EQ(list->PreferredContentSize().width, 440.0 * 2 / 3);
    EXPECT_EQ(list->GetView()->AccessibilityIdentifier(), "pagelist");
    EXPECT_EQ(list->Table->AccessibilityIdentifier(), "pagelist.table");

    // The arrow points up at the counter; the panel keeps clear of it (grown by 5).
    auto popover = list->GetPopoverPresentationController();
    EXPECT_EQ(popover->ArrowDirection(), ui::kArrowUp);
    auto counter = strip->CurrentPage->PageInfoView->CounterButton.lock();
    gfx::Rect source = counter->ConvertRectTo(counter->Bounds(), nullptr);
    EXPECT_GE(popover->PanelFrame().Y(), source.MaxY() + 5);

    // A tap outside closes it without a choice.
    host.Tap({1000, 1300});
    host.Advance(1);
    EXPECT_FALSE(screen.controller->PresentedViewController());
    EXPECT_EQ(strip->CurrentPage->Position, 1);
    // Closing without a choice must leave the strip on page 1 and report no switch.
    EXPECT_EQ(recorder->switches, 0);
}

TEST_F(PageListTest, SizesFollowTheStrip) {
    MakePages(40);
    auto list = OpenList(0, {20, 40, 440, 600});
    ASSERT_TRUE(list);
    // Forty rows of 44 would need 1760 points, so the height is capped for this strip and the
    // table scrolls.
    EXPECT_EQ(list->PreferredContentSize().height, 470);
    EXPECT_GT(list->Table->ContentSize().height, list->Table->Bounds().Height()) << "it scrolls";
    screen.controller->Dismiss(false);
    host.Advance(1);
    // Also opens an empty store, so the three pages made next are the only ones.
    TearDownStrip();
    MakePages(3);
    list = OpenList(0, {20, 40, 270, 600});
    ASSERT_TRUE(list);
    // Two thirds of 270 would be 180, which is raised to the minimum of 200.
    EXPECT_EQ(list->PreferredContentSize().width, 200);
}

TEST_F(PageListTest, ALongNameStaysOnOneLine) {
    MakePages({std::string(300, 'x'), "B"});
    auto list = OpenList(0);
    ASSERT_TRUE(list);
    auto label = Row(0)->TextLabel();
    EXPECT_EQ(label->NumberOfLines(), 1);
    EXPECT_TRUE(label->IsTruncated());
    // One line of text fits in 30 points; a name of 300 letters that wrapped would need more.
    EXPECT_LE(label->Frame().Height(), 30);
}

TEST_F(PageListTest, ThousandPagesFetchOnlyWhatShows) {
    MakePages(1000);
    auto list = OpenList(500);
    ASSERT_TRUE(list);
    // Cells exist only for rows near the visible part, far fewer than the 1000 pages.
    EXPECT_LT(list->Table->VisibleCells().size(), 40u);
    EXPECT_EQ(Row(999), nullptr);
    // No page of the list holds its drawing.
    for (auto& cell : list->Table->VisibleCells()) {
        // Pos is the page's position, so this looks up the stored page behind each visible cell.
        auto page = db->PageAt(std::static_pointer_cast<ScribblePadPageCell>(cell)->Pos);
        EXPECT_FALSE(page->IsLoaded(ScribblePadPage::kDrawing));
    }
}

class PhonePageListTest : public PageListTest {
  protected:
    // Static because it runs as an argument to the base constructor, before any member of this
    // object exists.
    static host::HostOptions Phone() {
        auto o = host::HostOptions::Sized({390, 844});
        o.idiom = ui::Idiom::kPhone;
        return o;
    }
    PhonePageListTest() : PageListTest(Phone()) {}
};

TEST_F(PhonePageListTest, StaysAPopoverOnAPhone) {
    MakePages(3);
    auto list = OpenList(0, {10, 40, 370, 700});
    ASSERT_TRUE(list);
    auto popover = list->GetPopoverPresentationController();
    // Asked with the phone window's own traits, the popover must refuse to turn into a sheet.
    EXPECT_FALSE(popover->ShouldAdaptToSheet(host.GetWindow().Traits()));
    EXPECT_EQ(popover->ArrowDirection(), ui::kArrowUp);
}

}  // namespace
}  // namespace scribble

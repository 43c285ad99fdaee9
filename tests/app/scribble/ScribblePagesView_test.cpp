/*
 * Drives the strip of scribble pages through a simulated host with drags, wheel notches, keys and
 * direct calls, then compares the strip with what the store holds. A test fills the store first,
 * sets the position to open at and only then makes the strip. After an action it advances the
 * host's clock, because slides, spring-backs and idle work finish only as that time passes. Checks
 * placed before the advance look at the start of a slide, those after it at the settled state.
 * Fault tests wrap the action in a scoped store failure and expect the earlier contents back, and
 * the last test replays a random sequence against a plain list of names.
 */
#include "app/scribble/ScribblePagesView.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>

#include "app/scribble/ScribblePadPagePopoverController.h"
#include "platform/render/PixelMemory.h"
#include "platform/store/ScopedFault.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/KeyModifiers.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "tests/app/scribble/InkStore.h"
#include "tests/app/scribble/PagesTestSupport.h"

namespace scribble {
namespace {

using store::ScopedFault;
using PageType = ScribblePageView::PageType;

// Adds opening and inspection helpers to PagesTest, whose members (strip, host, recorder, db,
// screen) the tests use directly.
class ScribblePagesViewTest : public testing::PagesTest {
  protected:
    // n pages, the strip made showing `shown`.
    void Open(int n, int64_t shown) {
        // Tests that open several times in a loop count on exactly n pages being there afterwards,
        // whatever the previous round added or deleted. They tear the old strip down before
        // opening again.
        MakePages(n);
        // Has to be set before MakeStrip, which decides on the first page shown. The position may
        // lie past the last page: Open(5, 9) shows a placeholder at 9.
        PendingPagePosition = shown;
        MakeStrip();
    }
    int64_t Shown() { return strip->CurrentPage->Position; }
    std::string ShownName() { return Name(strip->CurrentPage); }
    // The role identifiers are unique in the window.
    void ExpectUniqueIdentifiers() {
        // A multiset keeps duplicates, so an identifier used by two views has a count of 2 and
        // fails below; a plain set would swallow the second one.
        std::multiset<std::string> ids;
        // The lambda calls itself for the subviews and so needs a named std::function captured by
        // reference. Hidden views are walked too, which means the hidden backup pages must not
        // carry the same identifiers as the current one.
        std::function<void(ui::View&)> walk = [&](ui::View& v) {
            if (!v.AccessibilityIdentifier().empty()) ids.insert(v.AccessibilityIdentifier());
            for (auto& s : v.Subviews()) walk(*s);
        };
        walk(host.GetWindow());
        for (auto& id : ids) EXPECT_EQ(ids.count(id), 1u) << id;
    }
};

TEST_F(ScribblePagesViewTest, SetupMakesAFirstPageAndShowsThePendingPosition) {
    // No pages are made beforehand, so set-up meets an empty store and has to insert page 0
    // itself.
    MakeStrip();
    EXPECT_EQ(Positions(), Range(1));
    EXPECT_EQ(strip->CurrentPage->PgType, PageType::kDrawable);
    EXPECT_EQ(Counter(strip->CurrentPage), "1 of 1");
    EXPECT_EQ(ShownName(), "New Note 1");
    EXPECT_TRUE(strip->BackupPageL->IsHidden() && strip->BackupPageR->IsHidden());
    // With two touches as the minimum, a single finger stays free for drawing; pencil-only mode
    // lowers this to one.
    EXPECT_EQ(strip->PanReco->MinimumNumberOfTouches(), 2);
    EXPECT_EQ(strip->PanReco->MaximumNumberOfTouches(), 3);
    EXPECT_TRUE(strip->PanReco->AcceptsScrollInput());
    // Comes to about 19.22; the tolerance only absorbs floating-point rounding.
    EXPECT_NEAR(strip->GetLayer().CornerRadius(), 440.0 * 19 / 435, 1e-9);
    EXPECT_EQ(strip->FindByAccessibilityIdentifier("scribblepad.canvas"),
              strip->CurrentPage->DrawingArea.lock());
    ExpectUniqueIdentifiers();
}

TEST_F(ScribblePagesViewTest, SwipesAtTheEdgesAndInBetween) {
    // The table brackets two thresholds. Distance alone turns a page from 60 % of the width on,
    // shown by 59 % failing and exactly 60 % succeeding. Speed helps a shorter drag only when a
    // stored page lies in that direction, so a fast flick never creates a note.
    struct Case {
        const char* what;
        int64_t shown;
        double ratio;    // of the width, after the pan began; negative: to the left
        // Sets the speed together with the ratio: 30 % of the width in 0.3 / 1.3 s (about 0.23 s)
        // is 1.3 widths a second and counts as a throw, while the same 30 % in 0.3 s is one width
        // a second and springs back.
        double seconds;  // of the drag
        int64_t after;   // position shown afterwards
        int pages;       // stored afterwards
        const char* counter;
    } cases[] = {
        {"append after the last at exactly 60 %", 4, -0.6, 0.5, 5, 6, "6 of 6"},
        {"insert before the first beyond 60 %", 0, 0.65, 0.5, 0, 6, "1 of 6"},
        {"a throw of 30 % towards a real page", 2, -0.3, 0.3 / 1.3, 3, 5, "4 of 5"},
        {"a throw of 30 % towards a placeholder", 4, -0.3, 0.3 / 1.3, 4, 5, "5 of 5"},
        {"30 % at one width a second", 2, 0.3, 0.3, 2, 5, "3 of 5"},
        {"59 % towards a placeholder", 0, 0.59, 0.5, 0, 5, "1 of 5"},
        {"61 % back to the previous page", 3, 0.61, 0.5, 2, 5, "3 of 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDownStrip();
        Open(5, c.shown);
        // A fatal failure inside Swipe returns only from Swipe; the wrapper ends this test as
        // well, so the checks below do not run on a half-finished gesture.
        ASSERT_NO_FATAL_FAILURE(Swipe(c.ratio * Width(), c.seconds));
        EXPECT_EQ(Shown(), c.after);
        EXPECT_EQ(Positions(), Range(c.pages));
        EXPECT_EQ(Counter(strip->CurrentPage), c.counter);
        EXPECT_EQ(strip->CurrentPage->PgType, PageType::kDrawable);
        EXPECT_TRUE(strip->BackupPageL->IsHidden() && strip->BackupPageR->IsHidden());
        // Zero is the resting offset: the slide has ended and the new current page has been
        // anchored in the middle again.
        EXPECT_EQ(strip->CurrentAnchorConstraint->Constant(), 0);
        // Position alone does not reveal a switch. Inserting before page 0 shows position 0 before
        // and after, yet the count goes from 5 to 6 and one switch is reported. Only when both are
        // unchanged was it a spring-back.
        EXPECT_EQ(recorder->switches, c.after == c.shown && c.pages == 5 ? 0 : 1);
        // The insertion at the front shifts the stored pages up by one, so the former first page
        // is now found at index 1.
        if (c.shown == 0 && c.pages == 6) {
            EXPECT_EQ(Stored()[1].second, "Page 0");
        }
        if (c.pages == 6) {
            // The made pages are called "Page n", so no "New Note" number is taken and numbering
            // starts at 1.
            EXPECT_EQ(ShownName(), "New Note 1");
        }
        ExpectUniqueIdentifiers();
    }
}

TEST_F(ScribblePagesViewTest, ATwoFingerDragPullsANewNoteIn) {
    Open(1, 0);
    gfx::Point c = StripCentre();
    // The distance has to pass 60 % of the width, since only a placeholder lies to the right of
    // the single page and speed would not be enough to add a note.
    host.DragTouches({{c.x, c.y - 10}, {c.x, c.y + 10}}, {-320, 0}, 0.4);
    host.Advance(1);
    EXPECT_EQ(Shown(), 1);
    EXPECT_EQ(Counter(strip->CurrentPage), "2 of 2");
    EXPECT_EQ(ShownName(), "New Note 1");
    EXPECT_EQ(Stored()[0].second, "Page 0");
}

// While the fingers drag, the pages sit on whole pixels and are marked as dragged (composited
// from their bitmaps); once the fingers let go, a spring-back or a switch, none is.
TEST_F(ScribblePagesViewTest, DraggedPagesSitOnWholePixelsUntilLetGo) {
    Open(3, 1);
    // The first drag is too short and springs back to page 1; the second switches to page 2. The
    // flag is thus checked on both ways a drag can end.
    for (double dx : {-0.3, -0.75}) {
        SCOPED_TRACE(dx);
        Down2();
        // This small first move lets the pan begin. Move2 takes offsets from the point where the
        // fingers went down, not from the previous move.
        Move2(-12, 0, 2.0 / 60);
        // The pan measures from where it began, so later targets add this offset to make the pages
        // travel the intended share of the width.
        double start = strip->LastPanOffset;
        for (double step : {0.3, 0.55, 1.0}) {
            // The extra 0.37 gives the finger offset a fractional part, so the whole-pixel check
            // cannot pass merely because the input was already whole.
            Move2(start + dx * Width() * step + 0.37, 0, 0.2);
            // Brings the frames up to date with the moved constraint before they are read.
            strip->LayoutIfNeeded();
            for (auto& page : {strip->CurrentPage, strip->BackupPageL, strip->BackupPageR}) {
                EXPECT_TRUE(page->GetLayer().IsDragged());
                double x = page->Frame().X();
                EXPECT_EQ(x, std::round(x)) << page->AccessibilityIdentifier();
            }
        }
        Up2();
        // Checked before the clock moves on, so the flag must drop at the moment of release and
        // not when the animation ends.
        for (auto& page : {strip->CurrentPage, strip->BackupPageL, strip->BackupPageR})
            EXPECT_FALSE(page->GetLayer().IsDragged());
        host.Advance(1);
    }
    EXPECT_EQ(Shown(), 2);
}

// At scale 2 a page's ink bitmap has memory of its own.
class ScribblePagesViewAt2xTest : public testing::PagesTest {
  protected:
    // Scale 2 is fixed when the host is built and therefore has to be passed to the base
    // constructor.
    ScribblePagesViewAt2xTest() : PagesTest(host::HostOptions::Sized({1024, 1366}, 2)) {}
};

// Pages without ink draw no ink bitmap: a swipe between empty pages takes none of the memory
// kept for one, and the first frame of a new window touches none.
TEST_F(ScribblePagesViewAt2xTest, EmptyPagesDrawNoInkBitmap) {
    // PixelMemory's counters and kept memory are static and outlive a test. Trimming first removes
    // what earlier tests left, and trimming at the end does the same for later ones.
    gfx::PixelMemory::Trim();
    MakePages(3);
    PendingPagePosition = 1;
    MakeStrip();
    host.RenderFrame();
    // Long enough for the idle work to run; the next test shows that nothing is kept yet after 0.5
    // s.
    host.Advance(1.5);
    gfx::PixelMemory::Stats rested = gfx::PixelMemory::GetStats();
    // Memory must be lying ready at this point, otherwise the unchanged figures after the swipe
    // would prove nothing.
    EXPECT_GE(rested.keptBytes, gfx::PixelMemory::kOwnSurfaceBytes);
    Down2();
    Move2(-12, 0, 2.0 / 60);
    // Far enough for the neighbour to come into view, so the frame rendered next has to draw it.
    Move2(-12 - 100, 0, 0.1);
    host.RenderFrame();
    gfx::PixelMemory::Stats swiped = gfx::PixelMemory::GetStats();
    // Unchanged reuse and unchanged kept bytes together mean that the swipe's first frame took
    // nothing from the reserve.
    EXPECT_EQ(swiped.reusedBytes, rested.reusedBytes);
    EXPECT_EQ(swiped.keptBytes, rested.keptBytes);
    Up2();
    host.Advance(2);
    gfx::PixelMemory::Trim();
}

// Once the strip rests, the memory of a neighbour's ink bitmap is touched at idle; the swipe's
// first frame draws the neighbour there, and a switch leaves the former page's for the next.
TEST_F(ScribblePagesViewAt2xTest, ASwipeDrawsItsNeighbourOnMemoryTouchedAtRest) {
    gfx::PixelMemory::Trim();
    MakePages(3);
    // With ink: a page without any needs no ink bitmap at all.
    auto pages = db->Context().Fetch(
        {ScribblePadPage::kEntity, store::Predicate::All(), std::nullopt, std::nullopt});
    ASSERT_TRUE(pages);
    // Ink is written straight into the stored pages and saved before the strip exists, so the
    // pages already have it when they are first shown.
    for (auto& o : *pages) {
        auto page = std::static_pointer_cast<ScribblePadPage>(o);
        page->SetDrawing(ink::DrawingCodec::Encode(testing::InkOf(page->Position())));
    }
    db->Save();
    PendingPagePosition = 1;
    MakeStrip();
    host.RenderFrame();
    host.Advance(0.5);
    EXPECT_EQ(gfx::PixelMemory::GetStats().keptBytes, 0u);  // the opening's frames are left alone
    // Brings the rest to 1.5 s in all, after which the memory for a neighbour is expected to be
    // ready.
    host.Advance(1);
    gfx::PixelMemory::Stats rested = gfx::PixelMemory::GetStats();
    EXPECT_GE(rested.keptBytes, gfx::PixelMemory::kOwnSurfaceBytes);

    Down2();
    Move2(-12, 0, 2.0 / 60);
    Move2(-12 - 100, 0, 0.1);
    host.RenderFrame();
    gfx::PixelMemory::Stats swiped = gfx::PixelMemory::GetStats();
    // The growth in reuse equals everything that was kept: the neighbour's bitmap used up the
    // whole reserve, which is why nothing is left in the next check.
    EXPECT_EQ(swiped.reusedBytes - rested.reusedBytes, rested.keptBytes);
    EXPECT_EQ(swiped.keptBytes, 0u);

    // Carries the same gesture on past 60 %, so releasing it completes the switch to page 2.
    Move2(-0.75 * Width(), 0, 0.2);
    Up2();
    host.Advance(2);
    EXPECT_EQ(strip->CurrentPage->Position, 2);
    // The reserve is back at its earlier size, filled by the bitmap of the page that slid out, so
    // the next swipe starts as well prepared as this one.
    EXPECT_EQ(gfx::PixelMemory::GetStats().keptBytes, rested.keptBytes);
    gfx::PixelMemory::Trim();
}

TEST_F(ScribblePagesViewTest, APlaceholderShowsPullAndReleaseWhileDragging) {
    Open(3, 0);
    Down2();
    // Moving right from page 0 uncovers the left neighbour, which has no stored page behind it and
    // so is a placeholder.
    Move2(12, 0, 2.0 / 60);
    double start = strip->LastPanOffset;
    auto left = strip->BackupPageL;
    ASSERT_EQ(left->PgType, PageType::kCreateProxy);
    auto proxy = left->ProxyView.lock();
    auto text = proxy->TextView.lock();
    // Past 60 % a release would add the note, and the text and symbol say so while the fingers are
    // still down.
    Move2(start + 0.7 * Width(), 0, 0.3);
    EXPECT_EQ(text->Text(), "Release To Add Note");
    // The placeholder comes in from the left, so its right edge appears first; text and symbol sit
    // there to be visible early in the drag.
    EXPECT_EQ(text->Alignment(), ui::TextAlignment::kRight);
    EXPECT_FALSE(proxy->SymbolR.lock()->IsHidden());
    EXPECT_EQ(proxy->SymbolR.lock()->Image()->Name(),
              ui::ImageCatalog::SystemSymbol("hand.thumbsup.circle.fill")->Name());
    EXPECT_EQ(left->PageInfoView->Alpha(), 0.3);
    // The preview already shows the name the note would get, although nothing has been stored.
    EXPECT_EQ(Name(left), "New Note 1");
    // Going back under the threshold must undo the hint. The release from here then stores
    // nothing, as the three positions at the end confirm.
    Move2(start + 0.3 * Width(), 0, 0.3);
    EXPECT_EQ(text->Text(), "Pull To Add Note");
    EXPECT_EQ(proxy->SymbolR.lock()->Image()->Name(),
              ui::ImageCatalog::SystemSymbol("arrow.right.circle.fill")->Name());
    Up2();
    host.Advance(1);
    EXPECT_EQ(Positions(), Range(3));
}

TEST_F(ScribblePagesViewTest, AVerticalStartScrollsTheCanvasAndNeverPages) {
    Open(3, 1);
    Down2();
    // The first movement decides what the gesture is. It starts upwards, so the 80 points sideways
    // that follow must not turn it into a page pan.
    Move2(0, -60, 0.2);
    Move2(80, -120, 0.2);
    EXPECT_EQ(strip->CurrentAnchorConstraint->Constant(), 0);
    Up2();
    host.Advance(1);
    EXPECT_EQ(Shown(), 1);
    EXPECT_EQ(recorder->switches, 0);
    // The two fingers must not have left ink either.
    EXPECT_EQ(strip->CurrentPage->DrawingArea.lock()->Drawing().Strokes().size(), 0u);
}

TEST_F(ScribblePagesViewTest, OneFingerDrawsAndTwoPageUnlessPencilOnly) {
    Open(3, 1);
    auto canvas = strip->CurrentPage->DrawingArea.lock();
    gfx::Point c = StripCentre();
    // A long, quick sideways stroke that would be a candidate for paging if one finger were
    // allowed to pan.
    host.Drag(c, {c.x - 300, c.y}, 0.3);
    host.Advance(1);
    EXPECT_EQ(Shown(), 1) << "one finger draws";
    EXPECT_EQ(canvas->Drawing().Strokes().size(), 1u);

    TearDownStrip();
    // Set while no strip exists, so that the one made by Open takes the mode up.
    PencilOnlyDrawing = true;
    Open(3, 1);
    EXPECT_EQ(strip->PanReco->MinimumNumberOfTouches(), 1);
    // The earlier canvas belonged to the strip that was torn down, so it has to be fetched again.
    canvas = strip->CurrentPage->DrawingArea.lock();
    host.PenDown({c});
    // Ten moves of 30 points cover the same 300 points as the finger drag, so the different
    // outcome comes from the pen and not from the path.
    for (int i = 1; i <= 10; ++i) {
        host.Advance(1.0 / 60);
        host.PenMove({{c.x - 30 * i, c.y}});
    }
    host.PenUp({{c.x - 300, c.y}});
    host.Advance(1);
    EXPECT_EQ(Shown(), 1) << "a pencil stroke never pages";
    EXPECT_EQ(canvas->Drawing().Strokes().size(), 1u);
    host.Drag(c, {c.x - 300, c.y}, 0.3, 18);
    host.Advance(1);
    EXPECT_EQ(Shown(), 2) << "one finger pages";
}

TEST_F(ScribblePagesViewTest, GoToAddAndDelete) {
    Open(5, 2);
    // The current position comes in again, from the left.
    strip->GoToPage(2);
    EXPECT_FALSE(strip->BackupPageL->IsHidden());
    // Read before the clock advances, the constant already holds the slide's full distance. Its
    // sign gives the side: plus one width brings the page in from the left, minus one width from
    // the right.
    EXPECT_EQ(strip->CurrentAnchorConstraint->Constant(), Width());
    host.Advance(1);
    EXPECT_EQ(Shown(), 2);
    // Going to the page already shown still slides and is reported as a switch.
    EXPECT_EQ(recorder->switches, 1);

    strip->AddPage();
    EXPECT_EQ(strip->CurrentAnchorConstraint->Constant(), -Width()) << "from the right";
    host.Advance(1);
    EXPECT_EQ(Shown(), 3);
    EXPECT_EQ(ShownName(), "New Note 1");
    // The new page took position 3, right behind page 2, and pushed the old page 3 to position 4.
    EXPECT_EQ(Stored()[4].second, "Page 3");
    EXPECT_EQ(Positions(), Range(6));

    // Deleting page 3 of six brings page 2 in from the left, at once and without a question.
    strip->DeleteCurrentPage();
    EXPECT_EQ(strip->CurrentAnchorConstraint->Constant(), Width());
    EXPECT_FALSE(screen.controller->PresentedViewController());
    // The store is already one page shorter while the slide is still to come.
    EXPECT_EQ(Positions(), Range(5));
    host.Advance(1);
    EXPECT_EQ(Shown(), 2);
    EXPECT_EQ(ShownName(), "Page 2");

    // Page 0 of several: the former page 1 from the right.
    strip->GoToPage(0);
    host.Advance(1);
    strip->DeleteCurrentPage();
    EXPECT_EQ(strip->CurrentAnchorConstraint->Constant(), -Width());
    host.Advance(1);
    EXPECT_EQ(Shown(), 0);
    // Position 0 stays the one shown, but the page behind it is the former page 1, moved down to
    // close the gap.
    EXPECT_EQ(ShownName(), "Page 1");
    EXPECT_EQ(Positions(), Range(4));
    ExpectUniqueIdentifiers();
}

TEST_F(ScribblePagesViewTest, DeletingTheOnlyPageLeavesAFreshOne) {
    Open(1, 0);
    strip->DeleteCurrentPage();
    // There is no neighbour to fall back on, so a newly made page slides in from the right and the
    // strip is never left empty.
    EXPECT_EQ(strip->CurrentAnchorConstraint->Constant(), -Width());
    host.Advance(1);
    EXPECT_EQ(Positions(), Range(1));
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(ShownName(), "New Note 1");
    EXPECT_EQ(Counter(strip->CurrentPage), "1 of 1");
}

TEST_F(ScribblePagesViewTest, EverySwitchTellsTheDelegateAndGivesTheTool) {
    Open(4, 1);
    strip->CurrentTool = ScribbleTool(ScribbleTool::ToolType::kEraser, ui::Color::Black());
    // Runs one action, lets it settle and checks that exactly one switch was reported and that the
    // canvas now shown has the eraser. The page counts go 4, 4, 5, 6, 5 over the four actions.
    auto step = [&](auto&& run) {
        int before = recorder->switches;
        run();
        host.Advance(1);
        EXPECT_EQ(recorder->switches, before + 1);
        EXPECT_EQ(strip->CurrentPage->DrawingArea.lock()->Tool.Tool,
                  ScribbleTool::ToolType::kEraser);
    };
    step([&] { strip->GoToPage(3); });
    // Passing false leaves the settling to the caller, here the advance inside step. From page 3,
    // the last of four, this swipe adds a note.
    step([&] { ASSERT_NO_FATAL_FAILURE(Swipe(-0.7 * Width(), 0.5, false)); });  // pull-to-add
    step([&] { strip->AddPage(); });
    step([&] { strip->DeleteCurrentPage(); });
    EXPECT_EQ(Positions(), Range(5));
}

TEST_F(ScribblePagesViewTest, ScrollingPagesAndEndsAnEdit) {
    Open(3, 1);
    // Holding the field by a shared pointer keeps it readable after its page has slid away.
    auto name = strip->CurrentPage->PageInfoView->NameView.lock();
    // An edit has to be running, or the later check that scrolling ended it would be empty.
    ASSERT_TRUE(name->BecomeFirstResponder());
    gfx::Point c = StripCentre();
    // Positive dx scrolls towards content on the right: forward.
    for (int i = 0; i < 20; ++i) {
        host.Wheel(c, 0.7 * Width() / 20, 0);
        host.Advance(1.0 / 60);
    }
    host.Advance(1);
    EXPECT_EQ(Shown(), 2);
    EXPECT_FALSE(name->IsEditing());
    for (int i = 0; i < 20; ++i) {
        host.Wheel(c, -0.7 * Width() / 20, 0);
        host.Advance(1.0 / 60);
    }
    host.Advance(1);
    EXPECT_EQ(Shown(), 1);
    // A single notch (40 points) pages nothing.
    host.Wheel(c, 1, 0);
    host.Advance(1);
    EXPECT_EQ(Shown(), 1);
}

// A wheel turned notch by notch, quickly or slowly: the pages follow every notch from the first
// (never more than a page along), a pause past 60 % of the width turns the page (past the last one
// it adds a note), and a pause short of it leaves them a moment before they spring back.
TEST_F(ScribblePagesViewTest, AWheelMovesThePagesNotchByNotchAndSettlesWhenItStops) {
    // With 40 points a notch, eight notches make 320 points and pass 60 % of the width, while
    // three make 120 and do not. Thirty make 1200, more than a page, and must still turn only one.
    struct Case {
        const char* name;
        int notches;
        double gap;  // seconds between notches
        int64_t from, shown;
        int pages;  // stored pages once it has settled
    } cases[] = {
        {"thirty notches 70 ms apart past the last page", 30, 0.07, 1, 2, 3},
        {"thirty notches 70 ms apart back from the last page", -30, 0.07, 1, 0, 2},
        {"slow notches past 60 %", 8, 0.2, 0, 1, 2},
        {"three slow notches", 3, 0.2, 0, 0, 2},
        {"a single notch", 1, 0.2, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(2, c.from);
        const gfx::Point at = StripCentre();
        // The wheel's sign is opposite to the constraint's: scrolling forward gives a negative
        // constant, as the pages move left.
        const double dir = c.notches < 0 ? -1 : 1;
        const double step = ui::Window::kWheelStep;
        double moved = 0;
        bool turned = false;
        for (int k = 1; k <= std::abs(c.notches); ++k) {
            const int64_t before = Shown();
            host.Wheel(at, dir, 0);
            // Compares the position just before and just after the notch itself. Once a turn has
            // been seen, the per-notch offset check below is skipped for the rest of the run.
            turned = turned || Shown() != before;
            // The pages move with the notch, at most a page; after a page turned, from there.
            moved = turned ? 0 : std::min(moved + step, Width());
            // During a switch the constant belongs to the slide and says nothing about the
            // notches.
            if (!turned && !strip->IsSwitching()) {
                EXPECT_EQ(strip->CurrentAnchorConstraint->Constant(), -dir * moved) << k;
            }
            host.Advance(c.gap);
        }
        // Still where the last notch left them a moment after the scrolling has ended.
        if (c.shown == c.from) {
            host.Advance(0.2);
            EXPECT_EQ(strip->CurrentAnchorConstraint->Constant(), -dir * moved);
        }
        host.Advance(1.5);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(strip->CurrentAnchorConstraint->Constant(), 0);
        EXPECT_EQ(static_cast<int>(Positions().size()), c.pages);
        TearDownStrip();
    }
}

TEST_F(ScribblePagesViewTest, RenamingStoresEveryKeystroke) {
    Open(2, 1);
    auto name = strip->CurrentPage->PageInfoView->NameView.lock();
    // The tap takes window coordinates, hence the conversion from the field's own.
    host.Tap(name->ConvertPointTo(name->Bounds().Center(), nullptr));
    ASSERT_TRUE(name->IsEditing());
    // The tap may leave the caret anywhere in the text; Home puts it in front, so the letters are
    // known to land before "Page 1".
    host.KeyPress(0x4A);  // Home
    host.Text("A");
    // Read while the edit is still going on: the store is written by the keystroke and does not
    // wait for Return.
    EXPECT_EQ(Stored()[1].second, "APage 1");
    host.Text("b");
    EXPECT_EQ(Stored()[1].second, "AbPage 1");
    host.KeyPress(40);  // Return
    EXPECT_FALSE(name->IsEditing());
    EXPECT_TRUE(screen.controller->IsFirstResponder());
}

TEST_F(ScribblePagesViewTest, APencilStrokeJustBelowTheNameIsInk) {
    Open(2, 0);
    auto canvas = strip->CurrentPage->DrawingArea.lock();
    auto name = strip->CurrentPage->PageInfoView->NameView.lock();
    // Three points below the canvas's top edge, where a generous touch area of the name field
    // above could take the pen.
    gfx::Point top = canvas->ConvertPointTo({200, 3}, nullptr);
    host.PenDown({top});
    host.Advance(0.02);
    host.PenMove({{top.x + 30, top.y + 10}});
    host.PenUp({{top.x + 30, top.y + 10}});
    EXPECT_EQ(canvas->Drawing().Strokes().size(), 1u);
    EXPECT_FALSE(name->IsEditing());
}

// Mend 1: adding or deleting on a page that is not stored does nothing and says so once.
TEST_F(ScribblePagesViewTest, AddAndDeleteOnAPlaceholderDoNothing) {
    Open(5, 9);
    EXPECT_EQ(strip->CurrentPage->PgType, PageType::kCreateProxy);
    // Counted as if the placeholder existed: position 9 is the tenth, and five stored pages plus
    // the placeholder make six.
    EXPECT_EQ(Counter(strip->CurrentPage), "10 of 6");
    // Drops the messages from set-up, so the two found below are one for AddPage and one for
    // DeleteCurrentPage.
    traces.clear();
    strip->AddPage();
    strip->DeleteCurrentPage();
    host.Advance(1);
    EXPECT_EQ(traces.size(), 2u) << ::testing::PrintToString(traces);
    EXPECT_EQ(Positions(), Range(5));
    EXPECT_EQ(Shown(), 9);
    // Swiping works: the placeholder at 8 is after the last page too, and comes as a new note
    // at the end.
    ASSERT_NO_FATAL_FAILURE(Swipe(0.7 * Width()));
    EXPECT_EQ(Shown(), 5);
    EXPECT_EQ(strip->CurrentPage->PgType, PageType::kDrawable);
    EXPECT_EQ(Positions(), Range(6));
}

// Mend 2: a failed count at set-up inserts no second page 0.
TEST_F(ScribblePagesViewTest, AFailedCountAtSetupInsertsNothing) {
    MakePages(3);
    {
        // The fault lasts until the closing brace, so the reads after it reach the store normally.
        // If a failed count were taken for zero, set-up would believe the store empty and insert
        // another page 0.
        ScopedFault fault(ScopedFault::Kind::kCount);
        MakeStrip();
    }
    db->UpdatePageCount();
    EXPECT_EQ(Stored(), (std::vector<std::pair<int, std::string>>{
                            {0, "Page 0"}, {1, "Page 1"}, {2, "Page 2"}}));
    // A count that fails once is asked again.
    TearDownStrip();
    MakePages(3);
    {
        // Lets no count through before failing and then fails just once, so the repeated query
        // succeeds and the counter can show the real total.
        ScopedFault fault(ScopedFault::Kind::kCount, 0, 1);
        MakeStrip();
    }
    EXPECT_EQ(Positions(), Range(3));
    EXPECT_EQ(Counter(strip->CurrentPage), "1 of 3");
}

// Mend 4: nothing overlaps a switch in motion.
TEST_F(ScribblePagesViewTest, RequestsDuringASlideRunAfterItInOrder) {
    Open(5, 1);
    strip->GoToPage(3);
    EXPECT_TRUE(strip->IsSwitching());
    // Queued requests apply to the page shown when their turn comes. After going to 3, the add
    // makes six pages with the new note at 4; after going to 0, the delete removes "Page 0" and
    // moves the note to 3. Run at once, the add would have landed behind page 1.
    strip->AddPage();  // after 3: a new page 4
    strip->GoToPage(0);
    strip->DeleteCurrentPage();  // page 0
    host.Advance(0.1);
    // A pan during the slide does not begin.
    Down2();
    Move2(-100, 0, 0.1);
    Up2();
    // Four seconds in all, enough for four slides one after another.
    for (int i = 0; i < 8; ++i) host.Advance(0.5);
    EXPECT_FALSE(strip->IsSwitching());
    EXPECT_EQ(Positions(), Range(5));
    auto stored = Stored();
    EXPECT_EQ(stored[0].second, "Page 1");
    EXPECT_EQ(stored[3].second, "New Note 1");
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(ShownName(), "Page 1");
    EXPECT_EQ(recorder->switches, 4);
    ExpectUniqueIdentifiers();
}

TEST_F(ScribblePagesViewTest, APanDuringASpringBackKeepsItsNeighbours) {
    Open(5, 2);
    // Too short and too slow to turn the page, and released without settling, so the next pan
    // begins in the middle of the spring-back.
    ASSERT_NO_FATAL_FAILURE(Swipe(-0.2 * Width(), 0.5, false));
    host.Advance(0.2);  // springing back
    Down2();
    Move2(-12, 0, 2.0 / 60);
    Move2(-0.3 * Width(), 0, 0.3);
    host.Advance(0.5);  // the spring-back's completion has run meanwhile
    // The first drag's completion hides the neighbours when it runs on its own. Here it must leave
    // them alone, because the second pan is using them.
    EXPECT_FALSE(strip->BackupPageR->IsHidden());
    Move2(-0.75 * Width(), 0, 0.3);
    Up2();
    host.Advance(1);
    EXPECT_EQ(Shown(), 3);
    EXPECT_FALSE(strip->CurrentPage->IsHidden());
    EXPECT_EQ(strip->CurrentPage->PgType, PageType::kDrawable);
}

// Mend 5: an add, a pull-to-add or a delete that fails half-way leaves everything as it was.
TEST_F(ScribblePagesViewTest, FaultsHalfWayChangeNothing) {
    // Each row breaks one kind of store operation, and passes is the number of such operations let
    // through first: with 0 the very first one fails.
    struct Case {
        const char* what;
        ScopedFault::Kind kind;
        int passes;
    } cases[] = {
        {"shift", ScopedFault::Kind::kBatchUpdate, 0},
        {"insert", ScopedFault::Kind::kSave, 0},
        {"count", ScopedFault::Kind::kCount, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDownStrip();
        Open(3, 2);
        // Taken before the fault, so that positions and names can be compared as a whole after
        // each of the three attempts.
        auto before = Stored();
        {
            ScopedFault fault(c.kind, c.passes);
            strip->AddPage();
            host.Advance(1);
        }
        EXPECT_EQ(Stored(), before);
        EXPECT_EQ(Shown(), 2);
        // The cached count must also be back at 3, not just the stored rows, because counters and
        // edge decisions depend on it.
        EXPECT_EQ(db->ScribblePadPageCount, 3);
        EXPECT_EQ(recorder->switches, 0) << "no slide";
        // The user is told, once: the failures below have the same reason.
        ASSERT_TRUE(screen.controller->PresentedViewController()) << "no alert";
        screen.controller->Dismiss(false);
        host.Advance(1);

        // Pull-to-add after the last page.
        {
            ScopedFault fault(c.kind, c.passes);
            // The slide itself still happens, but with no note created the page shown stays a
            // placeholder: position 3 of three stored pages reads "4 of 4".
            ASSERT_NO_FATAL_FAILURE(Swipe(-0.7 * Width()));
        }
        EXPECT_EQ(Stored(), before);
        EXPECT_EQ(strip->CurrentPage->PgType, PageType::kCreateProxy);
        EXPECT_EQ(Counter(strip->CurrentPage), "4 of 4");
        EXPECT_EQ(db->ScribblePadPageCount, 3);
        // Deleting on a placeholder does nothing in any case, so a stored page has to be shown
        // before the delete can meet the fault.
        strip->GoToPage(1);
        host.Advance(1);

        {
            ScopedFault fault(c.kind, c.passes);
            strip->DeleteCurrentPage();
            host.Advance(1);
        }
        EXPECT_EQ(Stored(), before);
        EXPECT_EQ(Shown(), 1);
        EXPECT_EQ(ShownName(), "Page 1");
        EXPECT_EQ(strip->CurrentPage->PgType, PageType::kDrawable);
        if (screen.controller->PresentedViewController()) screen.controller->Dismiss(false);
    }
}

TEST_F(ScribblePagesViewTest, ManyPagesStayCheap) {
    MakePages(500);
    PendingPagePosition = 250;
    MakeStrip();
    // Only the page shown has a canvas at rest; neighbours add theirs when needed, for at most
    // three in use.
    EXPECT_EQ(Canvases(), 1);
    for (int i = 0; i < 20; ++i) {
        // Alternates jumps with swipes, forward and back in turn. All of it stays between about
        // 250 and 270, far from both ends, so no note is added.
        if (i % 2)
            strip->GoToPage(250 + i);
        else
            ASSERT_NO_FATAL_FAILURE(Swipe(i % 4 ? 0.7 * Width() : -0.7 * Width()));
        host.Advance(1);
        EXPECT_LE(Canvases(), 3);
    }
    strip->GoToPage(499);
    host.Advance(1);
    // Sets the highest number in use to 99, which makes the next name 100 and shows that numbers
    // are compared as numbers and not as text.
    strip->CurrentPage->Rename("New Note 99");
    Down2();
    // Page 499 is the last one, so the right neighbour is the placeholder that previews the new
    // name.
    Move2(-12, 0, 2.0 / 60);
    EXPECT_EQ(Name(strip->BackupPageR), "New Note 100");
    {
        // The preview's name query ran when the pan began; the hundred steps after it ask the
        // store nothing (every further query would fail here and print).
        store::ScopedFault fault(store::ScopedFault::Kind::kFetch);
        Move2(-0.5 * Width(), 0, 100.0 / 60);
    }
    EXPECT_EQ(Name(strip->BackupPageR), "New Note 100");
    // A query for the name during the drag would have failed and left a warning that mentions
    // NewPageName.
    for (const auto& w : warnings) EXPECT_EQ(w.find("NewPageName"), std::string::npos) << w;
    Up2();
    host.Advance(1);
}

TEST_F(ScribblePagesViewTest, ThePageListGoesToTheChosenPage) {
    Open(8, 2);
    auto counter = strip->CurrentPage->PageInfoView->CounterButton.lock();
    host.Tap(counter->ConvertPointTo(counter->Bounds().Center(), nullptr));
    host.Advance(0.5);
    auto list = std::dynamic_pointer_cast<ScribblePadPagePopoverController>(
        screen.controller->PresentedViewController());
    // The cast gives null when a different controller, or none, is presented, and the test stops
    // here before using it.
    ASSERT_TRUE(list);
    EXPECT_EQ(list->CurrentPos, 2);
    EXPECT_EQ(list->MaxSize, (gfx::Size{440.0 * 2 / 3, 1000 - 130}));
    auto row = host.GetWindow().FindByAccessibilityIdentifier("pagelist.row.5");
    ASSERT_TRUE(row);
    host.Tap(row->ConvertPointTo(row->Bounds().Center(), nullptr));
    // The slide starts with the tap, before the list has gone; page 5 lies after page 2 and so
    // comes from the right.
    EXPECT_EQ(strip->CurrentAnchorConstraint->Constant(), -Width()) << "in from the right";
    host.Advance(1);
    EXPECT_FALSE(screen.controller->PresentedViewController());
    EXPECT_EQ(Shown(), 5);
}

// Names of every kind are stored byte for byte as the field holds them, however they came in,
// are shown on one line in the header and the list, and come back after a restart.
TEST_F(ScribblePagesViewTest, NamesAreStoredAsTheFieldHoldsThem) {
    const std::vector<std::string> names = {"Groceries",
                                            "  spaced  ",
                                            "../../etc/passwd",
                                            "a/b\\c",
                                            ".",
                                            "..",
                                            ".hidden",
                                            "CON",
                                            "name.png",
                                            "'); DROP TABLE ScribblePadPage;--",
                                            "%_*?",
                                            "e\u0301",
                                            "\U0001F468\u200D\U0001F469\u200D\U0001F467",
                                            "\u202Egnp.exe",
                                            "日本語のノート",
                                            std::string(10000, 'n')};
    // Typed sends one code point at a time, committed sends the text in one event, and pasted goes
    // through the pasteboard.
    enum class Way { typed, committed, pasted };
    Open(1, 0);
    auto enter = [&](const std::string& text, Way way) {
        auto field = strip->CurrentPage->PageInfoView->NameView.lock();
        host.Tap(field->ConvertPointTo(field->Bounds().Center(), nullptr));
        ASSERT_TRUE(field->IsEditing());
        // Selects the default name, so the first text to arrive replaces it instead of being added
        // to it.
        host.KeyPress(4, ui::kModCommand);  // Ctrl+A
        if (way == Way::typed) {
            for (const char* p = text.c_str(); *p;) {
                // Steps by code point and not by visible character. The family emoji arrives as
                // five pieces, so half-finished sequences are stored on the way and must still
                // join up correctly.
                const char* next = g_utf8_next_char(p);
                host.Text(std::string(p, next));
                p = next;
            }
        } else if (way == Way::committed) {
            host.Text(text);
        } else {
            pasteboard->SetString(text);
            host.KeyPress(25, ui::kModCommand);  // Ctrl+V
        }
        host.KeyPress(40);  // Return
    };
    std::vector<std::string> expected;
    for (size_t i = 0; i < names.size(); ++i) {
        for (Way way : {Way::typed, Way::committed, Way::pasted}) {
            if (names[i].size() > 100 && way == Way::typed) continue;  // 10,000 saves
            SCOPED_TRACE(names[i].substr(0, 40) + " " + std::to_string(static_cast<int>(way)));
            // The first name goes to the page Open made. Later ones get a page added behind the
            // last, which keeps the stored order equal to the order in expected.
            if (!expected.empty()) {
                strip->AddPage();
                host.Advance(1);
            }
            ASSERT_NO_FATAL_FAILURE(enter(names[i], way));
            EXPECT_EQ(Stored()[Shown()].second, names[i]);
            EXPECT_EQ(ShownName(), names[i]);
            expected.push_back(names[i]);
        }
    }
    // A pasted line break becomes a space.
    strip->AddPage();
    host.Advance(1);
    ASSERT_NO_FATAL_FAILURE(enter("a\nb", Way::pasted));
    EXPECT_EQ(Stored()[Shown()].second, "a b");
    expected.push_back("a b");

    // After a restart: the header and the list show every name on one line.
    OpenStore(true);
    PendingPagePosition = 0;
    MakeStrip();
    // Opening the list for a sample is enough for the display: rows 0, 7, 14 and so on up to 42 of
    // 48. The stored names are compared in full at the end.
    for (size_t i = 0; i < expected.size(); i += 7) {
        strip->GoToPage(static_cast<int64_t>(i));
        host.Advance(1);
        EXPECT_EQ(ShownName(), expected[i]);
        auto counter = strip->CurrentPage->PageInfoView->CounterButton.lock();
        host.Tap(counter->ConvertPointTo(counter->Bounds().Center(), nullptr));
        host.Advance(0.5);
        auto list = std::dynamic_pointer_cast<ScribblePadPagePopoverController>(
            screen.controller->PresentedViewController());
        ASSERT_TRUE(list);
        // The row has to be scrolled into view, and the host given a turn, before it can be looked
        // up by its identifier.
        list->Table->ScrollToRow(ui::IndexPath::ForRow(static_cast<int>(i)),
                                 ui::TableView::ScrollPosition::kMiddle, false);
        host.RunTurn();
        auto row = std::dynamic_pointer_cast<ui::TableViewCell>(
            host.GetWindow().FindByAccessibilityIdentifier("pagelist.row." + std::to_string(i)));
        ASSERT_TRUE(row) << i;
        EXPECT_EQ(row->TextLabel()->Text(), expected[i]);
        EXPECT_EQ(row->TextLabel()->NumberOfLines(), 1);
        screen.controller->Dismiss(false);
        host.Advance(0.5);
    }
    std::vector<std::string> stored;
    for (auto& [p, name] : Stored()) stored.push_back(name);
    EXPECT_EQ(stored, expected);
}

// A seeded random run against a plain list: after every settled step the store, the count, the
// shown page and the names are the model's, and the strip holds at most three canvases.
TEST_F(ScribblePagesViewTest, ModelCheck) {
    // The model is the list of names, whose index is the position, together with the index shown.
    // It starts from what the store really holds.
    Open(4, 1);
    std::vector<std::string> names;
    for (auto& [p, name] : Stored()) names.push_back(name);
    size_t shown = 1;
    // One more than the highest number among names that begin with "New Note ", nine characters
    // long. With 1 and 3 present it gives 4, so gaps are not filled; with none it gives 1.
    auto nextName = [&] {
        long highest = 0;
        for (auto& n : names)
            if (n.rfind("New Note ", 0) == 0) highest = std::max(highest, std::stol(n.substr(9)));
        return "New Note " + std::to_string(highest + 1);
    };
    // The fixed seed makes a failing step repeatable with the same standard library. A draw added
    // or removed anywhere changes every step after it.
    std::mt19937 rng(20261214);
    int renames = 0;
    for (int step = 0; step < 200; ++step) {
        int kind = std::uniform_int_distribution<int>(0, 9)(rng);
        std::string what;
        switch (kind) {
            case 0:
            case 1:  // forward past 60 %
                what = "forward";
                ASSERT_NO_FATAL_FAILURE(Swipe(-0.7 * Width()));
                // Past the last page the swipe creates a note, and the index moves on in both
                // cases.
                if (shown + 1 == names.size()) names.push_back(nextName());
                ++shown;
                break;
            case 2:
            case 3:  // back past 60 %
                what = "back";
                ASSERT_NO_FATAL_FAILURE(Swipe(0.7 * Width()));
                // A note inserted in front takes position 0, so the index stays the same while the
                // names behind it move up.
                if (shown == 0)
                    names.insert(names.begin(), nextName());
                else
                    --shown;
                break;
            case 4: {  // a throw of 30 %: only towards a real page
                bool forward = rng() % 2;
                what = forward ? "throw forward" : "throw back";
                // 30 % in 0.3 / 1.4 s is 1.4 widths a second, fast enough for a throw. At either
                // end the model stays put, since a throw adds no note.
                ASSERT_NO_FATAL_FAILURE(Swipe((forward ? -0.3 : 0.3) * Width(), 0.3 / 1.4));
                if (forward && shown + 1 < names.size()) ++shown;
                if (!forward && shown > 0) --shown;
                break;
            }
            case 5:  // not far enough either way
                what = "spring back";
                // 40 % in 0.6 s is about 0.67 widths a second: too short to turn by distance and
                // too slow to turn by speed.
                ASSERT_NO_FATAL_FAILURE(Swipe((rng() % 2 ? -0.4 : 0.4) * Width(), 0.6));
                break;
            case 6:
                what = "add";
                // The name is worked out before the insertion, from the pages that exist so far.
                names.insert(names.begin() + shown + 1, nextName());
                ++shown;
                strip->AddPage();
                host.Advance(1);
                break;
            case 7:
                what = "delete";
                // Erasing comes before naming, so a deleted page's number no longer counts:
                // deleting a lone "New Note 4" leaves "New Note 1". The page before is shown next,
                // or at position 0 the one that moved down.
                names.erase(names.begin() + shown);
                if (names.empty()) names.push_back(nextName());
                if (shown > 0) --shown;
                strip->DeleteCurrentPage();
                host.Advance(1);
                break;
            case 8: {
                // The range includes the current page. There is always at least one name, so the
                // subtraction cannot wrap around.
                size_t to = std::uniform_int_distribution<size_t>(0, names.size() - 1)(rng);
                what = "go to " + std::to_string(to);
                shown = to;
                strip->GoToPage(static_cast<int64_t>(to));
                host.Advance(1);
                break;
            }
            default:
                what = "rename and save";
                // The running number keeps these names distinct. As they do not begin with "New
                // Note ", renaming a page can free the highest number for use again.
                names[shown] = "R" + std::to_string(++renames);
                {
                    auto field = strip->CurrentPage->PageInfoView->NameView.lock();
                    ASSERT_TRUE(field->BecomeFirstResponder());
                    // Selects the whole text so that the new name replaces it.
                    field->SetSelectedRange({0, field->Text().size()});
                    host.Text(names[shown]);
                    host.KeyPress(40);  // Return
                }
                strip->CurrentPage->SavePage();
                break;
        }
        SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
        // These checks are fatal because the model and the strip would stay apart after a first
        // difference, and later steps would only repeat it.
        ASSERT_EQ(Positions(), Range(static_cast<int>(names.size())));
        ASSERT_EQ(db->ScribblePadPageCount, static_cast<int>(names.size()));
        ASSERT_EQ(Shown(), static_cast<int64_t>(shown));
        std::vector<std::string> stored;
        for (auto& [p, name] : Stored()) stored.push_back(name);
        ASSERT_EQ(stored, names);
        ASSERT_EQ(ShownName(), names[shown]);
        ASSERT_LE(Canvases(), 3);
        ExpectUniqueIdentifiers();
    }
}

}  // namespace
}  // namespace scribble

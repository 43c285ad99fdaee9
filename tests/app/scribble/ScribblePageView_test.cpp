#include "app/scribble/ScribblePageView.h"

#include <gtest/gtest.h>

#include "app/scribble/ScribblePagesView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ink/DrawingCodec.h"
#include "platform/store/ScopedFault.h"
#include "tests/app/scribble/PagesTestSupport.h"

namespace scribble {
namespace {

using store::ScopedFault;

// Page views tested through a strip's hidden right neighbour (a page view lives in a strip).
class ScribblePageViewTest : public testing::PagesTest {
  protected:
    void SetUp() override {
        MakePages(5);
        MakeStrip();
        page = strip->BackupPageR;
    }
    // A finger stroke across the page's canvas.
    void Draw(const std::shared_ptr<ScribblePageView>& on) {
        page->SetHidden(false);
        strip->BringSubviewToFront(on.get());
        auto canvas = on->DrawingArea.lock();
        ASSERT_TRUE(canvas);
        // The neighbour sits beside the strip: bring it over it for the stroke.
        strip->BackupRAnchorConstraint->SetConstant(-Width());
        host.RunTurn();
        gfx::Point a = canvas->ConvertPointTo({100, 100}, nullptr);
        host.TouchDown(a);
        host.Advance(0.02);
        host.TouchMove({a.x + 60, a.y + 40});
        host.TouchUp({a.x + 60, a.y + 40});
        strip->BackupRAnchorConstraint->SetConstant(0);
        host.RunTurn();
    }
    std::shared_ptr<ScribblePageView> page;
};

TEST_F(ScribblePageViewTest, SetPositionLoadsOnceAndCountersFollowTheType) {
    page->SetPosition(2);
    auto canvas = page->DrawingArea.lock();
    auto record = page->PageData;
    ASSERT_TRUE(canvas && record);
    page->SetPosition(2);
    EXPECT_EQ(page->DrawingArea.lock(), canvas) << "the same position loads once";
    EXPECT_EQ(page->PageData, record);

    struct Case {
        int64_t position;
        ScribblePageView::PageType type;
        std::string counter;
    } cases[] = {
        {-1, ScribblePageView::PageType::createProxy, "1 of 6"},
        {5, ScribblePageView::PageType::createProxy, "6 of 6"},
        {9, ScribblePageView::PageType::createProxy, "10 of 6"},
        {2, ScribblePageView::PageType::drawable, "3 of 5"},
        {0, ScribblePageView::PageType::drawable, "1 of 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        page->SetPosition(c.position);
        EXPECT_EQ(page->PgType, c.type);
        EXPECT_EQ(page->CounterText(), c.counter);
        EXPECT_EQ(Counter(page), c.counter);
        EXPECT_EQ(page->DrawingArea.expired(), c.type != ScribblePageView::PageType::drawable);
        EXPECT_EQ(page->ProxyView.expired(), c.type != ScribblePageView::PageType::createProxy);
    }
    page->Empty();
    EXPECT_EQ(page->CounterText(), "?");
    EXPECT_EQ(Counter(page), "?");
    EXPECT_EQ(Name(page), "?");
    EXPECT_TRUE(page->DrawingArea.expired() && page->ProxyView.expired());
}

TEST_F(ScribblePageViewTest, CreateFromProxyAddsAtItsEnd) {
    page->SetPosition(-1);
    ASSERT_TRUE(page->CreateFromProxy());
    EXPECT_EQ(page->PgType, ScribblePageView::PageType::drawable);
    EXPECT_EQ(page->Position, 0);
    auto stored = Stored();
    ASSERT_EQ(stored.size(), 6u);
    EXPECT_EQ(stored[0], (std::pair<int, std::string>{0, "New Note 1"}));
    EXPECT_EQ(stored[1], (std::pair<int, std::string>{1, "Page 0"}));
    EXPECT_EQ(db->ScribblePadPageCount, 6);
    EXPECT_FALSE(page->CreateFromProxy()) << "only a placeholder";

    // After the last page, whatever the placeholder's own position.
    page->SetPosition(11);
    ASSERT_TRUE(page->CreateFromProxy());
    EXPECT_EQ(page->Position, 6);
    EXPECT_EQ(Positions(), Range(7));
    EXPECT_EQ(Stored()[6].second, "New Note 2");
    EXPECT_EQ(page->CounterText(), "7 of 7");
}

TEST_F(ScribblePageViewTest, NamelessRecordsAndEmptyNames) {
    MakePages({std::nullopt});
    page->SetPosition(5);
    EXPECT_EQ(page->Title, "??? name not set");
    EXPECT_EQ(Name(page), "??? name not set");
    page->SavePage();
    EXPECT_EQ(Stored()[5].second, "??? name not set");
    page->Rename("");
    EXPECT_EQ(Stored()[5].second, "");
    // A placeholder and an emptied view store nothing.
    page->SetPosition(-1);
    page->Rename("nope");
    page->SavePage();
    EXPECT_EQ(Stored()[0].second, "Page 0");
}

TEST_F(ScribblePageViewTest, DuplicatesShowTheOldestRecordAndKeepTheOthers) {
    for (const char* extra : {"Dup A", "Dup B"}) {
        auto p = std::static_pointer_cast<ScribblePadPage>(db->Context().Insert(ScribblePadPage::kEntity));
        p->SetPosition(2);
        p->SetName(std::string(extra));
        db->Save();
    }
    page->SetPosition(2);
    EXPECT_EQ(page->Title, "Page 2");
    using P = std::pair<int, std::string>;
    EXPECT_EQ(Stored(), (std::vector<P>{{0, "Page 0"}, {1, "Page 1"}, {2, "Dup A"}, {2, "Dup B"},
                                        {2, "Page 2"}, {3, "Page 3"}, {4, "Page 4"}}));
}

TEST_F(ScribblePageViewTest, InkSurvivesASaveAndAnUnchangedPageWritesNothing) {
    page->SetPosition(1);
    ASSERT_NO_FATAL_FAILURE(Draw(page));
    auto drawn = page->DrawingArea.lock()->Drawing();
    ASSERT_EQ(drawn.Strokes().size(), 1u);
    page->SavePage();
    page->Empty();
    page->SetPosition(1);
    EXPECT_EQ(ink::DrawingCodec::Encode(page->DrawingArea.lock()->Drawing()), ink::DrawingCodec::Encode(drawn));

    // Nothing changed: nothing is written (a failing save would say so).
    {
        ScopedFault fault(ScopedFault::Kind::kSave);
        traces.clear();
        page->SavePage();
        EXPECT_TRUE(traces.empty()) << traces.front();
    }
    // A page never drawn on keeps its drawing absent.
    page->SetPosition(3);
    page->SavePage();
    EXPECT_FALSE(page->PageData->Drawing());
}

TEST_F(ScribblePageViewTest, UnreadableInkIsKeptUntilTheUserDraws) {
    const std::string newer = "TLVINK\xff\x7f future format";
    db->PageAt(1)->SetDrawing(newer);
    db->Save();
    page->SetPosition(1);
    EXPECT_TRUE(page->HoldsUndecodedDrawing());
    EXPECT_TRUE(page->DrawingArea.lock()->Drawing().Strokes().empty());
    page->SavePage();
    page->Empty();
    page->SetPosition(1);
    page->SavePage();
    EXPECT_EQ(db->PageAt(1)->Drawing(), newer);

    ASSERT_NO_FATAL_FAILURE(Draw(page));
    page->SavePage();
    auto stored = db->PageAt(1)->Drawing();
    ASSERT_TRUE(stored);
    auto decoded = ink::DrawingCodec::Decode(*stored);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Strokes().size(), 1u);
}

TEST_F(ScribblePageViewTest, HeaderHeightFollowsTheSizeRules) {
    EXPECT_EQ(page->PageInfoHeightConstraint->Constant(), 50);
    layout::Sizing::Recompute({1024, 1366});
    core::NotificationCenter::Default().Post("DisplaySizeChanged");
    double expected = 2 * layout::Sizing::Get("DegRadFont") + layout::Sizing::Get("ScienceFont") + 20;
    EXPECT_NEAR(page->PageInfoHeightConstraint->Constant(), expected, 1e-9);
}

TEST_F(ScribblePageViewTest, AKeptNeighbourReloadsWhenAShiftMovedItsRecord) {
    page->SetPosition(3);
    ASSERT_EQ(page->Title, "Page 3");
    // Another view inserted a page at 3: "Page 3" is now at 4.
    db->ShiftPositions(2, 1);
    auto fresh = db->InsertPage(3);
    db->UpdatePageCount();
    page->SetPosition(3);
    EXPECT_EQ(page->PageData, fresh);
    EXPECT_EQ(page->Title, "New Note 1");
}

}  // namespace
}  // namespace scribble

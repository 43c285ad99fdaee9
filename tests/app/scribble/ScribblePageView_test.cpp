#include "app/scribble/ScribblePageView.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

#include "app/scribble/ScribblePagesView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ink/DrawingCodec.h"
#include "platform/store/ScopedFault.h"
#include "platform/ui/AlertController.h"
#include "tests/app/scribble/InkStore.h"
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
    void Draw(const std::shared_ptr<ScribblePageView>& on, double y = 100) {
        bool neighbour = on != strip->CurrentPage;
        on->SetHidden(false);
        strip->BringSubviewToFront(on.get());
        auto canvas = on->DrawingArea.lock();
        ASSERT_TRUE(canvas);
        // The neighbour sits beside the strip: bring it over it for the stroke.
        if (neighbour) strip->BackupRAnchorConstraint->SetConstant(-Width());
        host.RunTurn();
        gfx::Point a = canvas->ConvertPointTo({100, y}, nullptr);
        host.TouchDown(a);
        host.Advance(0.02);
        host.TouchMove({a.x + 60, a.y + 40});
        host.TouchUp({a.x + 60, a.y + 40});
        if (neighbour) strip->BackupRAnchorConstraint->SetConstant(0);
        host.RunTurn();
    }
    // The alert on top of the main screen, if any.
    std::shared_ptr<ui::AlertController> TopAlert() {
        auto top = screen.controller->PresentedViewController();
        while (top && top->PresentedViewController()) top = top->PresentedViewController();
        return std::dynamic_pointer_cast<ui::AlertController>(top);
    }
    // Taps the top alert's button of that title.
    void Choose(const std::string& title) {
        host.Advance(1);
        auto alert = TopAlert();
        ASSERT_TRUE(alert);
        for (auto& action : alert->Actions()) {
            if (action->Title() != title) continue;
            auto button = alert->ButtonFor(*action);
            ASSERT_TRUE(button);
            host.Tap(button->ConvertPointTo(button->Bounds().Center(), nullptr));
            host.Advance(1);
            return;
        }
        FAIL() << "no button " << title;
    }
    // The strokes stored for the page at `position`; nullopt for none or unreadable bytes.
    std::optional<size_t> StoredStrokes(int position) {
        auto bytes = db->PageAt(position)->Drawing();
        auto drawing = bytes ? ink::DrawingCodec::Decode(*bytes) : std::nullopt;
        if (!drawing) return std::nullopt;
        return drawing->Strokes().size();
    }
    size_t Shown(const std::shared_ptr<ScribblePageView>& on) {
        return on->DrawingArea.lock()->Drawing().Strokes().size();
    }
    // The eraser along the stroke Draw(on, y) made.
    void Erase(const std::shared_ptr<ScribblePageView>& on, double y = 100) {
        auto canvas = on->DrawingArea.lock();
        ASSERT_TRUE(canvas);
        canvas->SetTool(ScribbleTool::ToolType::kEraser, canvas->Tool.Color);
        ASSERT_NO_FATAL_FAILURE(Draw(on, y));
        canvas->SetTool(ScribbleTool::ToolType::kInk, canvas->Tool.Color);
    }
    // The notes the file holds now, as the next start's pad shows them.
    std::vector<testing::Note> Filed() {
        std::string error;
        auto reader = CalculatorModel::Open(container->Path(), &error);
        EXPECT_TRUE(reader) << error;
        return reader ? testing::Notes(*reader) : std::vector<testing::Note>{};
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
        {-1, ScribblePageView::PageType::kCreateProxy, "1 of 6"},
        {5, ScribblePageView::PageType::kCreateProxy, "6 of 6"},
        {9, ScribblePageView::PageType::kCreateProxy, "10 of 6"},
        {2, ScribblePageView::PageType::kDrawable, "3 of 5"},
        {0, ScribblePageView::PageType::kDrawable, "1 of 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        page->SetPosition(c.position);
        EXPECT_EQ(page->PgType, c.type);
        EXPECT_EQ(page->CounterText(), c.counter);
        EXPECT_EQ(Counter(page), c.counter);
        EXPECT_EQ(page->DrawingArea.expired(), c.type != ScribblePageView::PageType::kDrawable);
        EXPECT_EQ(page->ProxyView.expired(), c.type != ScribblePageView::PageType::kCreateProxy);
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
    EXPECT_EQ(page->PgType, ScribblePageView::PageType::kDrawable);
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
        auto p = std::static_pointer_cast<ScribblePadPage>(
            db->Context().Insert(ScribblePadPage::kEntity));
        p->SetPosition(2);
        p->SetName(std::string(extra));
        db->Save();
    }
    page->SetPosition(2);
    EXPECT_EQ(page->Title, "Page 2");
    using P = std::pair<int, std::string>;
    EXPECT_EQ(Stored(), (std::vector<P>{{0, "Page 0"},
                                        {1, "Page 1"},
                                        {2, "Dup A"},
                                        {2, "Dup B"},
                                        {2, "Page 2"},
                                        {3, "Page 3"},
                                        {4, "Page 4"}}));
}

TEST_F(ScribblePageViewTest, InkSurvivesASaveAndAnUnchangedPageWritesNothing) {
    page->SetPosition(1);
    ASSERT_NO_FATAL_FAILURE(Draw(page));
    auto drawn = page->DrawingArea.lock()->Drawing();
    ASSERT_EQ(drawn.Strokes().size(), 1u);
    page->SavePage();
    page->Empty();
    page->SetPosition(1);
    EXPECT_EQ(ink::DrawingCodec::Encode(page->DrawingArea.lock()->Drawing()),
              ink::DrawingCodec::Encode(drawn));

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

    // Told, the user chooses to edit it.
    page->BecameCurrent();
    ASSERT_NO_FATAL_FAILURE(Choose("Edit"));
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
    double expected =
        2 * layout::Sizing::Get("DegRadFont") + layout::Sizing::Get("ScienceFont") + 20;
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

// One NaN in one point: the other strokes show, the user is told once, and the stored bytes stay
// until the user chooses to edit; then the sound strokes and the new ink are saved.
TEST_F(ScribblePageViewTest, ADrawingWithOneBadPointShowsTheRestAndIsKeptUntilTheUserEdits) {
    ink::Drawing three;
    for (float y : {10.0f, 20.0f, 30.0f})
        three.Append(ink::Stroke(
            ink::Ink::Pen(gfx::Color::Black(), 2),
            ink::StrokePath{1.7e9, {{10, y, 0, 2, 1, 0, 0}, {40, y, 0.1f, 2, 1, 0, 0}}}));
    std::string bytes = ink::DrawingCodec::Encode(three);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(&bytes[16 + 3 * 24 + 28 + 4], &nan, 4);  // the first stroke's second y
    db->PageAt(2)->SetDrawing(bytes);
    db->Save();

    auto current = strip->CurrentPage;
    warnings.clear();
    current->SetPosition(2);
    EXPECT_EQ(Shown(current), 2u);
    EXPECT_TRUE(current->HoldsUndecodedDrawing());
    auto alert = TopAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->Title(), "Part of this note could not be read");
    EXPECT_NE(alert->Message().find("1 of its strokes could not be read"), std::string::npos)
        << alert->Message();
    ASSERT_NO_FATAL_FAILURE(Choose("Keep Unchanged"));
    current->BecameCurrent();
    EXPECT_EQ(warnings.size(), 1u) << "told once";

    // Kept: the canvas takes no ink, and saves leave the bytes as they were.
    ASSERT_NO_FATAL_FAILURE(Draw(current));
    EXPECT_EQ(Shown(current), 2u);
    current->SavePage();
    EXPECT_EQ(db->PageAt(2)->Drawing(), bytes);

    // Loaded again, told again; the user edits, and what is sound is saved with the new ink.
    current->Empty();
    current->SetPosition(2);
    ASSERT_NO_FATAL_FAILURE(Choose("Edit"));
    ASSERT_NO_FATAL_FAILURE(Draw(current));
    current->SavePage();
    EXPECT_EQ(StoredStrokes(2), 3u);
    EXPECT_FALSE(current->HoldsUndecodedDrawing());
}

// Writes fail (a full disk), then work again: the ink stays in memory, the user is told once
// of the failure and once of the save, and the ink reaches the file.
TEST_F(ScribblePageViewTest, AFailedSaveKeepsTheInkAndSavesItWhenWritesWorkAgain) {
    page->SetPosition(1);
    warnings.clear();
    {
        ScopedFault full(ScopedFault::Kind::kSave, 0, 1 << 30, "database or disk is full");
        ASSERT_NO_FATAL_FAILURE(Draw(page));
        page->SavePage();
        ASSERT_TRUE(TopAlert());
        EXPECT_EQ(TopAlert()->Title(), "Your note could not be saved: database or disk is full");
        ASSERT_NO_FATAL_FAILURE(Choose("OK"));
        ASSERT_NO_FATAL_FAILURE(Draw(page, 300));
        page->SavePage();
        strip->GoToPage(3);  // a page switch: another save point
        host.Advance(2);
        EXPECT_EQ(warnings.size(), 1u) << "told once while it fails for the same reason";
        EXPECT_FALSE(TopAlert());
    }
    // The view was emptied: the ink lives on in the store's context.
    page = strip->BackupPageR;
    page->Empty();
    page->SetPosition(1);
    EXPECT_EQ(Shown(page), 2u);
    strip->CurrentPage->SavePage();
    ASSERT_TRUE(TopAlert());
    EXPECT_EQ(TopAlert()->Title(), "Your note was saved");
    EXPECT_EQ(warnings.size(), 2u);
    OpenStore(true);
    EXPECT_EQ(StoredStrokes(1), 2u);
}

// A position without a record (a hole): ink drawn and a name given there get a record.
TEST_F(ScribblePageViewTest, APageWithoutARecordGetsOneForInkAndNames) {
    db->PageAt(1)->SetPosition(9);
    db->Save();
    db->UpdatePageCount();
    page->SetPosition(1);
    ASSERT_EQ(page->PgType, ScribblePageView::PageType::kDrawable);
    ASSERT_FALSE(page->PageData);
    page->SavePage();
    EXPECT_FALSE(db->PageAt(1)) << "nothing done, nothing stored";
    ASSERT_NO_FATAL_FAILURE(Draw(page));
    page->SavePage();
    ASSERT_TRUE(db->PageAt(1));
    EXPECT_EQ(StoredStrokes(1), 1u);
    EXPECT_EQ(db->PageAt(1)->Name(), "New Note 1");
    EXPECT_EQ(Name(page), "New Note 1");

    db->UpdatePageCount();
    page->SetPosition(5);
    ASSERT_FALSE(page->PageData);
    page->Rename("Kept");
    ASSERT_TRUE(db->PageAt(5));
    EXPECT_EQ(db->PageAt(5)->Name(), "Kept");
}

TEST_F(ScribblePageViewTest, NamesAreRepairedWhenReadAndKeepNoNul) {
    page->SetPosition(2);
    page->Rename(std::string("a\0b", 3));
    EXPECT_EQ(db->PageAt(2)->Name(), "ab");
    // Bytes another program (or damage) left in the file.
    db->PageAt(3)->SetName(std::string("Bad\xff\xfe", 5));
    db->Save();
    EXPECT_EQ(testing::RunSql(
                  container->Path(),
                  "UPDATE ScribblePadPage SET name = CAST(X'41004200' AS TEXT) WHERE position = 4"),
              "");
    OpenStore(true);
    MakeStrip();
    page = strip->BackupPageR;
    page->SetPosition(3);
    EXPECT_EQ(page->Title, "Bad\uFFFD\uFFFD");
    page->SetPosition(4);
    EXPECT_EQ(page->Title, "A\uFFFDB\uFFFD");
}

// Another program saves the same page: its strokes are appended, never dropped; a drawing of it
// that cannot be read keeps both versions as two notes.
TEST_F(ScribblePageViewTest, TwoProgramsSavingOnePageKeepBothSidesStrokes) {
    std::string error;
    auto other = CalculatorModel::Open(container->Path(), &error);
    ASSERT_TRUE(other) << error;
    auto otherSave = [&](const std::function<void(ink::Drawing&)>& change) {
        auto found = other->ViewContext().Fetch(
            {ScribblePadPage::kEntity, store::Predicate::Equal(ScribblePadPage::kPosition, 1),
             std::nullopt, std::nullopt});
        ASSERT_TRUE(found && found->size() == 1);
        auto record = std::static_pointer_cast<ScribblePadPage>(found->front());
        auto bytes = record->Drawing();
        ink::Drawing d = bytes ? *ink::DrawingCodec::Decode(*bytes) : ink::Drawing();
        change(d);
        record->SetDrawing(ink::DrawingCodec::Encode(d));
        ASSERT_TRUE(other->ViewContext().Save(&error)) << error;
        other->ViewContext().RefreshAllObjects();
    };
    auto stroke = [](float y) {
        return ink::Stroke(ink::Ink::Pen(gfx::Color::Black(), 2),
                           ink::StrokePath{1.8e9, {{5, y, 0, 2, 1, 0, 0}}});
    };
    page->SetPosition(1);
    otherSave([&](ink::Drawing& d) { d.Append(stroke(1)); });
    ASSERT_NO_FATAL_FAILURE(Draw(page));
    page->SavePage();
    EXPECT_EQ(StoredStrokes(1), 2u);
    EXPECT_EQ(Shown(page), 2u) << "the other program's stroke shows here too";

    // It saves again from what it had (it knows nothing of ours), and so do we.
    otherSave([&](ink::Drawing& d) {
        d = ink::Drawing();
        d.Append(stroke(1));
        d.Append(stroke(2));
    });
    ASSERT_NO_FATAL_FAILURE(Draw(page, 300));
    page->SavePage();
    EXPECT_EQ(StoredStrokes(1), 4u);

    // A drawing it stored that this build cannot read: both versions stay, ours as the next note.
    auto found = other->ViewContext().Fetch({ScribblePadPage::kEntity,
                                             store::Predicate::Equal(ScribblePadPage::kPosition, 1),
                                             std::nullopt, std::nullopt});
    std::static_pointer_cast<ScribblePadPage>(found->front())
        ->SetDrawing(std::string("TLVI\x02\x01 newer format"));
    ASSERT_TRUE(other->ViewContext().Save(&error)) << error;
    warnings.clear();
    ASSERT_NO_FATAL_FAILURE(Draw(page, 500));
    page->SavePage();
    EXPECT_EQ(db->PageAt(1)->Drawing(), std::string("TLVI\x02\x01 newer format"));
    EXPECT_EQ(StoredStrokes(2), 5u);
    EXPECT_EQ(Positions(), Range(6));
    EXPECT_EQ(warnings.size(), 1u);
}

// A drawing another program stored as text or as a number: text holding a drawing's bytes shows
// and takes ink; anything else is damage, kept as stored until the user chooses, and told.
TEST_F(ScribblePageViewTest, ADrawingStoredAsAnotherSqlTypeIsReadOrKeptAndTold) {
    db->PageAt(1)->SetDrawing(ink::DrawingCodec::Encode(testing::InkOf(1)));
    db->Save();
    const std::string row = std::to_string(*db->PageAt(1)->RowId());
    const std::string drawings = "ScribblePadPage_drawing WHERE id = " + row;
    testing::RunSql(
        container->Path(),
        "UPDATE ScribblePadPage_drawing SET value = CAST(value AS TEXT) WHERE id = " + row);
    ASSERT_EQ(testing::RunSql(container->Path(), "SELECT typeof(value) FROM " + drawings), "text");
    OpenStore(true);
    MakeStrip();
    auto current = strip->CurrentPage;
    current->SetPosition(1);
    EXPECT_FALSE(current->HoldsUndecodedDrawing());
    EXPECT_EQ(Shown(current), 3u);
    ASSERT_NO_FATAL_FAILURE(Draw(current));
    current->SavePage();
    EXPECT_EQ(StoredStrokes(1), 4u);

    testing::RunSql(container->Path(),
                    "UPDATE ScribblePadPage_drawing SET value = 42 WHERE id = " + row);
    OpenStore(true);
    MakeStrip();
    current = strip->CurrentPage;
    warnings.clear();
    current->SetPosition(1);
    EXPECT_TRUE(current->HoldsUndecodedDrawing());
    ASSERT_TRUE(TopAlert());
    EXPECT_EQ(TopAlert()->Title(), "Part of this note could not be read");
    ASSERT_NO_FATAL_FAILURE(Choose("Keep Unchanged"));
    ASSERT_NO_FATAL_FAILURE(Draw(current));
    current->SavePage();
    host.Advance(ScribblePageView::kIdleSaveDelay + 1);
    EXPECT_EQ(
        testing::RunSql(container->Path(), "SELECT typeof(value) || ' ' || value FROM " + drawings),
        "integer 42");
    EXPECT_EQ(warnings.size(), 1u);
}

// Bytes that are no UTF-8 show repaired; the stored name stays as it is through every save of
// ink and position, and only a rename replaces it.
TEST_F(ScribblePageViewTest, ANameThatIsNoUtf8KeepsItsBytesUntilTheUserRenamesThePage) {
    db->PageAt(2)->SetName(std::string("Bad\xff\xfe", 5));
    db->Save();
    auto storedName = [&] {
        return testing::RunSql(container->Path(),
                               "SELECT hex(name) FROM ScribblePadPage WHERE position = 2");
    };
    page->SetPosition(2);
    EXPECT_EQ(page->Title, "Bad\uFFFD\uFFFD");
    page->SavePage();
    ASSERT_NO_FATAL_FAILURE(Draw(page));
    page->SavePage();
    EXPECT_EQ(StoredStrokes(2), 1u);
    EXPECT_EQ(storedName(), "426164FFFE");
    page->Rename("Bad\uFFFD\uFFFD!");
    EXPECT_EQ(storedName(), "426164EFBFBDEFBFBD21");
}

// Another program deletes the note shown here; the ink drawn here meanwhile becomes a note of its
// own, named as a copy of the deleted one, and the user is told. No drawing is left without a
// page in the file.
TEST_F(ScribblePageViewTest, InkOnANoteAnotherProgramDeletedBecomesACopyOfIt) {
    std::string error;
    auto other = CalculatorModel::Open(container->Path(), &error);
    ASSERT_TRUE(other) << error;
    page->SetPosition(1);
    {
        CalcDatabase theirs(*other);
        theirs.UpdatePageCount();
        theirs.DeletePage(theirs.PageAt(1));
    }
    for (double y : {100.0, 300.0, 500.0}) ASSERT_NO_FATAL_FAILURE(Draw(page, y));
    warnings.clear();
    page->SavePage();
    EXPECT_EQ(testing::RunSql(container->Path(),
                              "SELECT count(*) FROM ScribblePadPage_drawing WHERE id NOT IN "
                              "(SELECT id FROM ScribblePadPage)"),
              "0");
    using P = std::pair<int, std::string>;
    EXPECT_EQ(Stored(),
              (std::vector<P>{
                  {0, "Page 0"}, {1, "Page 1 copy"}, {2, "Page 2"}, {3, "Page 3"}, {4, "Page 4"}}));
    EXPECT_EQ(StoredStrokes(1), 3u);
    EXPECT_EQ(warnings.size(), 1u);
    ASSERT_TRUE(TopAlert());
    EXPECT_EQ(TopAlert()->Title(), "This note was deleted by another program");
    EXPECT_EQ(TopAlert()->Message(), "What you drew on it is kept as the note “Page 1 copy”.");
    EXPECT_EQ(page->Title, "Page 1 copy");
}

// Ink is saved about two seconds after the last stroke, without a page switch; the save runs on
// a thread of its own: a write lock held by another program holds up that save, not the page.
TEST_F(ScribblePageViewTest, InkIsSavedOffTheMainThreadSoonAfterTheLastStroke) {
    auto filed = [&]() -> int {  // the strokes the file holds for page 0, as another reader sees
        std::string hex = testing::RunSql(
            container->Path(),
            "SELECT hex(value) FROM ScribblePadPage_drawing WHERE id = (SELECT id FROM "
            "ScribblePadPage WHERE position = 0)");
        if (hex.empty()) return 0;
        std::string bytes;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        auto drawing = ink::DrawingCodec::Decode(bytes);
        return drawing ? static_cast<int>(drawing->Strokes().size()) : -1;
    };
    auto current = strip->CurrentPage;
    ASSERT_EQ(current->Position, 0);
    ASSERT_NO_FATAL_FAILURE(Draw(current));
    host.Advance(1.5);
    ASSERT_NO_FATAL_FAILURE(Draw(current, 300));
    host.Advance(1.5);
    ASSERT_TRUE(host.Settle(5));
    EXPECT_EQ(filed(), 0) << "the second stroke started the wait again";
    host.Advance(0.6);
    ASSERT_TRUE(host.Settle(5));
    EXPECT_EQ(filed(), 2);
    {
        // Saved: leaving the page writes nothing.
        store::ScopedFault fault(store::ScopedFault::Kind::kSave);
        traces.clear();
        current->SavePage();
        EXPECT_TRUE(traces.empty()) << traces.front();
    }

    // Another program holds the file's write lock: the page goes on taking ink meanwhile.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(container->Path().c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_NO_FATAL_FAILURE(Draw(current, 500));
    const auto start = std::chrono::steady_clock::now();
    host.Advance(ScribblePageView::kIdleSaveDelay + 0.1);
    ASSERT_NO_FATAL_FAILURE(Draw(current, 700));
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(waited, 1.0) << "a frame waited on the save";
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    ASSERT_TRUE(host.Settle(5));
    EXPECT_EQ(filed(), 3);
    host.Advance(ScribblePageView::kIdleSaveDelay + 0.1);
    ASSERT_TRUE(host.Settle(5));
    EXPECT_EQ(filed(), 4);

    // Drawing on without a pause of two seconds still saves within six.
    for (int i = 0; i < 4; ++i) {
        ASSERT_NO_FATAL_FAILURE(Draw(current, 150 + 100 * i));
        host.Advance(1.5);
        ASSERT_TRUE(host.Settle(5));
        EXPECT_EQ(filed(), i < 3 ? 4 : 8) << i;
    }
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// What another program saved to the page meanwhile comes back with the save off the main thread
// and shows here.
TEST_F(ScribblePageViewTest, ASaveOffTheMainThreadMergesAndShowsWhatAnotherProgramSaved) {
    std::string error;
    auto other = CalculatorModel::Open(container->Path(), &error);
    ASSERT_TRUE(other) << error;
    auto current = strip->CurrentPage;
    ASSERT_NO_FATAL_FAILURE(Draw(current));
    {
        auto found = other->ViewContext().Fetch(
            {ScribblePadPage::kEntity, store::Predicate::Equal(ScribblePadPage::kPosition, 0),
             std::nullopt, std::nullopt});
        ASSERT_TRUE(found && found->size() == 1);
        std::static_pointer_cast<ScribblePadPage>(found->front())
            ->SetDrawing(ink::DrawingCodec::Encode(testing::InkOf(7, 2, 5)));
        ASSERT_TRUE(other->ViewContext().Save(&error)) << error;
    }
    host.Advance(ScribblePageView::kIdleSaveDelay + 0.1);
    ASSERT_TRUE(host.Settle(5));
    EXPECT_EQ(Shown(current), 3u);
    EXPECT_EQ(StoredStrokes(0), 3u);
    {
        // Nothing is left to save.
        store::ScopedFault fault(store::ScopedFault::Kind::kSave);
        traces.clear();
        current->SavePage();
        EXPECT_TRUE(traces.empty()) << traces.front();
    }
}

// A save off the main thread waits for the store's write lock (another program holds it) while
// the user erases the stroke it saves: the erase is saved once that save is back, from what it
// stored, so the stroke stays erased in the file and on the page.
TEST_F(ScribblePageViewTest, AStrokeErasedWhileItsSaveWaitsForTheStoreStaysErased) {
    auto current = strip->CurrentPage;
    ASSERT_EQ(current->Position, 0);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(container->Path().c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_NO_FATAL_FAILURE(Draw(current));
    host.Advance(ScribblePageView::kIdleSaveDelay + 0.1);
    // The save has begun and waits for the lock.
    auto* saver = db->Saver();
    for (int i = 0; i < 5000 && !saver->Saving(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(saver->Saving());
    ASSERT_NO_FATAL_FAILURE(Erase(current));
    ASSERT_EQ(Shown(current), 0u);
    host.Advance(ScribblePageView::kIdleSaveDelay + 0.1);
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(host.Settle(5));
        host.RunTurn();
    }
    EXPECT_EQ(Shown(current), 0u);
    EXPECT_EQ(Filed().front(), (testing::Note{0, "Page 0", 0}));
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// Another program deletes the only note; a fresh one takes its place, as it does whenever the last
// note goes. The fresh note never gets the deleted one's row: the ink drawn here meanwhile
// becomes a copy of the deleted note, and the user is told, whether it is saved at a page switch
// or off the main thread. The other program's note keeps what it holds.
TEST_F(ScribblePageViewTest, InkOnANoteAnotherProgramReplacedNeverLandsInItsNewNote) {
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "off the main thread" : "at a page switch");
        OpenStore();
        db->InsertPage(0)->SetName("Mine");
        ASSERT_TRUE(db->Save());
        db->UpdatePageCount();
        MakeStrip();
        auto current = strip->CurrentPage;
        ASSERT_EQ(current->Title, "Mine");
        std::string error;
        auto other = CalculatorModel::Open(container->Path(), &error);
        ASSERT_TRUE(other) << error;
        {
            CalcDatabase theirs(*other);
            theirs.UpdatePageCount();
            theirs.DeletePage(theirs.PageAt(0));
            auto fresh = theirs.PageAt(0);
            ASSERT_TRUE(fresh);
            fresh->SetName("Theirs");
            fresh->SetDrawing(ink::DrawingCodec::Encode(testing::InkOf(5, 1, 5)));
            ASSERT_TRUE(theirs.Save());
        }
        other.reset();
        for (double y : {100.0, 300.0}) ASSERT_NO_FATAL_FAILURE(Draw(current, y));
        warnings.clear();
        if (background) {
            host.Advance(ScribblePageView::kIdleSaveDelay + 0.1);
            for (int i = 0; i < 3; ++i) {
                ASSERT_TRUE(host.Settle(5));
                host.RunTurn();
            }
        } else {
            current->SavePage();
        }
        EXPECT_EQ(Filed(), (std::vector<testing::Note>{{0, "Mine copy", 2}, {1, "Theirs", 1}}));
        EXPECT_EQ(warnings.size(), 1u);
        ASSERT_TRUE(TopAlert());
        EXPECT_EQ(TopAlert()->Title(), "This note was deleted by another program");
        EXPECT_EQ(TopAlert()->Message(), "What you drew on it is kept as the note “Mine copy”.");
        ASSERT_NO_FATAL_FAILURE(Choose("OK"));
    }
}

}  // namespace
}  // namespace scribble

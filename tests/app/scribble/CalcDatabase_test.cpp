/*
 * Runs CalcDatabase over SQLite files in a temporary directory and checks how it names, counts,
 * shifts, inserts and deletes pages, above all when the store fails midway. The fixture fills a
 * store through the database's own context and keeps trace lines, because a failed call often
 * shows only in what it prints. A ScopedFault makes one kind of store operation fail while it is
 * in scope, so tests arm it after the pages exist. The last test opens one file in turn under an
 * older and the current model.
 */
#include "app/scribble/CalcDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "app/scribble/CalculatorModel.h"
#include "platform/core/Localization.h"
#include "platform/core/Log.h"
#include "platform/store/ScopedFault.h"
#include "tests/app/scribble/InkStore.h"
#include "tests/platform/core/TempDir.h"

namespace scribble {
namespace {

using store::ScopedFault;

class CalcDatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        core::Localization::OverrideLanguage("en");
        previous_ = core::Log::SetSink([this](core::Log::Level level, std::string_view line) {
            if (level == core::Log::Level::kTrace) printed_.emplace_back(line);
        });
        std::string error;
        // Each SetUp (a table's row calls it again) starts with a fresh store.
        db_.reset();
        // db_ was built on the old container, so it is gone before this assignment closes that
        // one. The counter gives each call its own file: the framework's call opens number 1, the
        // first table row number 2.
        container_ = CalculatorModel::Open(
            dir_.path() / ("CalculatorModel" + std::to_string(++run_) + ".sqlite"), &error);
        ASSERT_TRUE(container_) << error;
        db_ = std::make_unique<CalcDatabase>(*container_);
    }
    void TearDown() override {
        core::Log::SetSink(previous_);
        core::Localization::OverrideLanguage(std::nullopt);
    }

    // Pages 0 … n − 1 named as given (absent names where empty optionals).
    void MakePages(std::vector<std::optional<std::string>> names) {
        int p = 0;
        for (auto& n : names) {
            auto page = std::static_pointer_cast<ScribblePadPage>(
                db_->Context().Insert(ScribblePadPage::kEntity));
            page->SetPosition(p++);
            page->SetName(n);
        }
        db_->Save();
        db_->UpdatePageCount();
    }
    // Sorted but with duplicates kept, so comparing with Range(n) proves that the positions run
    // from 0 to n − 1 with no gap and no repeat: {0, 1, 1, 3} would fail against {0, 1, 2, 3}.
    std::vector<int> Positions() {
        std::vector<int> out;
        auto all = db_->Context().Fetch({ScribblePadPage::kEntity,
                                         store::Predicate::All(),
                                         std::nullopt,
                                         {{ScribblePadPage::kPosition}}});
        for (auto& o : *all)
            out.push_back(std::static_pointer_cast<ScribblePadPage>(o)->Position());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<int> Range(int n) {
        std::vector<int> r(n);
        for (int i = 0; i < n; ++i) r[i] = i;
        return r;
    }

    // Members are destroyed from last to first: db_ goes before the container it works on, and the
    // container before the directory of its file. Keep this order.
    core::testing::TempDir dir_;
    int run_ = 0;
    std::unique_ptr<store::Container> container_;
    std::unique_ptr<CalcDatabase> db_;
    core::Log::Sink previous_;
    std::vector<std::string> printed_;
};

// The next number is one above the largest that can be read after the prefix. In the second row 2,
// 9 and 10 count, whatever the case or extra spaces, while "3 copy" is no number, so the result is
// 11. A plus sign right after the prefix is accepted, and the largest int64 has no successor,
// which gives the question mark.
TEST_F(CalcDatabaseTest, NamingTable) {
    struct Case {
        std::vector<std::optional<std::string>> names;
        std::string next;
    } cases[] = {
        {{}, "New Note 1"},
        {{"New Note 2", "new note 9", "New Note  10 ", "New Note 3 copy", "New Note -4", "New Note",
          "Groceries"},
         "New Note 11"},
        {{"New Notes 4"}, "New Note 1"},
        {{"New Note+6"}, "New Note 7"},
        {{"New Note 1", "New Note 5"}, "New Note 6"},
        {{std::nullopt}, "New Note 1"},
        {{"NEW NOTE 3\n\t"}, "New Note 4"},
        {{"New Note 99999999999999999999"}, "New Note 1"},  // beyond int64: unreadable
        {{"New Note 9223372036854775806"}, "New Note 9223372036854775807"},
        {{"New Note 9223372036854775807"}, "New Note ?"},
        {{"New Note \xE2\x80\x83"
          "8\xC2\xA0"},
         "New Note 9"},                             // Unicode spaces trimmed
        {{"New Note \xEF\xBC\x95"}, "New Note 1"},  // a full-width 5 is no ASCII digit
    };
    for (const Case& c : cases) {
        // Without a new store the numbers would pile up: the 10 of the second row would turn the
        // third row's expected 1 into 11.
        SetUp();
        MakePages(c.names);
        EXPECT_EQ(db_->NewPageName(), c.next) << (c.names.empty() ? "" : c.names[0].value_or("-"));
    }
}

TEST_F(CalcDatabaseTest, NamingInGermanFoldsCase) {
    core::Localization::OverrideLanguage("de");
    MakePages({"NEUE NOTIZ 4", "neue notiz 2"});
    EXPECT_EQ(db_->NewPageName(), "Neue Notiz 5");
}

TEST_F(CalcDatabaseTest, NamingFailureGivesTheQuestionMark) {
    MakePages({"New Note 3"});
    ScopedFault fault(ScopedFault::Kind::kFetch);
    EXPECT_EQ(db_->NewPageName(), "New Note ?");
    EXPECT_EQ(printed_.back(), "NewPageName: disk I/O error");
}

TEST_F(CalcDatabaseTest, DeleteClosesTheGap) {
    MakePages({"a", "b", "c", "d", "e"});
    auto doomed = db_->PageAt(2);
    // Fetched before the delete, later must follow from 4 to 3 without being fetched again, so the
    // shift has to reach objects already held and not just the stored rows.
    auto later = db_->PageAt(4);
    db_->DeletePage(doomed);
    EXPECT_EQ(db_->ScribblePadPageCount, 4);
    EXPECT_EQ(Positions(), Range(4));
    EXPECT_EQ(later->Position(), 3);
    EXPECT_EQ(db_->PageAt(2)->Name(), "d");
}

TEST_F(CalcDatabaseTest, DeletingTheOnlyPageLeavesAFreshPageZero) {
    MakePages({"New Note 7"});
    // Deleting the last remaining page puts a new one at 0, so the count stays 1. Its name is
    // worked out once the 7 is gone, otherwise it would be "New Note 8".
    db_->DeletePage(db_->PageAt(0));
    EXPECT_EQ(db_->ScribblePadPageCount, 1);
    auto page = db_->PageAt(0);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Name(), "New Note 1");
    EXPECT_EQ(page->Drawing(), std::nullopt);
    EXPECT_EQ(Positions(), Range(1));
}

TEST_F(CalcDatabaseTest, ShiftAndPageAt) {
    MakePages({"a", "b", "c"});
    auto held = db_->PageAt(2);
    // The bound is exclusive: −1 moves position 0 as well, and {0, 1, 2} becomes {1, 2, 3}.
    // ShiftPositions(0, 1) would leave the first page where it is.
    db_->ShiftPositions(-1, 1);
    EXPECT_EQ(held->Position(), 3);
    EXPECT_EQ(Positions(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(db_->PageAt(0), nullptr);
    EXPECT_EQ(db_->PageAt(4), nullptr);
    auto page = db_->PageAt(1);
    EXPECT_TRUE(page->IsLoaded(ScribblePadPage::kName));
    EXPECT_FALSE(page->IsLoaded(ScribblePadPage::kDrawing));
}

TEST_F(CalcDatabaseTest, FailuresPrintAndFallBack) {
    MakePages({"a", "b"});
    {
        // A failed count reads as 0, the same as an empty store; LastCountFailed is what tells
        // them apart, and the next count that works clears it.
        ScopedFault fault(ScopedFault::Kind::kCount);
        db_->UpdatePageCount();
        EXPECT_EQ(db_->ScribblePadPageCount, 0);
        EXPECT_TRUE(db_->LastCountFailed());
        EXPECT_EQ(printed_.back(), "UpdatePageCount: disk I/O error");
    }
    db_->UpdatePageCount();
    EXPECT_FALSE(db_->LastCountFailed());
    EXPECT_EQ(db_->ScribblePadPageCount, 2);
    {
        auto held = db_->PageAt(1);
        held->SetName("pending");
        ScopedFault fault(ScopedFault::Kind::kBatchUpdate);
        db_->ShiftPositions(0, 1);
        EXPECT_EQ(printed_.back(), "ShiftPositions: disk I/O error");
        EXPECT_EQ(held->Position(), 1);
        EXPECT_EQ(held->Name(), "pending");
    }
    {
        ScopedFault fault(ScopedFault::Kind::kSave);
        // The failed save does not undo the insert. The page stays pending in the context, through
        // the second failed save too, until a later save stores it and the count goes from 2 to 3.
        auto page = db_->InsertPage(2);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page->IsInserted());
        EXPECT_EQ(printed_.back(), "InsertPage: disk I/O error");
        db_->Save();
        EXPECT_EQ(printed_.back(), "Save: disk I/O error");
    }
    db_->Save();  // the pending page and name go now
    db_->UpdatePageCount();
    EXPECT_EQ(db_->ScribblePadPageCount, 3);
    {
        ScopedFault fault(ScopedFault::Kind::kFetch);
        EXPECT_EQ(db_->PageAt(0), nullptr);
        EXPECT_EQ(printed_.back(), "PageAt: disk I/O error");
    }
}

TEST_F(CalcDatabaseTest, DeleteRollsBackWholeOnAFaultAtAnyStep) {
    struct Case {
        const char* name;
        ScopedFault::Kind kind;
        // How many operations of this kind succeed before one fails. With one page and kSave, 1
        // lets the delete's first save through and stops the save of the fresh page.
        int passes;
        int pages;
    } cases[] = {
        {"first save", ScopedFault::Kind::kSave, 0, 3},
        {"shift", ScopedFault::Kind::kBatchUpdate, 0, 3},
        {"count", ScopedFault::Kind::kCount, 0, 3},
        {"last count", ScopedFault::Kind::kCount, 1, 3},
        {"fresh page's save", ScopedFault::Kind::kSave, 1, 1},
        {"count after fresh page", ScopedFault::Kind::kCount, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        std::vector<std::optional<std::string>> names;
        for (int i = 0; i < c.pages; ++i) names.push_back("p" + std::to_string(i));
        MakePages(names);
        auto doomed = db_->PageAt(c.pages - 1 > 0 ? 1 : 0);
        int at = doomed->Position();
        {
            ScopedFault fault(c.kind, c.passes, 1);
            db_->DeletePage(doomed);
        }
        EXPECT_TRUE(printed_.back().rfind("DeletePage: rolled back", 0) == 0) << printed_.back();
        EXPECT_EQ(Positions(), Range(c.pages));
        EXPECT_EQ(db_->ScribblePadPageCount, c.pages);
        EXPECT_FALSE(doomed->IsDeleted());
        // Compares pointers: the context must still hand out the very object that was to be
        // deleted, with no change left over that a later save could write.
        EXPECT_EQ(db_->PageAt(at), doomed);
        EXPECT_FALSE(db_->Context().HasChanges());
    }
}

TEST_F(CalcDatabaseTest, InsertSequenceInOneTransaction) {
    MakePages({"a", "b", "c"});
    for (bool fail : {true, false}) {
        {
            // Declared before tx, so the fault is still active when the transaction commits and
            // when it is destroyed.
            std::optional<ScopedFault> fault;
            if (fail) fault.emplace(ScopedFault::Kind::kSave);
            auto tx = db_->BeginTransaction();
            // The shift comes first to free position 1: b goes to 2, c to 3, and the new page
            // takes the gap. The other order would move the new page too.
            db_->ShiftPositions(0, 1);
            db_->InsertPage(1);
            db_->UpdatePageCount();
            EXPECT_EQ(tx->Commit(), !fail);
        }
        db_->UpdatePageCount();
        EXPECT_EQ(Positions(), Range(fail ? 3 : 4));
        EXPECT_EQ(db_->PageAt(2)->Name(), fail ? "c" : "b");
    }
}

// The model of the previous build: a deleted last page's row id went to the next page added.
store::Model PreviousModel() {
    store::Model model = CalculatorModel::Make();
    model.version = 1;
    model.migrations.clear();
    model.entities[0].keepsIds = false;
    return model;
}

// A store of the previous build opens with every note as it was and keeps working; from then on
// no deleted note's row id names another note, even one the previous build adds to it.
TEST(PageStoreVersions, AStoreOfThePreviousBuildKeepsItsNotesAndNeverGivesADeletedIdAgain) {
    core::testing::TempDir dir;
    const auto path = dir.path() / "CalculatorModel.sqlite";
    auto ids = [&] {
        return testing::RunSql(path,
                               "SELECT group_concat(id) FROM (SELECT id FROM "
                               "ScribblePadPage ORDER BY id)");
    };
    std::string error;
    {
        auto previous = store::Container::Open(PreviousModel(), path, &error);
        ASSERT_TRUE(previous) << error;
        CalcDatabase db(*previous);
        for (int i = 0; i < 3; ++i) {
            auto page = db.InsertPage(i);
            page->SetName("Note " + std::to_string(i + 1));
            page->SetDrawing(ink::DrawingCodec::Encode(testing::InkOf(i)));
            ASSERT_TRUE(db.Save());
        }
    }
    const std::vector<testing::Note> notes{{0, "Note 1", 3}, {1, "Note 2", 3}, {2, "Note 3", 3}};
    {
        auto container = CalculatorModel::Open(path, &error);
        ASSERT_TRUE(container) << error;
        EXPECT_EQ(container->FileVersion(), 2);
        EXPECT_EQ(testing::Notes(*container), notes);
        EXPECT_EQ(ids(), "1,2,3");
        EXPECT_EQ(testing::RunSql(path,
                                  "SELECT count(*) FROM sqlite_schema WHERE name = "
                                  "'index_ScribblePadPage_position'"),
                  "1");
        CalcDatabase db(*container);
        db.UpdatePageCount();
        // Row 3 has the highest id, the case in which SQLite would by default hand it out again.
        // The new page must get 4 and start without the deleted ink.
        db.DeletePage(db.PageAt(2));
        auto added = db.InsertPage(2);
        ASSERT_TRUE(db.Save());
        EXPECT_EQ(added->RowId(), 4);
        EXPECT_FALSE(added->Drawing());
    }
    EXPECT_EQ(ids(), "1,2,4");
    {
        // The previous build opens the file as it is, and adds after its last note too.
        auto previous = store::Container::Open(PreviousModel(), path, &error);
        ASSERT_TRUE(previous) << error;
        EXPECT_EQ(testing::Notes(*previous).size(), 3u);
        CalcDatabase db(*previous);
        db.UpdatePageCount();
        db.DeletePage(db.PageAt(2));
        // This model does not ask for kept ids, yet the new row gets 5 and not 4, so the rule is
        // held by the file and not by the build that opens it.
        db.InsertPage(2);
        ASSERT_TRUE(db.Save());
    }
    EXPECT_EQ(ids(), "1,2,5");
    auto again = CalculatorModel::Open(path, &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(testing::Notes(*again).front(), notes.front());
}

}  // namespace
}  // namespace scribble

/*
 * Runs the object store against a real SQLite file and checks that objects in memory, pending
 * changes and stored rows agree. Most tests add pages through the fixture, save, and then look
 * again through the context, a reopened store or a second raw connection. Reopening separates what
 * reached the file from what a context merely remembers. ScopedFault makes chosen operations fail
 * while it is in scope, so that the state left by a failure can be compared with the state before.
 * The last test needs no store and checks the model's naming rules alone.
 */
#include "platform/store/Context.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <thread>

#include "platform/store/ScopedFault.h"
#include "platform/store/Transaction.h"
#include "tests/platform/store/StoreFixture.h"

namespace store {
namespace {

using testing::StoreTest;

// Without attrs the request carries std::nullopt in place of a list of attributes. A list such as
// position and name limits what is loaded at once; an attribute left out can still be read later
// through Get.
FetchRequest At(int position, std::optional<std::vector<std::string>> attrs = std::nullopt) {
    return FetchRequest{"Page", Predicate::Equal("position", position), 1, std::move(attrs)};
}

TEST_F(StoreTest, OneObjectPerRowAndAttributesReadOnDemand) {
    AddPage(0, "first")->Set("data", std::string(1000, 'x'));
    ASSERT_TRUE(Ctx().Save());
    // From here on values have to come from the file, so IsLoaded tells what the fetch itself
    // brought in.
    Reopen();
    auto a = Ctx().Fetch(At(0, {{"position", "name"}}));
    auto b = Ctx().Fetch(At(0, {{"position", "name"}}));
    ASSERT_EQ(a->size(), 1u);
    // Compares the pointers, not the contents: two fetches of one row must share one object, or a
    // change made through one would be unseen through the other.
    EXPECT_EQ(a->front(), b->front());
    auto page = a->front();
    EXPECT_TRUE(page->IsLoaded("name"));
    EXPECT_FALSE(page->IsLoaded("data"));
    EXPECT_EQ(std::get<std::string>(page->Get("data")).size(), 1000u);
    EXPECT_TRUE(page->IsLoaded("data"));
    // Held weakly once saved: dropped with the last reference.
    a.reset();
    // The two result vectors and page each own a reference to the object, so all three must go
    // before the count can reach 0.
    b.reset();
    page.reset();
    EXPECT_EQ(Ctx().RegisteredCount(), 0u);
}

TEST_F(StoreTest, SaveWritesPendingChangesOnlyAndKeepsThemOnFailure) {
    auto page = AddPage(0, "a");
    {
        // The inner block ends the fault before the second Save, which repeats the same work
        // without it.
        ScopedFault fault(ScopedFault::Kind::kSave);
        std::string error;
        EXPECT_FALSE(Ctx().Save(&error));
        EXPECT_EQ(error, "disk I/O error");
    }
    // Still marked as inserted, so the page need not be added again for the next Save to write it.
    EXPECT_TRUE(page->IsInserted());
    EXPECT_TRUE(Ctx().Save());
    EXPECT_FALSE(page->HasChanges());
    page->Set("name", std::string("a"));  // equal: no change
    EXPECT_FALSE(Ctx().HasChanges());
    page->Set("name", std::string("b"));
    EXPECT_TRUE(Ctx().HasChanges());
    EXPECT_TRUE(Ctx().Save());
    page.reset();
    Reopen();
    EXPECT_EQ(std::get<std::string>(Ctx().Fetch(At(0))->front()->Get("name")), "b");
    // One row, not two: the failed attempt left nothing behind that the retry would have doubled.
    EXPECT_EQ(Ctx().Count("Page", "position"), 1);
}

// Measures how far the write-ahead log grows across one save. The blob's value sits in a table of
// its own, Page_data, so a new name touches only the page's row.
TEST_F(StoreTest, ARenameDoesNotRewriteALargeBlob) {
    auto page = AddPage(0, "big");
    page->Set("data", std::string(2 << 20, 'd'));
    ASSERT_TRUE(Ctx().Save());
    // The suffix is appended to the string because the log lies beside the database under the same
    // name; joining with the path operator would name a child of it.
    auto wal = std::filesystem::path(Path().string() + "-wal");
    auto before = std::filesystem::file_size(wal);
    page->Set("name", std::string("renamed"));
    ASSERT_TRUE(Ctx().Save());
    auto after = std::filesystem::file_size(wal);
    // The bound is 3 * 16408 = 49224 bytes, far below the 2097152 bytes of the blob. The sizes are
    // unsigned, so a log that shrank would wrap to a huge difference and fail here too.
    EXPECT_LT(after - before, 3 * (16384u + 24));  // a page or two with their frame headers
}

TEST_F(StoreTest, ReplacingALargeBlobWritesOnlyItsNewPages) {
    auto page = AddPage(0, "big");
    page->Set("data", std::string(2 << 20, 'd'));
    ASSERT_TRUE(Ctx().Save());
    auto wal = std::filesystem::path(Path().string() + "-wal");
    auto before = std::filesystem::file_size(wal);
    // Same length but another byte, so the value really differs and the save cannot pass it over
    // as equal.
    page->Set("data", std::string(2 << 20, 'e'));
    ASSERT_TRUE(Ctx().Save());
    // The bound comes to 2097152 + 262144 = 2359296 bytes. Writing the old pages as well as the
    // new would need about 4 MiB.
    auto after = std::filesystem::file_size(wal);
    // The new value's pages and a few b-tree pages; the freed old pages are not zeroed.
    EXPECT_LT(after - before, (2u << 20) + (2u << 20) / 8);
}

TEST_F(StoreTest, BatchAddMovesHeldObjectsAndKeepsTheirPendingValues) {
    for (int i = 0; i < 3; ++i) AddPage(i, "p" + std::to_string(i));
    ASSERT_TRUE(Ctx().Save());
    auto held = Ctx().Fetch(At(2))->front();
    held->Set("name", std::string("unsaved"));
    // Adds 1 in the store to the positions above 0, so 0, 1, 2 become 0, 2, 3. The held object
    // follows from 2 to 3, while its unsaved name is neither written nor lost.
    ASSERT_TRUE(Ctx().BatchAdd("Page", "position", 1, Predicate::Greater("position", 0)));
    EXPECT_EQ(std::get<int32_t>(held->Get("position")), 3);
    EXPECT_EQ(std::get<std::string>(held->Get("name")), "unsaved");
    EXPECT_EQ(Positions(), (std::vector<int>{0, 2, 3}));
    // A held blob is dropped and read again.
    held->Set("data", std::string("x"));
    // Saved before the refresh, since the last read takes its value from the file.
    ASSERT_TRUE(Ctx().Save());
    Ctx().RefreshAllObjects();
    EXPECT_FALSE(held->IsLoaded("data"));
    EXPECT_EQ(std::get<std::string>(held->Get("data")), "x");
}

TEST_F(StoreTest, FetchSeesUnsavedValuesInsertsAndDeletes) {
    auto saved = AddPage(0, "a");
    ASSERT_TRUE(Ctx().Save());
    auto fresh = AddPage(1, "b");
    EXPECT_EQ(Ctx().Fetch(At(1))->front(), fresh);
    // Not saved: the file still has position 0 for this row, yet the fetches below must go by the
    // pending 5.
    saved->Set("position", 5);
    EXPECT_TRUE(Ctx().Fetch(At(0))->empty());
    EXPECT_EQ(Ctx().Fetch(At(5))->front(), saved);
    Ctx().Delete(saved);
    EXPECT_TRUE(Ctx().Fetch(At(5))->empty());
    EXPECT_EQ(Ctx().Count("Page", "position"), 1);  // what was saved
}

// The same queries run again and again (a list asks one per row): each run must read the file
// as it is now, and none may hold a read open that keeps another writer out.
TEST_F(StoreTest, RepeatedQueriesSeeWhatAnotherConnectionWroteBetween) {
    AddPage(0, "a")->Set("data", std::string("bytes"));
    ASSERT_TRUE(Ctx().Save());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(Path().c_str(), &other), SQLITE_OK);
    // With no waiting, a read left open by the context that blocks the writer shows up at once as
    // a failed statement instead of a delay.
    sqlite3_busy_timeout(other, 0);
    auto write = [&](const char* sql) {
        char* err = nullptr;
        // The message is streamed before it is freed; sqlite3_free accepts the null left by a
        // statement that succeeded.
        EXPECT_EQ(sqlite3_exec(other, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
    };
    for (int round = 0; round < 3; ++round) {
        int position = 10 + round;
        // The same request runs before and after the insert of this round, so an answer kept from
        // the first run would show as a missing row in the second.
        EXPECT_TRUE(Ctx().Fetch(At(position, {{"position", "name"}}))->empty());
        EXPECT_EQ(Ctx().Count("Page", "position"), 1 + round);
        auto first = Ctx().Fetch(At(0))->front();
        EXPECT_EQ(std::get<std::string>(first->Get("data")), "bytes");
        // An unknown attribute gives no result at all, which differs from a result with no rows.
        // It runs just before the write, so a failed query must not keep the file locked either.
        EXPECT_FALSE(Ctx().Fetch({"Page", Predicate::Equal("nope", 1), 1, std::nullopt}));
        write(
            ("INSERT INTO \"Page\" (name, position) VALUES ('w', " + std::to_string(position) + ")")
                .c_str());
        auto found = Ctx().Fetch(At(position, {{"position", "name"}}));
        ASSERT_EQ(found->size(), 1u);
        EXPECT_EQ(std::get<std::string>(found->front()->Get("name")), "w");
    }
    EXPECT_EQ(Ctx().Count("Page", "position"), 4);
    sqlite3_close(other);
}

TEST_F(StoreTest, ValuesTravelAsBoundParameters) {
    // The entry with a NUL is given its length, 3 + 1 + 4 = 8, because a string built from the
    // bare literal would end at the NUL.
    const std::string names[] = {"it's \"quoted\"",
                                 "'); DROP TABLE Page;--",
                                 "100%",
                                 "a_b",
                                 std::string("nul\0byte", 8),
                                 "emoji \xF0\x9F\x93\x9D",
                                 "combining e\xCC\x81",
                                 ""};
    int i = 0;
    for (const auto& n : names) AddPage(i++, n);
    // Takes position 8 and leaves i at 9, so the loop below reads the eight names at 0 to 7 and
    // the absent one last.
    AddPage(i++);  // absent name
    ASSERT_TRUE(Ctx().Save());
    Reopen();
    for (int k = 0; k < i; ++k) {
        auto page = Ctx().Fetch(At(k))->front();
        if (k < 8) {
            EXPECT_EQ(std::get<std::string>(page->Get("name")), names[k]) << k;
        } else {
            EXPECT_TRUE(IsAbsent(page->Get("name")));
        }
    }
    EXPECT_EQ(Ctx().Count("Page", "position"), i);
    // Wildcards of LIKE are text here.
    auto pct =
        Ctx().Fetch({"Page", Predicate::BeginsWith("name", "100%"), std::nullopt, {{"name"}}});
    EXPECT_EQ(pct->size(), 1u);
    // Finds "a_b" although the prefix is in upper case: the comparison ignores case.
    auto under =
        Ctx().Fetch({"Page", Predicate::BeginsWith("name", "A_"), std::nullopt, {{"name"}}});
    EXPECT_EQ(under->size(), 1u);
    // The prefix holds é as one code point, the stored name as e followed by a combining accent.
    // They must match as the same text, again regardless of case.
    auto composed = Ctx().Fetch(
        {"Page", Predicate::BeginsWith("name", "COMBINING \xC3\xA9"), std::nullopt, {{"name"}}});
    EXPECT_EQ(composed->size(), 1u);
}

TEST_F(StoreTest, EmptyBlobAndAbsentBlobStayApart) {
    // Page 0 is given a value of length zero and page 1 none; after the reopen the difference can
    // only come from the file.
    AddPage(0)->Set("data", std::string());
    AddPage(1);
    ASSERT_TRUE(Ctx().Save());
    Reopen();
    EXPECT_EQ(std::get<std::string>(Ctx().Fetch(At(0))->front()->Get("data")), "");
    EXPECT_TRUE(IsAbsent(Ctx().Fetch(At(1))->front()->Get("data")));
}

// Bytes or text where the other was stored, or a number, as another program may leave them:
// read as they are, never taken for nothing (a save would replace them).
TEST_F(StoreTest, TextAndBlobsOfAnotherSqlTypeReadAsStored) {
    AddPage(0, "name")->Set("data", std::string("\x01\x02 data", 7));
    ASSERT_TRUE(Ctx().Save());
    container_.reset();
    // The cases build on one another, so their order matters: the last two change only the name
    // and still expect the 2.5 that the third left in Page_data.
    struct Case {
        const char* sql;
        std::string name, data;  // as read
    } cases[] = {
        // clang-format off
        {"UPDATE Page_data SET value = CAST(value AS TEXT)", "name", std::string("\x01\x02 data", 7)},
        {"UPDATE Page_data SET value = 42", "name", "42"},
        {"UPDATE Page_data SET value = 2.5", "name", "2.5"},
        {"UPDATE Page SET name = CAST('n\xc3\xa4me' AS BLOB)", "n\xc3\xa4me", "2.5"},
        {"UPDATE Page SET name = 7", "7", "2.5"},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        Reopen();
        auto page = Ctx().Fetch(At(0))->front();
        EXPECT_EQ(page->Get("name"), Value(c.name));
        EXPECT_EQ(page->Get("data"), Value(c.data));
        // Asks for the stored value apart from the object's own copy; both ways must convert the
        // odd type alike.
        EXPECT_EQ(Ctx().StoredValue(page, "data"), Value(c.data));
        // Closes the store before the next case changes the file through its own connection.
        container_.reset();
    }
    Reopen();
}

// A thread's own context writes what the main one then reads again; a row another connection
// deleted is told apart, and its object leaves the context with what it held pending.
TEST_F(StoreTest, AContextOfItsOwnOnAnotherThreadAndRowsDeletedThere) {
    auto page = AddPage(0, "a");
    ASSERT_TRUE(Ctx().Save());
    const int64_t row = *page->RowId();
    // Loads the absence into the object, which then keeps it until Refresh, whatever another
    // context writes.
    EXPECT_TRUE(IsAbsent(page->Get("data")));
    // Opens the context on the thread that uses it and joins before returning, so the two contexts
    // take turns and each check on the main thread comes after the other's save.
    auto onThread = [&](const std::function<void(Context&)>& work) {
        std::thread([&] {
            std::string error;
            auto own = container_->OpenContext(&error);
            ASSERT_TRUE(own) << error;
            work(*own);
        }).join();
    };
    onThread([&](Context& own) {
        EXPECT_FALSE(own.ObjectAt("Page", row + 1));
        auto theirs = own.ObjectAt("Page", row);
        ASSERT_TRUE(theirs);
        EXPECT_EQ(theirs->Get("name"), Value(std::string("a")));
        theirs->Set("data", std::string("theirs"));
        EXPECT_TRUE(own.Save());
    });
    EXPECT_TRUE(IsAbsent(page->Get("data"))) << "as loaded";
    Ctx().Refresh(page);
    EXPECT_EQ(page->Get("data"), Value(std::string("theirs")));
    EXPECT_EQ(Ctx().IsStored(page), true);

    // Left pending on purpose: the row is deleted beneath it, and Forget has to discard this
    // change along with the object.
    page->Set("name", std::string("mine"));
    onThread([&](Context& own) {
        own.Delete(own.ObjectAt("Page", row));
        EXPECT_TRUE(own.Save());
    });
    EXPECT_EQ(Ctx().IsStored(page), false);
    Ctx().Forget(page);
    EXPECT_FALSE(Ctx().HasChanges());
    AddPage(5, "new");
    ASSERT_TRUE(Ctx().Save());
    // Neither the deleted row nor its forgotten object comes back with the later save.
    EXPECT_EQ(Positions(), std::vector<int>{5});
}

TEST_F(StoreTest, TheChangeCountMovesWithEveryChangeAndNotWithReading) {
    auto page = AddPage(0, "a");
    ASSERT_TRUE(Ctx().Save());
    // The steps run in order on shared state. The equal value relies on the name still being "a",
    // and the failed save has the insert and the delete before it to write.
    struct Step {
        const char* what;
        std::function<void()> run;
        bool moves;
    };
    std::shared_ptr<Object> other;
    const Step steps[] = {
        {"fetch", [&] { Ctx().Fetch(At(0)); }, false},
        {"count", [&] { Ctx().Count("Page", "position"); }, false},
        {"read", [&] { page->Get("name"); }, false},
        {"equal value", [&] { page->Set("name", std::string("a")); }, false},
        {"attribute", [&] { page->Set("name", std::string("b")); }, true},
        {"save", [&] { Ctx().Save(); }, true},
        {"insert", [&] { other = AddPage(1, "c"); }, true},
        {"delete", [&] { Ctx().Delete(page); }, true},
        {"failed save",
         [&] {
             ScopedFault fault(ScopedFault::Kind::kSave);
             Ctx().Save();
         },
         true},
        {"batch update", [&] { Ctx().BatchAdd("Page", "position", 1, Predicate::All()); }, true},
        {"refresh", [&] { Ctx().RefreshAllObjects(); }, true},
        {"rollback",
         [&] {
             Transaction tx(Ctx());
             tx.Rollback();
         },
         true},
    };
    // Any difference counts as a move; by how much the count changes is left open.
    for (const Step& step : steps) {
        const uint64_t before = Ctx().ChangeCount();
        step.run();
        EXPECT_EQ(Ctx().ChangeCount() != before, step.moves) << step.what;
    }
}

TEST_F(StoreTest, ATransactionRolledBackLeavesStoreAndContextAsBefore) {
    for (int i = 0; i < 3; ++i) AddPage(i, "p" + std::to_string(i));
    ASSERT_TRUE(Ctx().Save());
    auto held = Ctx().Fetch(At(1))->front();
    // Pending from before the transaction, so each rollback must bring it back as pending, neither
    // saved nor dropped.
    held->Set("name", std::string("pending"));
    const ScopedFault::Kind kinds[] = {ScopedFault::Kind::kBatchUpdate, ScopedFault::Kind::kSave,
                                       ScopedFault::Kind::kCount};
    for (auto kind : kinds) {
        std::shared_ptr<Object> inserted;
        {
            ScopedFault fault(kind);
            // Declared after the fault and so destroyed before it: the transaction ends while the
            // fault is still in force.
            Transaction tx(Ctx());
            // The results of these calls are ignored on purpose. The transaction notes a failure
            // in any of the three, and Commit then refuses.
            Ctx().BatchAdd("Page", "position", 1, Predicate::Greater("position", 0));
            inserted = AddPage(1, "new");
            Ctx().Save();
            Ctx().Count("Page", "position");
            EXPECT_FALSE(tx.Commit());
            EXPECT_TRUE(tx.HasFailed());
        }
        EXPECT_EQ(Positions(), (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(std::get<int32_t>(held->Get("position")), 1);
        EXPECT_TRUE(held->IsChanged("name"));
        EXPECT_EQ(std::get<std::string>(held->Get("name")), "pending");
        // With kCount the fault strikes after Save, so a row id given by that save has to be taken
        // back as well.
        EXPECT_EQ(inserted->RowId(), std::nullopt);
        EXPECT_EQ(Ctx().Count("Page", "position"), 3);
    }
    {
        Transaction tx(Ctx());
        Ctx().BatchAdd("Page", "position", 1, Predicate::Greater("position", 0));
        AddPage(1, "new");
        Ctx().Save();
        EXPECT_TRUE(tx.Commit());
    }
    // The batch moves 1 and 2 to 2 and 3 and the new page takes 1. Pages from the three failed
    // rounds would appear here as extra 1s.
    EXPECT_EQ(Positions(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(Ctx().HasChanges());
}

// Positions become 0 … n − 1 in the order of the stored values (integers, then text), then of
// row ids; a row already in place is not written.
TEST_F(StoreTest, RenumberOrdersByValueThenRowAndWritesOnlyWhatMoves) {
    // For "1, 0, 0" the order is row 2, row 3, row 1, since equal values go by row id; rows 1, 2,
    // 3 thus get 2, 0, 1. In the last case 4000000000 exceeds int32_t but still sorts as a number,
    // after 1 and before the text.
    struct Case {
        const char* stored;  // the position of rows 1, 2, … as SQL values
        std::vector<int> after;
    } cases[] = {
        {"0, 1, 2", {0, 1, 2}}, {"0, 0, 1", {0, 1, 2}},  {"1, 0, 0", {2, 0, 1}},
        {"0, 2, 5", {0, 1, 2}}, {"-3, 7, 0", {0, 2, 1}}, {"'x', 4000000000, 1", {2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Reopen();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
        std::string sql = "DELETE FROM Page;";
        std::string list = c.stored;
        int id = 1;
        // Splits the list at ", ". In "0, 1, 2" the items start at 0, 3 and 6; the last ends at
        // the size, 7, and at becomes 9, which stops the loop. id ends one past the last row.
        for (size_t at = 0; at <= list.size();) {
            size_t comma = std::min(list.find(", ", at), list.size());
            sql += "INSERT INTO Page (id, position) VALUES (" + std::to_string(id++) + ", " +
                   list.substr(at, comma - at) + ");";
            at = comma + 2;
        }
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        // Moves when another connection commits.
        auto dataVersion = [db] {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &st, nullptr);
            sqlite3_step(st);
            int v = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
            return v;
        };
        // Read after this connection's own inserts, which do not move its number. Two readings
        // compare only on one connection, so db stays open until the second.
        const int before = dataVersion();
        auto held = Ctx().Fetch({"Page", Predicate::All(), std::nullopt, {{"position"}}});
        ASSERT_TRUE(Ctx().Renumber("Page", "position"));
        // Only the first case is already in place, so only there must Renumber commit nothing.
        EXPECT_EQ(dataVersion() != before, std::string(c.stored) != "0, 1, 2");
        sqlite3_close(db);
        for (int row = 1; row < id; ++row) {
            auto found = Ctx().Fetch({"Page",
                                      Predicate::Equal("position", c.after[row - 1]),
                                      std::nullopt,
                                      {{"position"}}});
            // Exactly one row per position, which rules out both gaps and duplicates.
            ASSERT_EQ(found->size(), 1u) << row;
            EXPECT_EQ(found->front()->RowId(), row);
        }
        // Objects already read see their new place.
        for (auto& o : *held)
            EXPECT_EQ(std::get<int32_t>(o->Get("position")), c.after[*o->RowId() - 1]);
    }
    // An attribute that holds text cannot be renumbered.
    EXPECT_FALSE(Ctx().Renumber("Page", "name"));
}

TEST(StoreModel, NamesMustBePlainIdentifiers) {
    auto m = testing::PagesModel();
    std::string why;
    // The unchanged model passes first, so a refusal in the loop is due to the one name replaced
    // in a fresh copy. Among those, id is the column the store keeps for row ids, and SQLite
    // reserves names beginning with sqlite_.
    EXPECT_TRUE(m.Check(&why));
    for (const char* bad : {"", "1a", "a b", "a\"", "id", "sqlite_x"}) {
        auto copy = m;
        copy.entities[0].attributes[0].name = bad;
        EXPECT_FALSE(copy.Check(&why)) << bad;
    }
}

}  // namespace
}  // namespace store

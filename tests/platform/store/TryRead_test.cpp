#include "platform/store/TryRead.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/store/Container.h"
#include "platform/store/Transaction.h"
#include "tests/platform/core/TempDir.h"
#include "tests/platform/store/JournalOnlyVfs.h"
#include "tests/platform/store/StoreFixture.h"

namespace store {
namespace {

namespace fs = std::filesystem;
using testing::PagesModel;

// A store in the rollback journal's mode (no shared memory for the log) holding three pages.
struct JournalOnlyStore {
    JournalOnlyStore() {
        std::string error;
        container = Container::Open(PagesModel(), dir.path() / "s.sqlite", &error);
        EXPECT_TRUE(container) << error;
        if (!container) return;
        for (int i = 0; i < 3; ++i) {
            auto o = container->ViewContext().Insert("Page");
            o->Set("position", i);
            o->Set("data", std::string(3000, static_cast<char>('a' + i)));
        }
        EXPECT_TRUE(container->ViewContext().Save());
    }
    std::optional<std::string> StoredData(int position) {
        auto found = container->ViewContext().Fetch(
            {"Page", Predicate::Equal("position", position), 1, {{"position"}}});
        if (!found || found->empty()) return std::nullopt;
        auto value = container->ViewContext().StoredValue(found->front(), "data");
        if (!value || !std::holds_alternative<std::string>(*value)) return std::nullopt;
        return std::get<std::string>(*value);
    }

    testing::JournalOnlyVfs vfs;
    core::testing::TempDir dir;
    std::unique_ptr<Container> container;
};

// The commit of a thread's own context locks the whole file: a read tried again later gives up
// at once instead of waiting for it, and reads what the commit wrote once it is done.
TEST(TryRead, AReadDoesNotWaitForTheCommitOfAThreadsOwnContext) {
    JournalOnlyStore s;
    ASSERT_TRUE(s.container);
    ASSERT_EQ(s.container->JournalMode(), "delete");
    Context& main = s.container->ViewContext();
    s.vfs.WatchCommits(true);
    std::atomic<bool> committed{false};
    std::thread writer([&] {
        auto context = s.container->OpenContext();
        if (!context) return;
        Transaction tx(*context);
        auto found = context->Fetch({"Page", Predicate::Equal("position", 1), 1, {{"position"}}});
        if (!found || found->size() != 1) return;
        found->front()->Set("data", std::string(5000, 'z'));
        context->Save();
        committed = tx.Commit();
    });
    ASSERT_TRUE(s.vfs.WaitForCommit()) << "the thread's commit never flushed";
    {
        TryRead attempt(main);
        EXPECT_FALSE(main.Fetch({"Page", Predicate::All(), std::nullopt, {{"position"}}}));
        EXPECT_TRUE(attempt.GaveUp());
        {
            TryRead inner(main);
            EXPECT_FALSE(main.Count("Page", "position"));
            EXPECT_TRUE(inner.GaveUp());
        }
        EXPECT_TRUE(attempt.GaveUp());
    }
    EXPECT_EQ(s.vfs.MainThreadSleeps(), 0) << "the main thread waited for the lock";
    s.vfs.ReleaseCommits();
    writer.join();
    EXPECT_TRUE(committed);
    TryRead attempt(main);
    EXPECT_EQ(s.StoredData(1), std::string(5000, 'z'));
    EXPECT_EQ(main.Count("Page", "position"), 3);
    EXPECT_FALSE(attempt.GaveUp());
}

// Another program's lock is waited for as by any read: the read goes on once it is released.
TEST(TryRead, AnotherProgramsLockIsWaitedFor) {
    JournalOnlyStore s;
    ASSERT_TRUE(s.container);
    enum { kOpening, kLocked, kFailed };
    std::atomic<int> state{kOpening};
    std::thread other([&] {
        sqlite3* db = nullptr;
        sqlite3_open(s.container->Path().c_str(), &db);
        const bool locked = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == 0;
        state = locked ? kLocked : kFailed;
        state.notify_all();
        // Held until the main thread has waited once (ten seconds at most on a loaded machine).
        for (int i = 0; i < 10'000 && locked && s.vfs.MainThreadSleeps() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    });
    state.wait(kOpening);
    if (state != kLocked) {
        other.join();
        FAIL() << "the other program could not lock the file";
    }
    TryRead attempt(s.container->ViewContext());
    EXPECT_EQ(s.StoredData(2), std::string(3000, 'c'));
    EXPECT_FALSE(attempt.GaveUp());
    EXPECT_GT(s.vfs.MainThreadSleeps(), 0);
    other.join();
}

}  // namespace
}  // namespace store

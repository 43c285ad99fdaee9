/*
 * Tests the store's container on real SQLite files in temporary folders: how it opens, migrates,
 * recovers and saves. Helpers build a valid store, change it with raw SQL or raw bytes, and read
 * it back outside the container. The usual path is to make a file, damage or alter it, note its
 * bytes, open it with the container, then compare rows, log warnings and the ".broken-" files left
 * in the folder. Tests that need another user, a read-only mount, a kill or a second writer fork a
 * child, which reports back through a pipe or its exit status.
 */
#include "platform/store/Container.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/store/Checkpointer.h"
#include "platform/store/Transaction.h"
#include "tests/platform/core/FifoWatchdog.h"
#include "tests/platform/store/Confinement.h"
#include "tests/platform/store/StoreFixture.h"

namespace store {
namespace {

namespace fs = std::filesystem;
using testing::PagesModel;

// A file that cannot be read gives the text "<missing>" instead of throwing, so a comparison with
// the expected bytes fails with a readable message.
std::string ReadAll(const fs::path& p) {
    return core::AtomicFile::Read(p).value_or("<missing>");
}

// The stream is a temporary, so it is flushed and closed at the end of the statement: the bytes
// are in the file when this returns.
void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs SQL on the file directly, as another program (or an older or newer build) would.
std::string Sql(const fs::path& p, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(p.c_str(), &db);
    std::string out;
    char* err = nullptr;
    sqlite3_exec(
        db, sql.c_str(),
        [](void* o, int n, char** v, char**) {
            // Columns and rows are joined with nothing between them, so two rows "1" and "2" come
            // back as "12". Queries here therefore ask for a single value, or build their own
            // separators with group_concat.
            for (int i = 0; i < n; ++i) *static_cast<std::string*>(o) += v[i] ? v[i] : "NULL";
            return 0;
        },
        &out, &err);
    // An error replaces whatever rows came before it, so a caller that compares with an expected
    // value also learns that a statement failed.
    if (err) out = std::string("error: ") + err;
    sqlite3_free(err);
    sqlite3_close(db);
    return out;
}

// Collects the warning lines logged while it lives and drops those of other levels. The sink holds
// this object's address, so it must stay where it was made. Tests create it after the damage is
// done, so that only warnings of the open under test are counted.
struct Warnings {
    Warnings() {
        previous = core::Log::SetSink([this](core::Log::Level level, std::string_view line) {
            if (level == core::Log::Level::kWarning) lines.emplace_back(line);
        });
    }
    // The earlier sink goes back in before the lines are destroyed; left in place, the lambda
    // would write into a dead object.
    ~Warnings() { core::Log::SetSink(previous); }
    core::Log::Sink previous;
    std::vector<std::string> lines;
};

// Sorting puts a kept store before its companions, because its name is a prefix of theirs: a name
// ending in "-wal" follows the same name without it. Tests rely on this when they take the first
// entry as the store itself.
std::vector<fs::path> KeptFiles(const fs::path& dir) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().find(".broken-") != std::string::npos)
            out.push_back(e.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Makes a valid store with a few pages and closes it (its log checkpointed away).
void MakeValidStore(const fs::path& path, int pages = 3) {
    // A failed ASSERT in a helper leaves only the helper, so the calling test goes on. The
    // container is a local, which closes the store on return and lets callers edit the file's
    // bytes.
    auto c = Container::Open(PagesModel(), path);
    ASSERT_TRUE(c);
    for (int i = 0; i < pages; ++i) {
        auto o = c->ViewContext().Insert("Page");
        o->Set("position", i);
        // Page i has position i and 5000 times the i-th letter from 'a'. The expected texts such
        // as "0:5000 1:5000 2:5000" come from here.
        o->Set("data", std::string(5000, static_cast<char>('a' + i)));
    }
    ASSERT_TRUE(c->ViewContext().Save());
}

// The version and page size are read back through a second connection while the container is still
// open, so they show what other programs see and not just what the container reports of itself.
TEST(Container, OpensWithWriteAheadLogAndMakesTheSchema) {
    core::testing::TempDir dir;
    auto c = Container::Open(PagesModel(), dir.path() / "s.sqlite");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->JournalMode(), "wal");
    EXPECT_EQ(c->FileVersion(), 1);
    EXPECT_EQ(Sql(dir.path() / "s.sqlite", "PRAGMA user_version"), "1");
    EXPECT_EQ(Sql(dir.path() / "s.sqlite", "PRAGMA page_size"), "16384");
}

// SQLite fixes the page size when a database is first written, so the raw SQL sets 4096 before it
// creates a table. The row has no blob yet; saving 100,000 bytes must add one to Page_data, spread
// over many of the small pages.
TEST(Container, AnExistingFileKeepsItsPageSize) {
    core::testing::TempDir dir;
    fs::path path = dir.path() / "s.sqlite";
    Sql(path,
        "PRAGMA page_size = 4096; CREATE TABLE Page (id INTEGER PRIMARY KEY, name TEXT, "
        "position INTEGER NOT NULL); CREATE TABLE Page_data (id INTEGER PRIMARY KEY, value BLOB); "
        "INSERT INTO Page VALUES (1, 'a', 0); PRAGMA user_version = 1;");
    {
        auto c = Container::Open(PagesModel(), path);
        ASSERT_TRUE(c);
        auto pages = c->ViewContext().Fetch({"Page", Predicate::All(), std::nullopt, {{"name"}}});
        ASSERT_EQ(pages->size(), 1u);
        pages->front()->Set("data", std::string(100'000, 'x'));
        EXPECT_TRUE(c->ViewContext().Save());
    }
    EXPECT_EQ(Sql(path, "PRAGMA page_size"), "4096");
    EXPECT_EQ(Sql(path, "SELECT length(value) FROM Page_data"), "100000");
}

// Each case makes a file that cannot be used as it is, then the open must succeed on a fresh
// store, give one warning, and leave the old bytes untouched under a new name.
TEST(Container, CorruptOrForeignFilesAreKeptAsideWithTheirCompanions) {
    std::mt19937 rng(3);
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::vector<std::string> companions;
    } cases[] = {
        {"random bytes",
         [&](const fs::path& p) {
             // The generator has a fixed seed, so the junk is the same on every run.
             std::string junk(8192, '\0');
             for (char& ch : junk) ch = static_cast<char>(rng());
             WriteAll(p, junk);
             WriteAll(p.string() + "-journal", "stale journal");
             // The "-shm" file is left out of the companions listed below: the count of kept files
             // allows for the store and its journal only.
             WriteAll(p.string() + "-shm", "index");
         },
         {"-journal"}},
        {"cut in half",
         [&](const fs::path& p) {
             // Forty pages of 5000 bytes make a file of many database pages, so cutting it in half
             // leaves a sound header that promises more pages than are there.
             MakeValidStore(p, 40);
             std::string bytes = ReadAll(p);
             WriteAll(p, bytes.substr(0, bytes.size() / 2));
         },
         {}},
        {"foreign log",
         [&](const fs::path& p) {
             MakeValidStore(p);
             // The closed store left no log of its own, so this one, with no valid log header, is
             // the only thing wrong in the folder.
             WriteAll(p.string() + "-wal", std::string(4096, 'w'));
         },
         {"-wal"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::testing::TempDir dir;
        fs::path path = dir.path() / "s.sqlite";
        c.make(path);
        // Read before the open, since the open moves the file away from this path.
        std::string original = ReadAll(path);
        std::map<std::string, std::string> originalCompanions;
        for (auto& s : c.companions) originalCompanions[s] = ReadAll(path.string() + s);

        Warnings warnings;
        std::string error;
        auto store = Container::Open(PagesModel(), path, &error);
        ASSERT_TRUE(store) << error;
        // One warning covers the store and its companions together.
        ASSERT_EQ(warnings.lines.size(), 1u);
        auto kept = KeptFiles(dir.path());
        ASSERT_EQ(kept.size(), 1 + c.companions.size()) << kept.back();
        EXPECT_NE(warnings.lines[0].find(kept[0].filename().string()), std::string::npos);
        EXPECT_EQ(ReadAll(kept[0]), original);
        for (auto& s : c.companions)
            EXPECT_EQ(ReadAll(kept[0].string() + s), originalCompanions[s]);
        // SQLite finds a journal by its name, so one left at this path would be taken to belong to
        // the fresh store.
        EXPECT_FALSE(fs::exists(path.string() + "-journal"));

        ASSERT_TRUE(store->Kept());
        EXPECT_EQ(store->Kept()->file, kept[0]);
        // The lookup throws when the entry is absent, so the report must name the entity even when
        // no row came back. The number itself varies by case; the test only asks that the report
        // and the store agree.
        const int64_t recovered = store->Kept()->rows.at("Page");
        EXPECT_EQ(store->ViewContext().Count("Page", "position"), recovered);
        auto o = store->ViewContext().Insert("Page");
        o->Set("position", 0);
        EXPECT_TRUE(store->ViewContext().Save());
        EXPECT_EQ(store->ViewContext().Count("Page", "position"), recovered + 1);
        // The store is closed before the second comparison, so a write into the kept file at
        // closing time would show as well.
        store.reset();
        EXPECT_EQ(ReadAll(kept[0]), original);
    }
}

// The file gets a column the model does not know and version 5, while the model is at 1. Writing
// the model's version back would make a newer build run its migration steps again on columns that
// already exist.
TEST(Container, NewerFileOpensWhenItHasOurColumnsAndKeepsItsVersion) {
    core::testing::TempDir dir;
    fs::path path = dir.path() / "s.sqlite";
    MakeValidStore(path);
    Sql(path, "ALTER TABLE Page ADD COLUMN colour INTEGER; PRAGMA user_version = 5;");
    {
        auto c = Container::Open(PagesModel(), path);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->FileVersion(), 5);
        EXPECT_EQ(c->ViewContext().Count("Page", "position"), 3);
    }
    EXPECT_EQ(Sql(path, "PRAGMA user_version"), "5");
}

// A file that does not fit the model is kept aside as it is (a newer one too: it is never
// changed); what is only absent is made, which loses nothing.
TEST(Container, TheSchemaOfEveryFileIsCheckedAtOpen) {
    // Pages 4 and 9 sit at positions 0 and 1, and only page 9 has a blob, of one byte. Recovered,
    // they read "0:-1 1:1", which also shows that each blob is still matched to its page by id.
    const std::string kPageWithoutName =
        "CREATE TABLE Page (id INTEGER PRIMARY KEY, position INTEGER); "
        "CREATE TABLE Page_data (id INTEGER PRIMARY KEY, value BLOB); "
        "INSERT INTO Page VALUES (4, 0), (9, 1); INSERT INTO Page_data VALUES (9, x'aa'); ";
    struct Case {
        const char* name;
        bool valid;  // made by the model first
        std::string sql;
        bool keptAside;
        // A length of -1 means no blob. Position 2147483647, the largest int32, marks a row made
        // again for a blob whose own row or position was lost; it sorts after the real positions.
        std::string pages;  // (position, blob length) of each page afterwards
    } cases[] = {
        // A table of the model's version that is gone lost its rows: damage, told.
        {"blob table dropped", true, "DROP TABLE Page_data", true, "0:-1 1:-1 2:-1"},
        {"object table dropped", true, "DROP TABLE Page", true,
         "2147483647:5000 2147483647:5000 2147483647:5000"},
        {"index dropped", true, "DROP INDEX index_Page_position", false, "0:5000 1:5000 2:5000"},
        {"a column missing", false, kPageWithoutName + "PRAGMA user_version = 1", true, "0:-1 1:1"},
        {"a newer file missing a column", false, kPageWithoutName + "PRAGMA user_version = 2", true,
         "0:-1 1:1"},
        {"a newer file missing a table", true, "DROP TABLE Page_data; PRAGMA user_version = 2",
         true, "0:-1 1:-1 2:-1"},
        {"the required column missing", true,
         "CREATE TABLE P2 (id INTEGER PRIMARY KEY, name TEXT); INSERT INTO P2 SELECT id, name FROM "
         "Page; "
         "DROP TABLE Page; ALTER TABLE P2 RENAME TO Page",
         true, "2147483647:5000 2147483647:5000 2147483647:5000"},
        {"another program's file", false, "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)",
         true, ""},
        {"another program's file at version 7", false,
         "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT); PRAGMA user_version = 7", true,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::testing::TempDir dir;
        fs::path path = dir.path() / "s.sqlite";
        if (c.valid) MakeValidStore(path);
        ASSERT_EQ(Sql(path, c.sql + "; PRAGMA journal_mode = DELETE"), "delete");
        const std::string before = ReadAll(path);

        Warnings warnings;
        std::string error;
        auto store = Container::Open(PagesModel(), path, &error);
        ASSERT_TRUE(store) << error;
        auto kept = KeptFiles(dir.path());
        // Only the dropped index leaves the folder without a kept file: an index holds nothing
        // that the table does not, so it can be built again in place.
        ASSERT_EQ(kept.size(), c.keptAside ? 1u : 0u);
        EXPECT_EQ(warnings.lines.size(), kept.size());
        EXPECT_EQ(store->Kept().has_value(), c.keptAside);
        if (c.keptAside) {
            EXPECT_EQ(ReadAll(kept[0]), before) << "a file kept aside is never written into";
            EXPECT_EQ(store->Kept()->file, kept[0]);
        }
        std::string pages;
        auto all =
            store->ViewContext().Fetch({"Page", Predicate::All(), std::nullopt, std::nullopt});
        ASSERT_TRUE(all);
        std::vector<std::pair<int, int>> found;
        for (auto& o : *all) {
            const Value& data = o->Get("data");
            found.emplace_back(std::get<int32_t>(o->Get("position")),
                               std::holds_alternative<std::string>(data)
                                   ? static_cast<int>(std::get<std::string>(data).size())
                                   : -1);
        }
        // The fetch asks for no order, so the pairs are sorted to make the text below the same on
        // every run.
        std::sort(found.begin(), found.end());
        for (auto [position, length] : found) {
            pages += (pages.empty() ? "" : " ") + std::to_string(position) + ":" +
                     std::to_string(length);
        }
        EXPECT_EQ(pages, c.pages);
        // Every table and index is there, and a save works.
        EXPECT_EQ(Sql(path,
                      "SELECT count(*) FROM sqlite_schema WHERE name IN ('Page', 'Page_data', "
                      "'index_Page_position')"),
                  "3");
        auto o = store->ViewContext().Insert("Page");
        o->Set("position", 100);
        o->Set("data", std::string("new"));
        EXPECT_TRUE(store->ViewContext().Save());
    }
}

// A FIFO at the store's path is not waited on: it is kept aside and a fresh store made.
TEST(Container, AFifoAtThePathIsKeptAside) {
    // Opening a FIFO for reading blocks until someone opens the other end, so a plain open here
    // could hang. The watchdog helper runs the open and tells whether it had to wait.
    core::testing::TempDir dir;
    fs::path path = dir.path() / "s.sqlite";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    Warnings warnings;
    std::string error;
    std::unique_ptr<Container> store;
    EXPECT_TRUE(core::testing::RunsWithoutWaitingOn(path, [&] {
        store = Container::Open(PagesModel(), path, &error);
    })) << "the open waited on the FIFO";
    ASSERT_TRUE(store) << error;
    auto kept = KeptFiles(dir.path());
    ASSERT_EQ(kept.size(), 1u);
    // The kept entry is still a FIFO, so it was moved and not read and copied; the path now holds
    // a regular file.
    EXPECT_TRUE(fs::is_fifo(kept[0]));
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_EQ(warnings.lines.size(), 1u);
}

// A log or journal beside the file that is no regular file is not waited on: it alone is kept
// aside, and the store opens with everything it holds.
TEST(Container, ACompanionThatIsNoRegularFileIsKeptAsideAlone) {
    // SQLite looks for companions by name, so whatever has the name could be opened along with the
    // store. These cases put a FIFO or a folder there while the store itself is whole.
    struct Case {
        const char* suffix;
        bool fifo;  // else a folder
    } cases[] = {{"-wal", true}, {"-journal", true}, {"-wal", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.suffix) + (c.fifo ? " FIFO" : " folder"));
        core::testing::TempDir dir;
        fs::path path = dir.path() / "s.sqlite";
        MakeValidStore(path);
        const std::string before = ReadAll(path);
        const fs::path companion = path.string() + c.suffix;
        if (c.fifo) {
            ASSERT_EQ(::mkfifo(companion.c_str(), 0600), 0);
        } else {
            fs::create_directory(companion);
        }
        Warnings warnings;
        std::string error;
        std::unique_ptr<Container> store;
        EXPECT_TRUE(core::testing::RunsWithoutWaitingOn(companion, [&] {
            store = Container::Open(PagesModel(), path, &error);
        })) << "the open waited on the FIFO";
        ASSERT_TRUE(store) << error;
        // Kept() tells of a store set aside; a companion set aside alone shows up in
        // KeptCompanions() instead.
        EXPECT_FALSE(store->Kept()) << "the store itself is sound";
        EXPECT_EQ(store->ViewContext().Count("Page", "position"), 3);
        auto kept = KeptFiles(dir.path());
        ASSERT_EQ(kept.size(), 1u);
        // Searching backwards from position 0 is a test for how the name begins: the suffix comes
        // before ".broken-", as in "s.sqlite-wal.broken-", whereas a log kept along with its store
        // has it at the end.
        EXPECT_EQ(
            kept[0].filename().string().rfind("s.sqlite" + std::string(c.suffix) + ".broken-", 0),
            0u)
            << kept[0];
        EXPECT_EQ(fs::is_fifo(kept[0]), c.fifo);
        EXPECT_EQ(store->KeptCompanions(), std::vector<fs::path>{kept[0]});
        EXPECT_EQ(warnings.lines.size(), 1u);
        // Closed first, so that the raw query and the byte comparison see the file as the
        // container leaves it. Opening, counting and closing must not change a byte.
        store.reset();
        EXPECT_EQ(Sql(path, "SELECT count(*) FROM Page"), "3");
        EXPECT_EQ(ReadAll(path), before);
    }
}

// The notes are their owner's only, whatever the umask: the file and the log beside it.
// The names in a folder with the size of each regular file and its bytes where they can be
// read, as one text.
std::string Listing(const fs::path& dir) {
    // The map sorts the names, because a directory is listed in no fixed order; two listings of an
    // unchanged folder are then equal texts. A subfolder counts by name only. The hashes are
    // compared only within one process.
    std::map<std::string, std::string> files;
    for (auto& e : fs::directory_iterator(dir)) {
        std::error_code ec;
        files[e.path().filename().string()] =
            e.is_directory()      ? "<folder>"
            : e.is_regular_file() ? std::to_string(fs::file_size(e.path(), ec)) + " " +
                                        std::to_string(std::hash<std::string>{}(ReadAll(e.path())))
                                  : "<other>";
    }
    std::string out;
    for (auto& [name, what] : files) out += name + " " + what + "\n";
    return out;
}

// A store this user may not read or write, or a folder in its place, is no damage: nothing is
// kept aside or changed, and the open fails saying why. Once mended, every note is there.
TEST(Container, AStoreThatCannotBeReadOrWrittenIsLeftAsItIsAndTold) {
    using testing::Confinement;
    // Each case names a confinement, how the store is spoilt and mended, and a piece of the reason
    // the open must give. The spoiling and mending run in the child, because permission bits must
    // be changed by the files' owner and do not hold root back.
    struct Case {
        const char* name;
        Confinement confinement;
        bool madeByTheTest;  // else by the confined child (its own file)
        std::function<void(const fs::path&)> make, mend;  // in the child
        const char* reason;
    } cases[] = {
        {"an unreadable file", Confinement::kOtherUser, false,
         [](auto& p) { fs::permissions(p, fs::perms::none); },
         [](auto& p) { fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write); },
         "permission denied: the file cannot be read"},
        {"a read-only file", Confinement::kOtherUser, false,
         [](auto& p) { fs::permissions(p, fs::perms::owner_read); },
         [](auto& p) { fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write); },
         "permission denied: the file is read-only"},
        {"a read-only folder", Confinement::kOtherUser, false,
         [](auto& p) {
             // Without the write bit on the folder, the file can still be opened but no log can be
             // created beside it.
             fs::permissions(p.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
         },
         [](auto& p) { fs::permissions(p.parent_path(), fs::perms::owner_all); }, "is read-only"},
        {"an unreadable log beside it", Confinement::kOtherUser, false,
         [](auto& p) {
             WriteAll(p.string() + "-wal", std::string(64, 'w'));
             fs::permissions(p.string() + "-wal", fs::perms::none);
         },
         [](auto& p) { fs::remove(p.string() + "-wal"); }, "permission denied: the file beside it"},
        {"another user's file", Confinement::kOtherUser, true, nullptr, nullptr,
         "permission denied: the file cannot be read"},
        {"a read-only file system", Confinement::kReadOnlyMount, true, nullptr, nullptr,
         "read-only file system"},
        {"a folder in its place", Confinement::kNone, true,
         [](auto& p) {
             // The folder gets a file inside, so it is not empty and could not be replaced by
             // simply removing it.
             fs::remove(p);
             fs::create_directory(p);
             WriteAll(p / "inside", "kept");
         },
         [](auto& p) {
             // The original store was deleted to make room for the folder, so mending builds a new
             // one with the same three pages for the final count.
             fs::remove_all(p);
             MakeValidStore(p);
         },
         "it is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without root the child keeps the test's own user, who may read the file, so the case
        // would prove nothing. Only this case is passed over; a skip of the whole test would lose
        // the others.
        if (c.madeByTheTest && c.confinement == Confinement::kOtherUser && ::geteuid() != 0) {
            std::cout << "[  SKIPPED ] " << c.name << ": another user's file needs root\n";
            continue;
        }
        core::testing::TempDir dir;
        const fs::path path = dir.path() / "s.sqlite";
        // Made before the fork, so the file belongs to the test's user. The confinement hands only
        // the folder to the other user, and the file stays closed to it.
        if (c.madeByTheTest) MakeValidStore(path);
        // Failed expectations in the child would never reach the parent's test results, so the
        // child returns its findings as one text, such as "failed|reason|unchanged|0", and the
        // parent checks the parts.
        auto report = testing::RunConfined(c.confinement, dir.path(), [&]() -> std::string {
            if (!c.madeByTheTest) MakeValidStore(path);
            if (c.make) c.make(path);
            const std::string before = Listing(dir.path());
            std::string error;
            Warnings warnings;
            auto store = Container::Open(PagesModel(), path, &error);
            // Taken before the mending, which changes the folder itself.
            const std::string after = Listing(dir.path());
            if (c.mend) c.mend(path);
            return std::string(store ? "opened" : "failed") + "|" + error + "|" +
                   (before == after ? "unchanged" : "changed:\n" + before + "\n->\n" + after) +
                   "|" + std::to_string(warnings.lines.size());
        });
        if (!report) {
            std::cout << "[  SKIPPED ] " << c.name << ": cannot be confined here\n";
            continue;
        }
        std::vector<std::string> parts;
        std::stringstream in(*report);
        for (std::string part; std::getline(in, part, '|');) parts.push_back(part);
        // Four parts come out even when the error is empty, since "failed||unchanged|0" still
        // splits into four; the message is printed whole if the child died or a part holds a bar.
        ASSERT_EQ(parts.size(), 4u) << *report;
        EXPECT_EQ(parts[0], "failed");
        EXPECT_NE(parts[1].find(c.reason), std::string::npos) << parts[1];
        EXPECT_NE(parts[1].find(path.string()), std::string::npos) << parts[1];
        EXPECT_EQ(parts[2], "unchanged");
        EXPECT_EQ(parts[3], "0") << "no warning of a file kept aside";
        EXPECT_TRUE(KeptFiles(dir.path()).empty());
        // Mended, the store opens with every note.
        std::string error;
        // This open runs in the parent, outside the confinement. The read-only mount existed only
        // in the child's mount namespace, so the same folder is writable here and needs no
        // mending.
        auto store = Container::Open(PagesModel(), path, &error);
        ASSERT_TRUE(store) << error;
        EXPECT_FALSE(store->Kept());
        EXPECT_EQ(store->ViewContext().Count("Page", "position"), 3);
    }
}

// With a umask of 022 a file created with the common mode 0666 would end up 0644. Finding 0600
// shows that the store narrows the mode itself. The umask belongs to the whole process, so it is
// put back before the first ASSERT can leave the test.
TEST(Container, ANewStoreAndItsLogAreTheOwnersOnly) {
    core::testing::TempDir dir;
    fs::path path = dir.path() / "s.sqlite";
    mode_t previous = ::umask(022);
    auto store = Container::Open(PagesModel(), path);
    ::umask(previous);
    ASSERT_TRUE(store);
    // The save puts something in the log, so there is a "-wal" file to check while the store is
    // open.
    auto o = store->ViewContext().Insert("Page");
    o->Set("position", 0);
    ASSERT_TRUE(store->ViewContext().Save());
    for (const char* suffix : {"", "-wal"}) {
        struct stat st {};
        ASSERT_EQ(::stat((path.string() + suffix).c_str(), &st), 0) << suffix;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << suffix;
    }
}

// A damaged page loses only the rows on it: the others are copied into the fresh store with
// their ids, and a blob whose object's row was lost gets a row again (after the others).
TEST(Container, ADamagedFileGivesBackEveryRowThatCanBeRead) {
    core::testing::TempDir dir;
    fs::path path = dir.path() / "s.sqlite";
    {
        auto c = Container::Open(PagesModel(), path);
        ASSERT_TRUE(c);
        for (int i = 0; i < 6; ++i) {
            auto o = c->ViewContext().Insert("Page");
            o->Set("position", i);
            // Five names of 3000 bytes fit a 16384-byte page and a sixth does not (18000), so the
            // sixth row falls alone on a second leaf.
            o->Set("name",
                   std::string(3000, static_cast<char>('a' + i)));  // a leaf page holds five
            // A blob of 40000 bytes is larger than a page and spills into overflow pages, which
            // can be damaged without touching the other blobs.
            o->Set("data", std::string(40000, static_cast<char>('a' + i)));  // on pages of its own
        }
        ASSERT_TRUE(c->ViewContext().Save());
    }
    // Lists the numbers of a table's pages of one kind, in ascending order. The query joins them
    // as text such as "4,9", since the SQL helper puts no separator between rows.
    auto pages = [&](const std::string& table, const std::string& type) {
        std::vector<int64_t> out;
        std::string list =
            Sql(path, "SELECT group_concat(pageno) FROM (SELECT pageno FROM dbstat WHERE name = '" +
                          table + "' AND pagetype = '" + type + "' ORDER BY pageno)");
        std::stringstream in(list);
        for (std::string n; std::getline(in, n, ',');) out.push_back(std::stoll(n));
        return out;
    };
    auto leaves = pages("Page", "leaf");
    ASSERT_EQ(leaves.size(), 2u);
    const int64_t size = std::stoll(Sql(path, "PRAGMA page_size"));
    std::string bytes = ReadAll(path);
    // Page numbers start at 1, so page n begins at (n - 1) * size: page 3 at byte 32768. The first
    // byte of a b-tree page gives its kind, and 0 is no valid kind, so the whole leaf becomes
    // unreadable.
    bytes[(leaves[1] - 1) * size] = 0;  // the second leaf of the pages: page 6's row lost
    // The first blob's chain broken.
    const int64_t chain = std::stoll(Sql(path,
                                         "SELECT pageno FROM dbstat WHERE name = 'Page_data' AND "
                                         "pagetype = 'overflow' ORDER BY path LIMIT 1"));
    // The first four bytes of an overflow page hold the number of the next one; this number points
    // far past the end of the file, so the blob cannot be read to its end.
    bytes.replace((chain - 1) * size, 4, "\xff\xff\xff\xff");
    WriteAll(path, bytes);

    Warnings warnings;
    auto store = Container::Open(PagesModel(), path);
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->Kept());
    EXPECT_EQ(ReadAll(store->Kept()->file), bytes);
    // Five rows come from the sound leaf, and the sixth is made from the blob left without a row.
    EXPECT_EQ(store->Kept()->rows.at("Page"), 6);
    auto all = store->ViewContext().Fetch({"Page", Predicate::All(), std::nullopt, std::nullopt});
    ASSERT_TRUE(all);
    std::map<int, std::pair<int, std::string>> found;  // position: name length, blob
    for (auto& o : *all) {
        const Value& name = o->Get("name");
        const Value& data = o->Get("data");
        // Keyed by position, and with the blob cut to three letters and its length: the second
        // page should read 3000 and "bbb40000".
        found[std::get<int32_t>(o->Get("position"))] = {
            std::holds_alternative<std::string>(name)
                ? static_cast<int>(std::get<std::string>(name).size())
                : -1,
            std::holds_alternative<std::string>(data)
                ? std::get<std::string>(data).substr(0, 3) +
                      std::to_string(std::get<std::string>(data).size())
                : "none"};
    }
    ASSERT_EQ(found.size(), 6u);
    EXPECT_EQ(found[0], std::make_pair(3000, std::string("none")));
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(found[i],
                  std::make_pair(3000, std::string(3, static_cast<char>('a' + i)) + "40000"))
            << i;
    }
    // The sixth page's name and position went with its leaf; its blob, of the letter 'f', came
    // through whole under the replacement position.
    EXPECT_EQ(found[INT32_MAX], std::make_pair(-1, std::string("fff40000")));
    // What came back of each row: four whole, one without its blob, one without its name.
    EXPECT_EQ(store->Kept()->holding.at("Page"),
              (std::map<std::string, int64_t>{{"name", 5}, {"data", 5}}));
    EXPECT_EQ(store->Kept()->whole.at("Page"), 4);
}

// A version 2 model with one more column. The step is stored under 1, the version it starts from,
// and takes a file from 1 to 2.
Model WithColour(std::vector<std::string> step) {
    Model m = PagesModel(2);
    m.entities[0].attributes.push_back({"colour", Attribute::Type::kInt32, true, false});
    m.migrations[1] = std::move(step);
    return m;
}

TEST(Container, MigrationStepsRunOnceAllOrNothing) {
    core::testing::TempDir dir;
    fs::path path = dir.path() / "s.sqlite";
    MakeValidStore(path);
    std::string error;
    // The first statement is valid and the second names a table that does not exist. The version
    // and column checks below then show that the first was undone too.
    EXPECT_FALSE(Container::Open(WithColour({"ALTER TABLE Page ADD COLUMN colour INTEGER",
                                             "ALTER TABLE Missing ADD COLUMN x"}),
                                 path, &error));
    EXPECT_NE(error.find("from version 1 to 2"), std::string::npos) << error;
    EXPECT_EQ(Sql(path, "PRAGMA user_version"), "1");
    EXPECT_EQ(Sql(path, "SELECT count(*) FROM pragma_table_info('Page') WHERE name = 'colour'"),
              "0");

    // A new file is made as the model is now: no steps.
    auto fresh = Container::Open(WithColour({"ALTER TABLE Page ADD COLUMN colour INTEGER"}),
                                 dir.path() / "new.sqlite", &error);
    // The new file already has the column from the model, so running the step on it would fail
    // with a duplicate column.
    ASSERT_TRUE(fresh) << error;
    EXPECT_EQ(fresh->FileVersion(), 2);
    fresh.reset();

    // The first round also shows that the failed attempt above left the file fit to migrate.
    for (int run = 0; run < 2; ++run) {  // the second open finds version 2 and runs nothing
        auto c = Container::Open(WithColour({"ALTER TABLE Page ADD COLUMN colour INTEGER"}), path,
                                 &error);
        ASSERT_TRUE(c) << error;
        EXPECT_EQ(c->FileVersion(), 2);
        EXPECT_EQ(c->ViewContext().Count("Page", "position"), 3);
    }
}

// The missing folder is not created; the open returns nothing and must fill in a reason.
TEST(Container, AFileThatCannotBeMadeFailsWithTheReason) {
    std::string error;
    EXPECT_FALSE(Container::Open(PagesModel(), "/nonexistent-folder/s.sqlite", &error));
    EXPECT_FALSE(error.empty());
}

// The log is copied into the file by a thread of the container's own once it holds 4 MB; saves
// back to back (each appending while the copy of the one before runs) copy it themselves past
// 16 MB, so it never grows without bound; closing leaves no log and every value.
TEST(Container, TheLogIsCopiedInTheBackgroundAndStaysBounded) {
    core::testing::TempDir dir;
    fs::path path = dir.path() / "s.sqlite";
    fs::path wal = path.string() + "-wal";
    const size_t value = 1 << 20;
    auto c = Container::Open(PagesModel(), path);
    ASSERT_TRUE(c);
    // Each page in a write-ahead log is stored as a frame with a 24-byte header, so a page of
    // 16384 bytes takes 16408.
    const size_t page = std::stoul(Sql(path, "PRAGMA page_size")), frame = 24 + page;
    const size_t limit = Checkpointer::kLogLimitBytes / page;
    auto row = c->ViewContext().Insert("Page");
    row->Set("position", 0);
    // The same row is rewritten each time, so the log grows while the file itself stays under 1 MB
    // until a copy moves pages into it. That makes the file's size a sign of the copy.
    for (int i = 0; i < 5; ++i) {  // 5 MB: a copy is requested, none is forced
        row->Set("data", std::string(value, static_cast<char>('a' + i)));
        ASSERT_TRUE(c->ViewContext().Save());
    }
    // Nothing but the background copy moves the pages into the file (a wait of ten seconds at
    // most on a loaded machine).
    for (int tries = 0; fs::file_size(path) < value && tries < 1000; ++tries) usleep(10'000);
    EXPECT_GE(fs::file_size(path), value);

    for (int i = 0; i < 40; ++i) {
        row->Set("data", std::string(value + i, static_cast<char>('a' + i % 26)));
        ASSERT_TRUE(c->ViewContext().Save());
        // The bound is the 32-byte log header plus the frames up to the limit, with room for two
        // more saves. With pages of 16384 bytes a value takes about 64 pages, so the slack is 128
        // frames.
        EXPECT_LE(fs::file_size(wal), 32 + (limit + 2 * value / page) * frame) << i;
    }
    // The row goes before the container it came from; closing the last connection then copies the
    // rest of the log and removes it.
    row.reset();
    c.reset();
    EXPECT_FALSE(fs::exists(wal));
    // The last save had i = 39: 1048576 + 39 bytes, of the letter 'n', since 39 % 26 = 13.
    EXPECT_EQ(Sql(path, "SELECT length(value) || substr(value, 1, 1) FROM Page_data"),
              std::to_string(value + 39) + "n");
}

// A child saves without pause and writes each position to a pipe after its save has returned; the
// parent kills it and looks for each position it was told of. This covers the death of the
// process, not a loss of power.
TEST(Container, EverySaveThatReturnedSurvivesAKill) {
    core::testing::TempDir dir;
    fs::path path = dir.path() / "s.sqlite";
    std::mt19937 rng(11);
    // Grows over all rounds, so later rounds also check that earlier saves are still there after
    // more kills.
    std::set<int> confirmed;
    int next = 0;
    for (int round = 0; round < 4; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            auto c = Container::Open(PagesModel(), path);
            if (!c) _exit(2);
            // The loop has no end of its own. The child leaves by the kill or by _exit, which
            // skips the exit handlers and test state copied from the parent.
            for (int i = next;; ++i) {
                auto o = c->ViewContext().Insert("Page");
                o->Set("position", i);
                o->Set("data", std::string(3000 + i % 7000, 'p'));
                if (!c->ViewContext().Save()) _exit(3);
                // Written only after the save has returned, so a position in the pipe is a
                // promise. A write this small to a pipe is never split, and the parent reads whole
                // numbers.
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
            }
        }
        // The parent must drop its copy of the write end; otherwise the draining loop below would
        // wait forever after the child's death.
        close(fds[1]);
        // Kill at a random moment after the child has saved at least once (a loaded machine
        // may take a while to get it there; at most ten seconds).
        int i;
        pollfd pfd{fds[0], POLLIN, 0};
        if (poll(&pfd, 1, 10'000) == 1 && read(fds[0], &i, sizeof i) == sizeof i) {
            confirmed.insert(i);
            next = std::max(next, i + 1);
        }
        usleep(rng() % 60'000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // A child that ended by itself, with 2, 3 or 4, failed to open, save or report, and that
        // is an error here.
        EXPECT_TRUE(WIFSIGNALED(status)) << status;
        // Positions written before the kill may still be in the pipe; they were promised too. The
        // loop ends when the pipe is empty and has no writer left.
        while (read(fds[0], &i, sizeof i) == sizeof i) {
            confirmed.insert(i);
            next = std::max(next, i + 1);
        }
        close(fds[0]);

        auto c = Container::Open(PagesModel(), path);
        ASSERT_TRUE(c);
        EXPECT_EQ(Sql(path, "PRAGMA integrity_check"), "ok");
        for (int k : confirmed) {
            auto found = c->ViewContext().Fetch(
                {"Page", Predicate::Equal("position", k), 1, {{"position"}}});
            ASSERT_EQ(found->size(), 1u) << k;
        }
        next += 1000;  // the save in flight may or may not have landed
    }
    EXPECT_GE(confirmed.size(), 4u);
}

// Each transaction moves the positions above 0 up by one and inserts a page at 1: 0 1 2 becomes 0
// 2 3, then 0 1 2 3. Committed states therefore run from 0 without a gap, and a gap at 1 would
// betray a half-done transaction.
TEST(Container, AReaderNeverSeesATransactionHalfDone) {
    core::testing::TempDir dir;
    fs::path path = dir.path() / "s.sqlite";
    MakeValidStore(path, 3);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Parent and child each open the store after the fork, because an SQLite connection must
        // not be carried across one.
        auto c = Container::Open(PagesModel(), path);
        if (!c) _exit(2);
        Context& ctx = c->ViewContext();
        for (int i = 0; i < 60; ++i) {
            Transaction tx(ctx);
            ctx.BatchAdd("Page", "position", 1, Predicate::Greater("position", 0));
            auto o = ctx.Insert("Page");
            o->Set("position", 1);
            ctx.Save();
            if (!tx.Commit()) _exit(3);
        }
        _exit(0);
    }
    auto c = Container::Open(PagesModel(), path);
    ASSERT_TRUE(c);
    int reads = 0, status = 0;
    pid_t done = 0;
    // Reads go on while the child runs: waitpid gives 0 until it has ended, then collects its
    // status. The cap on reads keeps the loop finite.
    for (; (done = waitpid(child, &status, WNOHANG)) == 0 && reads < 100'000; ++reads) {
        auto all = c->ViewContext().Fetch({"Page", Predicate::All(), std::nullopt, {{"position"}}});
        ASSERT_TRUE(all);
        std::vector<int> positions;
        for (auto& o : *all) positions.push_back(std::get<int32_t>(o->Get("position")));
        std::sort(positions.begin(), positions.end());
        for (size_t k = 0; k < positions.size(); ++k) ASSERT_EQ(positions[k], static_cast<int>(k));
    }
    // Only when the cap ended the loop is the child still to be waited for; otherwise its status
    // has been collected already.
    if (done == 0) waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_GT(reads, 1);
    // Three pages at the start and one from each of the 60 transactions.
    EXPECT_EQ(c->ViewContext().Count("Page", "position"), 63);
}

}  // namespace
}  // namespace store

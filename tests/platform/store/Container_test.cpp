#include "platform/store/Container.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <set>

#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/store/Checkpointer.h"
#include "platform/store/Transaction.h"
#include "tests/platform/store/StoreFixture.h"

namespace store {
namespace {

namespace fs = std::filesystem;
using testing::PagesModel;

std::string ReadAll(const fs::path& p) {
    return core::AtomicFile::Read(p).value_or("<missing>");
}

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
            for (int i = 0; i < n; ++i) *static_cast<std::string*>(o) += v[i] ? v[i] : "NULL";
            return 0;
        },
        &out, &err);
    if (err) out = std::string("error: ") + err;
    sqlite3_free(err);
    sqlite3_close(db);
    return out;
}

struct Warnings {
    Warnings() {
        previous = core::Log::SetSink([this](core::Log::Level level, std::string_view line) {
            if (level == core::Log::Level::Warning) lines.emplace_back(line);
        });
    }
    ~Warnings() { core::Log::SetSink(previous); }
    core::Log::Sink previous;
    std::vector<std::string> lines;
};

std::vector<fs::path> KeptFiles(const fs::path& dir) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().find(".broken-") != std::string::npos) out.push_back(e.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Makes a valid store with a few pages and closes it (its log checkpointed away).
void MakeValidStore(const fs::path& path, int pages = 3) {
    auto c = Container::Open(PagesModel(), path);
    ASSERT_TRUE(c);
    for (int i = 0; i < pages; ++i) {
        auto o = c->ViewContext().Insert("Page");
        o->Set("position", i);
        o->Set("data", std::string(5000, static_cast<char>('a' + i)));
    }
    ASSERT_TRUE(c->ViewContext().Save());
}

TEST(Container, OpensWithWriteAheadLogAndMakesTheSchema) {
    core::testing::TempDir dir;
    auto c = Container::Open(PagesModel(), dir.path() / "s.sqlite");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->JournalMode(), "wal");
    EXPECT_EQ(c->FileVersion(), 1);
    EXPECT_EQ(Sql(dir.path() / "s.sqlite", "PRAGMA user_version"), "1");
    EXPECT_EQ(Sql(dir.path() / "s.sqlite", "PRAGMA page_size"), "16384");
}

TEST(Container, AnExistingFileKeepsItsPageSize) {
    core::testing::TempDir dir;
    fs::path path = dir.path() / "s.sqlite";
    Sql(path, "PRAGMA page_size = 4096; CREATE TABLE Page (id INTEGER PRIMARY KEY, name TEXT, "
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

TEST(Container, CorruptOrForeignFilesAreKeptAsideWithTheirCompanions) {
    std::mt19937 rng(3);
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::vector<std::string> companions;
    } cases[] = {
        {"random bytes",
         [&](const fs::path& p) {
             std::string junk(8192, '\0');
             for (char& ch : junk) ch = static_cast<char>(rng());
             WriteAll(p, junk);
             WriteAll(p.string() + "-journal", "stale journal");
             WriteAll(p.string() + "-shm", "index");
         },
         {"-journal"}},
        {"cut in half",
         [&](const fs::path& p) {
             MakeValidStore(p, 40);
             std::string bytes = ReadAll(p);
             WriteAll(p, bytes.substr(0, bytes.size() / 2));
         },
         {}},
        {"foreign log",
         [&](const fs::path& p) {
             MakeValidStore(p);
             WriteAll(p.string() + "-wal", std::string(4096, 'w'));
         },
         {"-wal"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::testing::TempDir dir;
        fs::path path = dir.path() / "s.sqlite";
        c.make(path);
        std::string original = ReadAll(path);
        std::map<std::string, std::string> originalCompanions;
        for (auto& s : c.companions) originalCompanions[s] = ReadAll(path.string() + s);

        Warnings warnings;
        std::string error;
        auto store = Container::Open(PagesModel(), path, &error);
        ASSERT_TRUE(store) << error;
        ASSERT_EQ(warnings.lines.size(), 1u);
        auto kept = KeptFiles(dir.path());
        ASSERT_EQ(kept.size(), 1 + c.companions.size());
        EXPECT_NE(warnings.lines[0].find(kept[0].filename().string()), std::string::npos);
        EXPECT_EQ(ReadAll(kept[0]), original);
        for (auto& s : c.companions) EXPECT_EQ(ReadAll(kept[0].string() + s), originalCompanions[s]);
        EXPECT_FALSE(fs::exists(path.string() + "-journal"));

        auto o = store->ViewContext().Insert("Page");
        o->Set("position", 0);
        EXPECT_TRUE(store->ViewContext().Save());
        EXPECT_EQ(store->ViewContext().Count("Page", "position"), 1);
        store.reset();
        EXPECT_EQ(ReadAll(kept[0]), original);
    }
}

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

TEST(Container, NewerFileMissingAColumnFailsUntouched) {
    core::testing::TempDir dir;
    fs::path path = dir.path() / "s.sqlite";
    Sql(path, "CREATE TABLE Page (id INTEGER PRIMARY KEY, position INTEGER); "
              "CREATE TABLE Page_data (id INTEGER PRIMARY KEY, value BLOB); PRAGMA user_version = 2;");
    std::string before = ReadAll(path);
    std::string error;
    EXPECT_FALSE(Container::Open(PagesModel(), path, &error));
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    EXPECT_NE(error.find("version 2"), std::string::npos) << error;
    EXPECT_NE(error.find("version 1"), std::string::npos) << error;
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_TRUE(KeptFiles(dir.path()).empty());
}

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
    EXPECT_FALSE(Container::Open(WithColour({"ALTER TABLE Page ADD COLUMN colour INTEGER",
                                             "ALTER TABLE Missing ADD COLUMN x"}),
                                 path, &error));
    EXPECT_NE(error.find("from version 1 to 2"), std::string::npos) << error;
    EXPECT_EQ(Sql(path, "PRAGMA user_version"), "1");
    EXPECT_EQ(Sql(path, "SELECT count(*) FROM pragma_table_info('Page') WHERE name = 'colour'"), "0");

    for (int run = 0; run < 2; ++run) {  // the second open finds version 2 and runs nothing
        auto c = Container::Open(WithColour({"ALTER TABLE Page ADD COLUMN colour INTEGER"}), path, &error);
        ASSERT_TRUE(c) << error;
        EXPECT_EQ(c->FileVersion(), 2);
        EXPECT_EQ(c->ViewContext().Count("Page", "position"), 3);
    }
}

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
    const size_t page = std::stoul(Sql(path, "PRAGMA page_size")), frame = 24 + page;
    const size_t limit = Checkpointer::kLogLimitBytes / page;
    auto row = c->ViewContext().Insert("Page");
    row->Set("position", 0);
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
        EXPECT_LE(fs::file_size(wal), 32 + (limit + 2 * value / page) * frame) << i;
    }
    row.reset();
    c.reset();
    EXPECT_FALSE(fs::exists(wal));
    EXPECT_EQ(Sql(path, "SELECT length(value) || substr(value, 1, 1) FROM Page_data"),
              std::to_string(value + 39) + "n");
}

TEST(Container, EverySaveThatReturnedSurvivesAKill) {
    core::testing::TempDir dir;
    fs::path path = dir.path() / "s.sqlite";
    std::mt19937 rng(11);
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
            for (int i = next;; ++i) {
                auto o = c->ViewContext().Insert("Page");
                o->Set("position", i);
                o->Set("data", std::string(3000 + i % 7000, 'p'));
                if (!c->ViewContext().Save()) _exit(3);
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
            }
        }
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
        EXPECT_TRUE(WIFSIGNALED(status)) << status;
        while (read(fds[0], &i, sizeof i) == sizeof i) {
            confirmed.insert(i);
            next = std::max(next, i + 1);
        }
        close(fds[0]);

        auto c = Container::Open(PagesModel(), path);
        ASSERT_TRUE(c);
        EXPECT_EQ(Sql(path, "PRAGMA integrity_check"), "ok");
        for (int k : confirmed) {
            auto found = c->ViewContext().Fetch({"Page", Predicate::Equal("position", k), 1, {{"position"}}});
            ASSERT_EQ(found->size(), 1u) << k;
        }
        next += 1000;  // the save in flight may or may not have landed
    }
    EXPECT_GE(confirmed.size(), 4u);
}

TEST(Container, AReaderNeverSeesATransactionHalfDone) {
    core::testing::TempDir dir;
    fs::path path = dir.path() / "s.sqlite";
    MakeValidStore(path, 3);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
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
    for (; (done = waitpid(child, &status, WNOHANG)) == 0 && reads < 100'000; ++reads) {
        auto all = c->ViewContext().Fetch({"Page", Predicate::All(), std::nullopt, {{"position"}}});
        ASSERT_TRUE(all);
        std::vector<int> positions;
        for (auto& o : *all) positions.push_back(std::get<int32_t>(o->Get("position")));
        std::sort(positions.begin(), positions.end());
        for (size_t k = 0; k < positions.size(); ++k) ASSERT_EQ(positions[k], static_cast<int>(k));
    }
    if (done == 0) waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_GT(reads, 1);
    EXPECT_EQ(c->ViewContext().Count("Page", "position"), 63);
}

}  // namespace
}  // namespace store

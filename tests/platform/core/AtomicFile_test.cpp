/*
 * Checks that a write to a file either replaces its whole content or leaves the old file as it
 * was, with no temporary left beside it. Tests work in a fixture's own temporary folder and count
 * its entries as well as reading the content back, so a leftover shows even when the data is
 * right. Failures come from ScopedFailure, which lasts for a scope, or from real forked writers
 * cut short by a file size limit. Further tests cover permission bits, files moved aside, bounded
 * reads and names at the length limit.
 */
#include "platform/core/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/core/KeptAside.h"
#include "tests/platform/core/TempDir.h"

namespace core {
namespace {

namespace fs = std::filesystem;

struct AtomicFileTest : ::testing::Test {
    core::testing::TempDir tmp;
    // Initialised from tmp, so tmp has to stay declared above it.
    fs::path file = tmp.path() / "calc_state";
    // Counts hidden names too, but not "." and "..", so 1 after a write means the target stands
    // alone.
    std::size_t EntryCount() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()));
    }
    // Gives names rather than a count, so a test can tell whose temporary survived a later write.
    std::set<std::string> Temporaries() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(tmp.path())) {
            const std::string name = e.path().filename().string();
            if (name.starts_with(".calc_state.tmp-")) names.insert(name);
        }
        return names;
    }
    // A writer process that the file size limit stops in the middle of writing `file`: killed
    // (the default action) or, with `stay`, stopped alive. Returns its process id.
    pid_t WriterCutShort(bool stay) const {
        // The signal handler and both limits are set in the child only, so the test process keeps
        // its own.
        const pid_t pid = ::fork();
        if (pid == 0) {
            // SIGXFSZ would kill the child; raising SIGSTOP from the handler instead leaves it
            // alive, with its temporary half written.
            if (stay) std::signal(SIGXFSZ, [](int) { ::raise(SIGSTOP); });
            const rlimit noCore{0, 0}, limit{1024, 1024};
            ::setrlimit(RLIMIT_CORE, &noCore);
            ::setrlimit(RLIMIT_FSIZE, &limit);
            AtomicFile::Write(file, std::string(4096, 'x'));
            ::_exit(0);
        }
        // WUNTRACED makes waitpid return for a stopped child as well; without it the `stay` case
        // would block here. A killed child is reaped by this call, so only a stopped one is left
        // for the caller to end.
        int status = 0;
        ::waitpid(pid, &status, WUNTRACED);
        EXPECT_TRUE(stay ? WIFSTOPPED(status) : WIFSIGNALED(status));
        return pid;
    }
};

TEST_F(AtomicFileTest, WritesRemoveTemporariesOfDeadWritersOnly) {
    ASSERT_TRUE(AtomicFile::Write(file, "old"));
    const pid_t live = WriterCutShort(true);
    {
        // Ends the stopped writer when the scope closes, also when a failing ASSERT returns early.
        // SIGKILL works on a stopped process, and the wait makes sure it is gone before the last
        // write below.
        struct Reap {
            pid_t pid;
            ~Reap() {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        } reap{live};
        const std::set<std::string> liveOnes = Temporaries();
        ASSERT_EQ(liveOnes.size(), 1u);
        WriterCutShort(false);  // its own write already leaves the live writer's temporary alone
        ASSERT_EQ(Temporaries().size(), 2u);

        ASSERT_TRUE(AtomicFile::Write(file, "new"));
        // Comparing the names shows that the dead writer's temporary went and the live one's
        // stayed; a count of 1 could not tell them apart.
        EXPECT_EQ(Temporaries(), liveOnes);
    }
    // Reap has run by now, so the remaining temporary belongs to a dead writer too and this write
    // clears it.
    ASSERT_TRUE(AtomicFile::Write(file, "newer"));
    EXPECT_TRUE(Temporaries().empty());
    EXPECT_EQ(AtomicFile::Read(file), "newer");
}

TEST_F(AtomicFileTest, WritesAndReplacesWholeContent) {
    ASSERT_TRUE(AtomicFile::Write(file, "first, longer content"));
    // Shorter than the first content, so a tail left from it would show. The length 6 is passed
    // because the string would otherwise end at the NUL, as "sec".
    ASSERT_TRUE(AtomicFile::Write(file, std::string("sec\0nd", 6)));
    EXPECT_EQ(AtomicFile::Read(file), std::string("sec\0nd", 6));
    EXPECT_EQ(EntryCount(), 1u);  // no temporary file left
    ASSERT_TRUE(AtomicFile::WriteUnflushed(file, "third"));
    EXPECT_EQ(AtomicFile::Read(file), "third");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(AtomicFileTest, FailureAtAnyStepKeepsTheOldFileAndLeavesNoTemporary) {
    ASSERT_TRUE(AtomicFile::Write(file, "old"));
    for (auto step : {AtomicFile::Step::kCreateTemp, AtomicFile::Step::kWrite,
                      AtomicFile::Step::kSync, AtomicFile::Step::kRename}) {
        // Lives until the end of the turn, so both kinds of write fail at the same step.
        // WriteUnflushed is expected to fail at kSync too, despite its name.
        AtomicFile::ScopedFailure fail(step);
        std::error_code ec;
        EXPECT_FALSE(AtomicFile::Write(file, "new", &ec)) << static_cast<int>(step);
        EXPECT_TRUE(ec);
        EXPECT_FALSE(AtomicFile::WriteUnflushed(file, "new", &ec)) << static_cast<int>(step);
        EXPECT_TRUE(ec);
        EXPECT_EQ(AtomicFile::Read(file), "old");
        EXPECT_EQ(EntryCount(), 1u);
    }
    EXPECT_TRUE(AtomicFile::Write(file, "new"));  // the guard is gone
}

TEST_F(AtomicFileTest, StreamReplacesTheFileWithItsPiecesOnlyOnCommit) {
    ASSERT_TRUE(AtomicFile::Write(file, "old"));
    // Sizes far apart: 3 << 20 is 3145728 bytes in one piece, followed by much smaller ones.
    const std::vector<std::string> pieces = {std::string(3 << 20, 'a'), "", "b",
                                             std::string(5000, 'c')};
    AtomicFile::Stream out(file);
    std::string all;
    for (const std::string& piece : pieces) {
        ASSERT_TRUE(out.Append(piece));
        all += piece;
        EXPECT_EQ(AtomicFile::Read(file), "old");  // readers see the old file meanwhile
    }
    EXPECT_EQ(Temporaries().size(), 1u);
    ASSERT_TRUE(out.Commit());
    EXPECT_FALSE(out.Error());
    EXPECT_EQ(AtomicFile::Read(file), all);
    EXPECT_EQ(EntryCount(), 1u);
    EXPECT_FALSE(out.Append("more"));  // committed: nothing more goes in
    EXPECT_EQ(AtomicFile::Read(file), all);
}

TEST_F(AtomicFileTest, StreamFailingAtAnyStepOrNotCommittedKeepsTheOldFile) {
    using Step = AtomicFile::Step;
    ASSERT_TRUE(AtomicFile::Write(file, "old"));
    struct Case {
        Step step;
        bool commit;
        bool appends;  // whether Append still succeeds
    };
    // The first two steps already fail in Append. kSync and kRename let the pieces in and fail
    // only in Commit. The last case has no failure at all and simply goes without a commit.
    for (const Case& c : {Case{Step::kCreateTemp, true, false}, Case{Step::kWrite, true, false},
                          Case{Step::kSync, true, true}, Case{Step::kRename, true, true},
                          Case{Step::kNone, false, true}}) {
        {
            // Declared before the stream, so it is destroyed after it: the stream cleans up while
            // the failure is still in force.
            AtomicFile::ScopedFailure fail(c.step);
            AtomicFile::Stream out(file);
            // The && skips the second Append once the first has failed, so `appends` means that
            // both pieces went in.
            EXPECT_EQ(out.Append("new, ") && out.Append("in pieces"), c.appends)
                << static_cast<int>(c.step);
            if (c.commit) {
                EXPECT_FALSE(out.Commit()) << static_cast<int>(c.step);
                EXPECT_TRUE(out.Error());
                EXPECT_FALSE(out.Append("more"));
            }
        }  // destroyed without a commit: abandoned
        EXPECT_EQ(AtomicFile::Read(file), "old") << static_cast<int>(c.step);
        EXPECT_EQ(EntryCount(), 1u) << static_cast<int>(c.step);
    }
}

TEST_F(AtomicFileTest, MissingFolderAndMissingFileFail) {
    std::error_code ec;
    EXPECT_FALSE(AtomicFile::Write(tmp.path() / "no/such/folder/x", "x", &ec));
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
    EXPECT_FALSE(AtomicFile::Read(tmp.path() / "absent", &ec).has_value());
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
}

TEST_F(AtomicFileTest, KeepsPermissionBitsOfTheOldFile) {
    ASSERT_TRUE(AtomicFile::Write(file, "a"));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // new files: owner only
    ::chmod(file.c_str(), 0640);
    // The replacement has to take over the 0640 set by chmod; the 0600 given to new files would
    // shut the group out.
    ASSERT_TRUE(AtomicFile::Write(file, "b"));
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(AtomicFileTest, UserFilesAreCreatedAsTheUmaskAllows) {
    // The umask belongs to the whole process and can be read only by setting it, so the old value
    // is kept here and put back at the end.
    const mode_t previous = ::umask(022);
    auto mode = [](const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        return st.st_mode & 0777;
    };
    for (mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}}) {
        ::umask(mask);
        // Each turn must create the file anew, since replacing an existing one keeps its old bits
        // whatever the umask is.
        fs::remove(file);
        ASSERT_TRUE(AtomicFile::Write(file, "a", nullptr, AtomicFile::NewFile::kUser));
        // The masks 022, 027 and 077 give 0644, 0640 and 0600.
        EXPECT_EQ(mode(file), 0666 & ~mask) << std::oct << mask;
        auto next = AtomicFile::WriteNextFree(file, "b", nullptr, AtomicFile::NewFile::kUser);
        ASSERT_TRUE(next);
        EXPECT_EQ(mode(*next), 0666 & ~mask) << std::oct << mask;
        fs::remove(*next);
    }
    ::umask(previous);
}

TEST_F(AtomicFileTest, KeepAsideMovesTheFileWithoutOverwritingEarlierOnes) {
    // The unnamed stream is destroyed at the end of the statement, so the bytes are in the file
    // before it is moved.
    std::ofstream(file) << "broken 1";
    auto first = AtomicFile::KeepAside(file);
    ASSERT_TRUE(first);
    EXPECT_FALSE(fs::exists(file));
    std::ofstream(file) << "broken 2";
    auto second = AtomicFile::KeepAside(file);
    ASSERT_TRUE(second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(AtomicFile::Read(*first), "broken 1");
    EXPECT_EQ(AtomicFile::Read(*second), "broken 2");
    // rfind with position 0 tests for a prefix: it can match only at the start of the name.
    EXPECT_EQ(first->filename().string().rfind("calc_state.broken-", 0), 0u);
    EXPECT_FALSE(AtomicFile::KeepAside(file).has_value());  // nothing left to move
}

// A FIFO, a device or a folder in the file's place is refused at once, never waited on or read
// without end; a file above the cap is refused; the status of what was opened is told.
TEST_F(AtomicFileTest, ReadTakesOnlyARegularFileUnderTheCap) {
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    fs::path zero = tmp.path() / "zero";
    fs::create_symlink("/dev/zero", zero);
    fs::path folder = tmp.path() / "folder";
    fs::create_directory(folder);
    for (const fs::path& p : {file, zero, folder}) {
        SCOPED_TRACE(p.filename().string());
        std::error_code ec;
        struct stat st {};
        EXPECT_FALSE(AtomicFile::Read(p, &ec, AtomicFile::kMaxReadBytes, &st));
        EXPECT_EQ(ec, std::errc::invalid_argument);
        // st starts zeroed on each turn, so a non-zero mode shows that Read filled it in although
        // it refused the file.
        EXPECT_NE(st.st_mode, 0u);
    }
    fs::path big = tmp.path() / "big";
    std::ofstream(big) << std::string(101, 'x');
    std::error_code ec;
    EXPECT_FALSE(AtomicFile::Read(big, &ec, 100));
    EXPECT_EQ(ec, std::errc::file_too_large);
    // The cap is inclusive: 101 bytes pass a cap of 101 and fail one of 100.
    EXPECT_EQ(AtomicFile::Read(big, &ec, 101), std::string(101, 'x'));
}

// Each move is recorded once, with where it went, for the alert at start.
TEST_F(AtomicFileTest, KeepAsideIsRecordedForTheAlert) {
    // The record is shared by the whole process, so moves made by earlier tests are cleared first.
    KeptAside::Take();
    std::ofstream(file) << "broken";
    fs::create_symlink("/dev/zero", tmp.path() / "link");
    auto a = AtomicFile::KeepAside(file);
    auto b = AtomicFile::KeepAside(tmp.path() / "link");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(fs::is_symlink(*b));  // the link is moved, not what it points to
    // Two descriptions of the same path are joined with a space in one entry, giving "One. Two.".
    KeptAside::Describe(*a, "One.");
    KeptAside::Describe(*a, "Two.");
    auto entries = KeptAside::Take();
    EXPECT_EQ(entries, (std::vector<KeptAside::Entry>{{file, *a, "One. Two."},
                                                      {tmp.path() / "link", *b, ""}}));
    EXPECT_TRUE(KeptAside::Take().empty());
}

TEST_F(AtomicFileTest, NamesUpToTheLimitCanBeWritten) {
    // The temporary file's longer name must not hit the 255-byte limit first.
    for (const fs::path name : {std::string(255, 'x'), std::string(253, 'y') + "\u00e4"}) {
        EXPECT_TRUE(AtomicFile::Write(tmp.path() / name, "content")) << name;
        EXPECT_EQ(AtomicFile::Read(tmp.path() / name), "content");
    }
    EXPECT_EQ(EntryCount(), 2u);
}

TEST_F(AtomicFileTest, WriteNewNeverReplacesAndFailsCleanly) {
    ASSERT_TRUE(AtomicFile::WriteNew(file, "first"));
    std::error_code ec;
    EXPECT_FALSE(AtomicFile::WriteNew(file, "second", &ec));
    EXPECT_EQ(ec, std::errc::file_exists);
    EXPECT_EQ(AtomicFile::Read(file), "first");
    {
        // A failure before the file is complete must not leave the new name behind, even though
        // nothing stood there before.
        AtomicFile::ScopedFailure fail(AtomicFile::Step::kSync);
        EXPECT_FALSE(AtomicFile::WriteNew(tmp.path() / "other", "x", &ec));
    }
    EXPECT_FALSE(fs::exists(tmp.path() / "other"));
    EXPECT_EQ(EntryCount(), 1u);  // no temporary file left behind either time
}

}  // namespace
}  // namespace core

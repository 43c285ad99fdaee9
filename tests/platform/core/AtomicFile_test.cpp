#include "platform/core/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/platform/core/TempDir.h"

namespace core {
namespace {

namespace fs = std::filesystem;

struct AtomicFileTest : ::testing::Test {
    core::testing::TempDir tmp;
    fs::path file = tmp.path() / "calc_state";
    std::size_t EntryCount() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()));
    }
};

TEST_F(AtomicFileTest, WritesAndReplacesWholeContent) {
    ASSERT_TRUE(AtomicFile::Write(file, "first, longer content"));
    ASSERT_TRUE(AtomicFile::Write(file, std::string("sec\0nd", 6)));
    EXPECT_EQ(AtomicFile::Read(file), std::string("sec\0nd", 6));
    EXPECT_EQ(EntryCount(), 1u);  // no temporary file left
}

TEST_F(AtomicFileTest, FailureAtAnyStepKeepsTheOldFileAndLeavesNoTemporary) {
    ASSERT_TRUE(AtomicFile::Write(file, "old"));
    for (auto step : {AtomicFile::Step::CreateTemp, AtomicFile::Step::Write, AtomicFile::Step::Sync,
                      AtomicFile::Step::Rename}) {
        AtomicFile::ScopedFailure fail(step);
        std::error_code ec;
        EXPECT_FALSE(AtomicFile::Write(file, "new", &ec)) << static_cast<int>(step);
        EXPECT_TRUE(ec);
        EXPECT_EQ(AtomicFile::Read(file), "old");
        EXPECT_EQ(EntryCount(), 1u);
    }
    EXPECT_TRUE(AtomicFile::Write(file, "new"));  // the guard is gone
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
    ASSERT_TRUE(AtomicFile::Write(file, "b"));
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(AtomicFileTest, KeepAsideMovesTheFileWithoutOverwritingEarlierOnes) {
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
    EXPECT_EQ(first->filename().string().rfind("calc_state.broken-", 0), 0u);
    EXPECT_FALSE(AtomicFile::KeepAside(file).has_value());  // nothing left to move
}

TEST_F(AtomicFileTest, WriteNewNeverReplacesAndFailsCleanly) {
    ASSERT_TRUE(AtomicFile::WriteNew(file, "first"));
    std::error_code ec;
    EXPECT_FALSE(AtomicFile::WriteNew(file, "second", &ec));
    EXPECT_EQ(ec, std::errc::file_exists);
    EXPECT_EQ(AtomicFile::Read(file), "first");
    {
        AtomicFile::ScopedFailure fail(AtomicFile::Step::Sync);
        EXPECT_FALSE(AtomicFile::WriteNew(tmp.path() / "other", "x", &ec));
    }
    EXPECT_FALSE(fs::exists(tmp.path() / "other"));
    EXPECT_EQ(EntryCount(), 1u);  // no temporary file left behind either time
}

}  // namespace
}  // namespace core

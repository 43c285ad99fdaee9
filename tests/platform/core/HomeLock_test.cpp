#include "platform/core/HomeLock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/platform/core/TempDir.h"

namespace core {
namespace {

namespace fs = std::filesystem;
using core::testing::TempDir;
using Status = HomeLock::Status;
using std::chrono::milliseconds;

// One holder at a time; the next one gets the home once the holder has gone, and waits for it
// as long as it was told to.
TEST(HomeLockTest, OneHolderAtATime) {
    TempDir tmp;
    auto first = std::make_unique<HomeLock>(tmp.path(), milliseconds(0));
    ASSERT_EQ(first->GetStatus(), Status::kHeld) << first->Problem();
    EXPECT_EQ(HomeLock(tmp.path(), milliseconds(0)).GetStatus(), Status::kInUse);
    EXPECT_EQ(HomeLock(tmp.path(), milliseconds(120)).GetStatus(), Status::kInUse);
    // Another home is another lock.
    fs::create_directory(tmp.path() / "other");
    EXPECT_EQ(HomeLock(tmp.path() / "other", milliseconds(0)).GetStatus(), Status::kHeld);

    std::thread quitting([&first] {
        std::this_thread::sleep_for(milliseconds(150));
        first.reset();
    });
    HomeLock next(tmp.path(), std::chrono::seconds(20));
    quitting.join();
    EXPECT_EQ(next.GetStatus(), Status::kHeld);
}

// A folder that cannot be locked says why and holds nothing.
TEST(HomeLockTest, AMissingFolderIsUnavailable) {
    TempDir tmp;
    HomeLock missing(tmp.path() / "missing", milliseconds(0));
    EXPECT_EQ(missing.GetStatus(), Status::kUnavailable);
    EXPECT_NE(missing.Problem().find("missing"), std::string::npos) << missing.Problem();
}

// A program started by the holder (a print job, a mail client) does not keep the home when the
// holder goes.
TEST(HomeLockTest, AProgramTheHolderStartsDoesNotHoldTheHome) {
    TempDir tmp;
    auto holder = std::make_unique<HomeLock>(tmp.path(), milliseconds(0));
    ASSERT_EQ(holder->GetStatus(), Status::kHeld);
    // The pipe's end closes at the child's exec: then it runs the program.
    int started[2];
    ASSERT_EQ(pipe2(started, O_CLOEXEC), 0);
    const pid_t child = fork();
    if (child == 0) {
        execl("/bin/sleep", "sleep", "30", nullptr);
        _exit(127);
    }
    ASSERT_GT(child, 0);
    close(started[1]);
    char byte;
    while (read(started[0], &byte, 1) > 0) {
    }
    close(started[0]);
    holder.reset();
    EXPECT_EQ(HomeLock(tmp.path(), milliseconds(0)).GetStatus(), Status::kHeld);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

}  // namespace
}  // namespace core

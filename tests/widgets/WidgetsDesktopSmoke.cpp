// The program on a virtual X display: the desktop clipboard after an intent and the window.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/core/UserDefaults.h"
#include "shared/AppGroup.h"
#include "tests/platform/core/TempDir.h"
#include "tests/widgets/ChildProcess.h"

namespace widgets {
namespace {

using testing::Child;
using testing::Result;

// Whether the process has a handler for `sig` (its status file's caught-signal mask).
bool Catches(pid_t pid, int sig) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
    return false;
}

struct DesktopTest : ::testing::Test {
    core::testing::TempDir tmp;
    std::map<std::string, std::optional<std::string>> env{
        {"TALLIVO_HOME", tmp.path().string()},
        {"TALLIVO_RESOURCES", TALLIVO_WIDGETS_TEST_RESOURCES},
        {"TALLIVO_APP", "/bin/true"},
    };
    Result Clipboard() {
        return Child({"-selection", "clipboard", "-o"}, env, "/usr/bin/xclip").Wait();
    }
};

TEST_F(DesktopTest, ACopiedLineStaysOnTheClipboardAfterTheCommandReturned) {
    if (::access("/usr/bin/xclip", X_OK) != 0) GTEST_SKIP() << "xclip missing";
    Result r = Child({"intent", "line-to-clipboard", "--ln", "1,318", "--pos", "0"}, env).Wait();
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "1,318\n");
    Result read = Clipboard();
    EXPECT_EQ(read.code, 0) << read.err;
    EXPECT_EQ(read.out, "1,318");
    // A later copy replaces the earlier one.
    r = Child({"intent", "line-to-clipboard", "--ln", "42"}, env).Wait();
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Clipboard().out, "42");
    // The marker is gone within a few seconds.
    core::testing::ScopedEnv home{"TALLIVO_HOME", tmp.path().string()};
    auto suite = core::UserDefaults::Suite(shared::kAppGroup);
    for (int i = 0; i < 100 && suite->Object(shared::kCopiedToClipboard); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(suite->Object(shared::kCopiedToClipboard));
}

TEST_F(DesktopTest, TheWindowOpensAndEndsCleanlyOnSigterm) {
    Child show({"show", "--style", "dark"}, env);
    // Stopped once it listens for a stop (a loaded machine can take seconds to get there).
    for (int i = 0; i < 600 && !Catches(show.Pid(), SIGTERM); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(show.Pid(), SIGTERM);
    Result r = show.Wait();
    EXPECT_EQ(r.code, 0) << r.err;
}

}  // namespace
}  // namespace widgets

/*
 * Starts programs through ChildProcess and checks what a child receives (arguments, environment,
 * descriptors) and how its end is reported. Run returns at once and the completion comes through
 * the main queue, so a helper pumps that queue until the result is there. Fake programs take their
 * exit status, error text and sleep from environment variables, which must therefore be set before
 * the run, and ShareEnv lists the calls they received. The last test leaves the queue alone on
 * purpose, to see the completion waiting in it.
 */
#include "platform/share/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>

#include "platform/core/ChildEnvironment.h"
#include "tests/platform/share/ShareFixture.h"
#include "tests/support/PumpUntil.h"

namespace {

using share::ChildProcess;
using share::testing::ShareEnv;
using test::PumpUntil;
namespace fs = std::filesystem;

// An empty optional means the completion did not come within the limit, so callers assert the
// result before they read it.
std::optional<ChildProcess::Result> RunAndWait(const std::string& program,
                                               std::vector<std::string> args,
                                               ChildProcess::Options options = {}) {
    std::optional<ChildProcess::Result> result;
    ChildProcess::Run(program, std::move(args), options,
                      [&result](const ChildProcess::Result& r) { result = r; });
    PumpUntil([&] { return result.has_value(); }, 20);
    return result;
}

// Processes of a group that have not ended (a zombie whose parent is gone may stay listed).
int LiveMembers(pid_t group) {
    int live = 0;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        // Only entries made of digits are processes; the rest of /proc is skipped.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(e.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(in)), {});
        // The program's name stands in parentheses and may itself hold blanks or a closing one, so
        // the search runs from the end. In "12 (a) b) S 1 12" the fields start at "S". A process
        // that ended since the listing leaves an empty text and is skipped below.
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 2));
        char state = 0;
        long ppid = 0, pgrp = 0;
        fields >> state >> ppid >> pgrp;
        // Zombies don't count: they have ended and only wait to be reaped.
        if (pgrp == group && state != 'Z') ++live;
    }
    return live;
}

TEST(ChildProcess, ArgumentsArriveExactlyAndAreNeverInterpreted) {
    ShareEnv env(true);
    const fs::path old = fs::current_path();
    // If a shell did interpret an argument, its touch would create the file in this folder, where
    // the last loop looks.
    fs::current_path(env.home.path());
    // Covers empty and blank arguments, shell quotes, command substitution, option look-alikes, a
    // line break and UTF-8. The last literal is split because the "e" after \x9F would otherwise
    // be read as another hex digit.
    const std::vector<std::string> args = {"",
                                           " ",
                                           "two words",
                                           "'quoted'",
                                           "\"double\"",
                                           "$(touch pwned)",
                                           "; touch pwned2",
                                           "`touch pwned3`",
                                           "-o",
                                           "--",
                                           "line\nbreak",
                                           "Gr\xC3\xBC\xC3\x9F"
                                           "e \xE2\x88\x92"};
    auto r = RunAndWait("lp", args);
    // Restored before the assertions, since a failing ASSERT leaves the test at once.
    fs::current_path(old);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->outcome, ChildProcess::Outcome::kExited);
    EXPECT_EQ(r->status, 0);
    auto calls = env.Calls();
    ASSERT_EQ(calls.size(), 1u);
    std::vector<std::string> want = {"lp"};
    want.insert(want.end(), args.begin(), args.end());
    EXPECT_EQ(calls[0], want);
    for (auto name : {"pwned", "pwned2", "pwned3"})
        EXPECT_FALSE(fs::exists(env.home.path() / name)) << name;
}

TEST(ChildProcess, WithheldVariablesNeverReachAChild) {
    core::testing::ScopedEnv key("TALLIVO_MATHOCR_APP_KEY", "secret-key");
    core::testing::ScopedEnv id("TALLIVO_MATHOCR_APP_ID", "secret-id");
    core::testing::ScopedEnv home("TALLIVO_HOME", "/tmp/home");
    core::ChildEnvironment::Withhold("TALLIVO_MATHOCR_");
    ChildProcess::Options options;
    // The withheld prefix wins even over a variable passed explicitly for this child, while LC_ALL
    // gets through.
    options.environment = {{"TALLIVO_MATHOCR_URL", "https://example.invalid"}, {"LC_ALL", "C"}};
    auto r = RunAndWait("env", {}, options);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->outcome, ChildProcess::Outcome::kExited);
    EXPECT_EQ(r->output.find("TALLIVO_MATHOCR_"), std::string::npos) << r->output;
    EXPECT_EQ(r->output.find("secret"), std::string::npos);
    // TALLIVO_HOME shares only the start of the withheld prefix, so it has to arrive.
    EXPECT_NE(r->output.find("TALLIVO_HOME=/tmp/home\n"), std::string::npos);
    EXPECT_NE(r->output.find("LC_ALL=C\n"), std::string::npos);
}

TEST(ChildProcess, OutcomesOfMissingFailingAndChattyPrograms) {
    ShareEnv env;
    auto missing = RunAndWait("no-such-program-here", {});
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->outcome, ChildProcess::Outcome::kNotFound);

    core::testing::ScopedEnv status("SHARE_FAKE_LP_STATUS", "3");
    core::testing::ScopedEnv error("SHARE_FAKE_LP_ERROR", "lp: out of paper");
    auto failing = RunAndWait("lp", {});
    ASSERT_TRUE(failing);
    EXPECT_EQ(failing->outcome, ChildProcess::Outcome::kExited);
    EXPECT_EQ(failing->status, 3);
    // Error output is captured as written, line end included.
    EXPECT_EQ(failing->errorOutput, "lp: out of paper\n");

    // 10 MB on standard output: cut, and the child still ends.
    auto chatty = RunAndWait("head", {"-c", "10000000", "/dev/zero"});
    ASSERT_TRUE(chatty);
    EXPECT_EQ(chatty->outcome, ChildProcess::Outcome::kExited);
    EXPECT_EQ(chatty->status, 0);
    // The capture stops at its limit but reading must go on: a child whose pipe is no longer
    // drained would block or be ended by a signal instead of exiting with 0.
    EXPECT_EQ(chatty->output.size(), ChildProcess::kMaxCapture);
}

TEST(ChildProcess, ATimeoutEndsTheWholeGroup) {
    ShareEnv env;
    // The fake would sleep for 30 seconds, so an end within 5 can only come from the 0.3 second
    // timeout.
    core::testing::ScopedEnv sleep("SHARE_FAKE_LP_SLEEP", "30");
    ChildProcess::Options o;
    o.timeoutSeconds = 0.3;
    const auto start = std::chrono::steady_clock::now();
    auto r = RunAndWait("lp", {}, o);
    ASSERT_TRUE(r);
    // The child leads its own process group, which is why its pid serves as the group number
    // below.
    EXPECT_EQ(r->outcome, ChildProcess::Outcome::kTimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The fake's own sleep was in its group.
    EXPECT_EQ(LiveMembers(r->pid), 0);
}

TEST(ChildProcess, ADetachedChildIsReportedStillRunningNeverKilledAndReaped) {
    ShareEnv env;
    core::testing::ScopedEnv sleep("SHARE_FAKE_XDG_OPEN_SLEEP", "1");
    ChildProcess::Options o;
    o.detached = true;
    // Shorter than the fake's sleep of one second, so the result is reported while the child still
    // runs.
    o.graceSeconds = 0.2;
    auto r = RunAndWait("xdg-open", {"/tmp/x"}, o);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->outcome, ChildProcess::Outcome::kStillRunning);
    // Signal 0 delivers nothing and only tells whether the process exists.
    EXPECT_EQ(::kill(r->pid, 0), 0);  // alive after the grace
    // A pid equal to its session id makes the child the leader of a session of its own.
    EXPECT_EQ(::getsid(r->pid), r->pid);
    const fs::path proc = "/proc/" + std::to_string(r->pid);
    // A process that has ended keeps its /proc entry until its parent waits for it, so the entry's
    // disappearance proves the reaping.
    EXPECT_TRUE(PumpUntil([&] { return !fs::exists(proc); }, 10)) << "not reaped";
    EXPECT_EQ(env.Calls().size(), 1u);
}

TEST(ChildProcess, TheChildSeesNoDescriptorAboveTwo) {
    ShareEnv env;
    // Without close-on-exec, low and high.
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 3);
    // dup2 leaves close-on-exec off on the copy, so 200 would be inherited unless something closes
    // it.
    ASSERT_EQ(::dup2(leaked, 200), 200);
    std::string probe;
    for (int fd = 3; fd <= leaked; ++fd) probe += " " + std::to_string(fd);
    // The shell lists which of these descriptors it has open. Number 2 is asked for as a control:
    // its line shows that the probe works, so the missing others mean something.
    auto r = RunAndWait("/bin/sh", {"-c", "for n in" + probe +
                                              " 200; do [ -e /proc/$$/fd/$n ] && echo $n; done; "
                                              "[ -e /proc/$$/fd/2 ] && echo 2"});
    ::close(leaked);
    ::close(200);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->output, "2\n");
}

TEST(ChildProcess, TheBackgroundWorkTokenIsHeldUntilTheCompletionIsPosted) {
    ShareEnv env;
    auto& queue = core::MainQueue::Main();
    // Work left over from elsewhere would make the checks on the token meaningless.
    ASSERT_FALSE(queue.HasBackgroundWork());
    bool ran = false;
    ChildProcess::Run("lp", {}, {}, [&ran](const ChildProcess::Result&) { ran = true; });
    EXPECT_TRUE(queue.HasBackgroundWork());
    // Without running the queue: once the token is gone, the completion waits there.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The deadline turns a token that is never released into a failed check instead of a hang.
    while (queue.HasBackgroundWork() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_FALSE(queue.HasBackgroundWork());
    // The completion must be queued before the token goes; otherwise there would be a moment in
    // which the queue looks idle although a result is still to come.
    EXPECT_TRUE(queue.HasQueued());
    EXPECT_FALSE(ran);
    queue.RunQueued();
    EXPECT_TRUE(ran);
}

}  // namespace

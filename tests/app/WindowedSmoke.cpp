// The windowed program on a display (ctest runs it under Xvfb): it comes up, a second start
// hands its link to it and exits, SIGTERM makes it save, a plain second start leaves it running.
// The allowances are generous: under the sanitizers on a busy machine a start takes a minute.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/platform/core/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// `env`: "NAME=value" sets, a bare "NAME" removes, after TALLIVO_HOME is set.
pid_t Start(const fs::path& home, const std::vector<std::string>& args, const fs::path& out,
            const std::vector<std::string>& env = {}) {
    pid_t pid = fork();
    if (pid == 0) {
        setenv("TALLIVO_HOME", home.c_str(), 1);
        for (const auto& e : env) {
            if (e.find('=') == std::string::npos) {
                unsetenv(e.c_str());
            } else {
                putenv(strdup(e.c_str()));
            }
        }
        if (!freopen(out.c_str(), "w", stdout) ||
            !freopen((out.string() + ".err").c_str(), "w", stderr))
            _exit(127);
        std::vector<char*> argv{const_cast<char*>(TALLIVO_PROGRAM)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(TALLIVO_PROGRAM, argv.data());
        _exit(127);
    }
    return pid;
}

// The exit status, or -1 when the process is still running after `seconds`.
int WaitFor(pid_t pid, double seconds) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        if (Clock::now() > end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string Slurp(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(WindowedSmoke, SecondStartsForwardAndSigtermSaves) {
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
    core::testing::TempDir home;
    fs::path out = home.path() / "first.out";
    auto started = Clock::now();
    pid_t first = Start(home.path(), {}, out);
    // Up once it listens for a second start.
    fs::path socket = home.path() / "run" / "tallivo.sock";
    while (!fs::exists(socket) && Clock::now() - started < std::chrono::seconds(120))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(socket)) << Slurp(out.string() + ".err");
    std::printf("windowed start: %.0f ms to listening\n",
                std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    std::fflush(stdout);

    pid_t second =
        Start(home.path(), {"sumvio://command.typed?type=12"}, home.path() / "second.out");
    EXPECT_EQ(WaitFor(second, 60), 0);
    pid_t third = Start(home.path(), {}, home.path() / "third.out");
    EXPECT_EQ(WaitFor(third, 60), 0);
    EXPECT_EQ(WaitFor(first, 0.3), -1) << "the first instance must keep running";

    kill(first, SIGTERM);
    EXPECT_EQ(WaitFor(first, 180), 0);
    // A headless run on the same home shows what the link typed.
    fs::path script = home.path() / "script";
    std::ofstream(script) << "key ctrl+c\nclipboard\n";
    pid_t check =
        Start(home.path(), {"--headless", "--drive", script.string()}, home.path() / "check.out");
    EXPECT_EQ(WaitFor(check, 180), 0);
    EXPECT_NE(Slurp(home.path() / "check.out").find("clipboard: \"12\""), std::string::npos)
        << Slurp(home.path() / "check.out") << Slurp(out) << Slurp(out.string() + ".err");
}

// Without a runtime folder (XDG_RUNTIME_DIR unset, no TALLIVO_HOME) a second window start on the
// same home still finds the first and hands its link over, rather than running beside it: the
// one that quit last would have written over the other's calculations.
TEST(WindowedSmoke, WithoutARuntimeFolderASecondStartStillForwards) {
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
    core::testing::TempDir home;
    const std::vector<std::string> env = {"TALLIVO_HOME",   "XDG_RUNTIME_DIR",
                                          "XDG_DATA_HOME",  "XDG_CONFIG_HOME",
                                          "XDG_CACHE_HOME", "HOME=" + home.path().string()};
    fs::path out = home.path() / "first.out";
    auto started = Clock::now();
    pid_t first = Start(home.path(), {}, out, env);
    pid_t second = -1;
    // A window left running by a failed expectation is stopped (a pid is -1 once waited for).
    struct Reaper {
        pid_t* pids[2];
        ~Reaper() {
            for (pid_t* p : pids) {
                if (*p <= 0) continue;
                kill(*p, SIGKILL);
                waitpid(*p, nullptr, 0);
            }
        }
    } reaper{{&first, &second}};
    auto waitFor = [](pid_t* pid, double seconds) {
        const int status = WaitFor(*pid, seconds);
        if (status != -1) *pid = -1;
        return status;
    };
    fs::path socket = home.path() / ".local/share/tallivo/run/tallivo.sock";
    while (!fs::exists(socket) && Clock::now() - started < std::chrono::seconds(120))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(socket)) << Slurp(out.string() + ".err");

    second =
        Start(home.path(), {"sumvio://command.typed?type=34"}, home.path() / "second.out", env);
    EXPECT_EQ(waitFor(&second, 60), 0) << Slurp(home.path() / "second.out.err");
    ASSERT_EQ(waitFor(&first, 0.3), -1) << "the first instance must keep running";
    kill(first, SIGTERM);
    EXPECT_EQ(waitFor(&first, 180), 0);
    fs::path script = home.path() / "script";
    std::ofstream(script) << "key ctrl+c\nclipboard\n";
    pid_t check = Start(home.path(), {"--headless", "--drive", script.string()},
                        home.path() / "check.out", env);
    EXPECT_EQ(WaitFor(check, 180), 0);
    EXPECT_NE(Slurp(home.path() / "check.out").find("clipboard: \"34\""), std::string::npos)
        << Slurp(home.path() / "check.out") << Slurp(out.string() + ".err");
}

// The window brings in only what it calls: its pixels reach X11 through shared memory, with no
// GL stack (under Xvfb Mesa's software one, LLVM included), and the URL library waits for the
// first request.
TEST(WindowedSmoke, TheStartedWindowMapsNoGlStackAndNoUrlLibrary) {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    core::testing::TempDir home;
    pid_t pid = Start(home.path(), {}, home.path() / "out");
    const fs::path maps = "/proc/" + std::to_string(pid) + "/maps";
    auto started = Clock::now();
    std::string mapped;
    // Presented once its window surface (a shared memory segment) or a GL driver is mapped.
    while (Clock::now() - started < std::chrono::seconds(120)) {
        mapped = Slurp(maps);
        if (mapped.find("/SYSV") != std::string::npos || mapped.find("libGLX") != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    mapped = Slurp(maps);
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitFor(pid, 180), 0);
    ASSERT_NE(mapped.find("libSDL2"), std::string::npos) << Slurp(home.path() / "out.err");
    for (const char* library : {"libGLX", "libLLVM", "swrast_dri", "libcurl", "libcrypto"})
        EXPECT_EQ(mapped.find(library), std::string::npos) << library;
}

}  // namespace

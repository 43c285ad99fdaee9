// The program `tallivo` as a child process: its command line, the automation script's errors,
// what it leaves behind (state file, clipboard lines, PNGs) and a restart on the same home.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>
#include <tuple>

#include "tests/app/ProgramRunner.h"
#include "tests/platform/core/TempDir.h"
#include "tests/platform/share/ShareFixture.h"

namespace {

namespace fs = std::filesystem;

using apptest::RunProgram;

fs::path StateFile(const fs::path& home) {
    return home / "data" / "tallivo" / "Documents" / "calc_state";
}

const std::vector<std::string> kHeadless = {"--headless", "--drive", "-"};

TEST(Program, HelpAndVersion) {
    core::testing::TempDir home;
    auto help = RunProgram({"--help"}, "", home.path());
    EXPECT_EQ(help.status, 0);
    for (const char* word :
         {"--headless", "--drive",   "--idiom",  "--size",    "--scale",   "--safe-area",
          "--style",    "--version", "tap ID",   "longpress", "key COMBO", "type TEXT",
          "paste TEXT", "drag ID",   "swipe ID", "wait",      "resize",    "url URL",
          "background", "shot",      "dump",     "clipboard", "quit"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    auto version = RunProgram({"--version"}, "", home.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("tallivo ", 0), 0u) << version.out;
}

TEST(Program, BadCommandLinesExitTwoWithTheirMessage) {
    core::testing::TempDir home;
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--drive", "x"}, "--drive needs --headless"},
        {{"--headless"}, "--headless needs --drive"},
        {{"--headless", "--drive", "-", "--size", "big"}, "size"},
        {{"--headless", "--drive", "-", "--idiom", "watch"}, "idiom"},
        {{"--headless", "--drive", "-", "plainword"}, "not a URL: plainword"},
    };
    for (const Case& c : cases) {
        auto r = RunProgram(c.args, "", home.path());
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage: tallivo"), std::string::npos);
    }
}

TEST(Program, WithoutADisplayTheWindowSaysSoAndExits) {
    core::testing::TempDir home;
    const std::string runtime = "XDG_RUNTIME_DIR=" + home.path().string();
    struct Case {
        std::vector<std::string> env;
        const char* problem;
    } cases[] = {
        {{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", runtime}, "no display"},
        {{"DISPLAY=:4242", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", runtime},
         "DISPLAY=:4242 cannot be reached"},
        // No library's complaint about a display nobody named (Wayland's about its runtime
        // folder) comes before ours.
        {{"DISPLAY=:4242", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"},
         "DISPLAY=:4242 cannot be reached"},
        {{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"}, "no display"},
    };
    for (const Case& c : cases) {
        auto r = RunProgram({}, "", home.path(), c.env, 20);
        EXPECT_EQ(r.status, 1) << c.problem;
        EXPECT_NE(r.err.find(c.problem), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.rfind("tallivo: cannot open a window: ", 0), 0u) << r.err;
        // A script without a window is no business of the display.
        auto headless = RunProgram(kHeadless, "type 1+2=\nclipboard\n", home.path(), c.env, 60);
        EXPECT_EQ(headless.status, 0) << headless.err;
    }
}

TEST(Program, ScriptErrorsReportTheLineAndLeaveTheStateFileAlone) {
    core::testing::TempDir home;
    // A first run leaves a state file.
    ASSERT_EQ(RunProgram(kHeadless, "type 12\nquit\n", home.path()).status, 0);
    std::ifstream before(StateFile(home.path()));
    std::string saved((std::istreambuf_iterator<char>(before)), {});
    ASSERT_FALSE(saved.empty());
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"type 3\nwait 0.1\nfrobnicate\n", "drive line 3: unknown command \"frobnicate\""},
        {"tap no.such.view\n", "drive line 1: no view \"no.such.view\""},
        {"wait soon\n", "drive line 1: wait: expected seconds"},
        {"type 5\nshot /nonexistent-dir/x.png\n", "drive line 2: cannot write"},
    };
    for (const Case& c : cases) {
        auto r = RunProgram(kHeadless, c.script, home.path());
        EXPECT_EQ(r.status, 2) << c.script;
        EXPECT_NE(r.err.find(std::string("tallivo: ") + c.message), std::string::npos) << r.err;
        std::ifstream after(StateFile(home.path()));
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), saved) << c.script;
    }
}

TEST(Program, TypeCopyAndShootOnAPhone) {
    core::testing::TempDir home;
    fs::path png = home.path() / "calc.png";
    auto r = RunProgram(
        {"--headless", "--idiom", "phone", "--size", "390x844", "--scale", "3", "--drive", "-"},
        "type 12+3=\nkey ctrl+c\nclipboard\nshot " + png.string() + "\n", home.path());
    EXPECT_EQ(r.status, 0) << r.err;
    // Standard output holds what the script asked for and nothing else: the trace lines of
    // launching and quitting go to the log.
    EXPECT_EQ(r.out, "clipboard: \"15\"\n");
    EXPECT_NE(r.err.find("WILL RESIGN"), std::string::npos) << r.err;
    std::ifstream f(png, std::ios::binary);
    std::array<char, 8> sig{};
    f.read(sig.data(), 8);
    EXPECT_EQ(std::string(sig.data() + 1, 3), "PNG");
}

TEST(Program, RestartKeepsDisplayMemoryModeAndLayout) {
    core::testing::TempDir home;
    fs::path dump = home.path() / "view.json";
    auto first = RunProgram(kHeadless,
                            "type 12+3\nkey ctrl+m\ntap key.sci.degrad\ntap topbar.layout\n"
                            "tap layoutmenu.sidetape\nwait 1\nquit\n",
                            home.path());
    ASSERT_EQ(first.status, 0) << first.err;
    auto second = RunProgram(
        kHeadless,
        "dump " + dump.string() + "\nkey ctrl+c\nclipboard\nkey Return\nkey ctrl+c\nclipboard\n",
        home.path());
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.out.find("clipboard: \"3\""), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("clipboard: \"15\""), std::string::npos) << second.out;
    auto state = nlohmann::json::parse(std::ifstream(StateFile(home.path())));
    EXPECT_EQ(state["varTape"], "aside");
    EXPECT_EQ(state["mode"], "rad");
    EXPECT_EQ(state["memory"]["memData"].size(), 1u);
}

TEST(Program, ACorruptStateFileIsKeptAsideAndReplacedAtQuit) {
    for (const char* broken : {"not json at all", "{\"display\": {\"currValue\": \"12"}) {
        core::testing::TempDir home;
        fs::create_directories(StateFile(home.path()).parent_path());
        std::ofstream(StateFile(home.path())) << broken;
        auto r = RunProgram(kHeadless, "quit\n", home.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("calc_state.broken-"), std::string::npos) << r.err;
        bool aside = false;
        for (const auto& e : fs::directory_iterator(StateFile(home.path()).parent_path()))
            aside = aside || e.path().filename().string().rfind("calc_state.broken-", 0) == 0;
        EXPECT_TRUE(aside);
        EXPECT_NO_THROW(std::ignore = nlohmann::json::parse(std::ifstream(StateFile(home.path()))));
    }
}

// One tape line that does not decode leaves out that line, not the tape: the file as it was is
// kept aside, the other line comes back, and the file written at quit holds it.
TEST(Program, ABadTapeLineIsLeftOutAndTheFileKeptAside) {
    core::testing::TempDir home;
    auto first = RunProgram(kHeadless, "type 12+3=\ntype 4*5=\nquit\n", home.path());
    ASSERT_EQ(first.status, 0) << first.err;
    auto state = nlohmann::json::parse(std::ifstream(StateFile(home.path())));
    nlohmann::json& record = state["history"];
    // One token that does not decode, in the form the file has (lines under "history" in files
    // written before the tape's format had a number).
    const bool firstForm = !record.contains("lines");
    const size_t lines = record[firstForm ? "history" : "lines"].size();
    ASSERT_GE(lines, 2u);
    if (firstForm) {
        record["history"][0]["subitems"] = nlohmann::json::array({{{"Hl", 1}}});
    } else {
        record["lines"][0][1] = {{"Hl", 1}};
    }
    const std::string damaged = state.dump();
    std::ofstream(StateFile(home.path()), std::ios::trunc) << damaged;

    // Told in the start alert, over the screen, once.
    auto second =
        RunProgram(kHeadless, "wait 0.5\ntap alert.OK\nkey ctrl+c\nclipboard\nquit\n", home.path());
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.out.find("clipboard: \"20\""), std::string::npos) << second.out;
    EXPECT_NE(second.err.find("partly unreadable; kept aside as"), std::string::npos) << second.err;
    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(StateFile(home.path()).parent_path())) {
        if (e.path().filename().string().rfind("calc_state.broken-", 0) == 0)
            kept.push_back(e.path());
    }
    ASSERT_EQ(kept.size(), 1u);
    std::ifstream keptFile(kept[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(keptFile), {}), damaged);
    auto saved = nlohmann::json::parse(std::ifstream(StateFile(home.path())));
    EXPECT_EQ(saved["history"]["lines"].size(), lines - 1);
    auto third = RunProgram(kHeadless, "wait 0.5\nkey ctrl+c\nclipboard\nquit\n", home.path());
    EXPECT_NE(third.out.find("clipboard: \"20\""), std::string::npos) << third.out;
}

// What changes while the program is in the background (a link typing keys) is saved when it
// quits from there.
TEST(Program, ChangesInTheBackgroundAreSavedAtQuit) {
    core::testing::TempDir home;
    auto first = RunProgram(
        kHeadless, "type 5\nbackground\nurl sumvio://command.typed?type=7\nquit\n", home.path());
    ASSERT_EQ(first.status, 0) << first.err;
    auto second = RunProgram(kHeadless, "key ctrl+c\nclipboard\n", home.path());
    EXPECT_NE(second.out.find("clipboard: \"57\""), std::string::npos) << second.out;
}

// A calculation is saved a short while after it completes, without a quit, a background or a
// page switch: a kill after that loses nothing of it.
TEST(Program, AKillAfterTheSaveDelayLosesNoCalculation) {
    core::testing::TempDir home;
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t pid = fork();
    if (pid == 0) {
        setenv("TALLIVO_HOME", home.path().c_str(), 1);
        dup2(pipeFds[0], 0);
        close(pipeFds[1]);
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
        execl(TALLIVO_PROGRAM, TALLIVO_PROGRAM, "--headless", "--drive", "-", nullptr);
        _exit(127);
    }
    close(pipeFds[0]);
    // Virtual time: the save is due after "wait"; the script waits for its write.
    const std::string script = "type 12+3=\nwait 3\n";
    ASSERT_EQ(write(pipeFds[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(StateFile(home.path())) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(pid, SIGKILL);
    close(pipeFds[1]);
    waitpid(pid, nullptr, 0);
    ASSERT_TRUE(fs::exists(StateFile(home.path())));
    auto second = RunProgram(kHeadless, "key ctrl+c\nclipboard\n", home.path());
    EXPECT_NE(second.out.find("clipboard: \"15\""), std::string::npos) << second.out;
    EXPECT_EQ(second.err.find("broken"), std::string::npos) << second.err;
}

TEST(Program, GermanLocaleTypesTheCommaAndReadsScaleWithAPoint) {
    core::testing::TempDir home;
    auto r = RunProgram({"--headless", "--scale", "1.5", "--drive", "-"},
                        "type 2,5+0.5=\nkey ctrl+c\nclipboard\n", home.path(),
                        {"LANG=de_DE.UTF-8", "LC_ALL=de_DE.UTF-8"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("clipboard: \"3\""), std::string::npos) << r.out;
}

// A run killed at any moment leaves a state file that parses and loads whole: every save is
// atomic. The script comes through a pipe so the kill lands while it works.
TEST(Program, KilledAtAnyMomentLeavesAWholeStateFile) {
    core::testing::TempDir home;
    std::srand(1234);
    for (int round = 0; round < 24; ++round) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        pid_t pid = fork();
        if (pid == 0) {
            setenv("TALLIVO_HOME", home.path().c_str(), 1);
            dup2(pipeFds[0], 0);
            close(pipeFds[1]);
            if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
                _exit(127);
            execl(TALLIVO_PROGRAM, TALLIVO_PROGRAM, "--headless", "--drive", "-", nullptr);
            _exit(127);
        }
        close(pipeFds[0]);
        std::string chunk =
            "tap key.base._7\ntap key.base.plus\ntap key.base._2\nbackground\nforeground\n";
        auto end =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(50 + std::rand() % 400);
        while (std::chrono::steady_clock::now() < end) {
            if (write(pipeFds[1], chunk.data(), chunk.size()) < 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        kill(pid, SIGKILL);
        close(pipeFds[1]);
        waitpid(pid, nullptr, 0);
        if (!fs::exists(StateFile(home.path()))) continue;
        EXPECT_NO_THROW(std::ignore = nlohmann::json::parse(std::ifstream(StateFile(home.path()))))
            << "round " << round;
        // And the program loads it whole: no file kept aside.
        auto r = RunProgram(kHeadless, "quit\n", home.path());
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err.find("broken"), std::string::npos) << r.err;
    }
}

// A headless run whose script comes through a pipe: it holds its home, as a window does, until
// the pipe closes.
struct Holder {
    pid_t pid = -1;
    int input = -1;

    Holder(const fs::path& home, const std::vector<std::string>& env, const std::string& script) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            setenv("TALLIVO_HOME", home.c_str(), 1);
            for (const auto& e : env) {
                if (e.find('=') == std::string::npos) {
                    unsetenv(e.c_str());
                } else {
                    putenv(strdup(e.c_str()));
                }
            }
            dup2(fds[0], 0);
            close(fds[1]);
            if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
                _exit(127);
            execl(TALLIVO_PROGRAM, TALLIVO_PROGRAM, "--headless", "--drive", "-", nullptr);
            _exit(127);
        }
        close(fds[0]);
        input = fds[1];
        (void)!write(input, script.data(), script.size());
    }
    // Closes the script: the run quits, saving. Its exit status.
    int Finish() {
        close(input);
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}

// One home, one writer: while a run holds a home, a script run or a window started on it stops
// at once with one line and writes nothing there (the script's 5+5 is never typed), with
// TALLIVO_HOME or with only HOME and no runtime folder; the holder keeps all its calculations.
TEST(Program, ASecondRunOnAHomeInUseStopsAndWritesNothing) {
    for (bool tallivoHome : {true, false}) {
        core::testing::TempDir home;
        std::vector<std::string> env;
        fs::path state = StateFile(home.path());
        if (!tallivoHome) {
            env = {"TALLIVO_HOME",    "XDG_RUNTIME_DIR", "XDG_DATA_HOME",
                   "XDG_CONFIG_HOME", "XDG_CACHE_HOME",  "HOME=" + home.path().string()};
            state = home.path() / ".local/share/tallivo/Documents/calc_state";
        }
        Holder holder(home.path(), env, "type 12+3=\nwait 3\n");
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!fs::exists(state) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(fs::exists(state)) << tallivoHome;
        const std::string before = ReadAll(state);

        std::vector<std::string> noDisplay = env;
        noDisplay.insert(noDisplay.end(), {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
        const apptest::Outcome second[] = {
            RunProgram(kHeadless, "type 5+5=\nwait 3\nquit\n", home.path(), env, 60),
            RunProgram({}, "", home.path(), noDisplay, 60),
        };
        for (const auto& r : second) {
            EXPECT_EQ(r.status, 1) << tallivoHome << r.err;
            EXPECT_EQ(r.err.rfind("tallivo: ", 0), 0u) << r.err;
            EXPECT_NE(r.err.find("is in use by another tallivo"), std::string::npos) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_EQ(r.out, "");
        }
        EXPECT_EQ(ReadAll(state), before) << tallivoHome;

        EXPECT_EQ(holder.Finish(), 0);
        auto after = RunProgram(kHeadless, "key ctrl+c\nclipboard\n", home.path(), env, 60);
        EXPECT_EQ(after.status, 0) << after.err;
        EXPECT_EQ(after.out, "clipboard: \"15\"\n") << tallivoHome;
    }
}

}  // namespace

namespace {

// The environment of a run with the fake lp, lpstat and xdg-open first on PATH, logging to
// `calls`, with the printers "Office" (the default) and "Lab".
std::vector<std::string> ShareFakes(const fs::path& calls) {
    return {"PATH=" + share::testing::FakesFolder().string() + ":" + std::getenv("PATH"),
            "SHARE_FAKE_LOG=" + calls.string(), "SHARE_FAKE_PRINTERS=Office Lab"};
}

std::string Slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}

// The newest file of each extension in `folder`.
std::map<std::string, fs::path> FilesByExtension(const fs::path& folder) {
    std::map<std::string, fs::path> files;
    for (const auto& e : fs::directory_iterator(folder))
        files[e.path().extension().string()] = e.path();
    return files;
}

// The tape's exports through the menu, with the fake lp, lpstat and xdg-open on PATH.
TEST(Program, ExportsPrintsSavesAndMailsTheTape) {
    core::testing::TempDir home;
    ASSERT_TRUE(std::getenv("TALLIVO_RESOURCES"));
    const fs::path calls = home.path() / "calls";
    auto r =
        RunProgram(kHeadless,
                   "tap topbar.layout\nwait 0.5\ntap layoutmenu.calculatoronly\nwait 1\n"
                   "type 12+3=\ndrag display.grip 0 900 0.5\nwait 1\n"
                   "tap cbox.export\ntap export.csv\nwait 0.5\ntap share.open\nwait 0.5\n"
                   "tap cbox.export\ntap export.pdf\nwait 0.5\ntap share.print\nwait 0.5\n"
                   "tap alert.Lab\nwait 0.5\n"
                   "tap cbox.export\ntap export.image\nwait 0.5\ntap share.savetophotos\nwait 0.5\n"
                   "tap cbox.export\ntap export.plainText\nwait 0.5\ntap share.mailtext\nwait 0.5\n"
                   "quit\n",
                   home.path(), ShareFakes(calls));
    ASSERT_EQ(r.status, 0) << r.err;
    auto files = FilesByExtension(home.path() / "Documents");
    for (const char* ext : {".csv", ".pdf", ".png", ".txt"}) {
        ASSERT_TRUE(files.count(ext)) << ext;
        EXPECT_TRUE(files[ext].filename().string().starts_with("Tape ")) << ext;
    }
    EXPECT_EQ(Slurp(home.path() / "Pictures" / files[".png"].filename()), Slurp(files[".png"]));

    const std::string pdfName = files[".pdf"].filename().string();
    const fs::path eml =
        home.path() / "cache/tallivo/mail" / (files[".txt"].stem().string() + ".eml");
    EXPECT_EQ(share::testing::ReadCalls(calls),
              (std::vector<std::vector<std::string>>{
                  {"xdg-open", files[".csv"].string()},
                  {"lpstat", "-d", "-e"},
                  {"lp", "-d", "Lab", "-t", pdfName, "--", files[".pdf"].string()},
                  {"xdg-open", eml.string()}}));
    const std::string draft = Slurp(eml);
    EXPECT_NE(draft.find("Content-Type: text/html; charset=UTF-8\r\n"), std::string::npos);
    EXPECT_NE(draft.find("X-Unsent: 1\r\n"), std::string::npos);
    EXPECT_NE(draft.find("<pre style=3D\"font-family: Menlo, monospace;\">"), std::string::npos);
}

// A scribble page's exports through the pad's "Share Note" menu: printed as a PDF, saved as a
// picture, and recognised into a text file.
TEST(Program, ExportsAScribblePageAsPdfPictureAndText) {
    core::testing::TempDir home;
    ASSERT_TRUE(std::getenv("TALLIVO_RESOURCES"));
    const fs::path calls = home.path() / "calls";
    const auto env = ShareFakes(calls);
    // The pad opens without its first-use tutorial.
    ASSERT_EQ(RunProgram(kHeadless, "setdefault ScribblePadTutorialShown \"99.0\"\nquit\n",
                         home.path(), env)
                  .status,
              0);
    const fs::path fixture =
        fs::path(TALLIVO_SOURCE_DIR) / "tests/fixtures/handwriting/expression.json";
    const fs::path dump = home.path() / "d.json";
    auto r = RunProgram(
        kHeadless,
        "ink scribblepad.canvas 40 120 400 120 " + fixture.string() +
            "\n"
            "tap scribblepad.tool.more\ntap pagemenu.share\ntap export.pdf\nwait 0.5\n"
            "tap share.print\nwait 0.5\ntap alert.Lab\nwait 0.5\n"
            "tap scribblepad.tool.more\ntap pagemenu.share\ntap export.image\nwait 0.5\n"
            // A tap outside the sheet would only close it: Escape closes it first.
            "key Escape\nwait 0.5\n"
            "tap scribblepad.tool.more\ntap pagemenu.share\ntap export.plainText\nwait 0.5\n"
            "dump " +
            dump.string() + "\nquit\n",
        home.path(), env);
    ASSERT_EQ(r.status, 0) << r.err;
    auto files = FilesByExtension(home.path() / "Documents");
    for (const char* ext : {".pdf", ".png", ".txt"}) ASSERT_TRUE(files.count(ext)) << ext;

    // One A4 page, printed by its absolute path.
    const std::string pdf = Slurp(files[".pdf"]);
    EXPECT_NE(pdf.find("/MediaBox [ 0 0 595.2 841.8 ]"), std::string::npos);
    EXPECT_NE(pdf.find("/Count 1"), std::string::npos);
    EXPECT_EQ(share::testing::ReadCalls(calls),
              (std::vector<std::vector<std::string>>{
                  {"lpstat", "-d", "-e"},
                  {"lp", "-d", "Lab", "-t", files[".pdf"].filename().string(), "--",
                   files[".pdf"].string()}}));

    // The picture: the ink at two pixels per drawing unit, no density chunk.
    const std::string png = Slurp(files[".png"]);
    ASSERT_GT(png.size(), 24u);
    auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
               (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    };
    EXPECT_GT(be32(16), 100u);  // width
    EXPECT_GT(be32(20), 20u);   // height
    EXPECT_EQ(png.find("pHYs"), std::string::npos);

    // The text the recognizer reads from the fixture, and a sheet that mails or prints it.
    std::ifstream expected(fixture);
    const auto doc = nlohmann::json::parse(expected);
    EXPECT_EQ(Slurp(files[".txt"]), doc.at("text").get<std::string>());
    const std::string tree = Slurp(dump);
    EXPECT_NE(tree.find("\"share.mailtext\""), std::string::npos);
    EXPECT_NE(tree.find("\"share.print\""), std::string::npos);
}

}  // namespace

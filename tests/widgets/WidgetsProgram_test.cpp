// The tallivo-widgets program, run as a child process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/core/UserDefaults.h"
#include "shared/AppGroup.h"
#include "shared/WidgetCenter.h"
#include "tests/platform/core/TempDir.h"
#include "tests/widgets/ChildProcess.h"

namespace widgets {
namespace {

namespace fs = std::filesystem;

using testing::Child;
using testing::Result;

// Runs the built tallivo-widgets program as a child process and checks what its caller sees: exit
// status, both output streams, written files and the marker keys left in the shared defaults. The
// child and the test process use the same temporary home, so a test can store memory lines before
// a run and look for a marker during or after it. The expected statuses follow one scheme: 0 for
// success, 1 for a command that was understood but failed, 2 with the usage text for a bad command
// line, and 128 plus the signal number after a stop signal.
struct ProgramTest : ::testing::Test {
    core::testing::TempDir tmp;
    core::testing::ScopedEnv home{"TALLIVO_HOME", tmp.path().string()};
    // The display variables carry no value, so a desktop session around the tests cannot change
    // the results; the display test puts its own DISPLAY into a copy. LC_ALL is fixed because
    // texts such as "1,318" can depend on the locale.
    std::map<std::string, std::optional<std::string>> env{
        {"TALLIVO_HOME", tmp.path().string()},
        {"TALLIVO_RESOURCES", TALLIVO_WIDGETS_TEST_RESOURCES},
        {"DISPLAY", std::nullopt},
        {"WAYLAND_DISPLAY", std::nullopt},
        {"WAYLAND_SOCKET", std::nullopt},
        {"SDL_VIDEODRIVER", std::nullopt},
        {"LC_ALL", "en_US.UTF-8"},
        {"LANGUAGE", std::nullopt},
    };
    Result Run(const std::vector<std::string>& args) { return Child(args, env).Wait(); }
    std::shared_ptr<core::UserDefaults> Suite() {
        return core::UserDefaults::Suite(shared::kAppGroup);
    }
    std::string Path(const std::string& name) { return (tmp.path() / name).string(); }
    // A missing or malformed dump makes parse throw, which fails the test.
    nlohmann::json Dump(const std::string& file) {
        return nlohmann::json::parse(std::ifstream(file));
    }
    std::vector<std::string> Texts(const nlohmann::json& dump) {
        std::vector<std::string> out;
        for (const auto& i : dump["items"])
            if (i["kind"] == "text") out.push_back(i["text"]);
        return out;
    }
};

TEST_F(ProgramTest, HelpAndVersion) {
    Result help = Run({"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* word : {"render", "timeline", "list", "show", "intent mem-to-clipboard",
                             "intent line-to-clipboard", "--mem-pos", "lastcalc", "rectangular",
                             "vibrant", "Copy memory item to clipboard"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    // The intents' summaries name the options, never a template's placeholder.
    EXPECT_EQ(help.out.find("${"), std::string::npos) << help.out;
    for (const char* words : {"intent line-to-clipboard --ln TEXT [--pos N]",
                              "Copy line --ln at position --pos", "at position --mem-pos"})
        EXPECT_NE(help.out.find(words), std::string::npos) << words;
    Result version = Run({"--version"});
    EXPECT_EQ(version.code, 0);
    // rfind from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(version.out.rfind("tallivo-widgets ", 0), 0u);
}

TEST_F(ProgramTest, BadCommandLinesExit2WithTheirMessage) {
    const std::string png = Path("x.png");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Apart from its one mistake each render case is complete, so that the expected message is the
    // one reported. Two --now values reach the same wording by different ways: 10000000000000 is
    // readable but over the limit of 1000000000000, while 99999999999999999999 does not fit in 64
    // bits at all.
    const std::vector<Case> cases{
        {{"render", "--kind", "memory", "--family", "medium", "--out", png},
         "MemoryWidget supports systemSmall only"},
        {{"render", "--kind", "clock", "--family", "small", "--out", png}, "unknown widget kind"},
        {{"render", "--kind", "lastcalc", "--family", "small", "--entry", "5", "--out", png},
         "--entry 5"},
        // Integers are read as integers; each range as given.
        {{"render", "--kind", "lastcalc", "--family", "small", "--entry", "1.5", "--out", png},
         "--entry takes a whole number from 0 to 1000000000, not \"1.5\""},
        {{"timeline", "--now", "10000000000000"},
         "--now takes a whole number from 0 to 1000000000000, not \"10000000000000\""},
        {{"timeline", "--now", "99999999999999999999"}, "--now takes a whole number from 0 to"},
        {{"timeline", "--now", "1e6"}, "--now takes a whole number"},
        {{"show", "--scale", "9"}, "--scale takes a number from 0.25 to 8, not \"9\""},
        {{"render", "--kind", "lastcalc", "--family", "small", "--size", "12by4", "--out", png},
         "--size"},
        {{"render", "--kind", "lastcalc", "--family", "small", "--mode", "sepia", "--out", png},
         "rendering mode"},
        {{"render", "--kind", "lastcalc", "--family", "small"}, "--out"},
        {{"frobnicate"}, "unknown command"},
        {{}, "no command"},
        {{"intent", "mem-to-clipboard", "--mem-pos", "x"}, "--mem-pos"},
        {{"intent", "mem-to-clipboard", "--mem-pos", "99999999999999999999"}, "--mem-pos"},
        {{"intent", "paste"}, "unknown intent"},
        // Nothing to copy is a mistake on the command line, not an empty copy.
        {{"intent", "line-to-clipboard", "--pos", "1"}, "line-to-clipboard needs --ln"},
        {{"intent", "line-to-clipboard"}, "line-to-clipboard needs --ln"},
        {{"intent", "mem-to-clipboard"}, "mem-to-clipboard needs --mem-pos"},
    };
    for (const Case& c : cases) {
        Result r = Run(c.args);
        EXPECT_EQ(r.code, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage:"), std::string::npos);
    }
    // This command line is well formed and fails only when the picture is to be written, as the
    // directory does not exist; hence 1 and no usage text.
    Result missing =
        Run({"render", "--kind", "new", "--family", "circular", "--out", Path("no/such/x.png")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.err.find("usage:"), std::string::npos);
}

TEST_F(ProgramTest, RendersThePlacedWidgetAndTheSample) {
    const std::string png = Path("a.png"), dump = Path("a.json");
    Result r =
        Run({"render", "--kind", "lastcalc", "--family", "small", "--out", png, "--dump", dump});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::file_size(png) > 0);
    // The home is empty, so the placed widget has only its hint, as two text items. The same
    // command with --from placeholder draws the sample instead, whose last text is "1,318".
    EXPECT_EQ(Texts(Dump(dump)), (std::vector<std::string>{"No results yet in", "Tallivo"}));
    r = Run({"render", "--kind", "lastcalc", "--family", "small", "--from", "placeholder", "--out",
             png, "--dump", dump});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Texts(Dump(dump)).back(), "1,318");
    r = Run({"render", "--kind", "open", "--family", "circular", "--size", "58x58", "--out", png,
             "--dump", dump});
    ASSERT_EQ(r.code, 0) << r.err;
    const nlohmann::json glyph = Dump(dump);
    for (const auto& i : glyph["items"])
        if (i["kind"] == "text" && i["text"] == "=") {
            EXPECT_NEAR(double(i["frame"]["x"]) + double(i["frame"]["width"]) / 2, 38.8, 1e-3);
            EXPECT_NEAR(double(i["frame"]["y"]) + double(i["frame"]["height"]) / 2, 37.06, 1e-3);
        }
}

TEST_F(ProgramTest, ListAndTimeline) {
    Result list = Run({"list"});
    ASSERT_EQ(list.code, 0);
    auto j = nlohmann::json::parse(list.out);
    ASSERT_EQ(j.size(), 4u);
    EXPECT_EQ(j[0]["kind"], "LastCalculationWidget");
    EXPECT_EQ(j[0]["families"].size(), 5u);
    EXPECT_TRUE(j[0]["url"].is_null());
    EXPECT_EQ(j[1]["kind"], "MemoryWidget");
    EXPECT_EQ(j[1]["url"], "sumvio://ui.openmem");
    EXPECT_EQ(j[2]["kind"], "OpenCalcWidget");
    EXPECT_TRUE(j[2]["url"].is_null());
    EXPECT_EQ(j[3]["kind"], "ClearCalculatorWidget");
    EXPECT_EQ(j[3]["url"], "sumvio://command.typed?type=C");
    EXPECT_EQ(j[3]["families"], nlohmann::json::array({"accessoryCircular"}));

    Suite()->Set(shared::kMemLines, "4\n5");
    // Positions count from zero, so 1 replaces the second row, "5", in the first entry; the second
    // entry has it back.
    Suite()->Set(shared::kCopiedMemToClipboard, std::int64_t{1});
    Result t = Run({"timeline", "--now", "1000000"});
    ASSERT_EQ(t.code, 0) << t.err;
    auto tl = nlohmann::json::parse(t.out);
    ASSERT_EQ(tl["entries"].size(), 2u);
    EXPECT_NEAR(double(tl["entries"][0]["date"]), 1000000, 1);
    EXPECT_EQ(tl["entries"][0]["MemLines"], nlohmann::json::array({"4", "@COPIED"}));
    EXPECT_EQ(tl["entries"][1]["MemLines"], nlohmann::json::array({"4", "5"}));
    // Nothing was published to the tape, and the timeline then still has a line, with "0" as its
    // expression.
    EXPECT_EQ(tl["entries"][0]["LastLines"][0]["Expr"], "0");
    // The reload counts from the last entry, not from --now. With a marker that lasts one second
    // from 1,000,000, that gives 1,000,001 + 7200 = 1,007,201.
    EXPECT_DOUBLE_EQ(double(tl["reloadAfter"]), double(tl["entries"][1]["date"]) + 7200);
}

// Returns the stamp's modification time in whole seconds, or -1 when it cannot be read, so a value
// above zero shows that a stamp exists.
double StampTime() {
    struct stat st {};
    if (::stat(shared::WidgetCenter::ReloadStampPath()->c_str(), &st) != 0) return -1;
    return double(st.st_mtim.tv_sec);
}

TEST_F(ProgramTest, ClipboardIntentsPrintTheirTextAndClearTheirMarker) {
    Suite()->Set(shared::kMemLines, "a\nb");
    Result r = Run({"intent", "mem-to-clipboard", "--mem-pos", "1"});
    // Without a display no clipboard got the text: a failure, said on one line.
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "b\n");
    EXPECT_NE(r.err.find("no display"), std::string::npos);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_GT(StampTime(), 0);
    // The process stayed until its marker was removed.
    EXPECT_FALSE(Suite()->Object(shared::kCopiedMemToClipboard));
    // With two rows the valid positions are 0 and 1. Both -1 and 2 are whole numbers, so they pass
    // the command line check and fail later, with status 1 and an empty line, unlike "x", which
    // ends with 2.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"intent", "mem-to-clipboard", "--mem-pos", "-1"},
          {"intent", "mem-to-clipboard", "--mem-pos", "2"}}) {
        Result none = Run(args);
        EXPECT_EQ(none.code, 1);
        EXPECT_EQ(none.out, "\n");
    }
    Result line = Run({"intent", "line-to-clipboard", "--ln", "12,5", "--pos", "0"});
    EXPECT_EQ(line.code, 1);
    EXPECT_EQ(line.out, "12,5\n");
}

// The processes still running with this test's home.
int ProcessesWithHome(const fs::path& home) {
    const std::string wanted = "TALLIVO_HOME=" + home.string();
    int n = 0;
    for (const auto& e : fs::directory_iterator("/proc")) {
        // environ holds NAME=value entries separated by null bytes, hence the binary read split at
        // '\0' and the whole-entry comparison. Entries of /proc that are not processes, and
        // processes that have ended or may not be read, yield nothing and add 0. The test process
        // has TALLIVO_HOME set too, but only after it started, and /proc shows the environment a
        // process started with, so it does not count itself.
        std::ifstream environ(e.path() / "environ", std::ios::binary);
        for (std::string var; std::getline(environ, var, '\0');) n += var == wanted;
    }
    return n;
}

TEST_F(ProgramTest, WithoutAUsableDisplayTheWindowAndTheClipboardSaySoAndExit) {
    Suite()->Set(shared::kMemLines, "a\nb");
    struct Case {
        std::optional<std::string> display;
        std::vector<std::string> args;
        const char* problem;
    } cases[] = {
        {std::nullopt, {"show"}, "cannot open the widget window: no display"},
        {":4242", {"show"}, "DISPLAY=:4242 cannot be reached"},
        {":4242",
         {"intent", "mem-to-clipboard", "--mem-pos", "1"},
         "the clipboard could not be reached: no usable display (DISPLAY=:4242 cannot be reached)"},
    };
    for (const Case& c : cases) {
        auto e = env;
        e["DISPLAY"] = c.display;
        e["XDG_RUNTIME_DIR"] = tmp.path().string();  // the Wayland library's own complaint
        // A run still going after 20 s is stopped (status 124).
        std::vector<std::string> args{"20", TALLIVO_WIDGETS_PROGRAM};
        // timeout gets the limit, the program and then the case's own arguments. It passes on the
        // program's status, so the 1 expected below also shows that the program ended by itself.
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = Child(args, e, "/usr/bin/timeout").Wait();
        EXPECT_EQ(r.code, 1) << c.problem;
        EXPECT_NE(r.err.find(c.problem), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // Nothing was left behind to hold a clipboard.
    for (int i = 0; i < 100 && ProcessesWithHome(tmp.path()) > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A helper may outlive the command for a moment, so the loop above waits up to 100 times 20
    // ms, two seconds, before this count must be 0.
    EXPECT_EQ(ProcessesWithHome(tmp.path()), 0);
}

TEST_F(ProgramTest, AStopSignalRemovesThePendingMarkerAtOnce) {
    Suite()->Set(shared::kMemLines, "a\nb");
    // Started without waiting, unlike Run, as the signal has to arrive while the program is still
    // running.
    Child child({"intent", "mem-to-clipboard", "--mem-pos", "0"}, env);
    // Wait until the marker is written, then stop the process within its second.
    for (int i = 0; i < 5000 && !Suite()->Object(shared::kCopiedMemToClipboard); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The defaults are read every 2 ms, for about ten seconds at most, so most of the marker's
    // second is left for the signal. Without this check a program that never wrote a marker would
    // pass the last expectation.
    ASSERT_TRUE(Suite()->Object(shared::kCopiedMemToClipboard));
    ::kill(child.Pid(), SIGTERM);
    Result r = child.Wait();
    // Ended by the signal (a run to its end exits 0), and the marker went with it.
    EXPECT_EQ(r.code, 128 + SIGTERM);
    EXPECT_FALSE(Suite()->Object(shared::kCopiedMemToClipboard));
}

TEST_F(ProgramTest, TheDesktopEntryIsValid) {
    if (::access("/usr/bin/desktop-file-validate", X_OK) != 0)
        GTEST_SKIP() << "desktop-file-validate missing";
    Child c({std::string(TALLIVO_SOURCE_DIR) + "/resources/tallivo-widgets.desktop"}, env,
            "/usr/bin/desktop-file-validate");
    Result r = c.Wait();
    EXPECT_EQ(r.code, 0) << r.out << r.err;
}

TEST_F(ProgramTest, TheInstalledProgramFindsItsInstalledResources) {
    const fs::path prefix = tmp.path() / "prefix";
    Result install = Child({"--install", TALLIVO_BINARY_DIR, "--prefix", prefix.string()}, env,
                           TALLIVO_CMAKE_COMMAND)
                         .Wait();
    ASSERT_EQ(install.code, 0) << install.err;
    EXPECT_TRUE(fs::exists(prefix / "share/applications/tallivo-widgets.desktop"));
    auto installed = env;
    // The fixture's resource path would hide a wrong lookup. Without it the installed copy has to
    // find its resources by itself, away from the build tree.
    installed["TALLIVO_RESOURCES"] = std::nullopt;
    const std::string dump = Path("i.json");
    Result r = Child({"render", "--kind", "memory", "--family", "small", "--from", "placeholder",
                      "--out", Path("i.png"), "--dump", dump},
                     installed, (prefix / "bin/tallivo-widgets").string())
                   .Wait();
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Texts(Dump(dump)).back(), "MEMORY");
    EXPECT_TRUE(fs::exists(prefix / "share/tallivo/resources/symbols/arrow.right.circle.fill.svg"));
}

}  // namespace
}  // namespace widgets

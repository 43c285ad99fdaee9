// The widget window in the headless host: timelines, reload stamps, copy markers and clicks.
#include "widgets/WidgetWindow.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/core/Paths.h"
#include "platform/host/HeadlessHost.h"
#include "platform/widgetkit/WidgetCenter.h"
#include "tests/widgets/WidgetTestSupport.h"
#include "widgets/ShowCommand.h"

namespace widgets {
namespace {

namespace fs = std::filesystem;

// Runs the widget window inside a headless host and checks what its tiles show, when it rebuilds
// and what a click opens. Tests that need stored values put them into the app group's defaults
// before Show, which builds the window, fixes the clock at 1,000,000 and runs one turn. After
// that, Advance moves time, and a touched reload stamp is picked up through Settle or by advancing
// the clock.
struct WidgetWindowTest : ::testing::Test {
    core::testing::TempDir tmp;
    // Members are built in declaration order, so the directory exists before its path goes into
    // TALLIVO_HOME, and the variable is set before group is looked up.
    core::testing::ScopedEnv home{"TALLIVO_HOME", tmp.path().string()};
    fs::path group = *core::Paths::Group(shared::kAppGroup);
    std::unique_ptr<host::HeadlessHost> host;
    std::shared_ptr<WidgetWindow> window;
    std::vector<std::optional<std::string>> opened;

    std::shared_ptr<core::UserDefaults> Suite() {
        return core::UserDefaults::Suite(shared::kAppGroup);
    }

    // With recordOpens false no open callback is set, so a click goes through the window's own way
    // of starting the app instead of being added to opened.
    void Show(bool inotify = true, bool recordOpens = true) {
        WidgetWindow::Options o{ShowCommand::DefaultTiles(), false, 1, group, inotify, nullptr};
        if (recordOpens)
            o.open = [this](const std::optional<std::string>& url) { opened.push_back(url); };
        window = std::make_shared<WidgetWindow>(o);
        host = std::make_unique<host::HeadlessHost>(
            host::HostOptions::Sized(window->ContentSize(), 1));
        wk::SetNow(1'000'000);
        host->SetRootViewController(window);
        host->RunTurn();
    }
    ~WidgetWindowTest() override {
        // Both go before the members are destroyed in reverse order: opened is declared last and
        // would go first, while the window's callback can still refer to it.
        window.reset();
        host.reset();
    }
    void Touch() { wk::WidgetCenter::ReloadAllTimelines(group); }
    // Lets the inotify reader post its notice, then runs one loop turn.
    void Settle() {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        host->RunTurn();
    }
    void Tap(size_t tile) {
        gfx::Rect f = window->TileFrames()[tile];
        host->MouseDown(f.Center());
        host->MouseUp(f.Center());
    }
};

TEST_F(WidgetWindowTest, TheDefaultTilesShowTheEntryAndSitInsideTheWindow) {
    Suite()->Set(shared::kMemLines, "1\n2");
    Show();
    ASSERT_EQ(window->Tiles().size(), 6u);
    ASSERT_NE(window->CurrentEntry(), nullptr);
    EXPECT_EQ(window->CurrentEntry()->MemLines, (std::vector<std::string>{"1", "2"}));
    for (size_t i = 0; i < 6; ++i) {
        ASSERT_NE(window->Tiles()[i]->Picture(), nullptr);
        gfx::Rect f = window->TileFrames()[i];
        EXPECT_LE(f.MaxX(), window->ContentSize().width);
        EXPECT_LE(f.MaxY(), window->ContentSize().height);
    }
}

TEST_F(WidgetWindowTest, ACopyMarkerShowsForOneSecond) {
    for (bool tape : {false, true}) {
        SCOPED_TRACE(tape ? "tape" : "memory");
        Suite()->Set(shared::kMemLines, "1\n2\n3\n4");
        testing::PublishLines(*Suite(), {{"+", "1", {}}, {"=", "2", {}}});
        // The position counts from zero. In memory, 2 marks the third of the four rows, "3"; on
        // the tape, 0 marks the newest line, the result "2".
        Suite()->Set(tape ? shared::kCopiedToClipboard : shared::kCopiedMemToClipboard,
                     std::int64_t{tape ? 0 : 2});
        Show();
        const SimpleEntry* e = window->CurrentEntry();
        for (auto mode : {wk::RenderingMode::kFullColor, wk::RenderingMode::kVibrant}) {
            if (tape) {
                auto d = testing::DumpOf("LastCalculationWidget", *e,
                                         testing::Env(wk::Family::kSystemSmall, mode));
                auto result = d.Texts().back();
                EXPECT_EQ(result->text, " COPIED");
                EXPECT_TRUE(result->runs[0].symbol);
            } else {
                auto d = testing::DumpOf("MemoryWidget", *e,
                                         testing::Env(wk::Family::kSystemSmall, mode));
                auto texts = d.Texts();
                const auto* row = texts[mode == wk::RenderingMode::kVibrant ? 2 : 1];
                EXPECT_EQ(row->text, " COPIED");
                EXPECT_TRUE(row->runs[0].symbol);
                EXPECT_TRUE(testing::Near(row->runs[0].color, mode == wk::RenderingMode::kVibrant
                                                                  ? WidgetColors::Grey()
                                                                  : testing::Theme("AppTextHl")));
            }
        }
        host->Advance(1.0);
        // Fetched again because the entry without the marker has taken over. One full second is
        // enough, as the second entry counts from its exact date.
        e = window->CurrentEntry();
        if (tape) {
            EXPECT_EQ(e->LastLines.back().Expr, "2");
        } else {
            EXPECT_EQ(e->MemLines[2], "3");
        }
        // The tile whose content changed, 0 for the tape and 1 for memory, is fading at the moment
        // of the change and has finished half a second later.
        EXPECT_TRUE(window->Tiles()[tape ? 0 : 1]->Fading());
        host->Advance(0.5);
        EXPECT_FALSE(window->Tiles()[tape ? 0 : 1]->Fading());
        Suite()->Remove(shared::kCopiedToClipboard);
        Suite()->Remove(shared::kCopiedMemToClipboard);
        window.reset();
        host.reset();
    }
}

TEST_F(WidgetWindowTest, StampChangesRebuildOncePerTurn) {
    Show();
    const size_t start = window->Rebuilds();
    EXPECT_EQ(start, 1u);
    Touch();  // its creation counts
    Settle();
    EXPECT_EQ(window->Rebuilds(), start + 1);
    // Ten touches before a turn make one rebuild: the count goes from 2 to 3, and the turn after
    // that, with no new touch, leaves it at 3.
    for (int i = 0; i < 10; ++i) Touch();
    Settle();
    EXPECT_EQ(window->Rebuilds(), start + 2);
    host->RunTurn();
    EXPECT_EQ(window->Rebuilds(), start + 2);
}

TEST_F(WidgetWindowTest, WithoutInotifyAStampIsSeenWithinTwoSeconds) {
    Show(false);
    const size_t start = window->Rebuilds();
    Touch();
    host->Advance(2.0);
    EXPECT_EQ(window->Rebuilds(), start + 1);
    host->Advance(4.0);
    EXPECT_EQ(window->Rebuilds(), start + 1);
}

TEST_F(WidgetWindowTest, EntriesAndReloadsFollowTheirDates) {
    Suite()->Set(shared::kMemLines, "7");
    Suite()->Set(shared::kCopiedMemToClipboard, std::int64_t{0});
    Show();
    EXPECT_EQ(window->CurrentEntry()->MemLines[0], "@COPIED");
    // The entries were worked out when the window was shown, so removing the key changes nothing
    // until the second entry's date.
    Suite()->Remove(shared::kCopiedMemToClipboard);
    host->Advance(0.999);
    EXPECT_EQ(window->CurrentEntry()->MemLines[0], "@COPIED");
    host->Advance(0.002);
    EXPECT_EQ(window->CurrentEntry()->MemLines[0], "7");
    EXPECT_EQ(window->Rebuilds(), 1u);
    // The reload is due 7200 s after the second entry, at 7201 s. So far 1.001 s have passed; this
    // step reaches 7200.991 and the next one 7201.011.
    host->Advance(7200 - 0.01);
    EXPECT_EQ(window->Rebuilds(), 1u);
    host->Advance(0.02);
    EXPECT_EQ(window->Rebuilds(), 2u);
}

TEST_F(WidgetWindowTest, AClickOnATileStartsTheAppWithItsUrl) {
    Show();
    for (size_t i = 0; i < 6; ++i) Tap(i);
    ASSERT_EQ(opened.size(), 6u);
    EXPECT_EQ(opened[0], std::nullopt);                     // last calculation
    EXPECT_EQ(opened[1], "sumvio://ui.openmem");            // memory
    EXPECT_EQ(opened[2], std::nullopt);                     // last calculation, lock
    EXPECT_EQ(opened[3], std::nullopt);                     // last calculation, circular
    EXPECT_EQ(opened[4], std::nullopt);                     // open calculator
    EXPECT_EQ(opened[5], "sumvio://command.typed?type=C");  // new calculation
}

TEST_F(WidgetWindowTest, TheClickStartsTheProgramNamedByTallivoApp) {
    const fs::path log = tmp.path() / "opened.txt";
    const fs::path recorder = tmp.path() / "recorder";
    {
        // The inner block closes the stream, so the script is fully written and no longer open for
        // writing when it is run.
        std::ofstream r(recorder);
        // The argument count tells a start without a URL (0) from one with an empty argument (1),
        // and >> keeps the lines of all three starts.
        r << "#!/bin/sh\nprintf '%s|%s|%s\\n' \"$#\" \"$1\" \"$TALLIVO_HOME\" >> '" << log.string()
          << "'\n";
    }
    fs::permissions(recorder, fs::perms::owner_all);
    core::testing::ScopedEnv app{"TALLIVO_APP", recorder.string()};
    Show(true, false);
    Tap(1);
    Tap(5);
    Tap(4);
    std::vector<std::string> lines;
    // The starts run as separate processes, so the log is reread up to 200 times, 20 ms apart,
    // until three lines are in. They can finish in any order, hence the sort.
    for (int i = 0; i < 200 && lines.size() < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        lines.clear();
        std::ifstream in(log);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
    }
    std::sort(lines.begin(), lines.end());
    const std::string h = tmp.path().string();
    EXPECT_EQ(lines, (std::vector<std::string>{"0||" + h, "1|sumvio://command.typed?type=C|" + h,
                                               "1|sumvio://ui.openmem|" + h}));
}

}  // namespace
}  // namespace widgets

/*
 * Checks the two clipboard intents against a temporary home directory, an in-memory pasteboard and
 * a clock that moves only when told to. Performing an intent can change the pasteboard, store a
 * position marker in the app group's defaults, touch the reload stamp and schedule the marker's
 * removal one second later on the main queue. The tests read each of these effects back and
 * advance the clock to trigger the removal.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/core/MainQueue.h"
#include "platform/core/MemoryPasteboard.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/VirtualClock.h"
#include "shared/AppGroup.h"
#include "shared/LineToClipboardIntent.h"
#include "shared/MemToClipboardIntent.h"
#include "shared/WidgetCenter.h"
#include "tests/platform/core/TempDir.h"

namespace shared {
namespace {

namespace fs = std::filesystem;
using core::testing::ScopedEnv;
using core::testing::TempDir;

struct ClipboardIntentsTest : ::testing::Test {
    TempDir tmp;
    // Built from tmp.path(), so tmp must stay declared before it.
    ScopedEnv home{"TALLIVO_HOME", tmp.path().string()};
    std::shared_ptr<core::VirtualClock> clock = std::make_shared<core::VirtualClock>();
    std::shared_ptr<core::MemoryPasteboard> pasteboard = std::make_shared<core::MemoryPasteboard>();

    ClipboardIntentsTest() {
        core::MainQueue::Main().UseClock(clock);
        core::Pasteboard::SetGeneral(pasteboard);
    }
    // The body runs before the members are destroyed, so a removal still pending fires while this
    // test's home directory and environment are in place.
    ~ClipboardIntentsTest() override {
        clock->Advance(10);  // no marker removal left for the next test
        core::Pasteboard::SetGeneral(nullptr);
    }

    std::shared_ptr<core::UserDefaults> Suite() { return core::UserDefaults::Suite(kAppGroup); }
    // Needs a suite that opens, since the pointer from Suite() is used directly. The test that
    // blocks the suite does not call this.
    std::optional<core::Value> Marker(const char* key) { return Suite()->Object(key); }

    // Seconds since the epoch of the reload stamp, or -1 when there is none. Set far in the past
    // first, so any request shows as a move.
    double StampTime() {
        struct stat st {};
        if (::stat(WidgetCenter::ReloadStampPath()->c_str(), &st) != 0) return -1;
        // Whole seconds only; the nanoseconds are dropped, which lets an aged stamp compare equal
        // to 1000.
        return double(st.st_mtim.tv_sec);
    }
    // Creates the stamp if needed and closes it before setting the times, since writing would move
    // the modification time again.
    void AgeStamp() {
        auto p = *WidgetCenter::ReloadStampPath();
        std::ofstream(p).close();
        // The first entry is the access time, the second the modification time that StampTime
        // reads.
        timespec old[2] = {{1000, 0}, {1000, 0}};
        ::utimensat(AT_FDCWD, p.c_str(), old, 0);
    }
};

TEST_F(ClipboardIntentsTest, MemoryPositionsPickLinesOrCopyNothing) {
    struct Case {
        std::string memLines;
        std::optional<std::int64_t> memPos;
        std::optional<std::string> copied;  // nullopt: pasteboard untouched
    };
    const Case cases[] = {
        {"", 0, ""},  // an empty memory is one empty line
        {"", 1, std::nullopt},
        {"a\nb\nc", 2, "c"},
        {"a\nb\nc", 0, "a"},
        {"a\nb\nc", 3, std::nullopt},
        {"a\nb\nc", -1, std::nullopt},
        {"a\nb\nc", std::nullopt, std::nullopt},
        {"1\n\n2", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.memLines + " @ " + (c.memPos ? std::to_string(*c.memPos) : "absent"));
        Suite()->Set(kMemLines, c.memLines);
        // Perform returns an empty string both for an empty line and for no line. This known text
        // tells the two apart.
        pasteboard->SetString("untouched");
        MemToClipboardIntent intent;
        intent.memPos = c.memPos;
        std::string result = intent.Perform();
        EXPECT_EQ(result, c.copied.value_or(""));
        EXPECT_EQ(pasteboard->String(), c.copied.value_or("untouched"));
        // The marker names the position even when it names no line.
        auto marker = Marker(kCopiedMemToClipboard);
        EXPECT_EQ(marker.has_value(), c.memPos.has_value());
        if (marker && c.memPos) {
            EXPECT_EQ(*marker->AsInteger(), *c.memPos);
        }
        // Passes the one-second removal so that no marker carries over. The case without a
        // position comes right after one that stored -1 and expects no marker.
        clock->Advance(1.5);
    }
}

TEST_F(ClipboardIntentsTest, MarkerLivesOneSecondAndTheReloadIsRequestedFirst) {
    Suite()->Set(kMemLines, std::string("7"));
    AgeStamp();
    MemToClipboardIntent intent;
    intent.memPos = 0;
    EXPECT_EQ(intent.Perform(), "7");
    EXPECT_GT(StampTime(), 1000) << "a timeline reload was requested";
    EXPECT_TRUE(Marker(kCopiedMemToClipboard));
    clock->Advance(0.99);
    EXPECT_TRUE(Marker(kCopiedMemToClipboard));
    // Perform has just renewed the stamp, so it is aged again; otherwise a reload requested by the
    // removal could go unnoticed.
    AgeStamp();
    clock->Advance(0.01);
    EXPECT_FALSE(Marker(kCopiedMemToClipboard));
    EXPECT_EQ(StampTime(), 1000) << "the removal asks for no reload";
}

// The first run at 0 s schedules the removal for 1 s. The second, at 0.5 s, replaces marker 3 with
// 0 but does not postpone it, so its own marker lasts only half a second.
TEST_F(ClipboardIntentsTest, TwoRunsWithinASecondShareTheFirstRemoval) {
    LineToClipboardIntent first;
    first.ln = "1 + 2";
    first.pos = 3;
    first.Perform();
    clock->Advance(0.5);
    LineToClipboardIntent second;
    second.ln = "3";
    second.pos = 0;
    second.Perform();
    EXPECT_EQ(*Marker(kCopiedToClipboard)->AsInteger(), 0);
    clock->Advance(0.5);
    EXPECT_FALSE(Marker(kCopiedToClipboard)) << "the first run's timer removes the second marker";
}

TEST_F(ClipboardIntentsTest, LineIntentCopiesWhateverItIsGiven) {
    LineToClipboardIntent copy;
    copy.ln = "12 + 3";
    copy.pos = 0;
    EXPECT_EQ(copy.Perform(), "12 + 3");
    EXPECT_EQ(pasteboard->String(), "12 + 3");
    EXPECT_EQ(*Marker(kCopiedToClipboard)->AsInteger(), 0);

    LineToClipboardIntent clear;  // no line: the pasteboard is emptied
    clear.pos = 4;
    EXPECT_EQ(clear.Perform(), "");
    // An emptied pasteboard holds no string at all, unlike one that was given an empty line.
    EXPECT_EQ(pasteboard->String(), std::nullopt);

    LineToClipboardIntent noPos;  // no position: the marker goes at once
    noPos.ln = "x";
    noPos.Perform();
    // The clock has not moved since the runs above, so this run cleared the marker and not a
    // timer.
    EXPECT_FALSE(Marker(kCopiedToClipboard));
}

TEST_F(ClipboardIntentsTest, WithoutTheSuiteTheMemoryIntentDoesNothingAndTheLineIntentStillCopies) {
    // A file where the group folder should be: the suite cannot be opened.
    fs::remove_all(tmp.path() / "data");
    fs::create_directories(tmp.path() / "data");
    std::ofstream(tmp.path() / "data" / std::string(kAppGroup)).put('x');
    // Confirms that the plain file really blocks the suite; without that the checks below would
    // prove nothing.
    ASSERT_EQ(Suite(), nullptr);

    pasteboard->SetString("kept");
    // The memory intent has to read its lines from the suite, so it leaves the pasteboard alone.
    // The line intent carries its own text and needs the suite only for the marker.
    MemToClipboardIntent mem;
    mem.memPos = 0;
    EXPECT_EQ(mem.Perform(), "");
    EXPECT_EQ(pasteboard->String(), "kept");

    LineToClipboardIntent line;
    line.ln = "5";
    line.pos = 0;
    EXPECT_EQ(line.Perform(), "5");
    EXPECT_EQ(pasteboard->String(), "5");
    WidgetCenter::ReloadAllTimelines();  // no folder: no error
}

// Uses no fixture, because the descriptions are read without performing anything. The placeholders
// in a summary, such as ${memPos}, must match parameter names exactly.
TEST(ClipboardIntentDescriptions, CarryTheirTextsAndParameters) {
    const auto& mem = MemToClipboardIntent::Description();
    EXPECT_EQ(mem.title, "Copy memory item to clipboard");
    ASSERT_EQ(mem.parameters.size(), 1u);
    EXPECT_EQ(mem.parameters[0].name, "memPos");
    EXPECT_EQ(mem.parameters[0].title, "Memory position");
    EXPECT_EQ(mem.parameters[0].type, wk::IntentParameter::Type::kInteger);
    EXPECT_EQ(mem.parameters[0].control, wk::IntentParameter::Control::kStepper);
    EXPECT_EQ(mem.summary, "Copy memory item at position ${memPos} to clipboard.");

    const auto& line = LineToClipboardIntent::Description();
    EXPECT_EQ(line.title, "Copy tape line to clipboard");
    ASSERT_EQ(line.parameters.size(), 2u);
    EXPECT_EQ(line.parameters[0].title, "Line");
    EXPECT_EQ(line.parameters[0].type, wk::IntentParameter::Type::kText);
    EXPECT_EQ(line.parameters[1].title, "Line position");
    EXPECT_EQ(line.parameters[1].control, wk::IntentParameter::Control::kStepper);
    EXPECT_EQ(line.summary, "Copy line ${ln} at position ${pos} from display to clipboard.");
}

}  // namespace
}  // namespace shared

/*
 * Checks that choosing an alternate icon writes, removes or leaves alone a desktop entry under a
 * temporary home, and that the window's icon and the next launch follow the choice. A test
 * launches a headless host, asks for the change through SetIcon, which runs one loop turn to get
 * the completion, and then reads the entry back from disk. A log sink gathers what is logged on
 * the way.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Paths.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/AlternateIcon.h"
#include "platform/ui/Application.h"
#include "tests/platform/core/TempDir.h"

namespace {

namespace fs = std::filesystem;
using core::testing::ScopedEnv;
using core::testing::TempDir;

std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class AlternateIconTest : public ::testing::Test {
  protected:
    AlternateIconTest() {
        core::Log::SetSink(
            [this](core::Log::Level, std::string_view line) { warnings.emplace_back(line); });
    }
    // The sink holds this fixture and must go first: warnings is destroyed before host, so a line
    // logged while the host is torn down would otherwise be added to a dead vector.
    ~AlternateIconTest() override { core::Log::SetSink(nullptr); }
    fs::path Entry() { return tmp.path() / "data/applications/tallivo.desktop"; }
    void Launch() {
        host = std::make_unique<host::HeadlessHost>(host::HostOptions::Sized({300, 300}));
        host->Launch(nullptr);
    }
    // Runs the change and returns the completion's error.
    std::optional<std::string> SetIcon(std::optional<std::string> name) {
        // The outer optional is empty until the completion runs; the inner one holds its error, or
        // nothing on success.
        std::optional<std::optional<std::string>> result;
        ui::Application::Shared()->SetAlternateIconName(
            name, [&](std::optional<std::string> e) { result = e; });
        EXPECT_FALSE(result);  // later, on the main queue
        host->RunTurn();
        EXPECT_TRUE(result);
        // A completion that never ran comes back as an error, so a caller that expects success
        // fails as well.
        return result ? *result : std::optional<std::string>("no completion");
    }
    TempDir tmp;
    // Needs tmp's path, so it follows tmp; it precedes host, so the host is gone before the
    // variable's scope ends.
    ScopedEnv home{"TALLIVO_HOME", tmp.path().string()};
    std::unique_ptr<host::HeadlessHost> host;
    // Holds lines of every level the sink receives, since the sink ignores the level.
    std::vector<std::string> warnings;
};

TEST_F(AlternateIconTest, EveryStartingFileAndNameGivesTheRightResult) {
    // Start is what lies at the entry's path before the change: nothing, an entry the application
    // wrote itself, or a file it did not write. Result is what the change should make of it.
    enum class Start { kNone, kOurs, kUsers };
    enum class Result { kWritten, kRemoved, kLeftAlone, kNothing };
    struct Case {
        Start start;
        std::optional<std::string> name;
        Result result;
        bool error;
    };
    const std::string users = "[Desktop Entry]\nName=Mine\nIcon=mine\n";
    // Three starts by three names. No name removes our own entry and is no error where there is
    // none; an unknown name is an error and changes nothing on disk; a user's file is refused
    // whatever the name.
    std::vector<Case> cases = {
        {Start::kNone, "ocean", Result::kWritten, false},
        {Start::kNone, std::nullopt, Result::kNothing, false},
        {Start::kNone, "missing", Result::kNothing, true},
        {Start::kOurs, "ocean", Result::kWritten, false},
        {Start::kOurs, std::nullopt, Result::kRemoved, false},
        {Start::kOurs, "missing", Result::kLeftAlone, true},
        {Start::kUsers, "ocean", Result::kLeftAlone, true},
        {Start::kUsers, std::nullopt, Result::kLeftAlone, true},
        {Start::kUsers, "missing", Result::kLeftAlone, true},
    };
    Launch();
    auto own = host->WindowIconPath();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->filename(), "tallivo.svg");
    // One launch serves all the cases and only the file is reset between them, so the application
    // may still carry an earlier case's icon. The kLeftAlone and kNothing cases therefore compare
    // the file alone.
    for (const auto& c : cases) {
        std::error_code ec;
        fs::remove(Entry(), ec);
        if (c.start == Start::kOurs) {
            // Not a name from the table, so finding ocean in the file afterwards proves that it
            // was rewritten.
            ASSERT_FALSE(SetIcon("graphite"));
        }
        if (c.start == Start::kUsers) {
            fs::create_directories(Entry().parent_path());
            // The unnamed stream closes at the end of this statement, so the text is on disk
            // before it is read below.
            std::ofstream(Entry()) << users;
        }
        std::string before = fs::exists(Entry()) ? Read(Entry()) : "";
        // Cleared after the start is set up, so the count below covers this one change.
        warnings.clear();
        auto error = SetIcon(c.name);
        EXPECT_EQ(error.has_value(), c.error) << (c.name ? *c.name : "none");
        switch (c.result) {
            case Result::kWritten: {
                std::string text = Read(Entry());
                EXPECT_NE(text.find("X-Tallivo-Alternate-Icon=ocean\n"), std::string::npos);
                EXPECT_NE(text.find("TryExec=tallivo\n"), std::string::npos);
                EXPECT_NE(text.find("icons/ocean.svg\n"), std::string::npos);
                EXPECT_EQ(text.find("Icon=tallivo\n"), std::string::npos);
                // The %u matters: the search is for a substring, and without it the TryExec line
                // would match too.
                EXPECT_NE(text.find("Exec=tallivo %u\n"), std::string::npos);
                EXPECT_EQ(ui::Application::Shared()->AlternateIconName(), "ocean");
                EXPECT_EQ(host->WindowIconPath()->filename(), "ocean.svg");
                break;
            }
            case Result::kRemoved:
                EXPECT_FALSE(fs::exists(Entry()));
                EXPECT_FALSE(ui::Application::Shared()->AlternateIconName());
                EXPECT_EQ(host->WindowIconPath()->filename(), "tallivo.svg");
                break;
            case Result::kLeftAlone:
                EXPECT_EQ(Read(Entry()), before);
                break;
            case Result::kNothing:
                EXPECT_FALSE(fs::exists(Entry()));
                break;
        }
        if (c.start == Start::kUsers) {
            // With no name the comparison is false, so one line is expected, as for ocean; the
            // unknown name fails without logging.
            EXPECT_EQ(warnings.size(), c.name == "missing" ? 0u : 1u);
        }
    }
}

TEST_F(AlternateIconTest, ALaunchStartsWithTheRecordedIcon) {
    Launch();
    ASSERT_FALSE(SetIcon("ocean"));
    // The old host must be gone first: Launch alone would build the new one while the old still
    // lives, as the assignment destroys the old one last.
    host.reset();
    Launch();
    EXPECT_EQ(host->WindowIconPath()->filename(), "ocean.svg");
}

TEST_F(AlternateIconTest, NamesThatCouldReachOutsideTheIconsAreRefused) {
    // Names that climb out of a directory, enter another or begin a new line in the entry, and an
    // empty or space-led one, all give no icon file. This check needs no launch.
    for (const char* bad : {"../tallivo", "a/b", "ocean\nExec=evil", "", " ocean"})
        EXPECT_FALSE(ui::AlternateIcon::IconFile(bad)) << bad;
    Launch();
    EXPECT_TRUE(SetIcon("ocean\nExec=evil"));
    EXPECT_FALSE(fs::exists(Entry()));
}

}  // namespace

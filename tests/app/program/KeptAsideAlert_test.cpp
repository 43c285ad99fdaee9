// The start alert: every file kept aside at start is told of in one alert, with where it went and
// how many notes came back from a kept page store.
#include "app/program/KeptAsideAlert.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "app/engine/Calculator.h"
#include "app/engine/StateDamage.h"
#include "app/program/AppState.h"
#include "app/scribble/CalculatorModel.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/KeptAside.h"
#include "platform/core/Localization.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "tests/app/AppFixture.h"
#include "tests/app/scribble/InkStore.h"

namespace {

namespace fs = std::filesystem;

class KeptAsideAlertTest : public apptest::AppFixture {
  protected:
    // The alerts presented over the main screen, bottom to top.
    std::vector<std::shared_ptr<ui::AlertController>> Alerts() {
        std::vector<std::shared_ptr<ui::AlertController>> out;
        for (auto c = Screen().PresentedViewController(); c; c = c->PresentedViewController()) {
            if (auto alert = std::dynamic_pointer_cast<ui::AlertController>(c))
                out.push_back(alert);
        }
        return out;
    }
};

TEST_F(KeptAsideAlertTest, EverythingKeptAsideAtStartIsToldInOneAlert) {
    auto store = scribble::CalculatorModel::DefaultPath();
    ASSERT_TRUE(store);
    fs::create_directories(store->parent_path());
    scribble::testing::MakeInkStore(*store, 5);
    scribble::testing::ZeroPageType(
        *store, scribble::testing::TablePages(*store, "ScribblePadPage_drawing", "leaf").front());
    auto state = program::AppState::Location();
    ASSERT_TRUE(state);
    fs::create_directories(state->parent_path());
    ASSERT_EQ(::mkfifo(state->c_str(), 0600), 0);
    core::KeptAside::Take();

    Launch();
    Run("wait 0.5");
    auto alerts = Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->Title(), "Some Files Could Not Be Read");
    const std::string& message = alerts[0]->Message();
    std::vector<fs::path> kept;
    for (const fs::path& dir : {store->parent_path(), state->parent_path()}) {
        for (auto& e : fs::directory_iterator(dir)) {
            if (e.path().filename().string().find(".broken-") != std::string::npos &&
                e.path().extension() != ".sqlite-wal")
                kept.push_back(e.path());
        }
    }
    ASSERT_EQ(kept.size(), 2u);
    for (const fs::path& k : kept) {
        const std::string name =
            k.filename().string().substr(0, k.filename().string().find(".broken-"));
        EXPECT_NE(message.find("“" + name + "” could not be read. It was kept as " + k.string()),
                  std::string::npos)
            << message;
    }
    // All five came back without their ink (its b-tree page is gone): the alert says so.
    EXPECT_NE(message.find("5 notes were recovered from it: their names only, no ink."),
              std::string::npos)
        << message;

    // Told once: the next start has nothing to tell.
    Run("tap alert.OK");
    Run("wait 0.5");
    EXPECT_TRUE(Alerts().empty());
    Quit();
    SetUp();
    Launch();
    Run("wait 0.5");
    EXPECT_TRUE(Alerts().empty());
}

// Notes that cannot be opened at start (here a FIFO at the store's -shm): the user is told why,
// the file stays as it is, and opening the pad tries again; once it opens, the pad is there.
TEST_F(KeptAsideAlertTest, NotesThatCannotBeOpenedAreToldAndTriedAgainWhenThePadOpens) {
    auto store = scribble::CalculatorModel::DefaultPath();
    ASSERT_TRUE(store);
    fs::create_directories(store->parent_path());
    scribble::testing::MakeInkStore(*store, 5);
    const fs::path shm = store->string() + "-shm";
    ASSERT_EQ(::mkfifo(shm.c_str(), 0600), 0);
    const std::string before = core::AtomicFile::Read(*store).value_or("<missing>");
    core::KeptAside::Take();

    Launch();
    Run("wait 0.5");
    auto alerts = Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->Title(), "The Scribble Pad Is Unavailable");
    EXPECT_NE(alerts[0]->Message().find("disk I/O error"), std::string::npos)
        << alerts[0]->Message();
    EXPECT_NE(alerts[0]->Message().find("the pad tries again the next time you open it"),
              std::string::npos)
        << alerts[0]->Message();
    Run("tap alert.OK");
    Run("wait 0.5");

    // Still not: told again, the pad stays closed.
    RunAll({"tap topbar.layout", "wait 0.5", "tap layoutmenu.scribblepad", "wait 1"});
    alerts = Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->Title(), "The Scribble Pad Is Unavailable");
    Run("tap alert.OK");
    Run("wait 0.5");
    EXPECT_FALSE(Find("scribblepad.counter"));
    EXPECT_EQ(core::AtomicFile::Read(*store).value_or("<missing>"), before);

    // The FIFO gone, the next opening finds the notes.
    fs::remove(shm);
    RunAll({"tap topbar.layout", "wait 0.5", "tap layoutmenu.scribblepad", "wait 1"});
    CloseScribblePadTutorial();
    EXPECT_TRUE(Alerts().empty());
    auto counter = std::dynamic_pointer_cast<ui::Button>(Find("scribblepad.counter"));
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->CurrentTitle(), "1 of 5");
    EXPECT_GT(FrameOf("scribblepad.canvas").Width(), 100);
}

// What came back of the notes of a kept store, in one sentence.
TEST(KeptAsideAlertText, TheRecoveredNotesSayWhatCameBackOfThem) {
    struct Case {
        int64_t notes, named, inked, whole;
        const char* text;
    } cases[] = {
        // clang-format off
        {0, 0, 0, 0, "No note could be recovered from it."},
        {5, 5, 5, 5, "5 notes were recovered from it, with their names and ink."},
        {1, 1, 1, 1, "1 note was recovered from it, with its name and ink."},
        {5, 5, 0, 0, "5 notes were recovered from it: their names only, no ink."},
        {1, 1, 0, 0, "1 note was recovered from it: its name only, no ink."},
        {5, 0, 5, 0, "5 notes were recovered from it: their ink only, no names."},
        {2, 0, 0, 0, "2 notes were recovered from it, without names or ink."},
        {6, 5, 5, 4, "6 notes were recovered from it: 4 with name and ink, 1 with the name only, 1 with the ink only."},
        {5, 3, 2, 2, "5 notes were recovered from it: 2 with name and ink, 1 with the name only, 2 without name or ink."},
        // clang-format on
    };
    core::Localization::OverrideLanguage("en");
    for (const Case& c : cases) {
        EXPECT_EQ(program::KeptAsideAlert::RecoveredNotes(c.notes, c.named, c.inked, c.whole),
                  c.text);
    }
    core::Localization::OverrideLanguage("de");
    EXPECT_EQ(program::KeptAsideAlert::RecoveredNotes(5, 5, 0, 0),
              "5 Notizen wurden daraus wiederhergestellt: nur ihre Namen, keine Tinte.");
    EXPECT_EQ(program::KeptAsideAlert::RecoveredNotes(6, 5, 5, 4),
              "6 Notizen wurden daraus wiederhergestellt: 4 mit Name und Tinte, 1 nur mit Name, "
              "1 nur mit Tinte.");
    core::Localization::OverrideLanguage(std::nullopt);
}

// What a state file restored in part left out, in one sentence after the first.
TEST(KeptAsideAlertText, APartlyRestoredStateFileSaysWhatWasLeftOut) {
    struct Case {
        engine::StateDamage damage;
        const char* text;
        const char* german;
    } cases[] = {
        {{1}, "Left out: 1 line of the tape.", "Ausgelassen: 1 Zeile des Rechenstreifens."},
        {{3, false, true, true},
         "Left out: 3 lines of the tape, the memory, the calculation under way.",
         "Ausgelassen: 3 Zeilen des Rechenstreifens, der Speicher, die laufende Rechnung."},
        {{0, true, false, false, true},
         "Left out: the tape, the display.",
         "Ausgelassen: der Rechenstreifen, die Anzeige."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(program::KeptAsideAlert::PartlyRestored(c.damage),
                  std::string("Everything that could be read was carried over. ") + c.text);
        core::Localization::OverrideLanguage("de");
        EXPECT_EQ(program::KeptAsideAlert::PartlyRestored(c.damage),
                  std::string("Alles Lesbare wurde übernommen. ") + c.german);
        core::Localization::OverrideLanguage(std::nullopt);
    }
    // A file not as written that lost none of those parts (its tape's form not named).
    EXPECT_EQ(program::KeptAsideAlert::PartlyRestored({.other = true}),
              "Everything that could be read was carried over.");
}

// A state file of which one tape line does not decode: the other lines come back, the file as it
// was is kept aside, and the alert says so and what was left out, once.
TEST_F(KeptAsideAlertTest, ATapeLineLeftOutIsToldOnce) {
    core::KeptAside::Take();
    Launch();
    Run("type 12+3=");
    Run("type 4*5=");
    Quit();
    auto state = program::AppState::Location();
    ASSERT_TRUE(state);
    nlohmann::json file = nlohmann::json::parse(std::ifstream(*state));
    const size_t lines = file["history"]["lines"].size();
    ASSERT_GE(lines, 2u);
    file["history"]["lines"][0][1] = {{"Hl", 1}};
    std::ofstream(*state, std::ios::trunc) << file.dump();

    SetUp();
    Launch();
    Run("wait 0.5");
    EXPECT_EQ(Context().calculator->History.History.size(), lines - 1);
    EXPECT_EQ(Display(), "20");
    auto alerts = Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->Title(), "A File Could Not Be Read");
    EXPECT_NE(alerts[0]->Message().find(
                  "Everything that could be read was carried over. Left out: 1 line of the tape."),
              std::string::npos)
        << alerts[0]->Message();
    Run("tap alert.OK");
    Quit();
    SetUp();
    Launch();
    Run("wait 0.5");
    EXPECT_TRUE(Alerts().empty());
    EXPECT_EQ(Context().calculator->History.History.size(), lines - 1);
}

}  // namespace

/*
 * Checks the round trip of the program's state: calculator and layout are encoded into one JSON
 * file, read back, and copied in part to the defaults the widget reads. A run loads twice: once
 * with no calculator registered, which sets the pending page position and leaves everything else
 * in place, then with one, which restores engine and layout and moves a file it cannot fully read
 * aside. Saves go through an atomic write, at once or delayed on another thread. Home folder, log
 * sink, pending page, locale, main queue clock and the list of kept files are shared by the whole
 * process, so the tests set them up and clear them. The last part runs the whole application and
 * watches the alerts of a failing save.
 */
#include "app/program/AppState.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <algorithm>
#include <clocale>
#include <fstream>
#include <sstream>

#include "app/engine/Calculator.h"
#include "app/engine/StateDamage.h"
#include "app/program/KeptAsideAlert.h"
#include "app/scribble/PendingPagePosition.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/KeptAside.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Paths.h"
#include "platform/core/RealClock.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/VirtualClock.h"
#include "platform/ui/AlertController.h"
#include "shared/AppGroup.h"
#include "shared/HistoryLinesPlist.h"
#include "shared/WidgetCenter.h"
#include "tests/app/AppFixture.h"
#include "tests/platform/core/FifoWatchdog.h"
#include "tests/platform/core/TempDir.h"

namespace program {
namespace {

namespace fs = std::filesystem;
using core::testing::ScopedEnv;
using core::testing::TempDir;
using engine::Calculator;

// The layout's half of the file, as a plain record of what happened to it.
struct FakeLayout {
    nlohmann::json choices = {{"varCalc", "noScience"}, {"varTape", "left"}};
    // Stays empty until the restore hook runs, which tells a hook never called from one called
    // with an empty object.
    std::optional<nlohmann::json> restored;
    int firstStarts = 0;

    // The three hooks write the layout's keys, read them back and handle a first start. They
    // capture this, so the record must outlive the AppState holding them and stay at its address;
    // assigning a new FakeLayout over it is fine.
    AppState::LayoutCodec Codec() {
        // Merges into the object and leaves the keys already there alone, since engine and layout
        // share one top level.
        return {[this](nlohmann::json& top) { top.update(choices); },
                [this](const nlohmann::json& top) { restored = top; }, [this] { ++firstStarts; }};
    }
};

// A missing file and an empty one both give an empty string, so a test that depends on the file
// being there has to check that separately.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The calculator in its saved form, used as its value for comparison: two calculators count as
// equal when they would write the same records.
nlohmann::json Records(const Calculator& calc) {
    nlohmann::json top = nlohmann::json::object();
    calc.Save(top);
    return top;
}

// Fills each part of the state with something that differs from a new calculator: radians, memory,
// tape lines with a separator, and a calculation under way. The last script stops inside two open
// parentheses without "=", so the stack has pending work to save.
void Drive(Calculator& calc) {
    calc.RunScript({"_CE", "_rad", "_5", "_m+", "_2", "_m+", "_7", "_m+", "_1", "_2", "times", "(",
                    "_3", "plus", "_4", "="});
    calc.History.AddSeparator();
    calc.RunScript({"_9", "plus", "(", "_2", "plus", "(", "_1", "_6", "sqrt", "sqr"});
}

// The order of the members matters. The home variable is built from the temporary folder's path,
// and the AppState, declared last, is destroyed first, while the layout its hooks point to still
// exists.
struct AppStateTest : ::testing::Test {
    TempDir tmp;
    ScopedEnv home{"TALLIVO_HOME", tmp.path().string()};
    FakeLayout layout;
    std::vector<std::string> warnings;
    core::Log::Sink previousSink;

    AppStateTest() {
        // A global that outlives the test, so it is zeroed before and after; otherwise one test's
        // page would show up in the next.
        scribble::PendingPagePosition = 0;
        Fresh();
        // Keeps warnings only, so the tests can count them without being disturbed by lines of
        // other levels.
        previousSink = core::Log::SetSink([this](core::Log::Level level, std::string_view line) {
            if (level == core::Log::Level::kWarning) warnings.emplace_back(line);
        });
    }
    ~AppStateTest() override {
        // The sink captures this fixture and has to be out of the log before the list it appends
        // to is gone.
        core::Log::SetSink(previousSink);
        scribble::PendingPagePosition = 0;
    }

    // The state of a new run, with the layout's codec registered as the app delegate does.
    void Fresh() {
        // Replaces the whole AppState, so nothing the old one remembered of the file can help the
        // next load. Tests register their calculator again afterwards.
        live.emplace();
        live->SetLayoutCodec(layout.Codec());
    }
    AppState& State() { return *live; }
    std::optional<AppState> live;

    fs::path File() { return *AppState::Location(); }
    // A failed ASSERT leaves only this helper; the test goes on, marked as failed. Several tests
    // call it just after deleting the state folder, so they count on the atomic write to create
    // it.
    void Write(const std::string& text) { ASSERT_TRUE(core::AtomicFile::Write(File(), text)); }
    // Finds kept files by the ".broken-" in their names. The iterator throws when the folder does
    // not exist, so it has to be there by the time this is called.
    std::vector<fs::path> KeptAside() {
        std::vector<fs::path> kept;
        for (const auto& e : fs::directory_iterator(File().parent_path())) {
            if (e.path().filename().string().find(".broken-") != std::string::npos)
                kept.push_back(e.path());
        }
        return kept;
    }
};

TEST_F(AppStateTest, WritesElevenKeysCompactly) {
    Calculator calc;
    State().RegisterCalculator(&calc);
    // All five layout choices are set, which with display, history, memory, mode, stack and
    // scribblePagPage makes the eleven keys expected below.
    layout.choices = {{"varCalc", "withScience"},
                      {"varTape", "above"},
                      {"posTape", "right"},
                      {"scribblePad", "open"},
                      {"scribblePadPos", "right"}};
    State().Save();
    const std::string text = ReadFile(File());
    EXPECT_EQ(text.find('\n'), std::string::npos);
    const nlohmann::json top = nlohmann::json::parse(text);
    std::vector<std::string> keys;
    for (const auto& [key, value] : top.items()) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"display", "history", "memory", "mode", "posTape",
                                              "scribblePad", "scribblePadPos", "scribblePagPage",
                                              "stack", "varCalc", "varTape"}));
    // Without page hooks the key is still written, as null, so the set of keys does not depend on
    // whether a page exists.
    EXPECT_TRUE(top["scribblePagPage"].is_null());
    EXPECT_EQ(top["mode"], "deg");

    bool pageSaved = false;
    // The first hook supplies the page position for the file, the second saves the page itself.
    State().SetPageHooks({[] { return int64_t{4}; }, [&] { pageSaved = true; }});
    State().Save();
    EXPECT_EQ(nlohmann::json::parse(ReadFile(File()))["scribblePagPage"], 4);
    EXPECT_TRUE(pageSaved);
}

TEST_F(AppStateTest, RoundTripRestoresEngineAndLayoutInAnyLocale) {
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        // setlocale returns null for a locale that is not installed; that round is then skipped,
        // not failed.
        if (!std::setlocale(LC_ALL, locale)) continue;
        Calculator calc;
        Drive(calc);
        State().RegisterCalculator(&calc);
        State().Save();
        // The file was written under the loop's locale and is read under "C". A decimal comma that
        // slipped in while writing under de_DE would therefore show up as a difference.
        std::setlocale(LC_ALL, "C");

        Calculator fresh;
        State().RegisterCalculator(&fresh);
        // Emptied in each round, so that the check below sees this load and not the one before.
        layout.restored.reset();
        State().Load();
        EXPECT_EQ(Records(fresh), Records(calc)) << locale;
        EXPECT_EQ(fresh.Mode, Calculator::AngleMode::kRad);
        ASSERT_TRUE(layout.restored.has_value());
        EXPECT_EQ((*layout.restored)["varTape"], "left");
        EXPECT_TRUE(KeptAside().empty());
    }
    std::setlocale(LC_ALL, "C");
}

TEST_F(AppStateTest, FilesThatDoNotLoad) {
    Calculator source;
    Drive(source);
    State().RegisterCalculator(&source);
    State().Save();
    const std::string good = ReadFile(File());
    // Starts over with an AppState that has neither saved nor read the good file.
    Fresh();

    struct Case {
        std::optional<std::string> text;  // nullopt: no file
        bool firstStart;
        bool keptAside;
    };
    // The last truncated text lacks just the closing brace, the smallest cut that stops it
    // parsing. "[1,2]" is the odd one: it parses but is no object, so it is kept aside without
    // counting as a first start.
    const std::vector<Case> cases = {
        {std::nullopt, true, false},
        {"not json", true, true},
        {good.substr(0, 1), true, true},
        {good.substr(0, good.size() / 2), true, true},
        {good.substr(0, good.size() - 1), true, true},
        {"[1,2]", false, true},
    };
    for (const Case& c : cases) {
        fs::remove_all(File().parent_path());
        warnings.clear();
        layout = FakeLayout{};
        State().SetLayoutCodec(layout.Codec());
        if (c.text) Write(*c.text);

        State().RegisterCalculator(nullptr);  // the launch-time read keeps everything in place
        State().Load();
        EXPECT_TRUE(KeptAside().empty());

        Calculator calc;
        // Gives the calculator an entry of its own, so that a load that resets it or half restores
        // it is noticed.
        calc.RunScript({"_4", "_2"});
        const nlohmann::json before = Records(calc);
        State().RegisterCalculator(&calc);
        // Set back to zero so that only the full load is counted, not the launch-time read before
        // it.
        layout.firstStarts = 0;
        State().Load();
        const std::string label = c.text ? c.text->substr(0, 20) : "no file";
        EXPECT_EQ(layout.firstStarts, c.firstStart ? 1 : 0) << label;
        EXPECT_FALSE(layout.restored.has_value()) << label;
        EXPECT_EQ(Records(calc), before) << label;
        const std::vector<fs::path> kept = KeptAside();
        ASSERT_EQ(kept.size(), c.keptAside ? 1u : 0u) << label;
        if (!c.keptAside) continue;
        EXPECT_EQ(ReadFile(kept[0]), *c.text);
        // One warning for two loads: the launch-time read says nothing about the broken file, and
        // the full load reports it once.
        ASSERT_EQ(warnings.size(), 1u) << label;
        EXPECT_NE(warnings[0].find("kept aside as"), std::string::npos);

        State().Save();  // a fresh file; the kept one stays as it was
        EXPECT_TRUE(nlohmann::json::parse(ReadFile(File())).is_object());
        EXPECT_EQ(ReadFile(kept[0]), *c.text);
    }
}

// A file that parses but of which a part does not decode is treated like one that does not parse,
// except that everything that decodes is restored: a tape line that does not decode is left out,
// not the tape. The file as it was is kept aside, and the user is told what was left out.
TEST_F(AppStateTest, PartsThatDoNotDecodeAreLeftOutAndTheFileKeptAside) {
    Calculator source;
    Drive(source);
    State().RegisterCalculator(&source);
    State().Save();
    const nlohmann::json good = nlohmann::json::parse(ReadFile(File()));
    const size_t lines = source.History.History.size();
    ASSERT_GE(lines, 3u);
    // A file of the first form, as written before the tape's format had a number.
    const char* resources = std::getenv("TALLIVO_RESOURCES");
    // The fixture lies beside the resources folder, hence the parent path. Without the variable
    // the path is relative to the working directory, and if nothing is found there the parser
    // throws on the empty text.
    const nlohmann::json firstForm =
        nlohmann::json::parse(ReadFile(fs::path(resources ? resources : "").parent_path() /
                                       "tests/fixtures/state/calc_state.json"));
    // The first form keeps its lines as objects under history.history; the compact one keeps them
    // as arrays under history.lines.
    const size_t firstFormLines = firstForm["history"]["history"].size();
    Fresh();

    struct Case {
        const char* name;
        nlohmann::json file;
        std::function<void(nlohmann::json&)> damage;
        size_t linesLeft;
        std::string told;      // the sentence on what was left out
        std::string raw = {};  // spelled in the file where the damage wrote the text "@@"
    };
    const std::string line1 = "Left out: 1 line of the tape.";
    // The brackets balance, so the text is well-formed JSON and its depth is the one thing wrong
    // with it.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    const std::vector<Case> cases = {
        {"a token", good,
         [](nlohmann::json& j) {
             j["history"]["lines"][0][1] = {{"Hl", 1}};
         },
         lines - 1, line1},
        {"two lines", good,
         [](nlohmann::json& j) {
             // Two different kinds of damage, a bad first element and a line that is no array at
             // all, have to add up to one count in the message.
             j["history"]["lines"][0][0] = "zz";
             j["history"]["lines"][2] = 5;
         },
         lines - 2, "Left out: 2 lines of the tape."},
        {"first form", firstForm,
         [](nlohmann::json& j) {
             // json::array keeps subitems an array with one object in it, so the container is
             // right and just the item inside does not decode.
             j["history"]["history"][0]["subitems"] = nlohmann::json::array({{{"Hl", 1}}});
         },
         firstFormLines - 1, line1},
        {"a huge number", firstForm,
         [](nlohmann::json& j) {
             // The number is a JSON string, so the file itself parses and the line fails later,
             // when the text is turned into a number.
             j["history"]["history"][0]["subitems"][0]["Value"] =
                 std::string(100000, '9') + "p99999999999";
         },
         firstFormLines - 1, line1},
        {"the tape", good, [](nlohmann::json& j) { j["history"]["lines"] = 5; }, 0,
         "Left out: the tape."},
        {"the memory", good, [](nlohmann::json& j) { j["memory"]["memData"][1] = "x"; }, lines,
         "Left out: the memory."},
        {"the display", good, [](nlohmann::json& j) { j["display"]["lastResultNumber"] = 5; },
         lines, "Left out: the display."},
        {"the stack", good, [](nlohmann::json& j) { j["stack"]["stack"] = "x"; }, lines,
         "Left out: the calculation under way."},
        {"several", good,
         [](nlohmann::json& j) {
             // Damages the tape and the memory together: the message lists both in one sentence,
             // and the undamaged display must still be restored.
             j["history"]["lines"][1][1][0] = 7;
             j["memory"] = 3;
         },
         lines - 1, "Left out: 1 line of the tape, the memory."},
        // Written by this code, a record holds each of its members.
        {"no format", good, [](nlohmann::json& j) { j["history"].erase("format"); }, lines, ""},
        {"no pending entry", good, [](nlohmann::json& j) { j["history"].erase("lastOp"); }, lines,
         "Left out: the calculation under way."},
        // Values the JSON library refuses the whole file for.
        {"a number beyond the double range", good,
         [](nlohmann::json& j) { j["history"]["lines"][1][1] = "@@"; }, lines - 1, line1,
         "[48,1e400]"},
        {"an integer of 400 digits", good,
         [](nlohmann::json& j) { j["history"]["lines"][0][1][0] = "@@"; }, lines - 1, line1,
         std::string(400, '9')},
        {"nesting 200,000 deep in a line", good,
         [](nlohmann::json& j) { j["history"]["lines"][2][1] = "@@"; }, lines - 1, line1, deep},
        {"a number beyond the double range in the memory", good,
         [](nlohmann::json& j) { j["memory"]["memData"][0] = "@@"; }, lines,
         "Left out: the memory.", "-1e400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(File().parent_path());
        warnings.clear();
        // Empties the process-wide list of kept files, so that the entry taken further down
        // belongs to this case.
        core::KeptAside::Take();
        nlohmann::json file = c.file;
        c.damage(file);
        std::string text = file.dump();
        // Replaces four characters, the two of the marker and both its quotes, so the raw text
        // stands in the file as a bare value: "@@" in quotes becomes [48,1e400], an array and not
        // a string. A json object could not hold such values, so they are put in after dump().
        if (!c.raw.empty()) text.replace(text.find("\"@@\""), 4, c.raw);
        Write(text);

        Fresh();
        State().RegisterCalculator(nullptr);
        State().Load();
        Calculator calc;
        // The line counts expected are those of the file, so the tape must not be trimmed while
        // loading. The limit therefore has to be set before Load, and the same way on each
        // calculator compared.
        calc.History.SetZeroLevelLimit(0);
        State().RegisterCalculator(&calc);
        layout.restored.reset();
        State().Load();
        EXPECT_EQ(calc.History.History.size(), c.linesLeft);
        EXPECT_TRUE(layout.restored.has_value());
        // The parts not named stay as they were.
        Calculator whole;
        whole.History.SetZeroLevelLimit(0);
        // Restores the undamaged JSON directly; the damage was done to a copy, so c.file still
        // holds the right values.
        whole.Restore(c.file);
        for (const char* part : {"memory", "display"}) {
            // A part named in the message is skipped. In the case "the memory" just the display is
            // compared; where a tape line alone is lost, both are.
            if (c.told.find(std::string("the ") + part) == std::string::npos) {
                EXPECT_EQ(Records(calc)[part], Records(whole)[part]) << part;
            }
        }
        const std::vector<fs::path> kept = KeptAside();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(ReadFile(kept[0]), text);
        // The file is moved, not copied: until the next save nothing stands in its place.
        EXPECT_FALSE(fs::exists(File()));
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("partly unreadable; kept aside as"), std::string::npos);
        // Told once, at the next alert: where the file went and what was left out.
        const std::vector<core::KeptAside::Entry> told = core::KeptAside::Take();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].kept, kept[0]);
        // The case "no format" has no sentence of its own: all its lines are restored and the
        // detail ends after the first sentence, yet the file is kept aside like the others.
        EXPECT_EQ(told[0].detail, "Everything that could be read was carried over." +
                                      (c.told.empty() ? "" : " " + c.told));

        // The next save writes what was restored, which loads whole.
        State().Save();
        Fresh();
        Calculator again;
        again.History.SetZeroLevelLimit(0);
        State().RegisterCalculator(&again);
        State().Load();
        EXPECT_EQ(Records(again), Records(calc));
        // Still the one file from before: what the save wrote loads without being kept aside in
        // its turn.
        EXPECT_EQ(KeptAside().size(), 1u);
        EXPECT_TRUE(core::KeptAside::Take().empty());
    }
}

// The first write over a file of the older form (the tape's lines as objects) keeps that file,
// byte for byte, beside the new one, once: an earlier version reads no tape from the compact
// form and would write over it.
TEST_F(AppStateTest, AFileOfTheOlderFormIsKeptWhenFirstReplaced) {
    const char* resources = std::getenv("TALLIVO_RESOURCES");
    const std::string older = ReadFile(fs::path(resources ? resources : "").parent_path() /
                                       "tests/fixtures/state/calc_state.json");
    // ReadFile gives an empty string for a missing fixture, and comparing empty with empty further
    // down would prove nothing.
    ASSERT_GT(older.size(), 1000u);
    const fs::path kept = File().parent_path() / AppState::kOlderFormName;
    // Matches by prefix, so copies with a number after the name are found too and a second copy
    // cannot go unnoticed.
    auto olderFiles = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(File().parent_path())) {
            const std::string name = e.path().filename().string();
            if (name.rfind(AppState::kOlderFormName, 0) == 0) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    // A new run: the launch-time read, then the full one.
    auto run = [&](Calculator& calc) {
        Fresh();
        State().RegisterCalculator(nullptr);
        State().Load();
        calc.History.SetZeroLevelLimit(0);
        State().RegisterCalculator(&calc);
        State().Load();
    };
    // The save at quit, with nothing changed, or the one after a calculation.
    for (bool soon : {false, true}) {
        SCOPED_TRACE(soon ? "after a calculation" : "at quit");
        fs::remove_all(File().parent_path());
        Write(older);
        Calculator calc;
        run(calc);
        // Makes sure that the older form was really read, since an empty tape would pass many of
        // the checks below.
        ASSERT_GE(calc.History.History.size(), 10u);
        // Reading alone makes no copy; it is the first write that does.
        EXPECT_TRUE(olderFiles().empty());
        if (soon) {
            calc.RunScript({"_2", "plus", "_3", "="});
            State().SaveSoon();
            // Called without letting the delay pass, so it has to carry out the waiting save and
            // not merely wait for one already running.
            State().FinishSaves();
        } else {
            State().Save();
        }
        EXPECT_EQ(ReadFile(kept), older);
        EXPECT_EQ(nlohmann::json::parse(ReadFile(File()))["history"]["format"], 2);
        EXPECT_TRUE(KeptAside().empty());
        EXPECT_TRUE(core::KeptAside::Take().empty());
        // Later writes and later runs leave it alone.
        calc.RunScript({"_7", "="});
        State().Save();
        Calculator again;
        run(again);
        EXPECT_EQ(Records(again), Records(calc));
        again.RunScript({"_8", "="});
        State().Save();
        // The exact list, not just the presence of the name: two more saves and another run have
        // added no numbered copy.
        EXPECT_EQ(olderFiles(), std::vector<std::string>{AppState::kOlderFormName});
        EXPECT_EQ(ReadFile(kept), older);
    }
    // A name taken (someone went back to an earlier version and forward again) stays as it was.
    fs::remove_all(File().parent_path());
    Write(older);
    ASSERT_TRUE(core::AtomicFile::Write(kept, "taken"));
    Calculator calc;
    run(calc);
    State().Save();
    EXPECT_EQ(ReadFile(kept), "taken");
    // With the plain name taken, the copy goes to the name with "-1" added, and neither file is
    // lost.
    EXPECT_EQ(ReadFile(kept.string() + "-1"), older);
    // Nothing is kept of a file of the compact form.
    fs::remove_all(File().parent_path());
    Calculator source;
    Drive(source);
    State().RegisterCalculator(&source);
    State().Save();
    Calculator compact;
    // The file now holds the compact form, so the save after this run has nothing older to keep.
    run(compact);
    State().Save();
    EXPECT_TRUE(olderFiles().empty());
    EXPECT_TRUE(warnings.empty());
}

// A FIFO in the state file's place is not waited on: it is kept aside and the start is fresh.
TEST_F(AppStateTest, AFifoInTheFilesPlaceIsKeptAside) {
    fs::create_directories(File().parent_path());
    ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
    Calculator calc;
    State().RegisterCalculator(&calc);
    layout.firstStarts = 0;
    // Opening a FIFO for reading normally blocks until someone opens it for writing, which would
    // hang the start for good; the helper reports whether the load came back without that.
    EXPECT_TRUE(core::testing::RunsWithoutWaitingOn(File(), [&] { State().Load(); }))
        << "the start waited on the FIFO";
    EXPECT_EQ(layout.firstStarts, 1);
    const std::vector<fs::path> kept = KeptAside();
    ASSERT_EQ(kept.size(), 1u);
    // Still a FIFO under its new name, so it was renamed and not read and copied.
    EXPECT_TRUE(fs::is_fifo(kept[0]));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("kept aside as"), std::string::npos);
}

TEST_F(AppStateTest, ObjectsRestoreWhatTheyHold) {
    Calculator calc;
    calc.RunScript({"_rad", "_4", "_2"});
    const nlohmann::json before = Records(calc);
    State().RegisterCalculator(&calc);
    // Holds a layout key and none of the engine's: the layout is restored while the calculator
    // keeps its radians and its entry.
    Write(R"({"varCalc":"noScience"})");
    State().Load();
    nlohmann::json after = Records(calc);
    EXPECT_EQ(after, before);  // no engine key: the calculator as it was
    ASSERT_TRUE(layout.restored.has_value());

    // A mode that is not known and one that is absent both end as degrees, and neither makes the
    // file count as damaged.
    for (const char* mode : {R"({"mode":"grad"})", "{}"}) {
        Calculator fresh;
        State().RegisterCalculator(&fresh);
        Write(mode);
        State().Load();
        EXPECT_EQ(fresh.Mode, Calculator::AngleMode::kDeg) << mode;
    }
    EXPECT_TRUE(KeptAside().empty());
}

TEST_F(AppStateTest, LaunchTimePagePosition) {
    // Only whole numbers that fit 32 bits are taken, negative ones included. 1099511627776 is 2 to
    // the 40th and does not fit, so it gives 0, as do null, the text "3" and 3.5.
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"3", 3}, {"null", 0}, {"\"3\"", 0}, {"3.5", 0}, {"1099511627776", 0}, {"-2", -2},
    };
    for (const auto& [value, expected] : cases) {
        // A value no case expects, so a result of 0 shows that the load wrote it and did not just
        // leave it alone.
        scribble::PendingPagePosition = 99;
        Write(R"({"varCalc":"noScience","scribblePagPage":)" + value + "}");
        State().Load();
        EXPECT_EQ(scribble::PendingPagePosition, expected) << value;
    }
    scribble::PendingPagePosition = 99;
    Write(R"({"varCalc":"noScience"})");
    State().Load();
    EXPECT_EQ(scribble::PendingPagePosition, 0);
    // No calculator is registered in this test, so these reads set the page position and leave the
    // layout's hooks uncalled.
    EXPECT_FALSE(layout.restored.has_value());
    EXPECT_EQ(layout.firstStarts, 0);
}

TEST_F(AppStateTest, TheViewsLoadSeesTheFileAsItIsThen) {
    // The launch reads the file before the calculator exists; the later full load may reuse that
    // read only while the file is unchanged.
    Calculator saved;
    Drive(saved);
    State().RegisterCalculator(&saved);
    State().Save();
    // The first round loads an unchanged file. In the second another calculator is saved between
    // the two loads, and a reused launch-time read would bring back the old state.
    for (bool changedBetween : {false, true}) {
        State().RegisterCalculator(nullptr);
        State().Load();
        Calculator other;
        if (changedBetween) {
            other.RunScript({"_4", "_2", "="});
            State().RegisterCalculator(&other);
            State().Save();
        }
        Calculator fresh;
        State().RegisterCalculator(&fresh);
        State().Load();
        EXPECT_EQ(Records(fresh), Records(changedBetween ? other : saved)) << changedBetween;
    }
}

TEST_F(AppStateTest, FailedSaveKeepsTheOldFileWhole) {
    Calculator calc;
    State().RegisterCalculator(&calc);
    int pageSaves = 0;
    State().SetPageHooks({nullptr, [&] { ++pageSaves; }});
    State().Save();
    const std::string old = ReadFile(File());
    // The widget's defaults have a file of their own. A state save that fails must leave it as it
    // was too, or the widget would show lines the state file does not have.
    const fs::path suiteFile = core::UserDefaults::Suite(shared::kAppGroup)->File();
    const std::string oldSuite = ReadFile(suiteFile);
    // Something has to change first: a save whose text the file already holds writes nothing and
    // could not fail.
    calc.RunScript({"_7", "plus", "_8", "="});
    // The steps of an atomic write in their order. Whichever one fails, the old file must stay
    // whole, since the new text replaces it only by the rename at the end.
    for (auto step : {core::AtomicFile::Step::kCreateTemp, core::AtomicFile::Step::kWrite,
                      core::AtomicFile::Step::kSync, core::AtomicFile::Step::kRename}) {
        warnings.clear();
        core::AtomicFile::ScopedFailure fail(step);
        int before = pageSaves;
        State().Save();
        EXPECT_EQ(ReadFile(File()), old);
        EXPECT_EQ(ReadFile(suiteFile), oldSuite);
        EXPECT_EQ(pageSaves, before + 1) << "the page is saved whatever becomes of the state file";
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("state file not saved"), std::string::npos);
    }
    std::vector<fs::path> left;
    for (const auto& e : fs::directory_iterator(File().parent_path())) left.push_back(e.path());
    // Just the state file remains, so none of the four failures left a temporary file behind.
    EXPECT_EQ(left.size(), 1u);
}

// A save leaves a file that holds its text already alone (quitting right after the save on the way
// into the background writes nothing again); a change since, or another file in its place, is
// written.
TEST_F(AppStateTest, ASaveWritesOnlyWhatChanged) {
    Calculator calc;
    Drive(calc);
    State().RegisterCalculator(&calc);
    int pageSaves = 0;
    State().SetPageHooks({nullptr, [&] { ++pageSaves; }});
    // An atomic write renames a new file into place, so a changed inode means that a write took
    // place and an equal one that it did not. Zero stands for no file.
    auto inode = [&] {
        struct stat st {};
        return ::stat(File().c_str(), &st) == 0 ? st.st_ino : 0;
    };
    State().Save();
    const auto first = inode();
    ASSERT_NE(first, 0u);
    State().Save();
    EXPECT_EQ(inode(), first);
    EXPECT_EQ(pageSaves, 2) << "the page is saved all the same";

    calc.RunScript({"_4", "plus", "_5", "="});
    State().Save();
    EXPECT_NE(inode(), first);
    EXPECT_EQ(ReadFile(File()), State().Encode(calc));

    const std::string mine = ReadFile(File());
    // The calculator has not changed, but the file has. The save must compare with what is on
    // disk, not just with what it wrote last.
    Write("{\"varCalc\":\"noScience\"}");
    State().Save();
    EXPECT_EQ(ReadFile(File()), mine);
    fs::remove(File());
    State().Save();
    EXPECT_EQ(ReadFile(File()), mine);
}

// A save after a calculation is written on another thread, kSaveDelay seconds later, through the
// same code: the page is not saved with it. A save that comes meanwhile lands after it.
TEST_F(AppStateTest, ASaveSoonIsWrittenOnAnotherThread) {
    auto clock = std::make_shared<core::VirtualClock>();
    core::MainQueue& queue = core::MainQueue::Main();
    // With the virtual clock the save's delay passes only when the test advances it, so nothing
    // here depends on real time.
    queue.UseClock(clock);
    Calculator calc;
    calc.RunScript({"_1", "_2", "plus", "_3", "="});
    State().RegisterCalculator(&calc);
    int pageSaves = 0;
    State().SetPageHooks({nullptr, [&] { ++pageSaves; }});

    State().SaveSoon();
    // Half a second short of the delay nothing may be written; the further second ends half a
    // second past it.
    clock->Advance(AppState::kSaveDelay - 0.5);
    EXPECT_FALSE(fs::exists(File()));
    clock->Advance(1);
    // The write runs on another thread, so the test has to wait for it before reading the file.
    State().FinishSaves();
    EXPECT_EQ(ReadFile(File()), State().Encode(calc));
    EXPECT_EQ(pageSaves, 0);
    queue.RunQueued();

    // A calculation during a write: the save that follows waits for the write, then writes it.
    calc.RunScript({"times", "_2", "="});
    State().SaveSoon();
    State().SaveSoon();  // one write, however many calculations
    clock->Advance(AppState::kSaveDelay);
    // Changes the calculator once the delayed write has been started. If the direct save did not
    // wait for that write, the older text could land last.
    calc.RunScript({"times", "_3", "="});
    State().Save();
    EXPECT_EQ(ReadFile(File()), State().Encode(calc));
    EXPECT_EQ(pageSaves, 1);
    queue.RunQueued();
    // Checked again after the main queue has run: what the finished write left there must not
    // bring the older state back.
    EXPECT_EQ(ReadFile(File()), State().Encode(calc));

    // Nothing changed: nothing is written.
    struct stat before {};
    ::stat(File().c_str(), &before);
    State().SaveSoon();
    clock->Advance(AppState::kSaveDelay);
    State().FinishSaves();
    struct stat after {};
    ::stat(File().c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);

    // A write that fails says so, and the next one writes.
    calc.RunScript({"plus", "_1", "="});
    warnings.clear();
    {
        // The failure has to last until FinishSaves returns, because the write happens on the
        // other thread some time before that.
        core::AtomicFile::ScopedFailure fail(core::AtomicFile::Step::kRename);
        State().SaveSoon();
        clock->Advance(AppState::kSaveDelay);
        State().FinishSaves();
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("state file not saved"), std::string::npos);
    // No calculation comes in between, so this also shows that the failed text was not remembered
    // as saved; otherwise the save would be skipped as unchanged.
    State().SaveSoon();
    clock->Advance(AppState::kSaveDelay);
    State().FinishSaves();
    EXPECT_EQ(ReadFile(File()), State().Encode(calc));
    queue.RunQueued();
    // The main queue is shared by the whole process, and later tests expect its delays to run on
    // real time.
    queue.UseClock(std::make_shared<core::RealClock>());
}

TEST_F(AppStateTest, NoSaveBeforeTheCalculatorExists) {
    bool pageSaved = false;
    // The page hook is set although no calculator is registered, which shows that the save stops
    // before the page as well.
    State().SetPageHooks({nullptr, [&] { pageSaved = true; }});
    State().Save();
    State().UpdateWidgetData(true);
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_FALSE(pageSaved);
    EXPECT_FALSE(fs::exists(*shared::WidgetCenter::ReloadStampPath()));
}

// ---- widget data ----

double StampTime() {
    // Gives -1 when there is no stamp, which can be mistaken neither for the aged time of 1000 nor
    // for a later one.
    struct stat st {};
    if (::stat(shared::WidgetCenter::ReloadStampPath()->c_str(), &st) != 0) return -1;
    return double(st.st_mtim.tv_sec);
}

// Creates the stamp if need be and dates it 1000 seconds after the epoch. A reload then shows as
// any later time, without waiting for the clock to move on a second.
void AgeStamp() {
    auto p = *shared::WidgetCenter::ReloadStampPath();
    std::ofstream(p).close();
    timespec old[2] = {{1000, 0}, {1000, 0}};
    ::utimensat(AT_FDCWD, p.c_str(), old, 0);
}

TEST_F(AppStateTest, WidgetLinesAsTheWidgetReadsThem) {
    // Below, at and above the widget's fifteen lines. With the line for the display added, the
    // sizes expected are 4, 16 and 16.
    for (int lines : {3, 15, 40}) {
        Calculator calc;
        // Has to come before the lines are typed, so that the tape can grow to forty without being
        // trimmed.
        calc.History.SetZeroLevelLimit(0);
        calc.RunScript({"_CE"});
        while (calc.History.ZeroLevelCount < lines) calc.RunScript({"_2", "plus"});
        calc.RunScript({"_5"});
        State().RegisterCalculator(&calc);
        AgeStamp();
        State().UpdateWidgetData(false);
        // With false the lines are written but the stamp stays at its old date; the call with true
        // further down is the one that asks the widget to reload.
        EXPECT_EQ(StampTime(), 1000);
        auto suite = core::UserDefaults::Suite(shared::kAppGroup);
        auto data = suite->Data(shared::kLastLines);
        ASSERT_TRUE(data.has_value());
        auto decoded =
            shared::HistoryLinesPlist::Decode(std::vector<uint8_t>(data->begin(), data->end()));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, calc.History.LastLines(calc.Display, calc.Display.DisplayText(), 15));
        EXPECT_EQ(decoded->size(), static_cast<size_t>(std::min(lines, 15) + 1));
        State().UpdateWidgetData(true);
        EXPECT_GT(StampTime(), 1000);
    }
}

TEST_F(AppStateTest, MemoryLinesUseTheDisplaySettings) {
    struct Case {
        std::vector<num::BigFloat> registers;
        int decimals;
        engine::RoundingRule rule;
        bool fixed;
        int budget;
        const char* locale;
        std::string expected;
    };
    const auto nearest = engine::RoundingRule::kToNearestOrAwayFromZero;
    // Each case turns on another setting. Two thirds at two decimals gives 0.66 because the rule
    // is kDown; nearest would give 0.67. For one third the budget of 24 ends the digits before the
    // 30 decimals do. NaN and infinity both read "Error", an empty memory gives an empty text, and
    // de_DE gives a decimal comma.
    const std::vector<Case> cases = {
        {{}, 12, nearest, false, 12, "C", ""},
        {{num::BigFloat(1), num::BigFloat(5) / num::BigFloat(2), num::BigFloat::NaN(),
          num::BigFloat::Infinity(false)},
         12,
         nearest,
         false,
         12,
         "C",
         "1\n2.5\nError\nError"},
        {{num::BigFloat(2) / num::BigFloat(3)},
         2,
         engine::RoundingRule::kDown,
         true,
         12,
         "C",
         "0.66"},
        {{num::BigFloat(1) / num::BigFloat(3)},
         30,
         nearest,
         false,
         24,
         "C",
         "0.3333333333333333333333"},
        {{num::BigFloat(5) / num::BigFloat(2)}, 12, nearest, false, 12, "de_DE.UTF-8", "2,5"},
    };
    for (const Case& c : cases) {
        if (!std::setlocale(LC_ALL, c.locale)) continue;
        Calculator calc;
        calc.Memory.memData = c.registers;
        calc.Display.RoundDecimals = c.decimals;
        calc.Display.RoundType = c.rule;
        calc.Display.FixedDecimals = c.fixed;
        calc.Display.DisplayLimit = c.budget;
        State().RegisterCalculator(&calc);
        State().SetThemeName([] { return std::string("Ocean"); });
        State().UpdateWidgetData(false);
        // Put back before the checks, so that a failure is reported in "C" and the next case
        // starts from there.
        std::setlocale(LC_ALL, "C");
        auto suite = core::UserDefaults::Suite(shared::kAppGroup);
        EXPECT_EQ(suite->String(shared::kMemLines), c.expected) << c.expected;
        EXPECT_EQ(suite->String(shared::kTheme), "Ocean");
    }
}

TEST_F(AppStateTest, UnusableGroupFolderWarnsOnce) {
    const fs::path group =
        core::Paths::Data().value().parent_path() / std::string(shared::kAppGroup);
    fs::remove_all(group);
    // A plain file under the folder's name keeps the folder from being created, so each of the
    // three updates fails while the warning comes once.
    std::ofstream(group).put('x');
    Calculator calc;
    State().RegisterCalculator(&calc);
    for (int i = 0; i < 3; ++i) State().UpdateWidgetData(true);
    EXPECT_EQ(warnings.size(), 1u);
}

// ---- a save that fails, on the screen ----

class AppStateOnScreen : public apptest::AppFixture {
  protected:
    std::vector<std::string> warnings_;
    core::Log::Sink previousSink_;

    void SetUp() override {
        AppFixture::SetUp();
        previousSink_ = core::Log::SetSink([this](core::Log::Level level, std::string_view line) {
            if (level == core::Log::Level::kWarning) warnings_.emplace_back(line);
        });
    }
    void TearDown() override {
        // The application is taken down while the sink is still in place, so what it logs on the
        // way out lands in a list that still exists.
        AppFixture::TearDown();
        core::Log::SetSink(previousSink_);
    }
    // The title of the alert on top of the main screen ("" without one).
    std::string TopAlert() {
        // Follows the chain of presented screens to the last one. If that is no alert, or nothing
        // is presented, the cast gives null and the result is "".
        auto top = Screen().PresentedViewController();
        while (top && top->PresentedViewController()) top = top->PresentedViewController();
        auto alert = std::dynamic_pointer_cast<ui::AlertController>(top);
        return alert ? alert->Title() : "";
    }
    size_t Warned(const std::string& what) {
        return std::count_if(warnings_.begin(), warnings_.end(), [&](const std::string& w) {
            return w.find(what) != std::string::npos;
        });
    }
};

// A full disk: the calculation stays in the running program, the user is told once and why, the
// save is tried again at its own pace with nothing more typed, and the user hears when it worked.
TEST_F(AppStateOnScreen, AFailingSaveIsToldOnceAndTriedAgainUntilItWorks) {
    Launch();
    const fs::path file = *AppState::Location();
    // The "=" completes a calculation, which schedules a delayed save; the failure below is in
    // place before that save is due.
    Run("type 4+4=");
    {
        core::AtomicFile::ScopedFailure full(core::AtomicFile::Step::kWrite);
        Run("wait 3");
        EXPECT_EQ(TopAlert(), "Your calculations could not be saved: No space left on device");
        Run("tap alert.OK");
        // Long enough for further attempts, which fail for the same reason and must bring neither
        // a second alert nor a second warning.
        Run("wait 7");
        EXPECT_EQ(TopAlert(), "") << "told once while it fails for the same reason";
        EXPECT_EQ(Warned("state file not saved"), 1u);
        // The file may not exist at all here. Either way it must not hold the current state, or
        // the failure would not have been a real one.
        EXPECT_NE(fs::exists(file) ? ReadFile(file) : "", Context().state.Encode(Calc()));
    }
    // The disk has room again from here on. Nothing is typed, so the alert can only come from an
    // attempt the program makes by itself.
    Run("wait 3");
    EXPECT_EQ(TopAlert(), "Your calculations were saved");
    EXPECT_EQ(Warned("state file saved again"), 1u);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(ReadFile(file), Context().state.Encode(Calc()));
    Run("tap alert.OK");
    Run("wait 5");
    // Success, too, is told once: after the alert is closed no further one follows.
    EXPECT_EQ(TopAlert(), "");
}

}  // namespace
}  // namespace program

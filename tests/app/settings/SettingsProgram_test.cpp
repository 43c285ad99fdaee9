// The settings and onboarding through the program itself: `default` and `setdefault` lines,
// the introduction once per version, the review trace, the animation in a dump.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/UserDefaults.h"
#include "platform/render/Bitmap.h"
#include "tests/app/ProgramRunner.h"
#include "tests/platform/core/TempDir.h"

namespace {

namespace fs = std::filesystem;
using apptest::RunProgram;

// The closing dash stands for the script, which each test hands to RunProgram as its second
// argument.
const std::vector<std::string> kHeadless = {"--headless", "--drive", "-"};
// Differs from the list above by one flag, so the same script can be run with and without the
// introduction.
const std::vector<std::string> kOnboarding = {"--headless", "--onboarding", "--drive", "-"};

nlohmann::json Load(const fs::path& p) {
    // The parser throws on an empty or malformed file, so a run that wrote no dump fails its test
    // here.
    return nlohmann::json::parse(std::ifstream(p));
}

// Every view of a dump with that identifier.
void Collect(const nlohmann::json& view, const std::string& id, std::vector<nlohmann::json>& out) {
    // A view without an identifier counts as having an empty one. Parents are added before their
    // children, so results come in tree order.
    if (view.value("id", "") == id) out.push_back(view);
    // Each view in a dump must have a subviews entry, even if empty, because this lookup on a
    // const object has no fallback.
    for (const auto& s : view["subviews"]) Collect(s, id, out);
}
// Returns copies, so callers may pass a temporary dump, as in Views(Load(dump), id), and keep the
// result.
std::vector<nlohmann::json> Views(const nlohmann::json& dump, const std::string& id) {
    std::vector<nlohmann::json> out;
    Collect(dump, id, out);
    return out;
}

// Asks the program itself, so the expected values below follow the build and need no editing when
// the version changes.
std::string Version(const fs::path& home) {
    auto r = RunProgram({"--version"}, "", home);
    // Cuts the name and the space after it, then the line end: "tallivo 1.2" and a newline becomes
    // "1.2".
    std::string v = r.out.substr(std::string("tallivo ").size());
    while (!v.empty() && v.back() == '\n') v.pop_back();
    return v;
}

TEST(SettingsProgram, DefaultsAndRounding) {
    core::testing::TempDir home;
    fs::path dump = home.path() / "d.json";
    auto r =
        RunProgram(kHeadless,
                   "default Theme\ndefault RoundTo\ndefault ReviewShownForVersion\ndefault Nope\n"
                   "setdefault FixedDecimals true\nsetdefault RoundingType \"down\"\ntype 1/8=\n"
                   "default FixedDecimals\ndump " +
                       dump.string() + "\n",
                   home.path());
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* line : {"default Theme: \"default\"\n", "default RoundTo: 2\n",
                             "default ReviewShownForVersion: 0\n", "default Nope: null\n",
                             "default FixedDecimals: true\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
    auto label = Views(Load(dump), "Display label");
    ASSERT_EQ(label.size(), 1u);
    // 1/8 is 0.125. Two decimals rounded down give 0.12, where rounding half up would give 0.13,
    // so the text shows that the rounding type took effect.
    EXPECT_EQ(label[0]["text"], "0.12");
    // Arrays, objects and malformed JSON are script errors.
    for (const char* bad : {"setdefault Theme [1]\n", "setdefault Theme {}\n",
                            "setdefault Theme dark\n", "setdefault Theme\n"}) {
        // Each bad line gets a run of its own, so each has to be refused by itself and not because
        // of a line before it.
        auto e = RunProgram(kHeadless, bad, home.path());
        EXPECT_EQ(e.status, 2) << bad;
    }
}

TEST(SettingsProgram, IntroductionOncePerVersionOnlyWhenAsked) {
    core::testing::TempDir home;
    fs::path dump = home.path() / "a.json";
    // The four runs that use this script write to the same dump path, so each dump has to be read
    // before the next run replaces it.
    std::string script = "wait 0.5\ndump " + dump.string() + "\ndefault WhatsNewShown\nquit\n";
    // Without --onboarding nothing is shown and nothing written.
    auto plain = RunProgram(kHeadless, script, home.path());
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_TRUE(Views(Load(dump), "whatsnew").empty());
    EXPECT_NE(plain.out.find("default WhatsNewShown: \"0.0\""), std::string::npos) << plain.out;

    // All runs share one home directory. What this one stores about the version shown is what
    // keeps the introduction away in the next.
    auto first = RunProgram(kOnboarding, script, home.path());
    ASSERT_EQ(first.status, 0) << first.err;
    auto a = Load(dump);
    EXPECT_EQ(Views(a, "whatsnew").size(), 1u);
    EXPECT_EQ(Views(a, "whatsnew.page.IntroPage1").size(), 1u);
    auto button = Views(a, "whatsnew.button");
    ASSERT_EQ(button.size(), 1u);
    EXPECT_EQ(button[0]["text"], "Continue");
    EXPECT_NE(first.out.find("default WhatsNewShown: \"" + Version(home.path()) + "\""),
              std::string::npos)
        << first.out;

    auto again = RunProgram(kOnboarding, script, home.path());
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(Views(Load(dump), "whatsnew").empty());

    // Pretends that an earlier version had shown its introduction. "0.0.9" differs from the
    // untouched value "0.0", so the next run shows the page on what is new and not the first
    // introduction.
    ASSERT_EQ(
        RunProgram(kHeadless, "setdefault WhatsNewShown \"0.0.9\"\nquit\n", home.path()).status, 0);
    auto update = RunProgram(kOnboarding, script, home.path());
    ASSERT_EQ(update.status, 0) << update.err;
    EXPECT_EQ(Views(Load(dump), "newinversion.IPad").size(), 1u);
}

TEST(SettingsProgram, AnimationAdvancesFifteenFramesASecond) {
    core::testing::TempDir home;
    fs::path b = home.path() / "b.json", c = home.path() / "c.json";
    // Both dumps come from one run with one second between them, so the frame numbers belong to
    // the same playback.
    auto r = RunProgram(kOnboarding,
                        "wait 0.5\ntap whatsnew.button\nwait 0.5\ndump " + b.string() +
                            "\nwait 1\ndump " + c.string() + "\n",
                        home.path());
    ASSERT_EQ(r.status, 0) << r.err;
    auto before = Views(Load(b), "animation.intro_tape.player");
    auto after = Views(Load(c), "animation.intro_tape.player");
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(before[0]["animationName"], "intro_tape_light");
    EXPECT_TRUE(before[0]["playing"].get<bool>());
    int length = 90;  // 3 s at 30 fps
    int f0 = before[0]["animationFrame"], f1 = after[0]["animationFrame"];
    // Adding the length before the remainder handles a loop that restarts between the dumps: from
    // frame 80 to frame 5 is (5 - 80 + 90) % 90 = 15.
    EXPECT_EQ((f1 - f0 + length) % length, 15);
}

TEST(SettingsProgram, ReviewOnceInTenClearings) {
    core::testing::TempDir home;
    // Switches to the layout with the side tape before the clearings start, as the loop's first
    // tap is on a button of the control box.
    std::string script = "tap topbar.layout\ntap layoutmenu.sidetape\nwait 0.5\n";
    for (int i = 0; i < 10; ++i)
        script += "tap cbox.cleartape\nwait 0.3\ntap alert.Clear\nwait 0.3\n";
    script += "default TapeErasedCount\ndefault ReviewShownForVersion\n";
    auto r = RunProgram(kHeadless, script, home.path());
    ASSERT_EQ(r.status, 0) << r.err;
    size_t first = r.err.find("review requested\n");  // a trace line: in the log
    // Must stop the test on failure: npos + 1 wraps to 0, and the second search would then begin
    // again at the start.
    ASSERT_NE(first, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("review requested\n", first + 1), std::string::npos) << r.err;
    // After ten clearings the count is back at 0, ready for the next round, while the version
    // stored below records that the request was made.
    EXPECT_NE(r.out.find("default TapeErasedCount: 0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("default ReviewShownForVersion: \"" + Version(home.path()) + "\""),
              std::string::npos)
        << r.out;
}

TEST(SettingsProgram, TapeCapacityKeepsTheNewestLines) {
    core::testing::TempDir home;
    fs::path before = home.path() / "b.json", after = home.path() / "a.json";
    auto r = RunProgram(kHeadless,
                        "tap topbar.layout\ntap layoutmenu.calculatoronly\nwait 1\n"
                        "type 1+2=3+4=5+6=7+8=\nwait 0.5\ndump " +
                            before.string() + "\nsetdefault TapeMaxSize 3\nwait 0.5\ndump " +
                            after.string() + "\n",
                        home.path());
    ASSERT_EQ(r.status, 0) << r.err;
    // Four calculations are typed, so rows 0 to 3 exist before the limit. Seeing row 3 here gives
    // its absence later a meaning.
    EXPECT_EQ(Views(Load(before), "tape.row.3").size(), 1u);
    auto a = Load(after);
    for (const char* row : {"tape.row.0", "tape.row.1", "tape.row.2"})
        EXPECT_EQ(Views(a, row).size(), 1u) << row;
    EXPECT_TRUE(Views(a, "tape.row.3").empty());
}

TEST(SettingsProgram, AppearanceLandscapeAndTheme) {
    core::testing::TempDir home;
    fs::path png = home.path() / "s.png";
    // Starts in the light style, so a dark picture can come only from the setting in the script.
    auto dark = RunProgram({"--headless", "--style", "light", "--drive", "-"},
                           "setdefault Appearance \"dark\"\nwait 0.5\nshot " + png.string() + "\n",
                           home.path());
    ASSERT_EQ(dark.status, 0) << dark.err;
    auto shot = gfx::Bitmap::ReadPng(png.string());
    ASSERT_TRUE(shot);
    // Takes a pixel near the bottom left corner, two in from the left and in the last row but one.
    auto px = shot->PixelAt(2, shot->PixelHeight() - 2);
    EXPECT_LT(px.r + px.g + px.b, 0.6) << "window background not dark";

    fs::path dump = home.path() / "l.json";
    auto land =
        RunProgram({"--headless", "--idiom", "phone", "--size", "844x390", "--drive", "-"},
                   "setdefault LandscapeMode \"tape\"\nwait 0.5\ndump " + dump.string() +
                       "\nsetdefault Theme \"nosuch\"\nsetdefault LandscapeMode \"sci\"\nquit\n",
                   home.path());
    ASSERT_EQ(land.status, 0) << land.err;
    auto d = Load(dump);
    auto tape = Views(d, "tape"), keys = Views(d, "Keyboard frame");
    ASSERT_EQ(tape.size(), 1u);
    ASSERT_EQ(keys.size(), 1u);
    // A frame is stored as x, y, width and height, so entries 0 and 2 give the horizontal extent.
    double tx = tape[0]["frame"][0], tw = tape[0]["frame"][2], kx = keys[0]["frame"][0],
           kw = keys[0]["frame"][2];
    // Either one may be on the left. The half point of slack allows for rounded edges where the
    // two meet.
    EXPECT_TRUE(tx + tw <= kx + 0.5 || kx + kw <= tx + 0.5)
        << tx << "+" << tw << " vs " << kx << "+" << kw;
    auto group = home.path() / "data" / "group.com.brimloft.calculator" / "defaults.plist";
    // Reads the stored file directly after the program has ended: the unknown theme name must have
    // left "default" there.
    EXPECT_EQ(core::UserDefaults(group).String("theme"), "default");
}

}  // namespace

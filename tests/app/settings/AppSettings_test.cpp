// The settings store on the real main screen: what it registers, what a first start looks like,
// and what every setting does once written and announced, as a settings row does it.
#include "app/settings/AppSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/controls/AppHaptics.h"
#include "app/controls/SoundManager.h"
#include "app/controls/Theme.h"
#include "app/engine/Calculator.h"
#include "app/layout/LProp.h"
#include "app/tape/PhysicsCtrlView.h"
#include "app/tape/TapeView.h"
#include "platform/core/Json.h"
#include "platform/core/MainQueue.h"
#include "platform/media/RecordingAudioOutput.h"
#include "platform/media/RecordingHapticSink.h"
#include "platform/ui/ColorTable.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "shared/AppGroup.h"
#include "shared/WidgetCenter.h"
#include "tests/app/AppFixture.h"

namespace {

namespace fs = std::filesystem;
using apptest::AppFixture;
using core::Value;
using layout::Layout;
using layout::ViewRef;

// Every test here works on process-wide objects: the standard defaults and the shared store.
// Store() dereferences the shared pointer, so a store must be alive before Store() or Set() is
// called, either through Launch() or by constructing one in the test.
class AppSettingsTest : public AppFixture {
  protected:
    core::UserDefaults& Defaults() { return core::UserDefaults::Standard(); }
    settings::AppSettings& Store() { return *settings::AppSettings::Shared(); }
    // A settings row: write, announce, let the loop run the queued relayout.
    void Set(const std::string& key, std::optional<Value> value) {
        // An empty optional takes the key out, so that later reads fall back to the registered
        // value, or find nothing where none is registered.
        if (value)
            Defaults().Set(key, *value);
        else
            Defaults().Remove(key);
        // The value must be in the defaults before the change is announced, since the store reads
        // it from there. The wait then lets the queued relayout finish, so an expectation after
        // Set() sees the final frames.
        Store().SettingChanged();
        Run("wait 0.5");
    }
    std::string Result(const std::string& keys) {
        Run("type " + keys);
        Run("wait 0.5");
        return Display();
    }
};

TEST_F(AppSettingsTest, RegistersTheTableWithoutWritingIt) {
    Launch();
    // The value types are part of what is checked: "Haptics" is registered as the text "2", while
    // "RoundTo" is the integer 2.
    const std::vector<std::pair<std::string, Value>> table = {
        {"Appearance", Value("default")},
        {"Theme", Value("default")},
        {"AppIcon", Value("primary")},
        {"Sounds", Value("classic")},
        {"Haptics", Value("2")},
        {"AsideTapePosition", Value("left")},
        {"MacTranslucent", Value(false)},
        {"FixedDecimals", Value(false)},
        {"RoundTo", Value(int64_t{2})},
        {"RoundingType", Value("math")},
        {"TapeMaxSize", Value(int64_t{100})},
        {"LandscapeMode", Value("sci")},
        {"ScribblePadPosition", Value("right")},
        {"ScribblePadPenThickness", Value(int64_t{2})},
        {"ScribblePadExportImageWithBackground", Value(true)},
        {"WhatsNewShown", Value("0.0")},
        {"TapeErasedCount", Value(int64_t{0})},
        {"ReviewShownForVersion", Value(int64_t{0})},
        {"AlreadyRun", Value(false)},
        {"LAMYConnected", Value(false)},
        {"LAMYButton1Action", Value("noaction")},
        {"LAMYButton2Action", Value("noaction")},
    };
    // What the file holds, without any registration.
    core::UserDefaults file(Defaults().File());
    Value::Dictionary expected;
    for (const auto& [key, value] : table) {
        // "AlreadyRun" goes into the expected dictionary before the skip below, so its registered
        // value is still compared, though its current value and the file are not.
        expected[key] = value;
        if (key == "AlreadyRun") continue;  // the first appearance sets it
        EXPECT_EQ(Defaults().Object(key), value) << key;
        // `file` is a second defaults object over the same file and knows no registrations. A key
        // found there must really have been written.
        EXPECT_FALSE(file.Object(key)) << key << " was written";
    }
    EXPECT_EQ(Store().defaults, expected);
    EXPECT_EQ(settings::AppSettings::RegisteredDefaults(), expected);
    // These two keys have no registered value, so they read as absent and not as false.
    EXPECT_FALSE(Defaults().Object("TapeAlwaysScrollable"));
    EXPECT_FALSE(Defaults().Object("ScribblePadTutorialShown"));
    // Typed reads convert: the integer 0 comes back as the text "0", and the integer 2 as 2.0f.
    EXPECT_EQ(Defaults().String("ReviewShownForVersion"), "0");
    EXPECT_EQ(Defaults().Float("ScribblePadPenThickness"), 2.0f);
}

TEST_F(AppSettingsTest, FirstStart) {
    for (auto style : {ui::InterfaceStyle::kLight, ui::InterfaceStyle::kDark}) {
        SCOPED_TRACE(style == ui::InterfaceStyle::kDark ? "dark" : "light");
        auto options = apptest::TabletPortrait();
        options.style = style;
        Launch(options);
        auto& window = host_->GetWindow();
        // With the appearance "default" the window gets no override, so its traits carry the style
        // the host was launched with. That is why both styles are run.
        EXPECT_EQ(window.OverrideUserInterfaceStyle(), ui::InterfaceStyle::kUnspecified);
        EXPECT_EQ(window.Traits().style, style);
        EXPECT_EQ(controls::CurrentTheme(), "default");
        EXPECT_EQ(Context().sounds.CurrentSoundSet, "classic");
        EXPECT_EQ(Calc().History.ZeroLevelLimit, 100);
        EXPECT_EQ(Calc().Memory.MemSize, 5);
        EXPECT_TRUE(Context().haptics.Enabled);
        EXPECT_TRUE(Layout::View<tape::PhysicsCtrlView>(ViewRef::kPhysicsView)->PlayHaptics);
        // Fixed decimals are off at first, so 1/8 shows all three of its decimals, although
        // "RoundTo" is 2.
        EXPECT_EQ(Result("1/8="), "0.125");
        // A key tap clicks and taps.
        host_->Sounds().Clear();
        host_->Haptics().Clear();
        Run("tap key.base._7");
        Run("wait 0.3");
        // An assertion and not an expectation, because the next line reads the first element.
        ASSERT_FALSE(host_->Sounds().Plays().empty());
        EXPECT_EQ(host_->Sounds().Plays()[0].name, "classic_click.wav");
        EXPECT_FALSE(host_->Haptics().Impacts().empty());
        StartOver();
    }
}

TEST_F(AppSettingsTest, Rounding) {
    Launch();
    struct Case {
        // `fixed` and `roundTo` are dereferenced without a check, so each case must give both.
        // Only `type` may be empty, which removes the key.
        std::optional<Value> fixed, roundTo, type;
        const char* shown;
    };
    // 1/8 = 0.125 lies exactly halfway between 0.12 and 0.13, so the rules part at two decimals:
    // "down" gives 0.12, "up" and "math" give 0.13. Unknown, empty or missing text shows 0.13 as
    // well. "RoundTo" is held between 0 and 5: -3 acts as 0 and shows "0", one thousand million
    // acts as 5 and shows "0.12500". The value 2^40 has 32 zero low bits, so cutting it to 32 bits
    // before the limit would give 0 decimals and not 5.
    const std::vector<Case> cases = {
        {Value(true), Value(int64_t{2}), Value("down"), "0.12"},
        {Value(true), Value(int64_t{2}), Value("up"), "0.13"},
        {Value(true), Value(int64_t{2}), Value("math"), "0.13"},
        {Value(true), Value(int64_t{2}), Value("UP"), "0.13"},
        {Value(true), Value(int64_t{2}), Value(""), "0.13"},
        {Value(true), Value(int64_t{2}), std::nullopt, "0.13"},
        {Value(true), Value(int64_t{0}), Value("math"), "0"},
        {Value(false), Value(int64_t{0}), Value("down"), "0.125"},
        // A hand-edited "RoundTo" is held to the values the row offers.
        {Value(true), Value(int64_t{1000000000}), Value("math"), "0.12500"},
        {Value(true), Value(int64_t{1} << 40), Value("math"), "0.12500"},
        {Value(true), Value(int64_t{-3}), Value("math"), "0"},
        {Value(true), Value(int64_t{4}), Value("math"), "0.1250"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // The first two values are written without an announcement. The Set() that follows
        // announces once for all three, so no mixed state is applied in between.
        Defaults().Set("FixedDecimals", *c.fixed);
        Defaults().Set("RoundTo", *c.roundTo);
        Set("RoundingType", c.type);
        EXPECT_EQ(Result("1/8="), c.shown);
        // Again with nothing changed: nothing moves, nothing is drawn.
        host_->RenderFrame();
        Store().ApplySettings();
        Run("wait 0");
        // The frame rendered before ApplySettings() used up all pending drawing, so anything
        // returned here would come from applying the same values a second time.
        EXPECT_TRUE(host_->RenderFrame().empty());
        EXPECT_EQ(Display(), c.shown);
    }
    // Fixed decimals show at once, without a new calculation.
    Result("1/8=");
    // The last case left fixed decimals on with four places and "math". What changes the display
    // is this silent write, applied by the Set() below: "0.1250" turns into "0.1".
    Defaults().Set("RoundTo", Value(int64_t{1}));
    Set("FixedDecimals", Value(true));
    EXPECT_EQ(Display(), "0.1");
}

TEST_F(AppSettingsTest, Haptics) {
    Launch();
    auto physics = Layout::View<tape::PhysicsCtrlView>(ViewRef::kPhysicsView);
    struct Case {
        Value stored;
        bool keypad, thrown;
    };
    // The stored value acts as a level: from 1 up thrown rows are felt, from 2 up the keypad as
    // well. Text that is not a whole number counts as level 1, so "x", "" and "2.0" give false and
    // true. " 2" fails on its leading blank, while "+2" is read as 2. The twenty nines do not fit
    // in 64 bits and count as unreadable too. Real integers are taken as they are, so 7 turns both
    // on.
    const std::vector<Case> cases = {
        {Value("0"), false, false},
        {Value("1"), false, true},
        {Value("2"), true, true},
        {Value("x"), false, true},
        {Value(""), false, true},
        {Value(" 2"), false, true},
        {Value("99999999999999999999"), false, true},
        {Value("+2"), true, true},
        {Value("-1"), false, false},
        {Value("2.0"), false, true},
        {Value(int64_t{0}), false, false},
        {Value(int64_t{7}), true, true},
    };
    for (const auto& c : cases) {
        // AsString() yields nothing for a stored integer, so the trace has a fixed word for those
        // cases.
        SCOPED_TRACE(c.stored.AsString() ? "\"" + *c.stored.AsString() + "\"" : "integer");
        Set("Haptics", c.stored);
        EXPECT_EQ(Context().haptics.Enabled, c.keypad);
        EXPECT_EQ(physics->PlayHaptics, c.thrown);
    }
    Set("Haptics", std::nullopt);  // back to the registered "2"
    EXPECT_TRUE(Context().haptics.Enabled);
}

TEST_F(AppSettingsTest, TapeCapacityMemoryAndMode) {
    Launch();
    Result("1+2=3+4=5+6=");
    ASSERT_GT(Calc().History.History.size(), 3u);
    // A smaller limit cuts the existing history at once, without waiting for the next calculation.
    Set("TapeMaxSize", Value(int64_t{3}));
    EXPECT_EQ(Calc().History.ZeroLevelLimit, 3);
    EXPECT_EQ(Calc().History.History.size(), 3u);
    // Zero means no limit: two more calculations take the history past the three entries it was
    // just cut to.
    Set("TapeMaxSize", Value(int64_t{0}));
    Result("7+8=9+1=");
    EXPECT_GT(Calc().History.History.size(), 3u);

    // Seven values are pushed straight into the memory, two more than it holds. Announcing any
    // change trims it to five from the front: 1 to 7 becomes 3 to 7, so the oldest go first.
    for (int i = 1; i <= 7; ++i) Calc().Memory.memData.push_back(num::BigFloat(int64_t{i}));
    Store().SettingChanged();
    // An assertion, since front() and back() below need a list that is not empty.
    ASSERT_EQ(Calc().Memory.memData.size(), 5u);
    EXPECT_EQ(Calc().Memory.memData.front(), num::BigFloat(int64_t{3}));
    EXPECT_EQ(Calc().Memory.memData.back(), num::BigFloat(int64_t{7}));

    auto tapeView = Layout::View<tape::TapeView>(ViewRef::kTapeView);
    EXPECT_EQ(tapeView->Mode, tape::TapeView::TapeMode::kShortDrag);
    // The key has no registered value, and absent acts as off. That is why removing it further
    // down brings back the short drag mode.
    Set("TapeAlwaysScrollable", Value(true));
    EXPECT_EQ(tapeView->Mode, tape::TapeView::TapeMode::kShortScroll);
    Set("TapeAlwaysScrollable", std::nullopt);
    EXPECT_EQ(tapeView->Mode, tape::TapeView::TapeMode::kShortDrag);
}

TEST_F(AppSettingsTest, SoundsThemeAndAppearance) {
    Launch();
    // An unknown sound set is silent. It does not fall back to "classic", unlike an unknown theme
    // below.
    Set("Sounds", Value("nosuch"));
    host_->Sounds().Clear();
    Run("tap key.base._7");
    EXPECT_TRUE(host_->Sounds().Plays().empty());
    Set("Sounds", Value("classic"));
    Run("tap key.base._7");
    // The list was cleared before the silent tap and stayed empty, so the single entry belongs to
    // this tap.
    EXPECT_EQ(host_->Sounds().Plays().size(), 1u);

    // A theme name counts only if it is in the list of themes. "../default" is therefore refused
    // like any unknown name, even though it would lead somewhere as a path.
    for (const char* theme : {"nosuch", "../default"}) {
        Set("Theme", Value(theme));
        EXPECT_EQ(controls::CurrentTheme(), "default") << theme;
    }

    auto& window = host_->GetWindow();
    struct Case {
        const char* text;
        ui::InterfaceStyle style;
    };
    // The second "dark" stands before "x" on purpose of order: the window has an override at that
    // point, so kUnspecified afterwards shows that unknown text clears it.
    for (const auto& c : std::vector<Case>{{"dark", ui::InterfaceStyle::kDark},
                                           {"light", ui::InterfaceStyle::kLight},
                                           {"default", ui::InterfaceStyle::kUnspecified},
                                           {"dark", ui::InterfaceStyle::kDark},
                                           {"x", ui::InterfaceStyle::kUnspecified}}) {
        Set("Appearance", Value(c.text));
        EXPECT_EQ(window.OverrideUserInterfaceStyle(), c.style) << c.text;
        // The store remembers the text as it was written, even "x", and not the style it led to.
        EXPECT_EQ(Store().LastAppliedAppearance, c.text);
    }
    auto group = core::UserDefaults::Suite(shared::kAppGroup);
    ASSERT_TRUE(group);
    // The app group receives the theme in use and not the text from the setting, so the refused
    // "../default" does not reach it.
    EXPECT_EQ(group->String(shared::kTheme), "default");
}

// A resource folder with the shipped resources and two more themes: "alt", flat and complete,
// and "nobkg", listed but without its key face colour.
class ThemeResources {
  public:
    static constexpr const char* kAltFace = "#123456";

    // An object of this class has to exist before Launch(), so that the program starts with the
    // changed resource folder and theme list.
    ThemeResources() {
        const fs::path& shipped = shipped_;
        // Every shipped entry is linked except the theme list, which is written anew below.
        // Writing through a link would change the shipped file.
        for (const auto& e : fs::directory_iterator(shipped))
            if (e.path().filename() != "ThemesList.plist")
                fs::create_directory_symlink(e.path(), dir_.path() / e.path().filename());
        std::ofstream(dir_.path() / "ThemesList.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array><dict><key>opts</key><array>
<dict><key>desc</key><string>Default</string><key>value</key><string>default</string>
 <key>info</key><dict><key>shadows</key><true/></dict></dict>
<dict><key>desc</key><string>Alt</string><key>value</key><string>alt</string>
 <key>info</key><dict><key>shadows</key><false/></dict></dict>
<dict><key>desc</key><string>No Face</string><key>value</key><string>nobkg</string>
 <key>info</key><dict><key>shadows</key><false/></dict></dict>
</array></dict></array></plist>
)";
        // The colour table is process-wide and already loaded: the two themes are merged into it.
        std::ifstream in(shipped / "colors" / "theme-default.json");
        auto doc = core::Json::Parse(std::string(std::istreambuf_iterator<char>(in), {}));
        EXPECT_TRUE(doc && doc->is_object());
        nlohmann::json alt = nlohmann::json::object(), nobkg = nlohmann::json::object();
        for (const auto& [name, value] : doc->items()) {
            // Cuts the prefix by length without looking at it, so all names in the file must start
            // with "Themes/default/". For example "Themes/default/ButtonBkg" gives the leaf
            // "ButtonBkg", which becomes "Themes/alt/ButtonBkg" with the new colour.
            std::string leaf = name.substr(std::string("Themes/default/").size());
            alt["Themes/alt/" + leaf] = leaf == "ButtonBkg" ? nlohmann::json(kAltFace) : value;
            if (leaf != "ButtonBkg") nobkg["Themes/nobkg/" + leaf] = value;
        }
        EXPECT_GT(ui::ColorTable::Shared().LoadJson(core::Json::Dump(alt)), 10u);
        ui::ColorTable::Shared().LoadJson(core::Json::Dump(nobkg));
    }

  private:
    // The variable must be set when the tests run, because a path cannot be made from a null
    // pointer. Members are initialised in the order they are declared, so this one has to stay
    // first.
    fs::path shipped_ = std::getenv("TALLIVO_RESOURCES");  // read before env_ replaces it
    core::testing::TempDir dir_;
    // Declared after dir_, whose path it needs. It is also destroyed before dir_, while the folder
    // still exists.
    core::testing::ScopedEnv env_{"TALLIVO_RESOURCES", dir_.path().string()};
};

// Counts the trait changes that reach the main screen's view.
class TraitProbe : public ui::View {
  public:
    int changes = 0;
    void TraitCollectionDidChange(const ui::TraitCollection&) override { ++changes; }
};

TEST_F(AppSettingsTest, ThemeChangesRecolourOnceAndAskTheWidgetsToReload) {
    ThemeResources resources;
    Launch();
    auto stamp = shared::WidgetCenter::ReloadStampPath();
    ASSERT_TRUE(stamp);
    // Reads one pixel a fifth of the way into the key from its top left corner. The scale turns
    // window points into bitmap pixels: a window 1000 points wide drawn 2000 pixels wide gives 2,
    // so point 30 is read at pixel 60.
    auto facePixel = [&] {
        gfx::Rect key = FrameOf("key.base._7");
        auto bitmap = host_->Render();
        double scale = bitmap->PixelWidth() / host_->GetWindow().Bounds().Width();
        return bitmap->PixelAt(static_cast<int>((key.MinX() + key.Width() * 0.2) * scale),
                               static_cast<int>((key.MinY() + key.Height() * 0.2) * scale));
    };
    auto group = core::UserDefaults::Suite(shared::kAppGroup);
    ASSERT_TRUE(group);

    // The stamp is removed first, so that finding it afterwards proves that this change of theme
    // asked for the reload.
    fs::remove(*stamp);
    Set("Theme", Value("alt"));
    EXPECT_EQ(controls::CurrentTheme(), "alt");
    // #123456 is about 0.07, 0.20 and 0.34 in red, green and blue. The tolerance of 0.02 is some
    // five steps out of 255.
    gfx::Color face = facePixel(), want = *gfx::Color::FromHex(ThemeResources::kAltFace);
    EXPECT_NEAR(face.r, want.r, 0.02);
    EXPECT_NEAR(face.g, want.g, 0.02);
    EXPECT_NEAR(face.b, want.b, 0.02);
    EXPECT_EQ(group->String(shared::kTheme), "alt");
    EXPECT_TRUE(fs::exists(*stamp));

    // The same theme again: nothing to redraw, nothing to ask of the widgets.
    fs::remove(*stamp);
    host_->RenderFrame();
    Store().ApplySettings();
    EXPECT_TRUE(host_->RenderFrame().empty());
    EXPECT_FALSE(fs::exists(*stamp));

    for (const char* name : {"nobkg", "nosuch"}) {
        // Going through "alt" each time makes "default" a real fallback and not just the theme
        // left from before. "nobkg" is in the list but lacks a colour, "nosuch" is not in the
        // list; both end the same way.
        Set("Theme", Value("alt"));
        Set("Theme", Value(name));
        EXPECT_EQ(controls::CurrentTheme(), "default") << name;
    }
}

TEST_F(AppSettingsTest, AppearanceChangesTheTraitsOnce) {
    Launch();
    auto probe = std::make_shared<TraitProbe>();
    Screen().GetView()->AddSubview(probe);
    struct Step {
        const char* text;
        int changes;  // after the step, in all
    };
    // Repeating a value adds nothing to the count. The last step lifts the override, but the style
    // below it is light too, so the traits stay equal and the count remains 2.
    for (const auto& s :
         std::vector<Step>{{"dark", 1}, {"dark", 1}, {"light", 2}, {"light", 2}, {"default", 2}}) {
        Set("Appearance", Value(s.text));
        EXPECT_EQ(probe->changes, s.changes) << s.text;
    }
}

TEST_F(AppSettingsTest, LayoutKeysTakeEffectThroughTheQueuedRelayout) {
    Launch(apptest::Phone(844, 390, {0, 47, 21, 47}));
    // Makes sure the tape is not already beside the keyboard, so that "aside" below is the work of
    // the setting.
    EXPECT_NE(Layout::Applied()->Get(layout::LProp::kVarTape), "aside");
    Set("LandscapeMode", Value("tape"));
    EXPECT_EQ(Layout::Applied()->Get(layout::LProp::kVarTape), "aside");
    auto tapeLeft = FrameOf("tape").X();
    Set("AsideTapePosition", Value("right"));
    EXPECT_GT(FrameOf("tape").X(), tapeLeft);
    // The tape must start where the keyboard frame ends. One point of overlap is allowed for
    // rounding.
    EXPECT_GE(FrameOf("tape").X(),
              FrameOf("Keyboard frame").X() + FrameOf("Keyboard frame").Width() - 1);
}

// Partial screens: a store over a bare calculator and view runs every step it can.
TEST_F(AppSettingsTest, PartialScreenAndSettingUp) {
    // Work left in the main queue by an earlier test would make the HasQueued() check below fail,
    // so it is run off first.
    core::MainQueue::Main().RunQueued();
    engine::Calculator calc;
    for (int i = 0; i < 7; ++i) calc.Memory.memData.push_back(num::BigFloat(int64_t{i}));
    auto root = std::make_shared<ui::View>();
    // Written before the store exists: its constructor registers and applies the settings at once,
    // without an announcement.
    Defaults().Set("FixedDecimals", Value(true));
    Defaults().Set("Appearance", Value("dark"));
    settings::AppSettings store(root, calc);
    EXPECT_EQ(settings::AppSettings::Shared(), &store);
    EXPECT_EQ(calc.Memory.memData.size(), 5u);
    EXPECT_EQ(calc.History.ZeroLevelLimit, 100);
    EXPECT_TRUE(calc.Display.FixedDecimals);
    // Nobody wrote "RoundTo" yet, so the 2 shows that registration comes before the first
    // applying.
    EXPECT_EQ(calc.Display.RoundDecimals, 2);
    EXPECT_EQ(store.LastAppliedAppearance, "dark");
    EXPECT_EQ(controls::CurrentTheme(), "default");

    // While registering, a change announced is ignored.
    store.settingUp = true;
    Defaults().Set("RoundTo", Value(int64_t{4}));
    // With settingUp on, the call neither applies the new value nor queues it for later. The 4 is
    // picked up only by the SettingChanged() after the flag is cleared.
    store.ApplySettingsLater();
    EXPECT_EQ(calc.Display.RoundDecimals, 2);
    EXPECT_FALSE(core::MainQueue::Main().HasQueued());
    store.settingUp = false;
    store.SettingChanged();
    EXPECT_EQ(calc.Display.RoundDecimals, 4);
}

TEST(AppSettingsRule, RoundingRule) {
    engine::Calculator calc;
    auto root = std::make_shared<ui::View>();
    core::testing::TempDir home;
    core::testing::ScopedEnv env("TALLIVO_HOME", home.path().string());
    // The order matters: the home folder is redirected first, then the standard defaults are read
    // again from there, and only then is the store built on them.
    core::UserDefaults::ReloadStandard();
    settings::AppSettings store(root, calc);
    using R = engine::RoundingRule;
    EXPECT_EQ(store.RoundingRule("up"), R::kAwayFromZero);
    EXPECT_EQ(store.RoundingRule("down"), R::kTowardZero);
    // The match is exact, so "Down" with a capital is not "down" and gets the same rule as "math",
    // as do empty and missing text.
    for (auto text : {std::optional<std::string>("math"), std::optional<std::string>("Down"),
                      std::optional<std::string>(""), std::optional<std::string>()})
        EXPECT_EQ(store.RoundingRule(text), R::kToNearestOrAwayFromZero);
    // The theme is process-wide and outlives this store, so it is put back for the tests that
    // follow.
    controls::ResetTheme();
}

}  // namespace

/*
 * Checks theme selection, colour lookup and the recursive colouring of views. Selecting a name
 * searches the theme list in the resource folder and settles on that theme or on "default";
 * colours are then looked up as "Themes/", the theme, a slash and the colour name, with magenta
 * for a miss. ApplyTheme walks the view tree with these colours, and a view that is Themable can
 * replace its own colouring or keep the walk from its children. The current theme, the colour
 * table and the user defaults are shared state, so tests that depend on a fresh selection reset
 * the theme first.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/controls/Themable.h"
#include "app/controls/Theme.h"
#include "app/controls/ThemeColor.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/ColorTable.h"
#include "platform/ui/VisualEffectView.h"
#include "tests/app/controls/ControlsTestSupport.h"
#include "tests/app/controls/FakeMainScreen.h"

namespace controls {
namespace {

using testing::ControlsTest;
using testing::Section;
using testing::Shadows;
using testing::ThemeOption;

class ThemeTest : public ControlsTest {
  protected:
    // Selects `name` with `list` as the theme list (nullopt: no list file); counts warnings.
    void SelectWith(const std::optional<core::Value>& list, const std::string& name) {
        // Each call gets a folder of its own, so a list written by an earlier call can never be
        // picked up by one that wants no list.
        auto dir = Folder("res" + std::to_string(folders_++));
        if (list) WritePlist(dir / "ThemesList.plist", *list);
        // The override ends when this function returns; whatever the test reads later comes from
        // the selection already made.
        core::testing::ScopedEnv res("TALLIVO_RESOURCES", dir.string());
        // Only warnings are counted, and the previous sink is put back right after the selection
        // so that other log lines stay out of the tally.
        auto old = core::Log::SetSink([this](core::Log::Level level, std::string_view) {
            if (level == core::Log::Level::kWarning) ++warnings;
        });
        SelectTheme(name);
        core::Log::SetSink(old);
    }
    int warnings = 0;

  private:
    int folders_ = 0;
};

// Runs one table of lists through the selection. The last option with the wanted name decides,
// even when it carries no info, and an option without a usable info record means "default". A
// missing or malformed list gives exactly one warning; a name that is simply not listed gives
// none.
TEST_F(ThemeTest, SelectThemeScansTheListAsSpecified) {
    using V = core::Value;
    struct Case {
        const char* what;
        std::optional<V> list;
        std::string name;
        std::string theme;
        std::optional<bool> shadows;  // nullopt: no info record
        int warnings;
    };
    // Three options that differ only in their info: a proper record, none at all, and a text where
    // a record belongs.
    const V plainList =
        V(V::Array{Section({ThemeOption("a", Shadows(true)), ThemeOption("b", std::nullopt),
                            ThemeOption("c", V("not a record"))})});
    const std::vector<Case> cases = {
        {"listed with info", plainList, "a", "a", true, 0},
        {"unknown name", plainList, "zzz", "default", std::nullopt, 0},
        {"listed without info", plainList, "b", "default", std::nullopt, 0},
        {"info that is no record", plainList, "c", "default", std::nullopt, 0},
        {"a later section wins",
         V(V::Array{Section({ThemeOption("a", Shadows(true))}),
                    Section({ThemeOption("a", Shadows(false))})}),
         "a", "a", false, 0},
        {"a later section without info wins",
         V(V::Array{Section({ThemeOption("a", Shadows(true))}),
                    Section({ThemeOption("a", std::nullopt)})}),
         "a", "default", std::nullopt, 0},
        {"options without a text value are skipped",
         V(V::Array{Section({V(V::Dictionary{}),
                             V(V::Dictionary{{"value", V(3)}, {"info", Shadows(false)}}),
                             ThemeOption("a", Shadows(true))})}),
         "a", "a", true, 0},
        {"no list", std::nullopt, "a", "default", std::nullopt, 1},
        {"list is no array", V(V::Dictionary{{"opts", V(V::Array{})}}), "a", "default",
         std::nullopt, 1},
        {"section without opts", V(V::Array{V(V::Dictionary{{"header", V("x")}})}), "a", "default",
         std::nullopt, 1},
        {"opts not of records", V(V::Array{V(V::Dictionary{{"opts", V(V::Array{V("a")})}})}), "a",
         "default", std::nullopt, 1},
    };
    for (const Case& c : cases) {
        // Needed in each round: many cases use the name "a", and selecting the current name again
        // would skip the list altogether.
        ResetTheme();
        warnings = 0;
        SelectWith(c.list, c.name);
        EXPECT_EQ(CurrentTheme(), c.theme) << c.what;
        // Falling back to "default" leaves the info record empty, so the shadow flag is compared
        // only where a record is expected.
        EXPECT_EQ(CurrentThemeInfo().has_value(), c.shadows.has_value()) << c.what;
        if (c.shadows) {
            EXPECT_EQ(CurrentThemeHasShadows(), *c.shadows) << c.what;
        }
        EXPECT_EQ(warnings, c.warnings) << c.what;
    }
}

TEST_F(ThemeTest, SameNameKeepsTheInfoRecord) {
    using V = core::Value;
    SelectWith(V(V::Array{Section({ThemeOption("a", Shadows(true))})}), "a");
    ASSERT_TRUE(CurrentThemeHasShadows());
    // The list changed meanwhile: selecting the current name again reads nothing.
    SelectWith(V(V::Array{Section({ThemeOption("a", std::nullopt)})}), "a");
    // The second list would have led to "default", so keeping "a" and its shadows shows that the
    // list was not consulted.
    EXPECT_EQ(CurrentTheme(), "a");
    EXPECT_TRUE(CurrentThemeHasShadows());
}

TEST_F(ThemeTest, OnlyABooleanTrueCountsAsShadows) {
    using V = core::Value;
    // The number 1 and the text "true" are not converted: the theme is still selected, but without
    // shadows.
    for (const V& value : {V(1), V("true"), V(false)}) {
        ResetTheme();
        V info(V::Dictionary{{"shadows", value}});
        SelectWith(V(V::Array{Section({ThemeOption("a", info)})}), "a");
        EXPECT_EQ(CurrentTheme(), "a");
        EXPECT_FALSE(CurrentThemeHasShadows());
    }
}

// The two table entries differ in alpha, which tells the plain colour from its translucent
// variant. With the "MacTranslucent" default unset or false the plain one is returned; only true
// switches to the other.
TEST_F(ThemeTest, ColourLookupFallsBackToMagentaAndHonoursTranslucent) {
    auto& table = ui::ColorTable::Shared();
    table.Set("Themes/t1/Face",
              ui::Color(gfx::Color::Rgb(10, 20, 30), gfx::Color::Rgb(40, 50, 60)));
    table.Set("Themes/t1/FaceTranslucent", ui::Color(gfx::Color::Rgb(10, 20, 30, 0.5)));
    EXPECT_EQ(ThemeColor("Face", "t1").Light(), gfx::Color::Rgb(10, 20, 30));
    EXPECT_EQ(ThemeColor("Face", "t1").Dark(), gfx::Color::Rgb(40, 50, 60));
    // The name exists under "t1" only. A theme without it does not borrow from another theme but
    // gets magenta, just as an unknown name does.
    EXPECT_EQ(ThemeColor("Face", "t2"), ui::Color::Magenta());
    EXPECT_EQ(ThemeColor("Missing", "t1"), ui::Color::Magenta());
    EXPECT_EQ(ThemeColorTranslucent("Face", "t1"), ThemeColor("Face", "t1"));
    core::UserDefaults::Standard().Set("MacTranslucent", true);
    EXPECT_EQ(ThemeColorTranslucent("Face", "t1").Light().a, 0.5);
    core::UserDefaults::Standard().Set("MacTranslucent", false);
    EXPECT_EQ(ThemeColorTranslucent("Face", "t1").Light().a, 1.0);
}

TEST_F(ThemeTest, AdjustBrightness) {
    struct Case {
        double s, v, percent;
        double wantS, wantV;
    };
    // Brightness is scaled by 1 + percent / 100: 0.8 * 0.85 = 0.68. At full brightness saturation
    // moves the opposite way: 0.5 * 1.15 = 0.575, or 0.5 * 0.8 = 0.4 when lightening. Results stop
    // at 1, as with 0.8 * 1.5 = 1.2 and 0.9 * 1.5 = 1.35.
    const std::vector<Case> cases = {
        {0.5, 0.8, -15, 0.5, 0.68},   // darker
        {0.5, 1.0, -15, 0.575, 1.0},  // full brightness: more saturated instead
        {0.5, 0.8, 50, 0.5, 1.0},     // clamped
        {0.9, 1.0, -50, 1.0, 1.0},    // clamped
        {0.5, 1.0, 20, 0.4, 1.0},     // lighter at full brightness: less saturated
    };
    for (const Case& c : cases) {
        // Light and dark get different hues and alphas, so mixing the two variants up or losing
        // either value would show.
        gfx::Color light = gfx::Color::Hsb(0.3, c.s, c.v, 0.7);
        gfx::Color dark = gfx::Color::Hsb(0.6, c.s, c.v, 0.4);
        ui::Color out = AdjustBrightness(ui::Color(light, dark), c.percent);
        for (auto [in, res, hue] : {std::tuple{light, out.Light(), 0.3}, {dark, out.Dark(), 0.6}}) {
            double h = 0, s = 0, v = 0;
            res.GetHsb(&h, &s, &v);
            EXPECT_NEAR(h, hue, 1e-9);
            EXPECT_NEAR(s, c.wantS, 1e-9) << c.s << " " << c.v << " " << c.percent;
            EXPECT_NEAR(v, c.wantV, 1e-9) << c.s << " " << c.v << " " << c.percent;
            // Alpha is passed through untouched, hence the exact comparison; the other components
            // go through a conversion and need a tolerance.
            EXPECT_EQ(res.a, in.a);
        }
    }
}

// Colours itself with a marker and may decline its children.
class Marked : public ui::View, public Themable {
  public:
    explicit Marked(bool children) : children_(children) {}
    // Records the theme name and sets no background, so a test can tell that this override ran
    // instead of the default colouring.
    void ApplyThemeSelf(const std::string& theme) override { themedWith = theme; }
    // Decides only whether the walk goes on below this view; the view itself is themed either way.
    bool ApplyThemeToChildren() const override { return children_; }
    std::string themedWith;

  private:
    bool children_;
};

TEST_F(ThemeTest, DefaultSelfThemingKeepsTheBackgroundsAlpha) {
    ui::ColorTable::Shared().Set(
        "Themes/t1/AppBkg", ui::Color(gfx::Color::Rgb(200, 210, 220), gfx::Color::Rgb(20, 21, 22)));
    struct Case {
        std::optional<ui::Color> before;
        double alpha;
    };
    // The alpha comes from the background the view had before. A view without any background
    // counts as opaque, while a clear one stays clear, with the theme's colour at alpha 0.
    const std::vector<Case> cases = {
        {std::nullopt, 1.0},
        {ui::Color(gfx::Color::Rgb(255, 0, 0, 0.6)), 0.6},
        {ui::Color::Clear(), 0.0},
        {ui::Color::Black(), 1.0},
    };
    for (const Case& c : cases) {
        auto v = ui::View::Make<ui::View>();
        v->SetBackgroundColor(c.before);
        ApplyTheme(*v, "t1");
        ASSERT_TRUE(v->BackgroundColor());
        // The new colour has a light and a dark variant, and the old alpha must be carried into
        // both.
        EXPECT_EQ(*v->BackgroundColor(), ThemeColor("AppBkg", "t1").WithAlpha(c.alpha));
    }
}

// Builds a tree with one branch for each rule. The effect view is skipped together with its
// subtree, a view that declines is themed but its child is not, and one that accepts passes the
// theme on to its child.
TEST_F(ThemeTest, RecursionSkipsVisualEffectsAndDeclinedChildren) {
    ui::ColorTable::Shared().Set("Themes/t1/AppBkg", ui::Color(gfx::Color::Rgb(1, 2, 3)));
    auto root = ui::View::Make<ui::View>();
    auto plain = ui::View::Make<ui::View>();
    auto effect = ui::View::Make<ui::VisualEffectView>();
    auto insideEffect = ui::View::Make<ui::View>();
    auto declining = ui::View::Make<Marked>(false);
    auto declined = ui::View::Make<ui::View>();
    auto accepting = ui::View::Make<Marked>(true);
    auto accepted = ui::View::Make<ui::View>();
    root->AddSubview(plain);
    root->AddSubview(effect);
    effect->AddSubview(insideEffect);
    root->AddSubview(declining);
    declining->AddSubview(declined);
    plain->AddSubview(accepting);
    accepting->AddSubview(accepted);

    ApplyTheme(*root, "t1");
    ui::Color bkg = ThemeColor("AppBkg", "t1");
    EXPECT_EQ(root->BackgroundColor(), bkg);
    EXPECT_EQ(plain->BackgroundColor(), bkg);
    EXPECT_FALSE(effect->BackgroundColor());
    // The child is an ordinary view that would be coloured anywhere else; it stays bare because
    // the walk stops at the effect view.
    EXPECT_FALSE(insideEffect->BackgroundColor());
    EXPECT_EQ(declining->themedWith, "t1");
    EXPECT_FALSE(declining->BackgroundColor());  // its own theming replaces the default
    EXPECT_FALSE(declined->BackgroundColor());
    EXPECT_EQ(accepting->themedWith, "t1");
    EXPECT_EQ(accepted->BackgroundColor(), bkg);

    // Without a name: the current theme.
    using V = core::Value;
    auto dir = Folder("res");
    // The info record matters here: an option without one would select "default", and the marker
    // would not receive "t9".
    WritePlist(dir / "ThemesList.plist", V(V::Array{Section({ThemeOption("t9", Shadows(false))})}));
    core::testing::ScopedEnv res("TALLIVO_RESOURCES", dir.string());
    SelectTheme("t9");
    ApplyTheme(*root);
    EXPECT_EQ(accepting->themedWith, "t9");
    // No colours were defined for "t9", so the lookup falls back to magenta. The root was opaque
    // after the first pass, so the fallback keeps full alpha and compares equal.
    EXPECT_EQ(root->BackgroundColor(), ui::Color::Magenta());
}

// Layers take a plain colour and not a light and dark pair, so the variant is chosen from the main
// window's style. The first check runs before any host exists, which is why the host is created
// midway.
TEST_F(ThemeTest, LayerColoursResolveForTheMainWindow) {
    ui::Color c(gfx::Color::Rgb(1, 1, 1), gfx::Color::Rgb(9, 9, 9));
    EXPECT_EQ(ResolvedForMainWindow(c), c.Light());  // no main window: light
    host::HeadlessHost host;
    testing::FakeMainScreen screen;
    host.SetRootViewController(screen.controller);
    host.SetInterfaceStyle(ui::InterfaceStyle::kDark);
    EXPECT_EQ(MainWindowStyle(), ui::InterfaceStyle::kDark);
    EXPECT_EQ(ResolvedForMainWindow(c), c.Dark());
    // Always the light variant, even though the window is dark by now.
    EXPECT_EQ(ResolvedLight(c), c.Light());
}

// Every theme the shipped list offers defines every colour the views use, light and dark.
TEST_F(ThemeTest, ShippedThemesDefineEveryName) {
    auto list = core::Bundle::PlistArray("ThemesList");
    ASSERT_TRUE(list);
    // Merges the colour files of the resource folder into one map. A key found in several files
    // keeps the value read last, and directory order is unspecified.
    std::map<std::string, nlohmann::json> colors;
    auto dir = *core::Bundle::ResourceDir() / "colors";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path());
        // Parsing with exceptions off yields a discarded value for malformed text; that is no
        // object, so the next line skips the file.
        nlohmann::json file = nlohmann::json::parse(in, nullptr, false);
        if (!file.is_object()) continue;
        for (auto it = file.begin(); it != file.end(); ++it) colors[it.key()] = it.value();
    }
    // A colour name the views start to use has to be added here as well, or this test will not
    // notice a theme that lacks it.
    const char* names[] = {
        "AppBkg",       "AppTextHl",     "ButtonBkg",        "ButtonBkgHl",       "ButtonText",
        "ButtonTextHl", "ButtonTextSci", "ButtonShadowDark", "ButtonShadowLight", "NumberHl",
        "DisplayText",  "TapeLine",      "PaperTextHl"};
    int themes = 0;
    for (const auto& section : *list)
        for (const auto& opt : *section.Find("opts")->AsArray()) {
            std::string theme = *opt.Find("value")->AsString();
            ++themes;
            // Thirteen names, each plain and with the "Translucent" suffix, make 26 keys per
            // theme.
            for (std::string name : names)
                for (std::string n : {name, name + "Translucent"}) {
                    auto it = colors.find("Themes/" + theme + "/" + n);
                    // Has to be an ASSERT: the next check dereferences the iterator, which a
                    // missing key would leave at the end.
                    ASSERT_NE(it, colors.end()) << theme << "/" << n;
                    EXPECT_TRUE(it->second.contains("light") && it->second.contains("dark"))
                        << theme << "/" << n;
                    // The JSON checks cover the files themselves; this one goes through the lookup
                    // the program uses, so an entry that is present but not loadable fails too.
                    EXPECT_TRUE(ui::Color::Named("Themes/" + theme + "/" + n)) << theme << "/" << n;
                }
        }
    // Without this an empty list would pass, since the loops above would check nothing.
    EXPECT_GE(themes, 1);
    ResetTheme();
    SelectTheme("default");
    EXPECT_EQ(CurrentTheme(), "default");
    // Shadows can be true only if the shipped list has a usable info record for "default", so this
    // tells a listed theme from a mere fallback.
    EXPECT_TRUE(CurrentThemeHasShadows());
}

}  // namespace
}  // namespace controls

/*
 * Checks that a theme switch reaches the colours a calculator key holds. The fixture registers
 * made-up themes in the shared colour table and lists them in a temporary resource folder. Theme
 * selects one and applies it to the view tree, then ExpectAll compares the keys, the box and the
 * plain view with the registered values. Because the colours are numbered, one left over from
 * another theme or taken from another name shows up as a mismatch.
 */
#include <gtest/gtest.h>

#include "app/controls/CalcButton.h"
#include "app/controls/ControlBoxView.h"
#include "app/controls/ThemeColor.h"
#include "platform/core/Bundle.h"
#include "platform/ui/ColorTable.h"
#include "tests/app/controls/KeypadFixture.h"

namespace controls {
namespace {

using V = core::Value;

// The position in this list sets the red value of a colour: the names get 1 to 8 in A, 9 to 16 in
// B, 17 to 24 in F and 25 to 32 in M.
const char* const kNames[] = {"AppBkg",           "ButtonBkg",        "ButtonBkgHl",
                              "ButtonText",       "ButtonTextHl",     "ButtonTextSci",
                              "ButtonShadowDark", "ButtonShadowLight"};

// Two fixture themes with distinct light and dark values for every name (and its translucent
// twin), a flat one, and one without "ButtonBkg".
class KeyThemeTest : public testing::KeypadTest {
  protected:
    KeyThemeTest() : res_("TALLIVO_RESOURCES", Resources().string()) {
        auto& table = ui::ColorTable::Shared();
        int n = 0;
        for (const char* theme : {"A", "B", "F", "M"}) {
            for (std::string name : kNames) {
                ++n;
                // Skips the translucent twin as well. The number has already advanced, so the
                // names after the gap keep values of their own.
                if (std::string(theme) == "M" && name == "ButtonBkg") continue;
                // Green and blue tell the variants apart. ButtonBkgHl in B has n = 11: light is
                // (11, 10, 20), dark (11, 30, 40), and the translucent pair (11, 50, 60) and (11,
                // 70, 80) at half opacity.
                table.Set(Name(theme, name),
                          ui::Color(gfx::Color::Rgb(n, 10, 20), gfx::Color::Rgb(n, 30, 40)));
                table.Set(
                    Name(theme, name + "Translucent"),
                    ui::Color(gfx::Color::Rgb(n, 50, 60, 0.5), gfx::Color::Rgb(n, 70, 80, 0.5)));
            }
        }
        pad = AddKeypad({0, 0, 400, 300}, 4, 3, "BASE");
        plainKey = AddKey(*pad, "1", "_1", 0, 0);
        hlKey = AddKey(*pad, "=", "=", 1, 0);
        hlKey->isHl = true;
        sciKey = AddKey(*pad, "sin", "sin", 2, 0);
        sciKey->isScience = true;
        symbolKey = CalcButton::Make(*pad, "", 0, "clear", "", false, "C");
        pad->Place(*symbolKey, 3, 0);
        symbolKey->Setup();
        box = ui::View::Make<ControlBoxView>();
        root->AddSubview(box);
        plain = ui::View::Make<ui::View>();
        root->AddSubview(plain);
        Settle(8);
    }

    static std::string Name(const std::string& theme, const std::string& name) {
        return "Themes/" + theme + "/" + name;
    }
    std::filesystem::path Resources() {
        ui::ColorTable::Shared();  // loaded from the shipped colours before the override
        auto dir = Folder("res");
        // The override replaces the shipped resources, so the symbol key needs its images copied.
        // ResourceDir does not see the new folder yet, because the variable is set only after this
        // function returns.
        std::filesystem::copy(*core::Bundle::ResourceDir() / "symbols", dir / "symbols");
        WritePlist(
            dir / "ThemesList.plist",
            V(V::Array{testing::Section({testing::ThemeOption("A", testing::Shadows(true)),
                                         testing::ThemeOption("B", testing::Shadows(true)),
                                         testing::ThemeOption("F", testing::Shadows(false)),
                                         testing::ThemeOption("M", testing::Shadows(true))})}));
        return dir;
    }
    void Theme(const std::string& name) {
        SelectTheme(name);
        ApplyTheme(*root);
        host.RunTurn();
    }
    // The name must be registered, as the lookup result is dereferenced: ButtonBkg of theme M
    // cannot be asked for.
    static gfx::Color Want(const std::string& theme, const std::string& name, bool dark) {
        auto c = *ui::Color::Named(Name(theme, name));
        return dark ? c.Dark() : c.Light();
    }

    // Every colour a key holds, checked against `theme` for the appearance.
    void ExpectKey(CalcButton& key, const std::string& theme, const std::string& face,
                   const std::string& text, bool dark, bool translucent) {
        // The suffix goes to face and text names, not to shadows. Layers hold colours fixed for
        // one appearance and are compared with Want, while title and tint keep the light and dark
        // pair and are compared as a whole.
        std::string suffix = translucent ? "Translucent" : "";
        SCOPED_TRACE(key.calcOperation + " in " + theme);
        EXPECT_EQ(key.shapeLayer->FillColor(), Want(theme, face + suffix, dark));
        EXPECT_FALSE(key.shapeLayer->IsHidden());
        // The shape layer paints the face, so the key's own background has to stay clear.
        EXPECT_EQ(key.BackgroundColor(), ui::Color::Clear());
        EXPECT_EQ(key.TitleColorForState(ui::kStateNormal),
                  *ui::Color::Named(Name(theme, text + suffix)));
        EXPECT_EQ(key.TintColor(), *ui::Color::Named(Name(theme, text + suffix)));
        if (key.symbol) {
            EXPECT_EQ(key.symbol->TintColor(), *ui::Color::Named(Name(theme, text + suffix)));
        }
        for (auto* l : {key.outerShadowDark.get(), key.innerShadowDark.get()})
            EXPECT_EQ(l->ShadowColor(), Want(theme, "ButtonShadowDark", dark));
        for (auto* l : {key.outerShadowLight.get(), key.innerShadowLight.get()})
            EXPECT_EQ(l->ShadowColor(), Want(theme, "ButtonShadowLight", dark));
    }
    void ExpectAll(const std::string& theme, bool dark, bool translucent) {
        ExpectKey(*plainKey, theme, "ButtonBkg", "ButtonText", dark, translucent);
        // isHl changes the names of both face and text, isScience below only that of the text.
        ExpectKey(*hlKey, theme, "ButtonBkgHl", "ButtonTextHl", dark, translucent);
        ExpectKey(*sciKey, theme, "ButtonBkg", "ButtonTextSci", dark, translucent);
        ExpectKey(*symbolKey, theme, "ButtonBkg", "ButtonText", dark, translucent);
        // Box and plain view are expected in AppBkg without the suffix, even in the translucent
        // case.
        EXPECT_EQ(box->BackgroundColor(), *ui::Color::Named(Name(theme, "AppBkg")));
        EXPECT_EQ(plain->BackgroundColor(), *ui::Color::Named(Name(theme, "AppBkg")));
        EXPECT_FALSE(pad->BackgroundColor());  // a keypad shows what lies behind it
        EXPECT_EQ(pad->Distr->BackgroundColor()->Alpha(), 0);
    }

    std::shared_ptr<KeyboardView> pad;
    std::shared_ptr<CalcButton> plainKey, hlKey, sciKey, symbolKey;
    std::shared_ptr<ControlBoxView> box;
    std::shared_ptr<ui::View> plain;

  private:
    core::testing::ScopedEnv res_;
};

TEST_F(KeyThemeTest, SwitchingThemesRecoloursEveryKey) {
    ASSERT_TRUE(symbolKey->symbol);
    Theme("A");
    ExpectAll("A", false, false);
    Theme("B");
    ExpectAll("B", false, false);
    host.SetInterfaceStyle(ui::InterfaceStyle::kDark);
    ApplyTheme(*root);  // the program re-themes on an appearance change
    ExpectAll("B", true, false);
}

// The table also holds translucent shadow colours, so a key that took one would fail here:
// ButtonShadowDark in A is (7, 10, 20), its twin (7, 50, 60) at half opacity.
TEST_F(KeyThemeTest, TranslucentNamesExceptShadows) {
    core::UserDefaults::Standard().Set("MacTranslucent", true);
    Theme("A");
    ExpectAll("A", false, true);
}

// With shadows set to false the face layer is hidden and its fill cleared, and the key's own
// background carries the face colour instead.
TEST_F(KeyThemeTest, FlatLookWithoutShadowsInfo) {
    Theme("F");
    for (auto* key : {plainKey.get(), hlKey.get()}) {
        EXPECT_TRUE(key->shapeLayer->IsHidden());
        EXPECT_EQ(key->shapeLayer->FillColor(), gfx::Color::Clear());
    }
    EXPECT_EQ(plainKey->BackgroundColor(), *ui::Color::Named(Name("F", "ButtonBkg")));
    EXPECT_EQ(hlKey->BackgroundColor(), *ui::Color::Named(Name("F", "ButtonBkgHl")));
    // Back to a shadowed theme: the face layer returns.
    Theme("A");
    ExpectAll("A", false, false);
}

TEST_F(KeyThemeTest, MissingFaceColourShowsMagenta) {
    Theme("M");
    auto bitmap = host.Render();
    gfx::Point c = CentreOf(*plainKey);
    // Samples a point 25 to the left of the centre and 25 below it, to read the face and not the
    // title.
    gfx::Color px = bitmap->PixelAt(static_cast<int>(c.x) - 25, static_cast<int>(c.y) + 25);
    EXPECT_NEAR(px.r, 1, 0.01);
    EXPECT_NEAR(px.g, 0, 0.01);
    EXPECT_NEAR(px.b, 1, 0.01);
}

}  // namespace
}  // namespace controls

/*
 * Checks the display from the outside: keys, strokes, pastes and theme changes go in, and label
 * text, frames, fonts and pixels are read back. Input reaches the engine first and the number
 * label follows on RefreshDisplay, while operation symbols arrive through an animation of the
 * equals label. The host's simulated time lets a test stop an animation midway. Tests that compare
 * separators set a locale and are skipped where it is not installed.
 */
#include "app/controls/DisplayView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/controls/ThemeColor.h"
#include "app/engine/CalcDisplay.h"
#include "app/layout/Layout.h"
#include "platform/core/ScopedLocale.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "tests/app/controls/DisplayScreen.h"

namespace controls::testing {
namespace {

// Adds the key that a stroke across the display has to press. Its action counts the tap, sends "b"
// to the engine and refreshes, so backTaps tells a real press from a label that changed in another
// way. The key starts at y = 250, well below the 120-point display, so the drags in these tests do
// not touch it.
class DisplayViewTest : public DisplayTest {
  protected:
    DisplayViewTest() {
        // The EX keypad's backspace key, as the keypad builder registers it.
        backKey = ui::View::Make<ui::Button>();
        backKey->SetFrame({300, 250, 40, 40});
        backKey->AddAction(ui::kTouchUpInside, [this](ui::Control&) {
            ++backTaps;
            screen.calc->ProcessKey("b");
            screen.RefreshDisplay();
        });
        root->AddSubview(backKey);
        layout::Layout::SetView(layout::ViewRef::kExBackKey, backKey);
        host.RunTurn();
    }
    // Null both when nothing is presented and when the presented controller is not an alert.
    std::shared_ptr<ui::AlertController> ShownAlert() {
        return std::dynamic_pointer_cast<ui::AlertController>(
            screen.controller->PresentedViewController());
    }
    // Where the layout puts the equals label.
    double EqualsX() const { return 12; }

    std::shared_ptr<ui::Button> backKey;
    int backTaps = 0;
};

TEST_F(DisplayViewTest, ShowsTheEngineTextAndItsNumber) {
    struct Case {
        const char* keys;
        const char* text;
        const char* number;
    };
    core::ScopedLocale en("en_US.UTF-8");
    if (!en.Ok()) GTEST_SKIP() << "en_US is not installed";
    for (const Case& c : {Case{"C1234.5", "1,234.5", "1234.5"}, Case{"C12", "\u221212", "-12"}}) {
        screen.calc->TypeKeys(c.keys);
        if (c.number[0] == '-') screen.calc->ProcessKey("+-");
        screen.RefreshDisplay();
        EXPECT_EQ(label->Text(), c.text) << c.keys;
        EXPECT_EQ(display->RetrieveNumber(), *num::BigFloat::Parse(c.number)) << c.keys;
    }
    screen.calc->TypeKeys("C7");
    screen.calc->ProcessOperation("plus");
    screen.calc->TypeKeys("8");
    screen.calc->ProcessOperation("=");
    screen.RefreshDisplay();
    EXPECT_EQ(label->Text(), "15");
    EXPECT_EQ(display->RetrieveNumber(), num::BigFloat(15));
}

TEST_F(DisplayViewTest, TheEqualsLabelSlidesOutAndBackWithTheSymbol) {
    Type("5");
    host.Advance(1);
    screen.calc->ProcessOperation("plus");
    // The slide takes about 0.15 s each way. At 0.075 s the label is moving out with its old,
    // empty text. At 0.155 s it is near x = -50, where its 30 points end at -20, outside the
    // display, and the symbol has been swapped. At 0.315 s it is back at 12.
    host.Advance(0.075);
    EXPECT_LT(equals->PresentedFrame().X(), EqualsX());
    EXPECT_EQ(equals->Text(), "");
    host.Advance(0.08);
    EXPECT_EQ(equals->Text(), "+");
    EXPECT_NEAR(equals->PresentedFrame().X(), -50, 5);
    host.Advance(0.16);
    EXPECT_EQ(equals->PresentedFrame().X(), EqualsX());
    EXPECT_EQ(equals->Frame().X(), EqualsX());

    // A burst ends on the newest symbol, back in place.
    for (const char* op : {"minus", "div", "times"}) {
        // Operations come 0.03 s apart, sooner than a slide can end, so each new one interrupts
        // the one before.
        screen.calc->TypeKeys("2");
        screen.calc->ProcessOperation(op);
        host.Advance(0.03);
    }
    host.Advance(0.5);
    EXPECT_EQ(equals->Text(), engine::Operations::Symbol("times"));
    EXPECT_EQ(equals->Frame().X(), EqualsX());

    // An entry without an operation slides out and back empty.
    engine::CalcHistory::LastOpItem none;
    display->ShowLastOp(none);
    host.Advance(0.5);
    EXPECT_EQ(equals->Text(), "");
    EXPECT_EQ(display->LastOpText, "");
    EXPECT_EQ(equals->Frame().X(), EqualsX());
}

TEST_F(DisplayViewTest, ARightStrokeIsBackspace) {
    Type("123");
    const gfx::Point from = CenterOf(*label);
    // The label's centre is at x = 222, so the stroke ends at 322, still inside the label, which
    // reaches 392.
    host.Drag(from, {from.x + 100, from.y}, 0.1);
    host.RunTurn();
    EXPECT_EQ(backTaps, 1);
    EXPECT_EQ(label->Text(), "12");

    // A hidden key still does its work.
    backKey->SetHidden(true);
    host.Advance(1);
    host.Drag(from, {from.x + 100, from.y}, 0.1);
    EXPECT_EQ(label->Text(), "1");

    // A left stroke does nothing.
    host.Advance(1);
    host.Drag(from, {from.x - 100, from.y}, 0.1);
    EXPECT_EQ(label->Text(), "1");
    EXPECT_EQ(backTaps, 2);
}

TEST_F(DisplayViewTest, PastesNumbersAndRefusesEverythingElse) {
    core::ScopedLocale en("en_US.UTF-8");
    if (!en.Ok()) GTEST_SKIP() << "en_US is not installed";
    struct Case {
        std::optional<std::string> pasted;  // nothing: an empty pasteboard
        const char* shown;                  // nullptr: refused
    };
    // Blanks and line ends around a number are dropped, but a line break between digits is
    // refused, as are letters, an empty string and an empty pasteboard.
    const std::vector<Case> cases = {
        {"1234.5", "1,234.5"}, {"12.5\n", "12.5"}, {" \t-3\r\n", "-3"},     {"abc", nullptr},
        {"1\n2", nullptr},     {"", nullptr},      {std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        const std::string what = c.pasted ? "\"" + *c.pasted + "\"" : "an empty pasteboard";
        // A known 9 before each case shows whether a refused paste changed anything. The refresh
        // count is read after typing because Type refreshes too.
        Type("C9");
        const int refreshes = screen.refreshes;
        pasteboard->SetString(c.pasted);
        display->PasteFromClipboard();
        host.Advance(0.5);
        auto alert = ShownAlert();
        if (c.shown) {
            EXPECT_FALSE(alert) << what;
            EXPECT_EQ(label->Text(), c.shown) << what;
            EXPECT_EQ(screen.refreshes, refreshes + 1) << what;
            // A new entry: the next digit starts a new number.
            Type("7");
            EXPECT_EQ(label->Text(), "7") << what;
            continue;
        }
        ASSERT_TRUE(alert) << what;
        EXPECT_EQ(alert->Title(), "Not a Number");
        EXPECT_EQ(alert->Message(), "You can paste numbers only.");
        ASSERT_EQ(alert->Actions().size(), 1u);
        EXPECT_EQ(alert->Actions()[0]->Title(), "OK");
        EXPECT_EQ(alert->Actions()[0]->GetStyle(), ui::AlertAction::Style::kDefault);
        // The calculator is untouched.
        EXPECT_EQ(label->Text(), "9") << what;
        EXPECT_EQ(screen.calc->Display.CurrentValue(), num::BigFloat(9)) << what;
        EXPECT_EQ(screen.refreshes, refreshes) << what;
        // Pressing OK closes the alert; left open, it would be found by ShownAlert in the next
        // case.
        alert->ButtonFor(*alert->Actions()[0])->SendActions(ui::kTouchUpInside);
        host.Advance(0.5);
        EXPECT_FALSE(ShownAlert()) << what;
    }
}

// Copies a displayed result, clears the entry and pastes the text back, expecting the same value.
// The text follows the locale: -1234567.5 is copied as -1,234,567.5 in en_US and as -1.234.567,5
// in de_DE, so pasting has to read the separators that copying wrote. The tiny values cover the
// exponent form.
TEST_F(DisplayViewTest, WhatTheDisplayCopiesPastesBack) {
    struct Case {
        const char* locale;
        const char* value;
        const char* copied;
    };
    for (const Case& c : {Case{"en_US.UTF-8", "0.0000000000123", "1.23e-11"},
                          Case{"en_US.UTF-8", "-0.0000000000123", "-1.23e-11"},
                          Case{"en_US.UTF-8", "-1234567.5", "-1,234,567.5"},
                          Case{"de_DE.UTF-8", "0.0000000000123", "1,23e-11"},
                          Case{"de_DE.UTF-8", "-1234567.5", "-1.234.567,5"}}) {
        core::ScopedLocale locale(c.locale);
        // A missing locale ends the whole test, not just this pass; the cases before it have
        // already been checked.
        if (!locale.Ok()) GTEST_SKIP() << c.locale << " is not installed";
        const num::BigFloat value = *num::BigFloat::Parse(c.value);
        screen.calc->Display.SetResult(value, true);
        screen.RefreshDisplay();
        label->CopyNumber();
        EXPECT_EQ(pasteboard->String(), c.copied) << c.locale << " " << c.value;
        Type("C");
        display->PasteFromClipboard();
        host.Advance(0.5);
        EXPECT_FALSE(ShownAlert()) << c.locale << " " << c.value;
        EXPECT_EQ(screen.calc->Display.CurrentValue(), value) << c.locale << " " << c.value;
    }
}

TEST_F(DisplayViewTest, TheNumberFontFollowsTheLabelHeight) {
    for (double h : {120.0, 80.0, 200.0}) {
        height->SetConstant(h);
        host.RunTurn();
        // The label loses 10 points above and 15 below. A display of 120 gives a label of 95 and a
        // font of 98, three more than the label's height.
        EXPECT_EQ(label->Bounds().Height(), h - 25) << h;
        EXPECT_EQ(label->Font().PointSize(), h - 22) << h;
    }
}

TEST_F(DisplayViewTest, ALongNumberShrinksThenIsCutInTheMiddle) {
    screen.calc->Display.DisplayLimit = 24;
    // The 22 decimals and the leading "0." make 24 characters, exactly the limit set above.
    screen.calc->Display.SetResult(*num::BigFloat::Parse("0.1234567890123456789012"), true);
    screen.RefreshDisplay();
    ASSERT_EQ(label->Text().size(), 24u);
    // A display of 60 leaves a label 35 high and 340 wide, where shrinking alone is enough to fit
    // the text.
    height->SetConstant(60);
    host.RunTurn();
    EXPECT_GT(label->ActualScaleFactor(), 0.4);
    EXPECT_FALSE(label->IsTruncated());

    // Margins and the equals label take 60 points, so 90 remain for the number. That is too little
    // even at the smallest scale of 0.4, and the text is cut.
    width->SetConstant(150);
    host.RunTurn();
    EXPECT_DOUBLE_EQ(label->ActualScaleFactor(), 0.4);
    EXPECT_TRUE(label->IsTruncated());
    EXPECT_EQ(label->GetLineBreakMode(), ui::LineBreakMode::kTruncateMiddle);
}

TEST_F(DisplayViewTest, ThemeColoursTheLabelsAndTheGrip) {
    // The default self-theming keeps the display's clear background clear.
    EXPECT_EQ(display->BackgroundColor()->Resolved(ui::InterfaceStyle::kLight).a, 0);
    EXPECT_EQ(equals->TextColor(), ThemeColor("AppTextHl"));
    EXPECT_EQ(label->TextColor(), ThemeColor("DisplayText"));
    // The layer holds a fixed colour, so the theme colour is resolved for the window's appearance
    // before the comparison.
    EXPECT_EQ(grip->LinesLayer()->StrokeColor(),
              ResolvedForMainWindow(ThemeColor("ButtonShadowDark")));
    EXPECT_EQ(label->BackgroundColor(), ui::Color::Clear());

    // Applying the theme again moves the number label to its translucent colour, while the equals
    // label keeps the same one.
    core::UserDefaults::Standard().Set("MacTranslucent", true);
    ApplyTheme(*root);
    EXPECT_EQ(label->TextColor(), ThemeColor("DisplayTextTranslucent"));
    EXPECT_EQ(equals->TextColor(), ThemeColor("AppTextHl"));
}

}  // namespace
}  // namespace controls::testing

namespace controls::testing {
namespace {

TEST_F(DisplayViewTest, RendersInLightAndDarkWithoutMissingColours) {
    core::ScopedLocale en("en_US.UTF-8");
    if (!en.Ok()) GTEST_SKIP() << "en_US is not installed";
    root->SetBackgroundColor(ui::Color::WhiteColor());
    Type("1234567.5");
    screen.calc->ProcessOperation("plus");
    host.Advance(1);
    for (ui::InterfaceStyle style : {ui::InterfaceStyle::kLight, ui::InterfaceStyle::kDark}) {
        host.SetInterfaceStyle(style);
        // Theming and highlighting are repeated for each style because layers keep the colours
        // resolved for the previous one.
        ApplyTheme(*root);
        label->Highlight();
        host.RunTurn();
        auto bitmap = host.Render();
        if (const char* dir = std::getenv("TALLIVO_TEST_PNG_DIR"))
            host.WritePng(std::string(dir) + (style == ui::InterfaceStyle::kDark
                                                  ? "/display-dark.png"
                                                  : "/display-light.png"));
        // Magenta stands in for a colour the theme lacks, so a single such pixel gives it away.
        int magenta = 0;
        for (int y = 0; y < bitmap->PixelHeight(); ++y)
            for (int x = 0; x < bitmap->PixelWidth(); ++x)
                if (bitmap->PixelAt(x, y) == gfx::Color::Magenta()) ++magenta;
        EXPECT_EQ(magenta, 0);
        // The highlight is the theme's for this appearance.
        EXPECT_EQ(label->GetLayer().BackgroundColor(), ThemeColor("NumberHl").Resolved(style));
    }
}

}  // namespace
}  // namespace controls::testing

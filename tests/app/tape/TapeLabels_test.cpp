/*
 * Checks the labels of a tape row: their text, colours, menus, copying and memorizing. Some tests
 * build a label straight from a token; others press keys, let the tape settle, fetch the labels of
 * row 0 and act on them with timed touches. Results are read from calculator memory, the
 * pasteboard, the shared edit menu and the label layer's presented background. Labels are fetched
 * after Settle, so that the row reflects the keys pressed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/controls/ThemeColor.h"
#include "app/engine/ErrorText.h"
#include "app/engine/Utf8.h"
#include "app/tape/ExpressionLabelHist.h"
#include "platform/core/ScopedLocale.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/EditMenu.h"
#include "tests/app/tape/TapeTestSupport.h"

namespace tape {
namespace {

using Kind = engine::CalcHistory::SubitemType;
using Token = engine::CalcHistory::Subitem;

class TapeLabelsTest : public testing::TapeTest {
  protected:
    // The labels of row 0.
    std::vector<std::shared_ptr<ExpressionLabel>> Labels() { return Row(0)->exprView->Labels; }
    gfx::Point Centre(const ui::View& v) { return InWindow(v).Center(); }
    // The second tap comes 0.1 seconds after the first, close enough for the two to count as one
    // double tap.
    void DoubleTap(const ui::View& v) {
        host.Tap(Centre(v));
        host.Advance(0.1);
        host.Tap(Centre(v));
        host.RunTurn();
    }
    void LongPress(const ui::View& v) {
        // The touch is held for 0.6 seconds, long enough for a long press to be recognised before
        // it lifts.
        host.TouchDown(Centre(v));
        host.Advance(0.6);
        host.TouchUp(Centre(v));
        host.RunTurn();
    }
    static std::vector<std::string> Titles(const std::vector<ui::EditMenu::Item>& items) {
        std::vector<std::string> out;
        for (const auto& i : items) out.push_back(i.title);
        return out;
    }
    // The label's layer background as drawn now, as a share of the theme's "NumberHl".
    double HighlightAlpha(const ui::View& v) {
        // Dividing by the theme colour's own alpha makes 1 mean full highlight in whatever theme:
        // a presented alpha of 0.2 against 0.4 gives 0.5.
        const double full = controls::ResolvedForMainWindow(controls::ThemeColor("NumberHl")).a;
        return v.GetLayer().PresentedBackgroundColor().a / full;
    }
};

TEST_F(TapeLabelsTest, NumbersRenderWithinTwelveCharacters) {
    struct Case {
        const char* name;
        std::optional<num::BigFloat> value;
        bool fixed;
        int displayLimit;
        std::string text;
    } cases[] = {
        {"two fixed decimals", num::BigFloat::Parse("3.14159"), true, 12, "3.14"},
        {"twelve characters at the display's 24", num::BigFloat(1) / num::BigFloat(3), false, 24,
         "0.3333333333"},
        {"no value", std::nullopt, false, 12, engine::ErrorText()},
    };
    // In the 1/3 case the display allows 24 characters, yet the label stops at twelve: "0." and
    // ten digits. A token with no value shows the error text, and its label takes no touches.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calc().Display.FixedDecimals = c.fixed;
        Calc().Display.RoundDecimals = c.fixed ? 2 : 12;
        Calc().Display.DisplayLimit = c.displayLimit;
        auto token = std::make_shared<Token>("", Kind::kNumber, 0, false, c.value);
        auto label = ui::View::Make<ExpressionLabelHist>(token);
        EXPECT_EQ(label->Text(), c.text);
        EXPECT_LE(engine::Utf8::Length(label->Text()), 12);
        EXPECT_EQ(label->IsUserInteractionEnabled(), c.value.has_value());
        EXPECT_EQ(label->Value.has_value(), c.value.has_value());
    }
}

TEST_F(TapeLabelsTest, ColoursFollowTheTokenKind) {
    const std::string dashes = engine::Operations::Symbol("---");
    for (bool translucent : {false, true}) {
        core::UserDefaults::Standard().Set("MacTranslucent", translucent);
        const std::string t = translucent ? "Translucent" : "";
        struct Case {
            std::shared_ptr<Token> token;
            std::string colour;
        } cases[] = {
            {std::make_shared<Token>("×", Kind::kBinary, 0, true, std::nullopt), "AppTextHl"},
            {std::make_shared<Token>("×", Kind::kBinary, 0, false, std::nullopt), "ButtonText" + t},
            {std::make_shared<Token>("(", Kind::kBracket, 3, false, std::nullopt),
             "ButtonText" + t},
            {std::make_shared<Token>(dashes, Kind::kOther, 0, false, std::nullopt), "TapeLine" + t},
            {std::make_shared<Token>(num::BigFloat(5)), "ButtonText" + t},
        };
        // The token with true as its fourth argument keeps AppTextHl in both passes; for the
        // others the expected name gains the Translucent suffix.
        for (const Case& c : cases) {
            auto label = ui::View::Make<ExpressionLabelHist>(c.token);
            EXPECT_EQ(label->TextColor(), controls::ThemeColor(c.colour)) << c.token->Text << t;
        }
        auto plain = ui::View::Make<ExpressionLabel>();
        plain->Setup();
        EXPECT_EQ(plain->TextColor(), controls::ThemeColor("ButtonText" + t));
    }
}

TEST_F(TapeLabelsTest, ADoubleTapMemorizesOnceAndFlashes) {
    Press({"1", "2", "plus", "3", "plus"});
    Settle();
    // After 12 + 3 + the first label of row 0 is the 3, as the memorized value below confirms.
    auto number = Labels().at(0);
    const size_t before = Calc().Memory.memData.size();
    const int memoryUpdates = screen.memoryUpdates;
    DoubleTap(*number);
    ASSERT_EQ(Calc().Memory.memData.size(), before + 1);
    EXPECT_EQ(Calc().Memory.memData.back().Description(), "3");
    EXPECT_GT(screen.memoryUpdates, memoryUpdates);
    EXPECT_NEAR(HighlightAlpha(*number), 1, 0.05);
    // The flash fades with time: full at first, partly gone after 0.3 seconds and at zero after
    // 0.65 in total.
    host.Advance(0.3);
    EXPECT_GT(HighlightAlpha(*number), 0.1);
    EXPECT_LT(HighlightAlpha(*number), 0.9);
    host.Advance(0.35);
    EXPECT_EQ(HighlightAlpha(*number), 0);
}

TEST_F(TapeLabelsTest, MenusListTheirItemsInOrder) {
    Press({"2", "times", "(", "3", "plus", "4", ")"});
    Settle();
    auto labels = Labels();
    ASSERT_EQ(labels.size(), 7u);
    // The keys give 2 × ( 3 + 4 ), seven labels, with the opening bracket at index 2.
    auto* bracket = static_cast<ExpressionLabelHist*>(labels[2].get());
    EXPECT_EQ(Titles(static_cast<ExpressionLabelHist*>(labels[0].get())->MenuItems()),
              std::vector<std::string>{"Copy Value"});
    EXPECT_EQ(Titles(bracket->MenuItems()),
              (std::vector<std::string>{"Copy Value", "Copy As Text"}));
    // A Len of -1 takes Copy As Text off the menu, yet GroupLabels still gives four, the number of
    // labels after the bracket. Len goes back to 4 before the long press, which expects that item
    // again.
    bracket->HistSubitem.lock()->Len = -1;
    EXPECT_EQ(Titles(bracket->MenuItems()), std::vector<std::string>{"Copy Value"});
    EXPECT_EQ(bracket->GroupLabels().size(), 4u);
    bracket->HistSubitem.lock()->Len = 4;

    // A long press shows the menu, with Memorize after the label's own items.
    LongPress(*labels[2]);
    EXPECT_EQ(Titles(ui::EditMenu::Shared().VisibleItems()),
              (std::vector<std::string>{"Copy Value", "Copy As Text", "Memorize"}));
    EXPECT_TRUE(bracket->CanPerformAction(ExpressionLabelHist::kActionCopyExpr, nullptr));
    // Index 1 is Copy As Text, which copies the group with both of its brackets.
    ui::EditMenu::Shared().Perform(1);
    EXPECT_EQ(pasteboard->String(), std::optional<std::string>("(3+4)"));
    host.RunTurn();
    EXPECT_FALSE(ui::EditMenu::Shared().IsVisible());
}

TEST_F(TapeLabelsTest, CopyValueUsesTheDisplaysFormatting) {
    for (const char* locale : {"en_US.utf8", "de_DE.utf8"}) {
        core::ScopedLocale scoped(locale);
        ASSERT_TRUE(scoped.Ok()) << locale;
        Calc().RunScript({"_C"});
        Press({"1234567", ".", "5", "plus"});
        Settle();
        auto label = Labels().back();
        LongPress(*label);
        ASSERT_FALSE(ui::EditMenu::Shared().VisibleItems().empty());
        ui::EditMenu::Shared().Perform(0);
        host.RunTurn();
        EXPECT_EQ(pasteboard->String(),
                  std::optional<std::string>(Calc().Display.FormatNumber(*label->Value)))
            << locale;
        // The expected string above comes from FormatNumber under the same locale, so the decimal
        // separator is checked on its own: a comma for German, a point for English.
        EXPECT_NE(pasteboard->String()->find(std::string(locale).starts_with("de") ? "," : "."),
                  std::string::npos);
    }
}

TEST_F(TapeLabelsTest, ABracketMemorizesItsGroupValueAndHighlightsItsGroup) {
    Press({"2", "times", "(", "3", "plus", "4", ")"});
    Settle();
    auto labels = Labels();
    const size_t before = Calc().Memory.memData.size();
    DoubleTap(*labels[2]);
    // The "(" was set up twice (creation, then the update): still one memorize.
    ASSERT_EQ(Calc().Memory.memData.size(), before + 1);
    EXPECT_EQ(Calc().Memory.memData.back().Description(), "7");
    // Indices 2 to 6 are the group (3+4), which lights up as a whole; the 2 in front of it stays
    // dark.
    for (size_t k = 2; k < 7; ++k) EXPECT_NEAR(HighlightAlpha(*labels[k]), 1, 0.05) << k;
    EXPECT_EQ(HighlightAlpha(*labels[0]), 0);
    host.Advance(0.3);
    const double mid = HighlightAlpha(*labels[2]);
    EXPECT_GT(mid, 0);
    // Partway through the fade the other labels must match the bracket's level, so the group dims
    // in step.
    for (size_t k = 3; k < 7; ++k) EXPECT_NEAR(HighlightAlpha(*labels[k]), mid, 0.05) << k;
    host.Advance(0.35);
    for (size_t k = 2; k < 7; ++k) EXPECT_EQ(HighlightAlpha(*labels[k]), 0) << k;

    // One long press, one menu.
    LongPress(*labels[2]);
    EXPECT_EQ(ui::EditMenu::Shared().VisibleItems().size(), 3u);
    // The count stays at two after the repeated setup; a second pair would handle the same touch
    // twice.
    EXPECT_EQ(labels[2]->GestureRecognizers().size(), 2u);
}

}  // namespace
}  // namespace tape

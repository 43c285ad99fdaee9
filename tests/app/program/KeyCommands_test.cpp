// Every hardware-keyboard command and press on the real main screen, cross-checked with the
// engine: what a key script shows equals what the same operation strings give a calculator.
#include <gtest/gtest.h>

#include "app/engine/Calculator.h"
#include "app/program/AppKeyCommands.h"
#include "platform/ui/KeyModifiers.h"
#include "platform/ui/MenuBuilder.h"
#include "platform/ui/MenuIdentifier.h"
#include "platform/ui/MenuSystem.h"
#include "tests/app/AppFixture.h"

namespace {

using apptest::AppFixture;

// The display a fresh calculator shows after these operation strings.
std::string EngineDisplay(const std::vector<std::string>& ops, int limit) {
    engine::Calculator c;
    // The caller passes the running calculator's limit, so both texts are made under the same one
    // and a difference comes from the keys, not the formatting.
    c.Display.DisplayLimit = limit;
    c.RunScript({"_CE"});
    c.RunScript(ops);
    return c.Display.DisplayText();
}

// One case in two forms: lines is the script played on the screen, ops the operation strings that
// should have the same effect on a bare calculator, and what names the row when it fails.
struct Row {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> ops;
};

class KeyCommands : public AppFixture {};

// The expected text is computed, not written down, so the table pins which operation a key
// triggers rather than the arithmetic. A new row needs its key script and the matching operation
// strings, including the closing "=" where Return or Enter is pressed.
TEST_F(KeyCommands, EveryCommandGivesTheEnginesResult) {
    const Row rows[] = {
        {"digits and Return", {"type 12", "key Return"}, {"_1", "_2", "="}},
        {"precedence", {"type 2+3*4", "key Return"}, {"_2", "plus", "_3", "times", "_4", "="}},
        {"brackets via shift",
         {"type (2+3)*4", "key ="},
         {"(", "_2", "plus", "_3", ")", "times", "_4", "="}},
        {"keypad",
         {"key KP_1", "key KP_2", "key KP_Plus", "key KP_3", "key KP_Enter"},
         {"_1", "_2", "plus", "_3", "="}},
        {"keypad operators",
         {"key KP_8", "key KP_Minus", "key KP_2", "key KP_Multiply", "key KP_3", "key KP_Divide",
          "key KP_4", "key KP_Enter"},
         {"_8", "minus", "_2", "times", "_3", "div", "_4", "="}},
        {"comma types the separator", {"type 2,5"}, {"_2", "_.", "_5"}},
        {"full stop types the separator", {"type 2.5"}, {"_2", "_.", "_5"}},
        {"keypad decimal", {"key KP_2", "key KP_Decimal", "key KP_5"}, {"_2", "_.", "_5"}},
        {"backspace", {"type 123", "key Backspace"}, {"_1", "_2", "_3", "_b"}},
        {"ctrl+backspace clears all",
         {"type 12+3", "key ctrl+Backspace"},
         {"_1", "_2", "plus", "_3", "_C"}},
        {"factorial", {"type 3!"}, {"_3", "factorial"}},
        {"percent", {"type 200+10%"}, {"_2", "_0", "_0", "plus", "_1", "_0", "percent"}},
        {"repeated equals", {"type 2+3==="}, {"_2", "plus", "_3", "=", "=", "="}},
        {"division by zero", {"type 1/0="}, {"_1", "div", "_0", "="}},
        {"subtract and divide",
         {"type 9-4/2", "key Return"},
         {"_9", "minus", "_4", "div", "_2", "="}},
        {"numlock clears", {"type 45", "key NumLock"}, {"_4", "_5", "_C"}},
        {"one press one digit", {"key 7"}, {"_7"}},
        {"memory recall",
         {"type 7", "key ctrl+m", "key ctrl+Backspace", "type 1+", "key ctrl+1", "key Return"},
         {"_7", "_m+", "_C", "_1", "plus", "_mr1", "="}},
    };
    // One launch; each row starts from all clear with an empty memory.
    Launch();
    for (const Row& row : rows) {
        // The rows share one calculator, so each must undo the last. _C does not empty the memory,
        // as the memory recall row shows by clearing between storing 7 and recalling it; the
        // registers are therefore emptied directly, and the screen is then told to redraw.
        Screen().PerformOperation("_C");
        Calc().Memory.memData.clear();
        Screen().RefreshDisplay();
        RunAll(row.lines);
        EXPECT_EQ(Display(), EngineDisplay(row.ops, Calc().Display.DisplayLimit)) << row.what;
    }
}

TEST_F(KeyCommands, CopyPasteAndMemorizeWithTheClipboard) {
    Launch();
    RunAll({"type 42", "key ctrl+c", "clipboard"});
    EXPECT_NE(out_.str().find("clipboard: \"42\""), std::string::npos) << out_.str();
    RunAll({"paste 3.5"});
    EXPECT_EQ(Display(), "3.5");
    RunAll({"key ctrl+m"});
    ASSERT_EQ(Calc().Memory.memData.size(), 1u);
    // Ctrl+1…5 recall the registers in the order they were memorized.
    RunAll({"type 9", "key ctrl+m", "key ctrl+Backspace", "key ctrl+2"});
    // The display was cleared after 9 was stored, so this 9 can only have come from the second
    // register; 3.5, stored first, is in the first.
    EXPECT_EQ(Display(), "9");
    RunAll({"key ctrl+1"});
    EXPECT_EQ(Display(), "3.5");
}

// Keys pressed while something else holds them are dropped, not queued: after the alert closes,
// the second 7 makes 57 and not 577, and after the edit menu closes, the second 1 makes 571 and
// not 5711.
TEST_F(KeyCommands, NothingActsWhileAnAlertOrTheEditMenuHoldsTheKeys) {
    Launch();
    Run("type 5");
    Screen().ConfirmClearTape();
    Run("wait 0.5");
    Run("key 7");
    EXPECT_EQ(Display(), "5");
    Run("tap alert.Cancel");
    Run("wait 0.5");
    Run("key 7");
    EXPECT_EQ(Display(), "57");

    Run("longpress \"Display label\"");
    Run("key 1");
    EXPECT_EQ(Display(), "57");
    Run("key Escape");
    Run("wait 1");
    Run("key 1");
    EXPECT_EQ(Display(), "571");
}

// There must be no wait between tapping Cancel and pressing 8, or the fade would be over and the
// case no longer tested. The 8 starts a new number after the finished sum, and the display is read
// again after the wait to see that 81 survives the end of the fade.
TEST_F(KeyCommands, KeysTypedWhileAnAlertFadesOutReachTheCalculator) {
    host::HostOptions tablet = apptest::TabletPortrait();
    tablet.size = {1024, 768};
    tablet.safeArea = {};
    Launch(tablet);
    RunAll({"tap topbar.layout", "tap layoutmenu.sidetape", "wait 1",
            "type 5+5=", "tap cbox.cleartape", "wait 0.5", "tap alert.Cancel", "key 8"});
    EXPECT_EQ(Display(), "8");
    Run("key 1");
    Run("wait 0.5");
    EXPECT_EQ(Display(), "81");
}

TEST_F(KeyCommands, MenusHoldTheVisibleGroupsBeforeView) {
    Launch();
    auto menus = ui::MenuSystem::Shared().TopLevelMenus();
    std::vector<std::string> ids;
    for (const auto& m : menus) ids.push_back(m->Identifier());
    // Gives a menu's position in the bar; an identifier not found gets ids.size(), which is past
    // the last menu.
    auto at = [&](const std::string& id) {
        return std::find(ids.begin(), ids.end(), id) - ids.begin();
    };
    EXPECT_LT(at(program::AppKeyCommands::kCalculatorMenu), at(program::AppKeyCommands::kEditMenu));
    EXPECT_LT(at(program::AppKeyCommands::kEditMenu), at(program::AppKeyCommands::kMemoryMenu));
    EXPECT_LT(at(program::AppKeyCommands::kMemoryMenu), at(ui::MenuIdentifier::kView));
    // The standard Edit menu lost its Ctrl+C and Ctrl+V, so they reach the calculator's commands.
    for (const auto& m : menus) {
        // Only the standard Edit menu is searched. The modifier check is a bit test, so a C or V
        // shortcut that combines Command with another modifier counts too.
        if (m->Identifier() != ui::MenuIdentifier::kStandardEdit) continue;
        for (const auto& c : m->AllKeyCommands())
            EXPECT_FALSE((c.input == "c" || c.input == "v") && (c.modifiers & ui::kModCommand));
    }
    // The hidden group is built here apart from the screen, then the screen's own list must have
    // the same size. Adding or removing a hidden command means changing the number.
    program::AppKeyCommands commands;
    EXPECT_EQ(commands.MakeCommands(program::AppKeyCommands::Group::kHidden).size(), 33u);
    EXPECT_EQ(Screen().CommandsForKeys().size(), 33u);  // each by its key and modifiers
}

}  // namespace

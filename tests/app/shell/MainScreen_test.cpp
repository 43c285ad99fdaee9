// The main screen through its own keys, buttons and menus: taps cross-checked with the engine on
// the display and the tape, the memory panel, the clear-tape alert, the layout and main menus,
// and the controller's edge cases (dual key, stored registers and mode, phone safe areas).
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <nlohmann/json.hpp>

#include "app/controls/CalcButton.h"
#include "app/controls/CalcSwitch.h"
#include "app/engine/Calculator.h"
#include "app/shell/AppState.h"
#include "app/tape/MemoryPopoverController.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "tests/app/AppFixture.h"

namespace {

using apptest::AppFixture;
using layout::Layout;
using layout::LProp;

// A fresh calculator after these operation strings, as calc_script runs them.
struct Engine {
    engine::Calculator calc;
    explicit Engine(const std::vector<std::string>& ops, int limit) {
        calc.Display.DisplayLimit = limit;
        calc.RunScript({"_CE"});
        calc.RunScript(ops);
    }
    // The finished tape lines' token texts, newest first.
    std::vector<std::string> Lines() const {
        auto lines = calc.History.LastLines(calc.Display, calc.Display.DisplayText(), 100);
        lines.pop_back();  // the line under way
        std::vector<std::string> out;
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) out.push_back(it->Expr);
        return out;
    }
};

class MainScreen : public AppFixture {
  protected:
    std::shared_ptr<controls::CalcButton> Key(const std::string& id) {
        return std::dynamic_pointer_cast<controls::CalcButton>(Find(id));
    }
    bool Visible(const std::string& id) {
        auto v = Find(id);
        for (auto a = v; a; a = a->Superview())
            if (a->IsHidden()) return false;
        return v != nullptr;
    }
};

// Each key script played as taps on the keys (the first start shows the scientific keypad over
// the basic one), then compared with the engine: the display and every finished tape line.
TEST_F(MainScreen, TapsGiveTheEnginesDisplayAndTape) {
    struct Row {
        const char* what;
        std::vector<std::string> ops;
        bool radians = false;
    };
    const Row rows[] = {
        {"precedence", {"_2", "plus", "_3", "times", "_4", "="}},
        {"brackets", {"(", "_2", "plus", "_3", ")", "times", "_4", "="}},
        {"repeated equals", {"_2", "plus", "_3", "=", "="}},
        {"percent", {"_2", "_0", "_0", "plus", "_1", "_0", "percent", "="}},
        {"sign change and separator", {"_5", "_.", "_2", "_+-", "times", "_3", "="}},
        {"backspace", {"_1", "_2", "_3", "_b", "div", "_4", "="}},
        {"sine in degrees", {"_3", "_0", "sin", "plus", "_1", "="}},
        {"sine in radians", {"pi", "div", "_2", "=", "sin"}, true},
        {"powers and roots", {"_2", "power", "_1", "_0", "minus", "_8", "_1", "sqrt", "="}},
        {"division by zero", {"_1", "div", "_0", "="}},
        {"clear", {"_7", "plus", "_C", "_2", "="}},
    };
    const std::set<std::string> basic = {"_C", "_+-", "percent", "_b", "_.", "=", "div", "times",
                                         "minus", "plus"};
    // One launch; each row starts from a cleared tape in degrees.
    Launch();
    for (const Row& row : rows) {
        Screen().ClearTape();
        Run("wait 1");
        if (Calc().Mode == engine::Calculator::AngleMode::rad) Run("tap key.sci.degrad");
        if (row.radians) Run("tap key.sci.degrad");
        for (const auto& op : row.ops) {
            const bool base = basic.count(op) || (op.size() == 2 && op[0] == '_' && std::isdigit(op[1]));
            Run("tap key." + std::string(base ? "base." : "sci.") + op);
        }
        Run("wait 1");
        std::vector<std::string> ops = row.ops;
        if (row.radians) ops.insert(ops.begin(), "_rad");
        Engine engine(ops, Calc().Display.DisplayLimit);
        EXPECT_EQ(Display(), engine.calc.Display.DisplayText()) << row.what;
        const auto lines = engine.Lines();
        EXPECT_FALSE(lines.empty()) << row.what;
        EXPECT_FALSE(Find("tape.row." + std::to_string(lines.size()))) << row.what;
        for (size_t n = 0; n < lines.size(); ++n) {
            const std::string id = "tape.row." + std::to_string(n);
            std::string expr;
            for (int k = 0;; ++k) {
                auto label = std::dynamic_pointer_cast<ui::Label>(Find(id + "." + std::to_string(k)));
                if (!label) break;
                expr += label->Text();
            }
            EXPECT_EQ(expr, lines[n]) << row.what << ", tape row " << n;
        }
    }
}

TEST_F(MainScreen, TheMemoryPanelPicksAndClears) {
    Launch();
    RunAll({"type 42", "key ctrl+m", "key ctrl+Backspace", "type 7", "key ctrl+m", "type +"});
    EXPECT_TRUE(Key("key.sci.M")->isHl);
    EXPECT_TRUE(Key("key.ex.M")->isHl);
    Run("tap key.sci.M");
    Run("wait 0.5");
    ASSERT_TRUE(Screen().MemoryPopover());
    Run("tap mempopover.1");  // listed newest first: 42 is second
    Run("wait 0.5");
    EXPECT_FALSE(Screen().MemoryPopover());
    EXPECT_EQ(Display(), "42");
    // A picked number is a finished entry: the dual key clears it.
    EXPECT_EQ(Key("key.base._b")->calcOperation, "_CE");
    EXPECT_FALSE(Key("key.sci.M")->ShowsPressedLook());
    Run("tap key.sci.M");
    Run("wait 0.5");
    EXPECT_TRUE(Key("key.sci.M")->ShowsPressedLook());
    Run("tap mempopover.button");
    Run("wait 1");
    EXPECT_TRUE(Calc().Memory.memData.empty());
    EXPECT_FALSE(Key("key.sci.M")->isHl);
    EXPECT_FALSE(Key("key.ex.M")->isHl);
    EXPECT_FALSE(Screen().MemoryPopover());
    EXPECT_FALSE(Key("key.sci.M")->ShowsPressedLook());
}

TEST_F(MainScreen, ClearTapeCancelKeepsAndClearEmpties) {
    Launch();
    RunAll({"type 12+3=", "type 4*"});
    const size_t lines = Calc().History.History.size();
    ASSERT_GT(lines, 0u);
    Screen().ConfirmClearTape();
    Run("wait 0.5");
    Run("tap alert.Cancel");
    Run("wait 0.5");
    EXPECT_EQ(Calc().History.History.size(), lines);
    EXPECT_EQ(Display(), "4");
    Screen().ConfirmClearTape();
    Run("wait 0.5");
    Run("tap alert.Clear");
    Run("wait 1");
    EXPECT_TRUE(Calc().History.History.empty());
    EXPECT_EQ(Display(), "0");
    EXPECT_TRUE(Calc().Display.Cleared);
    EXPECT_FALSE(Calc().Display.isResult);
    // Nothing pending: "=" keeps 0.
    Run("key Return");
    EXPECT_EQ(Display(), "0");
}

TEST_F(MainScreen, DualKeyFollowsTheDisplay) {
    struct Case {
        const char* op;
        bool clearOnAppend;
        const char* expected;
    };
    const Case cases[] = {
        {"_b", true, "_CE"}, {"_b", false, "_b"}, {"_CE", false, "_b"}, {"_CE", true, "_CE"}, {"_7", true, "_7"},
    };
    for (const Case& c : cases) {
        auto key = ui::View::Make<controls::CalcButton>();
        key->calcOperation = c.op;
        shell::MainViewController::SwitchClearKey(key.get(), c.clearOnAppend);
        EXPECT_EQ(key->calcOperation, c.expected) << c.op << " " << c.clearOnAppend;
    }
    // On the screen both dual keys follow; their identifiers keep "_b" whatever they do.
    Launch();
    Run("type 12+3=");
    EXPECT_EQ(Key("key.ex._b")->calcOperation, "_CE");
    EXPECT_EQ(Key("key.base._b")->calcOperation, "_CE");
    Run("type 56");
    EXPECT_EQ(Key("key.ex._b")->calcOperation, "_b");
    EXPECT_EQ(Key("key.base._b")->calcOperation, "_b");
    Run("tap key.base._b");
    EXPECT_EQ(Display(), "5");
    Run("key Return");
    Run("tap key.base._b");
    EXPECT_EQ(Display(), "0");
}

TEST_F(MainScreen, StoredRegistersAndModeRestore) {
    Launch();
    for (int k = 1; k <= 5; ++k) RunAll({"type " + std::to_string(k), "key ctrl+m", "key ctrl+Backspace"});
    Run("tap key.sci.degrad");
    Run("wait 0.5");
    ASSERT_EQ(Calc().Mode, engine::Calculator::AngleMode::rad);
    Quit();
    // Seven registers in the file, as an older or edited file may hold.
    auto path = *shell::AppState::Location();
    auto state = nlohmann::json::parse(std::ifstream(path));
    auto& regs = state["memory"]["memData"];
    ASSERT_EQ(regs.size(), 5u);
    regs.push_back(regs[0]);
    regs.push_back(regs[1]);
    std::ofstream(path) << state.dump();
    SetUp();
    Launch();
    ASSERT_EQ(Calc().Memory.memData.size(), 5u);
    // The five newest: 3, 4, 5, then the two appended copies of 1 and 2.
    EXPECT_TRUE(Calc().Memory.memData.front() == num::BigFloat(3));
    EXPECT_EQ(Calc().Mode, engine::Calculator::AngleMode::rad);
    auto sw = std::dynamic_pointer_cast<controls::CalcSwitch>(Find("key.sci.degrad"));
    ASSERT_TRUE(sw);
    EXPECT_EQ(sw->CurrentItem, 1);
    EXPECT_TRUE(Key("key.sci.M")->isHl);
}

TEST_F(MainScreen, MenuBarItemsGiveTheirKeysResults) {
    struct Case {
        const char* item;
        const char* expected;
    };
    // Each chosen from the menu bar after "2+6".
    const Case cases[] = {
        {"menu.calculator.CmdPlus", "8"}, {"menu.calculator.CmdEquals", "8"},
        {"menu.edit.CmdBackspace", "0"},
    };
    for (const Case& c : cases) {
        Launch();
        RunAll({"type 2+6"});
        host_->GetWindow().ToggleMenuBar();
        Run("wait 0.3");
        std::string item = c.item;
        std::string menu = item.substr(0, item.rfind('.'));
        Run("tap " + menu);
        Run("wait 0.3");
        Run("tap " + item);
        Run("wait 0.5");
        EXPECT_EQ(Display(), c.expected) << c.item;
        StartOver();
    }
}

TEST_F(MainScreen, LayoutMenuAndTopBar) {
    Launch();
    ASSERT_EQ(Layout::Applied()->Get(LProp::kVarTape), "above");
    // "Scribble Pad" is listed but does nothing.
    Run("tap topbar.layout");
    Run("wait 0.5");
    ASSERT_TRUE(Visible("layoutmenu.scribblepad"));
    Run("tap layoutmenu.scribblepad");
    Run("wait 0.5");
    EXPECT_EQ(Layout::Applied()->Get(LProp::kScribblePad), "closed");
    EXPECT_EQ(Layout::Applied()->Get(LProp::kVarTape), "above");
    Run("key Escape");
    Run("wait 0.5");

    // Side tape while a thrown display is still moving: the throw settles first.
    Run("drag display 0 300 0.1");
    Run("tap topbar.layout");
    Run("wait 0.5");
    Run("tap layoutmenu.sidetape");
    Run("wait 2");
    EXPECT_EQ(Layout::Applied()->Get(LProp::kVarTape), "aside");
    EXPECT_EQ(Layout::Applied()->Get(LProp::kDragState), "displayAtNormal");
    Run("tap topbar.layout");
    Run("wait 0.5");
    Run("tap layoutmenu.calculatoronly");
    Run("wait 1");
    EXPECT_NE(Layout::Applied()->Get(LProp::kVarTape), "aside");

    // The science toggle twice comes back to the first variant, its highlight following.
    auto science = Key("topbar.science");
    const std::string first = Layout::Applied()->Get(LProp::kVarCalc);
    ASSERT_EQ(first, "withScience");
    EXPECT_TRUE(science->isHl);
    Run("tap topbar.science");
    Run("wait 0.5");
    EXPECT_EQ(Layout::Applied()->Get(LProp::kVarCalc), "noScience");
    EXPECT_FALSE(science->isHl);
    Run("tap topbar.science");
    Run("wait 0.5");
    EXPECT_EQ(Layout::Applied()->Get(LProp::kVarCalc), first);
    EXPECT_TRUE(science->isHl);

    // The export button is there but does nothing yet; the settings button opens the settings.
    EXPECT_FALSE(Key("cbox.export")->IsEnabled());
    for (const char* id : {"topbar.settings", "cbox.settings"}) EXPECT_TRUE(Key(id)->IsEnabled()) << id;
    Run("type 5");
    Run("tap topbar.settings");
    Run("wait 0.5");
    EXPECT_EQ(Display(), "5");
    EXPECT_TRUE(host_->GetWindow().RootViewController()->PresentedViewController());
}

TEST_F(MainScreen, PhoneSafeAreaTable) {
    struct Case {
        double w, h;
        gfx::Insets safe;
        bool compact;
    };
    const Case cases[] = {
        {393, 852, {59, 0, 34, 0}, true},   {430, 932, {59, 0, 34, 0}, false},
        {393, 852, {50, 0, 34, 0}, false},  {852, 393, {0, 59, 21, 59}, true},
        {852, 393, {0, 59, 21, 0}, false},  {932, 430, {0, 59, 21, 59}, false},
    };
    for (const Case& c : cases) {
        Launch(apptest::Phone(c.w, c.h, c.safe));
        EXPECT_EQ(Layout::CompactNotch(), c.compact) << c.w << "x" << c.h;
        EXPECT_EQ(Layout::Named("bottomSpacer_const_height")->Constant(), 0) << c.w << "x" << c.h;
        StartOver();
    }
    // A bottom inset of 10 leaves room under the keys: 18, or 8 with the scientific keypad.
    Launch(apptest::Phone(390, 844, {47, 0, 10, 0}));
    const bool science = Layout::Applied()->Get(LProp::kVarCalc) == "withScience";
    EXPECT_EQ(Layout::Named("bottomSpacer_const_height")->Constant(), science ? 8 : 18);
    // Turned to landscape (a desktop window keeps its insets), the phone layout puts the tape
    // aside: the spacer follows the new shape.
    Run("resize 844x390");
    Run("wait 1");
    EXPECT_EQ(Layout::Named("bottomSpacer_const_height")->Constant(), 8);
}

}  // namespace

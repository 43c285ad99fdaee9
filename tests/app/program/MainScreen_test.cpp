// The main screen through its own keys, buttons and menus: taps and keyboard keys cross-checked
// with the engine on the display and the tape, the memory panel, the clear-tape alert, the layout
// menu, the main menus against their keys, and the controller's edge cases (dual key, stored
// registers and mode, phone safe areas).
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "app/controls/CalcButton.h"
#include "app/controls/CalcSwitch.h"
#include "app/engine/Calculator.h"
#include "app/program/AppState.h"
#include "app/tape/MemoryPopoverController.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayerCache.h"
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

// The automation line that plays an operation string: a tap on its key (the first start shows
// the scientific keypad over the basic one), or with `keyboard` the hardware key that types it
// where there is one. The memory operations have no key of their own on the screen (the M key
// opens the panel) and are always their keyboard commands.
std::string Play(const std::string& op, bool keyboard) {
    static const std::map<std::string, std::string> keys = {{"plus", "+"},
                                                            {"minus", "-"},
                                                            {"times", "*"},
                                                            {"div", "/"},
                                                            {"percent", "%"},
                                                            {"=", "Return"},
                                                            {"(", "("},
                                                            {")", ")"},
                                                            {"_.", "."},
                                                            {"_b", "Backspace"},
                                                            {"_C", "ctrl+Backspace"},
                                                            {"factorial", "!"},
                                                            {"_m+", "ctrl+m"},
                                                            {"_mr1", "ctrl+1"}};
    const bool digit =
        op.size() == 2 && op[0] == '_' && std::isdigit(static_cast<unsigned char>(op[1]));
    const bool memory = op == "_m+" || op == "_mr1";
    if ((keyboard || memory) && (digit || keys.count(op)))
        return "key " + (digit ? op.substr(1) : keys.at(op));
    static const std::set<std::string> basic = {"_C", "_+-", "percent", "_b",    "_.",
                                                "=",  "div", "times",   "minus", "plus"};
    return "tap key." + std::string(basic.count(op) || digit ? "base." : "sci.") + op;
}

// Each key script played as taps on the keys and again as keyboard keys, then compared with the
// engine: the display and every finished tape line.
TEST_F(MainScreen, TapsAndKeysGiveTheEnginesDisplayAndTape) {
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
        {"factorial", {"_4", "factorial", "minus", "_3", "="}},
        {"memory keys", {"_7", "_m+", "_C", "_1", "plus", "_mr1", "="}},
        {"sine in degrees", {"_3", "_0", "sin", "plus", "_1", "="}},
        {"sine in radians", {"pi", "div", "_2", "=", "sin"}, true},
        {"powers and roots", {"_2", "power", "_1", "_0", "minus", "_8", "_1", "sqrt", "="}},
        {"division by zero", {"_1", "div", "_0", "="}},
        {"clear", {"_7", "plus", "_C", "_2", "="}},
    };
    // One launch; each row starts from a cleared tape and an empty memory, in degrees.
    Launch();
    for (bool keyboard : {false, true}) {
        for (const Row& row : rows) {
            const std::string what = std::string(row.what) + (keyboard ? " (keys)" : " (taps)");
            Screen().ClearTape();
            Calc().Memory.memData.clear();
            Screen().UpdateMemoryButtons();
            Run("wait 1");
            if (Calc().Mode == engine::Calculator::AngleMode::kRad) Run("tap key.sci.degrad");
            if (row.radians) Run("tap key.sci.degrad");
            for (const auto& op : row.ops) Run(Play(op, keyboard));
            Run("wait 1");
            std::vector<std::string> ops = row.ops;
            if (row.radians) ops.insert(ops.begin(), "_rad");
            Engine engine(ops, Calc().Display.DisplayLimit);
            EXPECT_EQ(Display(), engine.calc.Display.DisplayText()) << what;
            const auto lines = engine.Lines();
            EXPECT_FALSE(lines.empty()) << what;
            EXPECT_FALSE(Find("tape.row." + std::to_string(lines.size()))) << what;
            for (size_t n = 0; n < lines.size(); ++n) {
                const std::string id = "tape.row." + std::to_string(n);
                std::string expr;
                for (int k = 0;; ++k) {
                    auto label =
                        std::dynamic_pointer_cast<ui::Label>(Find(id + "." + std::to_string(k)));
                    if (!label) break;
                    expr += label->Text();
                }
                EXPECT_EQ(expr, lines[n]) << what << ", tape row " << n;
            }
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
        {"_b", true, "_CE"},  {"_b", false, "_b"}, {"_CE", false, "_b"},
        {"_CE", true, "_CE"}, {"_7", true, "_7"},
    };
    for (const Case& c : cases) {
        auto key = ui::View::Make<controls::CalcButton>();
        key->calcOperation = c.op;
        program::MainViewController::SwitchClearKey(key.get(), c.clearOnAppend);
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
    for (int k = 1; k <= 5; ++k)
        RunAll({"type " + std::to_string(k), "key ctrl+m", "key ctrl+Backspace"});
    Run("tap key.sci.degrad");
    Run("wait 0.5");
    ASSERT_EQ(Calc().Mode, engine::Calculator::AngleMode::kRad);
    Quit();
    // Seven registers in the file, as an older or edited file may hold.
    auto path = *program::AppState::Location();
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
    EXPECT_EQ(Calc().Mode, engine::Calculator::AngleMode::kRad);
    auto sw = std::dynamic_pointer_cast<controls::CalcSwitch>(Find("key.sci.degrad"));
    ASSERT_TRUE(sw);
    EXPECT_EQ(sw->CurrentItem, 1);
    EXPECT_TRUE(Key("key.sci.M")->isHl);
}

// Every item of the Calculator, Edit and Memory menus, chosen from the menu bar, does what its
// key does, from the same start: "2+6" under way, five registers, "3.5" on the clipboard.
TEST_F(MainScreen, MenuBarItemsGiveTheirKeysResults) {
    struct Case {
        const char* item;
        const char* key;
        const char* display;
        const char* clipboard;
        int newestRegister;  // what the fifth register holds after
    };
    const Case cases[] = {
        {"menu.calculator.CmdPlus", "+", "8", "3.5", 55},
        {"menu.calculator.CmdMinus", "-", "8", "3.5", 55},
        {"menu.calculator.CmdTimes", "*", "6", "3.5", 55},
        {"menu.calculator.CmdDiv", "/", "6", "3.5", 55},
        {"menu.calculator.CmdPercent", "%", nullptr, "3.5", 55},
        {"menu.calculator.CmdEquals", "Return", "8", "3.5", 55},
        {"menu.edit.CmdBackspace", "Backspace", "0", "3.5", 55},
        {"menu.edit.CmdAllClear", "ctrl+Backspace", "0", "3.5", 55},
        {"menu.edit.CmdCopy", "ctrl+c", "6", "6", 55},
        {"menu.edit.CmdPaste", "ctrl+v", "3.5", "3.5", 55},
        {"menu.memory.CmdMemorize", "ctrl+m", "6", "3.5", 6},
        {"menu.memory.CmdPasteMem1", "ctrl+1", "11", "3.5", 55},
        {"menu.memory.CmdPasteMem2", "ctrl+2", "22", "3.5", 55},
        {"menu.memory.CmdPasteMem3", "ctrl+3", "33", "3.5", 55},
        {"menu.memory.CmdPasteMem4", "ctrl+4", "44", "3.5", 55},
        {"menu.memory.CmdPasteMem5", "ctrl+5", "55", "3.5", 55},
    };
    struct Outcome {
        std::string display;
        std::optional<std::string> clipboard;
        std::vector<num::BigFloat> memory;
    };
    auto start = [&] {
        Screen().PerformOperation("_C");
        Calc().Memory.memData.clear();
        for (int v : {11, 22, 33, 44, 55}) Calc().Memory.memData.push_back(num::BigFloat(v));
        Screen().RefreshDisplay();
        Screen().UpdateMemoryButtons();
        pasteboard_->SetString("3.5");
        Run("type 2+6");
    };
    auto outcome = [&] { return Outcome{Display(), pasteboard_->String(), Calc().Memory.memData}; };
    Launch();
    for (const Case& c : cases) {
        start();
        Run(std::string("key ") + c.key);
        const Outcome byKey = outcome();

        start();
        host_->GetWindow().ToggleMenuBar();
        Run("wait 0.3");
        const std::string item = c.item;
        Run("tap " + item.substr(0, item.rfind('.')));
        Run("wait 0.3");
        Run("tap " + item);
        Run("wait 0.5");
        const Outcome byMenu = outcome();

        EXPECT_EQ(byMenu.display, byKey.display) << c.item;
        EXPECT_EQ(byMenu.clipboard, byKey.clipboard) << c.item;
        EXPECT_TRUE(byMenu.memory == byKey.memory) << c.item;
        if (c.display) {
            EXPECT_EQ(byMenu.display, c.display) << c.item;
        }
        EXPECT_EQ(byMenu.clipboard, std::optional<std::string>(c.clipboard)) << c.item;
        ASSERT_EQ(byMenu.memory.size(), 5u) << c.item;
        EXPECT_TRUE(byMenu.memory.back() == num::BigFloat(c.newestRegister)) << c.item;
    }
}

TEST_F(MainScreen, LayoutMenuAndTopBar) {
    Launch();
    ASSERT_EQ(Layout::Applied()->Get(LProp::kVarTape), "above");
    // The first start shows the scribble pages; "Scribble Pad" opens them again.
    EXPECT_EQ(Layout::Applied()->Get(LProp::kScribblePad), "open");
    RunAll({"tap topbar.layout", "wait 0.5", "tap layoutmenu.calculatoronly", "wait 1"});
    EXPECT_EQ(Layout::Applied()->Get(LProp::kScribblePad), "closed");
    Run("tap topbar.layout");
    Run("wait 0.5");
    ASSERT_TRUE(Visible("layoutmenu.scribblepad"));
    Run("tap layoutmenu.scribblepad");
    Run("wait 1");
    CloseScribblePadTutorial();
    EXPECT_EQ(Layout::Applied()->Get(LProp::kScribblePad), "open");
    EXPECT_EQ(Layout::Applied()->Get(LProp::kVarTape), "above");
    EXPECT_TRUE(Visible("scribblepad.pages"));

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

    // The export button opens the tape's five formats; the settings button opens the settings.
    EXPECT_TRUE(Key("cbox.export")->IsEnabled());
    Key("cbox.export")->OpenMenu();  // the control box lies under the display until the tape opens
    Run("wait 0.5");
    for (const char* id :
         {"export.plainText", "export.monospacedText", "export.pdf", "export.csv", "export.image"})
        EXPECT_TRUE(Find(id)) << id;
    Run("key escape");
    Run("wait 0.5");
    for (const char* id : {"topbar.settings", "cbox.settings"})
        EXPECT_TRUE(Key(id)->IsEnabled()) << id;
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
        {393, 852, {59, 0, 34, 0}, true},  {430, 932, {59, 0, 34, 0}, false},
        {393, 852, {50, 0, 34, 0}, false}, {852, 393, {0, 59, 21, 59}, true},
        {852, 393, {0, 59, 21, 0}, false}, {932, 430, {0, 59, 21, 59}, false},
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

// The display's digits stay inside the band between the display's margins (the equals label
// spans it) where the display is short: a small phone held sideways, and desktop windows of
// 600–680 points with the side tape, whose display starts at the window's top.
TEST_F(MainScreen, TheDisplayDigitsFitTheirBand) {
    struct Case {
        host::HostOptions options;
        bool sideTape;
    };
    host::HostOptions small = apptest::Phone(568, 320, {});
    small.scale = 3;
    host::HostOptions desktop;
    desktop.size = {1366, 620};
    host::HostOptions low;
    low.size = {1024, 600};
    for (const Case& c : {Case{small, false}, Case{desktop, true}, Case{low, true}}) {
        SCOPED_TRACE(std::to_string(int(c.options.size.width)) + "x" +
                     std::to_string(int(c.options.size.height)));
        Launch(c.options);
        if (c.sideTape)
            RunAll({"tap topbar.layout", "wait 0.5", "tap layoutmenu.sidetape", "wait 1"});
        RunAll({"type 7/8=", "wait 1"});
        ASSERT_EQ(Display(), "0.875");
        auto bitmap = host_->Render();
        const double scale = c.options.scale;
        const gfx::Rect display = FrameOf("display"), label = FrameOf("Display label"),
                        band = FrameOf("Equals label");
        const gfx::Color paper =
            bitmap->PixelAt(int((display.X() + 2) * scale), int((display.Y() + 1) * scale));
        int top = -1, bottom = -1;
        for (int y = int(display.Y() * scale); y < int(display.MaxY() * scale); ++y)
            for (int x = int(label.X() * scale); x < int(label.MaxX() * scale); ++x) {
                gfx::Color p = bitmap->PixelAt(x, y);
                if (std::abs(p.r - paper.r) + std::abs(p.g - paper.g) + std::abs(p.b - paper.b) >
                    1.2) {  // not the grip
                    if (top < 0) top = y;
                    bottom = y;
                    break;
                }
            }
        ASSERT_GE(top, 0);
        EXPECT_GE(top, band.Y() * scale);
        EXPECT_LE(bottom, band.MaxY() * scale);
        // The largest font that fits: the digits fill most of the band.
        EXPECT_GE(bottom - top, 0.6 * band.Height() * scale);
        StartOver();
    }
}

// An alert's panel hides what lies behind it: the same colour over a key as over the background,
// light and dark.
// A second after launch the memory of the first animation's bitmaps is touched; the launch
// itself does not wait on it.
TEST_F(MainScreen, TheLayerCachesMemoryIsTouchedAfterLaunch) {
    ui::LayerCache& cache = ui::LayerCache::Shared();
    cache.SetEnabled(false);
    cache.SetEnabled(true);
    Launch(apptest::Phone());
    EXPECT_LT(cache.ArenaBytes(), size_t{16} << 20);
    RunAll({"wait 1.5"});
    EXPECT_GE(cache.ArenaBytes(), size_t{16} << 20);
}

TEST_F(MainScreen, TheAlertPanelIsOpaque) {
    for (auto style : {ui::InterfaceStyle::kLight, ui::InterfaceStyle::kDark}) {
        host::HostOptions phone = apptest::Phone();
        phone.style = style;
        Launch(phone);
        RunAll({"type 5", "paste abc", "wait 1"});
        auto ok = Find("alert.OK");
        ASSERT_TRUE(ok);
        const gfx::Rect panel =
            ok->Superview()->ConvertRectTo(ok->Superview()->Bounds(), &host_->GetWindow());
        const gfx::Rect orange = FrameOf("key.base.times");
        ASSERT_TRUE(panel.Intersects(orange));
        auto bitmap = host_->Render();
        const gfx::Color expected =
            ui::Color::NamedOrMagenta("System/AlertBackground").Resolved(style);
        // Beside the button's title: over the orange key, and over the grey keys' gap at the left.
        const double y = FrameOf("alert.OK").MidY();
        for (double x : {panel.MaxX() - 6, panel.X() + 6}) {
            gfx::Color p = bitmap->PixelAt(int(x), int(y));
            EXPECT_NEAR(p.r, expected.r, 2.0 / 255) << x;
            EXPECT_NEAR(p.g, expected.g, 2.0 / 255) << x;
            EXPECT_NEAR(p.b, expected.b, 2.0 / 255) << x;
        }
        StartOver();
    }
}

}  // namespace

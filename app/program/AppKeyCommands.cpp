/*
 * Turns constant tables of key rows into ui::KeyCommand lists and puts the visible ones in the
 * menu bar. MakeCommands picks a group's table and runs it through Make: hidden rows share one
 * action and are told apart by a map from input and modifiers to an operation string, while
 * visible rows carry their own action. BuildMenu wraps the visible groups in menus before View,
 * after taking the clashing copy and paste keys out of the standard Edit menu. Nothing is kept
 * between calls; the commands are built anew each time.
 */
#include "app/program/AppKeyCommands.h"

#include <memory>
#include <string>

#include "platform/core/Localization.h"
#include "platform/ui/KeyModifiers.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuBuilder.h"
#include "platform/ui/MenuIdentifier.h"

namespace program {

namespace {

// The title is also the text handed to Localization::Tr, so a changed title needs its translation
// entry changed with it.
struct Row {
    const char* title;
    const char* input;
    uint32_t modifiers;
    const char* operationOrAction;  // hidden: the operation string; visible: the action
};

// Part of a command's identity: {"1", 0} and {"1", kPad} are different keys, which is why the
// digits have a row for each.
constexpr uint32_t kPad = ui::kModNumericPad;
constexpr uint32_t kCmd = ui::kModCommand;

// Input and modifiers together must stay unique here, because Make enters them as a map key and a
// later duplicate would replace the earlier operation. Several keys may share an operation: "."
// and "," both enter "_.", with and without the keypad flag.
constexpr Row kHidden[] = {
    {"One", "1", 0, "_1"},
    {"Two", "2", 0, "_2"},
    {"Three", "3", 0, "_3"},
    {"Four", "4", 0, "_4"},
    {"Five", "5", 0, "_5"},
    {"Six", "6", 0, "_6"},
    {"Seven", "7", 0, "_7"},
    {"Eight", "8", 0, "_8"},
    {"Nine", "9", 0, "_9"},
    {"Zero", "0", 0, "_0"},
    {"Opening Parenthesis", "(", 0, "("},
    {"Closing Parenthesis", ")", 0, ")"},
    {"Factorial", "!", 0, "factorial"},
    {"Decimal Point", ".", 0, "_."},
    {"Decimal Point", ",", 0, "_."},
    {"One", "1", kPad, "_1"},
    {"Two", "2", kPad, "_2"},
    {"Three", "3", kPad, "_3"},
    {"Four", "4", kPad, "_4"},
    {"Five", "5", kPad, "_5"},
    {"Six", "6", kPad, "_6"},
    {"Seven", "7", kPad, "_7"},
    {"Eight", "8", kPad, "_8"},
    {"Nine", "9", kPad, "_9"},
    {"Zero", "0", kPad, "_0"},
    {"Decimal Point", ".", kPad, "_."},
    {"Decimal Point", ",", kPad, "_."},
    {"Add", "+", kPad, "plus"},
    {"Subtract", "-", kPad, "minus"},
    {"Multiply", "*", kPad, "times"},
    {"Divide", "/", kPad, "div"},
    {"Equals", "\r", kPad, "="},
    {"Equals", "=", 0, "="},
};

// The same operators without the keypad flag; their keypad twins are in kHidden, so neither table
// alone covers both keys.
constexpr Row kCalculator[] = {
    {"Add", "+", 0, "CmdPlus"},        {"Subtract", "-", 0, "CmdMinus"},
    {"Multiply", "*", 0, "CmdTimes"},  {"Divide", "/", 0, "CmdDiv"},
    {"Percent", "%", 0, "CmdPercent"}, {"Equals", "\r", 0, "CmdEquals"},
};

// Backspace alone and with Command are two commands, told apart by the modifiers only. The "c" and
// "v" rows are the ones BuildMenu clears from the standard Edit menu.
constexpr Row kEdit[] = {
    {"Backspace", "\b", 0, "CmdBackspace"},
    {"All Clear", "\b", kCmd, "CmdAllClear"},
    {"Copy Number", "c", kCmd, "CmdCopy"},
    {"Paste From Clipboard", "v", kCmd, "CmdPaste"},
};

constexpr Row kMemory[] = {
    {"Memorize Number", "m", kCmd, "CmdMemorize"},
    {"Paste 1st Memorized Number", "1", kCmd, "CmdPasteMem1"},
    {"Paste 2nd Memorized Number", "2", kCmd, "CmdPasteMem2"},
    {"Paste 3rd Memorized Number", "3", kCmd, "CmdPasteMem3"},
    {"Paste 4th Memorized Number", "4", kCmd, "CmdPasteMem4"},
    {"Paste 5th Memorized Number", "5", kCmd, "CmdPasteMem5"},
};

// N is deduced from the table, so a new row needs no count changed. Entries are added to
// `operations` without clearing it first.
template <size_t N>
std::vector<ui::KeyCommand> Make(
    const Row (&rows)[N], bool hidden, const char* menuName = "",
    std::map<AppKeyCommands::CommandKey, std::string>* operations = nullptr) {
    std::vector<ui::KeyCommand> out;
    out.reserve(N);
    for (const Row& r : rows) {
        ui::KeyCommand c;
        c.input = r.input;
        c.modifiers = r.modifiers;
        c.discoverabilityTitle = core::Localization::Tr(r.title, "keyboard commands");
        c.title = c.discoverabilityTitle;
        c.wantsPriorityOverSystemBehavior = true;
        c.hidden = hidden;
        // With one action for the whole hidden group, the receiver needs the map to know what was
        // pressed: the "+" row with kPad is entered as {"+", kPad} and gives "plus".
        if (hidden) {
            c.action = AppKeyCommands::kKeyCommandAction;
            if (operations) (*operations)[{c.input, c.modifiers}] = r.operationOrAction;
        } else {
            c.action = r.operationOrAction;
            // Built from the menu's name and the action, for example "menu.edit.CmdCopy"; renaming
            // an action therefore changes the identifier too.
            c.identifier = std::string("menu.") + menuName + "." + r.operationOrAction;
        }
        out.push_back(std::move(c));
    }
    return out;
}

std::shared_ptr<ui::Menu> MakeMenu(const AppKeyCommands& commands, const char* title,
                                   const char* identifier, const char* accessibilityId,
                                   AppKeyCommands::Group group) {
    std::vector<ui::Menu::Child> children;
    for (auto& c : commands.MakeCommands(group)) children.emplace_back(std::move(c));
    auto menu = std::make_shared<ui::Menu>(core::Localization::Tr(title, "hotkey group name"),
                                           identifier, std::move(children));
    menu->SetAccessibilityIdentifier(accessibilityId);
    return menu;
}

}  // namespace

std::vector<ui::KeyCommand> AppKeyCommands::MakeCommands(
    Group group, std::map<CommandKey, std::string>* operations) const {
    switch (group) {
        case Group::kHidden:
            return Make(kHidden, true, "", operations);
        case Group::kCalculator:
            return Make(kCalculator, false, "calculator");
        case Group::kEdit:
            return Make(kEdit, false, "edit");
        case Group::kMemory:
            return Make(kMemory, false, "memory");
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return {};
}

void AppKeyCommands::BuildMenu(ui::MenuBuilder& builder) const {
    // Without a standard Edit menu only this filtering is skipped; the three menus below are
    // inserted all the same.
    if (auto edit = builder.MenuFor(ui::MenuIdentifier::kStandardEdit)) {
        std::vector<ui::Menu::Child> kept;
        for (const auto& child : edit->Children()) {
            if (const auto* c = std::get_if<ui::KeyCommand>(&child)) {
                // Tests that Command is among the modifiers, not that it is the only one, so "v"
                // with Command and a further modifier is dropped as well. Children that are not
                // key commands are kept.
                if ((c->input == "c" || c->input == "v") && (c->modifiers & ui::kModCommand))
                    continue;
            }
            kept.push_back(child);
        }
        builder.ReplaceMenu(ui::MenuIdentifier::kStandardEdit, edit->ByReplacingChildren(kept));
    }
    // Each menu goes directly before View, so the order of these calls is the order in the bar:
    // Calculator, Edit, Memory, View.
    builder.InsertSiblingMenuBefore(
        MakeMenu(*this, "Calculator", kCalculatorMenu, "menu.calculator", Group::kCalculator),
        ui::MenuIdentifier::kView);
    builder.InsertSiblingMenuBefore(MakeMenu(*this, "Edit", kEditMenu, "menu.edit", Group::kEdit),
                                    ui::MenuIdentifier::kView);
    builder.InsertSiblingMenuBefore(
        MakeMenu(*this, "Memory", kMemoryMenu, "menu.memory", Group::kMemory),
        ui::MenuIdentifier::kView);
}

}  // namespace program

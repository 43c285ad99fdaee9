#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/KeyCommand.h"

namespace ui {
class MenuBuilder;
}

namespace program {

// The calculator's hardware-keyboard commands: a hidden group the main screen registers as its
// own key commands, and three visible groups that become the main menus "Calculator", "Edit" and
// "Memory". Every command ends in the main screen controller.
class AppKeyCommands {
  public:
    enum class Group { kHidden, kCalculator, kEdit, kMemory };

    static constexpr const char* kKeyCommandAction = "KeyCommandWithSender:";
    static constexpr const char* kCalculatorMenu = "com.brimloft.menu.ios.calculator";
    static constexpr const char* kEditMenu = "com.brimloft.menu.ios.edit";
    static constexpr const char* kMemoryMenu = "com.brimloft.menu.ios.memory";

    // A hidden command's input and modifiers.
    using CommandKey = std::pair<std::string, uint32_t>;

    // The group's commands in table order. Making the hidden group also enters each command's
    // operation string into `operations` when given (the main screen's CommandsForKeys).
    std::vector<ui::KeyCommand> MakeCommands(
        Group group, std::map<CommandKey, std::string>* operations = nullptr) const;
    // The standard Edit menu without its Ctrl+C and Ctrl+V, then Calculator, Edit and Memory
    // before View.
    void BuildMenu(ui::MenuBuilder& builder) const;
};

}  // namespace program

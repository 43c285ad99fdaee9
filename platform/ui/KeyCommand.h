#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ui {

// A keyboard shortcut a responder offers. `input` is the character typed ("a", "\r", "\b",
// "\x1b") or one of the k*Arrow names; `action` names the action for CanPerformAction.
struct KeyCommand {
    static constexpr const char* kUpArrow = "UpArrow";
    static constexpr const char* kDownArrow = "DownArrow";
    static constexpr const char* kLeftArrow = "LeftArrow";
    static constexpr const char* kRightArrow = "RightArrow";
    static constexpr const char* kEscape = "\x1b";
    static constexpr const char* kDelete = "Delete";
    static constexpr const char* kHome = "Home";
    static constexpr const char* kEnd = "End";
    static constexpr const char* kF10 = "F10";
    static constexpr const char* kF11 = "F11";
    using Handler = std::function<void(const KeyCommand&)>;

    std::string input;
    uint32_t modifiers = 0;  // KeyModifiers; kModNumericPad only matches keypad keys
    std::string action;
    Handler handler;
    std::string title;
    std::string discoverabilityTitle;
    bool hidden = false;  // not listed in menus or the shortcut overview
    bool wantsPriorityOverSystemBehavior = false;
    std::string identifier;  // accessibility identifier of its menu row; empty for none
};

}  // namespace ui

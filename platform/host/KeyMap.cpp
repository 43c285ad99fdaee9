/*
 * Translates key codes to text through a fixed table and holds no state. PressFor builds the whole
 * press and asks CharactersFor twice, once with the real shift state and once without, so both
 * strings come from the same table.
 */
#include "platform/host/KeyMap.h"

#include "platform/ui/KeyCommand.h"
#include "platform/ui/KeyModifiers.h"

namespace host {

std::string KeyMap::CharactersFor(int u, bool shift) {
    // Letters are consecutive, so the offset from 4 picks one: 8 gives 'e', or 'E' with shift.
    if (u >= 4 && u <= 29) return std::string(1, static_cast<char>((shift ? 'A' : 'a') + (u - 4)));
    if (u >= 30 && u <= 39) {
        static const char* plain = "1234567890";
        static const char* shifted = "!@#$%^&*()";
        // Zero ends the row rather than starting it: 39 is index 9, giving "0" or ")".
        return std::string(1, (shift ? shifted : plain)[u - 30]);
    }
    switch (u) {
        case 40:
            return "\r";
        case 41:
            return ui::KeyCommand::kEscape;
        case 42:
            return "\b";
        case 43:
            return "\t";
        case 44:
            return " ";
        case 45:
            return shift ? "_" : "-";
        case 46:
            return shift ? "+" : "=";
        case 47:
            return shift ? "{" : "[";
        case 48:
            return shift ? "}" : "]";
        case 49:
            return shift ? "|" : "\\";
        case 51:
            return shift ? ":" : ";";
        case 52:
            return shift ? "\"" : "'";
        case 53:
            return shift ? "~" : "`";
        case 54:
            return shift ? "<" : ",";
        case 55:
            return shift ? ">" : ".";
        case 56:
            return shift ? "?" : "/";
        case 67:
            return ui::KeyCommand::kF10;
        case 68:
            return ui::KeyCommand::kF11;
        case 74:
            return ui::KeyCommand::kHome;
        case 76:
            return ui::KeyCommand::kDelete;
        case 77:
            return ui::KeyCommand::kEnd;
        case 79:
            return ui::KeyCommand::kRightArrow;
        case 80:
            return ui::KeyCommand::kLeftArrow;
        case 81:
            return ui::KeyCommand::kDownArrow;
        case 82:
            return ui::KeyCommand::kUpArrow;
        case 84:
            // Keypad keys ignore shift, unlike the main block's slash at 56, which becomes "?".
            return "/";
        case 85:
            return "*";
        case 86:
            return "-";
        case 87:
            return "+";
        case 88:
            return "\r";
        case 99:
            return ".";
        case 98:
            return "0";
        case 103:
            return "=";
        default:
            break;
    }
    // Keypad 1 to 9 are consecutive, so 97 gives '9'; zero comes after them, at 98, and has its
    // own case above.
    if (u >= 89 && u <= 97) return std::string(1, static_cast<char>('1' + (u - 89)));
    // Keys outside the table, such as bare modifiers, give an empty string; callers must expect
    // it.
    return "";
}

ui::Press KeyMap::PressFor(int hidUsage, uint32_t modifiers, ui::Press::Phase phase,
                           double timestamp) {
    ui::Press p;
    p.keyCode = hidUsage;
    p.modifiers = modifiers;
    // Lets receivers tell keypad keys from main ones with equal text: 40 and 88 both give "\r",
    // but only 88 gets the flag.
    if (IsKeypad(hidUsage)) p.modifiers |= ui::kModNumericPad;
    p.characters = CharactersFor(hidUsage, (modifiers & ui::kModShift) != 0);
    // With shift held, 37 gives "*" in `characters` and "8" here.
    p.charactersIgnoringModifiers = CharactersFor(hidUsage, false);
    p.phase = phase;
    p.timestamp = timestamp;
    return p;
}

}  // namespace host

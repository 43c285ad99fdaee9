/*
 * Supplies the stateless helpers behind text-input views. Commands turns a table of keys into key
 * commands that hand an edit and its extend flag to the caller's function, while TypesText picks
 * out the presses left to arrive as text. Shown asks the buffer for its text and composition and
 * underlines the latter, using CharsBefore to turn byte offsets into character ranges.
 */
#include "platform/ui/TextEditing.h"

#include "platform/ui/KeyModifiers.h"
#include "platform/ui/TextBuffer.h"

namespace ui {

std::vector<KeyCommand> TextEditing::Commands(bool multiLine, const Perform& perform) {
    struct Key {
        const char* input;
        uint32_t modifiers;
        Edit edit;
        bool extend;
    };
    Edit up = multiLine ? Edit::kUp : Edit::kHome;
    Edit down = multiLine ? Edit::kDown : Edit::kEnd;
    // Shifted variants first: a command without Shift also matches its shifted key.
    const Key keys[] = {
        {KeyCommand::kLeftArrow, kModCommand | kModShift, Edit::kWordLeft, true},
        {KeyCommand::kRightArrow, kModCommand | kModShift, Edit::kWordRight, true},
        {KeyCommand::kLeftArrow, kModCommand, Edit::kWordLeft, false},
        {KeyCommand::kRightArrow, kModCommand, Edit::kWordRight, false},
        {KeyCommand::kLeftArrow, kModShift, Edit::kLeft, true},
        {KeyCommand::kRightArrow, kModShift, Edit::kRight, true},
        {KeyCommand::kHome, kModShift, Edit::kHome, true},
        {KeyCommand::kEnd, kModShift, Edit::kEnd, true},
        {KeyCommand::kUpArrow, kModShift, up, true},
        {KeyCommand::kDownArrow, kModShift, down, true},
        {KeyCommand::kLeftArrow, 0, Edit::kLeft, false},
        {KeyCommand::kRightArrow, 0, Edit::kRight, false},
        {KeyCommand::kHome, 0, Edit::kHome, false},
        {KeyCommand::kEnd, 0, Edit::kEnd, false},
        {KeyCommand::kUpArrow, 0, up, false},
        {KeyCommand::kDownArrow, 0, down, false},
        {"\b", 0, Edit::kDeleteBackward, false},
        {KeyCommand::kDelete, 0, Edit::kDeleteForward, false},
        {"a", kModCommand, Edit::kSelectAll, false},
        {"c", kModCommand, Edit::kCopy, false},
        {"x", kModCommand, Edit::kCut, false},
        {"v", kModCommand, Edit::kPaste, false},
        {"\r", 0, Edit::kReturn, false},
    };
    std::vector<KeyCommand> out;
    int n = 0;
    for (const Key& k : keys) {
        KeyCommand c;
        c.input = k.input;
        c.modifiers = k.modifiers;
        // Numbered by place in the table, so Backspace is "textfield.edit.16"; adding or moving a
        // row renames those after it.
        c.action = "textfield.edit." + std::to_string(n++);
        c.hidden = true;
        c.wantsPriorityOverSystemBehavior = true;
        // Copied out so that the handler holds values: `k` and the table are gone by the time a
        // key is pressed.
        Edit edit = k.edit;
        bool extend = k.extend;
        c.handler = [perform, edit, extend](const KeyCommand&) { perform(edit, extend); };
        out.push_back(std::move(c));
    }
    return out;
}

bool TextEditing::TypesText(const Press& p) {
    if (p.modifiers & (kModCommand | kModControl | kModAlternate)) return false;
    if (p.characters.empty()) return false;
    // Unsigned, since a UTF-8 byte from 0x80 up would be negative as a signed char and fall under
    // the 0x20 test.
    unsigned char c = static_cast<unsigned char>(p.characters[0]);
    if (c < 0x20 || c == 0x7f) return false;
    for (const char* named : {KeyCommand::kUpArrow, KeyCommand::kDownArrow, KeyCommand::kLeftArrow,
                              KeyCommand::kRightArrow, KeyCommand::kDelete, KeyCommand::kHome,
                              KeyCommand::kEnd, KeyCommand::kF10, KeyCommand::kF11})
        if (p.characters == named) return false;
    return true;
}

size_t TextEditing::CharsBefore(const std::string& s, size_t index) {
    size_t n = 0;
    // Counts the bytes that start a character: for "éa", with a two-byte "é", index 2 gives 1 and
    // index 3 gives 2. An index past the end counts the whole text.
    for (size_t i = 0; i < index && i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xc0) != 0x80) ++n;
    return n;
}

gfx::TextLayout::Alignment TextEditing::LayoutAlignment(TextAlignment a) {
    switch (a) {
        case TextAlignment::kCenter:
            return gfx::TextLayout::Alignment::kCenter;
        case TextAlignment::kRight:
            return gfx::TextLayout::Alignment::kRight;
        // Natural and justified text, like left, is laid out from the left.
        default:
            return gfx::TextLayout::Alignment::kLeft;
    }
}

gfx::AttributedString TextEditing::Shown(const TextBuffer& buffer) {
    std::string shown = buffer.DisplayText();
    gfx::AttributedString text(shown);
    if (!buffer.Marked().empty()) {
        size_t start = buffer.DisplayIndex(buffer.Selection().location);
        gfx::AttributedString::Attributes underline;
        underline.underline = true;
        // Composing "xy" after the two-byte "é" of "éa" shows "éxya": bytes 2 to 4 become a start
        // of 1 and a length of 3 - 1 = 2.
        size_t c0 = CharsBefore(shown, start);
        text.SetAttributes(c0, CharsBefore(shown, start + buffer.Marked().size()) - c0, underline);
    }
    return text;
}

}  // namespace ui

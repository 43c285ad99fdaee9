#include "platform/host/KeyTextPairing.h"

#include "platform/core/Utf8.h"
#include "platform/host/KeyMap.h"
#include "platform/ui/KeyModifiers.h"

namespace host {

namespace {

// Keys whose US character is one printable character (letters, digits, punctuation, the
// keypad's digits and operators).
bool Printable(int scancode) {
    std::string s = KeyMap::CharactersFor(scancode, false);
    return s.size() == 1 && static_cast<unsigned char>(s[0]) >= 0x20 && s[0] != 0x7f;
}

// The symbol as UTF-8; empty for control characters and what is no code point.
std::string SymbolText(int32_t c) {
    if (c < 0x20 || c == 0x7f || c > 0x10ffff || (c >= 0xd800 && c < 0xe000)) return {};
    std::string s;
    core::Utf8::Append(s, static_cast<char32_t>(c));
    return s;
}

// The layout's character without typed text: letters shifted by hand, anything else as is.
std::string FromSymbol(const std::string& symbol, uint32_t modifiers) {
    bool letter = symbol.size() == 1 && symbol[0] >= 'a' && symbol[0] <= 'z';
    if (letter && (modifiers & ui::kModShift))
        return std::string(1, static_cast<char>(symbol[0] - 32));
    return symbol;
}

}  // namespace

std::vector<KeyTextPairing::Delivery> KeyTextPairing::Pair(const std::vector<Event>& batch,
                                                           double timestamp) {
    std::vector<Delivery> out;
    std::vector<bool> textUsed(batch.size(), false);
    for (size_t i = 0; i < batch.size(); ++i) {
        const Event& e = batch[i];
        if (e.kind == Event::Kind::kText) {
            if (!textUsed[i]) out.push_back({Delivery::Kind::kText, {}, e.text});
            continue;
        }
        bool down = e.kind == Event::Kind::kKeyDown;
        ui::Press p =
            KeyMap::PressFor(e.scancode, e.modifiers,
                             down ? ui::Press::Phase::kBegan : ui::Press::Phase::kEnded, timestamp);
        if (Printable(e.scancode)) {
            std::string symbol = SymbolText(e.keysym);
            if (!symbol.empty()) p.charactersIgnoringModifiers = symbol;
            bool chord =
                (e.modifiers & (ui::kModCommand | ui::kModControl | ui::kModAlternate)) != 0;
            if (!symbol.empty()) p.characters = FromSymbol(symbol, e.modifiers);
            if (down && !chord) {
                // Its text event: the next one before another key goes down.
                bool paired = false;
                for (size_t j = i + 1; j < batch.size() && !paired; ++j) {
                    if (batch[j].kind == Event::Kind::kKeyDown) break;
                    if (batch[j].kind != Event::Kind::kText || textUsed[j]) continue;
                    p.characters = batch[j].text;
                    textUsed[j] = true;
                    out.push_back({Delivery::Kind::kPress, p, {}});
                    out.push_back({Delivery::Kind::kText, {}, batch[j].text});
                    paired = true;
                }
                if (paired) continue;
            }
        }
        out.push_back({Delivery::Kind::kPress, p, {}});
    }
    return out;
}

}  // namespace host

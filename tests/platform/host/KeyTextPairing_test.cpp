#include "platform/host/KeyTextPairing.h"

#include <gtest/gtest.h>

#include "platform/ui/KeyModifiers.h"

namespace {

using host::KeyTextPairing;
using Kind = KeyTextPairing::Event::Kind;

KeyTextPairing::Event Down(int scancode, uint32_t mods, int32_t keysym) {
    return {Kind::kKeyDown, scancode, mods, keysym, ""};
}
KeyTextPairing::Event Up(int scancode, uint32_t mods, int32_t keysym) {
    return {Kind::kKeyUp, scancode, mods, keysym, ""};
}
KeyTextPairing::Event Text(const char* text) {
    return {Kind::kText, 0, 0, 0, text};
}

// What the key-down of a batch delivers: characters, characters ignoring modifiers.
std::pair<std::string, std::string> FirstPress(const std::vector<KeyTextPairing::Event>& batch) {
    for (const auto& d : KeyTextPairing::Pair(batch, 0))
        if (d.kind == KeyTextPairing::Delivery::Kind::kPress)
            return {d.press.characters, d.press.charactersIgnoringModifiers};
    return {};
}

TEST(KeyTextPairing, PrintableKeysTakeTheLayoutsCharacters) {
    struct Case {
        const char* what;
        std::vector<KeyTextPairing::Event> batch;
        std::string characters;
        std::string ignoring;
    };
    const Case cases[] = {
        // German layout: Shift+8 types "(", the key right of "ü" types "+".
        {"de shift+8",
         {Down(37, ui::kModShift, '8'), Text("("), Up(37, ui::kModShift, '8')},
         "(",
         "8"},
        {"de plus", {Down(48, 0, '+'), Text("+"), Up(48, 0, '+')}, "+", "+"},
        {"de y/z swap", {Down(28, 0, 'z'), Text("z")}, "z", "z"},
        // US layout as before.
        {"us shift+8", {Down(37, ui::kModShift, '8'), Text("*")}, "*", "8"},
        // A chord types no text: the layout's symbol, letters shifted by hand.
        {"ctrl+c", {Down(6, ui::kModCommand, 'c')}, "c", "c"},
        {"ctrl+shift+c", {Down(6, ui::kModCommand | ui::kModShift, 'c')}, "C", "c"},
        // Keys that print nothing keep the US table.
        {"return", {Down(40, 0, '\r')}, "\r", "\r"},
        {"keypad 7", {Down(95, 0, 0x40000000 | 95), Text("7")}, "7", "7"},
    };
    for (const Case& c : cases) {
        auto [chars, ignoring] = FirstPress(c.batch);
        EXPECT_EQ(chars, c.characters) << c.what;
        EXPECT_EQ(ignoring, c.ignoring) << c.what;
    }
}

TEST(KeyTextPairing, EachTextGoesOnceAndInOrder) {
    // Two keys typed within one batch: each press before its own text.
    auto out = KeyTextPairing::Pair(
        {Down(30, 0, '1'), Text("1"), Up(30, 0, '1'), Down(31, 0, '2'), Text("2"), Up(31, 0, '2')},
        0);
    std::vector<std::string> seen;
    for (const auto& d : out) {
        if (d.kind == KeyTextPairing::Delivery::Kind::kText)
            seen.push_back("text " + d.text);
        else
            seen.push_back((d.press.phase == ui::Press::Phase::kBegan ? "down " : "up ") +
                           d.press.characters);
    }
    EXPECT_EQ(seen,
              (std::vector<std::string>{"down 1", "text 1", "up 1", "down 2", "text 2", "up 2"}));
    // A text without a key (an input method) is delivered as it comes.
    out = KeyTextPairing::Pair({Text("é")}, 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].text, "é");
}

}  // namespace

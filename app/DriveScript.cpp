/*
 * Plays a line-based automation script against a headless host. Parse turns a line into a command
 * name with arguments still in text form, Execute plays it as touches, keys, clipboard or settings
 * changes, and Settle lets the work it started finish before the next line. Execute converts the
 * arguments again and uses the results unchecked, relying on Parse having accepted the very same
 * text, so the two must change together. RunFile checks the whole script before running any of it,
 * while RunStream runs lines as they arrive. Both return 0 at the end or on quit, and 2 on a
 * failure.
 */
#include "app/DriveScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/InkStrokes.h"
#include "app/ViewDump.h"
#include "app/settings/AppSettings.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Pasteboard.h"
#include "platform/core/UserDefaults.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/HostOptions.h"
#include "platform/host/KeyMap.h"
#include "platform/stylus/StylusDriver.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyModifiers.h"
#include "platform/ui/PencilInteraction.h"
#include "platform/ui/Window.h"

namespace {

// Seconds between touch down and touch up of a longpress; the usage text quotes the same 0.6.
constexpr double kLongPress = 0.6;
// Drags, swipes, touchpad scrolls and strokes are cut into steps of about this length: a swipe of
// 0.1 s makes 6 of them.
constexpr double kFrame = 1.0 / 60;
constexpr int kMaxStrokeSeconds = 600;   // 36,000 samples
constexpr size_t kMaxStrokePoints = 10000;
constexpr double kSwipeDistance = 80;
constexpr double kSwipeSeconds = 0.1;

std::string Lower(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // is what bytes above 0x7F are where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// A number written with "." whatever the process locale.
std::optional<double> Number(const std::string& text) {
    double v = 0;
    // from_chars skips no leading blanks and takes no plus sign, so " 5" and "+5" are refused.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text has to be used up: "12px" stops at the p and fails. "inf" and "nan" do parse,
    // and the isfinite test turns them away.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// "X,Y".
std::optional<gfx::Point> ParsePoint(const std::string& text) {
    // The split is at the first comma, so "1,2,3" leaves "2,3" for y, which Number refuses.
    size_t comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    auto x = Number(text.substr(0, comma)), y = Number(text.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return gfx::Point{*x, *y};
}

// Width and height from a PNG's header; nullopt for bytes that are no PNG.
std::optional<std::pair<uint32_t, uint32_t>> PngSize(std::string_view png) {
    // 24 bytes are the signature (8), the first chunk's length (4) and type (4), then width and
    // height (4 each). The length is tested first because substr throws when it starts past the
    // end.
    if (png.size() < 24 || png.substr(0, 8) != "\x89PNG\r\n\x1a\n" || png.substr(12, 4) != "IHDR")
        return std::nullopt;
    auto be32 = [&](size_t at) {
        uint32_t v = 0;
        // PNG stores numbers with the high byte first: 00 00 04 00 gives 1024. Without the cast, a
        // byte of 0x80 or more could be sign-extended and overwrite the higher bits.
        for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(png[at + i]);
        return v;
    };
    return std::pair{be32(16), be32(20)};
}

// One key press as the host receives it. The usage numbers agree with the USB HID keyboard page,
// where 40 is Return and 44 is Space.
struct KeyStroke {
    int usage = 0;
    uint32_t modifiers = 0;
    std::string text;  // what the key types without Ctrl or Alt
};

// The key that types `c` on the US layout.
std::optional<KeyStroke> KeyForCharacter(const std::string& c) {
    // Built once, at the first call, by asking KeyMap what each key types with and without Shift
    // and turning the answers round.
    static const std::map<std::string, KeyStroke> table = [] {
        std::map<std::string, KeyStroke> t;
        for (int u = 4; u <= 56; ++u) {
            // Unshifted comes first and the first entry stays, so a character that one key types
            // both ways is pressed without Shift. If two keys type the same one, the lower number
            // wins.
            for (bool shift : {false, true}) {
                std::string s = host::KeyMap::CharactersFor(u, shift);
                if (s.size() != 1 || static_cast<unsigned char>(s[0]) < 0x20 || t.count(s)) continue;
                t[s] = {u, shift ? uint32_t(ui::kModShift) : 0u, s};
            }
        }
        return t;
    }();
    auto it = table.find(c);
    if (it == table.end()) return std::nullopt;
    // Callers get a copy, so ParseCombo can add modifiers and clear the text without changing the
    // shared table.
    return it->second;
}

// Looks the name up in lower case, so "Return" and "RETURN" are the same key. Names added to the
// table must therefore be written in lower case.
std::optional<int> NamedKey(const std::string& name) {
    static const std::map<std::string, int> names = [] {
        std::map<std::string, int> m = {
            {"return", 40},     {"backspace", 42},  {"tab", 43},         {"escape", 41},
            {"space", 44},      {"delete", 76},     {"left", 80},        {"right", 79},
            {"up", 82},         {"down", 81},       {"kp_0", 98},        {"kp_decimal", 99},
            {"kp_plus", 87},    {"kp_minus", 86},   {"kp_multiply", 85}, {"kp_divide", 84},
            {"kp_enter", 88},   {"kp_equals", 103}, {"numlock", 83},      {"home", 74},
            {"end", 77},
        };
        // KP_1 to KP_9 become 89 to 97. KP_0 comes after them as 98, not before, and so has its
        // own entry above.
        for (int d = 1; d <= 9; ++d) m["kp_" + std::to_string(d)] = 88 + d;
        return m;
    }();
    auto it = names.find(Lower(name));
    if (it == names.end()) return std::nullopt;
    return it->second;
}

// Strips modifier prefixes from the front, in any order and number, then reads what is left as a
// single character or else as a key name. "ctrl+shift+Left" collects two modifiers and looks up
// "left".
std::optional<KeyStroke> ParseCombo(const std::string& combo, std::string* error) {
    uint32_t mods = 0;
    std::string rest = combo;
    for (;;) {
        // Prefixes are compared in a lower-case copy while rest keeps its case, because "a" and
        // "A" are different entries in the character table.
        std::string l = Lower(rest);
        // The size test leaves at least one character behind: "ctrl++" becomes Ctrl with the "+"
        // character, while a bare "ctrl+" stays whole and fails as an unknown key.
        if (l.rfind("ctrl+", 0) == 0 && rest.size() > 5) {
            mods |= ui::kModCommand;  // Ctrl plays the command key on Linux
            rest = rest.substr(5);
        } else if (l.rfind("shift+", 0) == 0 && rest.size() > 6) {
            mods |= ui::kModShift;
            rest = rest.substr(6);
        } else if (l.rfind("alt+", 0) == 0 && rest.size() > 4) {
            mods |= ui::kModAlternate;
            rest = rest.substr(4);
        } else {
            break;
        }
    }
    if (rest.size() == 1) {
        auto k = KeyForCharacter(rest);
        if (!k) {
            *error = "no key types \"" + rest + "\"";
            return std::nullopt;
        }
        // The modifiers are added to those of the character itself, so "ctrl+A" holds Shift as
        // well as Ctrl.
        k->modifiers |= mods;
        // With Ctrl or Alt the press is a shortcut: an empty text makes Execute send the key
        // events alone.
        if (mods & (ui::kModCommand | ui::kModAlternate)) k->text.clear();
        return k;
    }
    if (auto usage = NamedKey(rest)) {
        KeyStroke k{*usage, mods, ""};
        // Space (44) is the one named key given a text here. The others, keypad digits included,
        // go out as bare key events.
        if (*usage == 44 && !(mods & (ui::kModCommand | ui::kModAlternate))) k.text = " ";
        return k;
    }
    *error = "unknown key \"" + combo + "\"";
    return std::nullopt;
}

// Splits "ID rest…" where ID is a token or a double-quoted string.
bool TakeId(std::string& rest, std::string* id, std::string* error) {
    // Cuts the id off the front of rest and leaves the remainder, with its leading space, for the
    // caller: "\"Display label\" 3" gives the id Display label and leaves " 3".
    size_t i = rest.find_first_not_of(' ');
    if (i == std::string::npos) {
        *error = "missing id";
        return false;
    }
    rest = rest.substr(i);
    if (rest[0] == '"') {
        size_t end = rest.find('"', 1);
        if (end == std::string::npos) {
            *error = "unterminated quoted id";
            return false;
        }
        *id = rest.substr(1, end - 1);
        rest = rest.substr(end + 1);
        if (!rest.empty() && rest[0] != ' ') {
            *error = "text after a quoted id";
            return false;
        }
    } else {
        // Without a space end is npos, and substr then takes the whole remainder.
        size_t end = rest.find(' ');
        *id = rest.substr(0, end);
        rest = end == std::string::npos ? "" : rest.substr(end);
    }
    // This catches a quoted "" alone; an unquoted id starts at a character that is not a space and
    // so cannot be empty.
    if (id->empty()) {
        *error = "empty id";
        return false;
    }
    return true;
}

// Splits on runs of whitespace, so the result never holds an empty word and blank text gives an
// empty list.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// "800x600" gives 800 by 600. The x must be lower case, and a zero or negative side is refused.
std::optional<gfx::Size> ParseSize(const std::string& text) {
    size_t x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    auto w = Number(text.substr(0, x));
    auto h = Number(text.substr(x + 1));
    if (!w || !h || *w <= 0 || *h <= 0) return std::nullopt;
    return gfx::Size{*w, *h};
}

// Converts arrays and dictionaries by calling itself on their elements. Binary data comes out as
// null, so in printed output it looks the same as a missing setting.
nlohmann::json ValueToJson(const core::Value& value) {
    switch (value.GetType()) {
        case core::Value::Type::Bool: return *value.AsBool();
        case core::Value::Type::Integer: return *value.AsInteger();
        case core::Value::Type::Real: return *value.AsReal();
        case core::Value::Type::String: return *value.AsString();
        case core::Value::Type::Data: return nullptr;
        case core::Value::Type::Array: {
            auto out = nlohmann::json::array();
            for (const auto& v : *value.AsArray()) out.push_back(ValueToJson(v));
            return out;
        }
        case core::Value::Type::Dictionary: {
            auto out = nlohmann::json::object();
            for (const auto& [k, v] : *value.AsDictionary()) out[k] = ValueToJson(v);
            return out;
        }
    }
    return nullptr;
}

// Walks the tree depth first and gathers every match, hidden views included, so that findView can
// tell a missing id from a repeated or a hidden one.
void CollectById(const std::shared_ptr<ui::View>& view, const std::string& id,
                 std::vector<std::shared_ptr<ui::View>>& out) {
    if (view->AccessibilityIdentifier() == id) out.push_back(view);
    for (const auto& s : view->Subviews()) CollectById(s, id, out);
}

}  // namespace

// Results go to out and failures to err. Streams cannot be copied, so both belong to the caller
// and must outlive this object.
DriveScript::DriveScript(host::HeadlessHost& host, std::ostream& out, std::ostream& err)
    : host_(host), out_(out), err_(err) {}

// Absent text prints a bare null, while the text null prints in quotes. The replace handler
// matters because dump otherwise throws on bytes that are not valid UTF-8; an indent of -1 keeps
// the output on one line.
std::string DriveScript::ClipboardLine(const std::optional<std::string>& text) {
    return "clipboard: " + (text ? nlohmann::json(*text).dump(-1, ' ', false,
                                                            nlohmann::json::error_handler_t::replace)
                                 : std::string("null"));
}

std::string DriveScript::DefaultJson(const std::optional<core::Value>& value) {
    if (!value) return "null";
    return ValueToJson(*value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The outer optional says whether the text was accepted, the inner one whether there is a value.
// JSON null is accepted with an empty inner value, which Execute takes as an order to remove the
// key.
std::optional<std::optional<core::Value>> DriveScript::DefaultFromJson(const std::string& text) {
    // With exceptions turned off, bad JSON comes back as a discarded value instead of a throw.
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    if (json.is_null()) return std::optional<core::Value>();
    if (json.is_boolean()) return std::optional<core::Value>(core::Value(json.get<bool>()));
    // Whole numbers stay integers as long as they fit: 2 is stored as an integer and 2.0 as a
    // real. 9223372036854775808 is one past INT64_MAX and falls through to the double below.
    if (json.is_number_integer() &&
        (!json.is_number_unsigned() || json.get<uint64_t>() <= uint64_t(INT64_MAX)))
        return std::optional<core::Value>(core::Value(json.get<int64_t>()));
    if (json.is_number()) return std::optional<core::Value>(core::Value(json.get<double>()));
    if (json.is_string()) return std::optional<core::Value>(core::Value(json.get<std::string>()));
    return std::nullopt;
}

// Parse refuses a name missing from this list before looking at its arguments. A new command needs
// an entry here, a branch in Parse and one in Execute; quit has no branch in Execute because
// RunLine deals with it.
const std::vector<std::string>& DriveScript::CommandNames() {
    static const std::vector<std::string> names = {
        "tap",     "longpress",  "key",        "type",   "text", "paste",     "drag",
        "drag2",   "scroll",     "swipe",      "stroke", "ink",  "wait",      "resize",
        "url",     "background", "foreground", "shot",   "dump", "clipboard", "clipimage",
        "default", "setdefault", "pen",        "pencil", "quit"};
    return names;
}

// An empty result has two meanings: a blank or comment line when *error is empty, a bad line when
// it is set. Callers therefore test the error text and not just the result.
std::optional<DriveScript::Command> DriveScript::Parse(const std::string& raw, std::string* error) {
    // RunFile passes the same string for line after line, so an old message must not survive into
    // this one.
    error->clear();
    std::string line = raw;
    // getline removes the line feed but leaves the carriage return of a script with Windows line
    // ends.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') return std::nullopt;
    line = line.substr(start);
    size_t sp = line.find(' ');
    Command c;
    c.name = line.substr(0, sp);
    // Just one space is dropped after the name. For "type  1" with two spaces, the second one
    // belongs to the text and is typed.
    std::string rest = sp == std::string::npos ? "" : line.substr(sp + 1);
    auto fail = [&](std::string what) -> std::optional<Command> {
        *error = std::move(what);
        return std::nullopt;
    };
    const std::string& n = c.name;
    const auto& names = CommandNames();
    if (std::find(names.begin(), names.end(), n) == names.end())
        return fail("unknown command \"" + n + "\"");
    // These take the rest of the line as it stands, with inner spaces and any "#". An empty paste
    // is allowed, the other three need text.
    if (n == "type" || n == "paste" || n == "url" || n == "text") {
        if (n != "paste" && rest.empty()) return fail(n + ": missing text");
        if (n == "type") {
            size_t i = 0;
            while (i < rest.size()) {
                // One character at a time; anything outside ASCII has no key on the US layout.
                std::string ch = rest.substr(i, 1);
                if (!KeyForCharacter(ch)) return fail("type: no key types \"" + ch + "\"");
                ++i;
            }
        }
        c.args.push_back(rest);
        return c;
    }
    if (n == "tap" || n == "longpress" || n == "drag" || n == "drag2" || n == "swipe" ||
        n == "scroll") {
        std::string id;
        if (!TakeId(rest, &id, error)) {
            *error = n + ": " + *error;
            return std::nullopt;
        }
        c.args.push_back(id);
        auto words = Words(rest);
        if (n == "tap" || n == "longpress") {
            if (!words.empty()) return fail(n + ": unexpected \"" + words[0] + "\"");
        } else if (n == "scroll" && words.size() != 3) {
            // One wheel event of DY points, or a run of them (below).
            if (words.size() != 1 || !Number(words[0]))
                return fail("scroll: expected ID DY or ID DX DY SECONDS");
        } else if (n == "drag" || n == "drag2" || n == "scroll") {
            // scroll gets here with three words and no other count, so this test concerns drag and
            // drag2. What the branch checks after it applies to all three.
            if (words.size() != 3) return fail(n + ": expected ID DX DY SECONDS");
            for (const auto& w : words)
                if (!Number(w)) return fail(n + ": bad number \"" + w + "\"");
            // Zero is allowed: Execute makes at least one step for a drag or a scroll, however
            // short.
            if (*Number(words[2]) < 0) return fail(n + ": negative duration");
        } else {
            if (words.size() != 1 ||
                (words[0] != "left" && words[0] != "right" && words[0] != "up" && words[0] != "down"))
                return fail("swipe: expected ID left|right|up|down");
        }
        // Arguments are now the id followed by the words, all still text, and Execute addresses
        // them by these positions.
        c.args.insert(c.args.end(), words.begin(), words.end());
        return c;
    }
    if (n == "default") {
        // KEY prints the default; KEY TEXT writes that text and applies the settings.
        size_t keyStart = rest.find_first_not_of(" \t");
        if (keyStart == std::string::npos) return fail("default: expected KEY [TEXT]");
        size_t keyEnd = rest.find_first_of(" \t", keyStart);
        c.args.push_back(rest.substr(keyStart, keyEnd == std::string::npos ? keyEnd : keyEnd - keyStart));
        if (keyEnd != std::string::npos) {
            size_t textStart = rest.find_first_not_of(" \t", keyEnd);
            // A second argument is what turns reading into writing. It runs to the end of the
            // line, inner spaces included; blanks alone after the key still count as a read.
            if (textStart != std::string::npos) c.args.push_back(rest.substr(textStart));
        }
        return c;
    }
    if (n == "stroke" || n == "ink") {
        std::string id;
        if (!TakeId(rest, &id, error)) {
            *error = n + ": " + *error;
            return std::nullopt;
        }
        c.args.push_back(id);
        auto words = Words(rest);
        if (n == "stroke") {
            // Three words are the seconds and at least two points.
            if (words.size() < 3 || !Number(words[0]) || *Number(words[0]) < 0)
                return fail("stroke: expected ID SECONDS X,Y X,Y ...");
            // A stroke is sampled every frame: the bounds keep it to what a hand draws.
            if (*Number(words[0]) > kMaxStrokeSeconds)
                return fail("stroke: at most " + std::to_string(kMaxStrokeSeconds) + " seconds");
            // The first word is the duration, so it is not counted as a point.
            if (words.size() - 1 > kMaxStrokePoints)
                return fail("stroke: at most " + std::to_string(kMaxStrokePoints) + " points");
            for (size_t i = 1; i < words.size(); ++i)
                if (!ParsePoint(words[i])) return fail("stroke: bad point \"" + words[i] + "\"");
        } else {
            if (words.size() != 5) return fail("ink: expected ID X Y W H FILE.json");
            for (size_t i = 0; i < 4; ++i)
                if (!Number(words[i])) return fail("ink: bad number \"" + words[i] + "\"");
            if (*Number(words[2]) <= 0 || *Number(words[3]) <= 0) return fail("ink: empty rectangle");
        }
        c.args.insert(c.args.end(), words.begin(), words.end());
        return c;
    }
    if (n == "setdefault") {
        size_t keyStart = rest.find_first_not_of(" \t");
        // A missing key and a missing value both end with keyEnd at npos, so one test covers the
        // two cases.
        size_t keyEnd = keyStart == std::string::npos ? keyStart : rest.find_first_of(" \t", keyStart);
        if (keyEnd == std::string::npos) return fail("setdefault: expected KEY JSON");
        std::string json = rest.substr(keyEnd + 1);
        // This asks the outer optional alone, so null passes. The value is dropped and Execute
        // parses the stored text again.
        if (!DefaultFromJson(json))
            return fail("setdefault: expected a JSON boolean, number, string or null");
        c.args = {rest.substr(keyStart, keyEnd - keyStart), json};
        return c;
    }
    if (n == "shot" || n == "dump" || n == "clipimage") {
        std::string file;
        // File names go through TakeId too, which lets a name with spaces be given in double
        // quotes.
        if (!TakeId(rest, &file, error)) {
            *error = n + ": missing file";
            return std::nullopt;
        }
        if (!Words(rest).empty()) return fail(n + ": expected one file");
        c.args.push_back(file);
        return c;
    }
    auto words = Words(rest);
    c.args = words;
    if (n == "key") {
        if (words.size() != 1) return fail("key: expected one key combination");
        // Run for its verdict alone; Execute parses the combination again and uses the result
        // unchecked.
        if (!ParseCombo(words[0], error)) {
            *error = "key: " + *error;
            return std::nullopt;
        }
        return c;
    }
    if (n == "wait") {
        if (words.size() != 1 || !Number(words[0]) || *Number(words[0]) < 0)
            return fail("wait: expected seconds");
        return c;
    }
    if (n == "resize") {
        if (words.size() != 1 || !ParseSize(words[0])) return fail("resize: expected WxH");
        return c;
    }
    if (n == "pen") {
        // Whole decimal numbers without a sign. "-1" fails because the target is unsigned, and a
        // number too large for it fails with a range error instead of wrapping round.
        auto count = [&](const std::string& w, unsigned limit) {
            unsigned v = 0;
            auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
            return ec == std::errc() && end == w.data() + w.size() && v <= limit;
        };
        // The battery is the third word, so it can't be given without a name, and the name is a
        // single word.
        if (!words.empty() && words[0] == "connect" && words.size() <= 3 &&
            (words.size() < 3 || count(words[2], 100)))
            return c;
        if (words.size() == 1 && words[0] == "disconnect") return c;
        if (words.size() == 2 && words[0] == "status" && count(words[1], 0xFFFFFFFFu)) return c;
        if (words.size() == 2 && words[0] == "button" && (words[1] == "1" || words[1] == "2")) return c;
        return fail("pen: expected connect [NAME [BATTERY 0-100]], disconnect, status N or button 1|2");
    }
    if (n == "pencil") {
        if (words.size() == 1 && words[0] == "doubletap") return c;
        if (words.size() == 2 && words[0] == "action" && host::HostOptions::PencilTapActionNamed(words[1])) return c;
        return fail("pencil: expected doubletap or action ignore|eraser|previous|palette|attributes");
    }
    if (n == "background" || n == "foreground" || n == "clipboard" || n == "quit") {
        if (!words.empty()) return fail(n + ": takes no arguments");
        return c;
    }
    // Reached by a name that is in CommandNames but has no branch above.
    return fail("unknown command \"" + n + "\"");
}

// Returns kError so that RunLine can report a failure and leave in one statement.
DriveScript::Result DriveScript::Fail(int number, const std::string& what) {
    err_ << "tallivo: drive line " << number << ": " << what << std::endl;
    return Result::kError;
}

int DriveScript::RunFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        err_ << "tallivo: cannot read the drive script " << path << std::endl;
        return 2;
    }
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    std::string error;
    // A dry run over all lines comes first, so a typo in the last line is reported before the
    // first command has touched the application.
    for (size_t i = 0; i < lines.size(); ++i) {
        Parse(lines[i], &error);
        if (!error.empty()) {
            Fail(static_cast<int>(i + 1), error);
            return 2;
        }
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        Result r = RunLine(lines[i], static_cast<int>(i + 1));
        if (r == Result::kError) return 2;
        // RunLine has already terminated the application on quit, so this returns without doing it
        // again.
        if (r == Result::kQuit) return 0;
    }
    // The end of the script acts as a quit. A failing line returns above without reaching this.
    Terminate();
    return 0;
}

// Runs each line before reading the next, so whoever writes the stream can react to the output.
// The price is that a bad line is found after the lines before it have taken effect.
int DriveScript::RunStream(std::istream& in) {
    int number = 0;
    for (std::string l; std::getline(in, l);) {
        // Blank and comment lines are counted too, which keeps reported numbers in step with the
        // input.
        Result r = RunLine(l, ++number);
        if (r == Result::kError) return 2;
        if (r == Result::kQuit) return 0;
    }
    Terminate();
    return 0;
}

DriveScript::Result DriveScript::RunLine(const std::string& line, int number) {
    std::string error;
    auto command = Parse(line, &error);
    if (!error.empty()) return Fail(number, error);
    if (!command) return Result::kContinue;
    if (command->name == "quit") {
        Terminate();
        return Result::kQuit;
    }
    if (!Execute(*command, &error)) return Fail(number, error);
    // Runs after a command that succeeded; a failure ends the script and has nothing to wait for.
    Settle();
    return Result::kContinue;
}

void DriveScript::Settle() {
    // Work that finishes in real time on other threads (child processes, copies, recognition)
    // has arrived before the next line.
    if (!host_.Settle(kSettleSeconds))
        core::Log::Warning("script: background work still running after " +
                           std::to_string(static_cast<int>(kSettleSeconds)) + " s");
    // Whatever the command queued for now runs; time does not move.
    for (int i = 0; i < 100; ++i) {
        host_.RunTurn();
        auto& q = core::MainQueue::Main();
        auto due = q.NextDueTime();
        // Stops once nothing is queued and no timer is due by the host's present time. Timers set
        // for later stay pending until a command advances the clock.
        if (!q.HasQueued() && !(due && *due <= host_.Now())) break;
    }
}

void DriveScript::Terminate() {
    if (auto* app = host_.GetApplication()) app->Terminate();
    // One more turn after Terminate, so that work it left on the main queue can still run.
    host_.RunTurn();
}

// Expects a command that came from Parse: argument counts and number formats are taken as given
// and the optionals are dereferenced without a test.
bool DriveScript::Execute(const Command& c, std::string* error) {
    ui::Window& window = host_.GetWindow();
    auto findView = [&](const std::string& id) -> std::shared_ptr<ui::View> {
        std::vector<std::shared_ptr<ui::View>> found;
        // The search starts at the window itself, so its own identifier can match too.
        CollectById(std::static_pointer_cast<ui::View>(window.SharedFromThis()), id, found);
        if (found.empty()) {
            *error = "no view \"" + id + "\"";
            return nullptr;
        }
        // A repeated id is an error, since taking the first match would make the result depend on
        // the order of the views.
        if (found.size() > 1) {
            *error = "\"" + id + "\" names " + std::to_string(found.size()) + " views";
            return nullptr;
        }
        const auto& v = found[0];
        // The walk goes up through the parents because a view that is not hidden itself still
        // doesn't show inside a hidden container.
        for (auto a = v; a; a = a->Superview()) {
            if (a->IsHidden()) {
                *error = "\"" + id + "\" is hidden";
                return nullptr;
            }
        }
        return v;
    };
    auto target = [&](const std::string& id) -> std::optional<gfx::Point> {
        auto v = findView(id);
        if (!v) return std::nullopt;
        // Touches are given in window coordinates, so the view's own bounds are converted first.
        gfx::Rect r = v->ConvertRectTo(v->Bounds(), &window);
        if (r.size.width <= 0 || r.size.height <= 0) {
            *error = "\"" + id + "\" has no size";
            return std::nullopt;
        }
        gfx::Point p = r.Center();
        // The centre is what has to lie in the window. A view that is partly cut off can still be
        // used, and nothing is scrolled to bring it in.
        if (!window.Bounds().Contains(p)) {
            *error = "\"" + id + "\" is outside the window";
            return std::nullopt;
        }
        return p;
    };
    const std::string& n = c.name;
    if (n == "tap" || n == "longpress") {
        auto p = target(c.args[0]);
        if (!p) return false;
        host_.TouchDown(*p);
        // The clock moves between down and up for a longpress alone; a tap has both at the same
        // moment.
        if (n == "longpress") host_.Advance(kLongPress);
        host_.TouchUp(*p);
        return true;
    }
    if (n == "scroll") {
        // As a mouse wheel over the view's centre: the innermost scroll view there moves. With
        // a duration, a touchpad's run of events every frame adding up to (DX, DY).
        auto p = target(c.args[0]);
        if (!p) return false;
        // Parse lets through either ID DY or ID DX DY SECONDS, so two arguments mean a single
        // wheel event.
        if (c.args.size() == 2) {
            host_.Wheel(*p, 0, *Number(c.args[1]) / ui::Window::kWheelStep);
            return true;
        }
        const double dx = *Number(c.args[1]), dy = *Number(c.args[2]), seconds = *Number(c.args[3]);
        // A scroll of 90 points over 0.5 s makes 30 events of 3 points each. The minimum of one
        // avoids dividing by zero for a duration of 0.
        const int steps = std::max(1, static_cast<int>(std::lround(seconds / kFrame)));
        for (int i = 0; i < steps; ++i) {
            // No wait before the first event, so 30 events over 0.5 s span 29 of the 30 intervals.
            if (i > 0) host_.Advance(seconds / steps);
            host_.Wheel(*p, dx / steps / ui::Window::kWheelStep, dy / steps / ui::Window::kWheelStep);
        }
        return true;
    }
    if (n == "drag2") {
        // Two fingers 10 points above and below the view's centre, moved together.
        auto p = target(c.args[0]);
        if (!p) return false;
        host_.DragTouches({{p->x, p->y - 10}, {p->x, p->y + 10}},
                          {*Number(c.args[1]), *Number(c.args[2])}, *Number(c.args[3]));
        return true;
    }
    if (n == "drag" || n == "swipe") {
        auto p = target(c.args[0]);
        if (!p) return false;
        double dx = 0, dy = 0, seconds = kSwipeSeconds;
        if (n == "drag") {
            dx = *Number(c.args[1]);
            dy = *Number(c.args[2]);
            seconds = *Number(c.args[3]);
        } else {
            const std::string& d = c.args[1];
            // Y grows downwards, so "up" is a negative distance. Parse has admitted no direction
            // besides these four.
            dx = d == "left" ? -kSwipeDistance : d == "right" ? kSwipeDistance : 0;
            dy = d == "up" ? -kSwipeDistance : d == "down" ? kSwipeDistance : 0;
        }
        int steps = std::max(1, static_cast<int>(std::lround(seconds / kFrame)));
        host_.Drag(*p, {p->x + dx, p->y + dy}, seconds, steps);
        return true;
    }
    if (n == "key") {
        auto k = ParseCombo(c.args[0], error);
        host_.KeyDown(k->usage, k->modifiers);
        // The text goes between key down and key up, and is left out for shortcuts and for named
        // keys that type nothing.
        if (!k->text.empty()) host_.Text(k->text);
        host_.KeyUp(k->usage, k->modifiers);
        return true;
    }
    if (n == "type") {
        for (char ch : c.args[0]) {
            auto k = KeyForCharacter(std::string(1, ch));
            host_.KeyDown(k->usage, k->modifiers);
            host_.Text(k->text);
            host_.KeyUp(k->usage, k->modifiers);
            // Each key's queued work finishes before the next key goes down; RunLine would settle
            // just once, after the whole text.
            Settle();
        }
        return true;
    }
    if (n == "text") {
        // Committed text as an input method or another keyboard layout delivers it.
        host_.Text(c.args[0]);
        return true;
    }
    if (n == "paste") {
        core::Pasteboard::General().SetString(c.args[0]);
        host_.KeyPress(25, ui::kModCommand);  // Ctrl+V
        return true;
    }
    if (n == "wait") {
        host_.Advance(*Number(c.args[0]));
        return true;
    }
    if (n == "resize") {
        host_.Resize(*ParseSize(c.args[0]));
        return true;
    }
    if (n == "url") {
        // Without an application the command does nothing and still counts as done.
        if (auto* app = host_.GetApplication()) app->OpenUrl(c.args[0]);
        return true;
    }
    if (n == "background" || n == "foreground") {
        if (auto* app = host_.GetApplication()) {
            if (n == "background")
                app->EnterBackground();
            else
                app->Activate();
        }
        return true;
    }
    if (n == "shot") {
        std::string why;
        if (!host_.WritePng(c.args[0], &why)) {
            *error = "cannot write " + c.args[0] + (why.empty() ? "" : ": " + why);
            return false;
        }
        return true;
    }
    if (n == "dump") {
        std::string why;
        if (!ViewDump::Write(window, c.args[0], &why)) {
            *error = "cannot write " + c.args[0] + (why.empty() ? "" : ": " + why);
            return false;
        }
        return true;
    }
    if (n == "stroke" || n == "ink") {
        // Uses findView and not target, because the points are the view's own coordinates: the
        // centre of the view need not lie inside the window.
        auto v = findView(c.args[0]);
        if (!v) return false;
        std::vector<std::vector<std::pair<gfx::Point, double>>> strokes;  // (view point, seconds)
        if (n == "stroke") {
            double seconds = *Number(c.args[1]);
            std::vector<gfx::Point> points;
            for (size_t i = 2; i < c.args.size(); ++i) points.push_back(*ParsePoint(c.args[i]));
            strokes.push_back(InkStrokes::Spread(points, seconds, kFrame));
        } else {
            // The file is opened here and not in Parse, so a missing or malformed one shows up
            // when the line runs, even under RunFile.
            auto loaded = InkStrokes::Load(c.args[5], error);
            if (!loaded) return false;
            strokes = InkStrokes::Fit(*loaded, {*Number(c.args[1]), *Number(c.args[2]), *Number(c.args[3]),
                                                *Number(c.args[4])});
        }
        // Finger strokes at their times; the clock moves on between them as recorded.
        double clock = 0;
        for (const auto& stroke : strokes) {
            if (stroke.empty()) continue;
            // Converted anew for each point instead of once, so the stroke stays in the view's
            // coordinates even if the view moves in the window while it is drawn.
            auto at = [&](gfx::Point p) { return v->ConvertPointTo(p, &window); };
            host_.Advance(std::max(0.0, stroke.front().second - clock));
            host_.TouchDown(at(stroke.front().first));
            for (size_t i = 1; i < stroke.size(); ++i) {
                // Times that run backwards in a recording count as no wait, so the clock is never
                // given a negative step.
                host_.Advance(std::max(0.0, stroke[i].second - stroke[i - 1].second));
                host_.TouchMove(at(stroke[i].first));
            }
            host_.TouchUp(at(stroke.back().first));
            clock = stroke.back().second;
        }
        return true;
    }
    // Must stand before the plain default branch, which matches the name with any number of
    // arguments. The value is stored as a string even when it looks like a number; setdefault is
    // the one that keeps JSON types.
    if (n == "default" && c.args.size() == 2) {
        // What a settings row does with a text: write it, then apply the settings.
        core::UserDefaults::Standard().Set(c.args[0], core::Value(c.args[1]));
        if (auto* store = settings::AppSettings::Shared()) store->SettingChanged();
        return true;
    }
    if (n == "default") {
        auto value = core::UserDefaults::Standard().Object(c.args[0]);
        out_ << "default " << c.args[0] << ": " << DefaultJson(value) << std::endl;
        return true;
    }
    if (n == "setdefault") {
        // What a settings row does: write the key, then tell the store.
        auto& defaults = core::UserDefaults::Standard();
        // The star opens the outer optional, which Parse has shown to be filled. The inner one
        // decides between storing and removing.
        auto value = *DefaultFromJson(c.args[1]);
        if (value) {
            defaults.Set(c.args[0], std::move(*value));
        } else {
            defaults.Remove(c.args[0]);
        }
        if (auto* store = settings::AppSettings::Shared()) store->SettingChanged();
        return true;
    }
    if (n == "pen") {
        // The pen stand-in plays a pen connecting, going away, or a bare status.
        const auto& a = c.args;
        if (a[0] == "connect") {
            stylus::PenFacts pen;
            pen.friendlyName = a.size() > 1 ? a[1] : "Test Pen";
            pen.modelFriendlyName = "Test Model";
            pen.firmwareVersion = "1.0";
            pen.hardwareVersion = "1.0";
            pen.serialNumber = "TP-0001";
            // Parse has limited the battery to 0-100, so stoul cannot fail here and the cast loses
            // nothing. 85 applies when no battery is given.
            pen.batteryLevel = a.size() > 2 ? static_cast<unsigned>(std::stoul(a[2])) : 85;
            stylus::StylusDriver::Connect(std::move(pen));
        } else if (a[0] == "disconnect") {
            stylus::StylusDriver::Disconnect();
        } else if (a[0] == "button") {
            // Runs the button's shortcut on the pen's own thread; its tap arrives at the settle.
            stylus::StylusDriver::PressButton(a[1] == "1" ? 1 : 2);
        } else {
            stylus::StylusDriver::PostStatus(static_cast<unsigned>(std::stoul(a[1])));
        }
        return true;
    }
    if (n == "clipboard") {
        out_ << ClipboardLine(core::Pasteboard::General().String()) << std::endl;
        return true;
    }
    if (n == "pencil") {
        if (c.args[0] == "doubletap") {
            host_.PencilDoubleTap();
        } else {
            ui::PencilInteraction::SetPreferredTapAction(*host::HostOptions::PencilTapActionNamed(c.args[1]));
        }
        return true;
    }
    if (n == "clipimage") {
        auto png = core::Pasteboard::General().ImagePng();
        // An empty clipboard is an answer and not a failure: the script goes on and no file is
        // written.
        if (!png) {
            out_ << "clipimage: null" << std::endl;
            return true;
        }
        std::string bytes(png->begin(), png->end());
        std::error_code why;
        auto size = PngSize(bytes);
        // The size is read before writing, so bytes without a PNG header never reach the file. In
        // that case why is still clear and the message gives no reason.
        if (!size || !core::AtomicFile::Write(c.args[0], bytes, &why)) {
            *error = "cannot write " + c.args[0] + (why ? ": " + why.message() : "");
            return false;
        }
        out_ << "clipimage: " << size->first << "x" << size->second << std::endl;
        return true;
    }
    *error = "unknown command \"" + n + "\"";
    // Parse admits no unknown names and RunLine keeps quit to itself, so this is for a name that
    // was added to Parse without a branch here.
    return false;
}

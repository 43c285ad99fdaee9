/*
 * Runs an automation script against a headless host, one command per line. A single table gives
 * each command word its argument parser, its action and its help; Parse finds the row and lets its
 * parser check and split the arguments, RunLine calls the row's handler, and Settle lets the
 * consequences arrive before the next line. Handlers use the arguments without checking them
 * again, so a row's parser and handler have to change together. Time is the host's virtual clock,
 * which moves when a command advances it.
 */
#include "app/program/DriveScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/program/InkStrokes.h"
#include "app/program/ViewDump.h"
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

// Virtual seconds the finger stays down. The usage text of longpress and kStrokes' neighbours in
// the table are plain strings, so the 0.6 s stated there has to be changed along with this.
constexpr double kLongPress = 0.6;
constexpr double kFrame = 1.0 / 60;
constexpr int kMaxStrokeSeconds = 600;  // 36,000 samples
constexpr size_t kMaxStrokePoints = 10000;
// With kSwipeSeconds this makes a flick of 80 points in 0.1 s: Drag turns it into 6 moves at 60
// frames a second, about 13 points each.
constexpr double kSwipeDistance = 80;
constexpr double kSwipeSeconds = 0.1;

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which a
// plain char holding a UTF-8 byte may be.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// A number written with "." whatever the process locale.
std::optional<double> Number(const std::string& text) {
    double v = 0;
    // std::from_chars skips no leading blanks and takes no "+". The test below wants the whole
    // text used up, so "5px" and "" fail, and it drops "inf" and "nan", which from_chars itself
    // accepts.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// "X,Y".
std::optional<gfx::Point> ParsePoint(const std::string& text) {
    // The first comma splits the text; "1,2,3" leaves "2,3" for y, which Number refuses.
    size_t comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    auto x = Number(text.substr(0, comma)), y = Number(text.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return gfx::Point{*x, *y};
}

// Width and height from a PNG's header; nullopt for bytes that are no PNG.
std::optional<std::pair<uint32_t, uint32_t>> PngSize(std::string_view png) {
    // A PNG starts with an 8-byte signature, then a chunk of 4 length bytes, the type "IHDR", and
    // width and height of 4 bytes each. Hence the 24 bytes needed and the offsets 12, 16 and 20
    // used here.
    if (png.size() < 24 || png.substr(0, 8) != "\x89PNG\r\n\x1a\n" || png.substr(12, 4) != "IHDR")
        return std::nullopt;
    auto be32 = [&](size_t at) {
        uint32_t v = 0;
        // Most significant byte first: 00 00 04 00 gives 1024. The cast to unsigned char keeps a
        // byte of 0x80 or more from being sign-extended and flooding the upper bits.
        for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(png[at + i]);
        return v;
    };
    return std::pair{be32(16), be32(20)};
}

// One press as the host is given it: the key's number, the modifiers held, and the text sent
// between down and up. An empty text means that the press sends none.
struct KeyStroke {
    int usage = 0;
    uint32_t modifiers = 0;
    std::string text;  // what the key types without Ctrl or Alt
};

// The key that types `c` on the US layout.
std::optional<KeyStroke> KeyForCharacter(const std::string& c) {
    // Built at the first call by asking the host's own key map what each key types, so the script
    // and the host agree on the layout. Callers get a copy of an entry and may change it freely.
    static const std::map<std::string, KeyStroke> table = [] {
        std::map<std::string, KeyStroke> t;
        for (int u = 4; u <= 56; ++u) {
            for (bool shift : {false, true}) {
                std::string s = host::KeyMap::CharactersFor(u, shift);
                // Keeps strings of one printable byte. When two strokes give the same character
                // the first one found stays: the lower key number, and for one key the stroke
                // without Shift.
                if (s.size() != 1 || static_cast<unsigned char>(s[0]) < 0x20 || t.count(s))
                    continue;
                t[s] = {u, shift ? uint32_t(ui::kModShift) : 0u, s};
            }
        }
        return t;
    }();
    auto it = table.find(c);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

// Looks a key name up without regard to case: the table's names are in lower case and the argument
// is lowered before the search, so "KP_Enter" finds "kp_enter".
std::optional<int> NamedKey(const std::string& name) {
    static const std::map<std::string, int> names = [] {
        std::map<std::string, int> m = {
            {"return", 40},   {"backspace", 42},  {"tab", 43},         {"escape", 41},
            {"space", 44},    {"delete", 76},     {"left", 80},        {"right", 79},
            {"up", 82},       {"down", 81},       {"kp_0", 98},        {"kp_decimal", 99},
            {"kp_plus", 87},  {"kp_minus", 86},   {"kp_multiply", 85}, {"kp_divide", 84},
            {"kp_enter", 88}, {"kp_equals", 103}, {"numlock", 83},     {"home", 74},
            {"end", 77},
        };
        // Keypad 1 to 9 are numbered in a row from 89, so kp_7 is 95. Zero follows nine as 98,
        // which does not fit the formula and is listed above.
        for (int d = 1; d <= 9; ++d) m["kp_" + std::to_string(d)] = 88 + d;
        return m;
    }();
    auto it = names.find(Lower(name));
    if (it == names.end()) return std::nullopt;
    return it->second;
}

// Strips modifier prefixes from the front, in whatever order they come, until none is left; the
// remainder must be one character or a key name. "ctrl+shift+z" loses "ctrl+", then "shift+", and
// ends as the key of "z" with both modifiers and no text.
std::optional<KeyStroke> ParseCombo(const std::string& combo, std::string* error) {
    uint32_t mods = 0;
    std::string rest = combo;
    for (;;) {
        std::string l = Lower(rest);
        // The size test demands something after the prefix. "ctrl++" is therefore Ctrl with the
        // character "+", while a bare "ctrl+" stays whole and is reported as an unknown key.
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
        // Adds to the modifiers instead of replacing them, because the character may need Shift
        // itself: "ctrl+!" keeps the Shift that "!" takes on a US layout.
        k->modifiers |= mods;
        // With Ctrl or Alt the press is a shortcut, so it must not also commit its character as
        // text.
        if (mods & (ui::kModCommand | ui::kModAlternate)) k->text.clear();
        return k;
    }
    if (auto usage = NamedKey(rest)) {
        KeyStroke k{*usage, mods, ""};
        // Space is the one named key that types something here, so "key Space" does the same as
        // typing a blank. Under Ctrl or Alt it sends no text, as with the characters above.
        if (*usage == 44 && !(mods & (ui::kModCommand | ui::kModAlternate))) k.text = " ";
        return k;
    }
    *error = "unknown key \"" + combo + "\"";
    return std::nullopt;
}

// Splits "ID rest…" where ID is a token or a double-quoted string.
bool TakeId(std::string& rest, std::string* id, std::string* error) {
    // On success `id` holds the name without its quotes, and `rest` is cut down to what follows
    // it, any separating blank included. For `"Display label" 10 0 1` that leaves ` 10 0 1`, which
    // Words then splits.
    size_t i = rest.find_first_not_of(' ');
    if (i == std::string::npos) {
        *error = "missing id";
        return false;
    }
    rest = rest.substr(i);
    if (rest[0] == '"') {
        // The next quote ends the id; there is no escape, so an id containing a quote cannot be
        // written in the quoted form.
        size_t end = rest.find('"', 1);
        if (end == std::string::npos) {
            *error = "unterminated quoted id";
            return false;
        }
        *id = rest.substr(1, end - 1);
        rest = rest.substr(end + 1);
        // Asks for a blank after the closing quote, so that `"a"b` is refused rather than read as
        // an id and a word.
        if (!rest.empty() && rest[0] != ' ') {
            *error = "text after a quoted id";
            return false;
        }
    } else {
        size_t end = rest.find(' ');
        *id = rest.substr(0, end);
        rest = end == std::string::npos ? "" : rest.substr(end);
    }
    // Only `""` gets here with an empty id, since an unquoted token starts at a character that is
    // not a blank.
    if (id->empty()) {
        *error = "empty id";
        return false;
    }
    return true;
}

// Splits at whitespace and knows no quotes. Arguments read this way, such as the file of `ink` or
// the name of a pen, therefore cannot contain blanks.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Takes "1024x768" with a lower-case x; fractions are accepted, zero and negative sides are not.
std::optional<gfx::Size> ParseSize(const std::string& text) {
    size_t x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    auto w = Number(text.substr(0, x));
    auto h = Number(text.substr(x + 1));
    if (!w || !h || *w <= 0 || *h <= 0) return std::nullopt;
    return gfx::Size{*w, *h};
}

// Converts a setting for printing, going down into arrays and dictionaries. Each accessor is
// dereferenced at once, which holds because the case has just established the type.
nlohmann::json ValueToJson(const core::Value& value) {
    switch (value.GetType()) {
        case core::Value::Type::kBool:
            return *value.AsBool();
        case core::Value::Type::kInteger:
            return *value.AsInteger();
        case core::Value::Type::kReal:
            return *value.AsReal();
        case core::Value::Type::kString:
            return *value.AsString();
        case core::Value::Type::kData:
            // Raw bytes have no JSON form. They print as null, so the output does not tell them
            // from a missing setting.
            return nullptr;
        case core::Value::Type::kArray: {
            auto out = nlohmann::json::array();
            for (const auto& v : *value.AsArray()) out.push_back(ValueToJson(v));
            return out;
        }
        case core::Value::Type::kDictionary: {
            auto out = nlohmann::json::object();
            for (const auto& [k, v] : *value.AsDictionary()) out[k] = ValueToJson(v);
            return out;
        }
    }
    return nullptr;
}

// Gathers all matches in the tree, hidden ones too, instead of stopping at the first, because
// FindView has to tell a unique id from an ambiguous one.
void CollectById(const std::shared_ptr<ui::View>& view, const std::string& id,
                 std::vector<std::shared_ptr<ui::View>>& out) {
    if (view->AccessibilityIdentifier() == id) out.push_back(view);
    for (const auto& s : view->Subviews()) CollectById(s, id, out);
}

using Command = DriveScript::Command;

// Returns false so that a check can be written as `ok || Reject(...)`. The text is passed by value
// and is complete before the assignment, so callers may build it from the old *error, as IdThen
// does to put the command's name in front.
bool Reject(std::string* error, std::string what) {
    *error = std::move(what);
    return false;
}

// ---- Argument parsers: check the text after the command word and fill the arguments ----

using WordList = std::vector<std::string>;
using Check = bool (*)(const std::string& name, const WordList& words, std::string* error);

// An id (a token or a quoted string), then words that `check` accepts.
template <Check check>
bool IdThen(const std::string& n, std::string& rest, Command& c, std::string* error) {
    // Fills the arguments with the id first and the words after it. A check sees the words without
    // the id, so its w[0] is the handler's args[1]. Being a template over the check, it yields a
    // plain function for each one, as the table's function pointers need.
    std::string id;
    if (!TakeId(rest, &id, error)) return Reject(error, n + ": " + *error);
    WordList words = Words(rest);
    if (!check(n, words, error)) return false;
    c.args = {id};
    c.args.insert(c.args.end(), words.begin(), words.end());
    return true;
}

// Words that `check` accepts.
template <Check check>
bool WordsThat(const std::string& n, std::string& rest, Command& c, std::string* error) {
    // Without an id the places agree: w[0] in the check is args[0] in the handler.
    c.args = Words(rest);
    return check(n, c.args, error);
}

bool NoneAfterId(const std::string& n, const WordList& w, std::string* error) {
    return w.empty() || Reject(error, n + ": unexpected \"" + w[0] + "\"");
}

// DX DY SECONDS.
bool Motion(const std::string& n, const WordList& w, std::string* error) {
    if (w.size() != 3) return Reject(error, n + ": expected ID DX DY SECONDS");
    for (const auto& s : w)
        if (!Number(s)) return Reject(error, n + ": bad number \"" + s + "\"");
    // Zero seconds is allowed; the motion is then made in a single step.
    return *Number(w[2]) >= 0 || Reject(error, n + ": negative duration");
}

// One wheel event of DY points, or a run of them.
bool ScrollMotion(const std::string& n, const WordList& w, std::string* error) {
    // The number of words selects the form. The handler does the same by the size of its
    // arguments, which include the id: 2 for one wheel event, 4 for a timed run.
    if (w.size() == 3) return Motion(n, w, error);
    return (w.size() == 1 && Number(w[0])) ||
           Reject(error, "scroll: expected ID DY or ID DX DY SECONDS");
}

bool Direction(const std::string&, const WordList& w, std::string* error) {
    return (w.size() == 1 &&
            (w[0] == "left" || w[0] == "right" || w[0] == "up" || w[0] == "down")) ||
           Reject(error, "swipe: expected ID left|right|up|down");
}

bool StrokePoints(const std::string&, const WordList& w, std::string* error) {
    // Three words are the least: the seconds and two points, since a stroke needs somewhere to go.
    if (w.size() < 3 || !Number(w[0]) || *Number(w[0]) < 0)
        return Reject(error, "stroke: expected ID SECONDS X,Y X,Y ...");
    // A stroke is sampled every frame: the bounds keep it to what a hand draws.
    if (*Number(w[0]) > kMaxStrokeSeconds)
        return Reject(error, "stroke: at most " + std::to_string(kMaxStrokeSeconds) + " seconds");
    // The seconds are the first word and do not count as a point.
    if (w.size() - 1 > kMaxStrokePoints)
        return Reject(error, "stroke: at most " + std::to_string(kMaxStrokePoints) + " points");
    for (size_t i = 1; i < w.size(); ++i)
        if (!ParsePoint(w[i])) return Reject(error, "stroke: bad point \"" + w[i] + "\"");
    return true;
}

bool InkPlace(const std::string&, const WordList& w, std::string* error) {
    // The rectangle must have an area for the strokes to be fitted into. The file is not opened
    // here but by the handler, so a problem with its contents shows when the line runs.
    if (w.size() != 5) return Reject(error, "ink: expected ID X Y W H FILE.json");
    for (size_t i = 0; i < 4; ++i)
        if (!Number(w[i])) return Reject(error, "ink: bad number \"" + w[i] + "\"");
    return (*Number(w[2]) > 0 && *Number(w[3]) > 0) || Reject(error, "ink: empty rectangle");
}

bool KeyCombo(const std::string&, const WordList& w, std::string* error) {
    if (w.size() != 1) return Reject(error, "key: expected one key combination");
    // The parsed key is dropped and only its success counts. The handler parses the same text
    // again, and since the result depends on the text alone it succeeds there too.
    return ParseCombo(w[0], error) || Reject(error, "key: " + *error);
}

bool Seconds(const std::string&, const WordList& w, std::string* error) {
    return (w.size() == 1 && Number(w[0]) && *Number(w[0]) >= 0) ||
           Reject(error, "wait: expected seconds");
}

bool WindowSize(const std::string&, const WordList& w, std::string* error) {
    return (w.size() == 1 && ParseSize(w[0])) || Reject(error, "resize: expected WxH");
}

bool PenAction(const std::string&, const WordList& w, std::string* error) {
    // Accepts a whole number up to `limit`. For an unsigned type std::from_chars takes no minus
    // sign and reports a value too large for the type, so "-1", "101" for a battery and "8x" are
    // refused. The handler can then pass the word to std::stoul without meeting an exception.
    auto count = [&](const std::string& s, unsigned limit) {
        unsigned v = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        return ec == std::errc() && end == s.data() + s.size() && v <= limit;
    };
    // The name and the battery are both optional, but the battery is recognised by its place:
    // `connect 50` names a pen "50", and `connect Pen 50` sets the charge.
    if (!w.empty() && w[0] == "connect" && w.size() <= 3 && (w.size() < 3 || count(w[2], 100)))
        return true;
    if (w.size() == 1 && w[0] == "disconnect") return true;
    if (w.size() == 2 && w[0] == "status" && count(w[1], 0xFFFFFFFFu)) return true;
    if (w.size() == 2 && w[0] == "button" && (w[1] == "1" || w[1] == "2")) return true;
    return Reject(
        error, "pen: expected connect [NAME [BATTERY 0-100]], disconnect, status N or button 1|2");
}

bool PencilAction(const std::string&, const WordList& w, std::string* error) {
    // The action's name is looked up with the function the handler later dereferences, so what
    // passes here has a value there.
    if (w.size() == 1 && w[0] == "doubletap") return true;
    if (w.size() == 2 && w[0] == "action" && host::HostOptions::PencilTapActionNamed(w[1]))
        return true;
    return Reject(error,
                  "pencil: expected doubletap or action ignore|eraser|previous|palette|attributes");
}

bool Nothing(const std::string& n, const WordList& w, std::string* error) {
    return w.empty() || Reject(error, n + ": takes no arguments");
}

bool ParseText(const std::string& n, std::string& rest, Command& c, std::string* error) {
    // The text is kept exactly as it stands after the command word and one blank, further blanks
    // included. Only `paste` may have none, which puts an empty string on the clipboard.
    if (n != "paste" && rest.empty()) return Reject(error, n + ": missing text");
    c.args.push_back(rest);
    return true;
}

bool ParseTyped(const std::string& n, std::string& rest, Command& c, std::string* error) {
    if (!ParseText(n, rest, c, error)) return false;
    // One character at a time; anything outside ASCII has no key on the US layout.
    for (size_t i = 0; i < rest.size(); ++i) {
        // Works on bytes, so a character of several UTF-8 bytes is refused at its first one. This
        // lets the handler go through the text one char at a time.
        std::string ch = rest.substr(i, 1);
        if (!KeyForCharacter(ch)) return Reject(error, "type: no key types \"" + ch + "\"");
    }
    return true;
}

bool ParseFile(const std::string& n, std::string& rest, Command& c, std::string* error) {
    std::string file;
    // Borrows the id's syntax, so a file name with blanks can be given in double quotes.
    if (!TakeId(rest, &file, error)) return Reject(error, n + ": missing file");
    if (!Words(rest).empty()) return Reject(error, n + ": expected one file");
    c.args.push_back(file);
    return true;
}

// KEY prints the default; KEY TEXT writes that text.
bool ParseDefault(const std::string&, std::string& rest, Command& c, std::string* error) {
    // Leaves one argument for printing and two for storing; the handler tells them apart by that
    // count.
    size_t keyStart = rest.find_first_not_of(" \t");
    if (keyStart == std::string::npos) return Reject(error, "default: expected KEY [TEXT]");
    size_t keyEnd = rest.find_first_of(" \t", keyStart);
    c.args.push_back(
        rest.substr(keyStart, keyEnd == std::string::npos ? keyEnd : keyEnd - keyStart));
    if (keyEnd != std::string::npos) {
        // Blanks between key and text are skipped, those inside or after the text are kept. When
        // nothing but blanks follows the key, the line still means printing.
        size_t textStart = rest.find_first_not_of(" \t", keyEnd);
        if (textStart != std::string::npos) c.args.push_back(rest.substr(textStart));
    }
    return true;
}

bool ParseSetDefault(const std::string&, std::string& rest, Command& c, std::string* error) {
    size_t keyStart = rest.find_first_not_of(" \t");
    // Passes npos on when there is no key, so that a missing key and a missing value both end in
    // the test below.
    size_t keyEnd = keyStart == std::string::npos ? keyStart : rest.find_first_of(" \t", keyStart);
    if (keyEnd == std::string::npos) return Reject(error, "setdefault: expected KEY JSON");
    std::string json = rest.substr(keyEnd + 1);
    // A trial conversion whose result is dropped. The arguments are strings, so the JSON travels
    // as text and the handler converts it again, relying on this success.
    if (!DriveScript::DefaultFromJson(json))
        return Reject(error, "setdefault: expected a JSON boolean, number, string or null");
    c.args = {rest.substr(keyStart, keyEnd - keyStart), json};
    return true;
}

// ---- Finding views by id ----

std::shared_ptr<ui::View> FindView(ui::Window& window, const std::string& id, std::string* error) {
    // Demands that exactly one view carries the id and that neither it nor an ancestor is hidden,
    // so a script fails with a reason instead of acting on the wrong view.
    std::vector<std::shared_ptr<ui::View>> found;
    CollectById(std::static_pointer_cast<ui::View>(window.SharedFromThis()), id, found);
    if (found.empty()) {
        *error = "no view \"" + id + "\"";
        return nullptr;
    }
    // Counted before visibility is looked at: a hidden view with the same id also makes the id
    // ambiguous.
    if (found.size() > 1) {
        *error = "\"" + id + "\" names " + std::to_string(found.size()) + " views";
        return nullptr;
    }
    const auto& v = found[0];
    // IsHidden is asked of the view and of each one above it, because a view inside a hidden one
    // does not show whatever its own flag says.
    for (auto a = v; a; a = a->Superview()) {
        if (a->IsHidden()) {
            *error = "\"" + id + "\" is hidden";
            return nullptr;
        }
    }
    return v;
}

// The centre of the view in window coordinates, when it has a size and lies in the window.
std::optional<gfx::Point> Target(ui::Window& window, const std::string& id, std::string* error) {
    // Gives the point to be touched. Only the centre has to lie in the window: a view 100 points
    // wide that starts at x 950 in a 1024-point window passes with its centre at 1000, one
    // starting at 980 fails with 1030.
    auto v = FindView(window, id, error);
    if (!v) return std::nullopt;
    gfx::Rect r = v->ConvertRectTo(v->Bounds(), &window);
    if (r.size.width <= 0 || r.size.height <= 0) {
        *error = "\"" + id + "\" has no size";
        return std::nullopt;
    }
    gfx::Point p = r.Center();
    if (!window.Bounds().Contains(p)) {
        *error = "\"" + id + "\" is outside the window";
        return std::nullopt;
    }
    return p;
}

// Touch down at the view's centre, move by (dx, dy) over `seconds` a frame at a time, up.
bool Drag(host::HeadlessHost& host, const std::string& id, double dx, double dy, double seconds,
          std::string* error) {
    auto p = Target(host.GetWindow(), id, error);
    if (!p) return false;
    // One move per frame: 0.5 s makes 30 steps. The lower bound of 1 still gives a motion of zero
    // seconds its one move.
    int steps = std::max(1, static_cast<int>(std::lround(seconds / kFrame)));
    host.Drag(*p, {p->x + dx, p->y + dy}, seconds, steps);
    return true;
}

// Finger strokes of (view point, seconds) at their times; the clock moves on between them as
// recorded.
void PlayStrokes(host::HeadlessHost& host, ui::View& view,
                 const std::vector<std::vector<std::pair<gfx::Point, double>>>& strokes) {
    // The times of all strokes count from one common zero, and `clock` holds the time at which the
    // last stroke ended. If one ends at 1.2 s and the next starts at 1.5 s, the host advances 0.3
    // s with no finger down.
    ui::Window& window = host.GetWindow();
    // Converts at the moment a point is sent, not ahead of time, so the points follow the view if
    // it moves within the window during playback.
    auto at = [&](gfx::Point p) { return view.ConvertPointTo(p, &window); };
    double clock = 0;
    for (const auto& stroke : strokes) {
        // An empty stroke has no first point to touch down at and leaves the clock alone.
        if (stroke.empty()) continue;
        // The lower bound of zero, here and between points, keeps the host's clock from being
        // asked to go back when recorded times overlap or are out of order.
        host.Advance(std::max(0.0, stroke.front().second - clock));
        host.TouchDown(at(stroke.front().first));
        for (size_t i = 1; i < stroke.size(); ++i) {
            host.Advance(std::max(0.0, stroke[i].second - stroke[i - 1].second));
            host.TouchMove(at(stroke[i].first));
        }
        // Lifts where the last move ended. A stroke of a single point comes down and up at that
        // point with no time between.
        host.TouchUp(at(stroke.back().first));
        clock = stroke.back().second;
    }
}

// `why` may be empty, as for clipboard bytes that are no PNG; the message then ends after the file
// name without a colon.
bool WriteFailed(const std::string& file, const std::string& why, std::string* error) {
    return Reject(error, "cannot write " + file + (why.empty() ? "" : ": " + why));
}

}  // namespace

// One command of the script: its word, the parser of its arguments, what it does (null for
// quit, which RunLine ends the script with) and its lines in the usage text.
struct DriveScript::CommandRow {
    struct Help {
        const char* syntax;
        const char* text;  // lines after the first start with "\n"; empty: the syntax says all
    };
    using Parser = bool (*)(const std::string& name, std::string& rest, Command& c,
                            std::string* error);
    using Handler = bool (*)(DriveScript& script, const Command& c, std::string* error);

    const char* name;
    Parser parse;
    Handler run;
    // One entry for each form of the command, or none: `foreground` has an empty list because the
    // line of `background` covers both.
    std::vector<Help> help;
};

// Holds the rows in the order in which Usage prints them and CommandNames lists them. It is built
// at the first call and lives until the program ends, so the row pointers from FindRow stay valid.
// The lambdas capture nothing, which lets them convert to the plain Handler pointers; they get the
// script as an argument.
const std::vector<DriveScript::CommandRow>& DriveScript::CommandTable() {
    using S = DriveScript;
    static const std::vector<CommandRow> table = {
        {"tap",
         IdThen<NoneAfterId>,
         [](S& s, const Command& c, std::string* error) {
             // The target is settled before the first event, so an id that cannot be used fails
             // the line with no finger left down. No virtual time passes between down and up.
             auto p = Target(s.host_.GetWindow(), c.args[0], error);
             if (!p) return false;
             s.host_.TouchDown(*p);
             s.host_.TouchUp(*p);
             return true;
         },
         {{"tap ID", "touch down and up at the view's centre"}}},
        {"longpress",
         IdThen<NoneAfterId>,
         [](S& s, const Command& c, std::string* error) {
             auto p = Target(s.host_.GetWindow(), c.args[0], error);
             if (!p) return false;
             s.host_.TouchDown(*p);
             // The clock moves while the finger is down, which is what makes this a press that
             // lasts and not a tap.
             s.host_.Advance(kLongPress);
             s.host_.TouchUp(*p);
             return true;
         },
         {{"longpress ID", "touch down, 0.6 s, up"}}},
        {"key",
         WordsThat<KeyCombo>,
         [](S& s, const Command& c, std::string* error) {
             auto k = ParseCombo(c.args[0], error);
             s.host_.KeyDown(k->usage, k->modifiers);
             // Text goes between key down and key up, as from a real keyboard, and is left out for
             // shortcuts and for named keys that type nothing.
             if (!k->text.empty()) s.host_.Text(k->text);
             s.host_.KeyUp(k->usage, k->modifiers);
             return true;
         },
         {{"key COMBO",
           "ctrl+, shift+, alt+ then a US-layout character or a key name:\n"
           "Return Backspace Tab Escape Space Delete Left Right Up Down\n"
           "Home End\n"
           "KP_0..KP_9 KP_Decimal KP_Plus KP_Minus KP_Multiply KP_Divide\n"
           "KP_Enter KP_Equals NumLock"}}},
        {"type",
         ParseTyped,
         [](S& s, const Command& c, std::string*) {
             for (char ch : c.args[0]) {
                 auto k = KeyForCharacter(std::string(1, ch));
                 s.host_.KeyDown(k->usage, k->modifiers);
                 s.host_.Text(k->text);
                 s.host_.KeyUp(k->usage, k->modifiers);
                 // Settles after each character, so what one key sets off has run before the next
                 // key goes down. The settling in RunLine comes only after the whole line.
                 s.Settle();
             }
             return true;
         },
         {{"type TEXT", "the keys that type TEXT on a US layout, each with its text"}}},
        {"text",
         ParseText,
         [](S& s, const Command& c, std::string*) {
             // Committed text as an input method or another keyboard layout delivers it.
             s.host_.Text(c.args[0]);
             return true;
         },
         {{"text TEXT", "TEXT (any UTF-8) committed at once, as an input method does"}}},
        {"paste",
         ParseText,
         [](S& s, const Command& c, std::string*) {
             // The clipboard has to be filled before the shortcut that reads it. TEXT stays there
             // afterwards and can be seen with `clipboard`.
             core::Pasteboard::General().SetString(c.args[0]);
             s.host_.KeyPress(25, ui::kModCommand);  // Ctrl+V
             return true;
         },
         {{"paste TEXT", "TEXT onto the clipboard, then Ctrl+V"}}},
        {"drag",
         IdThen<Motion>,
         [](S& s, const Command& c, std::string* error) {
             return Drag(s.host_, c.args[0], *Number(c.args[1]), *Number(c.args[2]),
                         *Number(c.args[3]), error);
         },
         {{"drag ID DX DY SECONDS", "touch down, move by DX,DY over SECONDS, up"}}},
        {"drag2",
         IdThen<Motion>,
         [](S& s, const Command& c, std::string* error) {
             // Two fingers 10 points above and below the view's centre, moved together.
             auto p = Target(s.host_.GetWindow(), c.args[0], error);
             if (!p) return false;
             // The second argument is the distance moved, shared by both fingers, unlike Drag's,
             // which is the end point.
             s.host_.DragTouches({{p->x, p->y - 10}, {p->x, p->y + 10}},
                                 {*Number(c.args[1]), *Number(c.args[2])}, *Number(c.args[3]));
             return true;
         },
         {{"drag2 ID DX DY SECONDS",
           "the same with two fingers 10 points above and below the centre"}}},
        {"scroll",
         IdThen<ScrollMotion>,
         [](S& s, const Command& c, std::string* error) {
             // As a mouse wheel over the view's centre: the innermost scroll view there moves.
             // With a duration, a touchpad's run of events every frame adding up to (DX, DY).
             auto p = Target(s.host_.GetWindow(), c.args[0], error);
             if (!p) return false;
             constexpr double kStep = ui::Window::kWheelStep;
             if (c.args.size() == 2) {
                 // The host's Wheel counts in wheel steps while the script speaks of points, hence
                 // the division by the points of one step.
                 s.host_.Wheel(*p, 0, *Number(c.args[1]) / kStep);
                 return true;
             }
             const double dx = *Number(c.args[1]), dy = *Number(c.args[2]),
                          seconds = *Number(c.args[3]);
             // 0.5 s makes 30 events, each carrying a thirtieth of DX and DY, so that they add up
             // to the whole. Zero seconds still makes one event with all of it.
             const int steps = std::max(1, static_cast<int>(std::lround(seconds / kFrame)));
             for (int i = 0; i < steps; ++i) {
                 // The first event goes out at once, so 30 events have 29 pauses between them and
                 // the clock moves by 29/30 of SECONDS.
                 if (i > 0) s.host_.Advance(seconds / steps);
                 s.host_.Wheel(*p, dx / steps / kStep, dy / steps / kStep);
             }
             return true;
         },
         {{"scroll ID DY", "one mouse-wheel event of DY points at the view's centre"},
          {"scroll ID DX DY SECONDS",
           "touchpad scrolling adding up to DX,DY over SECONDS (positive DX\n"
           "shows what lies to the right)"}}},
        {"swipe",
         IdThen<Direction>,
         [](S& s, const Command& c, std::string* error) {
             const std::string& d = c.args[1];
             // The direction is that of the finger, in coordinates where y grows downwards: `up`
             // gives a DY of -80.
             double dx = d == "left" ? -kSwipeDistance : d == "right" ? kSwipeDistance : 0;
             double dy = d == "up" ? -kSwipeDistance : d == "down" ? kSwipeDistance : 0;
             return Drag(s.host_, c.args[0], dx, dy, kSwipeSeconds, error);
         },
         {{"swipe ID left|right|up|down", ""}}},
        {"stroke",
         IdThen<StrokePoints>,
         [](S& s, const Command& c, std::string* error) {
             auto v = FindView(s.host_.GetWindow(), c.args[0], error);
             if (!v) return false;
             std::vector<gfx::Point> points;
             // The points start at index 2, after the id and the seconds. They are dereferenced
             // unchecked because StrokePoints has parsed each one.
             for (size_t i = 2; i < c.args.size(); ++i) points.push_back(*ParsePoint(c.args[i]));
             PlayStrokes(s.host_, *v, {InkStrokes::Spread(points, *Number(c.args[1]), kFrame)});
             return true;
         },
         {{"stroke ID SECONDS X,Y X,Y...",
           "one finger stroke through the points (in the view's\n"
           "coordinates), each segment taking the same share of SECONDS"}}},
        {"ink",
         IdThen<InkPlace>,
         [](S& s, const Command& c, std::string* error) {
             auto v = FindView(s.host_.GetWindow(), c.args[0], error);
             if (!v) return false;
             // The file is read in full before the first touch, so one that does not load fails
             // the line without having drawn part of it. Its name is argument 5, after the id and
             // the four numbers of the rectangle.
             auto loaded = InkStrokes::Load(c.args[5], error);
             if (!loaded) return false;
             PlayStrokes(s.host_, *v,
                         InkStrokes::Fit(*loaded, {*Number(c.args[1]), *Number(c.args[2]),
                                                   *Number(c.args[3]), *Number(c.args[4])}));
             return true;
         },
         {{"ink ID X Y W H FILE.json",
           "the strokes of FILE.json ({\"strokes\": [[[x, y, t_ms], ...], ...]})\n"
           "at their recorded times, fitted into the view's rectangle X,Y,W,H"}}},
        {"wait",
         WordsThat<Seconds>,
         [](S& s, const Command& c, std::string*) {
             // Moves the virtual clock only; work on other threads is waited for in real time by
             // the Settle that follows the command.
             s.host_.Advance(*Number(c.args[0]));
             return true;
         },
         {{"wait SECONDS", "advance the virtual clock"}}},
        {"resize",
         WordsThat<WindowSize>,
         [](S& s, const Command& c, std::string*) {
             s.host_.Resize(*ParseSize(c.args[0]));
             return true;
         },
         {{"resize WxH", "new window size"}}},
        {"url",
         ParseText,
         [](S& s, const Command& c, std::string*) {
             // Without an application there is nobody to tell, and the line succeeds all the same.
             // `background` and `foreground` do likewise.
             if (auto* app = s.host_.GetApplication()) app->OpenUrl(c.args[0]);
             return true;
         },
         {{"url URL", "open a deep link in the running application"}}},
        {"background",
         WordsThat<Nothing>,
         [](S& s, const Command&, std::string*) {
             if (auto* app = s.host_.GetApplication()) app->EnterBackground();
             return true;
         },
         {{"background | foreground", "leave (saving) / come back"}}},
        {"foreground",
         WordsThat<Nothing>,
         [](S& s, const Command&, std::string*) {
             if (auto* app = s.host_.GetApplication()) app->Activate();
             return true;
         },
         {}},
        {"shot",
         ParseFile,
         [](S& s, const Command& c, std::string* error) {
             std::string why;
             return s.host_.WritePng(c.args[0], &why) || WriteFailed(c.args[0], why, error);
         },
         {{"shot FILE.png",
           "render the window as it is now (a new tape line slides in\n"
           "0.2 s after its key: wait 0.5 first to see it settled)"}}},
        {"dump",
         ParseFile,
         [](S& s, const Command& c, std::string* error) {
             std::string why;
             return ViewDump::Write(s.host_.GetWindow(), c.args[0], &why) ||
                    WriteFailed(c.args[0], why, error);
         },
         {{"dump FILE.json",
           "the view tree as JSON (a label says whether it is drawn cut:\n\"truncated\")"}}},
        {"clipboard",
         WordsThat<Nothing>,
         [](S& s, const Command&, std::string*) {
             // std::endl flushes, so a program that feeds commands through a pipe can read the
             // answer before it sends the next line.
             s.out_ << ClipboardLine(core::Pasteboard::General().String()) << std::endl;
             return true;
         },
         {{"clipboard", "print \"clipboard: \" and the clipboard text as JSON (or null)"}}},
        {"clipimage",
         ParseFile,
         [](S& s, const Command& c, std::string* error) {
             auto png = core::Pasteboard::General().ImagePng();
             // An empty clipboard is an answer and not an error: the script goes on, and the file
             // is not written.
             if (!png) {
                 s.out_ << "clipimage: null" << std::endl;
                 return true;
             }
             std::string bytes(png->begin(), png->end());
             std::error_code why;
             auto size = PngSize(bytes);
             // The size is tested first, so bytes that are no PNG are never written. In that case
             // `why` is still clear and the message carries no reason.
             if (!size || !core::AtomicFile::Write(c.args[0], bytes, &why))
                 return WriteFailed(c.args[0], why ? why.message() : "", error);
             s.out_ << "clipimage: " << size->first << "x" << size->second << std::endl;
             return true;
         },
         {{"clipimage FILE.png",
           "write the clipboard's image and print \"clipimage: WxH\" (or\n"
           "\"clipimage: null\" when it holds none)"}}},
        {"default",
         ParseDefault,
         [](S& s, const Command& c, std::string*) {
             // The value is stored as a string whatever it looks like: `default K 2` stores the
             // text "2", where `setdefault K 2` stores an integer.
             if (c.args.size() == 2) {
                 // What a settings row does with a text: write it, then apply the settings.
                 core::UserDefaults::Standard().Set(c.args[0], core::Value(c.args[1]));
                 if (auto* store = settings::AppSettings::Shared()) store->SettingChanged();
                 return true;
             }
             auto value = core::UserDefaults::Standard().Object(c.args[0]);
             s.out_ << "default " << c.args[0] << ": " << DefaultJson(value) << std::endl;
             return true;
         },
         {{"default KEY", "print \"default KEY: \" and the setting as JSON (or null)"},
          {"default KEY TEXT", "store TEXT as the setting and apply the settings"}}},
        {"setdefault",
         ParseSetDefault,
         [](S&, const Command& c, std::string*) {
             // What a settings row does: write the key, then tell the store.
             auto& defaults = core::UserDefaults::Standard();
             // The dereference removes the outer optional, which ParseSetDefault has shown to be
             // filled. What remains is the value, or nothing for JSON null, and that decides
             // between storing and removing.
             auto value = *DefaultFromJson(c.args[1]);
             if (value) {
                 defaults.Set(c.args[0], std::move(*value));
             } else {
                 defaults.Remove(c.args[0]);
             }
             // The store is told after the change, so that it finds the new value when it applies
             // the settings. When there is no shared store, the change is only written.
             if (auto* store = settings::AppSettings::Shared()) store->SettingChanged();
             return true;
         },
         {{"setdefault KEY JSON",
           "store a setting (true, 2, 0.5, \"text\"; null removes it) and apply\n"
           "the settings as a settings row does"}}},
        {"pen",
         WordsThat<PenAction>,
         [](S&, const Command& c, std::string*) {
             // The pen stand-in plays a pen connecting, going away, or a bare status.
             const auto& a = c.args;
             if (a[0] == "connect") {
                 stylus::PenFacts pen;
                 pen.friendlyName = a.size() > 1 ? a[1] : "Test Pen";
                 pen.modelFriendlyName = "Test Model";
                 pen.firmwareVersion = "1.0";
                 pen.hardwareVersion = "1.0";
                 pen.serialNumber = "TP-0001";
                 // PenAction has limited the word to a number from 0 to 100. Without one the pen
                 // reports 85.
                 pen.batteryLevel = a.size() > 2 ? static_cast<unsigned>(std::stoul(a[2])) : 85;
                 stylus::StylusDriver::Connect(std::move(pen));
             } else if (a[0] == "disconnect") {
                 stylus::StylusDriver::Disconnect();
             } else if (a[0] == "button") {
                 // Runs the button's shortcut on the pen's own thread; its tap arrives at the
                 // settle.
                 stylus::StylusDriver::PressButton(a[1] == "1" ? 1 : 2);
             } else {
                 stylus::StylusDriver::PostStatus(static_cast<unsigned>(std::stoul(a[1])));
             }
             return true;
         },
         {{"pen connect [NAME [BATTERY]] | pen disconnect | pen status N | pen button 1|2",
           "the pen stand-in: a pen (battery 0-100) connects, goes away,\n"
           "posts the status number N, or has its button 1 or 2 pressed"}}},
        {"pencil",
         WordsThat<PencilAction>,
         [](S& s, const Command& c, std::string*) {
             if (c.args[0] == "doubletap")
                 s.host_.PencilDoubleTap();
             else
                 ui::PencilInteraction::SetPreferredTapAction(
                     *host::HostOptions::PencilTapActionNamed(c.args[1]));
             return true;
         },
         {{"pencil doubletap", "the pencil's double-tap"},
          {"pencil action A",
           "the pencil's preferred double-tap action: ignore, eraser,\n"
           "previous, palette or attributes"}}},
        {"quit",
         WordsThat<Nothing>,
         nullptr,
         {{"quit", "quit as a window close does (saving); also at the end of the script"}}},
    };
    return table;
}

// Compares the whole word with regard to case, so "Tap" is unknown. Null means there is no such
// command.
const DriveScript::CommandRow* DriveScript::FindRow(const std::string& name) {
    for (const CommandRow& row : CommandTable())
        if (name == row.name) return &row;
    return nullptr;
}

// Derived from the table once, so the names cannot drift away from the commands that run.
const std::vector<std::string>& DriveScript::CommandNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const CommandRow& row : CommandTable()) out.push_back(row.name);
        return out;
    }();
    return names;
}

std::string DriveScript::Usage() {
    // A syntax up to this wide shares its line with the first line of its text.
    constexpr size_t kSyntaxWidth = 24;
    // The column where texts start: 2 blanks of margin, 24 for the syntax and 2 between. "tap ID"
    // is 6 wide and gets 20 blanks after it, which also ends at 28.
    const std::string textIndent(kSyntaxWidth + 4, ' ');
    std::string out =
        "automation script (one command per line; # starts a comment; numbers use \".\"):\n";
    for (const CommandRow& row : CommandTable()) {
        for (const CommandRow::Help& help : row.help) {
            std::string syntax = help.syntax, text = help.text;
            out += "  " + syntax;
            if (!text.empty()) {
                if (syntax.size() <= kSyntaxWidth)
                    out += std::string(kSyntaxWidth + 2 - syntax.size(), ' ');
                else
                    out += "\n" + textIndent;
                // Indents the further lines of a text by inserting blanks after each newline. The
                // step of indent plus one lands just behind what was inserted, at the first
                // character of that line, so no newline is handled twice.
                for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos;
                     at += textIndent.size() + 1)
                    text.insert(at + 1, textIndent);
                out += text;
            }
            out += "\n";
        }
    }
    return out +
           "ID: an accessibility identifier, double-quoted when it has spaces (\"Display "
           "label\").\n";
}

// Has three outcomes: a command; nothing with an empty `error` for a blank line or a comment;
// nothing with a reason in `error`. Callers must look at `error` to tell the last two apart.
std::optional<DriveScript::Command> DriveScript::Parse(const std::string& raw, std::string* error) {
    // RunFile passes the same string for line after line, so an earlier content must not be taken
    // for this line's error.
    error->clear();
    std::string line = raw;
    // std::getline leaves the carriage return of a script with Windows line ends, and it would
    // otherwise become part of the last argument.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    // A "#" opens a comment only as the first character that is not blank; later in a line it
    // belongs to the arguments, so `type #` types it.
    if (start == std::string::npos || line[start] == '#') return std::nullopt;
    line = line.substr(start);
    size_t sp = line.find(' ');
    Command c;
    c.name = line.substr(0, sp);
    // Drops just the one blank after the word. `text  a` therefore commits " a", and the parsers
    // that do not want leading blanks skip them themselves.
    std::string rest = sp == std::string::npos ? "" : line.substr(sp + 1);
    const CommandRow* row = FindRow(c.name);
    if (!row) {
        *error = "unknown command \"" + c.name + "\"";
        return std::nullopt;
    }
    if (!row->parse(c.name, rest, c, error)) return std::nullopt;
    return c;
}

DriveScript::DriveScript(host::HeadlessHost& host, std::ostream& out, std::ostream& err)
    : host_(host), out_(out), err_(err) {}

// JSON quoting keeps a text of several lines on one line of output. Bytes that are not valid UTF-8
// are replaced with U+FFFD; the default error handler would throw on them.
std::string DriveScript::ClipboardLine(const std::optional<std::string>& text) {
    return "clipboard: " + (text ? nlohmann::json(*text).dump(
                                       -1, ' ', false, nlohmann::json::error_handler_t::replace)
                                 : std::string("null"));
}

std::string DriveScript::DefaultJson(const std::optional<core::Value>& value) {
    if (!value) return "null";
    return ValueToJson(*value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The outer optional says whether the text was accepted, the inner one whether there is a value.
// "null" yields a filled outer with an empty inner, meaning removal, while malformed JSON, arrays
// and objects yield an empty outer.
std::optional<std::optional<core::Value>> DriveScript::DefaultFromJson(const std::string& text) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value.
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    if (json.is_null()) return std::optional<core::Value>();
    if (json.is_boolean()) return std::optional<core::Value>(core::Value(json.get<bool>()));
    // An unsigned number beyond INT64_MAX does not fit the integer type and falls through to the
    // next test, which stores it as a double: 9223372036854775808 becomes a real.
    if (json.is_number_integer() &&
        (!json.is_number_unsigned() || json.get<uint64_t>() <= uint64_t(INT64_MAX)))
        return std::optional<core::Value>(core::Value(json.get<int64_t>()));
    if (json.is_number()) return std::optional<core::Value>(core::Value(json.get<double>()));
    if (json.is_string()) return std::optional<core::Value>(core::Value(json.get<std::string>()));
    return std::nullopt;
}

// Returns kError after printing so that a caller can report and leave in one statement. `number`
// counts lines from 1.
DriveScript::Result DriveScript::Fail(int number, const std::string& what) {
    err_ << "tallivo: drive line " << number << ": " << what << std::endl;
    return Result::kError;
}

// Returns the exit status: 0 after a quit or the end of the script, 2 for a file that cannot be
// read or a line that fails. The whole script is held in memory because it is gone through twice.
int DriveScript::RunFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        err_ << "tallivo: cannot read the drive script " << path << std::endl;
        return 2;
    }
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    std::string error;
    // Checks all lines before the first one runs, those after a `quit` included, so a misspelt
    // command at the end does not leave the application half driven. Only the form is checked;
    // views and files are looked up when their line runs.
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
        if (r == Result::kQuit) return 0;
    }
    // The script ended without `quit`, so the application is ended here in the same way. After a
    // failed line this is not done.
    Terminate();
    return 0;
}

// Runs each line as it arrives, which lets another program wait for an answer before it writes
// more. The price is that a malformed line is found only after those before it have run.
int DriveScript::RunStream(std::istream& in) {
    int number = 0;
    for (std::string l; std::getline(in, l);) {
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
    // Tested before the missing command, because a malformed line also comes back without one and
    // would otherwise pass for a blank line.
    if (!error.empty()) return Fail(number, error);
    if (!command) return Result::kContinue;
    // Must come before the call below: the row of `quit` has no handler. No settling follows, as
    // Terminate gives the host its last turn.
    if (command->name == "quit") {
        Terminate();
        return Result::kQuit;
    }
    // FindRow cannot return null here, since Parse has just found the row under the same name.
    if (!FindRow(command->name)->run(*this, *command, &error)) return Fail(number, error);
    Settle();
    return Result::kContinue;
}

// Waits for other threads first and runs the main queue second, so that what those threads have
// posted is handled before the next line. Work that outlasts the wait is logged and the script
// continues.
void DriveScript::Settle() {
    // Work that finishes in real time on other threads (child processes, copies, recognition)
    // has arrived before the next line.
    if (!host_.Settle(kSettleSeconds))
        core::Log::Warning("script: background work still running after " +
                           std::to_string(static_cast<int>(kSettleSeconds)) + " s");
    // Whatever the command queued for now runs; time does not move.
    for (int i = 0; i < 100; ++i) {
        // At least one turn is run, and at most 100, so work that keeps queueing itself cannot
        // hold up the script for ever.
        host_.RunTurn();
        auto& q = core::MainQueue::Main();
        auto due = q.NextDueTime();
        // Stops when nothing is queued and no timer is due by the present virtual time. A timer
        // set for later stays pending until a command advances the clock, which is why `wait` is
        // needed to see its effect.
        if (!q.HasQueued() && !(due && *due <= host_.Now())) break;
    }
}

// The extra turn lets what the application queued while terminating still run.
void DriveScript::Terminate() {
    if (auto* app = host_.GetApplication()) app->Terminate();
    host_.RunTurn();
}

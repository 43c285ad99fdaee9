/*
 * Turns RTF bytes into an AttributedString carrying font family, size and bold. Parser::Run walks
 * the bytes once, saving the formatting state at an opening brace and restoring it at the closing
 * one; ControlAt splits off control words and symbols, and Word applies them to the current state.
 * Character handles fallback skipping and font names and passes the rest to Emit, which gathers
 * text of like formatting into a run that Flush appends to the output. The font table has to come
 * before the text that uses it, since Flush looks names up as it goes.
 */
#include "platform/render/RtfReader.h"

#include <cstdint>
#include <map>
#include <vector>

#include "platform/core/Utf8.h"

namespace gfx {

namespace {

// Code page 1252 at 0x80–0x9F; the other bytes are Latin-1. Undefined places give U+FFFD.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

char32_t FromCp1252(unsigned char b) {
    // Bytes outside 0x80–0x9F are their own code point: 0xE9 gives U+00E9, while 0x80 gives
    // U+20AC.
    return b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b;
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Groups whose content is not document text.
bool IsSkippedDestination(std::string_view word) {
    static constexpr std::string_view kSkipped[] = {
        "colortbl", "stylesheet", "info",      "pict",      "header",
        "headerl",  "headerr",    "headerf",   "footer",    "footerl",
        "footerr",  "footerf",    "object",    "listtable", "listoverridetable",
        "revtbl",   "rsidtbl",    "generator", "xmlnstbl"};
    // Whole words are compared, so \headery is not taken for the header destination.
    for (auto s : kSkipped)
        if (word == s) return true;
    return false;
}

// Formatting that a group inherits from its parent and loses at its closing brace.
struct State {
    int font = -1;  // -1: the document's default font
    int halfPoints = 24;
    bool bold = false;
    int uc = 1;
    bool skip = false;
    // Text in this group names fonts instead of being document text.
    bool fontTable = false;
};

// Good for one Run, which moves the result out; in_ views the caller's bytes and does not own
// them.
class Parser {
  public:
    explicit Parser(std::string_view in) : in_(in) {}

    std::optional<AttributedString> Run(std::string* error) {
        if (!in_.starts_with("{\\rtf")) return Fail(error, "not an RTF document");
        std::vector<State> stack;
        State state;
        bool done = false;
        size_t i = 0;
        while (i < in_.size() && !done) {
            const char c = in_[i];
            if (c == '{') {
                // Bounds the state stack; the outermost group counts as one level.
                if (static_cast<int>(stack.size()) >= RtfReader::kMaxDepth)
                    return Fail(error, "groups nested too deeply");
                stack.push_back(state);
                // A fallback does not reach past a brace, so a short one cannot eat text beyond
                // its group.
                pendingSkip_ = 0;
                ++i;
                // A group that opens a destination: "{\*\word" or "{\fonttbl" and the like.
                if (i + 1 < in_.size() && in_[i] == '\\' && in_[i + 1] == '*') {
                    // Nested groups inherit the flag, so everything inside is dropped. Clearing
                    // fontTable keeps text of such a group within a font entry out of fontName_.
                    state.skip = true;
                    state.fontTable = false;
                }
            } else if (c == '}') {
                if (stack.empty()) return Fail(error, "unbalanced braces");
                // Files a name whose group closes without a semicolon.
                if (state.fontTable) EndFontName();
                state = stack.back();
                stack.pop_back();
                pendingSkip_ = 0;
                ++i;
                // The outermost group is closed and reading stops; the rest may hold anything but
                // braces, and is ignored.
                if (stack.empty()) done = true;
            } else if (c == '\\') {
                i = ControlAt(i + 1, state);
            } else if (c == '\r' || c == '\n') {
                // Bare line breaks are layout of the RTF source, not text.
                ++i;
            } else {
                Character(FromCp1252(static_cast<unsigned char>(c)), state);
                ++i;
            }
        }
        if (!done || in_.substr(i).find_first_of("{}") != std::string_view::npos)
            return Fail(error, "unbalanced braces");
        Flush();
        return std::move(out_);
    }

  private:
    std::optional<AttributedString> Fail(std::string* error, const char* why) {
        if (error) *error = why;
        return std::nullopt;
    }

    // Reads the control word or symbol after a backslash at `i`; returns where reading goes on.
    size_t ControlAt(size_t i, State& state) {
        if (i >= in_.size()) return i;
        const char c = in_[i];
        if (!IsLetter(c)) {
            switch (c) {
                case '\\':
                case '{':
                case '}':
                    Character(static_cast<unsigned char>(c), state);
                    return i + 1;
                case '~':
                    Character(0x00A0, state);
                    return i + 1;
                case '_':
                    Character(0x2011, state);
                    return i + 1;
                case '\r':
                case '\n':
                    // A backslash before CR LF gives one newline, since Run then skips the bare
                    // LF.
                    Character('\n', state);
                    return i + 1;
                case '\'': {
                    auto hex = [&](size_t at) -> int {
                        if (at >= in_.size()) return -1;
                        char h = in_[at];
                        if (IsDigit(h)) return h - '0';
                        if (h >= 'a' && h <= 'f') return h - 'a' + 10;
                        if (h >= 'A' && h <= 'F') return h - 'A' + 10;
                        return -1;
                    };
                    int hi = hex(i + 1), lo = hex(i + 2);
                    // On bad digits just the apostrophe is consumed, and what follows is read as
                    // ordinary text.
                    if (hi < 0 || lo < 0) return i + 1;
                    Character(FromCp1252(static_cast<unsigned char>(hi * 16 + lo)), state);
                    return i + 3;
                }
                default:  // \* (handled at the group), \- and other symbols
                    return i + 1;
            }
        }
        size_t end = i;
        while (end < in_.size() && IsLetter(in_[end]) && end - i < 32) ++end;
        // The word is cut at 32 letters; the loop below passes over the rest so that they do not
        // turn into text.
        const std::string_view word = in_.substr(i, end - i);
        while (end < in_.size() && IsLetter(in_[end])) ++end;
        bool hasParam = false;
        bool negative = false;
        int64_t param = 0;
        // A hyphen is a sign only when a digit follows; otherwise it stays in the text.
        if (end < in_.size() && in_[end] == '-' && end + 1 < in_.size() && IsDigit(in_[end + 1])) {
            negative = true;
            ++end;
        }
        int digits = 0;
        while (end < in_.size() && IsDigit(in_[end])) {
            // Stopping at ten digits keeps param from overflowing; further digits are consumed
            // without effect.
            if (digits++ < 10) param = param * 10 + (in_[end] - '0');
            hasParam = true;
            ++end;
        }
        if (negative) param = -param;
        // One space ends the control word and belongs to it; a second one is text.
        if (end < in_.size() && in_[end] == ' ') ++end;
        Word(word, hasParam, param, state);
        return end;
    }

    void Word(std::string_view word, bool hasParam, int64_t param, State& state) {
        if (word == "fonttbl") {
            state.fontTable = true;
            state.skip = true;
        } else if (IsSkippedDestination(word)) {
            state.skip = true;
        } else if (word == "deff") {
            defaultFont_ = static_cast<int>(param);
        } else if (word == "f") {
            if (state.fontTable) {
                // An entry still open is filed before tableFont_ changes, or its name would go
                // under the new number.
                EndFontName();
                tableFont_ = static_cast<int>(param);
                inName_ = true;
            } else {
                state.font = static_cast<int>(param);
            }
        } else if (word == "fs") {
            // A missing or out-of-range size leaves the current one in force.
            if (hasParam && param > 0 && param <= 3276) state.halfPoints = static_cast<int>(param);
        } else if (word == "b") {
            // \b and \b1 turn bold on, \b0 turns it off.
            state.bold = !hasParam || param != 0;
        } else if (word == "plain") {
            state.font = -1;
            state.halfPoints = 24;
            state.bold = false;
        } else if (word == "uc") {
            if (hasParam && param >= 0 && param <= 8) state.uc = static_cast<int>(param);
        } else if (word == "u") {
            if (!hasParam) return;
            auto unit = static_cast<char32_t>(static_cast<uint16_t>(static_cast<int16_t>(param)));
            int skip = state.uc;
            Unit(unit, state);
            pendingSkip_ = skip;
        } else if (word == "par" || word == "line") {
            Character('\n', state);
        } else if (word == "tab") {
            Character('\t', state);
        } else if (word == "emdash") {
            Character(0x2014, state);
        } else if (word == "endash") {
            Character(0x2013, state);
        }
    }

    // One UTF-16 unit of \uN; a high surrogate waits for its low half.
    void Unit(char32_t unit, State& state) {
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            highSurrogate_ = unit;
            return;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (highSurrogate_) {
                // 0xD83D followed by 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                char32_t cp = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00);
                // Cleared before Emit, which would otherwise take the pair for a lone high half
                // and write U+FFFD.
                highSurrogate_ = 0;
                Emit(cp, state);
            } else {
                Emit(0xFFFD, state);
            }
            return;
        }
        Emit(unit, state);
    }

    void Character(char32_t cp, State& state) {
        if (pendingSkip_ > 0) {
            --pendingSkip_;
            return;
        }
        if (state.fontTable) {
            if (state.skip && !inName_) return;
            if (cp == ';') {
                EndFontName();
            } else if (inName_) {
                core::Utf8::Append(fontName_, cp);
            }
            return;
        }
        Emit(cp, state);
    }

    void Emit(char32_t cp, const State& state) {
        if (highSurrogate_) {
            highSurrogate_ = 0;
            core::Utf8::Append(run_, 0xFFFD);
        }
        if (state.skip) return;
        const int font = state.font < 0 ? defaultFont_ : state.font;
        if (!runOpen_ || font != runFont_ || state.halfPoints != runHalfPoints_ ||
            state.bold != runBold_) {
            // Flush reads the old run's fields, so it has to come before they are replaced.
            Flush();
            runOpen_ = true;
            runFont_ = font;
            runHalfPoints_ = state.halfPoints;
            runBold_ = state.bold;
        }
        core::Utf8::Append(run_, cp);
    }

    void Flush() {
        if (run_.empty()) return;
        // A number that is not in the table, or has an empty name, falls back to the family of a
        // default Font.
        auto it = fonts_.find(runFont_);
        std::string family =
            it != fonts_.end() && !it->second.empty() ? it->second : Font().Family();
        AttributedString::Attributes a;
        a.font = Font(family, runHalfPoints_ / 2.0,
                      runBold_ ? Font::Weight::kBold : Font::Weight::kRegular);
        out_.Append(run_, a);
        run_.clear();
    }

    void EndFontName() {
        if (!inName_) return;
        size_t b = 0, e = fontName_.size();
        while (b < e && fontName_[b] == ' ') ++b;
        while (e > b && fontName_[e - 1] == ' ') --e;
        // emplace keeps the first name given for a number; later duplicates have no effect.
        fonts_.emplace(tableFont_, fontName_.substr(b, e - b));
        fontName_.clear();
        inName_ = false;
    }

    std::string_view in_;
    AttributedString out_;
    std::string run_;
    bool runOpen_ = false;
    int runFont_ = 0;
    int runHalfPoints_ = 24;
    bool runBold_ = false;
    int defaultFont_ = 0;
    int pendingSkip_ = 0;
    // Zero means that no high half is waiting.
    char32_t highSurrogate_ = 0;
    std::map<int, std::string> fonts_;
    int tableFont_ = 0;
    bool inName_ = false;
    std::string fontName_;
};

}  // namespace

std::optional<AttributedString> RtfReader::Read(std::string_view rtf, std::string* error) {
    return Parser(rtf).Run(error);
}

}  // namespace gfx

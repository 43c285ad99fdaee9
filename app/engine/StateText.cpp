#include "app/engine/StateText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include "app/engine/CalcHistoryCodec.h"
#include "app/engine/Utf8.h"

namespace engine {

namespace {

// Builds documents from parse events, as the library's own parser does.
class DocumentBuilder {
  public:
    nlohmann::json Root;

    void Value(nlohmann::json&& v) { Place(std::move(v)); }
    void Open(nlohmann::json&& container) { open_.push_back(Place(std::move(container))); }
    void Close() { open_.pop_back(); }
    void Key(std::string& key) { key_ = std::move(key); }

  private:
    nlohmann::json* Place(nlohmann::json&& v) {
        if (open_.empty()) {
            Root = std::move(v);
            return &Root;
        }
        nlohmann::json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        nlohmann::json& slot = parent[key_];
        slot = std::move(v);
        return &slot;
    }

    std::vector<nlohmann::json*> open_;
    std::string key_;
};

// One scalar of the parse, as much as a line's fields need of it.
struct Atom {
    enum class Kind { kNull, kBoolean, kInteger, kString, kOther } kind = Kind::kOther;
    bool b = false;
    int64_t i = 0;
    std::string* s = nullptr;
};

// A field read from its last occurrence, as a document keeps a key seen twice.
template <class T>
struct Field {
    enum class State { kMissing, kOk, kBad } state = State::kMissing;
    T value{};
    // Assigned, not moved: the parser's own text buffer stays with it, and so does ours.
    template <class V>
    void Set(const V& v) {
        state = State::kOk;
        value = v;
    }
    void Bad() { state = State::kBad; }
    bool Ok() const { return state == State::kOk; }
};

// Decodes one tape line straight from the parse events, with the rules of
// CalcHistoryCodec::DecodeLine on a document of it: a line needs "opKey" (text) and "subitems" (an
// array of tokens); a token needs "Text", "isActive", "SitType", "Hl", "Len" of their kinds and
// may have "Value" (null or a coded number). Other keys and whatever they hold are skipped.
class LineReader {
  public:
    // At the event that opens the line.
    void Begin(bool isObject) {
        opKey_ = {};
        subitems_ = {};
        tokens_.clear();
        level_ = 1;
        skip_ = isObject ? 0 : 1;
        failed_ = !isObject;
    }

    void Key(std::string& key) {
        if (skip_ > 0) return;
        // Named once here: each value then goes to its field without comparing texts again.
        key_ = Name::kOther;
        for (const auto& [text, name] : kNames) {
            if (key == text) {
                key_ = name;
                break;
            }
        }
    }

    void Scalar(const Atom& atom) {
        if (skip_ > 0) return;
        if (level_ == 1) {
            if (key_ == Name::kOpKey) {
                if (atom.kind == Atom::Kind::kString) {
                    opKey_.Set(*atom.s);
                } else {
                    opKey_.Bad();
                }
            } else if (key_ == Name::kSubitems) {
                subitems_.Bad();
            }
        } else if (level_ == 2) {
            subitems_.Bad();  // a token that is no object
        } else {
            TokenScalar(atom);
        }
    }

    void Open(bool isObject) {
        if (skip_ > 0) {
            ++skip_;
            return;
        }
        if (level_ == 1 && key_ == Name::kSubitems && !isObject) {
            // A later "subitems" replaces an earlier one.
            subitems_.Set(true);
            tokens_.clear();
            level_ = 2;
            return;
        }
        if (level_ == 2 && isObject) {
            token_.Clear();
            level_ = 3;
            return;
        }
        // A container where a field wants a scalar fails that field; elsewhere it is skipped.
        if (level_ == 1) {
            if (key_ == Name::kOpKey) opKey_.Bad();
            if (key_ == Name::kSubitems) subitems_.Bad();
        } else if (level_ == 2) {
            subitems_.Bad();
        } else {
            TokenScalar(Atom{});
        }
        skip_ = 1;
    }

    // True when this closes the line.
    bool Close() {
        if (skip_ > 0) return --skip_ == 0 && failed_;
        if (level_ == 3) {
            FinishToken();
            level_ = 2;
            return false;
        }
        if (level_ == 2) {
            level_ = 1;
            return false;
        }
        return true;
    }

    // The line once closed; null when it does not decode.
    std::shared_ptr<CalcHistory::Item> Take() {
        if (failed_ || !opKey_.Ok() || !subitems_.Ok()) return nullptr;
        // The line gets a vector of its exact size; tokens_ keeps its room for the next line.
        return CalcHistoryCodec::MakeLine(
            std::move(opKey_.value),
            std::vector<std::shared_ptr<CalcHistory::Subitem>>(
                std::make_move_iterator(tokens_.begin()), std::make_move_iterator(tokens_.end())));
    }

  private:
    struct Token {
        Field<std::string> text;
        Field<bool> active, hl;
        Field<int64_t> type, len;
        // Missing or null: no value; a text: its coding.
        Field<std::optional<std::string>> value;
        // Keeps the buffers for the next token.
        void Clear() {
            text.state = {};
            active.state = {};
            hl.state = {};
            type.state = {};
            len.state = {};
            value.state = {};
        }
    };

    void TokenScalar(const Atom& atom) {
        auto boolean = [&](Field<bool>& f) {
            atom.kind == Atom::Kind::kBoolean ? f.Set(atom.b) : f.Bad();
        };
        auto integer = [&](Field<int64_t>& f) {
            atom.kind == Atom::Kind::kInteger ? f.Set(atom.i) : f.Bad();
        };
        switch (key_) {
            case Name::kText:
                atom.kind == Atom::Kind::kString ? token_.text.Set(*atom.s) : token_.text.Bad();
                break;
            case Name::kActive:
                boolean(token_.active);
                break;
            case Name::kHl:
                boolean(token_.hl);
                break;
            case Name::kType:
                integer(token_.type);
                break;
            case Name::kLen:
                integer(token_.len);
                break;
            case Name::kValue:
                if (atom.kind == Atom::Kind::kNull) {
                    token_.value.Set(std::nullopt);
                } else if (atom.kind == Atom::Kind::kString) {
                    token_.value.Set(*atom.s);
                } else {
                    token_.value.Bad();
                }
                break;
            default:
                break;
        }
    }

    void FinishToken() {
        Token& t = token_;
        std::shared_ptr<CalcHistory::Subitem> token;
        if (t.text.Ok() && t.active.Ok() && t.type.Ok() && t.hl.Ok() && t.len.Ok() &&
            t.value.state != Field<std::optional<std::string>>::State::kBad) {
            token =
                CalcHistoryCodec::MakeToken(std::move(t.text.value), t.active.value, t.type.value,
                                            t.hl.value, t.len.value, std::nullopt);
            // The number is decoded in its place: moving one allocates.
            if (token && t.value.Ok() && t.value.value &&
                !token->Value.emplace().AssignCodedText(*t.value.value)) {
                token = nullptr;
            }
        }
        // Once the tokens have failed there is nothing to keep.
        if (token && subitems_.Ok()) {
            tokens_.push_back(std::move(token));
        } else {
            subitems_.Bad();
        }
    }

    Field<std::string> opKey_;
    Field<bool> subitems_;
    std::vector<std::shared_ptr<CalcHistory::Subitem>> tokens_;
    Token token_;
    // The last key read, at the line's level or a token's; each level acts only on its own.
    enum class Name { kOther, kOpKey, kSubitems, kText, kActive, kHl, kType, kLen, kValue };
    static constexpr std::pair<std::string_view, Name> kNames[] = {
        {"opKey", Name::kOpKey}, {"subitems", Name::kSubitems},
        {"Text", Name::kText},   {"isActive", Name::kActive},
        {"Hl", Name::kHl},       {"SitType", Name::kType},
        {"Len", Name::kLen},     {"Value", Name::kValue}};
    Name key_ = Name::kOther;
    int level_ = 0;  // 1 in the line, 2 in its "subitems", 3 in a token
    int skip_ = 0;   // open containers being skipped
    bool failed_ = false;
};

// The whole file goes into one document except the elements of top["history"]["history"]: each
// of those is decoded into a line as its events arrive, with no document at all.
class Reader final : public nlohmann::json_sax<nlohmann::json> {
  public:
    explicit Reader(StateText& out) : out_(out) {}

    // Whether the next value is one of the record's lines.
    bool AtLine() const { return !line_ && !roles_.empty() && roles_.back() == Role::kLines; }
    // One of the record's lines, read from the text by the caller: the line that its events
    // would have decoded to.
    void AddLine(std::shared_ptr<CalcHistory::Item> line) {
        if (out_.Lines) out_.Lines->push_back(std::move(line));
    }

    nlohmann::json TakeTop() { return std::move(top_.Root); }

    bool null() override { return line_ ? LineScalar({Atom::Kind::kNull}) : Scalar(nullptr); }
    bool boolean(bool b) override {
        return line_ ? LineScalar({Atom::Kind::kBoolean, b}) : Scalar(b);
    }
    bool number_integer(number_integer_t n) override {
        return line_ ? LineScalar({Atom::Kind::kInteger, false, n}) : Scalar(n);
    }
    bool number_unsigned(number_unsigned_t n) override {
        if (!line_) return Scalar(n);
        // Integers beyond 64 signed bits are no integers to the record.
        if (n > static_cast<number_unsigned_t>(std::numeric_limits<int64_t>::max()))
            return LineScalar({});
        return LineScalar({Atom::Kind::kInteger, false, static_cast<int64_t>(n)});
    }
    bool number_float(number_float_t n, const string_t&) override {
        return line_ ? LineScalar({}) : Scalar(n);
    }
    bool string(string_t& s) override {
        return line_ ? LineScalar({Atom::Kind::kString, false, 0, &s}) : Scalar(std::move(s));
    }
    bool binary(binary_t& b) override {
        return line_ ? LineScalar({}) : Scalar(nlohmann::json::binary(std::move(b)));
    }

    bool start_object(std::size_t) override { return Open(true); }
    bool start_array(std::size_t) override { return Open(false); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }

    bool key(string_t& k) override {
        if (line_) {
            lineReader_.Key(k);
            return true;
        }
        // A key seen again replaces what came before, in the document and in the lines.
        const Role parent = roles_.back();
        if ((parent == Role::kTop && k == StateText::kHistoryKey) ||
            (parent == Role::kRecord && k == "history")) {
            out_.Lines.reset();
        }
        key_ = k;
        top_.Key(k);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) override {
        return false;
    }

  private:
    enum class Role { kTop, kRecord, kLines, kOther };

    bool LineScalar(const Atom& atom) {
        lineReader_.Scalar(atom);
        return true;
    }

    bool Scalar(nlohmann::json&& v) {
        // A line that is no object does not decode.
        if (!roles_.empty() && roles_.back() == Role::kLines) {
            out_.Lines.reset();
            return true;
        }
        top_.Value(std::move(v));
        return true;
    }

    // Containers are made only for the document: a line's would be thrown away.
    bool Open(bool isObject) {
        if (++depth_ > StateText::kMaxDepth) return false;
        if (line_) {
            lineReader_.Open(isObject);
            return true;
        }
        const Role parent = roles_.empty() ? Role::kOther : roles_.back();
        if (parent == Role::kLines) {
            if (!isObject) out_.Lines.reset();
            line_ = true;
            lineReader_.Begin(isObject);
            return true;
        }
        Role role = Role::kOther;
        if (roles_.empty()) {
            if (isObject) role = Role::kTop;
        } else if (parent == Role::kTop && isObject && key_ == StateText::kHistoryKey) {
            role = Role::kRecord;
        } else if (parent == Role::kRecord && !isObject && key_ == "history") {
            role = Role::kLines;
            out_.Lines.emplace();
        }
        roles_.push_back(role);
        top_.Open(isObject ? nlohmann::json::object() : nlohmann::json::array());
        return true;
    }

    bool Close() {
        --depth_;
        if (line_) {
            if (lineReader_.Close()) {
                if (out_.Lines) {
                    std::shared_ptr<CalcHistory::Item> line = lineReader_.Take();
                    if (line) {
                        out_.Lines->push_back(std::move(line));
                    } else {
                        out_.Lines.reset();
                    }
                }
                line_ = false;
            }
            return true;
        }
        roles_.pop_back();
        top_.Close();
        return true;
    }

    StateText& out_;
    DocumentBuilder top_;
    LineReader lineReader_;
    bool line_ = false;  // inside one of the lines
    std::vector<Role> roles_;
    std::string key_;
    int depth_ = 0;
};

// Reads JSON text as the library's parser does, with the same events in the same order, for
// texts whose strings hold no escapes (the state file's have none unless a tape text needs one).
// Several times faster than the library, and with no buffer beyond one string: on a long tape the
// lexer was half of the restore. It gives up (false) on anything else, errors included, and the
// library then reads the text alone; so whatever it accepts, the library reads the same way.
class PlainJsonReader {
  public:
    using Sax = Reader;

    static bool Read(std::string_view text, Sax& sax) {
        PlainJsonReader reader(text, sax);
        return reader.Document();
    }

  private:
    PlainJsonReader(std::string_view text, Sax& sax)
        : p_(text.data()), end_(text.data() + text.size()), sax_(sax) {}

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // Whether any byte of w is below 0x20, '"', '\\' or from 0x80 up.
    static bool HasSpecialByte(uint64_t w) {
        constexpr uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
        auto zeroByte = [](uint64_t x) { return (x - ones) & ~x & highs; };
        const uint64_t below20 = (w - ones * 0x20) & ~w & highs;
        return ((below20 | zeroByte(w ^ (ones * '"')) | zeroByte(w ^ (ones * '\\'))) |
                (w & highs)) != 0;
    }

    void SkipBlanks() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool At(char c) {
        SkipBlanks();
        return p_ < end_ && *p_ == c;
    }

    bool Document() {
        // Open containers, innermost last: 1 for an object.
        std::vector<char> open;
        bool wantKey = false;  // after "{" or a "," in an object
        for (;;) {
            if (wantKey) {
                if (!At('"') || !String() || !sax_.key(text_) || !At(':')) return false;
                ++p_;
                wantKey = false;
            }
            // A value.
            SkipBlanks();
            if (p_ == end_) return false;
            const char c = *p_;
            if (c == '{' && sax_.AtLine() && TakeWrittenLine()) {
                // read whole
            } else if (c == '{' || c == '[') {
                ++p_;
                const bool object = c == '{';
                // The library passes no size either.
                const auto unknown = static_cast<std::size_t>(-1);
                if (!(object ? sax_.start_object(unknown) : sax_.start_array(unknown)))
                    return false;
                if (At(object ? '}' : ']')) {
                    ++p_;
                    if (!(object ? sax_.end_object() : sax_.end_array())) return false;
                } else {
                    open.push_back(object);
                    wantKey = object;
                    continue;
                }
            } else if (!Scalar(c)) {
                return false;
            }
            // After a value: a comma, or the ends of containers.
            for (;;) {
                SkipBlanks();
                if (open.empty()) return p_ == end_;
                if (p_ == end_) return false;
                if (*p_ == ',') {
                    ++p_;
                    wantKey = open.back();
                    break;
                }
                if (*p_ != (open.back() ? '}' : ']')) return false;
                ++p_;
                if (!(open.back() ? sax_.end_object() : sax_.end_array())) return false;
                open.pop_back();
            }
        }
    }

    bool Scalar(char c) {
        switch (c) {
            case '"':
                return String() && sax_.string(text_);
            case 't':
                return Word("true") && sax_.boolean(true);
            case 'f':
                return Word("false") && sax_.boolean(false);
            case 'n':
                return Word("null") && sax_.null();
            default:
                return (c == '-' || IsDigit(c)) && Number();
        }
    }

    bool Word(std::string_view word) {
        if (static_cast<size_t>(end_ - p_) < word.size() ||
            std::string_view(p_, word.size()) != word)
            return false;
        p_ += word.size();
        return true;
    }

    // A string without escapes or control characters, in well-formed UTF-8, into text_.
    bool String() {
        ++p_;
        std::string_view text;
        if (!PlainText(text)) return false;
        text_.assign(text);
        return true;
    }

    // As the library reads numbers: with a fraction or an exponent a float, else an integer,
    // signed when written with "-"; integers beyond 64 bits (floats to the library) give up.
    bool Number() {
        const char* start = p_;
        const bool negative = *p_ == '-';
        if (negative) ++p_;
        auto digits = [this] {
            const char* first = p_;
            while (p_ < end_ && IsDigit(*p_)) ++p_;
            return p_ > first;
        };
        if (p_ == end_ || !IsDigit(*p_)) return false;
        if (*p_ == '0') {
            ++p_;
        } else {
            digits();
        }
        const char* integerEnd = p_;
        bool isFloat = false;
        if (p_ < end_ && *p_ == '.') {
            ++p_;
            if (!digits()) return false;
            isFloat = true;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (!digits()) return false;
            isFloat = true;
        }
        if (isFloat) {
            // Correctly rounded, as the library's strtod, and in every locale.
            double value = 0;
            const auto [at, error] = std::from_chars(start, p_, value);
            if (error != std::errc() || at != p_ || !std::isfinite(value)) return false;
            return sax_.number_float(value, kNoText);
        }
        uint64_t magnitude = 0;
        for (const char* d = negative ? start + 1 : start; d < integerEnd; ++d) {
            const auto digit = static_cast<uint64_t>(*d - '0');
            if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) return false;
            magnitude = magnitude * 10 + digit;
        }
        if (!negative) return sax_.number_unsigned(magnitude);
        constexpr uint64_t kLowest = uint64_t{1} << 63;
        if (magnitude > kLowest) return false;
        return sax_.number_integer(magnitude == kLowest ? std::numeric_limits<int64_t>::min()
                                                        : -static_cast<int64_t>(magnitude));
    }

    // A tape line exactly as CalcHistoryCodec::AppendText writes it (keys in its order, no
    // blanks, strings without escapes), read straight from the text: a long tape is tens of
    // thousands of tokens, and their parse events were most of the restore. Anything else, and
    // any line that does not decode, is left where it is (false) for the events to read, so what
    // this takes is exactly what they would have made of it.
    bool TakeWrittenLine() {
        const char* const start = p_;
        std::shared_ptr<CalcHistory::Item> line = WrittenLine();
        if (!line) {
            p_ = start;
            return false;
        }
        sax_.AddLine(std::move(line));
        return true;
    }

    std::shared_ptr<CalcHistory::Item> WrittenLine() {
        std::string_view opKey;
        if (!Literal("{\"opKey\":\"") || !PlainText(opKey) || !Literal(",\"subitems\":["))
            return nullptr;
        tokens_.clear();
        if (!Literal("]")) {
            do {
                std::shared_ptr<CalcHistory::Subitem> token = WrittenToken();
                if (!token) return nullptr;
                tokens_.push_back(std::move(token));
            } while (Literal(","));
            if (!Literal("]")) return nullptr;
        }
        if (!Literal("}")) return nullptr;
        // The line gets a vector of its exact size; tokens_ keeps its room for the next line.
        return CalcHistoryCodec::MakeLine(
            std::string(opKey),
            std::vector<std::shared_ptr<CalcHistory::Subitem>>(
                std::make_move_iterator(tokens_.begin()), std::make_move_iterator(tokens_.end())));
    }

    std::shared_ptr<CalcHistory::Subitem> WrittenToken() {
        bool hl = false, active = false;
        int64_t len = 0, type = 0;
        std::string_view text, value;
        if (!Literal("{\"Hl\":") || !Bool(hl) || !Literal(",\"Len\":") || !Count(len) ||
            !Literal(",\"SitType\":") || !Count(type) || !Literal(",\"Text\":\"") ||
            !PlainText(text)) {
            return nullptr;
        }
        const bool coded = Literal(",\"Value\":\"");
        if (coded && !PlainText(value)) return nullptr;
        if (!Literal(",\"isActive\":") || !Bool(active) || !Literal("}")) return nullptr;
        std::shared_ptr<CalcHistory::Subitem> token =
            CalcHistoryCodec::MakeToken(std::string(text), active, type, hl, len, std::nullopt);
        // The number is decoded in its place: moving one allocates.
        if (token && coded && !token->Value.emplace().AssignCodedText(value)) return nullptr;
        return token;
    }

    bool Literal(std::string_view text) {
        if (static_cast<size_t>(end_ - p_) < text.size() ||
            std::memcmp(p_, text.data(), text.size()) != 0) {
            return false;
        }
        p_ += text.size();
        return true;
    }

    bool Bool(bool& out) {
        if (Literal("true")) {
            out = true;
        } else if (Literal("false")) {
            out = false;
        } else {
            return false;
        }
        return true;
    }

    // An integer from 0 to 18 digits, as an integer event reads it; no sign, fraction or exponent.
    bool Count(int64_t& out) {
        const char* const first = p_;
        while (p_ < end_ && IsDigit(*p_) && p_ - first < 19) ++p_;
        const auto digits = p_ - first;
        if (digits == 0 || digits > 18 || (*first == '0' && digits > 1)) return false;
        if (p_ < end_ && (IsDigit(*p_) || *p_ == '.' || *p_ == 'e' || *p_ == 'E')) return false;
        int64_t n = 0;
        for (const char* d = first; d < p_; ++d) n = n * 10 + (*d - '0');
        out = n;
        return true;
    }

    // The rest of a string after its opening quote: no escapes or control characters,
    // well-formed UTF-8.
    bool PlainText(std::string_view& out) {
        const char* const start = p_;
        while (p_ < end_) {
            // Eight plain bytes at a time: none is a quote, a backslash, a control or non-ASCII.
            while (end_ - p_ >= 8) {
                uint64_t w;
                std::memcpy(&w, p_, 8);
                if (HasSpecialByte(w)) break;
                p_ += 8;
            }
            if (p_ == end_) break;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                out = std::string_view(start, static_cast<size_t>(p_ - start));
                ++p_;
                return true;
            }
            if (c < 0x20 || c == '\\') return false;
            if (c < 0x80) {
                ++p_;
                continue;
            }
            const size_t n = Utf8::WellFormedLength(std::string_view(p_, end_ - p_), 0);
            if (n == 0) return false;
            p_ += n;
        }
        return false;
    }

    static inline const std::string kNoText;

    const char* p_;
    const char* const end_;
    Sax& sax_;
    std::string text_;                                           // the last string read
    std::vector<std::shared_ptr<CalcHistory::Subitem>> tokens_;  // of the line being read
};

}  // namespace

std::optional<StateText> StateText::Parse(std::string_view text) {
    StateText state;
    Reader reader(state);
    if (!PlainJsonReader::Read(text, reader)) return ParseWithLibrary(text);
    state.Top = reader.TakeTop();
    return state;
}

std::optional<StateText> StateText::ParseWithLibrary(std::string_view text) {
    StateText state;
    Reader reader(state);
    if (!nlohmann::json::sax_parse(text, &reader, nlohmann::json::input_format_t::json,
                                   /*strict=*/true)) {
        return std::nullopt;
    }
    state.Top = reader.TakeTop();
    return state;
}

namespace {

// Top's keys without the closing brace, ready for the history record.
std::string Opening(nlohmann::json top) {
    if (!top.is_object()) top = nlohmann::json::object();
    top.erase(std::string(StateText::kHistoryKey));
    std::string text = top.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text.pop_back();  // the closing brace
    if (text.size() > 1) text += ',';
    text += '"';
    text += StateText::kHistoryKey;
    text += "\":";
    return text;
}

}  // namespace

std::string StateText::Write(nlohmann::json top, const CalcHistory& history) {
    std::string text = Opening(std::move(top));
    CalcHistoryCodec::AppendText(history, text);
    text += '}';
    return text;
}

bool StateText::Write(nlohmann::json top, const CalcHistory& history, const Sink& sink) {
    std::string piece = Opening(std::move(top));
    piece.reserve(kPieceBytes + (64 << 10));
    if (!CalcHistoryCodec::AppendText(history, piece, kPieceBytes, sink)) return false;
    piece += '}';
    return sink(piece);
}

}  // namespace engine

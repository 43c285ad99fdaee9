#include "app/engine/StateText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <system_error>
#include <thread>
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

// Decodes one tape line of the first form straight from the parse events, with the rules of
// CalcHistoryCodec::DecodeFirstFormLine on a document of it: a line needs "opKey" (text) and
// "subitems" (an array of tokens); a token needs "Text", "isActive", "SitType", "Hl", "Len" of
// their kinds and may have "Value" (null or a coded number). Other keys and whatever they hold are
// skipped.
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

// The whole file goes into one document except the tape's lines, the elements of
// top["history"]["history"] (the first form) and top["history"]["lines"] (the compact form): each
// of those is decoded into a line as its events arrive, the first form's with no document at
// all, the compact form's through a small document of the line alone.
class Reader final : public nlohmann::json_sax<nlohmann::json> {
  public:
    explicit Reader(StateText& out) : out_(out) {}

    // Whether the next value is one of the record's lines of the first form.
    bool AtLine() const { return !InLine() && !roles_.empty() && roles_.back() == Role::kLines; }
    // Whether the next value is one of the record's compact lines.
    bool AtCompactLine() const {
        return !InLine() && !roles_.empty() && roles_.back() == Role::kCompactLines;
    }
    // Whether the next value is the record's list of compact lines.
    bool AtCompactList() const {
        return !InLine() && roles_.size() == 2 && roles_.back() == Role::kRecord &&
               key_ == CalcHistoryCodec::kLinesKey;
    }
    // One of the record's lines, read from the text by the caller: the line that its events
    // would have decoded to.
    void AddLine(std::shared_ptr<CalcHistory::Item> line) {
        if (out_.Lines) out_.Lines->lines.push_back(std::move(line));
    }
    void AddCompactLine(std::shared_ptr<CalcHistory::Item> line) {
        if (out_.CompactLines) out_.CompactLines->lines.push_back(std::move(line));
    }

    nlohmann::json TakeTop() { return std::move(top_.Root); }

    bool null() override {
        if (compact_) return CompactValue(nullptr);
        return line_ ? LineScalar({Atom::Kind::kNull}) : Scalar(nullptr);
    }
    bool boolean(bool b) override {
        if (compact_) return CompactValue(b);
        return line_ ? LineScalar({Atom::Kind::kBoolean, b}) : Scalar(b);
    }
    bool number_integer(number_integer_t n) override {
        if (compact_) return CompactValue(n);
        return line_ ? LineScalar({Atom::Kind::kInteger, false, n}) : Scalar(n);
    }
    bool number_unsigned(number_unsigned_t n) override {
        if (compact_) return CompactValue(n);
        if (!line_) return Scalar(n);
        // Integers beyond 64 signed bits are no integers to the record.
        if (n > static_cast<number_unsigned_t>(std::numeric_limits<int64_t>::max()))
            return LineScalar({});
        return LineScalar({Atom::Kind::kInteger, false, static_cast<int64_t>(n)});
    }
    bool number_float(number_float_t n, const string_t&) override {
        if (compact_) return CompactValue(n);
        return line_ ? LineScalar({}) : Scalar(n);
    }
    bool string(string_t& s) override {
        if (compact_) return CompactValue(std::move(s));
        return line_ ? LineScalar({Atom::Kind::kString, false, 0, &s}) : Scalar(std::move(s));
    }
    bool binary(binary_t& b) override {
        if (compact_) return CompactValue(nlohmann::json::binary(std::move(b)));
        return line_ ? LineScalar({}) : Scalar(nlohmann::json::binary(std::move(b)));
    }

    bool start_object(std::size_t) override { return Open(true); }
    bool start_array(std::size_t) override { return Open(false); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }

    bool key(string_t& k) override {
        if (compact_) {
            lineDoc_.Key(k);
            return true;
        }
        if (line_) {
            lineReader_.Key(k);
            return true;
        }
        // A key seen again replaces what came before, in the document and in the lines.
        const Role parent = roles_.back();
        if (parent == Role::kTop && k == StateText::kHistoryKey) {
            out_.Lines.reset();
            out_.CompactLines.reset();
        } else if (parent == Role::kRecord && k == CalcHistoryCodec::kFirstLinesKey) {
            out_.Lines.reset();
        } else if (parent == Role::kRecord && k == CalcHistoryCodec::kLinesKey) {
            out_.CompactLines.reset();
        }
        key_ = k;
        top_.Key(k);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) override {
        return false;
    }

  private:
    enum class Role { kTop, kRecord, kLines, kCompactLines, kOther };

    bool InLine() const { return line_ || compact_; }

    bool LineScalar(const Atom& atom) {
        lineReader_.Scalar(atom);
        return true;
    }

    bool CompactValue(nlohmann::json&& v) {
        lineDoc_.Value(std::move(v));
        return true;
    }

    bool Scalar(nlohmann::json&& v) {
        // A line that is no container does not decode.
        if (!roles_.empty() && roles_.back() == Role::kLines) {
            if (out_.Lines) ++out_.Lines->dropped;
            return true;
        }
        if (!roles_.empty() && roles_.back() == Role::kCompactLines) {
            if (out_.CompactLines) ++out_.CompactLines->dropped;
            return true;
        }
        top_.Value(std::move(v));
        return true;
    }

    // Containers are made only for the document: a line's would be thrown away.
    bool Open(bool isObject) {
        if (++depth_ > StateText::kMaxDepth) return false;
        if (compact_) {
            ++compactDepth_;
            lineDoc_.Open(isObject ? nlohmann::json::object() : nlohmann::json::array());
            return true;
        }
        if (line_) {
            lineReader_.Open(isObject);
            return true;
        }
        const Role parent = roles_.empty() ? Role::kOther : roles_.back();
        if (parent == Role::kLines) {
            line_ = true;
            lineReader_.Begin(isObject);
            return true;
        }
        if (parent == Role::kCompactLines) {
            compact_ = true;
            compactDepth_ = 1;
            lineDoc_ = DocumentBuilder();
            lineDoc_.Open(isObject ? nlohmann::json::object() : nlohmann::json::array());
            return true;
        }
        Role role = Role::kOther;
        if (roles_.empty()) {
            if (isObject) role = Role::kTop;
        } else if (parent == Role::kTop && isObject && key_ == StateText::kHistoryKey) {
            role = Role::kRecord;
        } else if (parent == Role::kRecord && !isObject &&
                   key_ == CalcHistoryCodec::kFirstLinesKey) {
            role = Role::kLines;
            out_.Lines.emplace();
        } else if (parent == Role::kRecord && !isObject && key_ == CalcHistoryCodec::kLinesKey) {
            role = Role::kCompactLines;
            out_.CompactLines.emplace();
        }
        roles_.push_back(role);
        top_.Open(isObject ? nlohmann::json::object() : nlohmann::json::array());
        return true;
    }

    bool Close() {
        --depth_;
        if (compact_) {
            lineDoc_.Close();
            if (--compactDepth_ == 0) {
                compact_ = false;
                if (out_.CompactLines) {
                    if (auto line = CalcHistoryCodec::DecodeLine(lineDoc_.Root)) {
                        out_.CompactLines->lines.push_back(std::move(line));
                    } else {
                        ++out_.CompactLines->dropped;
                    }
                }
            }
            return true;
        }
        if (line_) {
            if (lineReader_.Close()) {
                if (out_.Lines) {
                    if (std::shared_ptr<CalcHistory::Item> line = lineReader_.Take()) {
                        out_.Lines->lines.push_back(std::move(line));
                    } else {
                        ++out_.Lines->dropped;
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
    DocumentBuilder lineDoc_;  // the compact line being read
    bool line_ = false;        // inside one of the first form's lines
    bool compact_ = false;     // inside one of the compact lines
    int compactDepth_ = 0;     // its open containers
    std::vector<Role> roles_;
    std::string key_;
    int depth_ = 0;
};

// A place in a JSON text, and the parts of JSON's grammar every reader of a whole text shares.
class JsonScanner {
  public:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  protected:
    JsonScanner(const char* p, const char* end) : p_(p), end_(end) {}

    void SkipBlanks() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool Word(std::string_view word) {
        if (static_cast<size_t>(end_ - p_) < word.size() ||
            std::string_view(p_, word.size()) != word)
            return false;
        p_ += word.size();
        return true;
    }

    // Past a number in JSON's grammar; `isFloat` when it has a fraction or an exponent.
    bool NumberText(bool& isFloat) {
        if (p_ < end_ && *p_ == '-') ++p_;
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
        isFloat = false;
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
        return true;
    }

    const char* p_;
    const char* end_;
};

// Reads JSON text as the library's parser does, with the same events in the same order, for
// texts whose strings hold no escapes (the state file's have none unless a tape text needs one).
// Several times faster than the library, and with no buffer beyond one string: on a long tape the
// lexer was half of the restore. It gives up (false) on anything else, errors included, and the
// library then reads the text alone; so whatever it accepts, the library reads the same way.
// The tape's lines read straight from the text, exactly as they are written: with no blanks and
// strings without escapes. A line spelled any other way is no line to these readers (null), and
// the parse events read it instead.
class TextCursor : public JsonScanner {
  public:
    // `owner` keeps the text alive: the lines read keep views into it.
    TextCursor(const char* p, const char* end, std::shared_ptr<const void> owner)
        : JsonScanner(p, end), owner_(std::move(owner)) {}

    // Whether any byte of w is below 0x20, '"', '\\' or from 0x80 up.
    static bool HasSpecialByte(uint64_t w) {
        constexpr uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
        auto zeroByte = [](uint64_t x) { return (x - ones) & ~x & highs; };
        const uint64_t below20 = (w - ones * 0x20) & ~w & highs;
        return ((below20 | zeroByte(w ^ (ones * '"')) | zeroByte(w ^ (ones * '\\'))) |
                (w & highs)) != 0;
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

    std::shared_ptr<CalcHistory::Item> CompactLine() {
        std::string_view opKey;
        if (!Literal("[\"") || !PlainText(opKey)) return nullptr;
        parts_.clear();
        while (Literal(",[")) {
            CalcHistoryCodec::TokenParts& part = parts_.emplace_back();
            CalcHistoryCodec::TokenFlags f;
            if (!Count(part.flags) || !CalcHistoryCodec::UnpackFlags(part.flags, f)) return nullptr;
            // A value is read by its decoder alone, which takes nothing but its own letters.
            if (f.hasValue && (!Literal(",\"") || !Quoted(part.value))) return nullptr;
            // An empty text is left out when written.
            if (Literal(",\"") && (!PlainText(part.text) || part.text.empty())) return nullptr;
            if (!Literal("]")) return nullptr;
        }
        if (!Literal("]")) return nullptr;
        return CalcHistoryCodec::MakeLine(opKey, parts_);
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

    // The rest of a string after its opening quote, whatever it holds up to the next quote.
    bool Quoted(std::string_view& out) {
        const void* quote = std::memchr(p_, '"', static_cast<size_t>(end_ - p_));
        if (quote == nullptr) return false;
        const char* const start = p_;
        p_ = static_cast<const char*>(quote);
        out = std::string_view(start, static_cast<size_t>(p_ - start));
        ++p_;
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

    // Compact lines from here on, each keeping its text, up to `stop` (the comma before another
    // line; null: none) or the end of the list. Where they ended (at `stop` or the list's "]");
    // null when a line is no written line or the lines run past `stop`.
    const char* TakeCompactLines(const char* stop,
                                 std::vector<std::shared_ptr<CalcHistory::Item>>& lines) {
        for (;;) {
            const char* const start = p_;
            std::shared_ptr<CalcHistory::Item> line = CompactLine();
            if (!line) return nullptr;
            line->KeepSavedText({owner_, std::string_view(start, static_cast<size_t>(p_ - start))});
            lines.push_back(std::move(line));
            if (p_ == stop || (p_ < end_ && *p_ == ']')) return p_;
            if (p_ >= end_ || *p_ != ',' || (stop != nullptr && p_ > stop)) return nullptr;
            ++p_;
        }
    }

  protected:
    std::shared_ptr<const void> owner_;
    std::vector<std::shared_ptr<CalcHistory::Subitem>> tokens_;  // of the line being read
    std::vector<CalcHistoryCodec::TokenParts> parts_;            // of the compact line being read
};

class PlainJsonReader : private TextCursor {
  public:
    using Sax = Reader;

    static bool Read(const std::shared_ptr<const std::string>& text, Sax& sax) {
        PlainJsonReader reader(*text, text, sax);
        return reader.Document();
    }

  private:
    PlainJsonReader(std::string_view text, std::shared_ptr<const void> owner, Sax& sax)
        : TextCursor(text.data(), text.data() + text.size(), std::move(owner)), sax_(sax) {}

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
            } else if (c == '[' && sax_.AtCompactLine() && TakeCompactLine()) {
                // read whole
            } else if (c == '[' && sax_.AtCompactList() && TakeCompactList()) {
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
        bool isFloat = false;
        if (!NumberText(isFloat)) return false;
        if (isFloat) {
            // Correctly rounded, as the library's strtod, and in every locale.
            double value = 0;
            const auto [at, error] = std::from_chars(start, p_, value);
            if (error != std::errc() || at != p_ || !std::isfinite(value)) return false;
            return sax_.number_float(value, kNoText);
        }
        uint64_t magnitude = 0;
        for (const char* d = negative ? start + 1 : start; d < p_; ++d) {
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

    // A tape line of the first form exactly as it was written (keys in its order, no blanks,
    // strings without escapes), read straight from the text: a long tape is tens of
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

    // A long list of compact lines is read on a few threads at once (most of a long tape's
    // restore is making its lines): each part takes the lines from one place in the text to the
    // next, places found by the text that begins a line (",[\"" cannot occur between a line's
    // tokens). The parts must meet exactly and end with the list, or nothing is taken and the
    // list is read line by line.
    bool TakeCompactList() {
        const char* const first = p_ + 1;
        if (end_ - first < static_cast<std::ptrdiff_t>(kParallelBytes)) return false;
        const size_t parts =
            std::min<size_t>(kMaxParts, std::max(1u, std::thread::hardware_concurrency()));
        if (parts < 2) return false;
        std::vector<const char*> starts = {first};
        const std::string_view rest(first, static_cast<size_t>(end_ - first));
        const size_t share = rest.size() / parts;
        for (size_t k = 1; k < parts; ++k) {
            const size_t from = std::max(k * share, static_cast<size_t>(starts.back() - first) + 1);
            const size_t at = rest.find(",[\"", from);
            if (at == std::string_view::npos) break;
            starts.push_back(first + at + 1);
        }
        struct Part {
            std::vector<std::shared_ptr<CalcHistory::Item>> lines;
            const char* end = nullptr;
        };
        std::vector<Part> read(starts.size());
        auto take = [&](size_t k) {
            TextCursor in(starts[k], end_, owner_);
            read[k].end = in.TakeCompactLines(k + 1 < starts.size() ? starts[k + 1] - 1 : nullptr,
                                              read[k].lines);
        };
        {
            std::vector<std::thread> helpers;
            size_t next = 1;
            try {
                for (; next < starts.size(); ++next) helpers.emplace_back(take, next);
            } catch (const std::system_error&) {
                // Fewer threads to be had: the rest is read here.
            }
            take(0);
            for (size_t k = next; k < starts.size(); ++k) take(k);
            for (std::thread& t : helpers) t.join();
        }
        // Each part must end where the next begins, until one ends the list.
        const char* listEnd = nullptr;
        size_t used = 0;
        for (; used < read.size() && listEnd == nullptr; ++used) {
            const char* end = read[used].end;
            if (end == nullptr) return false;
            if (*end == ']') listEnd = end;
        }
        if (listEnd == nullptr) return false;
        const auto unknown = static_cast<std::size_t>(-1);
        if (!sax_.start_array(unknown)) return false;
        for (size_t k = 0; k < used; ++k)
            for (auto& line : read[k].lines) sax_.AddCompactLine(std::move(line));
        p_ = listEnd + 1;
        return sax_.end_array();
    }

    // A compact tape line exactly as CalcHistoryCodec writes it, read straight from the text, as
    // TakeWrittenLine reads the first form's; the line keeps the text it was read from, which is
    // the text a save would write for it.
    bool TakeCompactLine() {
        const char* const start = p_;
        std::shared_ptr<CalcHistory::Item> line = CompactLine();
        if (!line) {
            p_ = start;
            return false;
        }
        line->KeepSavedText({owner_, std::string_view(start, static_cast<size_t>(p_ - start))});
        sax_.AddCompactLine(std::move(line));
        return true;
    }

    static inline const std::string kNoText;
    // A list of lines shorter than this is read on one thread, and by at most this many.
    static constexpr size_t kParallelBytes = 256 << 10;
    static constexpr size_t kMaxParts = 4;

    Sax& sax_;
    std::string text_;  // the last string read
};

// Finds, in a text that is JSON as far as its grammar goes, the values the readers cannot hold
// (a number beyond the double range, arrays and objects nested deeper than kMaxDepth; either
// fails the whole parse) and leaves each out with the smallest part of the file that a restore
// drops whole: a tape line, a member of the tape's record, a key of the file. The grammar is the
// library's (escapes, surrogate pairs, well-formed UTF-8, a byte order mark at the start), so a
// text this changes is one the library refused for those limits alone.
class UnreadableValues : private JsonScanner {
  public:
    explicit UnreadableValues(std::string_view text)
        : JsonScanner(text.data(), text.data() + text.size()), flushed_(p_) {}

    // The text with each such part replaced by null; nullopt when it is no JSON, holds no such
    // value, or holds one outside any part (a file that is no object).
    std::optional<std::string> Run(int64_t& leftOut) {
        if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
        bool wantKey = false;  // after "{" or a "," in an object
        for (;;) {
            if (wantKey) {
                SkipBlanks();
                const char* const start = p_;
                if (p_ == end_ || *p_ != '"' || !String()) return std::nullopt;
                const Role parent = open_.back().role;
                if (parent == Role::kTop || parent == Role::kRecord) key_ = KeyText(start);
                SkipBlanks();
                if (p_ == end_ || *p_ != ':') return std::nullopt;
                ++p_;
                wantKey = false;
            }
            SkipBlanks();
            if (p_ == end_) return std::nullopt;
            const Role parent = open_.empty() ? Role::kNone : open_.back().role;
            if (parent == Role::kTop || parent == Role::kRecord || parent == Role::kLines) {
                parts_.push_back(
                    {open_.size(), p_, out_.size() + static_cast<size_t>(p_ - flushed_), false});
            }
            const char c = *p_;
            if (c == '{' || c == '[') {
                const bool object = c == '{';
                Role role = Role::kOther;
                if (open_.empty()) {
                    if (object) role = Role::kTop;
                } else if (parent == Role::kTop && object && key_ == StateText::kHistoryKey) {
                    role = Role::kRecord;
                } else if (parent == Role::kRecord && !object &&
                           (key_ == CalcHistoryCodec::kLinesKey ||
                            key_ == CalcHistoryCodec::kFirstLinesKey)) {
                    role = Role::kLines;
                }
                open_.push_back({object, role});
                if (open_.size() > static_cast<size_t>(StateText::kMaxDepth) && !Unreadable())
                    return std::nullopt;
                ++p_;
                SkipBlanks();
                if (p_ < end_ && *p_ == (object ? '}' : ']')) {
                    ++p_;
                    open_.pop_back();
                } else {
                    wantKey = object;
                    continue;
                }
            } else if (!Scalar()) {
                return std::nullopt;
            }
            // After a value: a part that ends here, then a comma or the ends of containers.
            for (;;) {
                if (!parts_.empty() && parts_.back().open == open_.size()) {
                    const Part part = parts_.back();
                    parts_.pop_back();
                    if (part.unreadable) {
                        if (flushed_ < part.start) out_.append(flushed_, part.start);
                        out_.resize(part.out);
                        out_ += "null";
                        flushed_ = p_;
                        ++leftOut;
                    }
                }
                SkipBlanks();
                if (open_.empty()) {
                    if (p_ != end_ || leftOut == 0) return std::nullopt;
                    out_.append(flushed_, end_);
                    return std::move(out_);
                }
                if (p_ == end_) return std::nullopt;
                if (*p_ == ',') {
                    ++p_;
                    wantKey = open_.back().object;
                    break;
                }
                if (*p_ != (open_.back().object ? '}' : ']')) return std::nullopt;
                ++p_;
                open_.pop_back();
            }
        }
    }

  private:
    // What a container is to the restore: the file, the tape's record, its list of lines.
    enum class Role { kNone, kTop, kRecord, kLines, kOther };
    struct Open {
        bool object;
        Role role;
    };
    // A value that a restore drops whole: where it began, in the text and in the output, and
    // whether it holds a value the readers cannot hold.
    struct Part {
        size_t open;  // containers open around it
        const char* start;
        size_t out;
        bool unreadable;
    };

    // Marks the innermost part; false when there is none.
    bool Unreadable() {
        if (parts_.empty()) return false;
        parts_.back().unreadable = true;
        return true;
    }

    bool Scalar() {
        switch (*p_) {
            case '"':
                return String();
            case 't':
                return Word("true");
            case 'f':
                return Word("false");
            case 'n':
                return Word("null");
            default:
                return Number();
        }
    }

    // Four hexadecimal digits of an escape.
    bool Hex4(unsigned& out) {
        if (end_ - p_ < 4) return false;
        out = 0;
        for (int i = 0; i < 4; ++i, ++p_) {
            const char c = *p_;
            unsigned d;
            if (IsDigit(c)) {
                d = static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                d = static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                d = static_cast<unsigned>(c - 'A' + 10);
            } else {
                return false;
            }
            out = out * 16 + d;
        }
        return true;
    }

    // A string from its opening quote.
    bool String() {
        ++p_;
        while (p_ < end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c < 0x20) return false;
            if (c >= 0x80) {
                const size_t n = Utf8::WellFormedLength(std::string_view(p_, end_ - p_), 0);
                if (n == 0) return false;
                p_ += n;
                continue;
            }
            ++p_;
            if (c != '\\') continue;
            if (p_ == end_) return false;
            const char e = *p_++;
            if (std::string_view("\"\\/bfnrt").find(e) != std::string_view::npos) continue;
            unsigned u = 0;
            if (e != 'u' || !Hex4(u) || (u >= 0xDC00 && u <= 0xDFFF)) return false;
            if (u >= 0xD800 && u <= 0xDBFF) {
                // A high surrogate needs its low one.
                unsigned low = 0;
                if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                p_ += 2;
                if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            }
        }
        return false;
    }

    // The key whose string began at `start` and ends before p_, as the parse events give it.
    std::string KeyText(const char* start) const {
        const std::string_view quoted(start, static_cast<size_t>(p_ - start));
        if (quoted.find('\\') == std::string_view::npos)
            return std::string(quoted.substr(1, quoted.size() - 2));
        const nlohmann::json key = nlohmann::json::parse(quoted, nullptr, false);
        return key.is_string() ? key.get<std::string>() : std::string();
    }

    // A number in JSON's grammar; one beyond the double range marks its part.
    bool Number() {
        const char* const start = p_;
        bool isFloat = false;
        if (!NumberText(isFloat)) return false;
        return !Overflows(std::string_view(start, static_cast<size_t>(p_ - start))) || Unreadable();
    }

    // Whether the library reads the number as infinite (integers beyond 64 bits are doubles to
    // it, and one that overflows the double is refused as a float is).
    static bool Overflows(std::string_view number) {
        double value = 0;
        const auto [at, error] =
            std::from_chars(number.data(), number.data() + number.size(), value);
        if (error == std::errc()) return !std::isfinite(value);
        if (error != std::errc::result_out_of_range) return false;
        // Too large or too small: the place of the first significant digit tells which.
        if (number.front() == '-') number.remove_prefix(1);
        const size_t e = number.find_first_of("eE");
        const std::string_view mantissa = number.substr(0, e);
        const size_t point = std::min(mantissa.find('.'), mantissa.size());
        const size_t first = mantissa.find_first_of("123456789");
        if (first == std::string_view::npos) return false;
        int64_t place = first < point ? static_cast<int64_t>(point - first) - 1
                                      : -static_cast<int64_t>(first - point);
        if (e != std::string_view::npos) {
            std::string_view exponent = number.substr(e + 1);
            const bool negative = exponent.front() == '-';
            if (exponent.front() == '-' || exponent.front() == '+') exponent.remove_prefix(1);
            int64_t n = 0;
            for (char d : exponent) n = std::min<int64_t>(n * 10 + (d - '0'), int64_t{1} << 40);
            place += negative ? -n : n;
        }
        return place > 0;
    }

    const char* flushed_;  // the text up to here is in out_
    std::string out_;
    std::vector<Open> open_;
    std::vector<Part> parts_;
    std::string key_;  // the last key of the file or the tape's record
};

}  // namespace

std::optional<StateText> StateText::Parse(std::string_view text) {
    return Parse(std::make_shared<const std::string>(text));
}

std::optional<StateText> StateText::Parse(const std::shared_ptr<const std::string>& text) {
    StateText state;
    Reader reader(state);
    if (!PlainJsonReader::Read(text, reader)) return ParseWithLibrary(*text);
    state.Top = reader.TakeTop();
    return state;
}

std::optional<StateText> StateText::ParseWithLibrary(std::string_view text) {
    auto parse = [](std::string_view json) -> std::optional<StateText> {
        StateText state;
        Reader reader(state);
        if (!nlohmann::json::sax_parse(json, &reader, nlohmann::json::input_format_t::json,
                                       /*strict=*/true)) {
            return std::nullopt;
        }
        state.Top = reader.TakeTop();
        return state;
    };
    if (std::optional<StateText> state = parse(text)) return state;
    // Lines read by the events keep no view into the text.
    int64_t leftOut = 0;
    const std::optional<std::string> readable = WithoutUnreadableValues(text, leftOut);
    if (!readable) return std::nullopt;
    std::optional<StateText> state = parse(*readable);
    if (state) state->LeftOut = leftOut;
    return state;
}

std::optional<std::string> StateText::WithoutUnreadableValues(std::string_view text,
                                                              int64_t& leftOut) {
    leftOut = 0;
    return UnreadableValues(text).Run(leftOut);
}

}  // namespace engine

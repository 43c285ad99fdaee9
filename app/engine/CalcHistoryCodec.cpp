#include "app/engine/CalcHistoryCodec.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <nlohmann/json.hpp>

#include "app/engine/Operations.h"
#include "app/engine/StateRecord.h"
#include "app/engine/Utf8.h"

namespace engine {

namespace {

using Item = CalcHistory::Item;
using Subitem = CalcHistory::Subitem;
using SubitemType = CalcHistory::SubitemType;
using Lines = CalcHistory::Lines;

constexpr std::string_view kSeparatorKey = "---";

// Token flags: the type in the low three bits, then one bit each, then Len.
constexpr int64_t kHlFlag = 8;
constexpr int64_t kActiveFlag = 16;
constexpr int64_t kValueFlag = 32;
constexpr int kLenShift = 6;

// A pending operator: none, or a binary table key (which includes "=", "(" and ")").
bool IsValidPendingKey(const std::string& key) {
    if (key.empty()) return true;
    const Operations::Entry* entry = Operations::Find(key);
    return entry != nullptr && entry->type == Operations::Arity::kBinary;
}

// A line's operator column: what can be pending, or the separator.
bool IsValidLineKey(const std::string& key) {
    return key == kSeparatorKey || IsValidPendingKey(key);
}

// "Value" may be missing or null (no value); anything else must decode.
bool ReadOptionalNumber(const nlohmann::json& obj, const char* key,
                        std::optional<num::BigFloat>& out) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) {
        out.reset();
        return true;
    }
    out = num::BigFloat::FromJson(*it);
    return out.has_value();
}

// A token of the first form.
std::shared_ptr<CalcHistory::Subitem> DecodeFirstFormToken(const nlohmann::json& j) {
    if (!j.is_object()) return nullptr;
    std::string text;
    bool active = false;
    int64_t type = 0;
    bool hl = false;
    int64_t len = 0;
    std::optional<num::BigFloat> value;
    if (!StateRecord::ReadString(j, "Text", text) ||
        !StateRecord::ReadBool(j, "isActive", active) ||
        !StateRecord::ReadInt(j, "SitType", type) || !StateRecord::ReadBool(j, "Hl", hl) ||
        !StateRecord::ReadInt(j, "Len", len) || !ReadOptionalNumber(j, "Value", value)) {
        return nullptr;
    }
    return CalcHistoryCodec::MakeToken(std::move(text), active, type, hl, len, std::move(value));
}

// A token of the compact form: [flags], [flags, value], [flags, text] or [flags, value, text].
std::shared_ptr<CalcHistory::Subitem> DecodeToken(const nlohmann::json& j) {
    if (!j.is_array() || j.empty() || j.size() > 3) return nullptr;
    std::optional<int64_t> flags = StateRecord::Int(j[0]);
    CalcHistoryCodec::TokenFlags f;
    if (!flags || !CalcHistoryCodec::UnpackFlags(*flags, f)) return nullptr;
    size_t at = 1;
    std::optional<num::BigFloat> value;
    if (f.hasValue) {
        if (j.size() <= at || !j[at].is_string()) return nullptr;
        value.emplace();
        if (!value->AssignHexCodedText(j[at].get_ref<const std::string&>())) return nullptr;
        ++at;
    }
    std::string text;
    if (j.size() > at) {
        if (!j[at].is_string()) return nullptr;
        text = j[at].get<std::string>();
        ++at;
    }
    if (at != j.size()) return nullptr;
    return CalcHistoryCodec::MakeToken(std::move(text), f.active, f.type, f.hl, f.len,
                                       std::move(value));
}

}  // namespace

bool CalcHistoryCodec::UnpackFlags(int64_t flags, TokenFlags& out) {
    if (flags < 0) return false;
    out.type = flags & 7;
    out.hl = (flags & kHlFlag) != 0;
    out.active = (flags & kActiveFlag) != 0;
    out.hasValue = (flags & kValueFlag) != 0;
    out.len = flags >> kLenShift;
    return true;
}

std::shared_ptr<CalcHistory::Subitem> CalcHistoryCodec::MakeToken(
    std::string text, bool active, int64_t type, bool hl, int64_t len,
    std::optional<num::BigFloat>&& value) {
    if (type < 0 || type > 4) return nullptr;
    auto token = std::make_shared<Subitem>(std::move(text), static_cast<SubitemType>(type), len, hl,
                                           std::nullopt);
    // Moved once, straight into place: each move of a number allocates, and a long tape's
    // restore reads tens of thousands.
    if (value) token->Value.emplace(std::move(*value));
    token->isActive = active;
    return token;
}

// Every token's Len must stay inside its line, or wrapping and bracket results would index past
// the end.
std::shared_ptr<CalcHistory::Item> CalcHistoryCodec::MakeLine(
    std::string opKey, std::vector<std::shared_ptr<CalcHistory::Subitem>> tokens) {
    if (!IsValidLineKey(opKey)) return nullptr;
    const int64_t n = static_cast<int64_t>(tokens.size());
    for (int64_t pos = 0; pos < n; ++pos) {
        const int64_t len = tokens[static_cast<size_t>(pos)]->Len;
        if (len < 0 || len >= n - pos) return nullptr;
    }
    auto line = std::make_shared<Item>(std::move(opKey));
    line->Subitems = std::move(tokens);
    return line;
}

std::shared_ptr<CalcHistory::Item> CalcHistoryCodec::MakeLine(
    std::string_view opKey, const std::vector<TokenParts>& parts) {
    const size_t n = parts.size();
    std::shared_ptr<Subitem[]> block = n > 0 ? std::make_shared<Subitem[]>(n) : nullptr;
    std::vector<std::shared_ptr<Subitem>> tokens;
    tokens.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        TokenFlags f;
        if (!UnpackFlags(parts[i].flags, f) || f.type > 4) return nullptr;
        Subitem& token = block[i];
        token.Text.assign(parts[i].text);
        token.SitType = static_cast<SubitemType>(f.type);
        token.Hl = f.hl;
        token.Len = f.len;
        token.isActive = f.active;
        // The number is decoded in its place: moving one allocates.
        if (f.hasValue && !token.Value.emplace().AssignHexCodedText(parts[i].value)) return nullptr;
        tokens.emplace_back(block, &token);
    }
    return MakeLine(std::string(opKey), std::move(tokens));
}

std::shared_ptr<CalcHistory::Item> CalcHistoryCodec::DecodeLine(const nlohmann::json& j) {
    if (!j.is_array() || j.empty() || !j[0].is_string()) return nullptr;
    std::vector<std::shared_ptr<Subitem>> tokens;
    tokens.reserve(j.size() - 1);
    for (size_t i = 1; i < j.size(); ++i) {
        std::shared_ptr<Subitem> token = DecodeToken(j[i]);
        if (!token) return nullptr;
        tokens.push_back(std::move(token));
    }
    return MakeLine(j[0].get<std::string>(), std::move(tokens));
}

std::shared_ptr<CalcHistory::Item> CalcHistoryCodec::DecodeFirstFormLine(const nlohmann::json& j) {
    if (!j.is_object()) return nullptr;
    std::string opKey;
    if (!StateRecord::ReadString(j, "opKey", opKey)) return nullptr;
    auto subitems = j.find("subitems");
    if (subitems == j.end() || !subitems->is_array()) return nullptr;
    std::vector<std::shared_ptr<Subitem>> tokens;
    tokens.reserve(subitems->size());
    for (const nlohmann::json& t : *subitems) {
        std::shared_ptr<Subitem> token = DecodeFirstFormToken(t);
        if (!token) return nullptr;
        tokens.push_back(std::move(token));
    }
    return MakeLine(std::move(opKey), std::move(tokens));
}

namespace {

// Open-bracket positions must name "(" tokens of the last line, innermost last.
bool BracketsFit(const std::vector<int64_t>& stack,
                 const std::deque<std::shared_ptr<CalcHistory::Item>>& lines) {
    if (stack.empty()) return true;
    if (lines.empty()) return false;
    const auto& tokens = lines.back()->Subitems;
    int64_t previous = -1;
    for (int64_t p : stack) {
        if (p <= previous || p >= static_cast<int64_t>(tokens.size())) return false;
        const CalcHistory::Subitem& token = *tokens[static_cast<size_t>(p)];
        if (token.SitType != CalcHistory::SubitemType::kBracket || token.Text != "(") return false;
        previous = p;
    }
    return true;
}

int64_t Flags(const CalcHistory::Subitem& token) {
    return static_cast<int64_t>(token.SitType) | (token.Hl ? kHlFlag : 0) |
           (token.isActive ? kActiveFlag : 0) | (token.Value ? kValueFlag : 0) |
           (token.Len << kLenShift);
}

nlohmann::json EncodeLine(const CalcHistory::Item& line) {
    nlohmann::json l = nlohmann::json::array();
    l.push_back(line.OpKey);
    for (const auto& token : line.Subitems) {
        nlohmann::json t = nlohmann::json::array();
        t.push_back(Flags(*token));
        if (token->Value) t.push_back(token->Value->HexCodedText());
        if (!token->Text.empty()) t.push_back(token->Text);
        l.push_back(std::move(t));
    }
    return l;
}

// Compact text as a document's dump writes it (invalid UTF-8 replaced), whatever the caller.
void AppendDump(std::string& out, const nlohmann::json& value) {
    out += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Whether a dump copies the text unchanged between its quotes: well-formed UTF-8 without control
// characters, quotes or backslashes (digits, operator keys and symbols).
bool IsPlainString(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        const size_t n = c < 0x80 ? 1 : Utf8::WellFormedLength(text, at);
        if (n == 0 || c < 0x20 || c == '"' || c == '\\') return false;
        at += n;
    }
    return true;
}

void AppendBool(std::string& out, bool b) {
    out.append(b ? std::string_view("true") : std::string_view("false"));
}

// Gathers a line's short pieces into a buffer and appends them to the text at once.
class LineWriter {
  public:
    explicit LineWriter(std::string& out) : out_(out) {}
    ~LineWriter() { Flush(); }
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    // A literal: copied by a few moves, as its length is known here.
    template <size_t N>
    void Put(const char (&literal)[N]) {
        std::memcpy(Room(N - 1), literal, N - 1);
        used_ += N - 1;
    }
    void Put(std::string_view piece) {
        if (piece.size() > kSize) {
            Flush();
            out_.append(piece);
            return;
        }
        std::memcpy(Room(piece.size()), piece.data(), piece.size());
        used_ += piece.size();
    }
    void PutInt(int64_t n) {
        char* at = Room(24);
        used_ += static_cast<size_t>(std::to_chars(at, at + 24, n).ptr - at);
    }
    // A JSON string exactly as a dump writes it: a plain text as it is, anything else through
    // the library's escaping.
    void PutString(const std::string& text) {
        if (!IsPlainString(text)) {
            Flush();
            AppendDump(out_, nlohmann::json(text));
            return;
        }
        Put("\"");
        Put(text);
        Put("\"");
    }
    void PutHexCoded(const num::BigFloat& value) {
        char* at = Room(kNumberChars);
        if (char* end = value.ToHexCodedChars(at, at + kNumberChars)) {
            used_ += static_cast<size_t>(end - at);
        } else {
            Flush();
            value.AppendHexCodedText(out_);
        }
    }

  private:
    static constexpr size_t kSize = 1024;
    // A number of the calculator's precision and exponent range fits with room to spare.
    static constexpr size_t kNumberChars = 160;

    // Where `n` (at most kSize) more bytes go.
    char* Room(size_t n) {
        if (n > kSize - used_) Flush();
        return buffer_ + used_;
    }
    void Flush() {
        out_.append(buffer_, used_);
        used_ = 0;
    }

    std::string& out_;
    char buffer_[kSize];
    size_t used_ = 0;
};

void AppendLine(std::string& text, const CalcHistory::Item& line) {
    LineWriter out(text);
    out.Put("[");
    out.PutString(line.OpKey);
    for (const auto& token : line.Subitems) {
        out.Put(",[");
        out.PutInt(Flags(*token));
        if (token->Value) {
            out.Put(",\"");
            out.PutHexCoded(*token->Value);  // plain ASCII
            out.Put("\"");
        }
        if (!token->Text.empty()) {
            out.Put(",");
            out.PutString(token->Text);
        }
        out.Put("]");
    }
    out.Put("]");
}

nlohmann::json SavedPending(const CalcHistory::LastOpItem& entry) {
    nlohmann::json pending = nlohmann::json::object();
    if (entry.Value) pending["Value"] = entry.Value->ToJson();
    pending["Unaries"] = entry.Unaries.ToJson();
    pending["OpKey"] = entry.OpKey;
    pending["Priority"] = entry.Priority;
    pending["ResultWasCleared"] = entry.ResultWasCleared;
    return pending;
}

nlohmann::json SavedBrackets(const CalcHistory::BracketStack& stack) {
    nlohmann::json brackets = nlohmann::json::object();
    brackets["Stack"] = stack.Stack;
    return brackets;
}

// A record's list of lines decoded one by one from a document; nullopt when it is no array.
std::optional<CalcHistoryCodec::ReadLines> DecodeLines(
    const nlohmann::json& lines, std::shared_ptr<Item> (*decode)(const nlohmann::json&)) {
    if (!lines.is_array()) return std::nullopt;
    CalcHistoryCodec::ReadLines read;
    for (const nlohmann::json& l : lines) {
        if (std::shared_ptr<Item> line = decode(l)) {
            read.lines.push_back(std::move(line));
        } else {
            ++read.dropped;
        }
    }
    return read;
}

// A flag of the record: missing leaves it (damage when `required`), anything but a boolean is
// damage.
bool ReadFlag(const nlohmann::json& record, const char* key, bool& out, bool required) {
    auto it = record.find(key);
    if (it == record.end()) return !required;
    if (!it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}

}  // namespace

bool CalcHistoryCodec::IsFirstForm(const nlohmann::json& record) {
    return record.is_object() && !StateRecord::Has(record, kFormatKey) &&
           !StateRecord::Has(record, kLinesKey);
}

std::string CalcHistoryCodec::TextBeforeLines(const CalcHistory& history) {
    std::string out = "{\"bracketHistory\":";
    AppendDump(out, SavedBrackets(history.BracketHistory));
    out += ",\"format\":";
    out += std::to_string(kFormat);
    out += ",\"justRepeated\":";
    AppendBool(out, history.justRepeated);
    out += ",\"lastOp\":";
    AppendDump(out, SavedPending(history.LastOp));
    out += ",\"lastWasEndbracket\":";
    AppendBool(out, history.lastWasEndbracket);
    out += ",\"lastWasFinal\":";
    AppendBool(out, history.lastWasFinal);
    out += ",\"lines\":[";
    return out;
}

CalcHistory::SavedText CalcHistoryCodec::LineText(const CalcHistory::Item& line) {
    if (const CalcHistory::SavedText& kept = line.Saved()) return kept;
    auto text = std::make_shared<std::string>();
    AppendLine(*text, line);
    CalcHistory::SavedText saved{text, *text};
    line.KeepSavedText(saved);
    return saved;
}

void CalcHistoryCodec::AppendText(const CalcHistory& history, std::string& out) {
    out += TextBeforeLines(history);
    bool first = true;
    for (const auto& line : history.History) {
        if (!first) out += ',';
        first = false;
        out += LineText(*line).text;
    }
    out += "]}";
}

void CalcHistoryCodec::Save(const CalcHistory& history, nlohmann::json& top, std::string_view key) {
    nlohmann::json out = nlohmann::json::object();
    out["lastWasFinal"] = history.lastWasFinal;
    out["lastWasEndbracket"] = history.lastWasEndbracket;
    out["justRepeated"] = history.justRepeated;
    out[std::string(kFormatKey)] = kFormat;
    nlohmann::json lines = nlohmann::json::array();
    for (const auto& line : history.History) lines.push_back(EncodeLine(*line));
    out[std::string(kLinesKey)] = std::move(lines);
    out["bracketHistory"] = SavedBrackets(history.BracketHistory);
    out["lastOp"] = SavedPending(history.LastOp);
    top[std::string(key)] = std::move(out);
}

StateDamage CalcHistoryCodec::Restore(CalcHistory& history, const nlohmann::json& top,
                                      std::string_view key) {
    StateDamage damage;
    if (!top.is_object()) return damage;
    auto it = top.find(key);
    if (it == top.end()) return damage;
    if (!it->is_object()) {
        damage.tape = true;
        return damage;
    }
    const nlohmann::json& record = *it;
    std::optional<ReadLines> firstForm, compact;
    if (auto l = record.find(kFirstLinesKey); l != record.end())
        firstForm = DecodeLines(*l, &DecodeFirstFormLine);
    if (auto l = record.find(kLinesKey); l != record.end()) compact = DecodeLines(*l, &DecodeLine);
    return Restore(history, record, std::move(firstForm), std::move(compact));
}

StateDamage CalcHistoryCodec::Restore(CalcHistory& history, const nlohmann::json& in,
                                      std::optional<ReadLines> firstForm,
                                      std::optional<ReadLines> compact) {
    StateDamage damage;
    if (!in.is_object()) return damage;
    // The format names the lines; one this code does not know leaves the tape as it is. A record
    // without one is of the first form unless it holds compact lines, and a format that is no
    // integer is read as the compact form unless the record holds only the first form's lines:
    // either way its lines are kept, and the record, not as written, is damage.
    const auto f = in.find(kFormatKey);
    const std::optional<int64_t> format = f == in.end() ? std::nullopt : StateRecord::Int(*f);
    bool compactForm = false;
    if (format) {
        compactForm = *format == kFormat;
        if (!compactForm) damage.tape = true;
    } else {
        compactForm = StateRecord::Has(in, kLinesKey) ||
                      (f != in.end() && !StateRecord::Has(in, kFirstLinesKey));
        if (f != in.end() || compactForm) damage.other = true;
    }
    std::optional<ReadLines> lines;
    std::string_view linesKey;
    if (compactForm) {
        lines = std::move(compact);
        linesKey = kLinesKey;
    } else if (!damage.tape) {
        lines = std::move(firstForm);
        linesKey = kFirstLinesKey;
    }
    // A list of lines that is no list, or none where this code always writes one: each member of
    // the compact form is written every time, so a missing one is damage like a malformed one.
    if (!lines && !linesKey.empty() && (compactForm || in.find(linesKey) != in.end()))
        damage.tape = true;
    if (!ReadFlag(in, "lastWasFinal", history.lastWasFinal, compactForm) ||
        !ReadFlag(in, "lastWasEndbracket", history.lastWasEndbracket, compactForm) ||
        !ReadFlag(in, "justRepeated", history.justRepeated, compactForm)) {
        damage.pending = true;
    }
    if (compactForm && (!StateRecord::Has(in, "bracketHistory") || !StateRecord::Has(in, "lastOp")))
        damage.pending = true;
    if (lines) {
        history.History = std::move(lines->lines);
        damage.droppedLines = lines->dropped;
    }

    // Bracket positions are checked against the lines in effect after the "history" key.
    std::vector<int64_t> brackets = history.BracketHistory.Stack;
    if (auto b = in.find("bracketHistory"); b != in.end()) {
        auto stack = b->is_object() ? b->find("Stack") : b->end();
        if (b->is_object() && stack != b->end() && stack->is_array() &&
            std::all_of(stack->begin(), stack->end(),
                        [](const nlohmann::json& p) { return p.is_number_integer(); })) {
            std::vector<int64_t> decoded = stack->get<std::vector<int64_t>>();
            if (BracketsFit(decoded, history.History)) {
                brackets = std::move(decoded);
            } else if (damage.droppedLines == 0 && !damage.tape) {
                // (Else their line may be the one left out.)
                damage.pending = true;
            }
        } else {
            damage.pending = true;
        }
    }
    // Kept positions that no longer fit the restored lines cannot be used either.
    history.BracketHistory.Stack =
        BracketsFit(brackets, history.History) ? std::move(brackets) : std::vector<int64_t>{};

    if (auto p = in.find("lastOp"); p != in.end()) {
        CalcHistory::LastOpItem decoded;
        std::optional<UnaryOpStack> unaries;
        if (p->is_object()) {
            if (auto u = p->find("Unaries"); u != p->end()) unaries = UnaryOpStack::FromJson(*u);
        }
        if (p->is_object() && ReadOptionalNumber(*p, "Value", decoded.Value) && unaries &&
            StateRecord::ReadString(*p, "OpKey", decoded.OpKey) &&
            IsValidPendingKey(decoded.OpKey) &&
            StateRecord::ReadInt(*p, "Priority", decoded.Priority) &&
            StateRecord::ReadBool(*p, "ResultWasCleared", decoded.ResultWasCleared)) {
            decoded.Unaries = std::move(*unaries);
            history.LastOp = std::move(decoded);
        } else {
            damage.pending = true;
        }
    }
    // With lines left out, the line the next entry would continue may be gone: it starts one of
    // its own.
    if (damage.droppedLines > 0) {
        history.lastWasFinal = true;
        history.lastWasEndbracket = false;
        history.justRepeated = false;
        history.BracketHistory.Stack.clear();
    }
    history.AdoptRestoredLines();
    return damage;
}

}  // namespace engine

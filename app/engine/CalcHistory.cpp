#include "app/engine/CalcHistory.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>
#include <nlohmann/json.hpp>

#include "app/engine/CalcDispNumber.h"
#include "app/engine/CalcDisplay.h"
#include "app/engine/Exporter.h"
#include "app/engine/HistoryItemVisualizer.h"
#include "app/engine/Operations.h"
#include "app/engine/StateRecord.h"
#include "app/engine/Utf8.h"

namespace engine {

namespace {

constexpr std::string_view kSeparatorKey = "---";
constexpr std::string_view kEqualsKey = "=";
// Tape numbers always get 12 characters, whatever the display's own budget.
constexpr int kTapeBudget = 12;

// A pending operator: none, or a binary table key (which includes "=", "(" and ")").
bool IsValidPendingKey(const std::string& key) {
    if (key.empty()) return true;
    const Operations::Entry* entry = Operations::Find(key);
    return entry != nullptr && entry->type == Operations::Arity::binary;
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

std::shared_ptr<CalcHistory::Subitem> DecodeToken(const nlohmann::json& j) {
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
    return CalcHistory::MakeSavedToken(std::move(text), active, type, hl, len, std::move(value));
}

}  // namespace

std::shared_ptr<CalcHistory::Subitem> CalcHistory::MakeSavedToken(
    std::string text, bool active, int64_t type, bool hl, int64_t len,
    std::optional<num::BigFloat>&& value) {
    if (type < 0 || type > 4) return nullptr;
    auto token = std::make_shared<Subitem>(std::move(text), static_cast<SubitemType>(type), len,
                                           hl, std::nullopt);
    // Moved once, straight into place: each move of a number allocates, and a long tape's
    // restore reads tens of thousands.
    if (value) token->Value.emplace(std::move(*value));
    token->isActive = active;
    return token;
}

// Every token's Len must stay inside its line, or wrapping and bracket results would index past
// the end.
std::shared_ptr<CalcHistory::Item> CalcHistory::MakeSavedLine(
    std::string opKey, std::vector<std::shared_ptr<Subitem>> tokens) {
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

std::shared_ptr<CalcHistory::Item> CalcHistory::DecodeLine(const nlohmann::json& j) {
    if (!j.is_object()) return nullptr;
    std::string opKey;
    if (!StateRecord::ReadString(j, "opKey", opKey)) return nullptr;
    auto subitems = j.find("subitems");
    if (subitems == j.end() || !subitems->is_array()) return nullptr;
    std::vector<std::shared_ptr<Subitem>> tokens;
    tokens.reserve(subitems->size());
    for (const nlohmann::json& t : *subitems) {
        std::shared_ptr<Subitem> token = DecodeToken(t);
        if (!token) return nullptr;
        tokens.push_back(std::move(token));
    }
    return MakeSavedLine(std::move(opKey), std::move(tokens));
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
        if (token.SitType != CalcHistory::SubitemType::bracket || token.Text != "(") return false;
        previous = p;
    }
    return true;
}

nlohmann::json EncodeToken(const CalcHistory::Subitem& token) {
    nlohmann::json j = nlohmann::json::object();
    j["Text"] = token.Text;
    j["isActive"] = token.isActive;
    j["SitType"] = static_cast<int>(token.SitType);
    j["Hl"] = token.Hl;
    j["Len"] = token.Len;
    if (token.Value) j["Value"] = token.Value->ToJson();
    return j;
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

// Gathers a line's many short pieces (a long tape writes hundreds of thousands) and appends
// them to the text a few hundred bytes at a time: one append per piece was most of a save.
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
    void PutCoded(const num::BigFloat& value) {
        char* at = Room(num::BigFloat::kCodedChars);
        if (char* end = value.ToCodedChars(at, at + num::BigFloat::kCodedChars)) {
            used_ += static_cast<size_t>(end - at);
        } else {
            Flush();
            value.AppendCodedText(out_);
        }
    }

  private:
    static constexpr size_t kSize = 1024;
    static_assert(num::BigFloat::kCodedChars <= kSize);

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

// Keys in the order a document's dump sorts them.
void PutToken(LineWriter& out, const CalcHistory::Subitem& token) {
    if (token.Hl) {
        out.Put("{\"Hl\":true,\"Len\":");
    } else {
        out.Put("{\"Hl\":false,\"Len\":");
    }
    out.PutInt(token.Len);
    out.Put(",\"SitType\":");
    out.PutInt(static_cast<int>(token.SitType));
    out.Put(",\"Text\":");
    out.PutString(token.Text);
    if (token.Value) {
        out.Put(",\"Value\":\"");
        out.PutCoded(*token.Value);  // plain ASCII
        out.Put("\"");
    }
    if (token.isActive) {
        out.Put(",\"isActive\":true}");
    } else {
        out.Put(",\"isActive\":false}");
    }
}

}  // namespace

// Formats the tape's numbers with the display's rounding settings; one per walk.
class CalcHistory::TokenFormatter {
  public:
    explicit TokenFormatter(const CalcDisplay& display)
        : number_(ErrorNumber(), display.RoundDecimals, display.RoundType, display.FixedDecimals) {}

    std::string Text(const Subitem& token) {
        if (token.SitType != SubitemType::number) return token.Text;
        number_.SetNumber(token.Value ? *token.Value : ErrorNumber());
        return number_.Text(kTapeBudget);
    }

  private:
    CalcDispNumber number_;
};

// ---- tokens and lines ----

CalcHistory::Subitem::Subitem(std::string text, SubitemType type, int64_t len, bool hl,
                              std::optional<num::BigFloat> value)
    : Text(std::move(text)),
      isActive(value.has_value()),
      SitType(type),
      Hl(hl),
      Len(len),
      Value(std::move(value)) {}

CalcHistory::Subitem::Subitem(const num::BigFloat& value)
    : isActive(true), SitType(SubitemType::number), Hl(false), Len(0), Value(value) {}

void CalcHistory::Item::BuildLabels() {
    if (!Visualizer) return;
    for (size_t i = 0; i < Subitems.size(); ++i) {
        Visualizer->InsertSubitem(Subitems[i], static_cast<int64_t>(i), false);
    }
}

void CalcHistory::Item::InsertSubitem(std::shared_ptr<Subitem> token, int64_t index) {
    const int64_t n = static_cast<int64_t>(Subitems.size());
    if (index == -1 || index == n) {
        Subitems.push_back(token);
    } else {
        index = std::clamp<int64_t>(index, 0, n);
        Subitems.insert(Subitems.begin() + index, token);
    }
    if (Visualizer) Visualizer->InsertSubitem(token, index, true);
}

void CalcHistory::Item::RemoveSubitems(int64_t start, int64_t count) {
    const int64_t n = static_cast<int64_t>(Subitems.size());
    int64_t last = count == -1 ? n - 1 : start + count;
    last = std::min(last, n - 1);
    start = std::max<int64_t>(start, 0);
    for (int64_t p = last; p >= start; --p) {
        Subitems.erase(Subitems.begin() + p);
        if (Visualizer) Visualizer->RemoveSubitem(p);
    }
}

std::pair<int64_t, int64_t> CalcHistory::Item::WrapSubitems(
    int64_t index, int64_t count, const std::string& prefix, const std::string& suffix,
    const std::optional<num::BigFloat>& value) {
    std::string pre = prefix;
    std::string post = suffix;
    // "log₁₀(" and ")" around a bracket group read as "log₁₀" followed by the group.
    if (index >= 0 && index < static_cast<int64_t>(Subitems.size()) &&
        Subitems[static_cast<size_t>(index)]->Text == "(") {
        if (!pre.empty() && pre.back() == '(') pre.pop_back();
        if (!post.empty() && post.front() == ')') post.erase(0, 1);
    }
    int64_t end = index + count;
    if (!post.empty()) {
        end += 1;
        InsertSubitem(std::make_shared<Subitem>(post, SubitemType::unary, 0, false, std::nullopt),
                      end);
    }
    if (!pre.empty()) {
        InsertSubitem(
            std::make_shared<Subitem>(pre, SubitemType::unary, end - index + 1, false, value),
            index);
        end += 1;
    }
    return {index, end - index};
}

void CalcHistory::LastOpItem::Reset() {
    OpKey.clear();
    Value.reset();
    Priority = 0;
    ResultWasCleared = false;
    Unaries.Stack.clear();
}

// ---- internal steps ----

void CalcHistory::NotifyDisplay() {
    if (DispAddVisualizer) DispAddVisualizer(LastOp);
}

void CalcHistory::FinishIfFinal() {
    if (LastOp.OpKey != kEqualsKey) return;
    CommitResult();
    NotifyDisplay();
}

void CalcHistory::CommitResult() {
    const std::optional<num::BigFloat> result = LastOp.Value;
    CommitNumber(result);
}

void CalcHistory::CommitNumber(const std::optional<num::BigFloat>& v) {
    // With unary functions recorded, the operand they started from stays.
    if (LastOp.Unaries.Stack.empty()) LastOp.Value = v;
    AppendLastOp(LastOp);
    LastOp.Reset();
}

void CalcHistory::AppendLastOp(const LastOpItem& e) {
    std::shared_ptr<Item> line = History.empty() ? nullptr : History.back();

    // Closed group: unary functions applied after ")" wrap the group; its value is not written.
    if (lastWasEndbracket) {
        if (BracketHistory.Stack.empty() || !line) return;
        const int64_t i = BracketHistory.Stack.back();
        BracketHistory.Stack.pop_back();
        if (i >= 0 && i < static_cast<int64_t>(line->Subitems.size())) {
            e.Unaries.WrapItem(*line, i, line->Subitems[static_cast<size_t>(i)]->Len);
        }
        return;
    }

    bool newLine = false;
    if (e.OpKey == kSeparatorKey) {
        line = std::make_shared<Item>(std::string(kSeparatorKey));
        AddItem(line);
        newLine = true;
    } else if (e.Priority != 0) {
        if (lastWasFinal) {
            line = std::make_shared<Item>();
            AddItem(line);
            newLine = true;
        }
        if (!e.OpKey.empty() && line) {
            const Operations::Entry* entry = Operations::Find(e.OpKey);
            const bool bracket = e.OpKey == "(" || e.OpKey == ")";
            line->InsertSubitem(std::make_shared<Subitem>(
                                    entry != nullptr ? entry->symbol.value_or("") : std::string(),
                                    bracket ? SubitemType::bracket : SubitemType::binary, 0,
                                    entry != nullptr && entry->hl, std::nullopt),
                                -1);
            if (e.OpKey == "(") {
                BracketHistory.Stack.push_back(static_cast<int64_t>(line->Subitems.size()) - 1);
            }
        }
    } else {
        line = std::make_shared<Item>(e.OpKey);
        AddItem(line);
        newLine = true;
    }

    if (e.Value && line) {
        line->InsertSubitem(std::make_shared<Subitem>(*e.Value), -1);
        e.Unaries.WrapItem(*line, static_cast<int64_t>(line->Subitems.size()) - 1, 0);
    }
    TrimToLimit(newLine);
}

void CalcHistory::AddItem(std::shared_ptr<Item> line) {
    History.push_back(line);
    if (TapeAddVisualizer) TapeAddVisualizer(line, true);
}

void CalcHistory::DropOldest(int64_t count) {
    const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(History.size()));
    if (n > 0) History.erase(History.begin(), History.begin() + n);
}

void CalcHistory::TrimToLimit(bool newLine) {
    if (!newLine) return;
    ++ZeroLevelCount;
    DropOverLimit();
}

void CalcHistory::DropOverLimit() {
    if (ZeroLevelLimit <= 0 || ZeroLevelCount <= ZeroLevelLimit) return;
    const int64_t excess = ZeroLevelCount - ZeroLevelLimit;
    ZeroLevelCount = ZeroLevelLimit;
    DropOldest(excess);
    if (TapeRemoveVisualizer) TapeRemoveVisualizer(0, excess);
}

void CalcHistory::SetBracketResult(const num::BigFloat& v) {
    if (History.empty() || BracketHistory.Stack.empty()) return;
    Item& line = *History.back();
    const int64_t i = BracketHistory.Stack.back();
    const int64_t n = static_cast<int64_t>(line.Subitems.size());
    if (i < 0 || i >= n) return;
    Subitem& token = *line.Subitems[static_cast<size_t>(i)];
    token.Len = n - i - 1;
    token.isActive = true;
    token.Value = v;
    if (line.Visualizer) line.Visualizer->UpdateSubitem(i);
}

// ---- events ----

void CalcHistory::AddBinaryOp(const num::BigFloat& value, const num::BigFloat& result,
                              std::string_view op, int64_t priority) {
    if (op == kEqualsKey) {
        AddEquals(value, result);
        return;
    }
    if (op == "(") {
        AddOpenBracket();
        return;
    }
    if (op == ")") {
        AddCloseBracket(value, result);
        return;
    }
    if (LastOp.OpKey == kEqualsKey) CommitResult();
    CommitNumber(value);
    LastOp.OpKey = std::string(op);
    LastOp.Priority = priority > 10 ? 1 : 0;
    NotifyDisplay();
    lastWasFinal = false;
    lastWasEndbracket = false;
}

void CalcHistory::AddEquals(const num::BigFloat& value, const num::BigFloat& result) {
    if (lastWasFinal) {
        // Nothing pending: the shown value becomes a line of its own.
        LastOp.OpKey.clear();
        LastOp.Priority = 0;
        CommitNumber(value);
    } else {
        if (!justRepeated) CommitNumber(value);
        justRepeated = false;
    }
    LastOp.Reset();
    LastOp.OpKey = std::string(kEqualsKey);
    LastOp.Priority = 0;
    LastOp.Value = result;
    NotifyDisplay();
    // Every bracket still open closes on the result, without a ")" token.
    while (!BracketHistory.Stack.empty()) {
        const size_t before = BracketHistory.Stack.size();
        lastWasEndbracket = true;
        SetBracketResult(result);
        LastOpItem close;
        close.OpKey = ")";
        close.Priority = 10;
        AppendLastOp(close);
        if (BracketHistory.Stack.size() >= before) BracketHistory.Stack.clear();
    }
    lastWasFinal = true;
    lastWasEndbracket = false;
}

void CalcHistory::AddOpenBracket() {
    FinishIfFinal();
    if (!lastWasFinal) CommitNumber(std::nullopt);
    LastOp.Reset();
    LastOp.OpKey = "(";
    LastOp.Priority = 1;
    CommitNumber(std::nullopt);
    LastOp.Priority = 1;
    NotifyDisplay();
    lastWasFinal = false;
    lastWasEndbracket = false;
}

void CalcHistory::AddCloseBracket(const num::BigFloat& value, const num::BigFloat& result) {
    FinishIfFinal();
    CommitNumber(value);
    lastWasEndbracket = false;
    LastOp.Reset();
    LastOp.OpKey = ")";
    LastOp.Priority = 1;
    CommitNumber(std::nullopt);
    SetBracketResult(result);
    LastOp.Priority = 1;
    LastOp.OpKey.clear();
    NotifyDisplay();
    lastWasFinal = false;
    lastWasEndbracket = true;
}

void CalcHistory::SetLastOp(std::string_view op, int64_t priority) {
    LastOp.OpKey = std::string(op);
    LastOp.Priority = priority > 10 ? 1 : 0;
    NotifyDisplay();
}

void CalcHistory::AddRepeatOp(std::string_view op, const num::BigFloat& right,
                              const num::BigFloat& value) {
    if (LastOp.OpKey == kEqualsKey) {
        CommitResult();
    } else {
        // A value entered or transformed since the last "=" is the left side of this repeat:
        // write it (with its unary functions) before the repeat line, or the tape skips it.
        CommitNumber(value);
        lastWasEndbracket = false;
    }
    const Operations::Entry* entry = Operations::Find(op);
    const int64_t p = entry != nullptr ? entry->priority : 0;
    LastOpItem repeat;
    repeat.OpKey = std::string(op);
    repeat.Value = right;
    repeat.Priority = p > 10 ? 1 : 0;
    AppendLastOp(repeat);
    lastWasFinal = false;
    justRepeated = true;
}

void CalcHistory::AddUnaryOp(std::string_view op, const num::BigFloat& operand,
                             const num::BigFloat& result) {
    FinishIfFinal();
    if (LastOp.Unaries.Stack.empty()) LastOp.Value = operand;
    LastOp.Unaries.Push(std::string(op), result);
}

void CalcHistory::OnValueEntered() {
    FinishIfFinal();
    LastOp.Unaries.Stack.clear();
    if (!lastWasEndbracket || LastOp.ResultWasCleared) return;
    // A value entered right after ")" replaces the closed group.
    if (!History.empty() && !BracketHistory.Stack.empty()) {
        const int64_t i = BracketHistory.Stack.back();
        BracketHistory.Stack.pop_back();
        History.back()->RemoveSubitems(i, -1);
    }
    SetLastOp("", 100);
    LastOp.ResultWasCleared = true;
    lastWasEndbracket = false;
}

void CalcHistory::ClearCurrentLine() {
    BracketHistory.Stack.clear();
    int64_t b = static_cast<int64_t>(History.size()) - 1;
    while (b >= 0) {
        const std::string& key = History[static_cast<size_t>(b)]->OpKey;
        if (key == kSeparatorKey || key == kEqualsKey) break;
        --b;
    }
    if (b == static_cast<int64_t>(History.size()) - 1) return;
    const int64_t n = static_cast<int64_t>(History.size()) - b - 1;
    ZeroLevelCount -= n;
    History.erase(History.begin() + (b + 1), History.end());
    if (TapeRemoveVisualizer) TapeRemoveVisualizer(b + 1, n);
    LastOp.Reset();
    lastWasFinal = true;
}

void CalcHistory::AddSeparator() {
    FinishIfFinal();
    if (!History.empty() && History.back()->OpKey != kSeparatorKey) {
        LastOpItem separator;
        separator.OpKey = std::string(kSeparatorKey);
        AppendLastOp(separator);
        lastWasFinal = true;
    }
    LastOp.Reset();
    NotifyDisplay();
}

void CalcHistory::ClearTape() {
    const int64_t n = static_cast<int64_t>(History.size());
    History.clear();
    BracketHistory.Stack.clear();
    if (TapeRemoveVisualizer) TapeRemoveVisualizer(0, n);
    LastOp.Reset();
    NotifyDisplay();
    lastWasFinal = true;
    ZeroLevelCount = 0;
    // Left set, either would make the next entry vanish into a group or a repeat that is gone.
    lastWasEndbracket = false;
    justRepeated = false;
}

void CalcHistory::SetZeroLevelLimit(int64_t limit) {
    ZeroLevelLimit = limit;
    DropOverLimit();
}

// ---- walks ----

std::vector<shared::CalcHistoryLine> CalcHistory::LastLines(const CalcDisplay& display,
                                                            std::string_view text,
                                                            int64_t count) const {
    TokenFormatter formatter(display);
    const size_t total = History.size();
    const size_t take = std::min(total, static_cast<size_t>(std::max<int64_t>(count, 0)));
    std::vector<shared::CalcHistoryLine> out;
    out.reserve(take + 1);
    for (size_t k = total - take; k < total; ++k) {
        const Item& line = *History[k];
        shared::CalcHistoryLine flat;
        int64_t pos = 0;
        for (const auto& token : line.Subitems) {
            std::string t = formatter.Text(*token);
            const int64_t len = Utf8::Length(t);
            if (token->Hl) flat.HlInfo.push_back(shared::CalcHLItem{pos, len});
            flat.Expr += t;
            pos += len;
        }
        if (line.OpKey == kSeparatorKey) {
            flat.Op = "_LINE";
            flat.Expr = "\u2014\u2014\u2014";
        } else {
            flat.Op = Operations::Symbol(line.OpKey);
        }
        out.push_back(std::move(flat));
    }
    shared::CalcHistoryLine current;
    current.Op = Operations::Symbol(LastOp.OpKey);
    current.Expr = std::string(text);
    out.push_back(std::move(current));
    return out;
}

void CalcHistory::ExportItem(Exporter& exporter, const Item& line, TokenFormatter& formatter) {
    exporter.BeginItem(Operations::Symbol(line.OpKey), &line);
    for (const auto& token : line.Subitems) exporter.AddText(formatter.Text(*token), token.get());
    exporter.EndItem();
}

void CalcHistory::ExportTo(Exporter& exporter, const CalcDisplay& display) const {
    TokenFormatter formatter(display);
    const int64_t n = exporter.MaxItems();
    const size_t total = History.size();
    const size_t take = n < 1 ? total : std::min(total, static_cast<size_t>(n));
    for (size_t k = total - take; k < total; ++k) ExportItem(exporter, *History[k], formatter);
    exporter.BeginItem(Operations::Symbol(LastOp.OpKey), nullptr);
    exporter.AddText(display.DisplayText(), nullptr);
    exporter.EndItem();
}

// ---- saved form ----

nlohmann::json CalcHistory::SavedPending() const {
    nlohmann::json pending = nlohmann::json::object();
    if (LastOp.Value) pending["Value"] = LastOp.Value->ToJson();
    pending["Unaries"] = LastOp.Unaries.ToJson();
    pending["OpKey"] = LastOp.OpKey;
    pending["Priority"] = LastOp.Priority;
    pending["ResultWasCleared"] = LastOp.ResultWasCleared;
    return pending;
}

nlohmann::json CalcHistory::SavedBrackets() const {
    nlohmann::json brackets = nlohmann::json::object();
    brackets["Stack"] = BracketHistory.Stack;
    return brackets;
}

void CalcHistory::AppendSavedText(std::string& out) const {
    // Growing a text of megabytes by doubling copies it again and again into fresh pages; an
    // estimate above the real length keeps it to one buffer (pages never written cost nothing).
    size_t bound = 512;
    for (const auto& line : History) {
        bound += 32 + 6 * line->OpKey.size();
        for (const auto& token : line->Subitems) bound += 192 + 6 * token->Text.size();
    }
    out.reserve(out.size() + bound);
    AppendSavedText(out, 0, nullptr);
}

namespace {

void AppendLine(std::string& text, const CalcHistory::Item& line) {
    LineWriter out(text);
    out.Put("{\"opKey\":");
    out.PutString(line.OpKey);
    out.Put(",\"subitems\":[");
    for (size_t k = 0; k < line.Subitems.size(); ++k) {
        if (k > 0) out.Put(",");
        PutToken(out, *line.Subitems[k]);
    }
    out.Put("]}");
}

// Threads besides the caller that encode a long tape's pieces.
constexpr unsigned kMaxHelpers = 3;

// Lines [begin, end) after the first (each with its leading comma) in batches of `batch` lines,
// encoded on helper threads and the caller and handed to `spill` in order, all on the caller's
// thread. Encoding was most of a long tape's save and every line is encoded on its own.
bool SpillBatches(const CalcHistory::Lines& lines, size_t begin, size_t batch, size_t reserve,
                  const std::function<bool(std::string_view)>& spill) {
    const size_t count = (lines.size() - begin + batch - 1) / batch;
    std::vector<std::string> texts(count);
    std::vector<bool> done(count, false);
    std::mutex mutex;
    std::condition_variable finished;
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    // Claims and encodes the next batch; false when none is left.
    auto encodeNext = [&]() {
        const size_t k = next.fetch_add(1);
        if (k >= count || stop.load()) return false;
        std::string& text = texts[k];
        text.reserve(reserve);
        const size_t end = std::min(lines.size(), begin + (k + 1) * batch);
        for (size_t i = begin + k * batch; i < end; ++i) {
            text += ',';
            AppendLine(text, *lines[i]);
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            done[k] = true;
        }
        finished.notify_all();
        return true;
    };
    std::vector<std::thread> helpers;
    // Joined on every way out, a throwing spill included.
    struct Join {
        std::vector<std::thread>& threads;
        std::atomic<bool>& stop;
        ~Join() {
            stop.store(true);
            for (std::thread& t : threads) t.join();
        }
    } join{helpers, stop};
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t wanted = std::min<size_t>({kMaxHelpers, cores - 1, count - 1});
    try {
        while (helpers.size() < wanted) {
            helpers.emplace_back([&] {
                while (encodeNext()) {
                }
            });
        }
    } catch (const std::system_error&) {
        // Fewer threads to be had: the caller encodes the rest.
    }
    bool ok = true;
    for (size_t k = 0; k < count && ok; ++k) {
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (done[k]) break;
            }
            if (!encodeNext()) {  // every batch is taken: wait for this one
                std::unique_lock<std::mutex> lock(mutex);
                finished.wait(lock, [&] { return static_cast<bool>(done[k]); });
                break;
            }
        }
        ok = spill(texts[k]);
        std::string().swap(texts[k]);
    }
    return ok;
}

}  // namespace

bool CalcHistory::AppendSavedText(std::string& out, size_t piece,
                                  const std::function<bool(std::string_view)>& spill) const {
    out += "{\"bracketHistory\":";
    AppendDump(out, SavedBrackets());
    out += ",\"history\":[";
    // The first piece, encoded here, shows how many lines make a piece; the rest go in batches
    // of that many lines.
    size_t i = 0;
    while (i < History.size() && !(spill && out.size() >= piece)) {
        if (i > 0) out += ',';
        AppendLine(out, *History[i]);
        ++i;
    }
    if (i < History.size()) {
        if (!spill(out)) return false;
        const size_t reserve = out.size() + out.size() / 8;
        out.clear();
        if (!SpillBatches(History, i, i, reserve, spill)) return false;
    }
    out += "],\"justRepeated\":";
    AppendBool(out, justRepeated);
    out += ",\"lastOp\":";
    AppendDump(out, SavedPending());
    out += ",\"lastWasEndbracket\":";
    AppendBool(out, lastWasEndbracket);
    out += ",\"lastWasFinal\":";
    AppendBool(out, lastWasFinal);
    out += '}';
    return true;
}

void CalcHistory::Save(nlohmann::json& top, std::string_view key) const {
    nlohmann::json out = nlohmann::json::object();
    out["lastWasFinal"] = lastWasFinal;
    out["lastWasEndbracket"] = lastWasEndbracket;
    out["justRepeated"] = justRepeated;

    nlohmann::json lines = nlohmann::json::array();
    for (const auto& line : History) {
        nlohmann::json l = nlohmann::json::object();
        l["opKey"] = line->OpKey;
        nlohmann::json tokens = nlohmann::json::array();
        for (const auto& token : line->Subitems) tokens.push_back(EncodeToken(*token));
        l["subitems"] = std::move(tokens);
        lines.push_back(std::move(l));
    }
    out["history"] = std::move(lines);
    out["bracketHistory"] = SavedBrackets();
    out["lastOp"] = SavedPending();

    top[std::string(key)] = std::move(out);
}

void CalcHistory::Restore(const nlohmann::json& top, std::string_view key) {
    const nlohmann::json* record = StateRecord::Object(top, key);
    if (record == nullptr) return;
    std::optional<Lines> decoded;
    if (auto lines = record->find("history"); lines != record->end() && lines->is_array()) {
        decoded.emplace();
        for (const nlohmann::json& l : *lines) {
            std::shared_ptr<Item> line = DecodeLine(l);
            if (!line) {
                decoded.reset();
                break;
            }
            decoded->push_back(std::move(line));
        }
    }
    Restore(*record, std::move(decoded));
}

void CalcHistory::Restore(const nlohmann::json& in, std::optional<Lines> lines) {
    if (!in.is_object()) return;
    StateRecord::ReadBool(in, "lastWasFinal", lastWasFinal);
    StateRecord::ReadBool(in, "lastWasEndbracket", lastWasEndbracket);
    StateRecord::ReadBool(in, "justRepeated", justRepeated);
    if (lines) History = std::move(*lines);

    // Bracket positions are checked against the lines in effect after the "history" key.
    std::vector<int64_t> brackets = BracketHistory.Stack;
    if (auto b = in.find("bracketHistory"); b != in.end() && b->is_object()) {
        auto stack = b->find("Stack");
        if (stack != b->end() && stack->is_array() &&
            std::all_of(stack->begin(), stack->end(),
                        [](const nlohmann::json& p) { return p.is_number_integer(); })) {
            std::vector<int64_t> decoded = stack->get<std::vector<int64_t>>();
            if (BracketsFit(decoded, History)) brackets = std::move(decoded);
        }
    }
    // Kept positions that no longer fit the restored lines cannot be used either.
    BracketHistory.Stack =
        BracketsFit(brackets, History) ? std::move(brackets) : std::vector<int64_t>{};

    if (auto p = in.find("lastOp"); p != in.end() && p->is_object()) {
        LastOpItem decoded;
        std::optional<UnaryOpStack> unaries;
        if (auto u = p->find("Unaries"); u != p->end()) unaries = UnaryOpStack::FromJson(*u);
        if (ReadOptionalNumber(*p, "Value", decoded.Value) && unaries &&
            StateRecord::ReadString(*p, "OpKey", decoded.OpKey) &&
            IsValidPendingKey(decoded.OpKey) &&
            StateRecord::ReadInt(*p, "Priority", decoded.Priority) &&
            StateRecord::ReadBool(*p, "ResultWasCleared", decoded.ResultWasCleared)) {
            decoded.Unaries = std::move(*unaries);
            LastOp = std::move(decoded);
        }
    }

    ZeroLevelCount = static_cast<int64_t>(History.size());
    if (ZeroLevelLimit > 0 && ZeroLevelCount > ZeroLevelLimit) {
        DropOldest(ZeroLevelCount - ZeroLevelLimit);
        ZeroLevelCount = ZeroLevelLimit;
    }
    // An empty tape has no line to continue.
    if (History.empty()) lastWasFinal = true;
    NotifyDisplay();
}

}  // namespace engine

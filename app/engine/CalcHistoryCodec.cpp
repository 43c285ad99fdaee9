#include "app/engine/CalcHistoryCodec.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>
#include <vector>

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
    return CalcHistoryCodec::MakeToken(std::move(text), active, type, hl, len, std::move(value));
}

}  // namespace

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

std::shared_ptr<CalcHistory::Item> CalcHistoryCodec::DecodeLine(const nlohmann::json& j) {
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

void CalcHistoryCodec::AppendText(const CalcHistory& history, std::string& out) {
    // Growing a text of megabytes by doubling copies it again and again into fresh pages; an
    // estimate above the real length keeps it to one buffer (pages never written cost nothing).
    size_t bound = 512;
    for (const auto& line : history.History) {
        bound += 32 + 6 * line->OpKey.size();
        for (const auto& token : line->Subitems) bound += 192 + 6 * token->Text.size();
    }
    out.reserve(out.size() + bound);
    AppendText(history, out, 0, nullptr);
}

bool CalcHistoryCodec::AppendText(const CalcHistory& history, std::string& out, size_t piece,
                                  const Spill& spill) {
    const Lines& lines = history.History;
    out += "{\"bracketHistory\":";
    AppendDump(out, SavedBrackets(history.BracketHistory));
    out += ",\"history\":[";
    // The first piece, encoded here, shows how many lines make a piece; the rest go in batches
    // of that many lines.
    size_t i = 0;
    while (i < lines.size() && !(spill && out.size() >= piece)) {
        if (i > 0) out += ',';
        AppendLine(out, *lines[i]);
        ++i;
    }
    if (i < lines.size()) {
        if (!spill(out)) return false;
        const size_t reserve = out.size() + out.size() / 8;
        out.clear();
        if (!SpillBatches(lines, i, i, reserve, spill)) return false;
    }
    out += "],\"justRepeated\":";
    AppendBool(out, history.justRepeated);
    out += ",\"lastOp\":";
    AppendDump(out, SavedPending(history.LastOp));
    out += ",\"lastWasEndbracket\":";
    AppendBool(out, history.lastWasEndbracket);
    out += ",\"lastWasFinal\":";
    AppendBool(out, history.lastWasFinal);
    out += '}';
    return true;
}

void CalcHistoryCodec::Save(const CalcHistory& history, nlohmann::json& top, std::string_view key) {
    nlohmann::json out = nlohmann::json::object();
    out["lastWasFinal"] = history.lastWasFinal;
    out["lastWasEndbracket"] = history.lastWasEndbracket;
    out["justRepeated"] = history.justRepeated;

    nlohmann::json lines = nlohmann::json::array();
    for (const auto& line : history.History) {
        nlohmann::json l = nlohmann::json::object();
        l["opKey"] = line->OpKey;
        nlohmann::json tokens = nlohmann::json::array();
        for (const auto& token : line->Subitems) tokens.push_back(EncodeToken(*token));
        l["subitems"] = std::move(tokens);
        lines.push_back(std::move(l));
    }
    out["history"] = std::move(lines);
    out["bracketHistory"] = SavedBrackets(history.BracketHistory);
    out["lastOp"] = SavedPending(history.LastOp);

    top[std::string(key)] = std::move(out);
}

void CalcHistoryCodec::Restore(CalcHistory& history, const nlohmann::json& top,
                               std::string_view key) {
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
    Restore(history, *record, std::move(decoded));
}

void CalcHistoryCodec::Restore(CalcHistory& history, const nlohmann::json& in,
                               std::optional<Lines> lines) {
    if (!in.is_object()) return;
    StateRecord::ReadBool(in, "lastWasFinal", history.lastWasFinal);
    StateRecord::ReadBool(in, "lastWasEndbracket", history.lastWasEndbracket);
    StateRecord::ReadBool(in, "justRepeated", history.justRepeated);
    if (lines) history.History = std::move(*lines);

    // Bracket positions are checked against the lines in effect after the "history" key.
    std::vector<int64_t> brackets = history.BracketHistory.Stack;
    if (auto b = in.find("bracketHistory"); b != in.end() && b->is_object()) {
        auto stack = b->find("Stack");
        if (stack != b->end() && stack->is_array() &&
            std::all_of(stack->begin(), stack->end(),
                        [](const nlohmann::json& p) { return p.is_number_integer(); })) {
            std::vector<int64_t> decoded = stack->get<std::vector<int64_t>>();
            if (BracketsFit(decoded, history.History)) brackets = std::move(decoded);
        }
    }
    // Kept positions that no longer fit the restored lines cannot be used either.
    history.BracketHistory.Stack =
        BracketsFit(brackets, history.History) ? std::move(brackets) : std::vector<int64_t>{};

    if (auto p = in.find("lastOp"); p != in.end() && p->is_object()) {
        CalcHistory::LastOpItem decoded;
        std::optional<UnaryOpStack> unaries;
        if (auto u = p->find("Unaries"); u != p->end()) unaries = UnaryOpStack::FromJson(*u);
        if (ReadOptionalNumber(*p, "Value", decoded.Value) && unaries &&
            StateRecord::ReadString(*p, "OpKey", decoded.OpKey) &&
            IsValidPendingKey(decoded.OpKey) &&
            StateRecord::ReadInt(*p, "Priority", decoded.Priority) &&
            StateRecord::ReadBool(*p, "ResultWasCleared", decoded.ResultWasCleared)) {
            decoded.Unaries = std::move(*unaries);
            history.LastOp = std::move(decoded);
        }
    }
    history.AdoptRestoredLines();
}

}  // namespace engine

/*
 * Builds the calculator's tape from key events. An event first commits the pending entry LastOp
 * through CommitNumber and AppendLastOp, which either extend the last line or open a new one, and
 * then sets up LastOp for what follows. The result of "=" waits in LastOp and reaches the tape
 * with a later event. The flags lastWasFinal, lastWasEndbracket and justRepeated steer where the
 * next commit goes, so their order relative to the commits matters. Line changes go to the bound
 * row and the callbacks; LastLines and ExportTo read the tape back, with the pending entry last.
 */
#include "app/engine/CalcHistory.h"

#include <algorithm>
#include <vector>

#include "app/engine/CalcDispNumber.h"
#include "app/engine/CalcDisplay.h"
#include "app/engine/HistoryItemVisualizer.h"
#include "app/engine/Operations.h"
#include "app/engine/TapeVisitor.h"
#include "app/engine/Utf8.h"

namespace engine {

namespace {

constexpr std::string_view kSeparatorKey = "---";
constexpr std::string_view kEqualsKey = "=";
// Tape numbers always get 12 characters, whatever the display's own budget.
constexpr int kTapeBudget = 12;

}  // namespace

// Formats the tape's numbers with the display's rounding settings; one per walk.
class CalcHistory::TokenFormatter {
  public:
    // The error number is a placeholder: Text sets the token's number before formatting, so one
    // formatter serves a whole walk.
    explicit TokenFormatter(const CalcDisplay& display)
        : number_(ErrorNumber(), display.RoundDecimals, display.RoundType, display.FixedDecimals) {}

    std::string Text(const Subitem& token) {
        if (token.SitType != SubitemType::kNumber) return token.Text;
        // A number token without a value is formatted as the error number.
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
    : isActive(true), SitType(SubitemType::kNumber), Hl(false), Len(0), Value(value) {}

// The returned pointer is the sole strong owner of the link once this returns, as the line keeps a
// weak one. Replacing link_ cuts off a row bound earlier, even if that row still holds its own
// binding.
CalcHistory::Item::Binding CalcHistory::Item::Bind(HistoryItemVisualizer& row) {
    auto link = std::make_shared<const Link>(Link{&row});
    link_ = link;
    for (size_t i = 0; i < Subitems.size(); ++i) {
        row.InsertSubitem(Subitems[i], static_cast<int64_t>(i), false);
    }
    return link;
}

HistoryItemVisualizer* CalcHistory::Item::Visualizer() const {
    const std::shared_ptr<const Link> link = link_.lock();
    return link ? link->row : nullptr;
}

void CalcHistory::Item::InsertSubitem(std::shared_ptr<Subitem> token, int64_t index) {
    // The saved text must go before the tokens change, or the next save would write the line as it
    // was.
    saved_ = {};
    const int64_t n = static_cast<int64_t>(Subitems.size());
    if (index == -1 || index == n) {
        Subitems.push_back(token);
    } else {
        index = std::clamp<int64_t>(index, 0, n);
        Subitems.insert(Subitems.begin() + index, token);
    }
    // The row receives -1 unchanged for an append, so it has to understand that index as well.
    if (HistoryItemVisualizer* row = Visualizer()) row->InsertSubitem(token, index, true);
}

void CalcHistory::Item::RemoveSubitems(int64_t start, int64_t count) {
    saved_ = {};
    const int64_t n = static_cast<int64_t>(Subitems.size());
    // The end is inclusive: with 5 tokens, start 2 and count 1 give last = 3, and tokens 3 and 2
    // go. Working from the back keeps the positions still to be removed valid.
    int64_t last = count == -1 ? n - 1 : start + count;
    last = std::min(last, n - 1);
    start = std::max<int64_t>(start, 0);
    for (int64_t p = last; p >= start; --p) {
        Subitems.erase(Subitems.begin() + p);
        if (HistoryItemVisualizer* row = Visualizer()) row->RemoveSubitem(p);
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
    // The suffix goes in before the prefix, whose insertion would shift it. Wrapping one number at
    // index 0 (count 0) puts the suffix at 1 and the prefix at 0 with Len 2, and returns {0, 2},
    // the range that the next function wraps in turn.
    if (!post.empty()) {
        end += 1;
        InsertSubitem(std::make_shared<Subitem>(post, SubitemType::kUnary, 0, false, std::nullopt),
                      end);
    }
    if (!pre.empty()) {
        InsertSubitem(
            std::make_shared<Subitem>(pre, SubitemType::kUnary, end - index + 1, false, value),
            index);
        end += 1;
    }
    return {index, end - index};
}

void CalcHistory::Item::UpdateSubitem(int64_t index, const std::function<void(Subitem&)>& change) {
    saved_ = {};
    change(*Subitems[static_cast<size_t>(index)]);
    if (HistoryItemVisualizer* row = Visualizer()) row->UpdateSubitem(index);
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
    // Acts just while a result waits after "="; its line must be on the tape before a new entry
    // takes over LastOp.
    if (LastOp.OpKey != kEqualsKey) return;
    CommitResult();
    NotifyDisplay();
}

void CalcHistory::CommitResult() {
    // A copy, because CommitNumber assigns and then resets the LastOp.Value it would otherwise
    // refer to.
    const std::optional<num::BigFloat> result = LastOp.Value;
    CommitNumber(result);
}

void CalcHistory::CommitNumber(const std::optional<num::BigFloat>& v) {
    // With unary functions recorded, the operand they started from stays.
    if (LastOp.Unaries.Stack.empty()) LastOp.Value = v;
    AppendLastOp(LastOp);
    // Reset leaves Priority 0 and no operator, so a caller that wants the next value on the same
    // line has to set Priority to 1 afterwards.
    LastOp.Reset();
}

void CalcHistory::AppendLastOp(const LastOpItem& e) {
    std::shared_ptr<Item> line = History.empty() ? nullptr : History.back();

    // Closed group: unary functions applied after ")" wrap the group; its value is not written.
    if (lastWasEndbracket) {
        // The position of "(" stays on the stack after ")" so that the functions applied to the
        // group are known when it is committed here. This path pops it and returns early; the
        // entry's operator and value are dropped, as the group already stands for the value.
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
        // After a finished calculation there is no line to continue, so a token entry opens one
        // with an empty key. Otherwise the operator joins the last line as a token.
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
                                    bracket ? SubitemType::kBracket : SubitemType::kBinary, 0,
                                    entry != nullptr && entry->hl, std::nullopt),
                                -1);
            if (e.OpKey == "(") {
                // Records where "(" sits in this line; SetBracketResult, wrapping and group
                // removal all find the group through this position.
                BracketHistory.Stack.push_back(static_cast<int64_t>(line->Subitems.size()) - 1);
            }
        }
    } else {
        // With Priority 0 the operator is the key of a new line, not a token in it.
        line = std::make_shared<Item>(e.OpKey);
        AddItem(line);
        newLine = true;
    }

    if (e.Value && line) {
        line->InsertSubitem(std::make_shared<Subitem>(*e.Value), -1);
        // The count is 0 because the range is inclusive: the functions wrap just the number
        // appended above.
        e.Unaries.WrapItem(*line, static_cast<int64_t>(line->Subitems.size()) - 1, 0);
    }
    TrimToLimit(newLine);
}

void CalcHistory::AddItem(std::shared_ptr<Item> line) {
    History.push_back(line);
    if (TapeAddVisualizer) TapeAddVisualizer(line, true);
}

void CalcHistory::DropOldest(int64_t count) {
    // Leaves ZeroLevelCount alone; the callers adjust it themselves to keep it equal to the number
    // of lines.
    const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(History.size()));
    if (n > 0) History.erase(History.begin(), History.begin() + n);
}

void CalcHistory::TrimToLimit(bool newLine) {
    if (!newLine) return;
    ++ZeroLevelCount;
    DropOverLimit();
}

void CalcHistory::AdoptRestoredLines() {
    // Recounted from the lines. With 25 lines and a limit of 20, the oldest 5 go and the count
    // becomes 20.
    ZeroLevelCount = static_cast<int64_t>(History.size());
    if (ZeroLevelLimit > 0 && ZeroLevelCount > ZeroLevelLimit) {
        DropOldest(ZeroLevelCount - ZeroLevelLimit);
        ZeroLevelCount = ZeroLevelLimit;
    }
    // An empty tape has no line to continue.
    if (History.empty()) lastWasFinal = true;
    NotifyDisplay();
}

void CalcHistory::DropOverLimit() {
    if (ZeroLevelLimit <= 0 || ZeroLevelCount <= ZeroLevelLimit) return;
    const int64_t excess = ZeroLevelCount - ZeroLevelLimit;
    // Count and lines are both updated before the callback, so a listener that looks at the tape
    // finds it consistent. With 12 lines and a limit of 5 it is told (0, 7).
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
    line.UpdateSubitem(i, [&](Subitem& token) {
        // Counts the tokens after "(". For "(", "2", "+", "3", ")" at positions 0 to 4, n is 5 and
        // Len is 4, so the inclusive range ends on ")". The position is left on the stack.
        token.Len = n - i - 1;
        token.isActive = true;
        token.Value = v;
    });
}

// ---- events ----

void CalcHistory::AddBinaryOp(const num::BigFloat& value, const num::BigFloat& result,
                              std::string_view op, int64_t priority) {
    // "=" and the brackets have their own steps. Any other operator commits the value before it
    // and then waits in LastOp, since its right operand is not known yet.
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
    // After "=" two lines are written: the waiting result under "=", then, by the next commit, the
    // shown value as the first line of a new calculation.
    if (LastOp.OpKey == kEqualsKey) CommitResult();
    CommitNumber(value);
    LastOp.OpKey = std::string(op);
    // A priority above 10 keeps the operator on the current line; 10 or less starts a new line
    // with it.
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
        // AddRepeatOp has already written the operator and its right operand, so committing the
        // value here would put an extra number on the tape.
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
        // With this flag set, AppendLastOp takes its closed-group path: it pops one bracket and
        // writes no token. SetBracketResult has to run before that pop, while the position is
        // still on top.
        lastWasEndbracket = true;
        SetBracketResult(result);
        LastOpItem close;
        close.OpKey = ")";
        close.Priority = 10;
        AppendLastOp(close);
        // When AppendLastOp returns without popping, as it does on an empty tape, clearing the
        // stack ends the loop.
        if (BracketHistory.Stack.size() >= before) BracketHistory.Stack.clear();
    }
    lastWasFinal = true;
    lastWasEndbracket = false;
}

void CalcHistory::AddOpenBracket() {
    FinishIfFinal();
    // Writes a pending operator without a number, so that in "2 × (" the operator token stands
    // before the bracket.
    if (!lastWasFinal) CommitNumber(std::nullopt);
    LastOp.Reset();
    LastOp.OpKey = "(";
    LastOp.Priority = 1;
    CommitNumber(std::nullopt);
    // The commit above reset Priority to 0; without this the first operand inside the bracket
    // would start a new line.
    LastOp.Priority = 1;
    NotifyDisplay();
    lastWasFinal = false;
    lastWasEndbracket = false;
}

void CalcHistory::AddCloseBracket(const num::BigFloat& value, const num::BigFloat& result) {
    FinishIfFinal();
    // For "))" the flag from the inner bracket is still set, so this finishes the inner group
    // instead of writing its value again, and pops it. The outer "(" is then on top for
    // SetBracketResult.
    CommitNumber(value);
    // Must be cleared before the ")" is committed, or AppendLastOp would treat it as the end of a
    // closed group and write no token.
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
    // Set last, so that the next commit wraps this group in any functions applied to it, or
    // OnValueEntered can replace it.
    lastWasEndbracket = true;
}

void CalcHistory::SetLastOp(std::string_view op, int64_t priority) {
    LastOp.OpKey = std::string(op);
    LastOp.Priority = priority > 10 ? 1 : 0;
    NotifyDisplay();
}

void CalcHistory::AddRepeatOp(std::string_view op, const num::BigFloat& right,
                              const num::BigFloat& value) {
    // For 2 + 3 = 5 and another "=", the waiting "= 5" is written first, then the repeated
    // operator with 3. AddEquals then skips its commit and leaves "=" with 8 pending.
    if (LastOp.OpKey == kEqualsKey) {
        CommitResult();
    } else {
        // A value entered or transformed since the last "=" is the left side of this repeat:
        // write it (with its unary functions) before the repeat line, or the tape skips it.
        CommitNumber(value);
        // If the left side was a closed group, the commit has dealt with it; a flag left set would
        // make the repeat vanish into the group path.
        lastWasEndbracket = false;
    }
    const Operations::Entry* entry = Operations::Find(op);
    const int64_t p = entry != nullptr ? entry->priority : 0;
    LastOpItem repeat;
    repeat.OpKey = std::string(op);
    repeat.Value = right;
    repeat.Priority = p > 10 ? 1 : 0;
    AppendLastOp(repeat);
    // Sends the coming AddEquals into the branch that checks justRepeated.
    lastWasFinal = false;
    justRepeated = true;
}

void CalcHistory::AddUnaryOp(std::string_view op, const num::BigFloat& operand,
                             const num::BigFloat& result) {
    FinishIfFinal();
    // Keeps the operand of the first function: 9 turned into 3 and then into something else still
    // has 9 here, and the functions are replayed around it on commit.
    if (LastOp.Unaries.Stack.empty()) LastOp.Value = operand;
    LastOp.Unaries.Push(std::string(op), result);
}

void CalcHistory::OnValueEntered() {
    FinishIfFinal();
    // A new operand replaces the transformed one, so its functions no longer apply.
    LastOp.Unaries.Stack.clear();
    if (!lastWasEndbracket || LastOp.ResultWasCleared) return;
    // A value entered right after ")" replaces the closed group.
    if (!History.empty() && !BracketHistory.Stack.empty()) {
        // The group's tokens run from "(" to the end of the line, hence the count of -1. An
        // operator before the group stays, and the new value will follow it.
        const int64_t i = BracketHistory.Stack.back();
        BracketHistory.Stack.pop_back();
        History.back()->RemoveSubitems(i, -1);
    }
    // Any priority above 10 would do: it lets the new value continue the line where the group
    // stood.
    SetLastOp("", 100);
    LastOp.ResultWasCleared = true;
    lastWasEndbracket = false;
}

void CalcHistory::ClearCurrentLine() {
    // The positions refer to the last line, so they are dropped even when no line is removed
    // below.
    BracketHistory.Stack.clear();
    int64_t b = static_cast<int64_t>(History.size()) - 1;
    // Finds the last separator or "=" line; b stays -1 if there is none. For keys "", "+", "=",
    // "", "+" it stops at 2, and the two lines from position 3 are removed.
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
    // Keeps a separator from opening the tape or following another one. A waiting result was
    // written just above; any other pending entry is discarded by the reset below.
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
    // Applied at once, so lowering the limit shortens the tape without waiting for the next line.
    DropOverLimit();
}

// ---- walks ----

std::vector<shared::CalcHistoryLine> CalcHistory::LastLines(const CalcDisplay& display,
                                                            std::string_view text,
                                                            int64_t count) const {
    TokenFormatter formatter(display);
    const size_t total = History.size();
    // A negative count is taken as 0; the line under way is still added, so the answer has at
    // least one line.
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
            // Positions are measured with Utf8::Length, not in bytes. Tokens of lengths 2, 1 and 3
            // with the second highlighted give {2, 1}.
            if (token->Hl) flat.HlInfo.push_back(shared::CalcHLItem{pos, len});
            flat.Expr += t;
            pos += len;
        }
        // A separator line has no tokens to show, so fixed texts stand in for its operator and
        // expression.
        if (line.OpKey == kSeparatorKey) {
            flat.Op = "_LINE";
            flat.Expr = "\u2014\u2014\u2014";
        } else {
            flat.Op = Operations::Symbol(line.OpKey);
        }
        out.push_back(std::move(flat));
    }
    shared::CalcHistoryLine current;
    // The pending entry is not in History yet, so its operator comes from LastOp and its
    // expression from the caller.
    current.Op = Operations::Symbol(LastOp.OpKey);
    current.Expr = std::string(text);
    out.push_back(std::move(current));
    return out;
}

void CalcHistory::ExportItem(TapeVisitor& exporter, const Item& line, TokenFormatter& formatter) {
    exporter.BeginItem(Operations::Symbol(line.OpKey), &line);
    // The exporter gets plain pointers to the line and its tokens; the tape keeps owning them.
    for (const auto& token : line.Subitems) exporter.AddText(formatter.Text(*token), token.get());
    exporter.EndItem();
}

void CalcHistory::ExportTo(TapeVisitor& exporter, const CalcDisplay& display) const {
    TokenFormatter formatter(display);
    const int64_t n = exporter.MaxItems();
    const size_t total = History.size();
    // A maximum below 1 means the whole tape. Otherwise the newest n lines are taken, and the line
    // under way comes on top of that number.
    const size_t take = n < 1 ? total : std::min(total, static_cast<size_t>(n));
    for (size_t k = total - take; k < total; ++k) ExportItem(exporter, *History[k], formatter);
    // The null pointers mark text that has no committed line or token behind it.
    exporter.BeginItem(Operations::Symbol(LastOp.OpKey), nullptr);
    exporter.AddText(display.DisplayText(), nullptr);
    exporter.EndItem();
}

}  // namespace engine

/*
 * Presses keys on a whole Calculator and compares the tape lines, the pending entry, the calls to
 * the tape's rows and the saved JSON with expected ones. Session installs hooks on calc.History;
 * its add hook makes a RecordingRow for a new line, separators excepted, and stores the line's
 * binding in it, so later token changes reach that row. Press feeds the keys in, and Lines and
 * Pending turn the resulting state into short text. A few tests skip the calculator and call
 * CalcHistory or a single Item directly. The later tests read the history through LastLines and
 * ExportTo, then save it, restore it, also from corrupted JSON, and go on calculating.
 */
#include "app/engine/CalcHistory.h"

#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/engine/CalcDispNumber.h"
#include "app/engine/CalcHistoryCodec.h"
#include "app/engine/Calculator.h"
#include "app/engine/HistoryItemVisualizer.h"
#include "app/engine/Operations.h"
#include "app/engine/TapeVisitor.h"

namespace engine {
namespace {

using num::BigFloat;
using Type = CalcHistory::SubitemType;

// A tape row that mirrors the labels it is told about, so the test can check that the calls it
// received rebuild the line exactly.
class RecordingRow : public HistoryItemVisualizer {
  public:
    // Holds the same token objects as the line, not copies, so comparing it with Subitems checks
    // identity and order at once.
    std::vector<std::shared_ptr<CalcHistory::Subitem>> labels;
    std::vector<std::string> calls;
    // Keeps the line connected to this row. Resetting it, or destroying the row, ends the
    // connection.
    CalcHistory::Item::Binding binding;

    // A negative index appends. Any other index must lie between 0 and the current number of
    // labels, where the upper end also means append.
    void InsertSubitem(const std::shared_ptr<CalcHistory::Subitem>& token, int64_t index,
                       bool animated) override {
        // The call is logged before the index is checked, so a rejected call still shows up in the
        // list.
        calls.push_back("insert " + std::to_string(index) + (animated ? " animated" : ""));
        if (index < 0) {
            labels.push_back(token);
        } else {
            ASSERT_LE(index, static_cast<int64_t>(labels.size()));
            labels.insert(labels.begin() + index, token);
        }
    }
    // The index refers to the labels as they are at this moment, so a caller that removes several
    // must go from the back or allow for the shift.
    void RemoveSubitem(int64_t index) override {
        calls.push_back("remove " + std::to_string(index));
        ASSERT_LT(index, static_cast<int64_t>(labels.size()));
        labels.erase(labels.begin() + index);
    }
    // Only the index is checked. The label is a shared pointer to the token, so a changed token
    // needs no copying here.
    void UpdateSubitem(int64_t index) override {
        calls.push_back("update " + std::to_string(index));
        ASSERT_LT(index, static_cast<int64_t>(labels.size()));
    }
};

// The calculator as the main screen sets it up, with a recording tape on its history.
class Session {
  public:
    // Declared before rows and therefore destroyed after them: the rows release their bindings
    // while the lines still exist.
    Calculator calc;
    std::vector<std::string> tape;  // "add" and "remove s,c" in call order
    int displayCalls = 0;
    // Owns the rows, because a line does not keep its row alive. A removal from the tape leaves
    // the row in this list, so its size is not the number of lines.
    std::vector<std::shared_ptr<RecordingRow>> rows;  // as the tape's table keeps its cells

    // Pass false for a calculator that is about to be restored, so that no key has run on it. The
    // hooks capture this, so a Session must stay where it was built.
    explicit Session(bool clearEntry = true) {
        CalcHistory& h = calc.History;
        h.DispAddVisualizer = [this](const CalcHistory::LastOpItem&) { ++displayCalls; };
        // Binding inside the hook hands the row the tokens the line already has; later ones arrive
        // one by one.
        h.TapeAddVisualizer = [this](const std::shared_ptr<CalcHistory::Item>& line, bool flag) {
            EXPECT_TRUE(flag);
            tape.push_back("add");
            // Without a row the line's Visualizer() stays null, which ExpectRowsMatchLines skips.
            if (line->OpKey == "---") return;  // the row draws its own separator
            auto row = std::make_shared<RecordingRow>();
            row->binding = line->Bind(*row);
            rows.push_back(row);
        };
        h.TapeRemoveVisualizer = [this](int64_t start, int64_t count) {
            tape.push_back("remove " + std::to_string(start) + "," + std::to_string(count));
        };
        // Runs after the hooks are in place, so displayCalls need not be 0 when a test starts.
        // Tests compare with a count taken beforehand.
        if (clearEntry) calc.RunScript({"_CE"});
    }

    // Keys as on the keypad: digits, + − × ÷ ( ) = √ x² log sin C CE mr1 ….
    void Press(const std::string& keys) {
        // Keys are separated by blanks. A word that is not in this table is sent as typed text
        // with a leading "|", so "12" becomes "|12". Two numbers in a row continue one entry: "5
        // 6" enters 56.
        static const std::map<std::string, std::string> kKeys = {
            {"+", "plus"},    {"−", "minus"},   {"×", "times"}, {"÷", "div"},  {"^", "power"},
            {"=", "="},       {"(", "("},       {")", ")"},     {"√", "sqrt"}, {"x²", "sqr"},
            {"log", "log10"}, {"sin", "sin"},   {"C", "_C"},    {"CE", "_CE"}, {"mr", "_mr"},
            {"mr1", "_mr1"},  {"%", "percent"}, {"1/x", "inv"}};
        std::istringstream in(keys);
        std::string k;
        while (in >> k) {
            auto it = kKeys.find(k);
            calc.RunScript({it != kKeys.end() ? it->second : "|" + k});
        }
    }

    // "op → tokens; …" with numbers in their plain decimal form.
    std::string Lines() const {
        // Lines are joined by "; ". A line without an operator symbol starts with a bare arrow, so
        // 2 + 3 × 4 reads "→ 2; + → 3 × 4". A number token without a value prints "?".
        std::string out;
        for (const auto& line : calc.History.History) {
            if (!out.empty()) out += "; ";
            if (line->OpKey == "---") {
                out += "---";
                continue;
            }
            std::string op = Operations::Symbol(line->OpKey);
            out += op.empty() ? "→" : op + " →";
            for (const auto& t : line->Subitems) {
                out += " ";
                out += t->SitType == Type::kNumber ? (t->Value ? t->Value->Description() : "?")
                                                   : t->Text;
            }
        }
        return out;
    }

    // The value is added only after "=", so a finished sum gives "= 14" while a waiting operator
    // gives just its key, such as "plus".
    std::string Pending() const {
        const CalcHistory::LastOpItem& p = calc.History.LastOp;
        std::string out = p.OpKey;
        if (p.OpKey == "=" && p.Value) out += " " + p.Value->Description();
        return out;
    }

    // Every row's labels must match its line's tokens, one for one.
    void ExpectRowsMatchLines() const {
        for (const auto& line : calc.History.History) {
            // The cast gives null for a line that has no row, such as a separator.
            auto* row = dynamic_cast<RecordingRow*>(line->Visualizer());
            if (!row) continue;
            EXPECT_EQ(row->labels, line->Subitems) << Lines();
        }
    }

    // Uses at() for both steps, so a missing line or token throws and fails the test instead of
    // reading past the end.
    const CalcHistory::Subitem& Token(size_t line, size_t index) const {
        return *calc.History.History.at(line)->Subitems.at(index);
    }
};

// One row of the table: the keys to press and the two texts that Lines() and Pending() must then
// return.
struct KeyCase {
    const char* keys;
    const char* lines;
    const char* pending;  // LastOp.OpKey, with the value after "="
};

class HistoryKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(HistoryKeys, BuildsLinesAndPendingEntry) {
    Session s;
    // Gives "mr1" a register to recall. The table's recall cases rely on this 7: "9 √ mr1 + 1 ="
    // drops the root and ends at 8.
    s.calc.Memory.memData = {BigFloat(7)};
    s.Press(GetParam().keys);
    EXPECT_EQ(s.Lines(), GetParam().lines) << GetParam().keys;
    EXPECT_EQ(s.Pending(), GetParam().pending) << GetParam().keys;
    // The count includes separators: "1 + 1 = 2 × C" leaves three lines and a "---", so 4.
    EXPECT_EQ(s.calc.History.ZeroLevelCount, static_cast<int64_t>(s.calc.History.History.size()));
    s.ExpectRowsMatchLines();
}

// An operator that binds tighter stays on the line, and + or − outside brackets starts a new one:
// 2 − 3 ^ 2 + 1 gives three lines and 2 − 9 + 1 = -6. A result line is written only once something
// follows it, so "2 + 3 =" ends with 5 pending. A second "=" then writes "= → 5" and repeats + 3
// to reach 8. A value entered right after ")" replaces the whole group, so 2 × ( 3 + 4 ) 5 is 2 ×
// 5.
INSTANTIATE_TEST_SUITE_P(
    Table, HistoryKeys,
    ::testing::Values(
        // Line breaking by priority.
        KeyCase{"2 + 3 × 4 =", "→ 2; + → 3 × 4", "= 14"},
        KeyCase{"2 + 3 × 4 = 5", "→ 2; + → 3 × 4; = → 14", ""},
        KeyCase{"2 − 3 ^ 2 + 1 =", "→ 2; − → 3 ^ 2; + → 1", "= -6"},
        KeyCase{"2 + × 3 =", "→ 2 × 3", "= 6"}, KeyCase{"5 =", "→ 5", "= 5"},
        // Brackets.
        KeyCase{"2 × ( 3 + 4 ) =", "→ 2 × ( 3 + 4 )", "= 14"},
        KeyCase{"2 × ( 3 + 4 =", "→ 2 × ( 3 + 4", "= 14"},
        KeyCase{"2 × ( 3 + 4 ) 5 =", "→ 2 × 5", "= 10"},
        KeyCase{"2 × ( 3 + 4 ) 5 6 =", "→ 2 × 56", "= 112"},
        KeyCase{"( ( 1 + 2 ) × 3 ) + 1 =", "→ ( ( 1 + 2 ) × 3 ); + → 1", "= 10"},
        // Unary wrapping, first applied innermost.
        KeyCase{"9 √ +", "→ √ 9", "plus"}, KeyCase{"( 2 + 3 ) √ +", "→ √ ( 2 + 3 )", "plus"},
        KeyCase{"( 2 + 3 ) log +", "→ log₁₀ ( 2 + 3 )", "plus"}, KeyCase{"9 √ 4 +", "→ 4", "plus"},
        KeyCase{"9 √ sin +", "→ sin( √ 9 )", "plus"}, KeyCase{"3 x² 1/x +", "→ 1/ 3 ²", "plus"},
        // Results and repeated equals.
        KeyCase{"2 + 3 = + 4 =", "→ 2; + → 3; = → 5; → 5; + → 4", "= 9"},
        KeyCase{"2 + 3 = 4 + 1 =", "→ 2; + → 3; = → 5; → 4; + → 1", "= 5"},
        KeyCase{"2 + 3 = =", "→ 2; + → 3; = → 5; + → 3", "= 8"},
        KeyCase{"2 × 3 = =", "→ 2 × 3; = → 6; → × 3", "= 18"},
        // An operand typed or transformed after "=" is written before the repeat line.
        KeyCase{"2 + 3 = 10 =", "→ 2; + → 3; = → 5; → 10; + → 3", "= 13"},
        KeyCase{"2 × 3 = 10 =", "→ 2 × 3; = → 6; → 10; → × 3", "= 30"},
        KeyCase{"2 + 3 = 16 √ =", "→ 2; + → 3; = → 5; → √ 16; + → 3", "= 7"},
        // Clearing and separators.
        KeyCase{"1 + 1 = 2 × C", "→ 1; + → 1; = → 2; ---", ""},
        KeyCase{"1 + 1 = 2 × C C", "→ 1; + → 1; = → 2; ---", ""},
        KeyCase{"1 + 1 = C", "→ 1; + → 1; = → 2; ---", ""}, KeyCase{"C", "", ""},
        KeyCase{"2 × ( C 4 + 5 =", "→ 4; + → 5", "= 9"},
        KeyCase{"2 + 5 CE 3 =", "→ 2; + → 3", "= 5"},
        // A recalled register is an entered value like a typed one.
        KeyCase{"9 √ mr1 + 1 =", "→ 7; + → 1", "= 8"},
        KeyCase{"2 × ( 3 + 4 ) mr1 =", "→ 2 × 7", "= 14"},
        KeyCase{"2 + 3 = mr1 =", "→ 2; + → 3; = → 5; → 7; + → 3", "= 10"}));

// The tokens are 2, ×, (, 3, +, 4 and ), so the bracket sits at index 2.
TEST(CalcHistory, BracketTokensCarryTheirGroup) {
    Session closed;
    closed.Press("2 × ( 3 + 4 ) =");
    const CalcHistory::Subitem& open = closed.Token(0, 2);
    EXPECT_EQ(open.Text, "(");
    EXPECT_EQ(open.SitType, Type::kBracket);
    // Len counts the tokens after the bracket that belong to its group: 3, +, 4 and ")".
    EXPECT_EQ(open.Len, 4);
    EXPECT_TRUE(open.isActive);
    // The bracket carries the result of its own group, 7, not that of the line, 14.
    EXPECT_EQ(open.Value->Description(), "7");
    EXPECT_FALSE(open.Hl);
    EXPECT_TRUE(closed.Token(0, 1).Hl);  // ×

    Session unclosed;
    unclosed.Press("2 × ( 3 + 4 =");
    // One less than above, because "=" ends the group without writing a ")" token.
    EXPECT_EQ(unclosed.Token(0, 2).Len, 3);
    // With no ")" pressed, the bracket gets the result of the whole calculation, 2 × 7 = 14,
    // instead of the group's 7.
    EXPECT_EQ(unclosed.Token(0, 2).Value->Description(), "14");
    // The "=" also closes what is still open, so no bracket position may survive into the next
    // calculation.
    EXPECT_TRUE(unclosed.calc.History.BracketHistory.Stack.empty());
}

// The final "+" in each key string is needed: a unary operation waits in LastOp.Unaries and
// becomes a token only when the next operator arrives.
TEST(CalcHistory, UnaryPrefixCoversWhatItWraps) {
    Session number;
    number.Press("9 √ +");
    const CalcHistory::Subitem& root = number.Token(0, 0);
    EXPECT_EQ(root.SitType, Type::kUnary);
    EXPECT_TRUE(root.isActive);
    EXPECT_EQ(root.Len, 1);
    // The prefix holds the value after the operation, 3, while the 9 it wraps stays in its own
    // token.
    EXPECT_EQ(root.Value->Description(), "3");

    Session group;
    group.Press("( 2 + 3 ) √ +");
    // Covers "(", 2, +, 3 and ")", so a wrapped group counts with both its brackets.
    EXPECT_EQ(group.Token(0, 0).Len, 5);

    Session sine;  // sin( √ 9 ): the outer prefix covers √, 9 and ")"
    sine.Press("9 √ sin +");
    EXPECT_EQ(sine.Token(0, 0).Len, 3);
    // Wrapping in sin( leaves the inner √ as it was: it still covers only the 9. The outer closing
    // bracket lies beyond its range.
    EXPECT_EQ(sine.Token(0, 1).Len, 1);
    EXPECT_FALSE(sine.Token(0, 3).isActive);  // ")" suffix
}

// Before C the tape holds 1, + 1, = 2 and the unfinished 2 ×, so the unfinished line has index 3.
TEST(CalcHistory, ClearRemovesTheUnfinishedLine) {
    Session s;
    s.Press("1 + 1 = 2 ×");
    s.tape.clear();
    s.Press("C");
    // The unfinished line goes first and the separator is added after it. The reverse order would
    // shift what index 3 refers to.
    EXPECT_EQ(s.tape, (std::vector<std::string>{"remove 3,1", "add"}));
    s.tape.clear();
    s.Press("C");
    // The tape already ends in a separator, so a second C must neither remove a line nor add
    // another separator.
    EXPECT_TRUE(s.tape.empty());
    EXPECT_TRUE(s.calc.History.lastWasFinal);
}

// The line has seven tokens here, and the group takes indexes 2 to 6.
TEST(CalcHistory, ValueAfterBracketRemovesTheGroupLabels) {
    Session s;
    s.Press("2 × ( 3 + 4 )");
    auto* row = dynamic_cast<RecordingRow*>(s.calc.History.History[0]->Visualizer());
    ASSERT_TRUE(row);
    row->calls.clear();
    s.Press("5");
    // Removal runs from the back so that each index is still right when the row gets it. There is
    // no insert for the 5: a typed value is written only when the next operator or "=" arrives.
    EXPECT_EQ(row->calls, (std::vector<std::string>{"remove 6", "remove 5", "remove 4", "remove 3",
                                                    "remove 2"}));
    s.ExpectRowsMatchLines();
}

// A limit of 0 keeps the tape unlimited. Otherwise the oldest lines go as soon as the count passes
// the limit.
TEST(CalcHistory, KeptLineLimit) {
    Session s;
    s.calc.History.SetZeroLevelLimit(3);
    s.Press("1 + 2 + 3 +");
    ASSERT_EQ(s.calc.History.History.size(), 3u);
    s.tape.clear();
    s.Press("4 +");
    // The new line is added first and the oldest removed after it, so for a moment the tape shows
    // one line more than the limit.
    EXPECT_EQ(s.tape, (std::vector<std::string>{"add", "remove 0,1"}));
    EXPECT_EQ(s.Lines(), "+ → 2; + → 3; + → 4");
    EXPECT_EQ(s.calc.History.ZeroLevelCount, 3);

    Session eight;
    eight.calc.History.SetZeroLevelLimit(0);
    eight.Press("1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 +");
    ASSERT_EQ(eight.calc.History.History.size(), 8u);
    eight.tape.clear();
    eight.calc.History.SetZeroLevelLimit(5);
    // Lowering the limit trims at once, in a single call: 8 lines with a limit of 5 lose the first
    // 3.
    EXPECT_EQ(eight.tape, (std::vector<std::string>{"remove 0,3"}));
    EXPECT_EQ(eight.Lines(), "+ → 4; + → 5; + → 6; + → 7; + → 8");
    eight.tape.clear();
    eight.calc.History.SetZeroLevelLimit(0);
    eight.Press("9 + 10 + 11 + 12 + 13 + 14 + 15 + 16 + 17 + 18 + 19 + 20 + 21 + 22 + 23 +");
    // The 5 kept lines plus 15 new ones, with no removal on the way.
    EXPECT_EQ(eight.calc.History.History.size(), 20u);
    for (const std::string& call : eight.tape) EXPECT_EQ(call, "add");
}

TEST(CalcHistory, ClearTape) {
    Session empty;
    empty.calc.History.ClearTape();
    // The hook is called even for an empty tape, with a count of 0, so whoever installs it must
    // accept that.
    EXPECT_EQ(empty.tape, (std::vector<std::string>{"remove 0,0"}));

    // Right after ")" a cleared tape must still write the next operand.
    Session s;
    s.Press("( 2 + 3 )");
    s.calc.Stack.Clear();
    s.calc.Display.SetResult(BigFloat(0), true);
    s.tape.clear();
    s.calc.History.ClearTape();
    EXPECT_EQ(s.tape, (std::vector<std::string>{"remove 0,1"}));
    // After ")" the operand is already on the tape as a group and would not be written again. With
    // the tape emptied this flag has to go too, or the 0 before "+ 4" would be missing.
    EXPECT_FALSE(s.calc.History.lastWasEndbracket);
    EXPECT_FALSE(s.calc.History.justRepeated);
    EXPECT_TRUE(s.calc.History.lastWasFinal);
    EXPECT_EQ(s.calc.History.ZeroLevelCount, 0);
    s.Press("+ 4 =");
    EXPECT_EQ(s.Lines(), "→ 0; + → 4");
}

TEST(CalcHistory, DisplayHookSeesEveryPendingChange) {
    Session s;
    int before = s.displayCalls;
    s.Press("2 +");
    // Only a lower bound, since the entry of a number may itself call the hook. Replacing an
    // operator below must cause exactly one call.
    EXPECT_GT(s.displayCalls, before);
    before = s.displayCalls;
    s.Press("×");  // replaces the operator only
    EXPECT_EQ(s.displayCalls, before + 1);
    EXPECT_EQ(s.calc.History.LastOp.OpKey, "times");
    EXPECT_EQ(s.calc.History.LastOp.Priority, 1);
}

// The display hook is installed by the main screen; a history used without it (tools, tests)
// skips the call instead of failing.
TEST(CalcHistory, WorksWithoutCallbacks) {
    // Makes the calls directly for 2 + √9 = 5: the operand comes first, then the running result,
    // so 2 and 2 for the plus, later 3 and 5 for the equals.
    CalcHistory h;
    h.AddBinaryOp(BigFloat(2), BigFloat(2), "plus", 10);
    h.AddUnaryOp("sqrt", BigFloat(9), BigFloat(3));
    h.AddBinaryOp(BigFloat(3), BigFloat(5), "=", -1);
    h.AddSeparator();
    h.ClearTape();
    EXPECT_TRUE(h.History.empty());
    EXPECT_TRUE(h.lastWasFinal);
}

// The line reaches its row only while the row keeps the binding, and never keeps the row alive.
TEST(CalcHistoryItem, ALineHoldsItsRowOnlyWhileTheRowKeepsTheBinding) {
    CalcHistory::Item line;
    line.InsertSubitem(std::make_shared<CalcHistory::Subitem>(1), -1);
    auto row = std::make_shared<RecordingRow>();
    row->binding = line.Bind(*row);
    // A weak pointer, so that the test can see the row die while the line still exists.
    std::weak_ptr<RecordingRow> watch = row;
    EXPECT_EQ(line.Visualizer(), row.get());

    row->binding.reset();
    line.InsertSubitem(std::make_shared<CalcHistory::Subitem>(2), -1);
    EXPECT_EQ(line.Visualizer(), nullptr);
    // The single call comes from Bind, which replayed the first token. The second was inserted
    // after the release and reached no one.
    EXPECT_EQ(row->calls, (std::vector<std::string>{"insert 0"}));

    // A line can be bound again after a release.
    row->binding = line.Bind(*row);
    row.reset();
    EXPECT_TRUE(watch.expired());
    // Destroying the row destroyed its binding, and that alone cleared the line's pointer.
    EXPECT_EQ(line.Visualizer(), nullptr);
    line.RemoveSubitems(0, 0);  // no row to tell
    // One of the two tokens is gone, because a count of 0 still removes the token at the start
    // index.
    EXPECT_EQ(line.Subitems.size(), 1u);
}

// Works on a single Item, so indexes and counts can be checked without the calculator's own rules
// in between.
TEST(CalcHistoryItem, LineOperations) {
    CalcHistory::Item line;
    auto row = std::make_shared<RecordingRow>();
    row->binding = line.Bind(*row);
    for (int i = 0; i < 4; ++i) line.InsertSubitem(std::make_shared<CalcHistory::Subitem>(i), -1);
    line.InsertSubitem(std::make_shared<CalcHistory::Subitem>(9), 0);
    EXPECT_EQ(row->labels, line.Subitems);
    EXPECT_EQ(row->calls.back(), "insert 0 animated");

    // Start to start + count, both included.
    line.RemoveSubitems(1, 1);
    // Of five tokens, indexes 1 and 2 are gone. The last call is for 1, so the higher index was
    // removed first.
    EXPECT_EQ(line.Subitems.size(), 3u);
    EXPECT_EQ(row->calls.back(), "remove 1");
    // A negative count means up to the end of the line.
    line.RemoveSubitems(1, -1);
    EXPECT_EQ(line.Subitems.size(), 1u);
    EXPECT_EQ(row->labels, line.Subitems);
    line.RemoveSubitems(5, 3);  // out of range: nothing
    EXPECT_EQ(line.Subitems.size(), 1u);

    // A rebound row gets every token, not animated.
    auto fresh = std::make_shared<RecordingRow>();
    // The new row takes over although the earlier one still holds its binding.
    fresh->binding = line.Bind(*fresh);
    EXPECT_EQ(fresh->calls, (std::vector<std::string>{"insert 0"}));

    // Prefix and suffix around a number, then around that wrapping.
    CalcHistory::Item w;
    // The returned pair is the first and last index of everything wrapped so far, ready to be
    // passed to the next wrap. sin( and ) around token 0 give {0, 2}.
    w.InsertSubitem(std::make_shared<CalcHistory::Subitem>(BigFloat(2)), -1);
    auto r1 = w.WrapSubitems(0, 0, "sin(", ")", BigFloat(1));
    EXPECT_EQ(r1, (std::pair<int64_t, int64_t>{0, 2}));
    auto r2 = w.WrapSubitems(r1.first, r1.second, "", "²", std::nullopt);
    // An empty prefix inserts no token, so the start stays at 0 and only the end moves, from 2 to
    // 3.
    EXPECT_EQ(r2, (std::pair<int64_t, int64_t>{0, 3}));
    ASSERT_EQ(w.Subitems.size(), 4u);
    EXPECT_EQ(w.Subitems[0]->Text, "sin(");
    // Still the number and its ")": the later "²" stands outside the range of the inner prefix.
    EXPECT_EQ(w.Subitems[0]->Len, 2);
    EXPECT_EQ(w.Subitems[3]->Text, "²");
    EXPECT_FALSE(w.Subitems[3]->isActive);
}

// ---- walks ----

class Walks : public ::testing::Test {
  protected:
    // The locale belongs to the whole process. Without the reset, the grouping chosen in one test
    // would change number texts in the tests after it.
    void TearDown() override { setlocale(LC_ALL, "C"); }

    // The result has up to count kept lines and, after them, one for the entry under way, so it
    // may hold count + 1 lines and is not empty even for an empty tape.
    static std::vector<shared::CalcHistoryLine> Last(Session& s, int64_t count = 15) {
        return s.calc.History.LastLines(s.calc.Display, s.calc.Display.DisplayText(), count);
    }
};

TEST_F(Walks, LastLinesOfAFreshCalculator) {
    Session s;
    auto lines = Last(s);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (shared::CalcHistoryLine{"", "0", {}}));
}

TEST_F(Walks, LastLinesFlattenTokens) {
    Session s;
    s.Press("12 − 3 + 3 × 4 = C 9 √ + 2 =");
    auto lines = Last(s);
    // Seven kept lines and the one under way: 12 − 3 + 12 = 21, the separator, then √9 + 2 = 5.
    // The = 5 is not yet in History.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], (shared::CalcHistoryLine{"", "12", {}}));
    EXPECT_EQ(lines[1], (shared::CalcHistoryLine{"−", "3", {}}));
    // Position and length of the highlighted operator within the text: one character at index 1 of
    // "3×4".
    EXPECT_EQ(lines[2], (shared::CalcHistoryLine{"+", "3×4", {{1, 1}}}));
    EXPECT_EQ(lines[3], (shared::CalcHistoryLine{"=", "21", {}}));
    EXPECT_EQ(lines[4], (shared::CalcHistoryLine{"_LINE", "———", {}}));
    EXPECT_EQ(lines[5], (shared::CalcHistoryLine{"", "√9", {}}));
    EXPECT_EQ(lines[6], (shared::CalcHistoryLine{"+", "2", {}}));
    EXPECT_EQ(lines[7], (shared::CalcHistoryLine{"=", "5", {}}));

    Session minus;
    minus.Press("12 × 2 − 3 =");
    EXPECT_EQ(Last(minus)[0], (shared::CalcHistoryLine{"", "12×2", {{2, 1}}}));
}

TEST_F(Walks, HighlightsCountCharactersNotBytes) {
    // The test needs this locale on the machine and stops here if it is not installed.
    ASSERT_NE(setlocale(LC_ALL, "fr_FR.UTF-8"), nullptr);
    Session s;
    s.Press("1234567 × 2 − 1 +");
    auto lines = Last(s);
    ASSERT_GE(lines.size(), 2u);
    // "1 234 567" with U+202F between the groups: nine characters, more bytes.
    EXPECT_EQ(lines[0].Expr, "1\u202F234\u202F567×2");
    // Seven digits and two separators put the × at 9. Counted in bytes it would be 13, since
    // U+202F takes three bytes in UTF-8.
    EXPECT_EQ(lines[0].HlInfo, (std::vector<shared::CalcHLItem>{{9, 1}}));
    EXPECT_EQ(lines.back().Op, "+");
}

TEST_F(Walks, NumbersUseTheTapeBudgetAndRounding) {
    Session s;
    // Twice the tape's own 12, so a text cut to the display's limit would differ from the expected
    // one.
    s.calc.Display.DisplayLimit = 24;
    s.Press("123456789012345 + 1 ÷ 3 =");
    auto lines = Last(s);
    CalcDispNumber big(BigFloat(123456789012345), 12, RoundingRule::kToNearestOrAwayFromZero,
                       false);
    EXPECT_EQ(lines[0].Expr, big.FormatAuto(12));
    // Makes sure the 15-digit number really exceeds the budget and takes the exponent form.
    // Otherwise the comparison above would prove little.
    EXPECT_NE(lines[0].Expr.find('e'), std::string::npos);

    s.calc.Display.FixedDecimals = true;
    s.calc.Display.RoundDecimals = 2;
    // No key is pressed in between: the numbers are formatted when the lines are read, so changed
    // display settings also affect lines written earlier.
    lines = Last(s);
    EXPECT_EQ(lines[1].Expr, "1.00÷3.00");
}

TEST_F(Walks, LineUnderWay) {
    Session s;
    s.Press("2 +");
    auto lines = Last(s);
    // After an operator the line under way shows that operator with the display's current text,
    // here still the 2.
    EXPECT_EQ(lines.back(), (shared::CalcHistoryLine{"+", "2", {}}));
    s.Press("3 =");
    lines = Last(s);
    EXPECT_EQ(lines.back(), (shared::CalcHistoryLine{"=", "5", {}}));
}

TEST_F(Walks, LastLinesTakeTheNewest) {
    Session s;
    s.calc.History.SetZeroLevelLimit(0);
    s.Press(
        "1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 12 + 13 + 14 + 15 + 16 + 17 + 18 + 19 "
        "+ 20 +");
    ASSERT_EQ(s.calc.History.History.size(), 20u);
    auto lines = Last(s);
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[0].Expr, "6");
    EXPECT_EQ(lines[14].Expr, "20");
    EXPECT_EQ(lines[15].Op, "+");
    // A count of 0 or below leaves only the line under way.
    EXPECT_EQ(Last(s, 0).size(), 1u);
    EXPECT_EQ(Last(s, -3).size(), 1u);
}

// Logs an export as flat text. "none" marks a null pointer, which stands for the line under way,
// as that has no stored line or token.
class RecordingExporter : public TapeVisitor {
  public:
    // 0 asks for the whole tape; a positive number asks for that many of the newest lines.
    int64_t max = 0;
    int maxCalls = 0;
    std::vector<std::string> calls;

    int64_t MaxItems() override {
        ++maxCalls;
        return max;
    }
    void BeginItem(const std::string& opText, const CalcHistory::Item* line) override {
        calls.push_back("begin " + opText + (line ? " line" : " none"));
    }
    void AddText(const std::string& text, const CalcHistory::Subitem* token) override {
        calls.push_back("text " + text +
                        (token ? " " + std::to_string(static_cast<int>(token->SitType)) : " none"));
    }
    void EndItem() override { calls.push_back("end"); }
};

TEST_F(Walks, ExportHandsEveryLineThenTheLineUnderWay) {
    Session s;
    s.Press("2 × 3 + 9 √ = C 4 +");
    RecordingExporter all;
    s.calc.History.ExportTo(all, s.calc.Display);
    // The limit is asked for once per export, not once per line.
    EXPECT_EQ(all.maxCalls, 1);
    // The number behind each text is the token's type: 0 for a number, 1 for a unary sign, 2 for
    // an operator. The separator has a line but no tokens, so its begin is followed directly by
    // its end.
    EXPECT_EQ(all.calls,
              (std::vector<std::string>{
                  "begin  line",  "text 2 0", "text × 2",         "text 3 0",    "end",
                  "begin + line", "text √ 1", "text 9 0",         "end",         "begin = line",
                  "text 9 0",     "end",      "begin ————— line", "end",         "begin  line",
                  "text 4 0",     "end",      "begin + none",     "text 4 none", "end"}));

    RecordingExporter newest;
    // The limit counts kept lines, separator included. The line under way comes on top, so three
    // items are handed out.
    newest.max = 2;
    s.calc.History.ExportTo(newest, s.calc.Display);
    EXPECT_EQ(newest.calls,
              (std::vector<std::string>{"begin ————— line", "end", "begin  line", "text 4 0", "end",
                                        "begin + none", "text 4 none", "end"}));
}

// ---- saved form ----

nlohmann::json SavedHistory(Session& s) {
    nlohmann::json top = nlohmann::json::object();
    engine::CalcHistoryCodec::Save(s.calc.History, top, "history");
    return top;
}

// The sessions stop in awkward places: inside an open bracket, with unary operations waiting,
// right after ")", after a clear and after "=". The restored calculator must then react to the
// same further keys exactly as the original does.
TEST(CalcHistorySave, RoundTripContinuesTheSameCalculation) {
    for (const char* keys :
         {"2 + 3 × ( 4 − 1", "2 + 3 = 9 √ sin", "2 × ( 3 + 4 )", "1 + 1 = 2 × C 5 ×", "2 + 3 ="}) {
        Session a;
        a.Press(keys);
        nlohmann::json top = nlohmann::json::object();
        a.calc.Save(top);
        Session b(false);
        b.calc.Restore(top);
        // Checked before any further key, so a difference here comes from saving or restoring and
        // not from the calculation.
        EXPECT_EQ(SavedHistory(b), SavedHistory(a)) << keys;
        EXPECT_EQ(b.Lines(), a.Lines()) << keys;
        a.Press(") + 7 = =");
        b.Press(") + 7 = =");
        EXPECT_EQ(b.Lines(), a.Lines()) << keys;
        EXPECT_EQ(b.Pending(), a.Pending()) << keys;
    }
}

TEST(CalcHistorySave, SavedFormKeys) {
    Session s;
    s.Press("( 2 + 3 ) √");
    nlohmann::json h = SavedHistory(s)["history"];
    EXPECT_TRUE(h["lastWasFinal"].is_boolean());
    EXPECT_EQ(h["lastWasEndbracket"], true);
    // Holds the token index of "(". It is still there after ")", together with lastWasEndbracket.
    EXPECT_EQ(h["bracketHistory"]["Stack"], nlohmann::json::array({0}));
    EXPECT_EQ(h["format"], 2);
    // A line: its operator key, then each token as [flags, value, text]; the flags hold the type,
    // 8 for Hl, 16 for isActive, 32 for a value and 64 times Len.
    const nlohmann::json& line = h["lines"][0];
    EXPECT_EQ(line[0], "");
    const nlohmann::json& open = line[1];
    // That is 307: type 3, active, with a value, and Len 4 for the tokens 2, +, 3 and ")".
    EXPECT_EQ(open[0], 3 + 16 + 32 + 4 * 64);
    EXPECT_TRUE(num::BigFloat::FromHexCodedText(open[1].get<std::string>()).has_value());
    EXPECT_EQ(open[2], "(");
    // The value is hexadecimal with a binary exponent, so 1p1 is 1 × 2 = 2.
    EXPECT_EQ(line[2], nlohmann::json::array({16 + 32, "1p1"}));  // 2, no text
    EXPECT_EQ(line[3][0], 2 + 8);                                 // "+", highlighted
    // Without the value flag the value is left out altogether, so the text moves up to second
    // place.
    EXPECT_EQ(line[3].size(), 2u);
    // The √ has not been written to the line yet. It is saved with the pending entry, or a
    // restored session would lose it.
    EXPECT_EQ(h["lastOp"]["Unaries"]["Stack"][0]["OpKey"], "sqrt");
    EXPECT_EQ(h["lastOp"]["OpKey"], "");
    EXPECT_EQ(h["lastOp"]["Priority"], 1);
}

TEST(CalcHistorySave, RestoreDropsLinesOverTheLimitSilently) {
    Session a;
    a.calc.History.SetZeroLevelLimit(0);
    a.Press("1 + 2 + 3 + 4 + 5 +");
    nlohmann::json top = SavedHistory(a);
    Session b(false);
    b.calc.History.SetZeroLevelLimit(3);
    int displayBefore = b.displayCalls;
    engine::CalcHistoryCodec::Restore(b.calc.History, top, "history");
    // The two oldest of the five lines are dropped during the restore, yet the tape's hooks hear
    // nothing, neither of the kept lines nor of the dropped ones.
    EXPECT_TRUE(b.tape.empty());
    EXPECT_EQ(b.Lines(), "+ → 3; + → 4; + → 5");
    EXPECT_EQ(b.calc.History.ZeroLevelCount, 3);
    // The pending entry is reported once, after which the main screen can show it.
    EXPECT_EQ(b.displayCalls, displayBefore + 1);
}

// Each case corrupts one key of a saved "( 2 + 3 ) √" session (one line, bracket at 0) and
// names which parts must have been restored anyway. A line that does not decode is left out; the
// next entry then starts a line of its own.
struct CorruptCase {
    const char* name;
    std::function<void(nlohmann::json&)> corrupt;
    // A dropped line goes with bracketsRestored false in the table, because the bracket position
    // would refer to a line that is not there.
    bool lineDropped;
    bool bracketsRestored;
    bool pendingRestored;
};

class CalcHistoryRestore : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(CalcHistoryRestore, MalformedKeyLeavesItsFieldAlone) {
    Session saved;
    saved.Press("( 2 + 3 ) √");
    nlohmann::json top = SavedHistory(saved);
    GetParam().corrupt(top["history"]);

    // The restoring history already has other content of its own.
    Session s;
    // Puts a line, an open bracket and a pending operator in place, so anything wrongly left over
    // shows up in the checks below.
    s.Press("7 × ( 8 +");
    const StateDamage damage = engine::CalcHistoryCodec::Restore(s.calc.History, top, "history");

    EXPECT_EQ(s.Lines(), GetParam().lineDropped ? "" : saved.Lines());
    EXPECT_EQ(damage.droppedLines, GetParam().lineDropped ? 1 : 0);
    if (GetParam().bracketsRestored) {
        EXPECT_EQ(s.calc.History.BracketHistory.Stack, std::vector<int64_t>{0});
    } else {
        EXPECT_TRUE(s.calc.History.BracketHistory.Stack.empty());
    }
    EXPECT_EQ(s.calc.History.LastOp.Unaries.Stack.size(), GetParam().pendingRestored ? 1u : 0u);
    // Two things count as damage to the pending entry: the entry itself was rejected, or the
    // bracket positions were rejected although their line was kept. When the line is dropped, the
    // lost bracket is counted under droppedLines alone.
    EXPECT_EQ(damage.pending, !GetParam().pendingRestored ||
                                  (!GetParam().bracketsRestored && !GetParam().lineDropped));
    // The flag survives a rejected bracket list and is cleared only when the line itself is gone.
    EXPECT_EQ(s.calc.History.lastWasEndbracket, !GetParam().lineDropped);
    EXPECT_FALSE(damage.tape);

    // Whatever was kept, the history goes on without touching anything out of range.
    s.Press(") + 1 = 4 × ( 5 ) 6 =");
    // After more keys the rows must still mirror their lines, which would fail if a stale bracket
    // position or length were used.
    s.ExpectRowsMatchLines();
}

// In a saved line element 0 is the operator key, so the token at index n is element n + 1: [0][1]
// is the "(" and [0][2] the first number. lenPastEnd claims 40 tokens in a line of five, and
// negativeLen stores -125, which is a Len of -2 with type 3. bracketNotOpen points at token 1,
// which exists but is the number 2 and not an opening bracket.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalcHistoryRestore,
    ::testing::Values(
        CorruptCase{"intact", [](nlohmann::json&) {}, false, true, true},
        CorruptCase{"sitType7", [](nlohmann::json& h) { h["lines"][0][2][0] = 7; }, true, false,
                    true},
        CorruptCase{"lenPastEnd", [](nlohmann::json& h) { h["lines"][0][1][0] = 3 + 48 + 40 * 64; },
                    true, false, true},
        CorruptCase{"negativeLen", [](nlohmann::json& h) { h["lines"][0][1][0] = -2 * 64 + 3; },
                    true, false, true},
        CorruptCase{"lineKeyUnknown", [](nlohmann::json& h) { h["lines"][0][0] = "zz"; }, true,
                    false, true},
        CorruptCase{"tokenNoArray",
                    [](nlohmann::json& h) {
                        h["lines"][0][3] = {{"Hl", false}};
                    },
                    true, false, true},
        CorruptCase{"badValue", [](nlohmann::json& h) { h["lines"][0][2][1] = "x"; }, true, false,
                    true},
        CorruptCase{
            "bracketPastEnd",
            [](nlohmann::json& h) { h["bracketHistory"]["Stack"] = nlohmann::json::array({99}); },
            false, false, true},
        CorruptCase{
            "bracketNotOpen",
            [](nlohmann::json& h) { h["bracketHistory"]["Stack"] = nlohmann::json::array({1}); },
            false, false, true},
        CorruptCase{
            "bracketNotInteger",
            [](nlohmann::json& h) { h["bracketHistory"]["Stack"] = nlohmann::json::array({"0"}); },
            false, false, true},
        CorruptCase{"pendingKeyUnknown", [](nlohmann::json& h) { h["lastOp"]["OpKey"] = "zz"; },
                    false, true, false},
        CorruptCase{"pendingKeyUnary", [](nlohmann::json& h) { h["lastOp"]["OpKey"] = "sqrt"; },
                    false, true, false},
        CorruptCase{"unaryKeyUnknown",
                    [](nlohmann::json& h) { h["lastOp"]["Unaries"]["Stack"][0]["OpKey"] = "z"; },
                    false, true, false},
        CorruptCase{"pendingMissingPriority",
                    [](nlohmann::json& h) { h["lastOp"].erase("Priority"); }, false, true, false}),
    [](const ::testing::TestParamInfo<CorruptCase>& info) { return info.param.name; });

// A line keeps its saved text until it changes: after every key of long sessions the text a save
// writes is the text every line encoded afresh gives.
TEST(CalcHistorySave, SavedTextFollowsEveryChange) {
    // The sessions mix what rewrites existing tokens: wrapping, replaced groups, repeated equals,
    // clearing, and brackets left open or closed once too often.
    const char* sessions[] = {
        "( 2 + 3 ) √ + 4 = = 5 × ( 6 − ( 7 ÷ 8 ) ) sin = C 9 + ( 1 ) 2 = √ √",
        "1 + 2 × ( 3 + 4 = 5 ) 6 CE 7 = ( ( 8 ) ) % 9 + = = C C 1 × 2 + 3 − 4 ÷ 5 = 1/x",
        "2 × ( 3 + ( 4 × 5 ) √ ) sin + ( 6 ) = 7 ( 8 + 9 ) ) = x² ( 1 log",
    };
    for (const char* keys : sessions) {
        Session s;
        s.calc.History.SetZeroLevelLimit(0);
        std::istringstream in(keys);
        std::string key;
        while (in >> key) {
            // Saving after each key matters: the text of a line is then already stored when the
            // next key changes that line, so a missed update shows up as old text.
            s.Press(key);
            std::string cached;
            CalcHistoryCodec::AppendText(s.calc.History, cached);
            // Both sides are compared as parsed JSON, so spacing and key order do not count.
            EXPECT_EQ(nlohmann::json::parse(cached), SavedHistory(s)["history"])
                << keys << " at " << key;
        }
    }
}

TEST(CalcHistorySave, EmptyTapeForcesLastWasFinal) {
    Session s;
    // The saved flag says false and the bracket list names position 0, but there is no line that
    // either could belong to.
    nlohmann::json top = {{"history",
                           {{"lastWasFinal", false},
                            {"history", nlohmann::json::array()},
                            {"bracketHistory", {{"Stack", nlohmann::json::array({0})}}}}}};
    engine::CalcHistoryCodec::Restore(s.calc.History, top, "history");
    // With no line to continue, the next operand has to start a new one, so the saved false is
    // overruled.
    EXPECT_TRUE(s.calc.History.lastWasFinal);
    EXPECT_TRUE(s.calc.History.BracketHistory.Stack.empty());
    s.Press("2 × 3 =");
    EXPECT_EQ(s.Lines(), "→ 2 × 3");
}

// Covers a missing key, a history that is a number, a top level that is an array, and inner keys
// of the wrong type.
TEST(CalcHistorySave, MissingOrForeignObjectChangesNothing) {
    Session s;
    s.Press("2 + 3 =");
    const std::string lines = s.Lines();
    const nlohmann::json before = SavedHistory(s);
    for (const nlohmann::json& top :
         {nlohmann::json::object(), nlohmann::json{{"history", 5}}, nlohmann::json::array(),
          nlohmann::json{{"history", {{"history", "no"}, {"lastOp", 1}}}}}) {
        engine::CalcHistoryCodec::Restore(s.calc.History, top, "history");
        // The same session is used for each input and compared with the state before the first, so
        // even a small change by one of them would show.
        EXPECT_EQ(SavedHistory(s), before) << top.dump();
    }
}

}  // namespace
}  // namespace engine

/*
 * Drives OpStack, which holds a calculator's pending operators, through key sequences and checks
 * the number each push hands back, then the public fields behind it. The scripted cases feed one
 * new stack push after push, so a result depends on the steps before it. Direct tests then look at
 * priorities, bracket offsets and the remembered operation that a further "=" repeats. The last
 * group saves a stack to JSON and restores it, whole or damaged; there the bracket markers in
 * Stack and the value of PriorityOffset have to agree before either is taken over.
 */
#include "app/engine/OpStack.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

using num::BigFloat;

// NaN is spelled out here so that the error marker has one fixed text in the expectations. An
// infinite value keeps its own description and would therefore fail a case that expects "NaN".
std::string Show(const BigFloat& v) {
    return v.IsNaN() ? "NaN" : v.Description();
}

// One push: the number on the display and the operator key; "" as the value means "drop it".
struct Step {
    int64_t value;
    std::string op;
    std::string shows;  // Description of what Push returns, "NaN" for the error marker
};

struct Script {
    // Becomes the test's name suffix through the lambda at the end of the instantiation;
    // GoogleTest wants letters, digits and underscores there, and no duplicates.
    std::string name;
    std::vector<Step> steps;
};

class OpStackScript : public ::testing::TestWithParam<Script> {};

TEST_P(OpStackScript, ShowsExpectedNumbers) {
    OpStack stack;
    // One stack lives through the whole script. The check is non-fatal, so after a wrong number
    // the remaining steps still run and are reported too.
    for (const Step& s : GetParam().steps) {
        EXPECT_EQ(Show(stack.Push(BigFloat(s.value), s.op)), s.shows)
            << "pushing " << s.value << " " << s.op;
    }
}

// A new operator first applies pending ones of equal or higher priority: in 2 power 3 power 2 the
// second power gives 2^3 = 8 and "=" gives 8^2 = 64, not 2^9 = 512. A repeated "=" takes the
// number pushed with it as its left side, so after 5, 8, 11 a push of 10 shows 10 + 3 = 13. A
// closing bracket returns the group's value, and the caller pushes that value again with the next
// key, like the 7 in 2 × (3 + 4) = 14. Dividing 5 by 0 has to show the error marker, not infinity.
INSTANTIATE_TEST_SUITE_P(
    Precedence, OpStackScript,
    ::testing::Values(
        Script{"TimesBeforePlusThenRepeat",
               {{2, "plus", "2"}, {3, "times", "3"}, {4, "=", "14"}, {14, "=", "26"}}},
        Script{"RepeatedEquals",
               {{2, "plus", "2"}, {3, "=", "5"}, {5, "=", "8"}, {8, "=", "11"}, {10, "=", "13"}}},
        Script{"EqualsUsesShownNumberAsRightSide",
               {{2, "times", "2"}, {2, "=", "4"}, {4, "=", "8"}}},
        Script{"EqualPrioritiesLeftToRight",
               {{2, "power", "2"}, {3, "power", "8"}, {2, "=", "64"}}},
        Script{"MinusIsLeftAssociative", {{10, "minus", "10"}, {3, "minus", "7"}, {2, "=", "5"}}},
        Script{"Bracket",
               {{2, "times", "2"}, {0, "(", "0"}, {3, "plus", "3"}, {4, ")", "7"}, {7, "=", "14"}}},
        Script{"EqualsClosesOpenBrackets",
               {{2, "times", "2"}, {0, "(", "0"}, {3, "plus", "3"}, {4, "=", "14"}}},
        Script{"NestedBrackets",
               {{0, "(", "0"},
                {0, "(", "0"},
                {1, "plus", "1"},
                {2, ")", "3"},
                {3, "times", "3"},
                {4, ")", "12"},
                {12, "minus", "12"},
                {2, "=", "10"}}},
        Script{"BracketOnlyRecordsNothingToRepeat",
               {{0, "(", "0"}, {3, "plus", "3"}, {4, ")", "7"}, {7, "=", "7"}, {7, "=", "7"}}},
        Script{"NumberBeforeBracketIsDropped",
               {{7, "(", "0"}, {2, "plus", "2"}, {3, ")", "5"}, {5, "=", "5"}}},
        Script{"CloseWithoutOpenAppliesEverything",
               {{2, "plus", "2"}, {3, "times", "3"}, {4, ")", "14"}}},
        Script{"DivisionByZeroIsError", {{5, "div", "5"}, {0, "=", "NaN"}}},
        Script{"ZeroByZeroIsError", {{0, "div", "0"}, {0, "=", "NaN"}}},
        Script{"RootTakesDegreeOnTheLeft", {{3, "root", "3"}, {27, "=", "3"}}},
        Script{"EEScalesByTen", {{2, "EE", "2"}, {3, "=", "2000"}}},
        Script{"EqualsOnFreshStackShowsValue", {{5, "=", "5"}, {5, "=", "5"}}}),
    [](const auto& info) { return info.param.name; });

TEST(OpStack, RepeatRemembersLastAppliedOperation) {
    OpStack s;
    s.Push(BigFloat(2), "plus");
    s.Push(BigFloat(3), "times");
    s.Push(BigFloat(4), "=");
    // 3 × 4 = 12 is applied first and 2 + 12 = 14 last, so the pair kept for repeating is plus
    // with 12, not times with 4.
    EXPECT_EQ(s.RepeatOp, "plus");
    EXPECT_EQ(Show(s.RepeatRightSide), "12");
    EXPECT_TRUE(s.JustRepeatedOp.empty());
    // With nothing pending, "=" repeats the remembered pair, 14 + 12 = 26, and notes it as just
    // repeated. The first "=" had pending work, which is why it left that key empty.
    s.Push(BigFloat(14), "=");
    EXPECT_EQ(s.JustRepeatedOp, "plus");
    EXPECT_EQ(Show(s.JustRepeatedRightSide), "12");
    // Any push empties the just-repeated key again.
    s.Push(BigFloat(26), "times");
    EXPECT_TRUE(s.JustRepeatedOp.empty());
    // Starting a new operation drops the remembered operator as well, so a later "=" cannot repeat
    // plus 12.
    EXPECT_TRUE(s.RepeatOp.empty());
}

// Each open bracket raises the offset by 1000, and an operator is stored with its own priority
// plus the current offset: plus is 10 + 1000 = 1010 inside one bracket, while times outside stays
// at 20. A marker stores the raised offset itself, here 1000 and 2000. Operators inside a bracket
// thus outrank those outside it.
TEST(OpStack, BracketMarkersCarryTheOffset) {
    OpStack s;
    s.Push(BigFloat(2), "times");
    s.Push(BigFloat(0), "(");
    s.Push(BigFloat(3), "plus");
    s.Push(BigFloat(0), "(");
    // Fatal, because the indexed checks below need four entries.
    ASSERT_EQ(s.Stack.size(), 4u);
    EXPECT_EQ(s.PriorityOffset, 2000);
    EXPECT_EQ(s.Stack[0].Priority, 20);
    EXPECT_EQ(s.Stack[1].OpCode, "(");
    EXPECT_EQ(s.Stack[1].Priority, 1000);
    // A marker has no left operand; NaN fills the place.
    EXPECT_TRUE(s.Stack[1].LeftSide.IsNaN());
    EXPECT_EQ(s.Stack[2].Priority, 1010);
    EXPECT_EQ(s.Stack[3].Priority, 2000);
    // The bracket key removes the inner marker and takes 1000 off the offset. The "=" that follows
    // closes the outer bracket itself and runs to the bottom: 3 + 1 = 4, then 2 × 4 = 8.
    s.Push(BigFloat(1), ")");
    EXPECT_EQ(s.PriorityOffset, 1000);
    s.Push(BigFloat(1), "=");
    EXPECT_EQ(s.PriorityOffset, 0);
    EXPECT_TRUE(s.Stack.empty());
}

TEST(OpStack, ReplaceOp) {
    OpStack empty;
    // With nothing pending there is no operator to swap, so the result is 0 and no entry is added.
    EXPECT_EQ(Show(empty.ReplaceOp("plus")), "0");
    EXPECT_TRUE(empty.Stack.empty());

    OpStack a;  // 2 + 3 × → plus: applies 2 + 3
    a.Push(BigFloat(2), "plus");
    a.Push(BigFloat(3), "times");
    // The 3 waiting for times becomes the right side of the older plus, because the replacement
    // has the same priority 10. The sum 5 is then held as the left side of the new plus.
    EXPECT_EQ(Show(a.ReplaceOp("plus")), "5");
    ASSERT_EQ(a.Stack.size(), 1u);
    EXPECT_EQ(a.Stack[0].OpCode, "plus");

    OpStack b;  // 2 × 3 + → times: leaves 6 × pending
    b.Push(BigFloat(2), "times");
    b.Push(BigFloat(3), "plus");
    // 2 × 3 was already applied when plus came in, so the stored 6 is what moves over to times.
    EXPECT_EQ(Show(b.ReplaceOp("times")), "6");
    ASSERT_EQ(b.Stack.size(), 1u);
    EXPECT_EQ(b.Stack[0].Priority, 20);
    EXPECT_EQ(Show(b.Push(BigFloat(2), "=")), "12");
}

// An open bracket holds no operator to replace; removing its marker would leave the offset
// without a marker and every later priority 1000 too high.
TEST(OpStack, ReplaceOpLeavesOpenBracketAlone) {
    OpStack s;
    s.Push(BigFloat(2), "times");
    s.Push(BigFloat(0), "(");
    EXPECT_EQ(Show(s.ReplaceOp("plus")), "0");
    ASSERT_EQ(s.Stack.size(), 2u);
    EXPECT_EQ(s.Stack[1].OpCode, "(");
    EXPECT_EQ(s.PriorityOffset, 1000);
    EXPECT_TRUE(OpStack::IsConsistent(s.Stack, s.PriorityOffset));
    // The refused replacement leaves the expression intact: 3 + 4 = 7 inside the bracket, then 2 ×
    // 7 = 14.
    s.Push(BigFloat(3), "plus");
    EXPECT_EQ(Show(s.Push(BigFloat(4), ")")), "7");
    EXPECT_EQ(Show(s.Push(BigFloat(7), "=")), "14");
}

TEST(OpStack, ClearKeepsJustRepeatedPair) {
    OpStack s;
    s.Push(BigFloat(2), "plus");
    s.Push(BigFloat(3), "=");
    s.Push(BigFloat(5), "=");
    s.Push(BigFloat(0), "(");
    s.Clear();
    EXPECT_TRUE(s.Stack.empty());
    EXPECT_EQ(s.PriorityOffset, 0);
    EXPECT_TRUE(s.RepeatOp.empty());
    // The right side outlives Clear, but the empty RepeatOp is what stops a repetition: 9 "="
    // shows 9, where plus 3 would give 12.
    EXPECT_EQ(Show(s.RepeatRightSide), "3");
    EXPECT_EQ(Show(s.Push(BigFloat(9), "=")), "9");
}

TEST(OpStack, ForeignKeysChangeNothing) {
    OpStack s;
    s.Push(BigFloat(2), "plus");
    // A key that names a real operation is still passed over when it takes one operand, as sqrt
    // does: the value comes back as given and the pending plus stays alone.
    EXPECT_EQ(Show(s.Push(BigFloat(3), "sqrt")), "3");
    EXPECT_EQ(Show(s.Push(BigFloat(3), "nope")), "3");
    EXPECT_EQ(s.Stack.size(), 1u);
}

// --- coded form ---------------------------------------------------------------------------------

OpStack Sample() {
    // Ends with 7 times at priority 20, a bracket marker at 1000 and 0.1 minus at 1010, under
    // offset 1000. The double 0.1 has a long binary fraction, so a coded form that lost digits
    // would be noticed.
    OpStack s;
    s.Push(BigFloat(2), "plus");
    s.Push(BigFloat(3), "=");
    s.Push(BigFloat(5), "=");  // RepeatOp plus 3, JustRepeated plus 3
    s.Push(BigFloat(7), "times");
    s.Push(BigFloat(0), "(");
    s.Push(BigFloat::FromDouble(0.1), "minus");
    return s;
}

// Numbers are matched by coded text, so the NaN left side of a bracket marker can be compared too;
// under the usual number rules NaN does not equal itself.
void ExpectSame(const OpStack& a, const OpStack& b) {
    // Fatal to keep the index inside both vectors; it ends this helper, not the calling test.
    ASSERT_EQ(a.Stack.size(), b.Stack.size());
    for (size_t i = 0; i < a.Stack.size(); ++i) {
        EXPECT_EQ(a.Stack[i].LeftSide.CodedText(), b.Stack[i].LeftSide.CodedText());
        EXPECT_EQ(a.Stack[i].OpCode, b.Stack[i].OpCode);
        EXPECT_EQ(a.Stack[i].Priority, b.Stack[i].Priority);
    }
    EXPECT_EQ(a.PriorityOffset, b.PriorityOffset);
    EXPECT_EQ(a.RepeatOp, b.RepeatOp);
    EXPECT_EQ(a.RepeatRightSide.CodedText(), b.RepeatRightSide.CodedText());
    EXPECT_EQ(a.JustRepeatedOp, b.JustRepeatedOp);
    EXPECT_EQ(a.JustRepeatedRightSide.CodedText(), b.JustRepeatedRightSide.CodedText());
}

TEST(OpStackState, RoundTrip) {
    OpStack s = Sample();
    // Later pushes in Sample() emptied this key, so it is set by hand to give Save something to
    // write.
    s.JustRepeatedOp = "plus";  // as right after a repetition
    nlohmann::json top = nlohmann::json::object();
    s.Save(top);
    ASSERT_TRUE(top["stack"].is_object());
    EXPECT_EQ(top["stack"].size(), 6u);

    OpStack restored;
    // Dumping and parsing sends the state through JSON text, as a file would.
    restored.Restore(nlohmann::json::parse(top.dump()));
    ExpectSame(s, restored);
    // The restored stack keeps working: 7 × ( 0.1 − 1 ) =
    BigFloat group = restored.Push(BigFloat(1), ")");
    // Computed with the same arithmetic in the same order, because 0.1 is inexact in binary and a
    // typed -6.3 need not give the same description.
    BigFloat expected = BigFloat(7) * (BigFloat::FromDouble(0.1) - BigFloat(1));
    EXPECT_EQ(Show(restored.Push(group, "=")), Show(expected));
}

// The key names belong to the state file: a record written by an earlier run must still read.
TEST(OpStackState, ReadsTheFileKeys) {
    OpStack s;
    s.Restore(nlohmann::json::parse(R"({"stack":{
        "stack":[{"LeftSide":"7p0","OpCode":"times","Priority":20},
                 {"LeftSide":"nan","OpCode":"(","Priority":1000}],
        "priorityOffset":1000,"repeatOp":"plus","repeatRightSide":"3p0",
        "justRepeatedOp":"minus","justRepeatedRightSide":"5p0"}})"));
    ASSERT_EQ(s.Stack.size(), 2u);
    EXPECT_EQ(Show(s.Stack[0].LeftSide), "7");
    EXPECT_EQ(s.Stack[1].OpCode, "(");
    EXPECT_EQ(s.PriorityOffset, 1000);
    EXPECT_EQ(s.RepeatOp, "plus");
    EXPECT_EQ(Show(s.RepeatRightSide), "3");
    EXPECT_EQ(s.JustRepeatedOp, "minus");
    EXPECT_EQ(Show(s.JustRepeatedRightSide), "5");

    // A round trip alone would still pass if Save and Restore changed a name together; the literal
    // keys here and in the record above pin both directions.
    nlohmann::json top = nlohmann::json::object();
    s.Save(top);
    for (const char* key : {"stack", "priorityOffset", "repeatOp", "repeatRightSide",
                            "justRepeatedOp", "justRepeatedRightSide"}) {
        EXPECT_TRUE(top["stack"].contains(key)) << key;
    }
}

TEST(OpStackState, MissingOrNonObjectChangesNothing) {
    OpStack s = Sample();
    OpStack before = s;
    // The three inputs lack the outer key, hold text under it, or are no object at all. They hit
    // the same stack in turn, so a change made by any of them shows in the one comparison.
    s.Restore(nlohmann::json::object());
    s.Restore(nlohmann::json{{"stack", "text"}});
    s.Restore(nlohmann::json::array());
    ExpectSame(before, s);
}

// Each case edits the saved form of Sample() and names the fields that must stay as they were.
struct Damage {
    std::string name;
    std::function<void(nlohmann::json&)> edit;
    // True when the stack stays empty, as in the new object that reads the damaged record.
    bool keepsStack;
    // True when the offset is 0 afterwards, which also fits a record whose own offset is 0.
    bool keepsOffset;
    bool keepsRepeatOp;
};

class OpStackDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(OpStackDamage, MalformedKeyLeavesItsFieldUnchanged) {
    nlohmann::json top = nlohmann::json::object();
    Sample().Save(top);
    // The subscript yields a reference to the inner object, so the edit reaches the record that
    // Restore reads.
    GetParam().edit(top["stack"]);

    OpStack fresh;  // empty stack, offset 0, nothing to repeat
    fresh.Restore(top);
    OpStack sample = Sample();
    EXPECT_EQ(fresh.Stack.empty(), GetParam().keepsStack);
    EXPECT_EQ(fresh.PriorityOffset, GetParam().keepsOffset ? 0 : sample.PriorityOffset);
    EXPECT_EQ(fresh.RepeatOp, GetParam().keepsRepeatOp ? "" : sample.RepeatOp);
    EXPECT_TRUE(OpStack::IsConsistent(fresh.Stack, fresh.PriorityOffset));
    // Whatever was restored, the stack can be evaluated to the end.
    fresh.Push(BigFloat(1), "=");
    EXPECT_TRUE(fresh.Stack.empty());
    EXPECT_EQ(fresh.PriorityOffset, 0);
}

// Damage to an item or to the offset costs both, since they are taken as a pair: offset 2000 needs
// two markers where the stack has one, and minus inside the bracket must be 1010, not 5. Stack
// operators must take two operands and compute something, so sqrt and "=" are refused like an
// unknown key. The repeat key is judged separately, so a bad one leaves stack and offset restored.
INSTANTIATE_TEST_SUITE_P(
    Restore, OpStackDamage,
    ::testing::Values(
        // Samples's stack holds a bracket marker, so it needs offset 1000 and vice versa.
        Damage{"OffsetMissing", [](auto& j) { j.erase("priorityOffset"); }, true, true, false},
        Damage{"OffsetWithoutMarker", [](auto& j) { j["priorityOffset"] = 2000; }, true, true,
               false},
        Damage{"OffsetNotInteger", [](auto& j) { j["priorityOffset"] = 1000.5; }, true, true,
               false},
        Damage{"StackMissing", [](auto& j) { j.erase("stack"); }, true, true, false},
        Damage{"ItemWithoutPriority", [](auto& j) { j["stack"][1].erase("Priority"); }, true, true,
               false},
        Damage{"ItemUnknownOp", [](auto& j) { j["stack"][0]["OpCode"] = "frobnicate"; }, true, true,
               false},
        Damage{"ItemUnaryOp", [](auto& j) { j["stack"][0]["OpCode"] = "sqrt"; }, true, true, false},
        Damage{"ItemEqualsOp", [](auto& j) { j["stack"][0]["OpCode"] = "="; }, true, true, false},
        Damage{"ItemWrongPriority", [](auto& j) { j["stack"][2]["Priority"] = 5; }, true, true,
               false},
        Damage{"ItemBadNumber", [](auto& j) { j["stack"][0]["LeftSide"] = "12x"; }, true, true,
               false},
        Damage{
            "StackWithoutMarkerAndOffsetZero",
            [](auto& j) {
                // A single plus at 10 without a marker agrees with offset 0, so this pair is
                // accepted although it differs from the one in Sample().
                j["stack"] = nlohmann::json::array(
                    {{{"LeftSide", BigFloat(4).ToJson()}, {"OpCode", "plus"}, {"Priority", 10}}});
                j["priorityOffset"] = 0;
            },
            false, true, false},
        Damage{"RepeatOpUnknown", [](auto& j) { j["repeatOp"] = "frobnicate"; }, false, false,
               true},
        Damage{"RepeatOpBracket", [](auto& j) { j["repeatOp"] = "("; }, false, false, true}),
    [](const auto& info) { return info.param.name; });

TEST(OpStackState, OffsetAloneMustMatchCurrentStack) {
    OpStack s;
    s.Push(BigFloat(0), "(");  // current: one marker, offset 1000
    // A key that arrives alone is checked against what the object already holds: offset 0 does not
    // fit the marker on the stack.
    s.Restore(nlohmann::json{{"stack", {{"priorityOffset", 0}}}});
    EXPECT_EQ(s.PriorityOffset, 1000);
    s.Restore(nlohmann::json{{"stack", {{"stack", nlohmann::json::array()}}}});
    // An empty stack does not match offset 1000 either; nothing changes.
    EXPECT_EQ(s.Stack.size(), 1u);
    // With both keys present they are checked against each other, not against the old state, so
    // the pair is taken.
    s.Restore(
        nlohmann::json{{"stack", {{"stack", nlohmann::json::array()}, {"priorityOffset", 0}}}});
    EXPECT_TRUE(s.Stack.empty());
    EXPECT_EQ(s.PriorityOffset, 0);
}

}  // namespace
}  // namespace engine

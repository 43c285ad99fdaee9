/*
 * Exercises the bank of calculator memory registers: storing, adding, subtracting, trimming, and
 * the JSON round trip. Registers run oldest first in memData. MemSize caps them when a value is
 * memorized or TrimToSize runs, while Restore loads a record whole. Registers() turns the bank
 * into text, so one comparison covers both order and content.
 */
#include "app/engine/CalcMemory.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {
namespace {

using num::BigFloat;

std::vector<std::string> Registers(const CalcMemory& m) {
    std::vector<std::string> out;
    for (const BigFloat& x : m.memData) out.push_back(x.Description());
    return out;
}

TEST(CalcMemory, MemorizeKeepsTheNewestMemSize) {
    CalcMemory m;
    for (int i = 1; i <= 6; ++i) m.Memorize(BigFloat(i));
    EXPECT_EQ(Registers(m), (std::vector<std::string>{"2", "3", "4", "5", "6"}));

    m.MemSize = 0;
    m.Memorize(BigFloat(7));
    EXPECT_TRUE(m.memData.empty());
    m.MemSize = -3;  // kept as none, not an endless trim
    m.Memorize(BigFloat(8));
    EXPECT_TRUE(m.memData.empty());
}

TEST(CalcMemory, AddAndSubtractChangeOnlyTheNewestRegister) {
    CalcMemory empty;
    empty.Add(BigFloat(5));
    empty.Add(BigFloat(3));
    EXPECT_EQ(Registers(empty), std::vector<std::string>{"8"});

    CalcMemory negative;
    negative.Subtract(BigFloat(4));
    EXPECT_EQ(Registers(negative), std::vector<std::string>{"-4"});

    CalcMemory three;
    three.memData = {BigFloat(1), BigFloat(2), BigFloat(3)};
    three.Add(BigFloat(10));
    EXPECT_EQ(Registers(three), (std::vector<std::string>{"1", "2", "13"}));
    three.Subtract(BigFloat(20));
    EXPECT_EQ(Registers(three), (std::vector<std::string>{"1", "2", "-7"}));

    // m+ never adds a register to a full bank.
    CalcMemory full;
    for (int i = 1; i <= 5; ++i) full.Memorize(BigFloat(i));
    full.Add(BigFloat(1));
    EXPECT_EQ(full.memData.size(), 5u);

    // SetLast leaves an empty bank empty, whereas Add and Subtract above start a register from
    // zero.
    CalcMemory none;
    none.SetLast(BigFloat(9));
    EXPECT_TRUE(none.memData.empty());
}

TEST(CalcMemory, ErrorValuesStay) {
    CalcMemory m;
    m.Memorize(BigFloat::NaN());
    m.Add(BigFloat(1));
    ASSERT_EQ(m.memData.size(), 1u);
    EXPECT_TRUE(m.memData[0].IsNaN());
}

TEST(CalcMemory, SaveRestoreRoundTripAndTrim) {
    CalcMemory seven;
    seven.MemSize = 10;
    // Most thirds have no finite binary form, so equality after the round trip needs the stored
    // bits, not a rounded decimal.
    for (int i = 1; i <= 7; ++i) seven.Memorize(BigFloat(i) / BigFloat(3));
    nlohmann::json top = nlohmann::json::object();
    seven.Save(top);
    ASSERT_TRUE(top["memory"]["memData"].is_array());

    CalcMemory m;
    m.Restore(top);
    ASSERT_EQ(m.memData.size(), 7u);  // loaded whole
    for (size_t i = 0; i < 7; ++i) EXPECT_TRUE(m.memData[i] == seven.memData[i]);
    m.TrimToSize();
    ASSERT_EQ(m.memData.size(), 5u);
    // Seven registers cut to the default five lose the two oldest, so the former index 2 moves to
    // index 0.
    EXPECT_TRUE(m.memData[0] == seven.memData[2]);
}

TEST(CalcMemory, MalformedRecordLeavesRegistersAlone) {
    CalcMemory m;
    m.memData = {BigFloat(42)};
    // One bad entry rejects the whole array, so 42 survives. The empty array further down is a
    // valid record and does clear the bank.
    for (const char* text :
         {R"({})", R"({"memory": 3})", R"({"memory": {}})", R"({"memory": {"memData": "1"}})",
          R"({"memory": {"memData": ["0p0", "bad"]}})", R"({"memory": {"memData": [1]}})"}) {
        m.Restore(nlohmann::json::parse(text));
        EXPECT_EQ(Registers(m), std::vector<std::string>{"42"}) << text;
    }
    m.Restore(nlohmann::json::parse(R"({"memory": {"memData": []}})"));
    EXPECT_TRUE(m.memData.empty());
}

}  // namespace
}  // namespace engine

/*
 * Checks that code points of one to four UTF-8 bytes survive Append followed by DecodeAt, with
 * both agreeing on the length.
 */
#include "platform/core/Utf8.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace core {
namespace {

TEST(Utf8Test, AppendWritesWhatDecodeReads) {
    const struct {
        char32_t codePoint;
        std::size_t bytes;
    } cases[] = {{U'A', 1}, {0x7F, 1},   {0x80, 2},    {0x7FF, 2},
                 {U'√', 3}, {0xFFFD, 3}, {0x10000, 4}, {0x10FFFF, 4}};
    for (const auto& c : cases) {
        // The byte already there shows that Append extends the string and DecodeAt honours its
        // offset: 0x80 must give size 3.
        std::string out = "x";
        Utf8::Append(out, c.codePoint);
        ASSERT_EQ(out.size(), 1 + c.bytes) << std::hex << static_cast<std::uint32_t>(c.codePoint);
        char32_t back = 0;
        EXPECT_EQ(Utf8::DecodeAt(out, 1, back), c.bytes);
        EXPECT_EQ(back, c.codePoint);
    }
}

}  // namespace
}  // namespace core

/*
 * Writes raw bytes to a temporary folder and checks what TextFile::Read makes of them. One test
 * holds the accepted encodings, which must all come back as the same UTF-8 text; the other holds
 * the refusals, where Read returns nothing and the reason arrives through the error code.
 */
#include "platform/core/TextFile.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/platform/core/TempDir.h"

namespace {

using core::TextFile;
namespace fs = std::filesystem;

TEST(TextFile, ByteOrderMarksPickTheEncoding) {
    // "a−€😀" in each form; the mark is dropped.
    const std::string want = "a\xE2\x88\x92\xE2\x82\xAC\xF0\x9F\x98\x80\n";
    struct Case {
        const char* name;
        // The UTF-16 rows pass an explicit length, since they contain NUL bytes at which a plain
        // literal would end. 😀 is U+1F600, the surrogate pair D83D DE00, stored as 3D D8 00 DE in
        // little-endian order.
        std::string bytes;
    } cases[] = {
        {"utf-8 without a mark", want},
        {"utf-8 with a mark", "\xEF\xBB\xBF" + want},
        {"utf-16 le", std::string("\xFF\xFE"
                                  "a\0\x12\x22\xAC\x20\x3D\xD8\x00\xDE\n\0",
                                  14)},
        {"utf-16 be", std::string("\xFE\xFF"
                                  "\0a\x22\x12\x20\xAC\xD8\x3D\xDE\x00\0\n",
                                  14)},
    };
    core::testing::TempDir tmp;
    for (const auto& c : cases) {
        const fs::path p = tmp.path() / "t.txt";
        std::ofstream(p, std::ios::binary) << c.bytes;
        std::error_code ec;
        auto text = TextFile::Read(p, &ec);
        ASSERT_TRUE(text) << c.name << ": " << ec.message();
        EXPECT_EQ(*text, want) << c.name;
    }
}

TEST(TextFile, UndecodableMissingAndOversizedFilesAreErrors) {
    core::testing::TempDir tmp;
    struct Case {
        const char* name;
        std::string bytes;
        std::errc want;
    } cases[] = {
        {"invalid utf-8", "caf\xE9", std::errc::illegal_byte_sequence},
        {"a lone surrogate in utf-16", std::string("\xFF\xFE\x00\xD8", 4),
         std::errc::illegal_byte_sequence},
        {"an odd utf-16 length", std::string("\xFE\xFF\0", 3), std::errc::illegal_byte_sequence},
    };
    for (const auto& c : cases) {
        const fs::path p = tmp.path() / "t.txt";
        std::ofstream(p, std::ios::binary) << c.bytes;
        std::error_code ec;
        EXPECT_FALSE(TextFile::Read(p, &ec)) << c.name;
        EXPECT_EQ(ec, std::make_error_code(c.want)) << c.name;
    }
    std::error_code ec;
    EXPECT_FALSE(TextFile::Read(tmp.path() / "missing.txt", &ec));
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);

    const fs::path big = tmp.path() / "big.txt";
    {
        std::ofstream out(big, std::ios::binary);
        // One byte after a gap of kMaxBytes gives a file of kMaxBytes + 1, the smallest size over
        // the limit; the block closes the stream before the read.
        out.seekp(static_cast<std::streamoff>(TextFile::kMaxBytes));
        out.put('a');
    }
    EXPECT_FALSE(TextFile::Read(big, &ec));
    EXPECT_EQ(ec, std::errc::file_too_large);
}

}  // namespace

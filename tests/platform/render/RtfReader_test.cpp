/*
 * Feeds RTF source to RtfReader::Read and checks the text and font runs that come back. One test
 * makes its input with RtfWriter, and the rest spell out the RTF by hand, so they hold the reader
 * to the format itself and not just to the writer's habits. Read's result tests false on failure,
 * and the reason goes into the error string.
 */
#include "platform/render/RtfReader.h"

#include <gtest/gtest.h>

#include "platform/render/RtfWriter.h"

namespace {

using gfx::AttributedString;
using gfx::Font;
using gfx::RtfReader;

TEST(RtfReader, ReadsBackWhatTheWriterWrote) {
    AttributedString text;
    AttributedString::Attributes bold, plain, sans;
    bold.font = Font::Monospaced(10, Font::Weight::kBold);
    plain.font = Font::Monospaced(10);
    // RTF's \fs counts half-points, so 12.5 is written as 25 and can come back exactly; a size off
    // that grid could not pass the equality check below.
    sans.font = Font("Inter", 12.5);
    text.Append("Tape \xE2\x80\x94 2024\n", bold);
    // Braces and the backslash are RTF syntax and need escaping, the emoji lies beyond 16 bits,
    // and leading spaces could be lost as control word delimiters.
    text.Append("  12 \xE2\x88\x92 3 = 9 {x} \\ \xF0\x9F\x98\x80\n\tend", plain);
    text.Append(" sans", sans);
    std::string error;
    auto back = RtfReader::Read(gfx::RtfWriter::Write(text), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->Text(), text.Text());
    // Stops here on a mismatch, because the loop indexes both run lists with one counter.
    ASSERT_EQ(back->Runs().size(), text.Runs().size());
    for (size_t i = 0; i < text.Runs().size(); ++i) {
        const auto& want = text.Runs()[i];
        const auto& got = back->Runs()[i];
        EXPECT_EQ(got.start, want.start) << i;
        EXPECT_EQ(got.length, want.length) << i;
        EXPECT_EQ(got.attributes.font->Family(), want.attributes.font->Family()) << i;
        EXPECT_EQ(got.attributes.font->PointSize(), want.attributes.font->PointSize()) << i;
        EXPECT_EQ(got.attributes.font->IsBold(), want.attributes.font->IsBold()) << i;
    }
}

TEST(RtfReader, Constructs) {
    struct Case {
        const char* name;
        std::string rtf;
        // Expected UTF-8. Literals are split after \x94 because a following b would be read as
        // another hex digit.
        std::string want;
    } cases[] = {
        {"\\u with its replacement skipped", R"({\rtf1 a\u8212?b})",
         "a\xE2\x80\x94"
         "b"},
        {"\\uc0 skips nothing", R"({\rtf1\uc0 a\u8212 b})",
         "a\xE2\x80\x94"
         "b"},
        {"\\uc2", R"({\rtf1\uc2 \u8722\'2d\'2dx})", "\xE2\x88\x92x"},
        {"a negative \\u", R"({\rtf1 \u-3913?})", "\xEF\x82\xB7"},
        {"\\'hh in code page 1252", R"({\rtf1 \'97\'e9\'80})", "\xE2\x80\x94\xC3\xA9\xE2\x82\xAC"},
        {"escapes", R"({\rtf1 \\\{\}\~x})", "\\{}\xC2\xA0x"},
        {"a skipped destination", R"({\rtf1 a{\*\x whatever {nested}}b})", "ab"},
        {"tables, info and pictures are not text",
         R"({\rtf1{\fonttbl{\f0 Mono;}}{\colortbl;\red0\green0\blue0;}{\info{\title T}}{\pict 0a0b}x})",
         "x"},
        {"an unknown word is ignored", R"({\rtf1 a\frobnicate12 b})", "ab"},
        {"\\par, \\line and \\tab", R"({\rtf1 a\par b\line c\tab d})", "a\nb\nc\td"},
        {"line ends in the source are not text", "{\\rtf1 a\r\nb}", "ab"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto text = RtfReader::Read(c.rtf, &error);
        ASSERT_TRUE(text) << c.name << ": " << error;
        EXPECT_EQ(text->Text(), c.want) << c.name;
    }
}

TEST(RtfReader, FontTableGivesFamiliesAndBoldRanges) {
    auto text = RtfReader::Read(
        R"({\rtf1\deff1{\fonttbl{\f0\fnil Inter;}{\f1\fmodern{\*\panose 02}DejaVu Sans Mono;}}\fs20 ab\b cd\b0\f0\fs30 e})");
    ASSERT_TRUE(text);
    // Text changes font at \b and again at \b0\f0\fs30, which together start a single run: "ab",
    // "cd", "e".
    ASSERT_EQ(text->Runs().size(), 3u);
    EXPECT_EQ(text->Runs()[0].attributes.font->Family(), "DejaVu Sans Mono");
    EXPECT_EQ(text->Runs()[0].attributes.font->PointSize(), 10);
    EXPECT_FALSE(text->Runs()[0].attributes.font->IsBold());
    EXPECT_TRUE(text->Runs()[1].attributes.font->IsBold());
    EXPECT_EQ(text->Runs()[1].length, 2u);
    EXPECT_EQ(text->Runs()[2].attributes.font->Family(), "Inter");
    EXPECT_EQ(text->Runs()[2].attributes.font->PointSize(), 15);
}

TEST(RtfReader, MalformedDocumentsAreReadErrors) {
    std::string deep = "{\\rtf1 ";
    for (int i = 0; i < RtfReader::kMaxDepth; ++i) deep += "{";
    std::string deepEnd;
    // One more closing brace than the loop above opens, to match the \rtf1 group too, so depth is
    // the only fault.
    for (int i = 0; i <= RtfReader::kMaxDepth; ++i) deepEnd += "}";
    std::string allowed = "{\\rtf1 ";
    // Starts at 1 because the \rtf1 group counts as a level, which puts x exactly at kMaxDepth.
    for (int i = 1; i < RtfReader::kMaxDepth; ++i) allowed += "{";
    allowed += "x";
    for (int i = 0; i < RtfReader::kMaxDepth; ++i) allowed += "}";
    struct Case {
        const char* name;
        std::string rtf;
    } cases[] = {
        {"no header", "{\\pard hello}"},
        {"plain text", "hello"},
        {"empty", ""},
        {"unclosed", "{\\rtf1 a{b}"},
        {"closed too often", "{\\rtf1 a}}"},
        {"65 nested groups", deep + deepEnd},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(RtfReader::Read(c.rtf, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    auto text = RtfReader::Read(allowed);
    ASSERT_TRUE(text) << "64 nested groups";
    EXPECT_EQ(text->Text(), "x");
}

}  // namespace

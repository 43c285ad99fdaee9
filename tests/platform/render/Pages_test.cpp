/*
 * Checks styled text from its splitting into lines to its output as drawn pages and RTF, along
 * with default paper and PDF page sizes. The text cases build an AttributedString through In() and
 * compare lines, page counts, pixels or bytes. Page counts and band edges are computed from a
 * measured line height, so they follow the font in use.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "platform/core/ScopedLocale.h"
#include "platform/render/AttributedString.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Canvas.h"
#include "platform/render/PageRenderer.h"
#include "platform/render/Paper.h"
#include "platform/render/PdfDocument.h"
#include "platform/render/RtfWriter.h"
#include "platform/render/TextLayout.h"

namespace gfx {
namespace {

// Sets the font alone and leaves the rest at its defaults, so two calls with equal fonts give
// equal attributes, which the check for merged runs needs.
AttributedString::Attributes In(const Font& font) {
    AttributedString::Attributes a;
    a.font = font;
    return a;
}

TEST(AttributedString, SplitLinesKeepsAttributesAndDropsTheFinalBreak) {
    AttributedString text("ab\n", In(Font::Monospaced(10)));
    text.Append("\u00e4\n\nc", In(Font::Monospaced(8)));
    text.Append("d\n", In(Font::Monospaced(8)));
    const auto lines = text.SplitLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].Text(), "ab");
    EXPECT_EQ(lines[1].Text(), "\u00e4");
    EXPECT_EQ(lines[1].AttributesAt(0).font->PointSize(), 8);
    EXPECT_TRUE(lines[2].Empty());
    EXPECT_EQ(lines[3].Text(), "cd");
    EXPECT_EQ(lines[3].Runs().size(), 1u);  // appended runs of equal attributes merge
    EXPECT_TRUE(AttributedString().SplitLines().empty());
}

TEST(Paper, FollowsTheLocale) {
    struct Case {
        const char* locale;
        Size size;
    } cases[] = {
        {"C", {595.2, 841.8}}, {"de_DE.UTF-8", {595.2, 841.8}}, {"en_US.UTF-8", {612, 792}}};
    for (const Case& c : cases) {
        core::ScopedLocale l(c.locale);
        // A locale that can't be set is skipped, so its case then checks nothing.
        if (!l.Ok()) continue;
        EXPECT_EQ(Paper::Default(), c.size) << c.locale;
    }
}

TEST(PageRenderer, LinesNeverSplitAndWrapAtThePrintableWidth) {
    PageRenderer r;
    r.SetPaperRect({0, 0, 200, 100});
    r.SetPrintableRect({10, 10, 180, 80});
    TextLayout probe(AttributedString("0"), Font::Monospaced(10), Color::Black());
    // The line multiple scales the measured height and the spacing is added once, matching
    // ParagraphStyle{4, 1.5} below.
    const double pitch = probe.GetSize().height * 1.5 + 4;
    AttributedString::Attributes a = In(Font::Monospaced(10));
    a.paragraph = ParagraphStyle{4, 1.5};
    std::string text;
    for (int i = 0; i < 7; ++i) text += "line " + std::to_string(i) + "\n";
    r.AddText(AttributedString(text, a), 0);
    // Rounds down because a line that doesn't fit whole moves to the next page; the page count
    // then rounds up. With a pitch of 22, 80 / 22 gives 3 lines a page and (7 + 2) / 3 = 3 pages.
    const int perPage = static_cast<int>(80 / pitch);
    EXPECT_EQ(r.NumberOfPages(), (7 + perPage - 1) / perPage);

    // A paragraph wider than the page wraps: more lines, more pages.
    PageRenderer wide;
    wide.SetPaperRect({0, 0, 200, 100});
    wide.SetPrintableRect({10, 10, 180, 80});
    // The text has no line break, so only wrapping at the width can give it more than one line.
    wide.AddText(AttributedString(std::string(7 * 30, 'x'), a), 0);  // about 6 lines of 30
    EXPECT_GE(wide.NumberOfPages(), r.NumberOfPages());
    EXPECT_EQ(PageRenderer().NumberOfPages(), 0);
}

TEST(PageRenderer, BackgroundFillsTheWholePitchBehindItsCharacters) {
    PageRenderer r;
    r.SetPaperRect({0, 0, 200, 100});
    r.SetPrintableRect({10, 10, 180, 80});
    AttributedString::Attributes a = In(Font::Monospaced(10));
    a.paragraph = ParagraphStyle{6, 1.2};
    AttributedString::Attributes band = a;
    band.background = Color::Rgb(0, 0, 255);
    AttributedString text(" ab\n", band);
    text.Append(" cd\n", band);
    text.Append(" ef\n", a);
    r.AddText(text, 0);
    Bitmap page(200, 100);
    page.Clear(Color::White(1));
    {
        Canvas canvas(page);
        r.DrawPage(0, canvas, r.PaperRect());
    }
    TextLayout probe(AttributedString("0"), Font::Monospaced(10), Color::Black());
    const double pitch = probe.GetSize().height * 1.2 + 6;
    // Measures y from the top of the printable area. Column 12 lies in each line's leading space,
    // where no glyph covers the background, and the red test tells blue from white, whose blue is
    // also full.
    auto blue = [&](double y) {
        return page.PixelAt(12, static_cast<int>(10 + y)).b > 0.9 &&
               page.PixelAt(12, static_cast<int>(10 + y)).r < 0.1;
    };
    EXPECT_TRUE(blue(1));
    EXPECT_TRUE(blue(pitch - 1));  // the spacing below the text too
    EXPECT_TRUE(blue(pitch + 1));
    EXPECT_TRUE(blue(2 * pitch - 1));
    EXPECT_FALSE(blue(2 * pitch + 1));
    // Three characters of 10 points end well before x = 60, though y = 15 is inside the first
    // band.
    EXPECT_EQ(page.PixelAt(60, 15), Color::White(1));  // only behind the characters
}

TEST(PdfDocument, PagesOfTheirOwnSize) {
    PdfDocument pdf;
    EXPECT_FALSE(PdfDocument().Finish());  // no page, no document
    pdf.BeginPage({100, 200}).FillRect({0, 0, 10, 10}, Color::Black());
    pdf.BeginPage({300, 400});
    EXPECT_EQ(pdf.PageCount(), 2);
    const auto bytes = pdf.Finish();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->rfind("%PDF-", 0), 0u);
    EXPECT_NE(bytes->find("/MediaBox [ 0 0 100 200 ]"), std::string::npos);
    EXPECT_NE(bytes->find("/MediaBox [ 0 0 300 400 ]"), std::string::npos);
}

TEST(RtfWriter, FontTableSizesBoldAndEscapes) {
    AttributedString text("a\\b{c}\n", In(Font::Monospaced(12)));
    text.Append("\u00e4\U0001F600", In(Font::Monospaced(9, Font::Weight::kBold)));
    const std::string rtf = RtfWriter::Write(text);
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(rtf.find("{\\f0\\fmodern\\fprq1\\fcharset0 DejaVu Sans Mono;}"), std::string::npos);
    EXPECT_NE(rtf.find("\\fs24 a\\\\b\\{c\\}\\par"), std::string::npos);
    EXPECT_NE(rtf.find("\\fs18 \\b \\u228?\\u-10179?\\u-8704?"), std::string::npos);
    for (unsigned char c : rtf) EXPECT_LT(c, 0x80);
}

// The whole document, byte for byte: runs of three fonts (one without a font), every kind of
// escape, a character beyond U+FFFF, stray and cut bytes.
TEST(RtfWriter, WholeDocument) {
    AttributedString text("Tape\n\t{x}\\\x01", In(Font::Monospaced(12, Font::Weight::kBold)));
    text.Append("12 \u00d7 (\u221a3 \u2212 4)\n\u2014\u2014\n", In(Font::Monospaced(12)));
    text.Append("\U0001F600 \x80\xC3", {});
    text.Append("z\xF0", In(Font::System(10.5)));
    // Only changes of formatting are written: the last run shares \f1 with the run without a font,
    // so just its size appears, 10.5 points as \fs21.
    EXPECT_EQ(RtfWriter::Write(text),
              "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
              "{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset0 DejaVu Sans Mono;}{\\f1\\fnil\\fcharset0 "
              "Inter;}}\n"
              "\\pard\\plain \\f0 \\fs24 \\b Tape\\par\n"
              "\\tab \\{x\\}\\\\\\'01\\b0 12 \\u215? (\\u8730?3 \\u8722? 4)\\par\n"
              "\\u8212?\\u8212?\\par\n"
              "\\f1 \\fs34 \\u-10179?\\u-8704? \\u128?\\fs21 \\u250?\\'00}\n");
}

}  // namespace
}  // namespace gfx

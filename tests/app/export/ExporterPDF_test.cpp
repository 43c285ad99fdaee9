/*
 * Exports tapes as PDF, reads the pages back with poppler and compares paper size, row order and
 * the header lines that share rows with the tape. Export in the fixture turns a file into page
 * sizes and text rows, on which most of the tests work by index. The grey bands cannot be seen in
 * extracted text, so that test drives ExporterPDF and CustomPrintPageRenderer itself, draws the
 * page into a bitmap and samples pixels. Tests that depend on a locale pass over it when it is not
 * installed.
 */
#include "app/export/ExporterPDF.h"

#include <poppler-document.h>
#include <poppler-page.h>

#include <cmath>
#include <fstream>
#include <tuple>

#include "app/engine/Utf8.h"
#include "app/export/CustomPrintPageRenderer.h"
#include "app/export/TapeExport.h"
#include "platform/core/Log.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Canvas.h"
#include "platform/render/TextLayout.h"
#include "tests/app/export/ExportFixture.h"

namespace exports {
namespace {

using testing::Type;

// The two vectors run in parallel: rows[i] holds the text of the page whose size is pages[i].
struct Pdf {
    std::vector<gfx::Size> pages;
    std::vector<std::vector<std::string>> rows;  // per page, the lines of its text as laid out
};

class PdfTest : public testing::ExportTest {
  protected:
    // SetSink hands back the sink that was in place, so this member holds the earlier sink, not
    // the silent one. The destructor puts it back, so later tests log as before.
    core::Log::Sink quiet = core::Log::SetSink([](core::Log::Level, std::string_view) {});
    ~PdfTest() override { core::Log::SetSink(quiet); }

    // A failed export or load is recorded as a test failure and returns an empty Pdf, so callers
    // must check the size of rows before they index into it.
    Pdf Export() {
        Pdf out;
        auto path = TapeExport::Export(ExportFormat::kPdf, *calc, To("t.pdf"));
        EXPECT_TRUE(path);
        if (!path) return out;
        std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path->string()));
        EXPECT_TRUE(doc);
        if (!doc) return out;
        for (int i = 0; i < doc->pages(); ++i) {
            std::unique_ptr<poppler::page> page(doc->create_page(i));
            const poppler::rectf box = page->page_rect();
            out.pages.push_back({box.width(), box.height()});
            // Physical layout keeps text that stands side by side on one line, so a header line
            // arrives in the same string as the tape row next to it. The tests rely on this.
            const auto utf8 =
                page->text(poppler::rectf(), poppler::page::physical_layout).to_utf8();
            std::vector<std::string> lines = Lines(std::string(utf8.begin(), utf8.end()));
            // Lines of nothing but blanks and form feeds are dropped. Without this, the row
            // numbers used in the tests would shift.
            std::erase_if(lines, [](const std::string& l) {
                return l.find_first_not_of(" \f") == std::string::npos;
            });
            out.rows.push_back(lines);
        }
        return out;
    }

    // Builds n em dashes. Each takes three bytes in UTF-8, so Rule(50).size() is 150, not 50.
    static std::string Rule(int n) {
        std::string r;
        for (int i = 0; i < n; ++i) r += "\u2014";
        return r;
    }
    // The row's own part, without a header line beside it.
    static std::string Trim(const std::string& row) {
        // Only blanks at the two ends are cut. Blanks inside the row stay, and so does a header
        // line that follows the row's text.
        const size_t end = row.find_last_not_of(' ');
        if (end == std::string::npos) return "";
        const size_t start = row.find_first_not_of(' ');
        return row.substr(start, end + 1 - start);
    }
};

TEST_F(PdfTest, PaperFollowsTheLocale) {
    struct Case {
        const char* locale;
        gfx::Size size;
    } cases[] = {
        {"C", {595.2, 841.8}}, {"de_DE.UTF-8", {595.2, 841.8}}, {"en_US.UTF-8", {612, 792}}};
    for (const Case& c : cases) {
        core::ScopedLocale l(c.locale);
        if (!l.Ok()) continue;
        const Pdf pdf = Export();
        ASSERT_EQ(pdf.pages.size(), 1u) << c.locale;
        EXPECT_NEAR(pdf.pages[0].width, c.size.width, 0.01) << c.locale;
        EXPECT_NEAR(pdf.pages[0].height, c.size.height, 0.01) << c.locale;
    }
    EXPECT_NEAR(CustomPrintPageRenderer().PrintableRect().X(), 72.5714285714, 1e-9);
    // The left margin of 72.571 is half of 1016 / 7 = 145.143, so the right margin is equally
    // wide. The width is based on 595.2, the A4 size, and is therefore checked outside the loop,
    // where no ScopedLocale is alive.
    EXPECT_NEAR(CustomPrintPageRenderer().PrintableRect().Width(), 595.2 - 1016.0 / 7, 1e-9);
    EXPECT_EQ(CustomPrintPageRenderer().HeaderHeight(), 0);
}

TEST_F(PdfTest, HeaderLinesStandBesideTheFirstRows) {
    Pdf pdf = Export();  // empty tape: opening rule, pending row, closing rule
    ASSERT_EQ(pdf.rows.size(), 1u);
    // Three rows take only the first three header lines. The export must not add rows for the
    // other two, which appear below once the tape has two more lines.
    ASSERT_EQ(pdf.rows[0].size(), 3u);
    EXPECT_EQ(Trim(pdf.rows[0][0]), Rule(50) + "   Calculation Tape");
    EXPECT_NE(pdf.rows[0][1].find("0    03/05/24 14:07"), std::string::npos);
    EXPECT_EQ(Trim(pdf.rows[0][2]), Rule(50) + "   " + Rule(20));

    AddLine("plus", {{"1", Type::kNumber}});
    AddLine("times", {{"2", Type::kNumber}});
    pdf = Export();
    ASSERT_EQ(pdf.rows[0].size(), 5u);
    EXPECT_NE(pdf.rows[0][1].find("1    03/05/24 14:07"), std::string::npos);
    EXPECT_NE(pdf.rows[0][2].find("2    " + Rule(20)), std::string::npos);
    EXPECT_NE(pdf.rows[0][3].find("0    Made with Tallivo"), std::string::npos);
    // rfind with position 0 can match only at the start, so this asks whether the row begins with
    // the rule.
    EXPECT_EQ(pdf.rows[0][4].rfind(Rule(50), 0), 0u);
    EXPECT_NE(pdf.rows[0][4].find("Calculator with a tape"), std::string::npos);
}

TEST_F(PdfTest, HeaderLinesNeverWrapIntoTheRowsOnA4InGerman) {
    core::ScopedLocale de("de_DE.UTF-8");
    if (!de.Ok()) GTEST_SKIP() << "de_DE.UTF-8 not installed";
    for (int i = 1; i <= 6; ++i) AddLine("plus", {{std::to_string(i), Type::kNumber}});
    core::testing::TempDir tooLong;
    std::filesystem::create_directories(tooLong.path() / "strings");
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // on disk before any export runs.
    std::ofstream(tooLong.path() / "strings/de.json")
        << R"j({"Made with Tallivo\nCalculator with a tape":
                "Erstellt mit einem Rechner, dessen Name viel zu lang ist\nund einer zweiten Zeile, die auch nicht passt"})j";
    struct Case {
        std::optional<std::string> resources;  // the project's own when not given
        const char* fourth;                    // the first and last word of header lines 4 and 5
        const char* fourthEnd;
        const char* fifth;
        const char* fifthEnd;
    } cases[] = {
        {std::nullopt, "Erstellt", "Tallivo", "Rechner", "Rechenstreifen"},
        {tooLong.path().string(), "Erstellt", "ist", "und", "passt"},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that the override lasts for one pass only. The first case
        // leaves it empty and uses the project's own strings.
        std::optional<core::testing::ScopedEnv> resources;
        if (c.resources) resources.emplace("TALLIVO_RESOURCES", *c.resources);
        core::Localization::OverrideLanguage("de");
        const Pdf pdf = Export();
        ASSERT_EQ(pdf.rows.size(), 1u) << c.fourth;
        EXPECT_NEAR(pdf.pages[0].width, 595.2, 0.01);
        // The rule, six lines, the pending line and the closing rule; no row of header words.
        ASSERT_EQ(pdf.rows[0].size(), 9u) << c.fourthEnd;
        // A header line that wrapped would put its words on a row of their own and break this run
        // of plus signs.
        for (int i = 1; i <= 6; ++i) EXPECT_EQ(pdf.rows[0][i].substr(0, 1), "+") << i;
        for (auto [row, first, last] :
             {std::tuple{3, c.fourth, c.fourthEnd}, std::tuple{4, c.fifth, c.fifthEnd}}) {
            const std::string& text = pdf.rows[0][row];
            EXPECT_NE(text.find(first), std::string::npos) << text;
            // The row must end with the header line's last word, so an overlong line has to fit
            // whole on its row instead of being cut.
            EXPECT_EQ(Trim(text).substr(Trim(text).size() - std::string(last).size()), last)
                << text;
        }
    }
}

TEST_F(PdfTest, ALongTapeFillsWholePagesInOrder) {
    const int lines = 3000;
    for (int i = 1; i <= lines; ++i) AddLine("plus", {{std::to_string(i), Type::kNumber}});
    const Pdf pdf = Export();
    const size_t rows = lines + 3;  // opening rule, the lines, the pending row, closing rule
    // The first page sets the measure, so the test does not depend on how many rows fit on the
    // paper.
    const size_t perPage = pdf.rows[0].size();
    // Division rounded up: with 60 rows to a page, 3003 rows would give (3003 + 59) / 60 = 51
    // pages.
    EXPECT_EQ(pdf.pages.size(), (rows + perPage - 1) / perPage);
    std::vector<std::string> all;
    for (size_t p = 0; p < pdf.rows.size(); ++p) {
        // Only the last page may be short.
        if (p + 1 < pdf.rows.size()) {
            EXPECT_EQ(pdf.rows[p].size(), perPage) << p;
        }
        for (const std::string& r : pdf.rows[p]) all.push_back(r);
    }
    ASSERT_EQ(all.size(), rows);
    for (int i = 1; i <= lines; ++i) {
        // Row 0 is the opening rule, so tape line i stands at index i.
        const std::string row = all[i];
        const std::string value = std::to_string(i);
        ASSERT_EQ(row.substr(0, 1), "+") << i;
        // The five header lines share rows 0 to 4, so only from row 5 on is the value the last
        // text of its row.
        if (i > 4) {
            ASSERT_EQ(Trim(row).substr(Trim(row).size() - value.size()), value) << row;
        }
    }
    EXPECT_EQ(Trim(all.back()), Rule(50));
}

TEST_F(PdfTest, OddTapeLinesLieOnGreyBandsThatSeparatorsDoNotAdvance) {
    AddLine("", {{"1", Type::kNumber}});                    // white
    AddLine("plus", {{"2", Type::kNumber}});                // grey
    AddLine("---", {});                                     // white, not counted
    AddLine("times", {{"3", Type::kNumber}});               // white
    AddLine("plus", {{std::string(30, 'a'), Type::kOther},  // grey, two rows
                     {std::string(30, 'b'), Type::kOther}});
    // These steps stand in for a full export so that the text in interData can be drawn into a
    // bitmap. The two rules written by hand enclose the tape rows and shift them down by one.
    ExporterPDF pdf(Pinned());
    pdf.BuildHeaderLines();
    pdf.WriteLine(ExporterPDF::RuleRow(), false);
    calc->History.ExportTo(pdf, calc->Display);
    pdf.WriteLine(ExporterPDF::RuleRow(), false);
    gfx::AttributedString::Attributes style;
    style.paragraph = gfx::ParagraphStyle{2, 1.2};
    pdf.interData.SetAttributes(0, pdf.interData.Length(), style);
    CustomPrintPageRenderer renderer;
    renderer.AddText(pdf.interData, 0);
    ASSERT_EQ(renderer.NumberOfPages(), 1);

    // Two pixels per unit, so that the samples taken 0.6 units from a band's edge fall on a pixel
    // clear of that edge.
    const double scale = 2;
    const gfx::Rect paper = renderer.PaperRect();
    gfx::Bitmap page(static_cast<int>(paper.Width() * scale),
                     static_cast<int>(paper.Height() * scale), scale);
    page.Clear(gfx::Color::White(1));
    {
        gfx::Canvas canvas(page);
        renderer.DrawPage(0, canvas, paper);
    }
    gfx::TextLayout probe(gfx::AttributedString("0"), gfx::Font::Monospaced(10),
                          gfx::Color::Black());
    // Must use the same 1.2 and 2 as the paragraph style above. Otherwise the sample points drift
    // away from the rows further down the page.
    const double pitch = probe.GetSize().height * 1.2 + 2;
    const gfx::Rect area = renderer.PrintableRect();
    auto grey = [&](double y) {
        // Left of every glyph: the rows start with a blank.
        const gfx::Color c = page.PixelAt(static_cast<int>((area.X() + 2) * scale),
                                          static_cast<int>((area.Y() + y) * scale));
        return std::abs(c.r - 0.9) < 0.02;
    };
    // Row 0 is the rule and rows 1 and 2 are the first two lines. The separator in row 3 is not
    // counted, so the line in row 4 is the third and white. The fourth wraps over rows 5 and 6 in
    // grey, the pending row 7 is white again, and row 8 is the closing rule.
    const bool expected[] = {false, false, true, false, false, true, true, false, false};
    for (int row = 0; row < 9; ++row) EXPECT_EQ(grey((row + 0.5) * pitch), expected[row]) << row;
    // The two rows of the wrapped line form one band: grey at their common edge too.
    EXPECT_TRUE(grey(6 * pitch));
    EXPECT_TRUE(grey(6 * pitch - 0.6));
    EXPECT_FALSE(grey(3 * pitch + 0.6));  // the separator rule's row is white up to its edge
}

TEST_F(PdfTest, LocaleSeparatorsInTextCsvAndPdf) {
    struct Case {
        const char* locale;
        std::string value;  // 1234567.5 + 1
    } cases[] = {{"de_DE.UTF-8", "1.234.568,5"}, {"fr_FR.UTF-8", "1\u202F234\u202F568,5"}};
    for (const Case& c : cases) {
        core::ScopedLocale l(c.locale);
        if (!l.Ok()) continue;
        // Made anew while the locale is in force, so the keys, the result and all three exports
        // run under it.
        calc = MakeCalculator();
        Keys("_1 _2 _3 _4 _5 _6 _7 _. _5 plus _1 =");
        const std::string text =
            Read(*TapeExport::Export(ExportFormat::kPlainText, *calc, To("t.txt")));
        const std::vector<std::string> lines = Lines(text);
        ASSERT_GE(lines.size(), 3u);
        // The pending row holds the result; a grouping character counts as one character.
        EXPECT_EQ(lines[lines.size() - 2],
                  "=" + std::string(50 - 1 - engine::Utf8::Length(c.value), ' ') + c.value)
            << c.locale;
        const std::string csv = Read(*TapeExport::Export(ExportFormat::kCsv, *calc, To("t.csv")));
        EXPECT_NE(csv.find("=; " + c.value + "\r\n"), std::string::npos) << c.locale;
        const Pdf pdf = Export();
        ASSERT_FALSE(pdf.rows.empty());
        // Text extraction gives the narrow no-break space back as a blank.
        std::string extracted = c.value;
        // The narrow no-break space is three bytes long in UTF-8, hence the 3. Each pass removes
        // one, so the loop ends when none is left.
        for (size_t at; (at = extracted.find("\u202F")) != std::string::npos;)
            extracted.replace(at, 3, " ");
        bool found = false;
        for (const std::string& row : pdf.rows[0])
            found |= row.find(extracted) != std::string::npos;
        EXPECT_TRUE(found) << c.locale;
    }
}

}  // namespace
}  // namespace exports

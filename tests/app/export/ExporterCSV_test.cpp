/*
 * Checks how tape contents become CSV fields and HTML rows. Field quoting is tried on its own
 * first. Whole tapes are then built with AddLine, exported through TapeExport and read back, so
 * the expected strings pin blanks and record ends as well as values. The HTML case writes no file:
 * it hands an ExporterHTML straight to the history and compares the markup and state gathered in
 * it.
 */
#include "app/export/ExporterCSV.h"

#include "app/export/ExporterHTML.h"
#include "app/export/TapeExport.h"
#include "tests/app/export/ExportFixture.h"

namespace exports {
namespace {

using testing::Type;
using CsvTest = testing::ExportTest;

// A field is wrapped in quotes when it holds the separator, a quote or a line break, and inner
// quotes are doubled. The comma in 1,234.5 needs none because the separator passed in is a
// semicolon.
TEST_F(CsvTest, QuotingTable) {
    struct Case {
        std::string field, written;
    } cases[] = {
        {"a;b", "\"a;b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"with blanks", "with blanks"},
        {"1,234.5", "1,234.5"},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"line\nfeed", "\"line\nfeed\""},
        {"", ""},
        {"-5", "-5"},
        {"+", "+"},
        {"=", "="},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExporterCSV::QuoteFields({c.field}, ";"), std::vector<std::string>{c.written})
            << c.field;
}

TEST_F(CsvTest, RecordsOfATape) {
    EXPECT_EQ(Read(*TapeExport::Export(ExportFormat::kCsv, *calc, To("empty.csv"))),
              "Operation;Expression\r\n;0\r\n");

    // Negative values, "+" and "=" are data and stay as they are; a separator gives "; "; the
    // first token of a line carries the blank the line before calls for.
    AddLine("", {{"-5", Type::kNumber}});
    AddLine("plus", {{"3", Type::kNumber}});
    AddLine("---", {});
    AddLine("=", {{"(", Type::kBracket}, {"-2", Type::kNumber}, {")", Type::kBracket}});
    AddLine("", {{"+", Type::kOther}, {"=", Type::kOther}});
    AddLine("", {{"a;\"b\"\nc", Type::kOther}});  // as a restored state file could hold
    EXPECT_EQ(Read(*TapeExport::Export(ExportFormat::kCsv, *calc, To("t.csv"))),
              "Operation;Expression\r\n"
              ";-5\r\n"
              "+; 3\r\n"
              "; \r\n"
              "=;(-2)\r\n"
              "; + =\r\n"
              ";\" a;\"\"b\"\"\nc\"\r\n"
              "; 0\r\n");
}

TEST_F(CsvTest, HtmlRowsEscapeTheirTexts) {
    AddLine("plus", {{"1", Type::kNumber}, {"<b>&", Type::kOther}});
    // Set by hand so that one row shows both classes, hl for this token and nhl for its neighbour.
    calc->History.History.back()->Subitems[0]->Hl = true;
    AddLine("---", {});
    ExporterHTML html;
    calc->History.ExportTo(html, calc->Display);
    EXPECT_EQ(html.interData,
              "<div class=\"tr even\"><div class=\"th\">+</div><div class=\"td\">"
              "<span class=\"hl\">1</span> <span class=\"nhl\">&lt;b&gt;&amp;</span></div></div>"
              "<div class=\"tr even\"><div class=\"td line\"><div class=\"hr\"></div></div></div>"
              "<div class=\"tr odd\"><div class=\"th\"></div><div class=\"td\">"
              "<span class=\"nhl\">0</span></div></div>");
    EXPECT_EQ(html.thisExprSuff, "0");
    // The plus row and the pending row count, the separator between them does not.
    EXPECT_EQ(html.lineCount, 2);
}

}  // namespace
}  // namespace exports

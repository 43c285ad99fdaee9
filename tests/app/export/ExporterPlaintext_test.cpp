/*
 * Checks the plain text and RTF exports of a tape, with CSV added in the golden files. ExampleTape
 * supplies the lines that exercise the layout rules, and the tests compare its exports with stored
 * files, with exact rows and with each other. For RTF, a small reader in this file turns the
 * markup back into text plus a bold flag and a size for each character. That text must equal the
 * plain text export of the same calculator.
 */
#include "app/export/ExporterPlaintext.h"

#include "app/engine/Utf8.h"
#include "app/export/ExporterRTF.h"
#include "app/export/TapeExport.h"
#include "tests/app/export/ExportFixture.h"

namespace exports {
namespace {

using testing::Type;

// The members are public because GoldenFiles takes the address of ExampleTape through this class.
// From a derived test class, C++ refuses that for a protected member.
class TextExportTest : public testing::ExportTest {
  public:
    // The rows the Parts give as examples, one tape line each.
    void ExampleTape() {
        AddLine("plus", {{"1,234.5", Type::kOther}});
        AddLine("", {{"42", Type::kNumber}});
        AddLine("", {{"12", Type::kNumber}, {"+", Type::kBinary}, {"345", Type::kNumber}});
        // 22 + 1 + 23 = 46 characters; one more token with its blank would make 48.
        AddLine("times", {{std::string(22, 'a'), Type::kOther},
                          {std::string(23, 'b'), Type::kOther},
                          {"c", Type::kOther}});
        AddLine("---", {});
        AddLine("---", {});
        AddLine("rand", {{"7", Type::kNumber}});  // a 4-character symbol
        // Sixty characters cannot fit the 47 columns for values, so this token gets a row to
        // itself and overruns the width.
        AddLine("=", {{"5", Type::kNumber}, {std::string(60, 'x'), Type::kOther}});
        AddLine("---", {});
    }

    // A failed export is recorded and gives an empty string, so the caller's own comparison still
    // runs.
    std::string Export(ExportFormat format, const std::string& name) {
        auto path = TapeExport::Export(format, *calc, To(name));
        EXPECT_TRUE(path);
        return path ? Read(*path) : "";
    }
};

TEST_F(TextExportTest, GoldenFiles) {
    struct Case {
        const char* name;
        void (TextExportTest::*build)();
    } cases[] = {
        {"empty", nullptr},
        {"examples", &TextExportTest::ExampleTape},
    };
    for (const Case& c : cases) {
        // Each case needs a new calculator, or the lines of the case before would still be on the
        // tape.
        calc = MakeCalculator();
        if (c.build) (this->*c.build)();
        for (const char* ext : {"txt", "csv"}) {
            const std::string file = std::string(c.name) + "." + ext;
            CheckGolden(
                Export(std::string(ext) == "txt" ? ExportFormat::kPlainText : ExportFormat::kCsv,
                       file),
                file);
        }
    }
    // A tape made by keys.
    calc = MakeCalculator();
    Keys("_1 _2 plus _3 _4 _5 times _6 = _C _7 sqrt plus _2 _0 div _3 =");
    CheckGolden(Export(ExportFormat::kPlainText, "keys.txt"), "keys.txt");
    CheckGolden(Export(ExportFormat::kCsv, "keys.csv"), "keys.csv");
}

TEST_F(TextExportTest, RowsAreFiftyCharactersWideExceptWhereAToken) {
    ExampleTape();
    const std::vector<std::string> lines = Lines(Export(ExportFormat::kPlainText, "t.txt"));
    ASSERT_EQ(lines.size(), 21u);
    // The first eight lines come before the first tape row. The rows that follow are the ones
    // checked for width.
    for (size_t i = 8; i < lines.size(); ++i) {
        // Counts characters, not bytes: the multiplication sign takes two bytes but one column.
        const int64_t width = engine::Utf8::Length(lines[i]);
        if (lines[i].rfind("rand", 0) == 0) {
            EXPECT_EQ(width, 51) << lines[i];  // no blank after the symbol, values still 47 wide
        } else if (lines[i].find("xxxx") != std::string::npos) {
            EXPECT_EQ(lines[i], std::string(60, 'x'));  // written unchanged, no leading blanks
        } else {
            EXPECT_EQ(width, 50) << lines[i];
        }
    }
    // The sign and its blanks fill three columns and the values are set to the right in the other
    // 47. Here that makes 1 + 42 + 7 = 50.
    EXPECT_EQ(lines[8], "+" + std::string(42, ' ') + "1,234.5");
    EXPECT_EQ(lines[9], std::string(48, ' ') + "42");
    EXPECT_EQ(lines[10], std::string(42, ' ') + "12 + 345");
    EXPECT_EQ(lines[11],
              "\u00D7" + std::string(3, ' ') + std::string(22, 'a') + " " + std::string(23, 'b'));
    EXPECT_EQ(lines[12], std::string(49, ' ') + "c");  // a new value line without a blank
    // Two separators in a row give two rules; a separator as the last line gives one rule
    // before the pending row, and the file ends with exactly one closing rule.
    EXPECT_EQ(lines[13] + "\n", RuleLine());
    EXPECT_EQ(lines[14] + "\n", RuleLine());
    EXPECT_EQ(lines[18] + "\n", RuleLine());
    EXPECT_EQ(lines[19], std::string(49, ' ') + "0");
    EXPECT_EQ(lines[20] + "\n", RuleLine());
}

// The smallest RTF reader that answers what the test asks: the text with its line breaks, the
// font table, and which characters are bold at which size.
struct RtfRead {
    std::string text;
    std::string bold;  // "B" or "-" per code point of text
    std::string fontTable;
    std::vector<int> halfPoints;
};

// Walks the markup once and keeps only the current bold flag and size, with no stack for groups: a
// closing brace does not bring back earlier values. It therefore suits RTF that sets both
// outright.
RtfRead ReadRtf(const std::string& rtf) {
    RtfRead out;
    bool b = false;
    int fs = 0;
    int depth = 0, tableDepth = -1;
    // Must be called once per code point, since it adds a single flag and a single size each time.
    // Inside the font table the text goes to fontTable instead, so font names never mix with the
    // document's text.
    auto put = [&](const std::string& utf8) {
        if (tableDepth >= 0) {
            out.fontTable += utf8;
            return;
        }
        out.text += utf8;
        out.bold += b ? 'B' : '-';
        out.halfPoints.push_back(fs);
    };
    auto utf8 = [](uint32_t cp) {
        std::string s;
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            // The shift binds tighter than the or. For U+00D7 the two bytes are 0xC0 | 3 = 0xC3
            // and 0x80 | 0x17 = 0x97.
            s += static_cast<char>(0xC0 | cp >> 6);
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | cp >> 12);
            s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | cp >> 18);
            s += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
        return s;
    };
    uint32_t high = 0;
    for (size_t i = 0; i < rtf.size();) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
            ++i;
        } else if (c == '}') {
            // Compared before depth goes down, because tableDepth holds the depth inside the font
            // table's group. Groups for single fonts lie deeper and do not end the table.
            if (depth == tableDepth) tableDepth = -1;
            --depth;
            ++i;
        } else if (c == '\n' || c == '\r') {
            // Raw line breaks in RTF source carry no meaning; only the control word par makes a
            // break in the text.
            ++i;
        } else if (c == '\\') {
            const char n = rtf[i + 1];
            if (n == '\\' || n == '{' || n == '}') {
                put(std::string(1, n));
                i += 2;
                continue;
            }
            size_t j = i + 1;
            while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
            const std::string word = rtf.substr(i + 1, j - i - 1);
            size_t k = j;
            if (k < rtf.size() &&
                (rtf[k] == '-' || std::isdigit(static_cast<unsigned char>(rtf[k]))))
                ++k;
            while (k < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[k]))) ++k;
            const std::string num = rtf.substr(j, k - j);
            // One blank after a control word ends the word and is not text. A second blank would
            // be kept.
            if (k < rtf.size() && rtf[k] == ' ') ++k;
            i = k;
            if (word == "fonttbl") tableDepth = depth;
            if (word == "par") put("\n");
            // A bare b turns bold on and b0 turns it off.
            if (word == "b") b = num != "0";
            if (word == "fs") fs = std::stoi(num);
            if (word == "u") {
                // RTF writes the unit as a signed 16-bit number. For example, -10179 becomes
                // 55357, which is 0xD83D, the first half of a surrogate pair.
                uint32_t unit = static_cast<uint16_t>(std::stoi(num));
                if (i < rtf.size() && rtf[i] == '?') ++i;  // the \uc1 replacement
                if (unit >= 0xD800 && unit < 0xDC00) {
                    high = unit;
                } else if (unit >= 0xDC00 && unit < 0xE000) {
                    // The first half was kept in high and printed nothing. With 0xD83D and 0xDE00
                    // the sum is 0x10000 + 0xF400 + 0x200 = 0x1F600, which is put as one code
                    // point.
                    put(utf8(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00)));
                } else {
                    put(utf8(unit));
                }
            }
            // Control words in the font table are written back in readable form so that the test
            // can search for the font family.
            if (tableDepth >= 0 && !word.empty()) out.fontTable += "\\" + word + num + " ";
        } else {
            put(std::string(1, c));
            ++i;
        }
    }
    return out;
}

TEST_F(TextExportTest, RtfHoldsThePlainTextInTwelvePointMonospaceWithHeaderABold) {
    ExampleTape();
    Keys("_1 _2 plus");
    const std::string plain = Export(ExportFormat::kPlainText, "t.txt");
    const std::string rtf = Export(ExportFormat::kMonospacedText, "t.rtf");
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    // The loop variable is unsigned because a plain char may be signed; bytes from 0x80 up would
    // then be negative and pass the check.
    for (unsigned char ch : rtf) ASSERT_LT(ch, 0x80);  // plain ASCII
    const RtfRead read = ReadRtf(rtf);
    EXPECT_EQ(read.text, plain);
    EXPECT_NE(read.fontTable.find("\\fmodern"), std::string::npos);
    EXPECT_NE(read.fontTable.find("DejaVu Sans Mono"), std::string::npos);
    // RTF sizes are in half points, so 24 means 12 points.
    for (int hp : read.halfPoints) ASSERT_EQ(hp, 24);
    // 17 + 15 = 32 characters, line breaks included, because the reader also records a flag for
    // each break.
    const size_t headerA = engine::Utf8::Length("Calculation Tape\n03/05/24 14:07\n");
    EXPECT_EQ(read.bold,
              std::string(headerA, 'B') + std::string(engine::Utf8::Length(plain) - headerA, '-'));
}

}  // namespace
}  // namespace exports

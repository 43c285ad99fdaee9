/*
 * Checks the export base class through a recording subclass, and the tape export through real
 * files. The recorder overrides the virtual calls with log entries, so a test can hand it to the
 * history's ExportTo and compare the walk call by call. Begin and Finish are called by the tests
 * themselves, around ExportTo. The later tests press keys on the fixture's calculator, export, and
 * look at the path, content and mode of what was written. Pinned() fixes the moment, so dates and
 * file names can be compared as whole strings.
 */
#include "app/export/Exporter.h"

#include <sys/stat.h>

#include "app/export/ExportFile.h"
#include "app/export/TapeExport.h"
#include "platform/core/AtomicFile.h"
#include "tests/app/export/ExportFixture.h"

namespace exports {
namespace {

namespace fs = std::filesystem;
using testing::ExportTest;
using testing::Type;

// Writes down every call of the walk.
class Recorder : public Exporter {
  public:
    using Exporter::Exporter;
    // Read by the walk through MaxItems(), so a test has to set it before ExportTo.
    int64_t maxItems = 0;
    std::vector<std::string> calls;

    int64_t MaxItems() override { return maxItems; }
    bool Begin() override {
        calls.push_back("Begin");
        return true;
    }
    // A null line marks the pending entry. With an empty op the log reads "BeginItem  pending",
    // with two spaces, because the op stands between them.
    void BeginItem(const std::string& op, const engine::CalcHistory::Item* line) override {
        calls.push_back("BeginItem " + op + (line ? "" : " pending"));
    }
    void AddText(const std::string& text, const engine::CalcHistory::Subitem* token) override {
        calls.push_back("AddText " + text + (token ? "" : " pending"));
    }
    void EndItem() override { calls.push_back("EndItem"); }
    // Nothing is written, so there is no path to give back.
    std::optional<fs::path> Finish(std::string_view) override {
        calls.push_back("Finish");
        return std::nullopt;
    }
};

using ExporterTest = ExportTest;

TEST_F(ExporterTest, SpacingRuleTable) {
    // Rows: the previous kind (none first); columns: number, unary, binary, bracket, other.
    const std::optional<Type> previous[] = {std::nullopt,  Type::kNumber,  Type::kUnary,
                                            Type::kBinary, Type::kBracket, Type::kOther};
    const Type next[] = {Type::kNumber, Type::kUnary, Type::kBinary, Type::kBracket, Type::kOther};
    // A 'Y' means a space goes before the next token. Row 1, "Y-Y-Y", is read as: after a number,
    // another number, a binary sign or other text is set apart, while a unary sign or a bracket
    // follows directly. Row 0 has no 'Y', so a line never starts with a space.
    const char* table[] = {"-----", "Y-Y-Y", "--Y-Y", "YYYYY", "--Y-Y", "YYYYY"};
    Recorder e;
    for (int row = 0; row < 6; ++row) {
        // The previous kind is set by hand, which tests the rule without walking a tape.
        e.lastSitType = previous[row];
        for (int col = 0; col < 5; ++col)
            EXPECT_EQ(e.NeedsSpace(next[col]), table[row][col] == 'Y') << row << "," << col;
    }
}

TEST_F(ExporterTest, EmptyTapeGivesOnlyThePendingLineBetweenBeginAndFinish) {
    Recorder e(Pinned());
    e.Begin();
    // The log holds one Begin and one Finish, both from this test, so ExportTo must not call
    // either of them.
    calc->History.ExportTo(e, calc->Display);
    e.Finish("txt");
    EXPECT_EQ(e.calls, (std::vector<std::string>{"Begin", "BeginItem  pending", "AddText 0 pending",
                                                 "EndItem", "Finish"}));
}

TEST_F(ExporterTest, MaxItemsTakesTheNewestLinesThenThePendingLine) {
    for (int i = 1; i <= 250; ++i) AddLine("", {{std::to_string(i), Type::kNumber}});
    Recorder e;
    e.maxItems = 100;
    calc->History.ExportTo(e, calc->Display);
    // A line with one token gives three calls, and 100 lines plus the pending one give 303. The
    // text of line n, counted from 0, is at 3n + 1: index 1 is the oldest line kept (250 - 100 + 1
    // = 151), 298 the newest and 301 the pending one.
    ASSERT_EQ(e.calls.size(), 101u * 3);
    EXPECT_EQ(e.calls[1], "AddText 151");
    EXPECT_EQ(e.calls[298], "AddText 250");
    EXPECT_EQ(e.calls[301], "AddText 0 pending");
}

TEST_F(ExporterTest, HeaderTextsCarryTheTitleAndTheShortDate) {
    Recorder e(Pinned());
    auto [a, b] = e.HeaderTexts();
    EXPECT_EQ(a, "Calculation Tape\n03/05/24 14:07\n");
    EXPECT_EQ(b, "Made with Tallivo\nCalculator with a tape\n\n\n");
    core::ScopedLocale de("de_DE.UTF-8");
    // The skip leaves the whole test, so the en_US check below does not run either when the German
    // locale is absent.
    if (!de.Ok()) GTEST_SKIP() << "de_DE.UTF-8 not installed";
    EXPECT_EQ(ExportDateString(std::chrono::system_clock::from_time_t(kMoment)),
              "05.03.2024 14:07");
    core::ScopedLocale us("en_US.UTF-8");
    EXPECT_EQ(ExportDateString(std::chrono::system_clock::from_time_t(kMoment)),
              "03/05/2024 02:07 PM");
}

TEST_F(ExporterTest, FileNameMakesAnyBaseNameSafe) {
    Recorder e(Pinned());
    const std::string date = " 2024-03-05 14-07-09.txt";
    // A leading dot becomes '_', and slashes and control characters become '-', so
    // "../../etc/passwd" turns into "_.-..-etc-passwd". Format characters are dropped without a
    // substitute; a base left empty by that gives the date alone, without a leading space. The
    // length 16 keeps the NUL inside the string, where a plain literal would end. The byte \xff is
    // not valid UTF-8 and still passes unchanged.
    struct Case {
        std::string base, expected;
    } cases[] = {
        {"Tape", "Tape" + date},
        {"../../etc/passwd", "_.-..-etc-passwd" + date},
        {".hidden", "_hidden" + date},
        {"  padded ", "padded" + date},
        {std::string("nul\0tab\tnewline\n", 16), "nul-tab-newline-" + date},
        {"a/b", "a-b" + date},
        {"", "2024-03-05 14-07-09.txt"},
        // Format characters would show another name than the file has: a false extension.
        {"Note \u202Egnp.exe", "Note gnp.exe" + date},
        {"\u2066a\u200Fb\u061Cc\u2069\u200Dd\uFEFF", "abcd" + date},
        {"\u202A\u202B\u202C\u202D\u2067\u2068\u200E", "2024-03-05 14-07-09.txt"},
        {"caf\u00e9 \xff", "caf\u00e9 \xff" + date},
    };
    for (const Case& c : cases) EXPECT_EQ(e.FileName(c.base, "txt"), c.expected) << c.base;

    // Long names are cut on a character boundary so the whole stays within 255 bytes.
    std::string umlauts;
    for (int i = 0; i < 200; ++i) umlauts += "\u00e4";  // two bytes each
    const std::string name = e.FileName(umlauts, "txt");
    // The date and extension take 24 bytes, which leaves 231 for the base. That is odd and would
    // split a two-byte character, so 230 bytes stay and the whole is 254.
    EXPECT_LE(name.size(), 255u);
    EXPECT_GE(name.size(), 254u);
    EXPECT_EQ(name.substr(name.size() - date.size()), date);
    EXPECT_EQ((name.size() - date.size()) % 2, 0u);  // whole characters only
}

TEST_F(ExporterTest, FilesGoToTheDocumentsFolderAndNeverReplaceOne) {
    Keys("_1 plus _2 =");
    const auto first = TapeExport::Export(ExportFormat::kPlainText, *calc, Pinned());
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, Documents() / "Tape 2024-03-05 14-07-09.txt");
    const std::string before = Read(*first);
    // The tape has to change here, or equal contents could not show which export wrote which file.
    Keys("plus _5 =");
    const auto second = TapeExport::Export(ExportFormat::kPlainText, *calc, Pinned());
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, Documents() / "Tape 2024-03-05 14-07-09 (2).txt");
    EXPECT_EQ(Read(*first), before);
    EXPECT_NE(Read(*second), before);
    // An explicit output path is replaced.
    const auto out = TapeExport::Export(ExportFormat::kCsv, *calc, To("out.csv"));
    ASSERT_TRUE(out);
    ASSERT_TRUE(TapeExport::Export(ExportFormat::kCsv, *calc, To("out.csv")));
    EXPECT_EQ(*out, home.path() / "out.csv");
}

TEST_F(ExporterTest, TheCounterKeepsLongNamesWithinTheLimit) {
    // 251 + 4 bytes is exactly the limit of 255. The counter " (2)" needs four more, so the second
    // name gives up four of its x's: 247 + 4 + 4.
    const fs::path target = Documents() / (std::string(251, 'x') + ".txt");
    fs::create_directories(Documents());
    ASSERT_TRUE(ExportFile::Write(target, "one"));
    const auto second = ExportFile::Write(target, "two");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->filename().string(), std::string(247, 'x') + " (2).txt");
    EXPECT_EQ(Read(target), "one");
}

TEST_F(ExporterTest, ExportedFilesAreCreatedAsTheUmaskAllows) {
    Keys("_1 plus _2 =");
    // umask can only be read by setting it; this call fetches the old value for the end of the
    // test.
    const mode_t previous = ::umask(022);
    for (mode_t mask : {mode_t{022}, mode_t{077}}) {
        ::umask(mask);
        for (const ExportOptions& options : {Pinned(), To("out.csv")}) {
            // Without this the second mask would meet the file made under the first one, and the
            // test would not see a newly created file.
            fs::remove(home.path() / "out.csv");
            const auto written = TapeExport::Export(ExportFormat::kCsv, *calc, options);
            ASSERT_TRUE(written);
            struct stat st {};
            ASSERT_EQ(::stat(written->c_str(), &st), 0);
            // Mask 022 gives 0644 and mask 077 gives 0600.
            EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << *written;
        }
    }
    ::umask(previous);
}

TEST_F(ExporterTest, AFailedWriteOrAMissingFolderGivesNoPathAndNoFile) {
    Keys("_1 plus _2 =");
    for (ExportFormat format : kExportFormats) {
        // The fault lasts for one pass of the loop, so it is gone before the second half of the
        // test.
        core::AtomicFile::ScopedFailure fail(core::AtomicFile::Step::kWrite);
        EXPECT_FALSE(TapeExport::Export(format, *calc, Pinned())) << Extension(format);
    }
    // The folder itself exists by now, and it holds no partial or temporary file either.
    EXPECT_TRUE(fs::is_empty(Documents()));
    // The documents folder cannot be made: a file stands where it would go.
    fs::remove(Documents());
    std::ofstream(Documents()) << "in the way";
    for (ExportFormat format : kExportFormats)
        EXPECT_FALSE(TapeExport::Export(format, *calc, Pinned())) << Extension(format);
}

}  // namespace
}  // namespace exports

/*
 * Checks how a text is translated: the language comes from an override or the environment, its
 * table from a strings folder, and the placeholders are filled in afterwards. The fixture writes
 * small tables into a temporary folder and points the resource variable there, while the shipped
 * tables are read from the folder the surrounding environment names. The language override is
 * process state, so the fixture clears it when a test ends.
 */
#include "platform/core/Localization.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "platform/core/Json.h"
#include "platform/core/StringFormat.h"
#include "tests/platform/core/TempDir.h"

namespace core {
namespace {

namespace fs = std::filesystem;
using core::testing::ScopedEnv;

// The folder is declared before the variable that holds its path, so it is built first and
// destroyed last.
struct LocalizationTest : ::testing::Test {
    core::testing::TempDir tmp;
    ScopedEnv env{"TALLIVO_RESOURCES", tmp.path().string()};
    LocalizationTest() {
        fs::create_directories(tmp.path() / "strings");
        // The stream is a temporary, so the file is flushed and closed by the end of the
        // statement. The raw string needs its own delimiter because the text contains a
        // parenthesis followed by a quote.
        std::ofstream(tmp.path() / "strings/de.json")
            << R"j({"COPIED": "KOPIERT", "Version %@": "Version %@ (de)", "bad": 3})j";
        std::ofstream(tmp.path() / "strings/de_AT.json") << R"j({"COPIED": "KOPIERT (AT)"})j";
        std::ofstream(tmp.path() / "strings/fr.json") << "{ not json";
    }
    ~LocalizationTest() override { Localization::OverrideLanguage(std::nullopt); }
};

TEST_F(LocalizationTest, LooksUpTheLanguageTableWithFallbacks) {
    struct Case {
        const char* language;
        const char* key;
        const char* want;
    } cases[] = {
        {"en", "COPIED", "COPIED"},
        {"de", "COPIED", "KOPIERT"},
        {"de_AT", "COPIED", "KOPIERT (AT)"},
        {"de_AT", "Version %@", "Version %@ (de)"},  // region table lacks it: language table
        {"de_CH", "COPIED", "KOPIERT"},
        {"de", "Error", "Error"},    // untranslated: the key
        {"de", "bad", "bad"},        // non-text entries are ignored
        {"fr", "COPIED", "COPIED"},  // unreadable table
        {"ja", "COPIED", "COPIED"},  // no table
    };
    for (const auto& c : cases) {
        Localization::OverrideLanguage(c.language);
        EXPECT_EQ(Localization::Tr(c.key, "desktop widget"), c.want) << c.language << " " << c.key;
    }
}

TEST_F(LocalizationTest, LanguageComesFromTheEnvironment) {
    // Without an override the environment decides; the two LC variables are unset so that just
    // LANGUAGE and LANG vary.
    Localization::OverrideLanguage(std::nullopt);
    ScopedEnv lcAll("LC_ALL", std::nullopt);
    ScopedEnv lcMessages("LC_MESSAGES", std::nullopt);
    struct Case {
        // An empty optional leaves the variable unset. With LANGUAGE "fr:de" and LANG
        // "de_DE.UTF-8" the first list entry wins and gives "fr".
        std::optional<std::string> language, lang;
        const char* want;
    } cases[] = {
        {std::nullopt, std::nullopt, "en"},  {std::nullopt, "de_DE.UTF-8", "de_DE"},
        {"fr:de", "de_DE.UTF-8", "fr"},      {std::nullopt, "C.UTF-8", "en"},
        {std::nullopt, "../../etc/x", "en"},  // never a path
    };
    for (const auto& c : cases) {
        ScopedEnv language("LANGUAGE", c.language);
        ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(Localization::Language(), c.want);
    }
}

// The tables we ship: valid JSON objects of texts that keep their key's placeholders.
TEST(ShippedStringTablesTest, AreWellFormed) {
    const char* resources = std::getenv("TALLIVO_RESOURCES");
    ASSERT_NE(resources, nullptr);
    // Collects the two characters at each placeholder. A multiset ignores order but counts
    // repeats, so a translation may reorder placeholders yet not drop one.
    auto placeholders = [](const std::string& s) {
        std::multiset<std::string> out;
        for (std::size_t i = 0; i + 1 < s.size(); ++i) {
            if (s[i] == '%' && s[i + 1] != '%') out.insert(s.substr(i, 2));
            // Skips the character after a percent sign; otherwise the second half of "%%@" would
            // read as the placeholder "%@".
            if (s[i] == '%') ++i;
        }
        return out;
    };
    int tables = 0;
    for (const auto& e : fs::directory_iterator(fs::path(resources) / "strings")) {
        if (e.path().extension() != ".json") continue;
        ++tables;
        std::ifstream in(e.path());
        std::string text((std::istreambuf_iterator<char>(in)), {});
        auto doc = Json::Parse(text);
        ASSERT_TRUE(doc && doc->is_object()) << e.path();
        for (const auto& [key, value] : doc->items()) {
            ASSERT_TRUE(value.is_string()) << e.path() << ": " << key;
            EXPECT_FALSE(value.get<std::string>().empty()) << key;
            EXPECT_EQ(placeholders(key), placeholders(value.get<std::string>())) << key;
        }
    }
    // An empty folder would let the loop pass without checking a single table.
    EXPECT_GT(tables, 0);
}

// Covers positional arguments, a missing argument that becomes empty text, and an unknown or
// trailing percent sign that stays as written.
TEST(StringFormatTest, SubstitutesThePlaceholdersTheTextsUse) {
    struct Case {
        std::string got;
        const char* want;
    } cases[] = {
        {StringFormat::Apply("Version %@", {"3.2"}), "Version 3.2"},
        {StringFormat::Apply("%d of %ld", {3, 5L}), "3 of 5"},
        {StringFormat::Apply("%2$@ before %1$@", {"a", "b"}), "b before a"},
        {StringFormat::Apply("100%% %@", {"sure"}), "100% sure"},
        {StringFormat::Apply("%@ and %@", {"one"}), "one and "},
        {StringFormat::Apply("%x %", {1}), "%x %"},
        {StringFormat::Apply("%@", {std::string("text")}), "text"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
}  // namespace core

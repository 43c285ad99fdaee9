// Scribble page names, which the user types freely, reach file names only through
// Exporter::FileName: each gives one safe path component inside the export folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/export/Exporter.h"
#include "tests/app/export/ExportFixture.h"

namespace exports {
namespace {

using PageNameFilesTest = testing::ExportTest;

// Checks properties rather than exact names, so a new awkward name can be added to the list
// without working out its result.
TEST_F(PageNameFilesTest, EveryPageNameGivesOneSafeComponent) {
    const std::vector<std::string> names = {"Groceries",
                                            "  spaced  ",
                                            "../../etc/passwd",
                                            "a/b\\c",
                                            ".",
                                            "..",
                                            ".hidden",
                                            "CON",
                                            "name.png",
                                            "'); DROP TABLE ScribblePadPage;--",
                                            "%_*?",
                                            "e\u0301",
                                            "\U0001F468\u200D\U0001F469\u200D\U0001F467",
                                            "\u202Egnp.exe",
                                            "日本語のノート",
                                            std::string(10000, 'n'),
                                            "a b"};
    Exporter e(Pinned());
    // Used as text only: nothing is created there, and the folder need not exist.
    const std::filesystem::path folder = "/exports";
    for (const auto& name : names) {
        // The longest name has 10000 characters, so the trace shows just its start.
        SCOPED_TRACE(name.substr(0, 40));
        std::string file = e.FileName(name, "png");
        EXPECT_FALSE(file.empty());
        // The 10000-byte name is the one that puts this limit to the test.
        EXPECT_LE(file.size(), 255u);
        EXPECT_EQ(file.find('/'), std::string::npos);
        EXPECT_EQ(file.find('\0'), std::string::npos);
        // A leading dot would hide the file, and it would also let "." and ".." through as
        // directory entries.
        EXPECT_NE(file.front(), '.');
        EXPECT_NE(file, "..");
        EXPECT_EQ(file.substr(file.size() - 4), ".png");
        // Joined to the folder it stays one entry of it.
        std::filesystem::path joined = (folder / file).lexically_normal();
        // lexically_normal resolves dots and separators without touching the disk. A name such as
        // "../x" would move the parent away from the folder, and "a/b" would make it "/exports/a".
        EXPECT_EQ(joined.parent_path(), folder);
        EXPECT_EQ(joined.filename().string(), file);
    }
}

}  // namespace
}  // namespace exports

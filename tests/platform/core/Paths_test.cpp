/*
 * Checks where the application's folders lie and that asking for one creates it. An
 * application-specific home variable overrides the XDG variables; without it, absolute XDG values
 * apply, then defaults below HOME. The tests swap environment variables for the length of a scope
 * and work in temporary folders. Failure is an empty result, with an error code for callers that
 * ask for one.
 */
#include "platform/core/Paths.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/platform/core/TempDir.h"

namespace core {
namespace {

namespace fs = std::filesystem;
using core::testing::ScopedEnv;
using core::testing::TempDir;

TEST(PathsTest, EverythingLivesUnderTallivoHomeAndIsCreated) {
    TempDir tmp;
    ScopedEnv home("TALLIVO_HOME", tmp.path().string());
    ScopedEnv xdg("XDG_DATA_HOME", "/should/not/be/used");
    // The lookups run while this table is built, so the folders already exist when the loop checks
    // them.
    struct Case {
        std::optional<fs::path> got;
        fs::path want;
    } cases[] = {
        {Paths::Config(), tmp.path() / "config/tallivo"},
        {Paths::Data(), tmp.path() / "data/tallivo"},
        {Paths::Documents(), tmp.path() / "data/tallivo/Documents"},
        {Paths::Group("group.com.brimloft.calculator"),
         tmp.path() / "data/group.com.brimloft.calculator"},
        {Paths::Applications(), tmp.path() / "data/applications"},
        {Paths::UserDocuments(), tmp.path() / "Documents"},
        {Paths::UserPictures(), tmp.path() / "Pictures"},
        {Paths::Runtime(), tmp.path() / "run"},
        {Paths::Cache(), tmp.path() / "cache/tallivo"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.got.has_value()) << c.want;
        EXPECT_EQ(*c.got, c.want);
        EXPECT_TRUE(fs::is_directory(c.want)) << c.want;
    }
}

TEST(PathsTest, ARelativeTallivoHomeIsUnderTheCurrentFolder) {
    TempDir tmp;
    fs::path old = fs::current_path();
    // The current folder belongs to the whole process, so it is put back before the temporary
    // folder ends.
    fs::current_path(tmp.path());
    {
        ScopedEnv home("TALLIVO_HOME", "h");
        auto docs = Paths::UserDocuments();
        ASSERT_TRUE(docs.has_value());
        // The temporary folder may be reached through a symbolic link, while the current folder is
        // reported resolved; hence the canonical form.
        EXPECT_EQ(*docs, fs::canonical(tmp.path()) / "h/Documents");
        EXPECT_TRUE(fs::is_directory(tmp.path() / "h/Documents"));
    }
    fs::current_path(old);
}

TEST(PathsTest, FollowsXdgAndIgnoresRelativeValues) {
    TempDir tmp;
    ScopedEnv noHome("TALLIVO_HOME", std::nullopt);
    ScopedEnv home("HOME", tmp.path().string());
    ScopedEnv data("XDG_DATA_HOME", (tmp.path() / "xdg-data").string());
    ScopedEnv config("XDG_CONFIG_HOME", "relative/config");  // ignored: not absolute
    ScopedEnv docs("XDG_DOCUMENTS_DIR", std::nullopt);
    ScopedEnv pics("XDG_PICTURES_DIR", std::nullopt);
    ScopedEnv cache("XDG_CACHE_HOME", std::nullopt);
    fs::create_directories(tmp.path() / ".config");
    // This file is found below HOME because the relative config variable is ignored. It names just
    // the pictures folder, "$HOME/Bilder", so documents fall back to the default.
    std::ofstream(tmp.path() / ".config/user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";

    EXPECT_EQ(Paths::Data(), tmp.path() / "xdg-data/tallivo");
    EXPECT_EQ(Paths::Applications(), tmp.path() / "xdg-data/applications");
    EXPECT_EQ(Paths::Config(), tmp.path() / ".config/tallivo");
    EXPECT_EQ(Paths::UserPictures(), tmp.path() / "Bilder");
    EXPECT_EQ(Paths::UserDocuments(), tmp.path() / "Documents");  // fallback
    EXPECT_EQ(Paths::Cache(), tmp.path() / ".cache/tallivo");
}

TEST(PathsTest, RuntimeFolderIsPrivateAndNeverInvented) {
    TempDir tmp;
    {
        ScopedEnv home("TALLIVO_HOME", tmp.path().string());
        ASSERT_TRUE(Paths::Runtime());
        // The mask drops special bits such as set-group-ID; what remains must be exactly owner
        // access, 0700.
        EXPECT_EQ(fs::status(tmp.path() / "run").permissions() & fs::perms::all,
                  fs::perms::owner_all);
    }
    ScopedEnv noHome("TALLIVO_HOME", std::nullopt);
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", tmp.path().string());
        // The system's runtime folder is used as it stands, with no subfolder added.
        EXPECT_EQ(Paths::Runtime(), tmp.path());
    }
    // A relative or absent runtime folder is an error and is not replaced by another place.
    for (const char* bad : {"relative/run", "/no/such/folder"}) {
        ScopedEnv runtime("XDG_RUNTIME_DIR", std::string(bad));
        std::error_code ec;
        EXPECT_FALSE(Paths::Runtime(&ec)) << bad;
        EXPECT_TRUE(ec) << bad;
    }
}

TEST(PathsTest, GroupIdNeverBecomesAPathOfItsOwn) {
    TempDir tmp;
    ScopedEnv home("TALLIVO_HOME", tmp.path().string());
    for (const char* bad : {"", ".", "..", "../escape", "a/b", "/abs", "sp ace", "x\ny"}) {
        std::error_code ec;
        EXPECT_FALSE(Paths::Group(bad, &ec).has_value()) << bad;
        EXPECT_EQ(ec, std::errc::invalid_argument) << bad;
    }
    // Joined to the data folder, "../escape" would have landed here, right below the temporary
    // home.
    EXPECT_FALSE(fs::exists(tmp.path() / "escape"));
}

TEST(PathsTest, UncreatableFolderReportsAnError) {
    TempDir tmp;
    ScopedEnv home("TALLIVO_HOME", tmp.path().string());
    // A plain file cannot have children, so creating "config/tallivo" fails whatever rights the
    // user has.
    std::ofstream(tmp.path() / "config") << "a file where a folder must go";
    std::error_code ec;
    EXPECT_FALSE(Paths::Config(&ec).has_value());
    EXPECT_TRUE(ec);
}

}  // namespace
}  // namespace core

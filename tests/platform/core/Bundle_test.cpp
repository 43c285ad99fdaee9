/*
 * Checks resource lookup by name and extension, property lists read by the type of their top
 * value, and the version string. The fixture points an environment variable at a fresh temporary
 * folder, so lookups run against files that the test writes itself.
 */
#include "platform/core/Bundle.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/PropertyList.h"
#include "tests/platform/core/TempDir.h"

namespace core {
namespace {

namespace fs = std::filesystem;

struct BundleTest : ::testing::Test {
    core::testing::TempDir tmp;
    // Needs the path of tmp, so it is declared after it, and it is destroyed before the folder
    // goes.
    core::testing::ScopedEnv env{"TALLIVO_RESOURCES", tmp.path().string()};
    void Write(const fs::path& rel, const std::string& bytes) {
        fs::create_directories((tmp.path() / rel).parent_path());
        std::ofstream(tmp.path() / rel, std::ios::binary) << bytes;
    }
};

TEST_F(BundleTest, FindsResourcesInsideTheFolderOnly) {
    Write("sounds/classic_click.wav", "RIFF");
    Write("README", "x");
    // A folder whose name fits the lookup exactly; it must still not be returned as a resource.
    fs::create_directories(tmp.path() / "folder.plist");
    EXPECT_EQ(Bundle::ResourceDir(), tmp.path());
    EXPECT_EQ(Bundle::PathFor("sounds/classic_click", "wav"),
              tmp.path() / "sounds/classic_click.wav");
    EXPECT_EQ(Bundle::PathFor("README", ""), tmp.path() / "README");
    // Besides absent names, these try to leave the folder. In "a/../../b" the first ".." only
    // undoes "a" and the second climbs out, so checking the start of the name would not do.
    for (auto [name, ext] : {std::pair{"classic_ac", "wav"},
                             {"folder", "plist"},
                             {"", ""},
                             {"../outside", "wav"},
                             {"/etc/passwd", ""},
                             {"a/../../b", ""}}) {
        EXPECT_FALSE(Bundle::PathFor(name, ext).has_value()) << name;
    }
}

TEST_F(BundleTest, ReadsPropertyListsByShape) {
    Value::Array themes{
        Value::Dictionary{{"opts", Value::Array{Value::Dictionary{{"value", "default"}}}}}};
    Write("ThemesList.plist", PropertyList::EncodeXml(themes));
    Write("Info.plist", PropertyList::EncodeBinary(Value::Dictionary{{"k", 1}}));
    Write("Broken.plist", "<plist");
    EXPECT_EQ(Bundle::PlistArray("ThemesList"), themes);
    // The list itself is valid, but its top value is an array, so asking for a dictionary gives
    // nothing.
    EXPECT_FALSE(Bundle::PlistDictionary("ThemesList").has_value());
    EXPECT_EQ(Bundle::PlistDictionary("Info"), (Value::Dictionary{{"k", 1}}));
    EXPECT_FALSE(Bundle::PlistArray("Broken").has_value());
    EXPECT_FALSE(Bundle::PlistArray("Missing").has_value());
}

TEST(BundleVersionTest, VersionComesFromTheBuildAndCanBeInjected) {
    EXPECT_FALSE(Bundle::ShortVersion().empty());
    Bundle::OverrideShortVersion("3.2");
    EXPECT_EQ(Bundle::ShortVersion(), "3.2");
    Bundle::OverrideShortVersion("");
    EXPECT_EQ(Bundle::ShortVersion(), "0.0");
    // Lifts the override, which would otherwise stay in force for later tests in the same process.
    Bundle::OverrideShortVersion(std::nullopt);
    EXPECT_NE(Bundle::ShortVersion(), "3.2");
}

}  // namespace
}  // namespace core

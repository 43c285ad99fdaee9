/*
 * Checks a key-value store kept in a property list file. Reads take the stored value first and the
 * registered one otherwise, and notice changes made through other instances; writes merge with
 * what is on disk, so two writers don't drop each other's keys. The tests use the store's own
 * getters for what a program sees, and decode the file directly for what was really saved. A file
 * that can't be read is moved aside under a new name instead of being overwritten, and the store
 * starts empty.
 */
#include "platform/core/UserDefaults.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "platform/core/AtomicFile.h"
#include "platform/core/PropertyList.h"
#include "tests/platform/core/HostilePlists.h"
#include "tests/platform/core/TempDir.h"

namespace core {
namespace {

namespace fs = std::filesystem;
using core::testing::ScopedEnv;
using core::testing::TempDir;

struct UserDefaultsTest : ::testing::Test {
    // Must stay above `file`, whose initializer uses it: members are built in the order of their
    // declaration.
    TempDir tmp;
    fs::path file = tmp.path() / "defaults.plist";
    // Reads past UserDefaults, so values held only in memory don't show. An absent file,
    // undecodable bytes and a root that isn't a dictionary all give nullopt.
    std::optional<Value::Dictionary> OnDisk() const {
        auto bytes = AtomicFile::Read(file);
        if (!bytes) return std::nullopt;
        auto v = PropertyList::Decode(*bytes);
        if (!v || !v->AsDictionary()) return std::nullopt;
        return *v->AsDictionary();
    }
    std::vector<fs::path> AsideFiles() const {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(tmp.path())) {
            if (e.path().filename().string().starts_with("defaults.plist.broken-"))
                found.push_back(e.path());
        }
        return found;
    }
};

TEST_F(UserDefaultsTest, RegisteredValuesAreFallbacksAndNeverWritten) {
    UserDefaults d(file);
    d.RegisterDefaults({{"Theme", "default"}, {"RoundTo", 2}});
    EXPECT_EQ(d.String("Theme"), "default");
    ASSERT_TRUE(d.Set("RoundTo", 4));
    EXPECT_EQ(d.Integer("RoundTo"), 4);
    EXPECT_EQ(OnDisk(), (Value::Dictionary{{"RoundTo", 4}}));
    ASSERT_TRUE(d.Remove("RoundTo"));
    EXPECT_EQ(d.Integer("RoundTo"), 2);  // back to the registered value
    // Removing the last key leaves a file with an empty dictionary, not an absent file.
    EXPECT_EQ(OnDisk(), Value::Dictionary{});
}

TEST_F(UserDefaultsTest, TypedReadsConvertLikeThePlatform) {
    UserDefaults d(file);
    d.RegisterDefaults({
        {"bool", true},
        {"int", 2},
        {"negint", -7},
        {"real", 0.1},
        {"bigreal", 1e300},
        {"text", "2"},
        {"data", Value::FromBytes("xy")},
        {"array", Value::Array{1}},
    });
    // Numbers convert among themselves, but text doesn't: "2" reads as false and 0. The real 0.1
    // is true as a bool, being nonzero, yet truncates to 0 as an integer, and 1e300 is clamped to
    // the largest 64-bit value. Bytes come back only through Data.
    struct Case {
        const char* key;
        bool b;
        std::int64_t i;
        double d;
        std::optional<std::string> s;
        std::optional<std::string> data;
    } cases[] = {
        {"missing", false, 0, 0.0, std::nullopt, std::nullopt},
        {"bool", true, 1, 1.0, "1", std::nullopt},
        {"int", true, 2, 2.0, "2", std::nullopt},
        {"negint", true, -7, -7.0, "-7", std::nullopt},
        {"real", true, 0, 0.1, "0.1", std::nullopt},
        {"bigreal", true, std::numeric_limits<std::int64_t>::max(), 1e300, "1e+300", std::nullopt},
        {"text", false, 0, 0.0, "2", std::nullopt},
        {"data", false, 0, 0.0, std::nullopt, "xy"},
        {"array", false, 0, 0.0, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(d.Bool(c.key), c.b);
        EXPECT_EQ(d.Integer(c.key), c.i);
        EXPECT_DOUBLE_EQ(d.Double(c.key), c.d);
        EXPECT_EQ(d.String(c.key), c.s);
        EXPECT_EQ(d.Data(c.key), c.data);
    }
    EXPECT_EQ(d.Float("int"), 2.0f);  // a registered integer read as float
    EXPECT_EQ(d.Float("real"), 0.1f);
}

TEST_F(UserDefaultsTest, ValuesSurviveANewInstanceAndReadersSeeOtherWriters) {
    UserDefaults writer(file);
    UserDefaults reader(file);
    // Reads once while there is no file, so the reads below pass only if the reader notices the
    // new one.
    EXPECT_FALSE(reader.String("theme"));
    ASSERT_TRUE(writer.Set("theme", "dark"));
    ASSERT_TRUE(writer.Set("last_lines", Value::FromBytes("bplist00...")));
    EXPECT_EQ(reader.String("theme"), "dark");
    ASSERT_TRUE(writer.Set("theme", "mint"));
    EXPECT_EQ(reader.String("theme"), "mint");
    // Also shows that a write by this instance keeps the theme the other one stored.
    ASSERT_TRUE(reader.Set("copied_to_clipboard", 3));
    EXPECT_EQ(writer.Integer("copied_to_clipboard"), 3);
    EXPECT_EQ(writer.String("theme"), "mint");
    EXPECT_EQ(UserDefaults(file).Data("last_lines"), "bplist00...");
}

TEST_F(UserDefaultsTest, WriterKeepsKeysAnotherInstanceWroteMeanwhile) {
    UserDefaults a(file);
    UserDefaults b(file);
    ASSERT_TRUE(a.Set("mem_lines", "1\n2"));
    ASSERT_TRUE(b.Set("copied_mem_to_clipboard", 0));  // b never read before writing
    // `a` last wrote before `b` did, so writing out just its own older copy would lose b's key.
    ASSERT_TRUE(a.Set("theme", "default"));
    EXPECT_EQ(OnDisk(),
              (Value::Dictionary{
                  {"mem_lines", "1\n2"}, {"copied_mem_to_clipboard", 0}, {"theme", "default"}}));
}

TEST_F(UserDefaultsTest, FailedWriteKeepsOldFileAndValueGoesOutWithTheNextWrite) {
    UserDefaults d(file);
    ASSERT_TRUE(d.Set("a", 1));
    {
        // Makes the rename step fail until the block ends. The old file stays whole, and Set
        // returns false though the value remains readable in memory.
        AtomicFile::ScopedFailure fail(AtomicFile::Step::kRename);
        EXPECT_FALSE(d.Set("b", 2));
        EXPECT_EQ(d.Integer("b"), 2);  // kept in memory
        EXPECT_EQ(OnDisk(), (Value::Dictionary{{"a", 1}}));
    }
    // Writes the pending "b" along with "c" and "d".
    ASSERT_TRUE(d.SetValues({{"c", 3}, {"d", "four"}}));
    EXPECT_EQ(OnDisk(), (Value::Dictionary{{"a", 1}, {"b", 2}, {"c", 3}, {"d", "four"}}));
}

TEST_F(UserDefaultsTest, UnreadableFileIsKeptAsideNotReplaced) {
    std::ofstream(file) << "<plist>not really";
    UserDefaults d(file);
    EXPECT_FALSE(d.String("x"));
    ASSERT_TRUE(d.Set("x", "y"));
    EXPECT_EQ(OnDisk(), (Value::Dictionary{{"x", "y"}}));
    bool asideFound = false;
    for (const auto& e : fs::directory_iterator(tmp.path())) {
        if (e.path().filename().string().rfind("defaults.plist.broken-", 0) == 0) {
            asideFound = true;
            EXPECT_EQ(AtomicFile::Read(e.path()), "<plist>not really");
        }
    }
    EXPECT_TRUE(asideFound);
}

TEST_F(UserDefaultsTest, TooDeepFileIsKeptAsideAndTheStoreStartsEmpty) {
    // Deep enough to overflow the stack of a reader that recursed into it.
    for (const std::string& deep :
         {testing::NestedXmlArrays(200000), testing::NestedBinaryArrays(100000)}) {
        ASSERT_TRUE(AtomicFile::Write(file, deep));
        UserDefaults d(file);
        EXPECT_FALSE(d.Object("x"));
        ASSERT_TRUE(d.Set("x", "y"));
        EXPECT_EQ(OnDisk(), (Value::Dictionary{{"x", "y"}}));
        const auto aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(AtomicFile::Read(aside[0]), deep);
        // Cleared so that the next round again finds exactly one.
        fs::remove(aside[0]);
    }
}

TEST_F(UserDefaultsTest, FifoDeviceOrHugeFileReadsEmptyAtOnceAndIsKeptAside) {
    // Any of these in the store's place once hung or exhausted every reader.
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    // Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero never ends.
    // The last file is padded with nothing but spaces, which leaves its size as the reason to
    // refuse it.
    const std::vector<Case> cases{
        {"fifo", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file); }},
        {"20 MiB",
         [&] {
             std::ofstream out(file, std::ios::binary);
             out << "<plist><dict>" << std::string(20 << 20, ' ') << "</dict></plist>";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        UserDefaults d(file);
        EXPECT_FALSE(d.Object("x"));
        ASSERT_TRUE(d.Set("x", "y"));
        EXPECT_EQ(OnDisk(), (Value::Dictionary{{"x", "y"}}));
        const auto aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        fs::remove(aside[0]);
        // mkfifo and create_symlink fail on an existing name, so the newly saved store has to go
        // before the next round.
        fs::remove(file);
    }
}

TEST_F(UserDefaultsTest, ValueTheReaderWouldRefuseIsNotWritten) {
    Value tooDeep = Value::Array{};
    // Starts as one empty array and gains kMaxDepth + 1 wrappers, so it ends up kMaxDepth + 2
    // arrays deep.
    for (int i = 0; i < PropertyList::kMaxDepth + 1; ++i) tooDeep = Value::Array{tooDeep};
    UserDefaults d(file);
    ASSERT_TRUE(d.Set("precious", "keep"));
    EXPECT_FALSE(d.Set("deep", tooDeep));
    // A batch is taken whole or not at all: "other" is valid, yet it isn't stored, not even in
    // memory. That differs from a failed write, whose value stays in memory.
    EXPECT_FALSE(d.SetValues({{"other", 1}, {"deep", tooDeep}}));
    EXPECT_FALSE(d.Object("deep"));
    EXPECT_FALSE(d.Object("other"));
    // A fresh reader sees every key, and its next write keeps them.
    UserDefaults fresh(file);
    EXPECT_EQ(fresh.String("precious"), "keep");
    ASSERT_TRUE(fresh.Set("later", 2));
    EXPECT_EQ(OnDisk(), (Value::Dictionary{{"precious", "keep"}, {"later", 2}}));
    EXPECT_TRUE(AsideFiles().empty());
}

TEST_F(UserDefaultsTest, TextsWithNulAreRefusedAndNoOtherKeyChanges) {
    UserDefaults d(file);
    ASSERT_TRUE(d.Set("precious", "keep"));
    ASSERT_TRUE(d.Set("k", "old"));
    const std::string nul("a\0b", 3);
    EXPECT_FALSE(d.Set("k", nul));
    // If this key were cut at the NUL, it would read "precious" and overwrite that entry.
    EXPECT_FALSE(d.Set(std::string("precious\0x", 10), "lost"));
    EXPECT_FALSE(d.Set("list", Value::Array{Value(nul)}));
    EXPECT_FALSE(d.Set("dict", Value::Dictionary{{nul, 1}}));
    const Value::Dictionary expected{{"precious", "keep"}, {"k", "old"}};
    EXPECT_EQ(OnDisk(), expected);
    EXPECT_EQ(d.String("k"), "old");
    EXPECT_EQ(d.String("precious"), "keep");
    // Bytes with NUL are data, which the file carries whole.
    ASSERT_TRUE(d.Set("bytes", Value::FromBytes(nul)));
    EXPECT_EQ(UserDefaults(file).Data("bytes"), nul);
}

TEST_F(UserDefaultsTest, MemoryOnlyStoreReadsBackButReportsUnsaved) {
    // An empty path means no file: false here reports that nothing was saved, not that the value
    // was refused.
    UserDefaults d{fs::path()};
    EXPECT_FALSE(d.Set("k", "v"));
    EXPECT_EQ(d.String("k"), "v");
}

TEST_F(UserDefaultsTest, TwoProcessesWritingOneSuiteLoseNoKey) {
    // Set before the fork, so both children inherit it and open the same file.
    ScopedEnv home("TALLIVO_HOME", tmp.path().string());
    constexpr int kKeys = 40;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        // The child leaves through _exit, since a normal return would run destructors, and
        // TempDir's would delete the folder while the other process may still be writing.
        if (children[c] == 0) {
            auto suite = UserDefaults::Suite("group.com.brimloft.calculator");
            bool ok = suite != nullptr;
            for (int i = 0; ok && i < kKeys; ++i)
                ok = suite->Set("p" + std::to_string(c) + "_" + std::to_string(i), i);
            ::_exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto suite = UserDefaults::Suite("group.com.brimloft.calculator");
    ASSERT_TRUE(suite);
    EXPECT_EQ(suite->File(), tmp.path() / "data/group.com.brimloft.calculator/defaults.plist");
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < kKeys; ++i) {
            const std::string key = "p" + std::to_string(c) + "_" + std::to_string(i);
            // Integer gives 0 for an absent key, and 0 is also a value written here, so presence
            // is checked first.
            ASSERT_TRUE(suite->Object(key).has_value()) << key;
            EXPECT_EQ(suite->Integer(key), i);
        }
    }
}

TEST_F(UserDefaultsTest, SuiteNameIsNoPathAndStandardFollowsTallivoHome) {
    ScopedEnv home("TALLIVO_HOME", tmp.path().string());
    EXPECT_EQ(UserDefaults::Suite("../../etc"), nullptr);
    // Makes Standard follow the variable just set, even if it was already used in this process.
    UserDefaults::ReloadStandard();
    auto& standard = UserDefaults::Standard();
    EXPECT_EQ(standard.File(), tmp.path() / "config/tallivo/defaults.plist");
    ASSERT_TRUE(standard.Set("AlreadyRun", true));
    EXPECT_TRUE(fs::exists(tmp.path() / "config/tallivo/defaults.plist"));
    UserDefaults::ReloadStandard();
}

}  // namespace
}  // namespace core

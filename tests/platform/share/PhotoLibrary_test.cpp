/*
 * Saves images into the pictures folder of a temporary home and checks permission, naming, file
 * modes and errors. The library answers through callbacks, so two helpers pump the main queue
 * until the answer is in and return it as a plain value. The tests then look at the folder itself,
 * including what must not be left there after a failure.
 */
#include "platform/share/PhotoLibrary.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/core/AtomicFile.h"
#include "tests/platform/share/ShareFixture.h"
#include "tests/support/PumpUntil.h"

namespace {

using share::PhotoLibrary;
using share::testing::ShareEnv;
using test::PumpUntil;
namespace fs = std::filesystem;

// The lengths are given because the bytes contain zeros, at which a plain C string would end. What
// follows the header is ordinary text, and saving still succeeds, so the library doesn't decode
// the whole image.
const std::string kPng =
    std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0", 29) +
    std::string("\x1f\x15\xc4\x89 rest of the file", 22);

PhotoLibrary::AuthorizationStatus Authorization() {
    std::optional<PhotoLibrary::AuthorizationStatus> status;
    PhotoLibrary::RequestAuthorization(PhotoLibrary::AccessLevel::kAddOnly,
                                       [&](PhotoLibrary::AuthorizationStatus s) { status = s; });
    PumpUntil([&] { return status.has_value(); });
    return *status;
}

// Returns the success flag with the error, which is empty after a success.
std::pair<bool, std::optional<PhotoLibrary::Error>> Save(const fs::path& file) {
    std::optional<std::pair<bool, std::optional<PhotoLibrary::Error>>> out;
    PhotoLibrary::PerformChanges(
        PhotoLibrary::CreationRequest::FromImageFile(file),
        [&](bool ok, std::optional<PhotoLibrary::Error> e) { out.emplace(ok, std::move(e)); });
    EXPECT_TRUE(PumpUntil([&] { return out.has_value(); }));
    return *out;
}

TEST(PhotoLibrary, AuthorisedWithAFolderDeniedWithAFileInItsPlace) {
    {
        ShareEnv env;
        EXPECT_EQ(Authorization(), PhotoLibrary::AuthorizationStatus::kAuthorized);
    }
    ShareEnv env;
    // A file under the folder's name keeps the folder from being created, so access is denied and
    // the settings location falls back to the home above it.
    ASSERT_TRUE(core::AtomicFile::Write(env.home.path() / "Pictures", "not a folder"));
    EXPECT_EQ(Authorization(), PhotoLibrary::AuthorizationStatus::kDenied);
    EXPECT_EQ(PhotoLibrary::SettingsLocation(), env.home.path());
}

TEST(PhotoLibrary, CopiesByteForByteUnderItsOwnNameThenTheNextFree) {
    ShareEnv env;
    const fs::path file = env.home.path() / "Documents/Tape 2024-03-05 14-07-09.png";
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(core::AtomicFile::Write(file, kPng));
    // The same source is saved twice: the first copy gets its own name and the second, finding it
    // taken, gets " (2)".
    for (auto name : {"Tape 2024-03-05 14-07-09.png", "Tape 2024-03-05 14-07-09 (2).png"}) {
        auto [ok, error] = Save(file);
        EXPECT_TRUE(ok) << name;
        EXPECT_FALSE(error);
        EXPECT_EQ(core::AtomicFile::Read(env.home.path() / "Pictures" / name), kPng) << name;
    }
    // As any file the user makes.
    const mode_t previous = ::umask(027);
    // Frees the plain name, so the next save lands there and its mode can be read.
    fs::remove(env.home.path() / "Pictures" / file.filename());
    ASSERT_TRUE(Save(file).first);
    EXPECT_EQ(fs::status(env.home.path() / "Pictures" / file.filename()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ::umask(previous);
}

TEST(PhotoLibrary, FailuresSayWhy) {
    ShareEnv env;
    const fs::path text = env.home.path() / "a.png";
    // The content decides, not the extension: this text is refused although it is called a.png.
    ASSERT_TRUE(core::AtomicFile::Write(text, "hello, not an image"));
    auto [ok, error] = Save(text);
    EXPECT_FALSE(ok);
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->failureReason);  // not a PNG: no reason
    EXPECT_EQ(error->domain, "posix");

    const fs::path png = env.home.path() / "b.png";
    ASSERT_TRUE(core::AtomicFile::Write(png, kPng));
    {
        // Makes the write step fail while this block lasts; it comes after b.png was written,
        // which uses the same class.
        core::AtomicFile::ScopedFailure fail(core::AtomicFile::Step::kWrite);
        auto [ok2, error2] = Save(png);
        EXPECT_FALSE(ok2);
        ASSERT_TRUE(error2);
        ASSERT_TRUE(error2->failureReason);
        // The reason is the system's own text for the error code.
        EXPECT_EQ(*error2->failureReason, std::strerror(error2->code));
        EXPECT_EQ(error2->info.at("source"), png.string());
    }
    EXPECT_FALSE(fs::exists(env.home.path() / "Pictures/b.png"));
    // Stricter than the line before: no partial file under another name may remain either.
    EXPECT_TRUE(fs::is_empty(env.home.path() / "Pictures"));
}

TEST(PhotoLibrary, SettingsLocationIsTheNearestExistingFolder) {
    ShareEnv env;
    // The home variable is removed so that XDG_PICTURES_DIR decides the folder.
    core::testing::ScopedEnv noHome("TALLIVO_HOME", std::nullopt);
    core::testing::ScopedEnv pics("XDG_PICTURES_DIR", (env.home.path() / "a/b/Pictures").string());
    // None of a, a/b and a/b/Pictures exists yet, so the search climbs to the home; once a/b is
    // created it stops there.
    EXPECT_EQ(PhotoLibrary::SettingsLocation(), env.home.path());
    fs::create_directories(env.home.path() / "a/b");
    EXPECT_EQ(PhotoLibrary::SettingsLocation(), env.home.path() / "a/b");
}

}  // namespace

/*
 * Locates resource files on disk, decodes the property lists among them and reports the program's
 * version text. A list request passes through LoadPlist, PathFor and ResourceDir before the bytes
 * are read and decoded, and a failure at any stage comes back as nullopt. Nothing found is cached,
 * so each request consults the environment and the disk again. The only state kept is the version
 * override, guarded by a mutex.
 */
#include "platform/core/Bundle.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "platform/core/AtomicFile.h"
#include "platform/core/PropertyList.h"
#include "platform/core/TallivoVersion.h"

namespace core {

namespace fs = std::filesystem;

namespace {

std::mutex& VersionMutex() {
    static std::mutex m;
    return m;
}
std::optional<std::string>& VersionOverride() {
    static std::optional<std::string> v;
    return v;
}

std::optional<fs::path> ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return std::nullopt;
    return exe.parent_path();
}

// Compares whole components, so "a/../b" is refused while "a..b" passes.
bool SafeRelative(const fs::path& p) {
    if (p.empty() || p.is_absolute() || p.has_root_name()) return false;
    for (const auto& part : p) {
        if (part == "..") return false;
    }
    return true;
}

std::optional<Value> LoadPlist(std::string_view name) {
    auto file = Bundle::PathFor(name, "plist");
    if (!file) return std::nullopt;
    auto bytes = AtomicFile::Read(*file);
    if (!bytes) return std::nullopt;
    return PropertyList::Decode(*bytes);
}

}  // namespace

std::optional<fs::path> Bundle::ResourceDir() {
    // An empty variable counts as unset; any other value wins without a check that the folder
    // exists.
    if (const char* env = std::getenv("TALLIVO_RESOURCES"); env && *env) return fs::path(env);
    auto dir = ExecutableDir();
    if (!dir) return std::nullopt;
    // Beside the program (the build tree), else where an installation puts them.
    std::error_code ec;
    // For /opt/x/bin/app this becomes /opt/x/share/tallivo/resources once normalised.
    fs::path installed = *dir / ".." / "share" / "tallivo" / "resources";
    if (!fs::is_directory(*dir / "resources", ec) && fs::is_directory(installed, ec))
        return installed.lexically_normal();
    // Also the answer when neither folder exists, so a result is no proof of a folder; PathFor
    // tests the file itself.
    return *dir / "resources";
}

std::optional<fs::path> Bundle::PathFor(std::string_view name, std::string_view ext) {
    fs::path rel(std::string(name) + (ext.empty() ? "" : "." + std::string(ext)));
    // The name is tested on its own because an empty one with an extension would still form a path
    // such as ".plist".
    if (name.empty() || !SafeRelative(rel)) return std::nullopt;
    auto dir = ResourceDir();
    if (!dir) return std::nullopt;
    fs::path file = *dir / rel;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    return file;
}

std::optional<Value::Array> Bundle::PlistArray(std::string_view name) {
    auto v = LoadPlist(name);
    if (!v || !v->AsArray()) return std::nullopt;
    return std::move(*v->AsArray());
}

std::optional<Value::Dictionary> Bundle::PlistDictionary(std::string_view name) {
    auto v = LoadPlist(name);
    if (!v || !v->AsDictionary()) return std::nullopt;
    return std::move(*v->AsDictionary());
}

std::string Bundle::ShortVersion() {
    std::string v;
    {
        std::lock_guard lock(VersionMutex());
        // Copied while the lock is held, so a later override cannot change the string being
        // returned.
        v = VersionOverride().value_or(kTallivoShortVersion);
    }
    return v.empty() ? "0.0" : v;
}

// Passing nullopt brings back the built-in version, whereas an empty string makes ShortVersion
// return "0.0".
void Bundle::OverrideShortVersion(std::optional<std::string> version) {
    std::lock_guard lock(VersionMutex());
    VersionOverride() = std::move(version);
}

}  // namespace core

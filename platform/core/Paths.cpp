/*
 * Works out the application's folders and, for most of them, creates the folder before returning
 * it. ConfigBase, DataBase and CacheBase try TALLIVO_HOME first, then the XDG variable, then a
 * default under the home folder. Most public methods append a subfolder and pass the result to
 * Create, which makes it and reports errors. UserPicturesLocation creates nothing, and Runtime
 * does so only under TALLIVO_HOME. Nothing is cached, so a changed environment variable counts
 * from the next call.
 */
#include "platform/core/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace core {

namespace fs = std::filesystem;

namespace {

// The XDG rules: a variable that is unset, empty or relative is ignored.
std::optional<fs::path> AbsoluteEnv(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return std::nullopt;
    fs::path p(v);
    if (!p.is_absolute()) return std::nullopt;
    return p;
}

// HOME wins; the password database entry of the real user id is used only when HOME is unset,
// empty or relative.
std::optional<fs::path> Home() {
    if (auto h = AbsoluteEnv("HOME")) return h;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) {
        fs::path p(pw->pw_dir);
        if (p.is_absolute()) return p;
    }
    return std::nullopt;
}

// Unlike the XDG variables, a relative TALLIVO_HOME means a folder under the current one
// ("TALLIVO_HOME=h make run"): ignoring it would quietly put test data in the real home.
std::optional<fs::path> TallivoHome() {
    const char* v = std::getenv("TALLIVO_HOME");
    if (!v || !*v) return std::nullopt;
    std::error_code ec;
    // With the current folder /work, "h" becomes /work/h and "../t" becomes /t after normalising.
    // Normalising works on the text alone and resolves no symbolic links.
    fs::path p = fs::absolute(v, ec);
    if (ec) return std::nullopt;
    return p.lexically_normal();
}

std::optional<fs::path> ConfigBase() {
    if (auto h = TallivoHome()) return *h / "config";
    if (auto x = AbsoluteEnv("XDG_CONFIG_HOME")) return x;
    if (auto h = Home()) return *h / ".config";
    return std::nullopt;
}

std::optional<fs::path> DataBase() {
    if (auto h = TallivoHome()) return *h / "data";
    if (auto x = AbsoluteEnv("XDG_DATA_HOME")) return x;
    if (auto h = Home()) return *h / ".local" / "share";
    return std::nullopt;
}

std::optional<fs::path> CacheBase() {
    if (auto h = TallivoHome()) return *h / "cache";
    if (auto x = AbsoluteEnv("XDG_CACHE_HOME")) return x;
    if (auto h = Home()) return *h / ".cache";
    return std::nullopt;
}

// A line of user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Documents". Only "$HOME/…" and absolute
// values are meaningful.
std::optional<fs::path> UserDirFromFile(const std::string& key, const fs::path& home) {
    // UserDir comes here only without TALLIVO_HOME, so this is the XDG or ~/.config folder. If the
    // file is missing, the loop ends at once and the caller falls back.
    auto config = ConfigBase();
    if (!config) return std::nullopt;
    std::ifstream in(*config / "user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        // Matches only at the start of the line, so a line commented out with # is passed over.
        if (line.rfind(key + "=", 0) != 0) continue;
        std::string v = line.substr(key.size() + 1);
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        // 6 is the length of "$HOME/": with home /home/u, "$HOME/Docs" gives /home/u/Docs.
        if (v.rfind("$HOME/", 0) == 0) return home / v.substr(6);
        if (!v.empty() && v.front() == '/') return fs::path(v);
        // The first line with the key decides: a value of another form ends the search, and
        // UserDir then uses its fallback.
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<fs::path> UserDir(const char* key, const char* fallback) {
    // Returns before the XDG variable and user-dirs.dirs are looked at, so neither can lead out of
    // the TALLIVO_HOME folder.
    if (auto h = TallivoHome()) return *h / fallback;
    if (auto x = AbsoluteEnv(key)) return x;
    auto home = Home();
    if (!home) return std::nullopt;
    if (auto f = UserDirFromFile(key, *home)) return f;
    return *home / fallback;
}

// An empty dir means no location was found and is reported as no_such_file_or_directory, so
// callers can pass their result on unchecked.
std::optional<fs::path> Create(std::optional<fs::path> dir, std::error_code* error) {
    std::error_code ec;
    if (!dir) {
        ec = std::make_error_code(std::errc::no_such_file_or_directory);
    } else {
        fs::create_directories(*dir, ec);
        // The last !ec keeps an error from is_directory itself, which also returns false when it
        // fails, from being replaced by not_a_directory.
        if (!ec && !fs::is_directory(*dir, ec) && !ec)
            ec = std::make_error_code(std::errc::not_a_directory);
    }
    // Written on success too, which clears an old value in the caller's variable.
    if (error) *error = ec;
    if (ec) return std::nullopt;
    return dir;
}

// Keeps the id a single path component: without "/" it cannot name a nested or absolute path, and
// "." and ".." would mean the data folder itself or its parent.
bool ValidGroupId(std::string_view id) {
    if (id.empty() || id == "." || id == "..") return false;
    for (char c : id) {
        // Explicit ASCII ranges do not depend on the locale and refuse every byte of a non-ASCII
        // character.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

std::optional<fs::path> Paths::Config(std::error_code* error) {
    auto base = ConfigBase();
    return Create(base ? std::optional(*base / kAppFolder) : std::nullopt, error);
}

std::optional<fs::path> Paths::Data(std::error_code* error) {
    auto base = DataBase();
    return Create(base ? std::optional(*base / kAppFolder) : std::nullopt, error);
}

std::optional<fs::path> Paths::Documents(std::error_code* error) {
    auto base = DataBase();
    return Create(base ? std::optional(*base / kAppFolder / "Documents") : std::nullopt, error);
}

std::optional<fs::path> Paths::Group(std::string_view groupId, std::error_code* error) {
    if (!ValidGroupId(groupId)) {
        if (error) *error = std::make_error_code(std::errc::invalid_argument);
        return std::nullopt;
    }
    auto base = DataBase();
    return Create(base ? std::optional(*base / groupId) : std::nullopt, error);
}

std::optional<fs::path> Paths::Applications(std::error_code* error) {
    auto base = DataBase();
    return Create(base ? std::optional(*base / "applications") : std::nullopt, error);
}

std::optional<fs::path> Paths::UserDocuments(std::error_code* error) {
    return Create(UserDir("XDG_DOCUMENTS_DIR", "Documents"), error);
}

std::optional<fs::path> Paths::UserPictures(std::error_code* error) {
    return Create(UserDir("XDG_PICTURES_DIR", "Pictures"), error);
}

std::optional<fs::path> Paths::UserPicturesLocation() {
    return UserDir("XDG_PICTURES_DIR", "Pictures");
}

std::optional<fs::path> Paths::Cache(std::error_code* error) {
    auto base = CacheBase();
    return Create(base ? std::optional(*base / kAppFolder) : std::nullopt, error);
}

std::optional<fs::path> Paths::Runtime(std::error_code* error) {
    if (auto h = TallivoHome()) {
        auto dir = Create(*h / "run", error);
        std::error_code ec;
        // Replaces the whole mode on each call, so a folder left from an earlier run with wider
        // access becomes owner-only again. If Create failed, this is skipped, ec stays clear and
        // the empty dir is returned with the error Create stored.
        if (dir) fs::permissions(*dir, fs::perms::owner_all, fs::perm_options::replace, ec);
        if (ec) {
            if (error) *error = ec;
            return std::nullopt;
        }
        return dir;
    }
    // The session manager makes this folder, owner-only; it is never made here.
    auto dir = AbsoluteEnv("XDG_RUNTIME_DIR");
    std::error_code ec;
    if (!dir || !fs::is_directory(*dir, ec)) {
        // ec is still clear when the variable was unusable or the path is something other than a
        // folder, so a general error stands in.
        if (error) *error = ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory);
        return std::nullopt;
    }
    if (error) error->clear();
    return dir;
}

}  // namespace core

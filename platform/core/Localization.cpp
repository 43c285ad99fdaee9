/*
 * Translates an English text by working out the language, loading that language's JSON table on
 * first need and looking the text up. The override and the loaded tables sit in one shared state
 * behind a mutex. A text without a translation comes back unchanged, so a missing file or key
 * shows English rather than failing.
 */
#include "platform/core/Localization.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/core/AtomicFile.h"
#include "platform/core/Bundle.h"
#include "platform/core/Json.h"

namespace core {

namespace {

using Table = std::map<std::string, std::string, std::less<>>;

struct State {
    std::mutex mutex;
    std::optional<std::string> override;
    std::map<std::string, Table> tables;  // by file name ("de_DE", "de"); empty when missing
};

State& Shared() {
    static State s;
    return s;
}

// Only letters and "_" reach a file name.
std::string Normalise(std::string_view raw) {
    // "de_DE.UTF-8" becomes "de_DE" and "C.UTF-8" ends as empty; "es_419" is refused below for its
    // digits.
    const std::string_view name = raw.substr(0, raw.find_first_of(".@:"));
    if (name.empty() || name == "C" || name == "POSIX") return {};
    for (char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')) return {};
    }
    return std::string(name);
}

// Call with s.mutex held. The reference survives later loads, since std::map does not move its
// entries, but not OverrideLanguage, which clears the tables.
const Table& LoadLocked(State& s, const std::string& name) {
    auto it = s.tables.find(name);
    if (it != s.tables.end()) return it->second;
    Table table;
    if (auto file = Bundle::PathFor("strings/" + name, "json")) {
        if (auto bytes = AtomicFile::Read(*file)) {
            if (auto doc = Json::Parse(*bytes); doc && doc->is_object()) {
                for (const auto& [k, v] : doc->items()) {
                    if (v.is_string()) table.emplace(k, v.get<std::string>());
                }
            }
        }
    }
    // An empty table is stored too when the file is missing or holds no JSON object, so it is not
    // tried again for each text.
    return s.tables.emplace(name, std::move(table)).first->second;
}

}  // namespace

std::string Localization::Language() {
    {
        State& s = Shared();
        std::lock_guard lock(s.mutex);
        if (s.override) return *s.override;
    }
    // The first variable with any text decides, even an unusable one: LANGUAGE=C gives "en"
    // without a look at LANG.
    for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        std::string_view value(v);
        if (std::string_view(var) == "LANGUAGE") value = value.substr(0, value.find(':'));
        std::string lang = Normalise(value);
        return lang.empty() ? "en" : lang;
    }
    return "en";
}

void Localization::OverrideLanguage(std::optional<std::string> language) {
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    s.override = std::move(language);
    s.tables.clear();
}

std::string Localization::Tr(std::string_view key, std::string_view /*comment*/) {
    // Called before the lock is taken, because Language locks the same non-recursive mutex.
    const std::string lang = Language();
    if (lang == "en" || lang.rfind("en_", 0) == 0) return std::string(key);
    State& s = Shared();
    std::lock_guard lock(s.mutex);
    // "de_CH" falls back to "de".
    for (const std::string& name : {lang, lang.substr(0, lang.find('_'))}) {
        const Table& t = LoadLocked(s, name);
        if (auto it = t.find(key); it != t.end()) return it->second;
    }
    return std::string(key);
}

}  // namespace core

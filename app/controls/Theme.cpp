/*
 * Holds the selected theme's name and info record in one static state that the accessors read and
 * SelectTheme and ResetTheme change. The accessors return references into that state, so what a
 * caller sees through them changes with the next selection.
 */
#include "app/controls/Theme.h"

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"

namespace controls {

namespace {

struct ThemeState {
    std::string name;
    std::optional<core::Value::Dictionary> info;
};

ThemeState& State() {
    static ThemeState state;
    return state;
}

// Each section's "opts" must be an array of dictionaries.
bool IsWellFormed(const core::Value::Array& sections) {
    for (const auto& section : sections) {
        const core::Value* opts = section.Find("opts");
        if (!opts || !opts->AsArray()) return false;
        for (const auto& opt : *opts->AsArray())
            if (!opt.AsDictionary()) return false;
    }
    return true;
}

}  // namespace

const std::string& CurrentTheme() {
    return State().name;
}

const std::optional<core::Value::Dictionary>& CurrentThemeInfo() {
    return State().info;
}

bool CurrentThemeHasShadows() {
    const auto& info = State().info;
    if (!info) return false;
    auto it = info->find("shadows");
    if (it == info->end()) return false;
    // AsBool gives a pointer, so a "shadows" entry of another type counts as false.
    const bool* b = it->second.AsBool();
    return b && *b;
}

void SelectTheme(const std::string& name) {
    ThemeState& state = State();
    // Selecting the current theme again does not read the list. An unknown name is stored as
    // "default", so asking for it again does search again.
    if (name == state.name) return;
    state.info.reset();
    auto sections = core::Bundle::PlistArray("ThemesList");
    if (!sections || !IsWellFormed(*sections)) {
        // The list ships with the application; without it the keys keep the flat default look.
        core::Log::Warning("The theme list is missing or malformed; using the default theme");
        state.name = "default";
        return;
    }
    for (const auto& section : *sections) {
        for (const auto& opt : *section.Find("opts")->AsArray()) {
            const core::Value* value = opt.Find("value");
            const std::string* text = value ? value->AsString() : nullptr;
            if (!text || *text != name) continue;
            const core::Value* info = opt.Find("info");
            if (info && info->AsDictionary())
                state.info = *info->AsDictionary();
            else
                state.info.reset();
            break;  // later sections still count: the last entry with this name wins
        }
    }
    // The name is kept only together with a record, so a current name other than "default" or the
    // empty one always has its info.
    state.name = state.info ? name : "default";
}

void ResetTheme() {
    State().name.clear();
    State().info.reset();
}

}  // namespace controls

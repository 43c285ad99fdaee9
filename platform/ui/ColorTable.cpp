/*
 * Builds one map from names to colours out of JSON files, when Shared() is first called. The
 * constructor finds the resource folder, LoadFolder picks and sorts its files, and LoadJson merges
 * each into the same map. A later entry replaces an earlier one of the same name.
 */
#include "platform/ui/ColorTable.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/AtomicFile.h"
#include "platform/core/Bundle.h"
#include "platform/core/Json.h"

namespace ui {

ColorTable::ColorTable() {
    // Without a resource directory the table starts empty, and Find misses until colours are
    // added.
    if (auto dir = core::Bundle::ResourceDir()) LoadFolder((*dir / "colors").string());
}

ColorTable& ColorTable::Shared() {
    static ColorTable table;
    return table;
}

std::optional<Color> ColorTable::Find(const std::string& name) const {
    auto it = colors_.find(name);
    if (it == colors_.end()) return std::nullopt;
    return it->second;
}

size_t ColorTable::LoadJson(const std::string& text) {
    auto doc = core::Json::Parse(text);
    if (!doc || !doc->is_object()) return 0;
    size_t n = 0;
    for (auto& [name, value] : doc->items()) {
        std::optional<gfx::Color> light, dark;
        if (value.is_string()) {
            light = dark = gfx::Color::FromHex(value.get<std::string>());
        } else if (value.is_object() && value.contains("light") && value["light"].is_string()) {
            light = gfx::Color::FromHex(value["light"].get<std::string>());
            // A missing or non-string dark value falls back to the light one.
            dark = value.contains("dark") && value["dark"].is_string()
                       ? gfx::Color::FromHex(value["dark"].get<std::string>())
                       : light;
        }
        // Entries of another shape leave both empty and are skipped without losing the rest of the
        // text.
        if (!light || !dark) continue;
        colors_[name] = Color(*light, *dark);
        // Counts entries, not distinct names: a name defined in two files adds 2 to LoadFolder's
        // total.
        ++n;
    }
    return n;
}

size_t ColorTable::LoadFolder(const std::string& folder) {
    std::error_code ec;
    size_t n = 0;
    std::vector<std::filesystem::path> files;
    // With the error code, a folder that cannot be opened gives no entries instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());  // a stable order decides duplicate names
    for (const auto& f : files)
        if (auto text = core::AtomicFile::Read(f)) n += LoadJson(*text);
    return n;
}

}  // namespace ui

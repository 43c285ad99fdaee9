#include "platform/ui/ColorTable.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/ui/Resources.h"

namespace ui {

ColorTable::ColorTable() {
    LoadFolder(Resources::Path("colors"));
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
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return 0;
    size_t n = 0;
    for (auto& [name, value] : doc.items()) {
        std::optional<gfx::Color> light, dark;
        if (value.is_string()) {
            light = dark = gfx::Color::FromHex(value.get<std::string>());
        } else if (value.is_object() && value.contains("light") && value["light"].is_string()) {
            light = gfx::Color::FromHex(value["light"].get<std::string>());
            dark = value.contains("dark") && value["dark"].is_string()
                       ? gfx::Color::FromHex(value["dark"].get<std::string>())
                       : light;
        }
        if (!light || !dark) continue;
        colors_[name] = Color(*light, *dark);
        ++n;
    }
    return n;
}

size_t ColorTable::LoadFolder(const std::string& folder) {
    std::error_code ec;
    size_t n = 0;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());  // a stable order decides duplicate names
    for (const auto& f : files) {
        std::ifstream in(f);
        std::stringstream ss;
        ss << in.rdbuf();
        n += LoadJson(ss.str());
    }
    return n;
}

}  // namespace ui

#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/ui/Color.h"

namespace ui {

// The named-colour table: every resources/colors/*.json file, merged. Each file maps names to
// {"light": "#RRGGBB[AA]", "dark": "#RRGGBB[AA]"} (or one string for both).
class ColorTable {
  public:
    static ColorTable& Shared();

    std::optional<Color> Find(const std::string& name) const;
    bool Contains(const std::string& name) const { return Find(name).has_value(); }
    void Set(const std::string& name, const Color& color) { colors_[name] = color; }

    // Loads every .json file of the folder; returns how many colours were read. Malformed files
    // and entries are skipped.
    size_t LoadFolder(const std::string& folder);
    // Parses one JSON text; returns how many colours were read.
    size_t LoadJson(const std::string& text);

  private:
    ColorTable();
    std::map<std::string, Color> colors_;
};

}  // namespace ui

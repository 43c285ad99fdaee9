#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/settings/SettingsCell.h"

namespace settings {

// A section of a settings table: its header and footer texts and its rows, each shown or hidden.
class SettingsSection {
  public:
    SettingsSection(std::string title, std::optional<std::string> footer,
                    std::vector<std::shared_ptr<SettingsCell>> cells)
        : Title(std::move(title)),
          Footer(std::move(footer)),
          Cells(std::move(cells)),
          VisibleCells(Cells.size(), true) {}

    std::string Title;
    std::optional<std::string> Footer;
    std::vector<std::shared_ptr<SettingsCell>> Cells;
    std::vector<bool> VisibleCells;
    int InvisibleCellsCount = 0;

    void SetCellVisible(bool visible, size_t row) {
        if (row >= VisibleCells.size() || VisibleCells[row] == visible) return;
        VisibleCells[row] = visible;
        InvisibleCellsCount += visible ? -1 : 1;
    }
};

}  // namespace settings

#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/controls/DistributionView.h"
#include "app/controls/Themable.h"
#include "app/layout/LG.h"
#include "platform/ui/View.h"

namespace controls {

// A keypad: a view holding the grid its keys are pinned to. Shows what lies behind it (its own
// theming leaves the background alone); its children are themed normally.
class KeyboardView : public ui::View, public Themable {
  public:
    std::shared_ptr<DistributionView> Distr;

    // Builds the grid between four neighbouring views or guides; the keypad's accessibility
    // identifier becomes the grid name ("?" names the guides when there is none).
    void MakeGrid(ui::LayoutItem& top, ui::LayoutItem& trailing, ui::LayoutItem& bottom,
                  ui::LayoutItem& leading, int columns, int rows,
                  const std::optional<std::string>& name = std::nullopt);
    // Pins a view into one cell (row 0 at the bottom): always, or only while the layout state
    // matches `condition`.
    void Place(ui::View& view, int column, int row,
               const std::optional<layout::LG>& condition = std::nullopt);

    void ApplyThemeSelf(const std::string&) override {}
};

}  // namespace controls

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/controls/Themable.h"
#include "platform/ui/View.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace controls {

// The invisible grid of a keypad, made of layout guides only: n equal columns and m equal rows
// with separators between them whose thickness follows the reference length (half a gap at the
// edges). Rows count from the bottom. Keeps the default theming: its background stays clear.
class DistributionView : public ui::View, public Themable {
  public:
    // Column separators from the leading edge, row separators from the bottom edge.
    std::vector<std::shared_ptr<ui::LayoutGuide>> colsepGuides;
    std::vector<std::shared_ptr<ui::LayoutGuide>> rowsepGuides;

    // Makes the separator and cell guides and their always-active constraints.
    void Build(int columns, int rows, const std::string& name);

  private:
    // The cell guides, kept with the view that owns them.
    std::vector<std::shared_ptr<ui::LayoutGuide>> cells_;
};

}  // namespace controls

#pragma once

#include <initializer_list>
#include <memory>
#include <utility>

#include "app/layout/LG.h"

namespace ui {
class LayoutGuide;
class View;
}  // namespace ui

namespace layout {

// Spacer guides every builder uses: full height (V) or full width (H) of a view; the caller
// sizes them and pins their free edge.
class Builder {
  public:
    // "V spacer": top and bottom are the view's (always).
    static std::shared_ptr<ui::LayoutGuide> VSpacer(ui::View& view);
    // "H spacer": leading and trailing are the view's (always).
    static std::shared_ptr<ui::LayoutGuide> HSpacer(ui::View& view);

    // A condition on top of the open scope: every listed property must have one of its values
    // ({varTape "above"}, {varTape "above"}, {varTape "window"} reads "above" or "window").
    static LG When(std::initializer_list<std::pair<LProp, const char*>> values);
};

}  // namespace layout

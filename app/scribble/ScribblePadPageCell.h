#pragma once

#include <cstdint>
#include <string>

#include "app/controls/Themable.h"
#include "platform/ui/TableViewCell.h"

namespace scribble {

// A row of the page list: the page's name on one line, in the theme's highlight colour for the
// page on screen. Keeps the table's own colours otherwise.
class ScribblePadPageCell : public ui::TableViewCell, public controls::Themable {
  public:
    static constexpr const char* kReuseIdentifier = "PageCell";

    ScribblePadPageCell() : ui::TableViewCell(Style::kDefault) {}

    int64_t Pos = -1;
    bool Current = false;

    void Setup(int64_t position, const std::string& text, bool current);

    void DidMoveToSuperview() override;
    void ApplyThemeSelf(const std::string&) override {}
    bool ApplyThemeToChildren() const override { return false; }
};

}  // namespace scribble

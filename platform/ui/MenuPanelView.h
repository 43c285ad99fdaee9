#pragma once

#include <vector>

#include "platform/ui/MenuRow.h"
#include "platform/ui/View.h"

namespace ui {

class Label;

// The rounded panel of a popup menu: rows 44 pt high, title at the leading side, key
// equivalent, image and a submenu row's chevron at the trailing side, one highlighted row.
class MenuPanelView : public View {
  public:
    static constexpr double kRowHeight = 44;
    static constexpr double kMinimumWidth = 250;
    static constexpr double kCornerRadius = 12;
    static constexpr double kPadding = 16;

    explicit MenuPanelView(std::vector<MenuRow> rows) : rows_(std::move(rows)) {}

    const std::vector<MenuRow>& Rows() const { return rows_; }
    // Shows other rows (deferred elements arrived); the highlight is dropped.
    void SetRows(std::vector<MenuRow> rows);
    gfx::Size PreferredSize() const;
    // -1: none.
    int Highlighted() const { return highlighted_; }
    void SetHighlighted(int row);
    // The next enabled row up (-1) or down (+1) from the highlighted one.
    void MoveHighlight(int step);
    // The row at a point of this view; -1 outside.
    int RowAt(gfx::Point p) const;
    // The title label of a row (for tests).
    std::shared_ptr<Label> TitleLabel(size_t row) const;

    void Draw(gfx::Canvas& canvas, const gfx::Rect& bounds) override;
    void LayoutSubviews() override;

  protected:
    void DidMake() override;

  private:
    void MakeRowViews();
    Color RowColour(const MenuRow& row) const;

    struct RowViews {
        std::shared_ptr<Label> title;
        std::shared_ptr<Label> key;
        std::shared_ptr<View> image;
    };
    std::vector<MenuRow> rows_;
    std::vector<RowViews> views_;
    int highlighted_ = -1;
};

}  // namespace ui

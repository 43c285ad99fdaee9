#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "app/controls/Themable.h"
#include "app/engine/CalcHistory.h"
#include "app/engine/HistoryItemVisualizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class LayoutConstraint;
class LayoutGuide;
}  // namespace ui

namespace tape {

class ExpressionView;
class TapeView;

// One tape row: the line's operator symbol on the left and its token labels in a flow view on
// the right. While it shows an ordinary line it is that line's visualizer (the cell holds the
// line's binding and the line weakly), so the engine's token changes reach it directly.
class TapeItemCell : public ui::TableViewCell,
                     public engine::HistoryItemVisualizer,
                     public controls::Themable {
  public:
    std::shared_ptr<ui::Label> opLabel;
    std::weak_ptr<engine::CalcHistory::Item> HItem;
    std::shared_ptr<ExpressionView> exprView;
    std::weak_ptr<TapeView> tableView;
    std::shared_ptr<ui::LayoutConstraint> BSpacerHeightConstr;
    std::shared_ptr<ui::LayoutConstraint> LSpacerWidthConstr;
    std::shared_ptr<ui::LayoutConstraint> RSpacerWidthConstr;
    std::shared_ptr<ui::LayoutConstraint> opLabelLeftConstr;
    bool beingAppearAnimated = false;
    // Counts the cell's slide-ins: a pending one that another overtook does nothing.
    uint64_t appearSerial = 0;

    static constexpr double kOpLabelInset = 4;
    static constexpr double kFlowLeading = 50;

    TapeItemCell() = default;
    ~TapeItemCell() override;

    // Also unbinds the cell from the line it showed before.
    void Reset();
    void Bind(const std::shared_ptr<engine::CalcHistory::Item>& item,
              const std::shared_ptr<TapeView>& tape);
    void Unbind();
    void ApplySpacing();
    void RefreshHeight();
    void ApplyThemeSelf(const std::string& theme) override;

    void InsertSubitem(const std::shared_ptr<engine::CalcHistory::Subitem>& token, int64_t index,
                       bool animated) override;
    void RemoveSubitem(int64_t index) override;
    void UpdateSubitem(int64_t index) override;

    // "tape.row.N" for the row at place N (0 the newest), its token labels "tape.row.N.K";
    // empty while the cell waits for reuse.
    void SetRowIdentifier(const std::string& identifier);

    void LayoutSubviews() override;
    gfx::Size SystemLayoutSizeFitting(gfx::Size target) override;

  protected:
    void DidMake() override;

  private:
    void Build();
    // Left and right margins: 10 in the tape's own window, else the tape's spacer guides.
    std::pair<double, double> Margins() const;
    // An index the engine gave that the labels cannot take: logged once, ignored.
    bool BadIndex(const char* what, int64_t index) const;

    // The separator line's token: its label holds it weakly.
    std::shared_ptr<engine::CalcHistory::Subitem> separator_;
    // Kept while the cell shows a line; the line reaches the cell only through it.
    engine::CalcHistory::Item::Binding binding_;
};

}  // namespace tape

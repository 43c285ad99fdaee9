#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/Insets.h"
#include "platform/ui/Color.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/RowMetrics.h"
#include "platform/ui/ScrollView.h"

namespace ui {

class Label;
class TableViewCell;
class TableViewDataSource;
class TableViewDelegate;

// A vertically scrolling list of rows in sections. Only the rows in view, plus at most one
// beyond each edge, have cells; a row that leaves the view hands its cell back to the queue of
// its reuse identifier. Cells are placed by frame; their content is laid out by constraints.
// Rows are fixed-height or automatic: an automatic row counts with its estimated height until
// it is about to show, then its cell is measured at the table's width.
//
// The table's own tiling never animates. Inserts, deletes and end-updates move the rows that
// were already on screen with the enclosing animate block's timing (0.3 s ease-in-out outside
// one, nothing gradual inside PerformWithoutAnimation). A batch whose counts disagree with the
// data source is logged and answered with a full reload; a row index out of range in a scroll
// or cell query is a logged no-op. Inserts and deletes are for one-section tables; a table of
// several sections is reloaded.
//
// The grouped style puts each section's rows on the grouped row colour over the grouped
// background, its header text above and its footer text below (labels in the tree, wrapping),
// hairline separators between the rows of a section, and fixed 44 pt rows unless told. The
// plain style keeps automatic rows, no separators and no selection unless told.
// Selection: a tap that is no scroll highlights its row on touch-down, selects it on release and
// tells the delegate; a touch that a control inside the row takes never reaches the table.
// Create with View::Make<TableView>().
class TableView : public ScrollView {
  public:
    enum class ScrollPosition { kNone, kTop, kMiddle, kBottom };  // kNone: nearest
    enum class RowAnimation { kNone, kFade, kRight, kLeft };
    enum class Style { kPlain, kGrouped };
    enum class SeparatorStyle { kNone, kSingleLine };
    using CellFactory = std::function<std::shared_ptr<TableViewCell>()>;

    static constexpr double kAutomaticDimension = -1;
    static constexpr double kDefaultUpdateDuration = 0.3;
    static constexpr double kGroupedRowHeight = 44;

    TableView();
    explicit TableView(const gfx::Rect& frame);
    explicit TableView(Style style);
    ~TableView() override;

    Style GetStyle() const { return style_; }

    void SetDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    // Also the scroll view's delegate.
    void SetDelegate(const std::shared_ptr<TableViewDelegate>& delegate);

    // Used when the delegate does not answer: fixed by default at kAutomaticDimension.
    double RowHeight() const { return rowHeight_; }
    void SetRowHeight(double height) { rowHeight_ = height; }
    double EstimatedRowHeight() const { return estimatedRowHeight_; }
    void SetEstimatedRowHeight(double height) { estimatedRowHeight_ = height; }

    // Cells for `identifier` come from `factory` when none waits in the queue.
    void Register(const std::string& identifier, CellFactory factory);
    // A waiting cell (after its PrepareForReuse) or a new one; null for an unknown identifier.
    std::shared_ptr<TableViewCell> DequeueReusableCell(const std::string& identifier);

    // Forgets every row: heights go back to estimates, every cell showing afterwards gets
    // will-display again.
    void ReloadData();
    int NumberOfSections();
    int NumberOfRows(int section = 0);
    // The header and footer labels of a section that has the text (null otherwise).
    std::shared_ptr<Label> HeaderView(int section) const;
    std::shared_ptr<Label> FooterView(int section) const;
    // Cells of the rows that have them, in row order.
    std::vector<std::shared_ptr<TableViewCell>> VisibleCells() const;
    std::shared_ptr<TableViewCell> CellForRow(const IndexPath& path) const;
    std::optional<IndexPath> IndexPathForCell(const TableViewCell& cell) const;
    // The row's rectangle in the table's bounds coordinates (measured or estimated height).
    gfx::Rect RectForRow(const IndexPath& path);
    void ScrollToRow(const IndexPath& path, ScrollPosition position, bool animated);

    // ---- Selection ----
    bool AllowsSelection() const { return allowsSelection_; }
    void SetAllowsSelection(bool allows);
    std::optional<IndexPath> IndexPathForSelectedRow() const { return selected_; }
    // Selects the row (the previous one is deselected); the delegate is not told.
    void SelectRow(const IndexPath& path, bool animated);
    void DeselectRow(const IndexPath& path, bool animated);
    // As a tap on the row would: selects it and tells the delegate (keyboard activation).
    void SelectRowByUser(const IndexPath& path);

    // ---- Keyboard focus ----
    // The row that has keyboard focus (drawn with a ring while `ring`).
    std::optional<IndexPath> FocusedRow() const { return focused_; }
    void SetFocusedRow(std::optional<IndexPath> path, bool ring);

    // ---- Separators ----
    SeparatorStyle GetSeparatorStyle() const { return separatorStyle_; }
    void SetSeparatorStyle(SeparatorStyle style);
    const Color& SeparatorColor() const { return separatorColor_; }
    void SetSeparatorColor(const Color& color);
    // Left and right are used; a cell's own inset overrides it.
    gfx::Insets SeparatorInset() const { return separatorInset_; }
    void SetSeparatorInset(gfx::Insets inset);

    void TouchesBegan(const TouchSet& touches, const Event& event) override;
    void TouchesMoved(const TouchSet& touches, const Event& event) override;
    void TouchesEnded(const TouchSet& touches, const Event& event) override;
    void TouchesCancelled(const TouchSet& touches, const Event& event) override;

    void InsertRows(const std::vector<IndexPath>& paths, RowAnimation animation);
    void DeleteRows(const std::vector<IndexPath>& paths, RowAnimation animation);
    // Changes between these two apply together; EndUpdates also re-measures the rows in view.
    void BeginUpdates();
    void EndUpdates();

    void LayoutSubviews() override;

  protected:
    void ContentOffsetDidChange() override;
    void BoundsSizeDidChange() override;
    void DidMake() override;

  private:
    struct Change {
        int row;
        RowAnimation animation;
    };
    using Cell = std::shared_ptr<TableViewCell>;
    using RowState = RowMetrics::State;

    std::shared_ptr<TableViewDataSource> DataSource() const { return dataSource_.lock(); }
    // Loads the rows on first use (layout or a query).
    void LoadIfNeeded();
    // The delegate's height for a new row, or its estimate for an automatic one.
    std::pair<double, RowState> InitialHeight(int row);
    bool IsValidRow(const IndexPath& path, const char* what) const;
    // Rows are kept in one flat list over all sections.
    int Flat(const IndexPath& path) const { return sectionStart_[path.section] + path.row; }
    IndexPath PathOf(int row) const;
    // Heights of the section headers and footers and the gaps they leave before each row.
    void UpdateSectionGaps();
    void PlaceSupplements();
    // The cell's separator and its looks in this table's style.
    void DressCell(int row, TableViewCell& cell);
    void EndTracking(bool select);
    gfx::Rect RowRect(int row);
    // Brings an offset left past the end by a shrinking content back into the range.
    void ClampOffset();
    int RowAtY(double y) const { return rows_.RowAt(y); }
    // Creates, measures and places the cells of the rows in view; removes the others.
    void Tile();
    // Measures an automatic row's cell; whether its height changed.
    bool Measure(int row, TableViewCell& cell);
    Cell MakeCell(int row);
    void EndDisplaying(int row, const Cell& cell, bool tellDelegate);
    void Enqueue(const Cell& cell);
    // Applies the pending inserts and deletes; `remeasure` (end-updates) measures the rows in
    // view again.
    void ApplyBatch(bool remeasure);
    // Moves the rows' heights to their new places: one row at a time near the ends of the
    // list, the whole list rebuilt for a change that reaches far into it.
    void MoveRows(const std::vector<Change>& deletes, const std::vector<Change>& inserts);
    void UpdateContentSize();

    Style style_ = Style::kPlain;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    double rowHeight_ = kAutomaticDimension;
    double estimatedRowHeight_ = 44;
    std::map<std::string, CellFactory> factories_;
    std::map<std::string, std::vector<Cell>> queues_;

    int rowCount_ = 0;
    bool loaded_ = false;
    std::vector<int> sectionRows_;   // rows per section
    std::vector<int> sectionStart_;  // flat index of each section's first row (+ one past the end)
    std::vector<std::optional<std::string>> headerTexts_, footerTexts_;
    std::vector<double> headerHeights_, footerHeights_;
    std::map<int, std::shared_ptr<Label>> headers_, footers_;
    double gapsWidth_ = -1;  // the width the header and footer texts were measured at

    bool allowsSelection_ = false;
    std::optional<IndexPath> selected_;
    std::optional<IndexPath> focused_;
    bool focusRing_ = false;
    long trackedTouch_ = -1;
    int trackedRow_ = -1;

    SeparatorStyle separatorStyle_ = SeparatorStyle::kNone;
    Color separatorColor_ = Color::Separator();
    gfx::Insets separatorInset_;
    RowMetrics rows_;
    std::map<int, Cell> visible_;
    bool tiling_ = false;
    double measuredWidth_ = -1;  // the width automatic rows were measured at

    int updateDepth_ = 0;
    std::vector<Change> inserts_, deletes_;
};

}  // namespace ui

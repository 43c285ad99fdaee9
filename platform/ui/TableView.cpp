/*
 * Shows a data source's rows in a scroll view while keeping cells only for rows in or next to
 * view. ReloadData reads counts, titles and heights into one flat list of rows across all
 * sections; Tile turns the scroll offset into a range of that list, makes or queues cells and
 * measures estimated heights as rows come up. Layout, scrolling and batch updates lead to Tile,
 * which works from the cached counts, so a change in the data has to be announced by a reload, an
 * insert or a delete.
 */
#include "platform/ui/TableView.h"

#include <algorithm>

#include "platform/core/BindWeak.h"
#include "platform/core/Log.h"
#include "platform/core/StringFormat.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/Touch.h"

namespace ui {

TableView::TableView() = default;

TableView::TableView(const gfx::Rect& frame) : ScrollView(frame) {}

// Only the grouped style changes defaults here; otherwise the members keep their declared values.
// Its background colour is set in DidMake.
TableView::TableView(Style style) : style_(style) {
    if (style_ != Style::kGrouped) return;
    rowHeight_ = kGroupedRowHeight;
    allowsSelection_ = true;
    separatorStyle_ = SeparatorStyle::kSingleLine;
    separatorInset_ = {0, 16, 0, 0};
}

void TableView::DidMake() {
    ScrollView::DidMake();
    if (style_ == Style::kGrouped)
        SetBackgroundColor(Color::NamedOrMagenta("System/GroupedBackground"));
}

TableView::~TableView() = default;

void TableView::SetDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    // Nothing is read from the new source yet. The next layout, or a query that needs the rows
    // first, reloads; until then Tile does nothing and the old cells stay.
    loaded_ = false;
    SetNeedsLayout();
}

void TableView::SetDelegate(const std::shared_ptr<TableViewDelegate>& delegate) {
    // Held twice: here with its table type for the row callbacks, and in the base class for
    // scrolling.
    delegate_ = delegate;
    ScrollView::SetDelegate(delegate);
}

// ---- Cells ----

void TableView::Register(const std::string& identifier, CellFactory factory) {
    factories_[identifier] = std::move(factory);
}

// Takes the cell queued last, or makes one with the registered factory. A queued cell is still a
// hidden subview, and MakeCell shows it again. Only cells made here get the reuse identifier,
// which is how Enqueue tells them from cells the data source built itself.
std::shared_ptr<TableViewCell> TableView::DequeueReusableCell(const std::string& identifier) {
    auto& queue = queues_[identifier];
    if (!queue.empty()) {
        Cell cell = std::move(queue.back());
        queue.pop_back();
        cell->PrepareForReuse();
        return cell;
    }
    auto f = factories_.find(identifier);
    if (f == factories_.end() || !f->second) {
        core::Log::Warning(core::StringFormat::Apply(
            "table view: no cell class registered for \"%@\"", {identifier}));
        return nullptr;
    }
    Cell cell = f->second();
    if (cell) cell->reuseIdentifier_ = identifier;
    return cell;
}

// Asks the data source for the row's cell, then overwrites what an earlier use may have left:
// alpha from a fade, hidden from the queue, frame, highlight and selection. With no source or no
// cell the result is null, and Tile leaves that row's space empty.
TableView::Cell TableView::MakeCell(int row) {
    auto ds = DataSource();
    if (!ds) return nullptr;
    Cell cell = ds->CellForRow(*this, PathOf(row));
    if (!cell) return nullptr;
    // A reused cell may still be in the middle of a row animation: it must not fly in.
    cell->GetLayer().RemoveAllAnimations();
    cell->SetAlpha(1);
    cell->SetHidden(false);
    cell->SetFrame(RowRect(row));
    // A dequeued cell is usually a subview already, so it is added only when it is not.
    if (cell->Superview().get() != this) AddSubview(cell);
    cell->SetHighlighted(row == trackedRow_);
    cell->SetSelected(selected_ && *selected_ == PathOf(row));
    // Fills in a colour only where the cell has none, so one chosen by the data source stays.
    if (style_ == Style::kGrouped && !cell->BackgroundColor())
        cell->SetBackgroundColor(Color::NamedOrMagenta("System/GroupedRowBackground"));
    DressCell(row, *cell);
    return cell;
}

// The flag is false for a cell that was made and dropped within one tiling: the delegate was not
// told that it would show, so it is not told that it went.
void TableView::EndDisplaying(int row, const Cell& cell, bool tellDelegate) {
    if (tellDelegate)
        if (auto d = delegate_.lock()) d->DidEndDisplayingCell(*this, *cell, PathOf(row));
    cell->SetHighlighted(false);
    Enqueue(cell);
}

void TableView::Enqueue(const Cell& cell) {
    if (cell->reuseIdentifier_.empty()) {
        // Not made for reuse: nothing would ever take it out of a queue.
        cell->RemoveFromSuperview();
        return;
    }
    cell->GetLayer().RemoveAllAnimations();
    cell->SetHidden(true);
    // The cell stays in the view tree, hidden, so taking it out again needs no new subview.
    queues_[cell->reuseIdentifier_].push_back(cell);
}

// ---- Rows and heights ----

std::pair<double, TableView::RowState> TableView::InitialHeight(int row) {
    IndexPath path = PathOf(row);
    auto d = delegate_.lock();
    double h = d ? d->HeightForRow(*this, path) : rowHeight_;
    // A negative height means automatic: the estimate holds the row's place until Tile has a cell
    // to measure. A height of -1 with an estimate of 44 gives 44 and kEstimated; a negative
    // estimate becomes 0. When there is a delegate, the table's own two heights are not used.
    if (h >= 0) return {h, RowState::kFixed};
    double e = d ? d->EstimatedHeightForRow(*this, path) : estimatedRowHeight_;
    return {std::max(0.0, e), RowState::kEstimated};
}

gfx::Rect TableView::RowRect(int row) {
    return {0, rows_.Top(row), Bounds().Width(), rows_.Height(row)};
}

IndexPath TableView::PathOf(int row) const {
    // There is one more start than there are sections, so a size of 2 or less means at most one
    // section, where the flat row is the path's row.
    if (sectionStart_.size() <= 2) return IndexPath::ForRow(row);
    // The last entry is the total row count and is left out of the search. With sections of 2, 0
    // and 3 rows the starts are 0, 2, 2, 5: for row 2 the search runs past all three starts,
    // giving section 2, row 0.
    auto it = std::upper_bound(sectionStart_.begin(), sectionStart_.end() - 1, row);
    // Empty sections share their start with the next one: the last section starting there.
    int section = static_cast<int>(it - sectionStart_.begin()) - 1;
    return {section, row - sectionStart_[section]};
}

// Returns whether the height changed, which is what makes Tile go round again. The row counts as
// measured even when the estimate was right, so it is not measured again at this width.
bool TableView::Measure(int row, TableViewCell& cell) {
    double h = std::max(0.0, cell.SystemLayoutSizeFitting({Bounds().Width(), 0}).height);
    rows_.SetState(row, RowState::kMeasured);
    if (h == rows_.Height(row)) return false;
    rows_.SetHeight(row, h);
    return true;
}

void TableView::UpdateContentSize() {
    SetContentSize({Bounds().Width(), rows_.ContentHeight()});
}

void TableView::ClampOffset() {
    gfx::Point o = ContentOffset();
    double max = MaxContentOffset().y;
    // After the content has shrunk, the offset may lie past its end. A drag or a deceleration in
    // progress is left to run, and the correction must not join an enclosing animation.
    if (o.y <= max || IsDragging() || IsDecelerating()) return;
    Animator::PerformWithoutAnimation([&] { SetContentOffset({o.x, max}); });
}

// Guards the step from a path to a flat row: a path outside the cached counts is logged, with
// `what` naming the request, and refused rather than clamped.
bool TableView::IsValidRow(const IndexPath& path, const char* what) const {
    int sections = static_cast<int>(sectionRows_.size());
    if (path.section >= 0 && path.section < sections && path.row >= 0 &&
        path.row < sectionRows_[path.section])
        return true;
    core::Log::Warning(core::StringFormat::Apply(
        "table view: %@ for row %d of section %d, the table has %d rows in %d sections",
        {what, path.row, path.section, rowCount_, sections}));
    return false;
}

// ---- Loading and tiling ----

void TableView::LoadIfNeeded() {
    // Lets a query or a scroll come before the first layout. Counts and heights are then read at
    // once, but no cells are made while the bounds are empty.
    if (!loaded_) ReloadData();
}

// Starts afresh from the data source: puts every shown cell away, reads the sections and heights,
// then tiles. Pending inserts and deletes are dropped, since the new counts already contain them.
// The selection is lost; the focused row is kept if it still exists.
void TableView::ReloadData() {
    inserts_.clear();
    deletes_.clear();
    auto shown = std::move(visible_);
    visible_.clear();
    // Done before the counts change, so the delegate gets the paths these cells were shown under.
    // The cells are already out of visible_ by then.
    for (auto& [row, cell] : shown) EndDisplaying(row, cell, true);
    // Set before the data source is asked, so that a source which queries the table from its
    // callbacks does not start a second load.
    loaded_ = true;
    selected_.reset();
    trackedRow_ = -1;
    auto ds = DataSource();
    int sections = ds ? std::max(0, ds->NumberOfSections(*this)) : 0;
    sectionRows_.assign(sections, 0);
    // The extra entry holds the total, so that a section's last row is the next start minus one,
    // even for the last section. Sections of 3 and 2 rows give 0, 3, 5.
    sectionStart_.assign(sections + 1, 0);
    headerTexts_.assign(sections, std::nullopt);
    footerTexts_.assign(sections, std::nullopt);
    rowCount_ = 0;
    for (int s = 0; s < sections; ++s) {
        sectionStart_[s] = rowCount_;
        sectionRows_[s] = std::max(0, ds->NumberOfRows(*this, s));
        rowCount_ += sectionRows_[s];
        headerTexts_[s] = ds->TitleForHeader(*this, s);
        footerTexts_[s] = ds->TitleForFooter(*this, s);
    }
    sectionStart_[sections] = rowCount_;
    if (focused_ && !(focused_->section < static_cast<int>(sectionRows_.size()) &&
                      focused_->row < sectionRows_[focused_->section]))
        focused_.reset();
    std::vector<std::pair<double, RowState>> rows(rowCount_);
    for (int row = 0; row < rowCount_; ++row) rows[row] = InitialHeight(row);
    rows_.Assign(rows);
    gapsWidth_ = -1;
    // Gaps are given by flat row, so they follow once the rows are in place.
    UpdateSectionGaps();
    measuredWidth_ = Bounds().Width();
    UpdateContentSize();
    // Clamping comes after the content size, which sets the limit, and before tiling, so that Tile
    // works on an offset within the new content.
    ClampOffset();
    Tile();
}

int TableView::NumberOfSections() {
    LoadIfNeeded();
    return static_cast<int>(sectionRows_.size());
}

int TableView::NumberOfRows(int section) {
    LoadIfNeeded();
    return section >= 0 && section < static_cast<int>(sectionRows_.size()) ? sectionRows_[section]
                                                                           : 0;
}

std::shared_ptr<Label> TableView::HeaderView(int section) const {
    auto it = headers_.find(section);
    return it == headers_.end() ? nullptr : it->second;
}

std::shared_ptr<Label> TableView::FooterView(int section) const {
    auto it = footers_.find(section);
    return it == footers_.end() ? nullptr : it->second;
}

// ---- Section headers and footers ----

namespace {

constexpr double kTextMargin = 16;
constexpr double kHeaderAbove = 18, kHeaderBelow = 7;             // around a header text
constexpr double kFooterAbove = 7, kFooterBelow = 12;             // around a footer text
constexpr double kGroupedHeaderGap = 20, kGroupedFooterGap = 12;  // without a text

bool HasText(const std::optional<std::string>& text) {
    return text && !text->empty();
}

}  // namespace

// Makes or updates the header and footer labels, measures them at the current width and hands
// their heights to the row list as gaps between rows. Needed again whenever the titles, the counts
// or the width change; PlaceSupplements later puts the labels into those gaps.
void TableView::UpdateSectionGaps() {
    double width = Bounds().Width();
    gapsWidth_ = width;
    int sections = static_cast<int>(sectionRows_.size());
    bool grouped = style_ == Style::kGrouped;
    // Returns the text's height, or -1 for no text, so that a measured height of 0 still counts as
    // a text. An empty string is treated like a missing one, and a label left from an earlier
    // title is removed.
    auto measure = [&](std::map<int, std::shared_ptr<Label>>& labels, int s,
                       const std::optional<std::string>& text) -> double {
        if (!HasText(text)) {
            if (auto it = labels.find(s); it != labels.end()) {
                it->second->RemoveFromSuperview();
                labels.erase(it);
            }
            return -1;
        }
        auto& label = labels[s];
        if (!label) {
            label = std::make_shared<Label>();
            label->SetFont(gfx::Font::System(13));
            label->SetTextColor(Color::SecondaryLabel());
            label->SetNumberOfLines(0);
            label->SetLineBreakMode(LineBreakMode::kWordWrap);
            label->SetUserInteractionEnabled(false);
            AddSubview(label);
        }
        label->SetText(*text);
        return label->SizeThatFits({std::max(1.0, width - 2 * kTextMargin), 0}).height;
    };
    // The loop over the sections below sees only those that exist now, so labels of sections that
    // are gone must be removed here first.
    for (auto it = headers_.begin(); it != headers_.end();) {
        if (it->first < sections) {
            ++it;
            continue;
        }
        it->second->RemoveFromSuperview();
        it = headers_.erase(it);
    }
    for (auto it = footers_.begin(); it != footers_.end();) {
        if (it->first < sections) {
            ++it;
            continue;
        }
        it->second->RemoveFromSuperview();
        it = footers_.erase(it);
    }
    headerHeights_.assign(sections, 0);
    footerHeights_.assign(sections, 0);
    // What lies before each section's first row: the headers and footers of the sections since
    // the last row; what follows the last row goes after it.
    double lead = 0, pending = 0;
    std::vector<std::pair<int, double>> inner;
    for (int s = 0; s < sections; ++s) {
        double h = measure(headers_, s, headerTexts_[s]);
        headerHeights_[s] = h >= 0    ? kHeaderAbove + h + kHeaderBelow
                            : grouped ? kGroupedHeaderGap
                                      : 0;
        double f = measure(footers_, s, footerTexts_[s]);
        footerHeights_[s] = f >= 0    ? kFooterAbove + f + kFooterBelow
                            : grouped ? kGroupedFooterGap
                                      : 0;
        pending += headerHeights_[s];
        // Only a section with rows can take the pending space; that of empty sections is carried
        // on. Grouped, without texts, with 2, 0 and 3 rows: the lead is 20, then 12 + 20 + 12 + 20
        // = 64 goes before flat row 2, and 12 remains after the last row.
        if (sectionRows_[s] > 0) {
            // The first section that has rows is the one starting at flat row 0, even if empty
            // sections come before it.
            if (sectionStart_[s] == 0) {
                lead = pending;
            } else if (pending != 0) {
                inner.emplace_back(sectionStart_[s], pending);
            }
            pending = 0;
        }
        pending += footerHeights_[s];
    }
    // What is still pending lies below the last row. In a table without rows that is the height of
    // all headers and footers.
    rows_.SetGaps(lead, inner, pending);
}

// Walks down the sections to place each label in the gap made for it. A section with rows takes
// its position from the row list; an empty one has no row to ask, so it goes by the running y
// where the previous section ended.
void TableView::PlaceSupplements() {
    if (headers_.empty() && footers_.empty()) return;
    double width = Bounds().Width();
    double y = 0;  // where the current section begins
    const std::string& id = AccessibilityIdentifier();
    for (int s = 0; s < static_cast<int>(sectionRows_.size()); ++s) {
        double rowsTop = y + headerHeights_[s], rowsEnd = rowsTop;
        if (sectionRows_[s] > 0) {
            int firstRow = sectionStart_[s], lastRow = sectionStart_[s + 1] - 1;
            rowsTop = rows_.Top(firstRow);
            rowsEnd = rows_.Top(lastRow) + rows_.Height(lastRow);
        }
        if (auto it = headers_.find(s); it != headers_.end()) {
            // Gets the text height back from the stored total: a text of 16 was stored as 18 + 16
            // + 7 = 41. With rows starting at 41 the label then sits at 41 - 7 - 16 = 18.
            double h = headerHeights_[s] - kHeaderAbove - kHeaderBelow;
            it->second->SetFrame(
                {kTextMargin, rowsTop - kHeaderBelow - h, width - 2 * kTextMargin, h});
            if (!id.empty())
                it->second->SetAccessibilityIdentifier(id + ".header." + std::to_string(s));
        }
        if (auto it = footers_.find(s); it != footers_.end()) {
            double h = footerHeights_[s] - kFooterAbove - kFooterBelow;
            it->second->SetFrame({kTextMargin, rowsEnd + kFooterAbove, width - 2 * kTextMargin, h});
            if (!id.empty())
                it->second->SetAccessibilityIdentifier(id + ".footer." + std::to_string(s));
        }
        y = rowsEnd + footerHeights_[s];
    }
}

// Sets what depends on the row's place in its section, not on its content. Tile repeats it for
// every visible cell, because an insert or a delete can make another row the last one, which has
// no separator in a grouped table. A cell's own inset goes before the table's.
void TableView::DressCell(int row, TableViewCell& cell) {
    IndexPath path = PathOf(row);
    bool last = path.row == sectionRows_[path.section] - 1;
    bool shown =
        separatorStyle_ == SeparatorStyle::kSingleLine && !(style_ == Style::kGrouped && last);
    gfx::Insets inset = cell.SeparatorInset().value_or(separatorInset_);
    cell.SetSeparator(shown, inset.left, inset.right, separatorColor_);
    cell.SetFocused(focused_ && *focused_ == path, focusRing_);
}

void TableView::SetFocusedRow(std::optional<IndexPath> path, bool ring) {
    // The path is not checked: one outside the table matches no cell. Rows out of view get their
    // focus mark when their cell is made.
    focused_ = path;
    focusRing_ = ring;
    for (auto& [row, cell] : visible_) DressCell(row, *cell);
}

void TableView::Tile() {
    // Measuring, resizing the content and delegate calls can move the offset, which calls Tile
    // again. The nested call returns at once; the running one reads the offset anew in each pass.
    if (tiling_ || !loaded_) return;
    tiling_ = true;
    // Tiling never animates: a row coming into view appears at its place.
    Animator::PerformWithoutAnimation([&] {
        std::vector<int> fresh;  // rows that got a cell in this call
        // Measured heights shift the rows below, so the range in view must be worked out again.
        // Ten rows estimated at 44 fill 440 points, but if they measure 20, twelve more fit. The
        // loop stops after a pass that changes no height, and at eight passes at the latest.
        for (int pass = 0; pass < 8; ++pass) {
            // While an offset animates, cover both where it shows and where it goes.
            double model = ContentOffset().y, shown = GetLayer().PresentedBoundsOrigin().y;
            double lo = std::min(model, shown), hi = std::max(model, shown) + Bounds().Height();
            int first = 0, last = -1;
            // A table without a size shows no row: its cells wait for its first layout (made
            // sooner, they would only weigh on the window's first constraint pass).
            if (rowCount_ > 0 && !Bounds().IsEmpty()) {
                // One row more is kept on either side of the view. With 40-point rows, no gaps, an
                // offset of 80 and a height of 200, rows 2 to 6 show and rows 1 to 7 have cells.
                first = std::max(0, RowAtY(lo) - 1);
                // A row that starts exactly at the bottom edge is not in view.
                last = std::min(rowCount_ - 1, RowAtY(std::max(lo, hi - 1e-6)) + 1);
            }
            for (auto it = visible_.begin(); it != visible_.end();) {
                if (it->first >= first && it->first <= last) {
                    ++it;
                    continue;
                }
                // A row can get its cell in one pass and fall out of range in the next, once
                // heights are known. It then leaves the fresh list as well, so that the delegate
                // hears of it neither coming nor going.
                auto f = std::find(fresh.begin(), fresh.end(), it->first);
                bool shownBefore = f == fresh.end();
                if (!shownBefore) fresh.erase(f);
                EndDisplaying(it->first, it->second, shownBefore);
                it = visible_.erase(it);
            }
            bool changed = false;
            for (int row = first; row <= last; ++row) {
                auto it = visible_.find(row);
                if (it == visible_.end()) {
                    Cell cell = MakeCell(row);
                    // The row keeps its height and is asked for again at the next pass or tiling.
                    if (!cell) continue;
                    it = visible_.emplace(row, std::move(cell)).first;
                    fresh.push_back(row);
                }
                if (rows_.StateOf(row) == RowState::kEstimated)
                    changed |= Measure(row, *it->second);
            }
            if (!changed) break;
        }
        UpdateContentSize();
        // Cells made in an early pass were placed by heights that may have changed since, so all
        // frames are set again once the heights are settled.
        for (auto& [row, cell] : visible_) {
            cell->SetFrame(RowRect(row));
            DressCell(row, *cell);
        }
        PlaceSupplements();
        // Told last, when frames and separators are final. Each row is looked up again because an
        // earlier callback may have emptied visible_, for example by a reload.
        if (auto d = delegate_.lock())
            for (int row : fresh)
                if (auto it = visible_.find(row); it != visible_.end())
                    d->WillDisplayCell(*this, *it->second, PathOf(row));
    });
    tiling_ = false;
}

void TableView::LayoutSubviews() {
    ScrollView::LayoutSubviews();
    if (!loaded_) {
        ReloadData();
        return;
    }
    // Titles wrap by width, so their heights and the gaps must be renewed before Tile works out
    // which rows are in view.
    if (Bounds().Width() != gapsWidth_) UpdateSectionGaps();
    if (Bounds().Width() != measuredWidth_) {
        // Automatic rows measured at another width are estimates again.
        measuredWidth_ = Bounds().Width();
        rows_.ForgetMeasurements();
    }
    Tile();
}

void TableView::ContentOffsetDidChange() {
    // Tiles at once rather than at the next layout, so that rows have cells as soon as the offset
    // reaches them.
    Tile();
}

void TableView::BoundsSizeDidChange() {
    ScrollView::BoundsSizeDidChange();
    // Leaves the tiling to LayoutSubviews, which first deals with a changed width; tiling here
    // would use gaps and heights from the old one.
    SetNeedsLayout();
}

// ---- Queries ----

std::vector<std::shared_ptr<TableViewCell>> TableView::VisibleCells() const {
    std::vector<Cell> cells;
    cells.reserve(visible_.size());
    // In row order, since the map is sorted by flat row. The spare row that Tile keeps beyond each
    // edge is included.
    for (const auto& [row, cell] : visible_) cells.push_back(cell);
    return cells;
}

std::shared_ptr<TableViewCell> TableView::CellForRow(const IndexPath& path) const {
    // Does not load the table: before the first load there are no sections, so each path is
    // refused. A valid row without a cell gives null.
    if (!IsValidRow(path, "cell query")) return nullptr;
    auto it = visible_.find(Flat(path));
    return it == visible_.end() ? nullptr : it->second;
}

std::optional<IndexPath> TableView::IndexPathForCell(const TableViewCell& cell) const {
    for (const auto& [row, c] : visible_)
        if (c.get() == &cell) return PathOf(row);
    return std::nullopt;
}

gfx::Rect TableView::RectForRow(const IndexPath& path) {
    LoadIfNeeded();
    if (!IsValidRow(path, "row rectangle")) return {};
    // For an automatic row not yet measured this rests on the estimate, so it can move as rows
    // come into view.
    return RowRect(Flat(path));
}

void TableView::ScrollToRow(const IndexPath& path, ScrollPosition position, bool animated) {
    LoadIfNeeded();
    if (!IsValidRow(path, "scroll")) return;
    gfx::Rect r = RowRect(Flat(path));
    double h = Bounds().Height();
    double y = ContentOffset().y;
    switch (position) {
        case ScrollPosition::kTop:
            y = r.MinY();
            break;
        case ScrollPosition::kMiddle:
            y = r.MidY() - h / 2;
            break;
        case ScrollPosition::kBottom:
            y = r.MaxY() - h;
            break;
        // Moves no further than needed. With an offset of 0 and a height of 300, a row from 400 to
        // 444 gives 444 - 300 = 144, and one already in view leaves the offset alone.
        case ScrollPosition::kNone:
            if (r.MinY() < y) {
                y = r.MinY();
            } else if (r.MaxY() > y + h) {
                y = r.MaxY() - h;
            }
            break;
    }
    // Near the ends a row cannot reach the asked position: the last rows stop where the content
    // ends.
    y = std::clamp(y, 0.0, MaxContentOffset().y);
    SetContentOffset({ContentOffset().x, y}, animated);
}

// ---- Batch updates ----

void TableView::InsertRows(const std::vector<IndexPath>& paths, RowAnimation animation) {
    // Only section 0 can change row by row. A path in another section is noted as -1, which
    // ApplyBatch does not accept, so it reloads the table instead.
    for (const auto& p : paths) inserts_.push_back({p.section == 0 ? p.row : -1, animation});
    // Outside an update block the change applies at once; only EndUpdates re-measures.
    if (updateDepth_ == 0) ApplyBatch(false);
}

void TableView::DeleteRows(const std::vector<IndexPath>& paths, RowAnimation animation) {
    for (const auto& p : paths) deletes_.push_back({p.section == 0 ? p.row : -1, animation});
    if (updateDepth_ == 0) ApplyBatch(false);
}

void TableView::BeginUpdates() {
    ++updateDepth_;
}

void TableView::EndUpdates() {
    // Blocks can be nested, and only the outermost end applies the changes. An end without a begin
    // is ignored.
    if (updateDepth_ == 0 || --updateDepth_ > 0) return;
    ApplyBatch(true);
}

// Deleted rows are numbered as before the batch, inserted rows as after it, and the data source
// must already give the new count. Whatever does not fit falls back to ReloadData. Otherwise the
// shown cells are split into kept and leaving, the row list is changed, and the cells move to
// their new places.
void TableView::ApplyBatch(bool remeasure) {
    auto inserts = std::move(inserts_);
    auto deletes = std::move(deletes_);
    inserts_.clear();
    deletes_.clear();
    if (!loaded_) {
        ReloadData();  // the first load reads the data source as it is now
        return;
    }
    auto byRow = [](const Change& a, const Change& b) { return a.row < b.row; };
    auto sameRow = [](const Change& a, const Change& b) { return a.row == b.row; };
    for (auto* list : {&inserts, &deletes}) {
        // The steps below need both lists in row order and without repeats. The sort is stable, so
        // of two entries for one row the first given stays, with its animation.
        std::stable_sort(list->begin(), list->end(), byRow);
        list->erase(std::unique(list->begin(), list->end(), sameRow), list->end());
    }
    auto ds = DataSource();
    if (sectionRows_.size() != 1 || !ds || ds->NumberOfSections(*this) != 1) {
        ReloadData();  // row changes are kept for one-section tables
        return;
    }
    int newCount = ds->NumberOfRows(*this, 0);
    // With 10 rows, 2 deleted and 1 inserted, the data source must now have 9.
    bool consistent =
        newCount == rowCount_ - static_cast<int>(deletes.size()) + static_cast<int>(inserts.size());
    for (const auto& d : deletes) consistent = consistent && d.row >= 0 && d.row < rowCount_;
    for (const auto& i : inserts) consistent = consistent && i.row >= 0 && i.row < newCount;
    if (!consistent) {
        core::Log::Warning(core::StringFormat::Apply(
            "table view: %zu deleted and %zu inserted rows do not take %d rows to the data "
            "source's %d; reloading",
            {deletes.size(), inserts.size(), rowCount_, newCount}));
        ReloadData();
        return;
    }
    // An empty update block still goes on when cells are shown: that is how a caller has automatic
    // rows measured again after their content changed.
    if (inserts.empty() && deletes.empty() && (!remeasure || visible_.empty())) return;

    // Where an old row goes (-1: deleted): the k-th row kept takes the k-th place that no
    // inserted row takes.
    auto newIndex = [&](int old) {
        // Take rows 0 to 4 with 1 deleted and rows 0 and 3 inserted. Old row 3 has one deletion
        // before it, so n is 2; the insert at 0 makes it 3 and the insert at 3 makes it 4.
        auto d = std::lower_bound(deletes.begin(), deletes.end(), Change{old, {}}, byRow);
        if (d != deletes.end() && d->row == old) return -1;
        int n = old - static_cast<int>(d - deletes.begin());
        for (const auto& i : inserts) {
            if (i.row > n) break;
            ++n;
        }
        return n;
    };

    struct Leaving {
        int oldRow;
        Cell cell;
        RowAnimation animation;
    };
    std::vector<Leaving> leaving;
    std::map<int, Cell> kept;
    for (auto& [row, cell] : visible_) {
        int n = newIndex(row);
        if (n >= 0) {
            kept.emplace(n, cell);
            continue;
        }
        auto d = std::lower_bound(deletes.begin(), deletes.end(), Change{row, {}}, byRow);
        leaving.push_back({row, cell, d->animation});
    }
    // Kept cells are now filed under their new row numbers. Leaving ones are held only in
    // `leaving`, so Tile neither moves nor queues them.
    visible_ = std::move(kept);
    // Must come before rowCount_ is updated, since MoveRows takes the old count from it.
    MoveRows(deletes, inserts);
    rowCount_ = newCount;
    sectionRows_[0] = newCount;
    sectionStart_[1] = newCount;
    // Selection and touch tracking are dropped, not renumbered. A finger still down then selects
    // nothing when it lifts.
    selected_.reset();
    trackedRow_ = -1;
    UpdateSectionGaps();
    // Rows measured before are measured again too, as their content may be what changed; rows of
    // fixed height are left out.
    if (remeasure)
        for (auto& [row, cell] : visible_)
            if (rows_.StateOf(row) != RowState::kFixed) Measure(row, *cell);

    // Rows already on screen move with the enclosing animation's timing, or the table's own.
    double duration = kDefaultUpdateDuration, delay = 0;
    AnimationCurve curve = AnimationCurve::kEaseInOut;
    if (const auto* ctx = Animator::Shared().AnimatingContext()) {
        duration = ctx->duration;
        delay = ctx->delay;
        curve = ctx->curve;
    }
    std::vector<Leaving> sliding;
    // A row leaving without animation is put away now. The others stay on screen until the
    // animation is over and only then go to the queue, so that no new row can take their cell in
    // the middle of it.
    for (auto& l : leaving) {
        if (l.animation == RowAnimation::kNone) {
            EndDisplaying(l.oldRow, l.cell, true);
        } else {
            sliding.push_back(std::move(l));
        }
    }
    double width = Bounds().Width();
    // The change block uses locals by reference and so has to run within this call. The completion
    // can come after it and therefore has its own copy of `sliding`.
    Animator::Animate(
        duration, delay, curve,
        [&] {
            for (auto& [row, cell] : visible_) cell->SetFrame(RowRect(row));
            for (auto& l : sliding) {
                if (l.animation == RowAnimation::kFade) {
                    l.cell->SetAlpha(0);
                } else {
                    double dx = l.animation == RowAnimation::kRight ? width : -width;
                    l.cell->SetFrame(l.cell->Frame().Offset(dx, 0));
                }
            }
        },
        core::BindWeak(*this, [sliding](TableView& t, bool) {
            for (const auto& l : sliding) t.EndDisplaying(l.oldRow, l.cell, true);
        }));
    // The rows have moved up or down, so the offset may be past the end and other rows may be in
    // view. Tile also makes the cells for the inserted rows, which the next step needs.
    ClampOffset();
    Tile();

    // Inserted rows that show come in with their animation.
    std::vector<std::pair<Cell, RowAnimation>> arriving;
    for (const auto& i : inserts) {
        auto it = visible_.find(i.row);
        if (it != visible_.end() && i.animation != RowAnimation::kNone)
            arriving.emplace_back(it->second, i.animation);
    }
    if (arriving.empty()) return;
    // The starting state, transparent or one table width to the side, is set without animation, so
    // that the block after it has something to animate from.
    Animator::PerformWithoutAnimation([&] {
        for (auto& [cell, animation] : arriving) {
            if (animation == RowAnimation::kFade) {
                cell->SetAlpha(0);
            } else {
                double dx = animation == RowAnimation::kRight ? width : -width;
                cell->SetFrame(cell->Frame().Offset(dx, 0));
            }
        }
    });
    Animator::Animate(duration, delay, curve, [&] {
        for (auto& [cell, animation] : arriving) {
            cell->SetAlpha(1);
            // The row is looked up from the cell, and a cell no longer visible keeps its frame.
            if (auto path = IndexPathForCell(*cell)) cell->SetFrame(RowRect(Flat(*path)));
        }
    });
}

// Carries the row list over to the new numbering, keeping the heights and states of rows that
// stay, so that measurements are not lost. Inserted rows get their initial height. It either edits
// the list in place or builds it anew, whichever the estimate below favours.
void TableView::MoveRows(const std::vector<Change>& deletes, const std::vector<Change>& inserts) {
    const int oldCount = rowCount_;
    const int newCount =
        oldCount - static_cast<int>(deletes.size()) + static_cast<int>(inserts.size());
    int64_t cost = 0;
    for (const auto& d : deletes) cost += std::min(d.row, oldCount - d.row);
    for (const auto& i : inserts) cost += std::min(i.row, newCount - i.row);
    // Each edit is counted by its distance from the nearer end. Deleting row 10 of 1000 costs 10,
    // far below 1999, and is done in place. Deleting rows 498 to 502 costs 2494, more than 1000 +
    // 995, so the list is built anew.
    if (cost <= int64_t{oldCount} + newCount) {
        // Deleting from the back keeps the smaller row numbers valid. Inserts go from the front,
        // because their numbers already count the inserts before them.
        for (auto d = deletes.rbegin(); d != deletes.rend(); ++d) rows_.Erase(d->row);
        for (const auto& i : inserts) {
            auto [height, state] = InitialHeight(i.row);
            rows_.Insert(i.row, height, state);
        }
        return;
    }
    std::vector<std::pair<double, RowState>> rows(newCount);
    std::vector<bool> filled(newCount, false);
    size_t di = 0, ii = 0;
    int next = 0;
    for (int old = 0; old < oldCount; ++old) {
        if (di < deletes.size() && deletes[di].row == old) {
            ++di;
            continue;
        }
        // Steps over the places reserved for inserted rows. With an insert at 1, old row 0 stays
        // at 0 and old row 1 goes to 2. Places passed over, or lying after the last kept row, are
        // filled by the loop at the end.
        while (ii < inserts.size() && inserts[ii].row == next) {
            ++ii;
            ++next;
        }
        rows[next] = {rows_.Height(old), rows_.StateOf(old)};
        filled[next++] = true;
    }
    for (int n = 0; n < newCount; ++n)
        if (!filled[n]) rows[n] = InitialHeight(n);
    rows_.Assign(rows);
}

// ---- Selection ----

void TableView::SetAllowsSelection(bool allows) {
    allowsSelection_ = allows;
    if (!allows && selected_) DeselectRow(*selected_, false);
}

// Does not tell the delegate; SelectRowByUser does that. The selection is kept as a path, so a row
// out of view can be selected too, and MakeCell marks its cell when it appears.
void TableView::SelectRow(const IndexPath& path, bool animated) {
    LoadIfNeeded();
    if (!IsValidRow(path, "selection")) return;
    if (selected_ && *selected_ != path) DeselectRow(*selected_, animated);
    selected_ = path;
    if (auto it = visible_.find(Flat(path)); it != visible_.end())
        it->second->SetSelected(true, animated);
}

void TableView::DeselectRow(const IndexPath& path, bool animated) {
    if (!selected_ || *selected_ != path) return;
    selected_.reset();
    if (auto it = visible_.find(Flat(path)); it != visible_.end())
        it->second->SetSelected(false, animated);
}

void TableView::SelectRowByUser(const IndexPath& path) {
    LoadIfNeeded();
    if (!IsValidRow(path, "selection")) return;
    auto keep = SharedFromThis();  // the delegate may take the table out of its window
    SelectRow(path, false);
    // Told on every tap, even when the row was selected already.
    if (auto d = delegate_.lock()) d->DidSelectRow(*this, path);
}

void TableView::TouchesBegan(const TouchSet& touches, const Event& event) {
    if (!allowsSelection_ || touches.empty()) {
        ScrollView::TouchesBegan(touches, event);
        return;
    }
    // One touch is followed at a time; others are ignored until it ends or is cancelled, even if
    // it began beside the rows.
    if (trackedTouch_ >= 0) return;
    const auto& touch = touches.front();
    trackedTouch_ = touch->id;
    trackedRow_ = -1;
    gfx::Point p = touch->LocationIn(this);
    if (rowCount_ == 0) return;
    int row = RowAtY(p.y);
    // Turns away a touch in a gap between sections or below the last row.
    if (!RowRect(row).Contains(p)) return;
    trackedRow_ = row;
    if (auto it = visible_.find(row); it != visible_.end()) it->second->SetHighlighted(true);
}

void TableView::TouchesMoved(const TouchSet& touches, const Event& event) {
    if (!allowsSelection_) {
        ScrollView::TouchesMoved(touches, event);
        return;
    }
    for (const auto& t : touches) {
        if (t->id != trackedTouch_ || trackedRow_ < 0) continue;
        if (RowRect(trackedRow_).Contains(t->LocationIn(this))) continue;
        if (auto it = visible_.find(trackedRow_); it != visible_.end())
            it->second->SetHighlighted(false);
        // Leaving the row gives it up for good: sliding back neither highlights it again nor
        // selects it.
        trackedRow_ = -1;
    }
}

void TableView::TouchesEnded(const TouchSet& touches, const Event& event) {
    if (!allowsSelection_) {
        ScrollView::TouchesEnded(touches, event);
        return;
    }
    for (const auto& t : touches)
        if (t->id == trackedTouch_) EndTracking(true);
}

void TableView::TouchesCancelled(const TouchSet& touches, const Event& event) {
    if (!allowsSelection_) {
        ScrollView::TouchesCancelled(touches, event);
        return;
    }
    for (const auto& t : touches)
        if (t->id == trackedTouch_) EndTracking(false);
}

void TableView::EndTracking(bool select) {
    // The row is copied and the tracking cleared first, because selecting calls the delegate,
    // which may reload the table or change its rows.
    int row = trackedRow_;
    trackedTouch_ = -1;
    trackedRow_ = -1;
    if (row < 0 || row >= rowCount_) return;
    if (auto it = visible_.find(row); it != visible_.end()) it->second->SetHighlighted(false);
    if (select) SelectRowByUser(PathOf(row));
}

// ---- Separators ----

void TableView::SetSeparatorStyle(SeparatorStyle style) {
    separatorStyle_ = style;
    // As with the colour and the inset, the change reaches the shown cells at the next layout,
    // when Tile dresses them again.
    SetNeedsLayout();
}

void TableView::SetSeparatorColor(const Color& color) {
    separatorColor_ = color;
    SetNeedsLayout();
}

void TableView::SetSeparatorInset(gfx::Insets inset) {
    separatorInset_ = inset;
    SetNeedsLayout();
}

}  // namespace ui

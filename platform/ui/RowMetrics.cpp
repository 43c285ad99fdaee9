/*
 * Keeps row tops as running positions whose differences alone count, so a change can shift either
 * side of the list. Edits to rows and inner gaps go through Grow(), while the lead and trail are
 * added only in Top() and the lead taken off in RowAt(). Row indices aren't checked; callers must
 * pass valid ones.
 */
#include "platform/ui/RowMetrics.h"

#include <algorithm>

namespace ui {

void RowMetrics::Assign(const std::vector<std::pair<double, State>>& rows) {
    heights_.resize(rows.size());
    states_.resize(rows.size());
    positions_.resize(rows.size() + 1);
    positions_[0] = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        heights_[i] = rows[i].first;
        states_[i] = rows[i].second;
        positions_[i + 1] = positions_[i] + rows[i].first;
    }
    inner_.clear();
    lead_ = trail_ = 0;
}

void RowMetrics::Grow(int boundary, double delta) {
    if (delta == 0) return;
    const int n = Count();
    // Compares the positions from boundary on with those before it. With 100 rows, growing row 0
    // (boundary 1) lowers positions_[0] alone instead of raising the 100 others.
    if (n - boundary + 1 <= boundary) {
        for (auto it = positions_.begin() + boundary; it != positions_.end(); ++it) *it += delta;
    } else {
        for (auto it = positions_.begin(); it != positions_.begin() + boundary; ++it) *it -= delta;
    }
}

void RowMetrics::SetHeight(int row, double height) {
    Grow(row + 1, height - heights_[row]);
    heights_[row] = height;
}

void RowMetrics::Insert(int row, double height, State state) {
    const auto at = static_cast<std::ptrdiff_t>(row);
    heights_.insert(heights_.begin() + at, height);
    states_.insert(states_.begin() + at, state);
    // The copy gives the new row a span of zero, which Grow() then opens. Heights 10 and 20 have
    // positions 0, 10, 30; inserting 5 at row 1 gives 0, 10, 10, 30 and then 0, 10, 15, 35.
    positions_.insert(positions_.begin() + at, positions_[row]);
    for (auto& [r, gap] : inner_)
        if (r > row) ++r;
    Grow(row + 1, height);
}

void RowMetrics::Erase(int row) {
    // The row's span goes, and with it the inner gap at its end (before the next row).
    Grow(row + 1, positions_[row] - positions_[row + 1]);
    const auto at = static_cast<std::ptrdiff_t>(row);
    positions_.erase(positions_.begin() + at + 1);
    heights_.erase(heights_.begin() + at);
    states_.erase(states_.begin() + at);
    std::erase_if(inner_, [row](const auto& g) { return g.first == row + 1; });
    for (auto& [r, gap] : inner_)
        if (r > row + 1) --r;
}

void RowMetrics::ForgetMeasurements() {
    for (auto& s : states_)
        if (s == State::kMeasured) s = State::kEstimated;
}

double RowMetrics::InnerGap(int row) const {
    auto it = std::lower_bound(inner_.begin(), inner_.end(), row,
                               [](const auto& g, int r) { return g.first < r; });
    return it != inner_.end() && it->first == row ? it->second : 0;
}

void RowMetrics::SetGaps(double lead, const std::vector<std::pair<int, double>>& inner,
                         double trail) {
    lead_ = lead;
    trail_ = trail;
    // Sections are few: each gap that differs moves the rows after it.
    for (const auto& [row, gap] : inner_)
        if (std::none_of(inner.begin(), inner.end(),
                         [r = row](const auto& g) { return g.first == r; }))
            Grow(row, -gap);
    // InnerGap() must still read the old gaps, so inner_ is replaced last. A gap going from 12 to
    // 20 moves rows by 8.
    for (const auto& [row, gap] : inner) Grow(row, gap - InnerGap(row));
    inner_ = inner;
}

double RowMetrics::Top(int row) const {
    // positions_[0] drifts from 0 when Grow() shifts the front, hence the subtraction.
    const double top = lead_ + positions_[row] - positions_[0];
    return row == Count() ? top + trail_ : top;
}

int RowMetrics::RowAt(double y) const {
    const int n = Count();
    if (n == 0) return 0;
    const double position = y - lead_ + positions_[0];
    // With positions 0, 10, 30, 60, y = 10 finds index 2 and so row 1. The last position is left
    // out and the result clamped, so a y outside the content gives the first or last row.
    auto it = std::upper_bound(positions_.begin(), positions_.begin() + n, position);
    return std::clamp(static_cast<int>(it - positions_.begin()) - 1, 0, n - 1);
}

}  // namespace ui

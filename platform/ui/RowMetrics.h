#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace ui {

// The heights and tops of a table's rows in one flat list, with the gaps the section headers
// and footers leave: a gap before the first row (lead), gaps before later rows (inner) and one
// after the last row (trail).
//
// Tops are differences of running positions, so a row inserted, removed or resized costs the
// rows between it and the nearer end of the list, never the whole list: a new line at the top
// of a long tape moves no stored top. Finding the row at a height is a binary search.
class RowMetrics {
  public:
    // A fixed height, an estimate not measured yet, or a measured automatic height.
    enum class State : uint8_t { kFixed, kEstimated, kMeasured };

    int Count() const { return static_cast<int>(heights_.size()); }
    // Replaces every row; the gaps go back to none.
    void Assign(const std::vector<std::pair<double, State>>& rows);

    double Height(int row) const { return heights_[row]; }
    State StateOf(int row) const { return states_[row]; }
    void SetState(int row, State state) { states_[row] = state; }
    void SetHeight(int row, double height);
    // The new row takes `row`'s place; the row there and those after it move down.
    void Insert(int row, double height, State state);
    void Erase(int row);
    // Every measured row becomes an estimate again (its height stays until it is measured).
    void ForgetMeasurements();

    // Gaps before rows 1 … Count() - 1 at their row (ascending, each at most once); the others
    // are none. Only the differences from the current gaps move anything.
    void SetGaps(double lead, const std::vector<std::pair<int, double>>& inner, double trail);

    // The row's top for 0 ≤ row < Count(); Top(Count()) is the content's height.
    double Top(int row) const;
    double ContentHeight() const { return Top(Count()); }
    // The last row whose top is at or above y, clamped to the rows (0 when there are none).
    int RowAt(double y) const;

  private:
    // The distance between positions boundary - 1 and boundary grows by delta; whichever side
    // of the boundary is shorter moves.
    void Grow(int boundary, double delta);
    double InnerGap(int row) const;

    std::deque<double> heights_;
    std::deque<State> states_;
    // Count() + 1 positions; row r spans positions r … r + 1, which holds its height and the
    // inner gap before row r + 1. Only differences mean anything.
    std::deque<double> positions_{0.0};
    std::vector<std::pair<int, double>> inner_;  // ascending rows
    double lead_ = 0, trail_ = 0;
};

}  // namespace ui

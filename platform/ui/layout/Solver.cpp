#include "platform/ui/layout/Solver.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace ui {
namespace {

constexpr double kEpsilon = 1.0e-8;

bool NearZero(double v) {
    return std::fabs(v) < kEpsilon;
}

using Symbol = uint32_t;  // 0 is "no symbol"

enum class Kind : uint8_t { kInvalid, kExternal, kSlack, kError, kDummy };

// One equation of the tableau: basic = constant + sum(coefficient * symbol), cells sorted by
// symbol so that merging two rows is linear and iteration order is fixed.
class Row {
  public:
    struct Cell {
        Symbol symbol;
        double coefficient;
    };

    double constant = 0.0;
    std::vector<Cell> cells;

    double CoefficientFor(Symbol s) const {
        auto it = Find(s);
        return it != cells.end() && it->symbol == s ? it->coefficient : 0.0;
    }

    void Insert(Symbol s, double c) {
        auto it = FindMutable(s);
        if (it != cells.end() && it->symbol == s) {
            it->coefficient += c;
            if (NearZero(it->coefficient)) cells.erase(it);
        } else if (!NearZero(c)) {
            cells.insert(it, {s, c});
        }
    }

    // Adds c * other; symbols that were not in this row before go to `added` when given.
    void Insert(const Row& other, double c, std::vector<Symbol>* added = nullptr) {
        Merge(other, c, added, 0);
    }

    void Remove(Symbol s) {
        auto it = FindMutable(s);
        if (it != cells.end() && it->symbol == s) cells.erase(it);
    }

    void ReverseSign() {
        constant = -constant;
        for (Cell& c : cells) c.coefficient = -c.coefficient;
    }

    // Rewrites "0 = constant + ... + a*s + ..." as "s = ...".
    void SolveFor(Symbol s) {
        double f = -1.0 / CoefficientFor(s);
        Remove(s);
        constant *= f;
        for (Cell& c : cells) c.coefficient *= f;
    }

    // Rewrites "lhs = ... + a*rhs + ..." as "rhs = ...".
    void SolveFor(Symbol lhs, Symbol rhs) {
        Insert(lhs, -1.0);
        SolveFor(rhs);
    }

    // Replaces s by the right-hand side of row; returns whether s occurred.
    bool Substitute(Symbol s, const Row& row, std::vector<Symbol>* added = nullptr) {
        auto it = Find(s);
        if (it == cells.end() || it->symbol != s) return false;
        Merge(row, it->coefficient, added, s);
        return true;
    }

  private:
    // this + c * other, leaving out this row's cell of `skip` (0: none). Merged in a buffer kept
    // between calls that then trades storage with the row: a substitution runs through hundreds
    // of rows, and a fresh vector for each, or a copy back, was a good part of its cost.
    void Merge(const Row& other, double c, std::vector<Symbol>* added, Symbol skip) {
        constant += other.constant * c;
        static thread_local std::vector<Cell> merged;
        merged.clear();
        merged.reserve(cells.size() + other.cells.size());
        auto a = cells.begin();
        auto b = other.cells.begin();
        while (a != cells.end() || b != other.cells.end()) {
            if (a != cells.end() && a->symbol == skip) {
                ++a;
            } else if (b == other.cells.end() || (a != cells.end() && a->symbol < b->symbol)) {
                merged.push_back(*a++);
            } else if (a == cells.end() || b->symbol < a->symbol) {
                double v = b->coefficient * c;
                if (!NearZero(v)) {
                    merged.push_back({b->symbol, v});
                    if (added) added->push_back(b->symbol);
                }
                ++b;
            } else {
                double v = a->coefficient + b->coefficient * c;
                if (!NearZero(v)) merged.push_back({a->symbol, v});
                ++a;
                ++b;
            }
        }
        cells.swap(merged);
    }

    std::vector<Cell>::const_iterator Find(Symbol s) const {
        return std::lower_bound(cells.begin(), cells.end(), s,
                                [](const Cell& c, Symbol v) { return c.symbol < v; });
    }
    std::vector<Cell>::iterator FindMutable(Symbol s) {
        return std::lower_bound(cells.begin(), cells.end(), s,
                                [](const Cell& c, Symbol v) { return c.symbol < v; });
    }
};

// The tableau's rows by basic symbol: a dense vector (fast to scan) plus an index by symbol.
// Removal moves the last row into the gap, so scan order follows the history of changes; every
// choice that scans breaks ties by symbol, so results still depend only on the calls made.
class RowSet {
  public:
    using Entry = std::pair<Symbol, Row>;
    using iterator = std::vector<Entry>::iterator;
    using const_iterator = std::vector<Entry>::const_iterator;

    // A container: it keeps the standard verbs, so the solver walks it with range-for and looks
    // rows up as in a map.
    // NOLINTBEGIN(readability-identifier-naming)
    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    size_t size() const { return entries_.size(); }

    iterator find(Symbol s) {
        if (s >= index_.size() || index_[s] < 0) return entries_.end();
        return entries_.begin() + index_[s];
    }
    const_iterator find(Symbol s) const {
        if (s >= index_.size() || index_[s] < 0) return entries_.end();
        return entries_.begin() + index_[s];
    }

    void emplace(Symbol s, Row row) {
        if (s >= index_.size()) index_.resize(s + 1, -1);
        index_[s] = static_cast<int32_t>(entries_.size());
        entries_.emplace_back(s, std::move(row));
    }

    void erase(iterator it) {
        size_t i = static_cast<size_t>(it - entries_.begin());
        index_[it->first] = -1;
        if (i + 1 != entries_.size()) {
            entries_[i] = std::move(entries_.back());
            index_[entries_[i].first] = static_cast<int32_t>(i);
        }
        entries_.pop_back();
    }
    // NOLINTEND(readability-identifier-naming)

  private:
    std::vector<Entry> entries_;
    std::vector<int32_t> index_;
};

struct SymbolInfo {
    Kind kind;
    uint32_t variable;  // for External symbols
};

// Which symbols stand for a constraint in the tableau. The marker occurs in the constraint's
// original row with coefficient markerCoefficient; moving the expression's constant by d is the
// same as moving the marker by -d / markerCoefficient, which is how constants are edited.
struct Tag {
    Symbol marker = 0;
    Symbol other = 0;
    double markerCoefficient = 1.0;
};

struct ConstraintInfo {
    LinearExpression expression;
    Solver::Relation relation;
    LayoutPriority priority;
    Tag tag;
};

}  // namespace

// The basic symbols of the rows in which a symbol may occur: a superset (entries go stale when a
// row loses the symbol or leaves the basis, and are checked on use), so that a pivot or a
// constant edit visits only the rows that hold the symbol instead of the whole tableau.
struct Column {
    std::vector<Symbol> basics;
    size_t limit = 16;  // compact when the list grows past this
};

struct Solver::Impl {
    std::vector<SymbolInfo> symbols{{Kind::kInvalid, 0}};
    std::vector<Column> columns{Column{}};  // by symbol
    std::vector<uint64_t> seen;             // by symbol: the last compaction that kept it
    uint64_t epoch = 0;
    std::vector<double> values{0.0};    // by variable id
    std::vector<Symbol> varSymbols{0};  // by variable id; 0 until first used
    RowSet rows;
    // One objective row per optional priority, highest first: the objective is minimised
    // lexicographically in that order.
    std::map<LayoutPriority, Row, std::greater<LayoutPriority>> objective;
    std::vector<Symbol> infeasible;
    std::map<ConstraintId, ConstraintInfo> constraints;
    ConstraintId nextId = 1;
    uint64_t pivots = 0;
    // While set, the pivots done, (leaving, entering) in order, so that they can be undone.
    std::vector<std::pair<Symbol, Symbol>>* journal = nullptr;
    // Ids given back, taken again last-in first-out (the order depends only on the calls made).
    std::vector<Symbol> freeSymbols;
    std::vector<uint32_t> freeVariables;

    Kind KindOf(Symbol s) const { return symbols[s].kind; }
    bool Restricted(Symbol s) const { return KindOf(s) != Kind::kExternal; }

    Symbol NewSymbol(Kind k, uint32_t variable = 0) {
        if (!freeSymbols.empty()) {
            Symbol s = freeSymbols.back();
            freeSymbols.pop_back();
            symbols[s] = {k, variable};
            columns[s] = Column{};  // rows noted in its earlier life are not its rows now
            return s;
        }
        symbols.push_back({k, variable});
        columns.emplace_back();
        return static_cast<Symbol>(symbols.size() - 1);
    }

    // --- the column index ----------------------------------------------------------------

    void Note(Symbol s, Symbol basic) {
        Column& col = columns[s];
        col.basics.push_back(basic);
        if (col.basics.size() > col.limit) Compact(s);
    }

    void NoteRow(Symbol basic, const Row& row) {
        for (const Row::Cell& c : row.cells) Note(c.symbol, basic);
    }

    // Calls fn(basic, row, coefficient) once for each row that holds s, dropping stale and
    // repeated entries of the list on the way (it keeps its order and is exact afterwards).
    template <typename Fn>
    void ForEachHolder(Symbol s, Fn&& fn) {
        if (seen.size() < symbols.size()) seen.resize(symbols.size(), 0);
        ++epoch;
        std::vector<Symbol>& basics = columns[s].basics;
        size_t kept = 0;
        for (size_t i = 0; i < basics.size(); ++i) {
            Symbol basic = basics[i];
            if (seen[basic] == epoch) continue;
            auto it = rows.find(basic);
            if (it == rows.end()) continue;
            double c = it->second.CoefficientFor(s);
            if (c == 0.0) continue;
            seen[basic] = epoch;
            basics[kept++] = basic;
            fn(basic, it->second, c);
        }
        basics.resize(kept);
        columns[s].limit = std::max<size_t>(16, 2 * kept);
    }

    // Drops repeated entries and rows that left the tableau, but keeps rows that only lost the
    // symbol (they are checked on use): telling them apart takes a search of each row, and
    // these compactions, after every merge that adds symbols to rows, then cost as much as the
    // merging itself.
    void Compact(Symbol s) {
        if (seen.size() < symbols.size()) seen.resize(symbols.size(), 0);
        ++epoch;
        std::vector<Symbol>& basics = columns[s].basics;
        size_t kept = 0;
        for (Symbol basic : basics) {
            if (seen[basic] == epoch || rows.find(basic) == rows.end()) continue;
            seen[basic] = epoch;
            basics[kept++] = basic;
        }
        basics.resize(kept);
        columns[s].limit = std::max<size_t>(16, 2 * kept);
    }

    void AddRow(Symbol basic, Row row) {
        rows.emplace(basic, std::move(row));
        NoteRow(basic, rows.find(basic)->second);
    }

    // Removes s from every row of the tableau.
    void RemoveFromRows(Symbol s) {
        for (Symbol basic : columns[s].basics) {
            auto it = rows.find(basic);
            if (it != rows.end()) it->second.Remove(s);
        }
        columns[s].basics.clear();
    }

    // Gives a symbol back. `purge`: it may still linger in rows (as a basic symbol whose
    // equation lost its meaning, or with a coefficient left by rounding); take it out first.
    void FreeSymbol(Symbol s, bool purge) {
        if (s == 0 || KindOf(s) == Kind::kInvalid) return;
        if (purge) {
            auto it = rows.find(s);
            if (it != rows.end()) rows.erase(it);
            RemoveFromRows(s);
            for (auto& [level, r] : objective) r.Remove(s);
        }
        symbols[s] = {Kind::kInvalid, 0};
        freeSymbols.push_back(s);
    }

    // A removed or refused constraint's symbols.
    void FreeTag(const Tag& tag) {
        FreeSymbol(tag.marker, true);
        FreeSymbol(tag.other, true);
    }

    Symbol SymbolFor(Variable v) {
        Symbol& s = varSymbols[v.Id()];
        if (s == 0) s = NewSymbol(Kind::kExternal, v.Id());
        return s;
    }

    // --- building rows -------------------------------------------------------------------

    Row CreateRow(const LinearExpression& expr, Relation rel, LayoutPriority priority, Tag& tag) {
        Row row;
        row.constant = expr.Constant();
        for (const LinearExpression::Term& t : expr.Terms()) {
            if (NearZero(t.coefficient) || !t.variable.IsValid()) continue;
            Symbol s = SymbolFor(t.variable);
            auto it = rows.find(s);
            if (it != rows.end()) {
                row.Insert(it->second, t.coefficient);
            } else {
                row.Insert(s, t.coefficient);
            }
        }
        bool required = priority >= kLayoutPriorityRequired;
        if (rel != Relation::kEqual) {
            double coeff = rel == Relation::kLessOrEqual ? 1.0 : -1.0;
            Symbol slack = NewSymbol(Kind::kSlack);
            tag.marker = slack;
            tag.markerCoefficient = coeff;
            row.Insert(slack, coeff);
            if (!required) {
                Symbol error = NewSymbol(Kind::kError);
                tag.other = error;
                row.Insert(error, -coeff);
                objective[priority].Insert(error, 1.0);
            }
        } else if (!required) {
            Symbol plus = NewSymbol(Kind::kError);
            Symbol minus = NewSymbol(Kind::kError);
            tag.marker = plus;
            tag.markerCoefficient = -1.0;
            tag.other = minus;
            row.Insert(plus, -1.0);
            row.Insert(minus, 1.0);
            Row& obj = objective[priority];
            obj.Insert(plus, 1.0);
            obj.Insert(minus, 1.0);
        } else {
            Symbol dummy = NewSymbol(Kind::kDummy);
            tag.marker = dummy;
            tag.markerCoefficient = 1.0;
            row.Insert(dummy, 1.0);
        }
        if (row.constant < 0.0) row.ReverseSign();
        return row;
    }

    // An external symbol is preferred; among them the one held by the fewest rows, since
    // every holder takes in the whole row. Always taking the first one let the rows fill up
    // with dummies over repeated switches until each change cost a hundred times more.
    Symbol ChooseSubject(const Row& row, const Tag& tag) const {
        Symbol best = 0;
        size_t fewest = 0;
        for (const Row::Cell& c : row.cells) {
            if (KindOf(c.symbol) != Kind::kExternal) continue;
            size_t holders = columns[c.symbol].basics.size();
            if (best == 0 || holders < fewest) {
                best = c.symbol;
                fewest = holders;
            }
        }
        if (best != 0) return best;
        for (Symbol s : {tag.marker, tag.other}) {
            if (s != 0 && (KindOf(s) == Kind::kSlack || KindOf(s) == Kind::kError) &&
                row.CoefficientFor(s) < 0.0) {
                return s;
            }
        }
        return 0;
    }

    bool AllDummies(const Row& row) const {
        for (const Row::Cell& c : row.cells) {
            if (KindOf(c.symbol) != Kind::kDummy) return false;
        }
        return true;
    }

    // Replaces s everywhere by row (s has just become basic with that row).
    void Substitute(Symbol s, const Row& row) {
        // The list is taken: s leaves every row, and row (which lacks s) adds nothing to it.
        std::vector<Symbol> holders = std::move(columns[s].basics);
        columns[s].basics.clear();
        columns[s].limit = 16;
        std::vector<Symbol> added;
        for (Symbol basic : holders) {
            auto it = rows.find(basic);
            if (it == rows.end()) continue;
            added.clear();
            Row& r = it->second;
            if (!r.Substitute(s, row, &added)) continue;
            for (Symbol a : added) Note(a, basic);
            if (Restricted(basic) && r.constant < 0.0) infeasible.push_back(basic);
        }
        for (auto& [level, r] : objective) r.Substitute(s, row);
    }

    void Pivot(RowSet::iterator it, Symbol entering) {
        Symbol leaving = it->first;
        if (journal) journal->push_back({leaving, entering});
        Row row = std::move(it->second);
        rows.erase(it);
        row.SolveFor(leaving, entering);
        Substitute(entering, row);
        AddRow(entering, std::move(row));
        ++pivots;
    }

    // --- primal simplex ------------------------------------------------------------------

    RowSet::iterator LeavingRow(Symbol entering) {
        double ratio = std::numeric_limits<double>::max();
        auto found = rows.end();
        for (Symbol basic : columns[entering].basics) {
            auto it = rows.find(basic);
            if (it == rows.end() || !Restricted(it->first)) continue;
            double c = it->second.CoefficientFor(entering);
            if (c < 0.0) {
                double r = -it->second.constant / c;
                if (r < ratio || (found != rows.end() && r == ratio && it->first < found->first)) {
                    ratio = r;
                    found = it;
                }
            }
        }
        return found;
    }

    // Entering symbol for the lexicographic objective: a symbol whose reduced cost is negative
    // at some level and zero at every higher one. The highest such level is improved first,
    // and within it the lowest symbol is taken, so the choice never depends on anything but
    // the tableau.
    Symbol LexEntering() const {
        for (auto level = objective.begin(); level != objective.end(); ++level) {
            for (const Row::Cell& c : level->second.cells) {
                if (c.coefficient >= 0.0 || KindOf(c.symbol) == Kind::kDummy) continue;
                bool higherZero = true;
                for (auto h = objective.begin(); h != level; ++h) {
                    if (!NearZero(h->second.CoefficientFor(c.symbol))) {
                        higherZero = false;
                        break;
                    }
                }
                if (higherZero) return c.symbol;
            }
        }
        return 0;
    }

    // The objectives are bounded below (sums of non-negative errors), so the leaving row can
    // only be missing through rounding; stop rather than loop.
    // Returns whether it pivoted.
    bool OptimizeObjective() {
        bool pivoted = false;
        for (;;) {
            Symbol entering = LexEntering();
            if (entering == 0) return pivoted;
            auto it = LeavingRow(entering);
            if (it == rows.end()) return pivoted;
            Pivot(it, entering);
            pivoted = true;
        }
    }

    // --- dual simplex (after constant edits) ---------------------------------------------

    // Lexicographic comparison of reduced-cost vectors divided by their row coefficients.
    Symbol DualEntering(const Row& row) const {
        Symbol entering = 0;
        std::vector<double> best;
        std::vector<double> ratio;
        for (const Row::Cell& c : row.cells) {
            if (c.coefficient <= 0.0 || KindOf(c.symbol) == Kind::kDummy) continue;
            ratio.clear();
            for (const auto& [level, r] : objective) {
                ratio.push_back(r.CoefficientFor(c.symbol) / c.coefficient);
            }
            if (entering == 0 || LexLess(ratio, best)) {
                entering = c.symbol;
                best = ratio;
            }
        }
        return entering;
    }

    static bool LexLess(const std::vector<double>& a, const std::vector<double>& b) {
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] < b[i] - kEpsilon) return true;
            if (a[i] > b[i] + kEpsilon) return false;
        }
        return false;
    }

    bool DualOptimize() {
        while (!infeasible.empty()) {
            Symbol leaving = infeasible.back();
            infeasible.pop_back();
            auto it = rows.find(leaving);
            if (it == rows.end() || NearZero(it->second.constant) || it->second.constant >= 0.0) {
                continue;
            }
            Symbol entering = DualEntering(it->second);
            if (entering == 0) {
                infeasible.clear();
                return false;
            }
            Pivot(it, entering);
        }
        return true;
    }

    // --- adding and removing -------------------------------------------------------------

    // A required row without a subject of its own (it holds restricted symbols only) is solved
    // for its marker, which the row's constant then puts out of bounds, and the dual simplex
    // mends that as it mends an edited constant, the tableau optimal at every step. Minimising an
    // artificial variable instead pivoted blind to the objective, and undoing that took dozens
    // of pivots through most of the tableau (the pad's relayout: a hundred, each through 300
    // rows). False when the row contradicts the required constraints: the tableau is then put
    // back.
    bool AddByDualSimplex(Row row, const Tag& tag) {
        Symbol marker = tag.marker;
        // The dual simplex starts from an optimal tableau; the row is then rewritten over the
        // symbols that optimising made basic.
        if (OptimizeObjective()) {
            Row fresh;
            fresh.constant = row.constant;
            for (const Row::Cell& c : row.cells) {
                auto it = rows.find(c.symbol);
                if (it != rows.end()) {
                    fresh.Insert(it->second, c.coefficient);
                } else {
                    fresh.Insert(c.symbol, c.coefficient);
                }
            }
            row = std::move(fresh);
        }
        row.SolveFor(marker);
        // A new marker occurs in no other row: nothing to substitute.
        AddRow(marker, std::move(row));
        std::vector<std::pair<Symbol, Symbol>> done;
        journal = &done;
        infeasible.clear();
        bool ok = MendMarker(marker) && DualOptimize();
        journal = nullptr;
        if (ok) return true;
        for (auto p = done.rbegin(); p != done.rend(); ++p) Pivot(rows.find(p->second), p->first);
        infeasible.clear();
        auto it = rows.find(marker);
        if (it != rows.end()) rows.erase(it);
        return false;
    }

    // A basic slack may not be negative (the dual simplex sees to it); a basic dummy must be 0:
    // it leaves the basis for the symbol the dual ratio picks, and never enters again.
    bool MendMarker(Symbol marker) {
        auto it = rows.find(marker);
        const Row& r = it->second;
        if (KindOf(marker) != Kind::kDummy) {
            if (r.constant < 0.0 && !NearZero(r.constant)) infeasible.push_back(marker);
            return true;
        }
        Symbol entering = 0;
        if (NearZero(r.constant) || r.constant < 0.0) entering = DualEntering(r);
        if (entering == 0 && (NearZero(r.constant) || r.constant > 0.0)) {
            Row down = r;
            down.ReverseSign();
            entering = DualEntering(down);
        }
        if (entering == 0) return false;
        Pivot(it, entering);
        return true;
    }

    bool InsertRow(const ConstraintInfo& info, Tag& tag) {
        Row row = CreateRow(info.expression, info.relation, info.priority, tag);
        Symbol subject = ChooseSubject(row, tag);
        if (subject == 0 && AllDummies(row)) {
            if (!NearZero(row.constant)) {
                FreeTag(tag);
                return false;
            }
            subject = tag.marker;  // redundant but consistent
        }
        if (subject == 0) {
            if (!AddByDualSimplex(std::move(row), tag)) {
                FreeTag(tag);
                return false;
            }
        } else {
            row.SolveFor(subject);
            Substitute(subject, row);
            AddRow(subject, std::move(row));
        }
        return true;
    }

    void RemoveMarkerEffects(Symbol marker, LayoutPriority priority) {
        Row& level = objective[priority];
        auto it = rows.find(marker);
        if (it != rows.end()) {
            level.Insert(it->second, -1.0);
        } else {
            level.Insert(marker, -1.0);
        }
    }

    RowSet::iterator MarkerLeavingRow(Symbol marker) {
        double r1 = std::numeric_limits<double>::max();
        double r2 = r1;
        auto end = rows.end();
        auto first = end, second = end, third = end;
        for (Symbol basic : columns[marker].basics) {
            auto it = rows.find(basic);
            if (it == end) continue;
            double c = it->second.CoefficientFor(marker);
            if (c == 0.0) continue;
            if (!Restricted(it->first)) {
                // Any unrestricted row will do; the shortest spreads the least.
                if (third == end || it->second.cells.size() < third->second.cells.size() ||
                    (it->second.cells.size() == third->second.cells.size() &&
                     it->first < third->first)) {
                    third = it;
                }
            } else if (c < 0.0) {
                double r = -it->second.constant / c;
                if (r < r1 || (first != end && r == r1 && it->first < first->first)) {
                    r1 = r;
                    first = it;
                }
            } else {
                double r = it->second.constant / c;
                if (r < r2 || (second != end && r == r2 && it->first < second->first)) {
                    r2 = r;
                    second = it;
                }
            }
        }
        if (first != end) return first;
        if (second != end) return second;
        return third;
    }

    void RemoveRow(const ConstraintInfo& info) {
        const Tag& tag = info.tag;
        if (info.priority < kLayoutPriorityRequired) {
            for (Symbol s : {tag.marker, tag.other}) {
                if (s != 0 && KindOf(s) == Kind::kError) RemoveMarkerEffects(s, info.priority);
            }
        }
        auto it = rows.find(tag.marker);
        if (it != rows.end()) {
            rows.erase(it);
        } else {
            it = MarkerLeavingRow(tag.marker);
            // A marker that occurs nowhere has no effect left to undo.
            if (it != rows.end()) {
                Symbol leaving = it->first;
                Row row = std::move(it->second);
                rows.erase(it);
                row.SolveFor(leaving, tag.marker);
                Substitute(tag.marker, row);
                ++pivots;
            }
        }
    }

    // Moves the constant of a constraint's row by delta (see Tag).
    // Returns false when a basic dummy stops being 0: two required equalities then disagree.
    bool ShiftConstant(const Tag& tag, double delta) {
        double shift = delta / tag.markerCoefficient;
        auto it = rows.find(tag.marker);
        if (it != rows.end()) {
            it->second.constant -= shift;
            if (it->second.constant < 0.0) infeasible.push_back(it->first);
            return KindOf(it->first) != Kind::kDummy || NearZero(it->second.constant);
        }
        bool dummiesHold = true;
        ForEachHolder(tag.marker, [&](Symbol basic, Row& r, double c) {
            r.constant += c * shift;
            if (Restricted(basic) && r.constant < 0.0) infeasible.push_back(basic);
            if (KindOf(basic) == Kind::kDummy && !NearZero(r.constant)) dummiesHold = false;
        });
        return dummiesHold;
    }

    // Checks and inserts a constraint without re-optimising; 0 when refused.
    ConstraintId Insert(const LinearExpression& expression, Relation relation,
                        LayoutPriority priority) {
        // A NaN or infinity would spread through every row it touches and never leave.
        if (!std::isfinite(expression.Constant()) || std::isnan(priority)) return 0;
        for (const LinearExpression::Term& t : expression.Terms()) {
            if (t.variable.Id() >= values.size() || !std::isfinite(t.coefficient)) return 0;
        }
        ConstraintInfo info{expression, relation,
                            std::clamp(priority, 1.0f, kLayoutPriorityRequired), Tag{}};
        if (!InsertRow(info, info.tag)) return 0;
        ConstraintId id = nextId++;
        constraints.emplace(id, std::move(info));
        return id;
    }

    // Takes a constraint out of the solver and re-optimises.
    void Drop(std::map<ConstraintId, ConstraintInfo>::iterator it) {
        ConstraintInfo info = std::move(it->second);
        constraints.erase(it);
        RemoveRow(info);
        FreeTag(info.tag);
        OptimizeObjective();
    }
};

Solver::Solver() : impl_(std::make_unique<Impl>()) {}
Solver::~Solver() = default;
Solver::Solver(Solver&&) noexcept = default;
Solver& Solver::operator=(Solver&&) noexcept = default;

Variable Solver::AddVariable(double initialValue) {
    Impl& d = *impl_;
    if (!d.freeVariables.empty()) {
        uint32_t id = d.freeVariables.back();
        d.freeVariables.pop_back();
        d.values[id] = initialValue;
        return Variable(id);
    }
    d.values.push_back(initialValue);
    d.varSymbols.push_back(0);
    return Variable(static_cast<uint32_t>(d.values.size() - 1));
}

void Solver::RemoveVariable(Variable v) {
    Impl& d = *impl_;
    if (!v.IsValid() || v.Id() >= d.values.size()) return;
    Symbol& s = d.varSymbols[v.Id()];
    // Without constraints it can still head a row that nothing else depends on.
    if (s != 0) d.FreeSymbol(s, true);
    s = 0;
    d.values[v.Id()] = 0.0;
    d.freeVariables.push_back(v.Id());
}

double Solver::Value(Variable v) const {
    return v.IsValid() && v.Id() < impl_->values.size() ? impl_->values[v.Id()] : 0.0;
}

Solver::ConstraintId Solver::AddConstraint(const LinearExpression& expression, Relation relation,
                                           LayoutPriority priority) {
    ConstraintId id = impl_->Insert(expression, relation, priority);
    impl_->OptimizeObjective();
    return id;
}

void Solver::RemoveConstraint(ConstraintId id) {
    Impl& d = *impl_;
    auto it = d.constraints.find(id);
    if (it == d.constraints.end()) return;
    d.Drop(it);
}

std::vector<Solver::ConstraintId> Solver::ChangeConstraints(
    const std::vector<ConstraintId>& removals, const std::vector<NewConstraint>& additions) {
    Impl& d = *impl_;
    // Removing and inserting keep the tableau feasible; only optimality waits for the end.
    for (ConstraintId id : removals) {
        auto it = d.constraints.find(id);
        if (it == d.constraints.end()) continue;
        ConstraintInfo info = std::move(it->second);
        d.constraints.erase(it);
        d.RemoveRow(info);
        d.FreeTag(info.tag);
    }
    std::vector<ConstraintId> ids;
    ids.reserve(additions.size());
    for (const NewConstraint& a : additions) {
        ids.push_back(d.Insert(a.expression, a.relation, a.priority));
    }
    d.OptimizeObjective();
    return ids;
}

bool Solver::HasConstraint(ConstraintId id) const {
    return impl_->constraints.count(id) != 0;
}

double Solver::Constant(ConstraintId id) const {
    auto it = impl_->constraints.find(id);
    return it == impl_->constraints.end() ? 0.0 : it->second.expression.Constant();
}

bool Solver::SetConstant(ConstraintId id, double constant) {
    Impl& d = *impl_;
    auto it = d.constraints.find(id);
    if (it == d.constraints.end()) return false;
    ConstraintInfo& info = it->second;
    double delta = constant - info.expression.Constant();
    if (delta == 0.0) return true;
    if (!std::isfinite(constant)) {
        d.Drop(it);
        return false;
    }
    d.infeasible.clear();
    bool dummiesHold = d.ShiftConstant(info.tag, delta);
    info.expression.SetConstant(constant);
    if (dummiesHold && d.DualOptimize()) return true;

    // The new constant contradicts a required constraint. Go back to the old constant (which
    // was feasible), then drop this constraint; the rest keeps its solution.
    d.infeasible.clear();
    d.ShiftConstant(info.tag, -delta);
    for (const auto& [basic, r] : d.rows) {
        if (d.Restricted(basic) && r.constant < 0.0) d.infeasible.push_back(basic);
    }
    d.DualOptimize();
    d.Drop(it);
    return false;
}

void Solver::UpdateVariables() {
    Impl& d = *impl_;
    // Only basic variables get a value (a free one keeps its previous value), and a row reads
    // only free variables, so the rows can be visited in any order.
    for (const auto& [basic, row] : d.rows) {
        const SymbolInfo& info = d.symbols[basic];
        if (info.kind != Kind::kExternal) continue;
        double value = row.constant;
        for (const Row::Cell& c : row.cells) {
            const SymbolInfo& term = d.symbols[c.symbol];
            if (term.kind == Kind::kExternal) value += c.coefficient * d.values[term.variable];
        }
        d.values[info.variable] = value;
    }
}

size_t Solver::ConstraintCount() const {
    return impl_->constraints.size();
}

size_t Solver::VariableCount() const {
    return impl_->values.size() - 1 - impl_->freeVariables.size();
}

size_t Solver::VariableCapacity() const {
    return impl_->values.size() - 1;
}

size_t Solver::SymbolCapacity() const {
    return impl_->symbols.size() - 1;
}

uint64_t Solver::PivotCount() const {
    return impl_->pivots;
}

size_t Solver::CellCount() const {
    size_t n = 0;
    for (const auto& [basic, row] : impl_->rows) n += row.cells.size();
    return n;
}

}  // namespace ui

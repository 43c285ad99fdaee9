#include "platform/ui/layout/Solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace ui {
namespace {

using R = Solver::Relation;
constexpr LayoutPriority kReq = kLayoutPriorityRequired;

LinearExpression expr(Variable v, double c = 0.0) {
    return LinearExpression(v, 1.0, c);
}

TEST(SolverTest, EqualitiesAndInequalities) {
    struct Case {
        const char* name;
        R rel;
        double bound;   // x rel bound, required
        double wanted;  // x == wanted @500
        double expected;
    };
    const Case cases[] = {
        {"equal wins over optional", R::kEqual, 10, 99, 10},
        {"le clips", R::kLessOrEqual, 20, 30, 20},
        {"le slack", R::kLessOrEqual, 20, 12, 12},
        {"ge clips", R::kGreaterOrEqual, 10, 3, 10},
        {"ge slack", R::kGreaterOrEqual, 10, 15, 15},
        {"negative allowed", R::kLessOrEqual, -40, 0, -40},
    };
    for (const Case& c : cases) {
        Solver s;
        Variable x = s.AddVariable();
        Variable y = s.AddVariable();
        ASSERT_NE(s.AddConstraint(expr(x, -c.bound), c.rel, kReq), 0u) << c.name;
        ASSERT_NE(s.AddConstraint(expr(x, -c.wanted), R::kEqual, 500), 0u) << c.name;
        // y = 2x + 3 follows x through a required chain.
        ASSERT_NE(
            s.AddConstraint(LinearExpression(y) - 2.0 * LinearExpression(x) - 3.0, R::kEqual, kReq),
            0u);
        s.UpdateVariables();
        EXPECT_NEAR(s.Value(x), c.expected, 1e-9) << c.name;
        EXPECT_NEAR(s.Value(y), 2 * c.expected + 3, 1e-9) << c.name;
    }
}

// Each listed priority must beat any number of constraints one level lower.
TEST(SolverTest, PrioritiesFormAStrictHierarchy) {
    const LayoutPriority levels[] = {1000, 999, 990, 988, 750, 700, 600, 250, 50, 1};
    for (size_t i = 0; i + 1 < std::size(levels); ++i) {
        Solver s;
        Variable x = s.AddVariable();
        for (int k = 0; k < 200; ++k) s.AddConstraint(expr(x, 0.0), R::kEqual, levels[i + 1]);
        s.AddConstraint(expr(x, -1.0), R::kEqual, levels[i]);
        for (int k = 0; k < 200; ++k) s.AddConstraint(expr(x, 0.0), R::kEqual, levels[i + 1]);
        s.UpdateVariables();
        EXPECT_NEAR(s.Value(x), 1.0, 1e-9) << levels[i] << " over " << levels[i + 1];
    }
}

// A keypad K whose width follows its height by 345/739 at 990, a required width cap, and a
// fixed-height wish at 700. With priorities as a weighted sum, each point of height costs the
// 990 constraint 990 * 0.467 ≈ 462 but saves the 700 one 700, so the height would run to the
// fixed-height constant; in priority order the ratio holds and the height stops at the cap.
TEST(SolverTest, HigherPriorityIsNotTradedForWeightedSum) {
    Solver s;
    Variable w = s.AddVariable();
    Variable h = s.AddVariable();
    const double ratio = 345.0 / 739.0;
    const double cap = 460.0;
    auto ratioId =
        s.AddConstraint(LinearExpression(w) - ratio * LinearExpression(h), R::kEqual, 990);
    ASSERT_NE(s.AddConstraint(expr(w, -cap), R::kLessOrEqual, kReq), 0u);
    auto fixed = s.AddConstraint(expr(h, -1085.4), R::kEqual, 700);
    s.UpdateVariables();
    EXPECT_NEAR(s.Value(w), cap, 1e-7);
    EXPECT_NEAR(s.Value(h), cap / ratio, 1e-7);

    // The same with the fixed-height constant far below: now the 700 wish is met.
    ASSERT_TRUE(s.SetConstant(fixed, -10.0));
    s.UpdateVariables();
    EXPECT_NEAR(s.Value(h), 10.0, 1e-7);
    EXPECT_NEAR(s.Value(w), 10.0 * ratio, 1e-7);

    // Without the ratio the fixed height wins.
    s.SetConstant(fixed, -1085.4);
    s.RemoveConstraint(ratioId);
    s.UpdateVariables();
    EXPECT_NEAR(s.Value(h), 1085.4, 1e-7);
}

TEST(SolverTest, RedundantRequiredConstraintsAreAccepted) {
    Solver s;
    Variable a = s.AddVariable();
    Variable b = s.AddVariable();
    Variable c = s.AddVariable();
    auto ab = s.AddConstraint(LinearExpression(a) - b, R::kEqual, kReq);
    auto bc = s.AddConstraint(LinearExpression(b) - c, R::kEqual, kReq);
    auto ac = s.AddConstraint(LinearExpression(a) - c, R::kEqual, kReq);   // implied
    auto dup = s.AddConstraint(LinearExpression(a) - b, R::kEqual, kReq);  // duplicate
    auto le = s.AddConstraint(LinearExpression(a) - c, R::kLessOrEqual, kReq);
    auto pin = s.AddConstraint(expr(c, -7.0), R::kEqual, kReq);
    for (auto id : {ab, bc, ac, dup, le, pin}) EXPECT_NE(id, 0u);
    s.UpdateVariables();
    EXPECT_DOUBLE_EQ(s.Value(a), 7.0);

    // Removing one copy keeps the other in force; moving the pin moves all three.
    s.RemoveConstraint(dup);
    s.RemoveConstraint(ab);
    ASSERT_TRUE(s.SetConstant(pin, -9.0));
    s.UpdateVariables();
    EXPECT_DOUBLE_EQ(s.Value(a), 9.0);
    EXPECT_DOUBLE_EQ(s.Value(b), 9.0);
}

TEST(SolverTest, ConflictingRequiredConstraintIsRejectedAndSolverKeepsWorking) {
    struct Case {
        const char* name;
        R firstRel;
        double first;
        R secondRel;
        double second;
    };
    const Case cases[] = {
        {"two equalities", R::kEqual, 10, R::kEqual, 20},
        {"ge against le", R::kGreaterOrEqual, 10, R::kLessOrEqual, 5},
        {"le against equality", R::kLessOrEqual, 10, R::kEqual, 11},
    };
    for (const Case& c : cases) {
        Solver s;
        Variable x = s.AddVariable();
        Variable y = s.AddVariable();
        ASSERT_NE(s.AddConstraint(expr(x, -c.first), c.firstRel, kReq), 0u);
        s.AddConstraint(LinearExpression(y) - x, R::kEqual, kReq);
        s.AddConstraint(expr(x, -c.first), R::kEqual, 300);
        uint64_t before = s.ConstraintCount();
        EXPECT_EQ(s.AddConstraint(expr(y, -c.second), c.secondRel, kReq), 0u) << c.name;
        EXPECT_EQ(s.ConstraintCount(), before);
        s.UpdateVariables();
        EXPECT_NEAR(s.Value(x), c.first, 1e-9) << c.name;
        // Still usable afterwards.
        ASSERT_NE(s.AddConstraint(expr(x, -(c.first + 1)), R::kEqual, 500), 0u);
        s.UpdateVariables();
        EXPECT_NEAR(s.Value(y), c.firstRel == R::kGreaterOrEqual ? c.first + 1 : c.first, 1e-9)
            << c.name;
    }
}

TEST(SolverTest, ConstantEditThatConflictsDropsOnlyThatConstraint) {
    Solver s;
    Variable x = s.AddVariable();
    auto lo = s.AddConstraint(expr(x, -10.0), R::kGreaterOrEqual, kReq);
    auto hi = s.AddConstraint(expr(x, -20.0), R::kLessOrEqual, kReq);
    s.AddConstraint(expr(x, -15.0), R::kEqual, 500);
    ASSERT_TRUE(s.SetConstant(hi, -12.0));
    s.UpdateVariables();
    EXPECT_NEAR(s.Value(x), 12.0, 1e-9);

    EXPECT_FALSE(s.SetConstant(hi, -5.0));  // x <= 5 against x >= 10
    EXPECT_FALSE(s.HasConstraint(hi));
    EXPECT_TRUE(s.HasConstraint(lo));
    s.UpdateVariables();
    EXPECT_NEAR(s.Value(x), 15.0, 1e-9);

    // A redundant pair of equalities pulled apart.
    Solver t;
    Variable y = t.AddVariable();
    auto a = t.AddConstraint(expr(y, -3.0), R::kEqual, kReq);
    auto b = t.AddConstraint(expr(y, -3.0), R::kEqual, kReq);
    EXPECT_FALSE(t.SetConstant(b, -4.0));
    EXPECT_TRUE(t.HasConstraint(a));
    t.UpdateVariables();
    EXPECT_DOUBLE_EQ(t.Value(y), 3.0);
}

TEST(SolverTest, NonFiniteNumbersAreRefused) {
    Solver s;
    Variable x = s.AddVariable();
    auto pin = s.AddConstraint(expr(x, -3.0), R::kEqual, 500);
    EXPECT_EQ(s.AddConstraint(LinearExpression(x, NAN), R::kEqual, kReq), 0u);
    EXPECT_EQ(s.AddConstraint(expr(x, INFINITY), R::kLessOrEqual, kReq), 0u);
    auto cap = s.AddConstraint(expr(x, -1.0), R::kLessOrEqual, kReq);
    EXPECT_FALSE(s.SetConstant(cap, NAN));
    EXPECT_FALSE(s.HasConstraint(cap));
    s.UpdateVariables();
    EXPECT_DOUBLE_EQ(s.Value(x), 3.0);
    EXPECT_TRUE(s.SetConstant(pin, -4.0));
    s.UpdateVariables();
    EXPECT_DOUBLE_EQ(s.Value(x), 4.0);
}

TEST(SolverTest, UnchangedConstantDoesNoWork) {
    Solver s;
    Variable x = s.AddVariable();
    Variable y = s.AddVariable();
    auto c = s.AddConstraint(LinearExpression(y) - x - 5.0, R::kEqual, 750);
    s.AddConstraint(expr(x, -1.0), R::kGreaterOrEqual, kReq);
    uint64_t pivots = s.PivotCount();
    EXPECT_TRUE(s.SetConstant(c, -5.0));
    EXPECT_EQ(s.PivotCount(), pivots);
    EXPECT_DOUBLE_EQ(s.Constant(c), -5.0);
}

TEST(SolverTest, FreeVariablesKeepTheirPreviousValue) {
    Solver s;
    Variable x = s.AddVariable();
    Variable y = s.AddVariable();
    // y depends on x, x is free: x stays at 0.
    s.AddConstraint(LinearExpression(y) - x - 1.0, R::kEqual, kReq);
    s.UpdateVariables();
    EXPECT_DOUBLE_EQ(s.Value(x), 0.0);
    EXPECT_DOUBLE_EQ(s.Value(y), 1.0);

    auto pin = s.AddConstraint(expr(x, -40.0), R::kEqual, kReq);
    s.UpdateVariables();
    EXPECT_DOUBLE_EQ(s.Value(y), 41.0);
    s.RemoveConstraint(pin);
    s.UpdateVariables();
    EXPECT_DOUBLE_EQ(s.Value(x), 40.0);
    EXPECT_DOUBLE_EQ(s.Value(y), 41.0);
}

// --- randomised cross-check -------------------------------------------------------------------

struct RandomConstraint {
    LinearExpression expression;
    R relation;
    LayoutPriority priority;
};

// Violation of each optional level, highest first, for the values the solver produced.
std::map<LayoutPriority, double, std::greater<>> levelErrors(
    const Solver& s, const std::vector<RandomConstraint>& cs) {
    std::map<LayoutPriority, double, std::greater<>> errors;
    for (const RandomConstraint& c : cs) {
        double v = c.expression.Constant();
        for (const auto& t : c.expression.Terms()) v += t.coefficient * s.Value(t.variable);
        double e = c.relation == R::kEqual         ? std::fabs(v)
                   : c.relation == R::kLessOrEqual ? std::max(0.0, v)
                                                   : std::max(0.0, -v);
        errors[c.priority] += e;
    }
    return errors;
}

// Rows of items: each item has x and width; required chains keep them in order, optional wishes
// at several levels pull them around.
std::vector<RandomConstraint> randomSystem(Solver& s, std::mt19937& rng, int items) {
    std::vector<Variable> x, w;
    for (int i = 0; i < items; ++i) {
        x.push_back(s.AddVariable());
        w.push_back(s.AddVariable());
    }
    std::uniform_real_distribution<double> pos(0, 500);
    std::uniform_int_distribution<int> level(0, 5);
    const LayoutPriority levels[] = {999, 990, 988, 750, 700, 600};
    std::vector<RandomConstraint> cs;
    cs.push_back({expr(x[0], 0.0), R::kEqual, kReq});
    for (int i = 0; i + 1 < items; ++i) {
        cs.push_back({LinearExpression(x[i + 1]) - x[i] - w[i], R::kGreaterOrEqual, kReq});
    }
    for (int i = 0; i < items; ++i) {
        cs.push_back({expr(w[i], -pos(rng) / 10), R::kEqual, levels[level(rng)]});
        cs.push_back({expr(w[i], -100.0), R::kLessOrEqual, kReq});
        cs.push_back({expr(x[i], -pos(rng)), R::kEqual, levels[level(rng)]});
        cs.push_back({expr(x[i], -pos(rng)), R::kGreaterOrEqual, levels[level(rng)]});
    }
    return cs;
}

TEST(SolverTest, IncrementalEditsMatchAFreshSolve) {
    std::mt19937 rng(7);
    Solver s;
    auto cs = randomSystem(s, rng, 30);
    std::vector<Solver::ConstraintId> ids;
    for (const auto& c : cs) ids.push_back(s.AddConstraint(c.expression, c.relation, c.priority));
    for (auto id : ids) ASSERT_NE(id, 0u);

    std::uniform_int_distribution<size_t> pick(0, cs.size() - 1);
    std::uniform_real_distribution<double> pos(-600, 0);
    for (int round = 0; round < 40; ++round) {
        size_t i = pick(rng);
        if (cs[i].priority == kReq) continue;
        if (round % 3 == 0) {  // remove and re-add
            s.RemoveConstraint(ids[i]);
            ids[i] = s.AddConstraint(cs[i].expression, cs[i].relation, cs[i].priority);
        } else {
            double c = pos(rng);
            ASSERT_TRUE(s.SetConstant(ids[i], c));
            cs[i].expression.SetConstant(c);
        }
        Solver fresh;
        for (size_t v = 0; v < 60; ++v) fresh.AddVariable();
        for (const auto& c : cs) fresh.AddConstraint(c.expression, c.relation, c.priority);
        s.UpdateVariables();
        fresh.UpdateVariables();
        auto got = levelErrors(s, cs);
        auto want = levelErrors(fresh, cs);
        for (const auto& [level, e] : want) {
            ASSERT_NEAR(got[level], e, 1e-6) << "round " << round << " level " << level;
            if (std::fabs(got[level] - e) > 1e-6) break;
        }
        EXPECT_NEAR(got[kReq], 0.0, 1e-6) << "round " << round;
    }
}

// Required bounds moved at random, some into contradiction: each edit either keeps the solution
// optimal for the whole set or drops exactly the edited constraint.
TEST(SolverTest, RequiredEditsEitherHoldOrDropTheEditedConstraint) {
    std::mt19937 rng(11);
    Solver s;
    auto cs = randomSystem(s, rng, 20);
    std::vector<Solver::ConstraintId> ids;
    for (const auto& c : cs) ids.push_back(s.AddConstraint(c.expression, c.relation, c.priority));
    std::vector<size_t> bounds;  // the required width caps
    for (size_t i = 0; i < cs.size(); ++i) {
        if (cs[i].priority == kReq && cs[i].relation == R::kLessOrEqual) bounds.push_back(i);
    }
    std::uniform_int_distribution<size_t> pick(0, bounds.size() - 1);
    std::uniform_real_distribution<double> cap(-10, 60);
    int dropped = 0;
    for (int round = 0; round < 60; ++round) {
        size_t i = bounds[pick(rng)];
        if (ids[i] == 0) continue;
        // Widths are also held >= 0 by a required constraint added on the fly, so a negative cap
        // contradicts it.
        if (round == 0) {
            for (size_t b : bounds) {
                cs.push_back({LinearExpression(cs[b].expression.Terms()[0].variable),
                              R::kGreaterOrEqual, kReq});
                ids.push_back(s.AddConstraint(cs.back().expression, R::kGreaterOrEqual, kReq));
            }
        }
        double c = cap(rng);
        bool ok = s.SetConstant(ids[i], -c);
        EXPECT_EQ(ok, c >= 0) << "round " << round;
        if (ok) {
            cs[i].expression.SetConstant(-c);
        } else {
            ++dropped;
            EXPECT_FALSE(s.HasConstraint(ids[i]));
            ids[i] = 0;
        }
        std::vector<RandomConstraint> live;
        Solver fresh;
        for (size_t v = 0; v < 40; ++v) fresh.AddVariable();
        for (size_t k = 0; k < cs.size(); ++k) {
            if (ids[k] == 0) continue;
            live.push_back(cs[k]);
            fresh.AddConstraint(cs[k].expression, cs[k].relation, cs[k].priority);
        }
        s.UpdateVariables();
        fresh.UpdateVariables();
        auto got = levelErrors(s, live);
        auto want = levelErrors(fresh, live);
        for (const auto& [level, e] : want) {
            ASSERT_NEAR(got[level], e, 1e-6) << "round " << round << " level " << level;
        }
        EXPECT_NEAR(got[kReq], 0.0, 1e-6) << "round " << round;
    }
    EXPECT_GT(dropped, 0);
}

TEST(SolverTest, SameCallsGiveBitIdenticalResults) {
    auto run = [] {
        std::mt19937 rng(42);
        Solver s;
        auto cs = randomSystem(s, rng, 40);
        std::vector<Solver::ConstraintId> ids;
        for (const auto& c : cs)
            ids.push_back(s.AddConstraint(c.expression, c.relation, c.priority));
        for (size_t i = 0; i < ids.size(); i += 3) s.RemoveConstraint(ids[i]);
        s.UpdateVariables();
        std::vector<double> values;
        for (uint32_t v = 1; v <= 80; ++v) values.push_back(s.Value(Variable(v)));
        return values;
    };
    EXPECT_EQ(run(), run());
}

// A batch of removals and additions with one re-optimisation gives what the same changes one
// at a time give, round after round, on a system with several priority levels and inequalities.
TEST(SolverTest, BatchedChangesMatchOneByOne) {
    std::mt19937 rng(11);
    constexpr int kVars = 24;
    Solver one, batch;
    std::vector<Variable> v1, vb;
    for (int i = 0; i < kVars; ++i) {
        v1.push_back(one.AddVariable());
        vb.push_back(batch.AddVariable());
    }
    std::uniform_int_distribution<int> var(0, kVars - 1), kind(0, 5);
    std::uniform_real_distribution<double> constant(-100, 100);
    // Optional constraints each on a level of their own and every variable pinned weakly: the
    // solution is then unique (two at one level may tie).
    float level = 100;
    for (int i = 0; i < kVars; ++i) {
        double c = constant(rng);
        one.AddConstraint(expr(v1[i], c), R::kEqual, 1 + i);
        batch.AddConstraint(expr(vb[i], c), R::kEqual, 1 + i);
    }
    struct Made {
        Solver::NewConstraint forOne, forBatch;
    };
    auto make = [&] {
        int a = var(rng), b = var(rng);
        double c = constant(rng);
        int k = kind(rng);
        R rel = k < 3 ? R::kEqual : k < 4 ? R::kLessOrEqual : R::kGreaterOrEqual;
        LayoutPriority p = k == 0 ? kReq : (level += 0.5f);
        double m = k == 1 ? 0.5 : 1.0;
        return Made{{LinearExpression(v1[a]) - m * LinearExpression(v1[b]) + c, rel, p},
                    {LinearExpression(vb[a]) - m * LinearExpression(vb[b]) + c, rel, p}};
    };
    std::vector<std::pair<Solver::ConstraintId, Solver::ConstraintId>> live;
    for (int round = 0; round < 40; ++round) {
        std::vector<Solver::ConstraintId> removals;
        std::uniform_int_distribution<int> count(0, 6);
        for (int n = count(rng); n > 0 && !live.empty(); --n) {
            size_t i = std::uniform_int_distribution<size_t>(0, live.size() - 1)(rng);
            one.RemoveConstraint(live[i].first);
            removals.push_back(live[i].second);
            live.erase(live.begin() + static_cast<long>(i));
        }
        std::vector<Solver::NewConstraint> additions;
        std::vector<Solver::ConstraintId> added;
        for (int n = count(rng) + 2; n > 0; --n) {
            Made m = make();
            added.push_back(
                one.AddConstraint(m.forOne.expression, m.forOne.relation, m.forOne.priority));
            additions.push_back(m.forBatch);
        }
        std::vector<Solver::ConstraintId> ids = batch.ChangeConstraints(removals, additions);
        ASSERT_EQ(ids.size(), added.size());
        for (size_t i = 0; i < ids.size(); ++i) {
            // The same required constraints are refused either way.
            ASSERT_EQ(ids[i] == 0, added[i] == 0) << "round " << round;
            if (ids[i]) live.emplace_back(added[i], ids[i]);
        }
        one.UpdateVariables();
        batch.UpdateVariables();
        for (int i = 0; i < kVars; ++i) {
            ASSERT_NEAR(one.Value(v1[i]), batch.Value(vb[i]), 1e-7) << "round " << round;
        }
        EXPECT_EQ(one.ConstraintCount(), batch.ConstraintCount());
    }
}

// A screen switching between two arrangements of the same views, over and over: rows stacked
// in a chain in one, side by side in the other. Each switch must leave the tableau as small and
// as sparse as the first one did, or every later switch costs more than the one before.
TEST(SolverTest, SwitchingBackAndForthStaysBounded) {
    constexpr int kRows = 40;
    Solver s;
    std::vector<Variable> top, height;
    for (int i = 0; i < kRows; ++i) {
        top.push_back(s.AddVariable());
        height.push_back(s.AddVariable());
        s.AddConstraint(expr(height[i], -30), R::kEqual, kReq);
    }
    s.AddConstraint(expr(top[0]), R::kEqual, kReq);
    auto arrangement = [&](bool stacked) {
        std::vector<Solver::NewConstraint> cs;
        for (int i = 1; i < kRows; ++i) {
            LinearExpression below = LinearExpression(top[i]) - LinearExpression(top[i - 1]);
            if (stacked) below = below - LinearExpression(height[i - 1]);
            cs.push_back({below, R::kEqual, kReq});
            // A weak wish that only one arrangement can meet.
            cs.push_back({expr(top[i], -10.0 * i), R::kEqual, 500});
        }
        return cs;
    };
    std::vector<Solver::ConstraintId> live = s.ChangeConstraints({}, arrangement(true));
    live = s.ChangeConstraints(live, arrangement(false));
    const size_t symbols = s.SymbolCapacity();
    const size_t cells = s.CellCount();
    for (int round = 0; round < 100; ++round) {
        live = s.ChangeConstraints(live, arrangement(round % 2 == 0));
        ASSERT_EQ(std::count(live.begin(), live.end(), 0u), 0) << "round " << round;
    }
    s.UpdateVariables();
    EXPECT_DOUBLE_EQ(s.Value(top[kRows - 1]), 0.0);  // side by side: all at the top
    EXPECT_LE(s.SymbolCapacity(), symbols);
    EXPECT_LE(s.CellCount(), 2 * cells);
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

// A required constraint between variables that are all decided already (a panel attached beside
// a row of labels that keep their own width) is mended from the optimal tableau: about a pivot
// per label that can give way, not a detour that squeezes label after label (each only so far)
// and then gives them their width back (four per label).
TEST(SolverTest, ARequiredConstraintOverDecidedVariablesCostsFewPivots) {
    constexpr int kLabels = 20;
    Solver s;
    Variable row = s.AddVariable(), panel = s.AddVariable();
    LinearExpression sum(row);
    for (int i = 0; i < kLabels; ++i) {
        Variable w = s.AddVariable();
        s.AddConstraint(expr(w, -30), R::kLessOrEqual, 250);
        s.AddConstraint(expr(w, -30), R::kGreaterOrEqual, 750);
        s.AddConstraint(expr(w, -25), R::kGreaterOrEqual, kReq);
        sum = sum - LinearExpression(w);
    }
    s.AddConstraint(sum, R::kEqual, kReq);
    s.AddConstraint(expr(panel, -300), R::kEqual, 500);
    s.UpdateVariables();
    ASSERT_DOUBLE_EQ(s.Value(row), 30.0 * kLabels);

    // The panel gives way (500 is below the labels' compression resistance).
    uint64_t before = s.PivotCount();
    ASSERT_NE(s.AddConstraint(expr(row) + expr(panel, -800), R::kEqual, kReq), 0u);
    s.UpdateVariables();
    EXPECT_NEAR(s.Value(row), 600, 1e-9);
    EXPECT_NEAR(s.Value(panel), 200, 1e-9);
    EXPECT_LE(s.PivotCount() - before, 2u * kLabels + 2);
}

}  // namespace
}  // namespace ui

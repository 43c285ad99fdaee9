#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/ui/RowMetrics.h"

namespace {

using ui::RowMetrics;
using State = RowMetrics::State;

// The same rows kept the plain way: tops summed from the first row on.
struct Model {
    std::vector<double> heights;
    // Row → gap before it; one left at the end by the last row's removal counts until the gaps
    // are set again.
    std::map<int, double> inner;
    double lead = 0, trail = 0;

    std::vector<double> Tops() const {
        std::vector<double> tops{lead};
        for (size_t i = 0; i < heights.size(); ++i) {
            auto gap =
                inner.count(static_cast<int>(i + 1)) ? inner.at(static_cast<int>(i + 1)) : 0.0;
            tops.push_back(tops.back() + heights[i] + gap);
        }
        tops.back() += trail;
        return tops;
    }
};

void ExpectSame(const RowMetrics& rows, const Model& model, const std::string& step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(rows.Count(), static_cast<int>(model.heights.size()));
    const std::vector<double> tops = model.Tops();
    for (int r = 0; r <= rows.Count(); ++r) ASSERT_DOUBLE_EQ(rows.Top(r), tops[r]) << "row " << r;
    for (int r = 0; r < rows.Count(); ++r) {
        ASSERT_EQ(rows.Height(r), model.heights[r]);
        // Inside a row of some height, the row is found.
        if (model.heights[r] > 0) {
            EXPECT_EQ(rows.RowAt(tops[r] + model.heights[r] / 2), r);
        }
    }
    if (rows.Count() > 0) {
        EXPECT_EQ(rows.RowAt(-100), 0);
        EXPECT_EQ(rows.RowAt(tops.back() + 100), rows.Count() - 1);
    }
}

// Changes at the ends (where a tape changes) and in the middle, with and without section gaps,
// give the tops that summing every row from the first gives.
TEST(RowMetrics, TopsFollowEveryChangeAsASumFromTheFirstRow) {
    std::mt19937 random(7);
    auto pick = [&](int below) { return std::uniform_int_distribution<int>(0, below - 1)(random); };
    auto height = [&] { return 10.0 + pick(60) * 0.5; };
    RowMetrics rows;
    Model model;
    std::vector<std::pair<double, State>> initial;
    for (int i = 0; i < 40; ++i) {
        model.heights.push_back(height());
        initial.emplace_back(model.heights.back(), State::kEstimated);
    }
    rows.Assign(initial);
    ExpectSame(rows, model, "assign");
    for (int step = 0; step < 600; ++step) {
        const int n = rows.Count();
        // Mostly at either end, now and then anywhere.
        auto where = [&](int count) {
            switch (pick(4)) {
                case 0:
                    return 0;
                case 1:
                    return count - 1;
                default:
                    return pick(count);
            }
        };
        switch (pick(5)) {
            case 0:
            case 1: {
                int at = where(n + 2);
                at = std::max(0, std::min(at, n));
                double h = height();
                rows.Insert(at, h, State::kEstimated);
                model.heights.insert(model.heights.begin() + at, h);
                std::map<int, double> moved;
                for (auto [r, g] : model.inner) moved[r > at ? r + 1 : r] = g;
                model.inner = moved;
                break;
            }
            case 2: {
                if (n == 0) break;
                int at = std::max(0, where(n));
                rows.Erase(at);
                model.heights.erase(model.heights.begin() + at);
                std::map<int, double> moved;
                for (auto [r, g] : model.inner)
                    if (r != at + 1) moved[r > at + 1 ? r - 1 : r] = g;
                model.inner = moved;
                break;
            }
            case 3: {
                if (n == 0) break;
                int at = std::max(0, where(n));
                double h = height();
                rows.SetHeight(at, h);
                model.heights[at] = h;
                break;
            }
            default: {
                // New section gaps, as a table's sections would place them.
                std::vector<std::pair<int, double>> inner;
                model.inner.clear();
                for (int r = 1; r < n; ++r) {
                    if (pick(8) != 0) continue;
                    double g = 20 + pick(4);
                    inner.emplace_back(r, g);
                    model.inner[r] = g;
                }
                model.lead = pick(3) * 18.0;
                model.trail = pick(3) * 12.0;
                rows.SetGaps(model.lead, inner, model.trail);
            }
        }
        ExpectSame(rows, model, "step " + std::to_string(step));
    }
}

TEST(RowMetrics, NoRowsLeaveOnlyTheGaps) {
    RowMetrics rows;
    rows.SetGaps(20, {}, 12);
    EXPECT_EQ(rows.Count(), 0);
    EXPECT_EQ(rows.ContentHeight(), 32);
    EXPECT_EQ(rows.RowAt(5), 0);
}

}  // namespace

/*
 * Tests timed pen strokes, held as lists of point and time pairs. Load reads them from JSON, Fit
 * scales them into a rectangle, and Spread makes one from corner points and a duration. Each test
 * calls one of these alone.
 */
#include "app/program/InkStrokes.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/platform/core/TempDir.h"

namespace {

TEST(InkStrokes, FitKeepsTheAspectAndCentres) {
    // 100 × 50 of strokes into 400 × 100: scale 2, centred across.
    std::vector<InkStrokes::Stroke> strokes{{{{10, 10}, 0}, {{110, 60}, 0.1}}, {{{60, 35}, 0.3}}};
    // One scale and offset serve both strokes: the drawing becomes 200 wide, so x starts at 40 +
    // (400 − 200) / 2 = 140.
    auto fitted = InkStrokes::Fit(strokes, {40, 120, 400, 100});
    EXPECT_EQ(fitted[0][0].first, (gfx::Point{140, 120}));
    EXPECT_EQ(fitted[0][1].first, (gfx::Point{340, 220}));
    EXPECT_EQ(fitted[1][0].first, (gfx::Point{240, 170}));
    EXPECT_EQ(fitted[1][0].second, 0.3);  // times are kept
}

TEST(InkStrokes, SpreadWalksThePointsInFrames) {
    // 0.5 s makes 30 steps, so 31 points. Both segments get 15 steps despite their lengths, which
    // puts the corner at index 15.
    auto s = InkStrokes::Spread({{0, 0}, {60, 0}, {60, 30}}, 0.5, 1.0 / 60);
    ASSERT_EQ(s.size(), 31u);
    EXPECT_EQ(s.front().first, (gfx::Point{0, 0}));
    EXPECT_EQ(s[15].first, (gfx::Point{60, 0}));
    EXPECT_EQ(s.back().first, (gfx::Point{60, 30}));
    EXPECT_DOUBLE_EQ(s.back().second, 0.5);
    EXPECT_EQ(InkStrokes::Spread({{1, 1}, {2, 2}}, 0, 1.0 / 60).size(), 2u);  // down and up
}

TEST(InkStrokes, LoadReadsTheToolsFormatAndRejectsAnythingElse) {
    core::testing::TempDir dir;
    auto write = [&](const std::string& text) {
        auto f = dir.path() / "s.json";
        std::ofstream(f) << text;
        return f.string();
    };
    std::string error;
    auto ok = InkStrokes::Load(
        write(R"({"strokes": [[[1, 2, 0], [3, 4, 250]], [[5, 6, 500]]], "text": "x"})"), &error);
    ASSERT_TRUE(ok) << error;
    ASSERT_EQ(ok->size(), 2u);
    EXPECT_EQ((*ok)[0][1].first, (gfx::Point{3, 4}));
    // The file holds milliseconds: 250 is read as 0.25 s.
    EXPECT_DOUBLE_EQ((*ok)[0][1].second, 0.25);
    for (const char* bad : {"", "[]", R"({"strokes": 1})", R"({"strokes": []})",
                            R"({"strokes": [[]]})", R"({"strokes": [[[1, 2]]]})",
                            R"({"strokes": [[[1, "2", 0]]]})", R"({"strokes": [[[1, 2, -5]]]})"}) {
        // Cleared so that the previous input's message can't satisfy the check below.
        error.clear();
        EXPECT_FALSE(InkStrokes::Load(write(bad), &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    EXPECT_FALSE(InkStrokes::Load((dir.path() / "missing.json").string(), &error));
}

}  // namespace

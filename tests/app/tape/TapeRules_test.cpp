/*
 * Checks the static rule functions of the tape with literal inputs, without a screen, a host or a
 * clock. FlowLayout is compared label by label with hand-computed origins; the physics and mover
 * rules are tested at and around their thresholds, where a change from "greater" to "greater or
 * equal" would show.
 */
#include <gtest/gtest.h>

#include "app/tape/ExpressionView.h"
#include "app/tape/PhysicsCtrlView.h"
#include "app/tape/TapeMovesController.h"

namespace tape {
namespace {

// The pure rules of the tape: the flow of a line's labels and the mover's thresholds.

struct FlowCase {
    const char* name;
    float width;
    std::vector<gfx::Size> sizes;
    float vSpacing;
    std::vector<gfx::Point> origins;
    float height;
};

TEST(FlowLayout, PlacesRowsRightAlignedWithTopsOnTheRow) {
    // In the second-row case 40 + 61 = 101 exceeds 100, so the last label wraps. Each row is
    // right-aligned by itself: x is 100 − 40 = 60 and 100 − 61 = 39. The second row starts at 20 +
    // 4 = 24 and the content ends at 44.
    const FlowCase cases[] = {
        {"no labels", 100, {}, 4, {}, 0},
        {"exactly as wide as the view: one row",
         100,
         {{40, 20}, {60, 20}},
         4,
         {{0, 0}, {40, 0}},
         20},
        {"one point more breaks before the last",
         100,
         {{40, 20}, {61, 20}},
         4,
         {{60, 0}, {39, 24}},
         44},
        {"an oversize label stays alone, overflowing left", 100, {{130, 20}}, 4, {{-30, 0}}, 20},
        {"rows of heights 20 and 24", 50, {{30, 20}, {30, 24}}, 4, {{20, 0}, {20, 24}}, 48},
        {"tops aligned, not centred", 100, {{20, 10}, {20, 30}}, 4, {{60, 0}, {80, 0}}, 30},
    };
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpressionView::Flow flow = ExpressionView::FlowLayout(c.width, c.sizes, 0, c.vSpacing);
        ASSERT_EQ(flow.origins.size(), c.origins.size());
        for (size_t k = 0; k < c.origins.size(); ++k) {
            EXPECT_EQ(flow.origins[k].x, c.origins[k].x) << k;
            EXPECT_EQ(flow.origins[k].y, c.origins[k].y) << k;
        }
        EXPECT_EQ(flow.contentHeight, c.height);
    }
}

TEST(PhysicsRules, NarrowsTheCoverAndCapsTheGravity) {
    // The width shrinks by 300 but not below 20, and the centre stays: 400 becomes 100 around x =
    // 210, while 300 becomes 20 around x = 150.
    EXPECT_EQ(PhysicsCtrlView::NarrowedFrame({0, 50, 300, 80}), gfx::Rect(140, 50, 20, 80));
    EXPECT_EQ(PhysicsCtrlView::NarrowedFrame({10, 50, 400, 80}), gfx::Rect(160, 50, 100, 80));
    // One more than the argument, capped at 10: 9 gives 10, and so does 12.
    EXPECT_EQ(PhysicsCtrlView::GravityMagnitude(0), 1);
    EXPECT_EQ(PhysicsCtrlView::GravityMagnitude(9), 10);
    EXPECT_EQ(PhysicsCtrlView::GravityMagnitude(12), 10);
}

TEST(MoverRules, TargetIsClampedToTheTravel) {
    using T = TapeMovesController;
    struct Case {
        double finger, offset, top, bottom, target;
    } cases[] = {
        {100, -10, 200, 500, 200},  // above the keypad position: top
        {200, 0, 200, 500, 200},    // on it
        {300, 20, 200, 500, 320},   // in between
        {600, 0, 200, 500, 500},    // beyond the bottom: bottom
        {300, 0, 500, 200, 200},    // top past bottom: bottom wins
    };
    // With top 500 and bottom 200 the finger at 300 is first raised to 500 and then cut to 200, so
    // the bottom limit has to be applied last.
    for (const Case& c : cases) {
        EXPECT_EQ(T::Target(c.finger, c.offset, {c.top, c.bottom}), c.target)
            << c.finger << " " << c.offset;
    }
}

TEST(MoverRules, ReleaseDirection) {
    using T = TapeMovesController;
    const T::Travel travel{200, 600};  // midpoint 400
    struct Case {
        const char* name;
        double target, vy;
        int direction;
    } cases[] = {
        {"exactly at the midpoint", 400, 0, 1},
        {"just above it", 399, 0, -1},
        {"fast upward from the lower half", 550, -400, -1},
        {"fast downward from the upper half", 250, 400, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(T::ReleaseDirection(c.target, c.vy, travel), c.direction) << c.name;
    }
}

TEST(MoverRules, BoundaryCollisionAndSettle) {
    using T = TapeMovesController;
    // The rectangle spans the display's whole travel plus its height, with 2 pt to spare above and
    // below: 200 − 2 = 198 and 600 + 100 + 2 = 702, a height of 504.
    EXPECT_EQ(T::BoundaryRect({200, 600}, 390, 100), gfx::Rect(0, 198, 390, 504));

    // Only a downward throw, only strictly below 60 % of the root's height.
    EXPECT_TRUE(T::CollisionOpensBox(1, 601, 1000));
    EXPECT_FALSE(T::CollisionOpensBox(1, 600, 1000));
    EXPECT_FALSE(T::CollisionOpensBox(-1, 900, 1000));

    // Exactly 70 % goes back to normal.
    EXPECT_FALSE(T::SettlesAtBottom(700, 1000));
    EXPECT_TRUE(T::SettlesAtBottom(700.5, 1000));
    EXPECT_FALSE(T::SettlesAtBottom(0, 1000));
}

}  // namespace
}  // namespace tape

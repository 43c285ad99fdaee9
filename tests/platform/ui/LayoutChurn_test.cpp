#include <gtest/gtest.h>

#include "platform/host/HeadlessHost.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "tests/platform/ui/ChurnWindow.h"

namespace {

// Views added and removed by the thousand (the tape's rows, menus, popovers) leave nothing
// behind: what a pass walks over and what the solver holds stay those of the live views.
TEST(LayoutChurn, StateStaysBoundedByTheLiveViews) {
    testing_churn::ChurnWindow w;
    w.Churn(200);
    const ui::LayoutEngine& engine = w.host.GetWindow().GetLayoutEngine();
    size_t slots = engine.ItemSlots();
    size_t variables = engine.GetSolver().VariableCapacity();
    size_t symbols = engine.GetSolver().SymbolCapacity();
    size_t live = engine.GetSolver().VariableCount();
    w.Churn(2000);
    EXPECT_LE(engine.ItemSlots(), slots);
    EXPECT_LE(engine.GetSolver().VariableCapacity(), variables);
    EXPECT_LE(engine.GetSolver().SymbolCapacity(), symbols);
    EXPECT_EQ(engine.GetSolver().VariableCount(), live);
    EXPECT_LT(engine.GetSolver().VariableCapacity(), 64u);

    // Recycled variables serve new views correctly.
    w.Pass();
    auto v = w.AddFollower();
    w.host.GetWindow().LayoutIfNeeded();
    gfx::Rect live1 = w.live->Frame();
    EXPECT_EQ(v->Frame(), (gfx::Rect{live1.MaxX() + 5, live1.Y(), 20, 20}));
}

// ReapplyLayoutFrame: a view slid away by code goes back to its constrained place at the next
// pass, though the solution did not move.
TEST(LayoutChurn, ReapplyLayoutFrameReturnsAViewToItsPlace) {
    testing_churn::ChurnWindow w;
    gfx::Rect placed = w.live->Frame();
    w.live->SetFrame(placed.Offset(0, 300));
    w.host.RunTurn();
    EXPECT_EQ(w.live->Frame().Y(), placed.Y() + 300);  // a frame set by code survives passes
    w.live->ReapplyLayoutFrame();
    w.host.RunTurn();
    EXPECT_EQ(w.live->Frame(), placed);
}

}  // namespace

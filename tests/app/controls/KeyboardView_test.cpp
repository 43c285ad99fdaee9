/*
 * Checks where a keypad grid puts its keys and under which layout conditions those placements
 * hold. A pad is gridded between guides on its edges, keys are tied to the separator guides, and
 * the resulting constraints land in layout groups looked up by their condition. Frames mean
 * something only after Settle, which switches the always-on group on, sets the gap between keys
 * and runs one host turn. The layout's guides, groups and target state are reached through static
 * calls, so the tests share them with the code they exercise.
 */
#include "app/controls/KeyboardView.h"

#include <gtest/gtest.h>

#include "app/layout/Layout.h"
#include "tests/app/controls/KeypadFixture.h"

namespace controls {
namespace {

using testing::KeypadTest;

// Finds a guide by pointer identity in the list of guides that scale with the gap. The result -1
// marks a guide that was never registered; it equals neither expected weight, so the comparison
// fails visibly.
float MultOf(const std::shared_ptr<ui::LayoutGuide>& guide) {
    for (const auto& e : layout::Layout::EtalonedGuides())
        if (e.Guide() == guide) return e.Mult();
    return -1;
}

TEST_F(KeypadTest, GridHasSeparatorsWithTheirNamesAndWeights) {
    auto pad = AddKeypad({0, 0, 300, 400}, 4, 5, "BASE");
    auto& d = *pad->Distr;
    ASSERT_EQ(d.colsepGuides.size(), 5u);
    ASSERT_EQ(d.rowsepGuides.size(), 6u);
    EXPECT_EQ(pad->AccessibilityIdentifier(), "BASE");
    EXPECT_EQ(d.AccessibilityIdentifier(), "BASE - distr");
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(d.colsepGuides[i]->Identifier(), "BASEcolsep guide " + std::to_string(i));
        // The two outer separators weigh half, so four columns use 0.5 + 1 + 1 + 1 + 0.5 = 4 gaps,
        // one per column.
        EXPECT_EQ(MultOf(d.colsepGuides[i]), i == 0 || i == 4 ? 0.5f : 1.0f);
    }
    for (size_t j = 0; j < 6; ++j) {
        EXPECT_EQ(d.rowsepGuides[j]->Identifier(), "BASErowsep guide " + std::to_string(j));
        EXPECT_EQ(MultOf(d.rowsepGuides[j]), j == 0 || j == 5 ? 0.5f : 1.0f);
    }

    // With a single cell both separators are outer ones, so neither gets the full weight.
    auto one = AddKeypad({0, 0, 100, 100}, 1, 1, "");
    ASSERT_EQ(one->Distr->colsepGuides.size(), 2u);
    EXPECT_EQ(MultOf(one->Distr->colsepGuides[0]), 0.5f);
    EXPECT_EQ(MultOf(one->Distr->colsepGuides[1]), 0.5f);

    auto unnamed = ui::View::Make<KeyboardView>();
    root->AddSubview(unnamed);
    testing::EdgeGuides edges(*unnamed);
    // The name argument is left out here, and "?" takes its place in the identifiers.
    unnamed->MakeGrid(*edges.top, *edges.trailing, *edges.bottom, *edges.leading, 2, 1);
    EXPECT_EQ(unnamed->Distr->AccessibilityIdentifier(), "? - distr");
    EXPECT_EQ(unnamed->Distr->colsepGuides[1]->Identifier(), "?colsep guide 1");
}

TEST_F(KeypadTest, KeysFillTheirCellsRowsFromTheBottom) {
    auto pad = AddKeypad({0, 0, 300, 400}, 4, 5, "BASE");
    std::vector<std::shared_ptr<CalcButton>> bottom;
    for (int c = 0; c < 4; ++c) bottom.push_back(AddKey(*pad, "k", "_1", c, 0));
    auto top = AddKey(*pad, "t", "_2", 2, 4);
    Settle(8);
    // The column pitch is 300 / 4 = 75 and the first key starts half a gap in, giving 4 + 75c.
    // Width is 75 - 8 = 67 and height 400 / 5 - 8 = 72.
    const double xs[] = {4, 79, 154, 229};
    for (int c = 0; c < 4; ++c) {
        gfx::Rect f = bottom[c]->Frame();
        EXPECT_NEAR(f.X(), xs[c], 1e-3);
        EXPECT_NEAR(f.Width(), 67, 1e-3);
        EXPECT_NEAR(f.MaxY(), 396, 1e-3);  // row 0 is the bottom row, half a gap from the edge
        EXPECT_NEAR(f.Height(), 72, 1e-3);
    }
    // Row 4 is the highest of five rows, so its key sits half a gap below the pad's top.
    EXPECT_NEAR(top->Frame().Y(), 4, 1e-3);
    EXPECT_NEAR(top->Frame().X(), 154, 1e-3);
}

TEST_F(KeypadTest, KeyUnderAConditionIsPlacedOnlyWhileItMatches) {
    auto pad = AddKeypad({0, 0, 300, 400}, 4, 5, "SCI");
    auto key = CalcButton::Make(*pad, "x", 0, "", "", false, "");
    auto when = layout::LG::Create(true).With(layout::LProp::kVarCalc, "withScience");
    pad->Place(*key, 1, 1, when);
    key->Setup();
    Settle(8);
    auto* group = layout::Layout::FindGroup(when);
    ASSERT_NE(group, nullptr);
    // One constraint for each side of the key. Settle turns on only the always-on group, so these
    // exist but stay inactive.
    ASSERT_EQ(group->Constraints().size(), 4u);
    for (auto& c : group->Constraints()) EXPECT_FALSE(c->IsActive());

    // Setting the target only requests the state; Apply makes the matching group active, and the
    // host turn then solves the frames.
    layout::Layout::Target()->Set(layout::LProp::kVarCalc, "withScience");
    layout::Layout::Apply();
    host.RunTurn();
    for (auto& c : group->Constraints()) EXPECT_TRUE(c->IsActive());
    EXPECT_NEAR(key->Frame().X(), 79, 1e-3);
    // One row up from the bottom: 396 - 80 = 316.
    EXPECT_NEAR(key->Frame().MaxY(), 316, 1e-3);
}

TEST_F(KeypadTest, PlaceInColumnAndRowPinOneAxisEach) {
    auto pad = AddKeypad({0, 0, 300, 400}, 4, 5, "BASE");
    auto wide = CalcButton::Make(*pad, "0", 0, "", "", false, "_0");
    wide->PlaceInRow(0);
    // Spans two columns: leading of column 0, trailing of column 1.
    layout::Layout::Add(
        layout::LG::Create(true),
        wide->LeadingAnchor().ConstraintEqualTo(pad->Distr->colsepGuides[0]->TrailingAnchor()));
    layout::Layout::Add(
        layout::LG::Create(true),
        wide->TrailingAnchor().ConstraintEqualTo(pad->Distr->colsepGuides[2]->LeadingAnchor()));
    wide->Setup();
    auto tall = CalcButton::Make(*pad, "+", 0, "", "", false, "+");
    tall->PlaceInColumn(3);
    // Row separators count upwards, so guide 2 lies above rows 0 and 1 and guide 0 below them.
    layout::Layout::Add(layout::LG::Create(true), tall->TopAnchor().ConstraintEqualTo(
                                                      pad->Distr->rowsepGuides[2]->BottomAnchor()));
    layout::Layout::Add(layout::LG::Create(true), tall->BottomAnchor().ConstraintEqualTo(
                                                      pad->Distr->rowsepGuides[0]->TopAnchor()));
    tall->Setup();
    Settle(8);
    EXPECT_NEAR(wide->Frame().X(), 4, 1e-3);
    // Two columns less one gap: 2 * 75 - 8 = 142. The tall key likewise gets 2 * 80 - 8 = 152.
    EXPECT_NEAR(wide->Frame().Width(), 142, 1e-3);
    EXPECT_NEAR(wide->Frame().MaxY(), 396, 1e-3);
    EXPECT_NEAR(tall->Frame().X(), 229, 1e-3);
    EXPECT_NEAR(tall->Frame().Height(), 152, 1e-3);
    // Placement constraints are not required: priority 999.
    for (auto* g : {layout::Layout::FindGroup(layout::LG::Create(true))}) {
        // The group also holds the four constraints added by hand above. Counting priority 999
        // picks out the two from PlaceInRow and the two from PlaceInColumn.
        ASSERT_NE(g, nullptr);
        int at999 = 0;
        for (auto& c : g->Constraints()) at999 += c->Priority() == 999.0f;
        EXPECT_EQ(at999, 4);
    }
}

TEST_F(KeypadTest, PlaceInRowFollowsTheBuildersScope) {
    auto pad = AddKeypad({0, 0, 300, 400}, 4, 5, "BASE");
    auto key = CalcButton::Make(*pad, "×", 0, "", "", false, "*");
    key->PlaceInColumn(3);
    auto scope = layout::LG::Create(true).With(layout::LProp::kVarCalc, "noScience");
    // PlaceInRow takes no condition, so it picks up the one in force around the call.
    // PlaceInColumn ran outside the scope, which is why the scoped group holds two constraints and
    // not four.
    scope.Scope([&] { key->PlaceInRow(3); });
    key->Setup();
    auto* group = layout::Layout::FindGroup(scope);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Constraints().size(), 2u);
}

}  // namespace
}  // namespace controls

/*
 * Drives the memory panel with simulated taps and checks its contents, size, callbacks and
 * colours. A test fills the calculator's memory where it needs numbers, then calls Show, which
 * wires a controller's callbacks to a log and presents it from the key view. The view and row
 * helpers read the live panel, so they need an earlier Show. A tap runs the callbacks, and these
 * change the same calculator that the assertions read. The log keeps arrival order, which the
 * recall and clear tests rely on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/engine/CalcDispNumber.h"
#include "app/layout/Layout.h"
#include "app/layout/Sizing.h"
#include "app/tape/MemoryPopoverController.h"
#include "app/tape/MemoryPopoverView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ColorTable.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/ShapeLayer.h"
#include "tests/app/tape/TapeTestSupport.h"

namespace tape {
namespace {

using Variant = MemoryPopoverView::Variant;

// The memory panel presented from a memory key stand-in, with recording callbacks.
class MemoryPopoverTest : public testing::TapeTest {
  protected:
    MemoryPopoverTest() {
        key = std::make_shared<ui::View>(gfx::Rect{300, 400, 60, 50});
        root->AddSubview(key);
        host.RunTurn();
    }

    // Makes a new controller on each call, so a test can show the panel more than once. The
    // callbacks are in place before Present, and the wait lets the presentation finish before rows
    // are measured or tapped.
    void Show() {
        popover = std::make_shared<MemoryPopoverController>();
        popover->OnDismiss = [this] { calls.push_back("dismiss"); };
        popover->OnNumber = [this](const num::BigFloat& n) {
            calls.push_back("number " + n.Description());
            Calc().EnterValue(n);
        };
        popover->OnButton = [this](Variant v) {
            // The row count is read when the callback arrives, before memData is cleared, so the
            // logged text tells whether the panel still had its rows when it reported.
            calls.push_back(std::string("button ") + (v == Variant::kFilled ? "filled" : "empty") +
                            " rows " + std::to_string(View().Container->Subviews().size()));
            Calc().Memory.memData.clear();
        };
        popover->PrepareAsPopover(key);
        screen.controller->Present(popover, true);
        Settle(0.5);
    }
    MemoryPopoverView& View() { return static_cast<MemoryPopoverView&>(*popover->GetView()); }
    std::vector<std::shared_ptr<ui::Button>> Rows() {
        std::vector<std::shared_ptr<ui::Button>> rows;
        for (const auto& v : View().Container->Subviews())
            if (auto b = std::dynamic_pointer_cast<ui::Button>(v)) rows.push_back(b);
        return rows;
    }
    std::vector<std::string> RowTexts() {
        std::vector<std::string> out;
        for (const auto& b : Rows()) out.push_back(b->CurrentTitle());
        return out;
    }
    // Converting to a null view gives window coordinates, which the host's tap works in. The wait
    // afterwards gives the panel time to close, so callers can read the log at once.
    void TapCentre(const ui::View& v) {
        host.Tap(v.ConvertRectTo(v.Bounds(), nullptr).Center());
        Settle(0.5);
    }
    std::string Formatted(const num::BigFloat& n) {
        const auto& d = Calc().Display;
        return engine::CalcDispNumber(n, d.RoundDecimals, d.RoundType, d.FixedDecimals)
            .Text(d.DisplayLimit);
    }

    std::shared_ptr<ui::View> key;
    std::shared_ptr<MemoryPopoverController> popover;
    std::vector<std::string> calls;
};

TEST_F(MemoryPopoverTest, EmptyMemoryShowsOnlyTheMessage) {
    Show();
    EXPECT_EQ(View().variant, Variant::kEmpty);
    EXPECT_FALSE(View().Sep);
    EXPECT_FALSE(View().Button);
    ASSERT_EQ(View().Container->Subviews().size(), 1u);
    auto label = std::dynamic_pointer_cast<ui::Label>(View().Container->Subviews()[0]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->Text(), "No memorized numbers yet.");
    const gfx::Rect f = label->Frame();
    const gfx::Rect c = View().Container->Bounds();
    EXPECT_EQ(f.MinY(), 15);
    EXPECT_EQ(c.Height() - f.MaxY(), 15);
    EXPECT_EQ(f.MinX(), 12);
    EXPECT_EQ(c.Width() - f.MaxX(), 12);
}

TEST_F(MemoryPopoverTest, RowsAreNewestFirstFormattedLikeTheDisplay) {
    auto& mem = Calc().Memory;
    mem.Memorize(num::BigFloat(1234567));
    mem.Memorize(num::BigFloat::Parse("0.5").value());
    // The quotient 1 / 0 is an error value and goes straight into memData. Being last it counts as
    // the newest, so "Error" is expected in the top row.
    mem.memData.push_back(num::BigFloat(1) / num::BigFloat(0));
    Show();
    EXPECT_EQ(View().variant, Variant::kFilled);
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"Error", Formatted(mem.memData[1]),
                                                    Formatted(mem.memData[0])}));
    auto rows = Rows();
    // Writing the bound as k + 1 avoids an unsigned wrap when there are no rows. Neighbouring rows
    // must touch, with neither gap nor overlap.
    for (size_t k = 0; k + 1 < rows.size(); ++k) {
        EXPECT_EQ(rows[k]->Frame().MaxY(), rows[k + 1]->Frame().MinY());
        EXPECT_EQ(rows[k]->HorizontalAlignment(), ui::ContentHorizontalAlignment::kTrailing);
    }
    EXPECT_EQ(rows.front()->Frame().MinY(), 5);
    // The tag matches the row's index in memData, which is 2 for the newest of three.
    EXPECT_EQ(rows[0]->Tag(), 2);
    ASSERT_TRUE(View().Sep && View().Button);
    EXPECT_EQ(View().Button->CurrentTitle(), "Clear Memory");
}

TEST_F(MemoryPopoverTest, WidthFollowsTheDisplayBudgetAndTheArrowTheLayout) {
    double ch = layout::Sizing::Get("MemoryPopupSizeChar");
    Show();
    EXPECT_EQ(popover->PreferredContentSize().width, ch * 12 + 30);
    auto pc = popover->GetPopoverPresentationController();
    EXPECT_EQ(pc->PermittedArrowDirections(), ui::kArrowUp);
    popover->Dismiss(false);
    Settle(0.5);

    // Doubling the limit must widen the panel: at a character size of 10, for example, 12
    // characters give 150 and 24 give 270. The size is read again after Apply because the new
    // layout may have a different one.
    Calc().Display.DisplayLimit = 24;
    layout::Layout::Target()->Set(layout::LProp::kSize, "iphone");
    layout::Layout::Target()->Set(layout::LProp::kVarCalc, "withScience");
    layout::Layout::Apply();
    ch = layout::Sizing::Get("MemoryPopupSizeChar");
    Show();
    EXPECT_EQ(popover->PreferredContentSize().width, ch * 24 + 30);
    EXPECT_EQ(popover->GetPopoverPresentationController()->PermittedArrowDirections(),
              ui::kArrowLeft);
    const gfx::Rect panel = popover->GetPopoverPresentationController()->PanelFrame();
    const gfx::Rect window = host.GetWindow().Bounds();
    // The intersection equals the panel itself only when no part of it lies outside the window.
    EXPECT_EQ(panel.Intersection(window), panel);
}

TEST_F(MemoryPopoverTest, ARowRecallsItsNumberAndCloses) {
    Calc().Memory.Memorize(num::BigFloat(7));
    // Leaves 2 + waiting for an operand, so the recalled 7 completes the sum and = gives 9.
    Press({"2", "plus"});
    Show();
    ASSERT_EQ(Rows().size(), 1u);
    TapCentre(*Rows()[0]);
    EXPECT_EQ(calls, (std::vector<std::string>{"number 7", "dismiss"}));
    Press({"="});
    Settle();
    EXPECT_EQ(Calc().Display.DisplayText(), "9");
    EXPECT_FALSE(popover->GetPresentationController() &&
                 popover->GetPresentationController()->IsShowing());
}

TEST_F(MemoryPopoverTest, ClearMemoryReportsFirstThenCollapsesAndCloses) {
    Calc().Memory.Memorize(num::BigFloat(1));
    Calc().Memory.Memorize(num::BigFloat(2));
    Show();
    TapCentre(*View().Button);
    ASSERT_FALSE(calls.empty());
    // Two rows in the first report prove that the callback runs before the panel collapses; the
    // empty container below shows the collapse came afterwards.
    EXPECT_EQ(calls[0], "button filled rows 2");
    EXPECT_TRUE(Calc().Memory.memData.empty());
    EXPECT_TRUE(View().Container->Subviews().empty());
    EXPECT_EQ(calls.back(), "dismiss");
}

TEST_F(MemoryPopoverTest, AResizeClosesIt) {
    Show();
    host.Resize({500, 700});
    Settle(0.5);
    EXPECT_EQ(calls, std::vector<std::string>{"dismiss"});
}

TEST_F(MemoryPopoverTest, ARowRecallsWhatItShowsAfterTheMemoryChanged) {
    // Stores 11, 22, 33, 44 and 55, so the second row from the top is 44, at index 3.
    for (int k = 1; k <= 5; ++k) Calc().Memory.Memorize(num::BigFloat(k * 11));
    Show();
    // A memorize at five registers shifts every index.
    Calc().Memory.Memorize(num::BigFloat(66));
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 5u);
    // With 66 added and 11 pushed out, index 3 now holds 55. A recall by index would log 55
    // although the row reads 44.
    EXPECT_EQ(rows[1]->CurrentTitle(), "44");
    TapCentre(*rows[1]);
    EXPECT_EQ(calls.front(), "number 44");

    // Rows of a panel whose memory was cleared still recall what they show.
    calls.clear();
    Show();
    Calc().Memory.memData.clear();
    // Memory is already empty at this tap, so the 66 has to come from the row and not from
    // memData.
    TapCentre(*Rows()[0]);
    EXPECT_EQ(calls.front(), "number 66");
}

TEST_F(MemoryPopoverTest, AnOpenPanelFollowsAChangeBetweenLightAndDark) {
    const ui::Color text(gfx::Color::Rgb(40, 40, 40), gfx::Color::Rgb(230, 230, 230));
    ui::ColorTable::Shared().Set("Themes/default/ButtonText", text);
    Calc().Memory.Memorize(num::BigFloat(5));
    Show();
    ASSERT_EQ(Rows().size(), 1u);
    // What a row's title is drawn in: its own colour, else the label's in the label's appearance.
    auto shown = [](const ui::Label& label) {
        // A colour fixed in the attributed text does not follow the appearance by itself, so it is
        // returned as it stands; the comparison below then fails if the row kept the one from the
        // previous style.
        if (label.AttributedText() && label.AttributedText()->Length() > 0)
            if (auto c = label.AttributedText()->AttributesAt(0).color) return *c;
        return label.TextColor().Resolved(label.Traits().style);
    };
    for (auto style :
         {ui::InterfaceStyle::kLight, ui::InterfaceStyle::kDark, ui::InterfaceStyle::kLight}) {
        SCOPED_TRACE(style == ui::InterfaceStyle::kDark ? "dark" : "light");
        host.SetInterfaceStyle(style);
        Settle(0.1);
        EXPECT_EQ(shown(*Rows()[0]->TitleLabel()), text.Resolved(style));
        ASSERT_TRUE(View().SepLayer);
        EXPECT_EQ(View().SepLayer->StrokeColor(), ui::Color::Separator().Resolved(style));
    }
}

}  // namespace
}  // namespace tape

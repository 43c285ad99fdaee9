#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/controls/Theme.h"
#include "app/engine/Calculator.h"
#include "app/engine/Operations.h"
#include "app/layout/Layout.h"
#include "app/layout/Sizing.h"
#include "app/tape/ExpressionLabel.h"
#include "app/tape/ExpressionView.h"
#include "app/tape/TapeContainer.h"
#include "app/tape/TapeItemCell.h"
#include "app/tape/TapeMovesController.h"
#include "app/tape/TapeView.h"
#include "platform/core/MemoryPasteboard.h"
#include "platform/core/Pasteboard.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "tests/app/controls/ControlsTestSupport.h"
#include "tests/app/controls/FakeMainScreen.h"

namespace tape::testing {

// The fake main screen with a tape mover.
class TapeScreen : public controls::testing::FakeMainScreen {
  public:
    std::unique_ptr<TapeMovesController> mover;
    TapeMovesController* TapeMover() override { return mover.get(); }
};

// A tape in its container filling a headless window, bound to the fake screen's calculator,
// the default theme, an in-memory pasteboard and the widget publication counted.
class TapeTest : public controls::testing::ControlsTest {
  protected:
    explicit TapeTest(gfx::Size size = {390, 600}, host::HostOptions options = {})
        : host(Options(size, options)) {
        core::Pasteboard::SetGeneral(pasteboard);
        controls::SelectTheme("default");
        host.SetRootViewController(screen.controller);
        root = screen.controller->GetView();
        container = ui::View::Make<TapeContainer>();
        root->AddSubview(container);
        container->Build();
        container->Color = ui::Color::Clear();
        tape = ui::View::Make<TapeView>(container->RGuide, container->LGuide);
        tape->SetTranslatesAutoresizingMaskIntoConstraints(false);
        container->AddSubview(tape);
        ui::LayoutConstraint::Activate({
            container->TopAnchor().ConstraintEqualTo(root->TopAnchor()),
            container->BottomAnchor().ConstraintEqualTo(root->BottomAnchor()),
            container->LeadingAnchor().ConstraintEqualTo(root->LeadingAnchor()),
            container->TrailingAnchor().ConstraintEqualTo(root->TrailingAnchor()),
            tape->TopAnchor().ConstraintEqualTo(container->TopAnchor()),
            tape->BottomAnchor().ConstraintEqualTo(container->BGuide->TopAnchor()),
            tape->LeadingAnchor().ConstraintEqualTo(container->LeadingAnchor()),
            tape->TrailingAnchor().ConstraintEqualTo(container->TrailingAnchor()),
        });
        layout::Layout::SetView(layout::ViewRef::kTapeView, tape);
        tape->PublishWidgetData = [this](bool reload) {
            publications.push_back({host.Now(), reload});
        };
        tape->BindCalculator(*screen.calc);
        screen.calc->RunScript({"_CE"});
        layout::Sizing::Recompute(size);
        Settle();
    }
    ~TapeTest() override { core::Pasteboard::SetGeneral(nullptr); }

    static host::HostOptions Options(gfx::Size size, host::HostOptions options) {
        options.size = size;
        return options;
    }

    engine::Calculator& Calc() { return *screen.calc; }

    // Keys as the keypad sends them: digits and "." typed, other keys by their operation key.
    void Press(const std::vector<std::string>& keys) {
        for (const auto& k : keys) {
            bool typed = !k.empty() && (std::isdigit(static_cast<unsigned char>(k[0])) || k == ".");
            Calc().RunScript({typed ? "|" + k : k});
        }
    }
    // Lets every deferred block, slide-in and row animation finish.
    void Settle(double seconds = 1.0) {
        for (double t = 0; t < seconds; t += 1.0 / 60) host.Advance(1.0 / 60);
    }

    std::shared_ptr<TapeItemCell> Row(int r) {
        return std::dynamic_pointer_cast<TapeItemCell>(tape->CellForRow(ui::IndexPath::ForRow(r)));
    }
    // "op | token token …" of row r.
    std::string RowText(int r) {
        auto cell = Row(r);
        if (!cell) return "<no cell>";
        std::string out = cell->opLabel->Text() + " |";
        for (const auto& label : cell->exprView->Labels) out += " " + label->Text();
        return out;
    }
    // The rows bottom-up, as far as they have cells.
    std::vector<std::string> Rows() {
        std::vector<std::string> out;
        for (int r = 0; r < tape->NumberOfRows(0); ++r) {
            if (!Row(r)) break;
            out.push_back(RowText(r));
        }
        return out;
    }
    // What row r must show: the line of item count − r − 1, as the engine holds it.
    std::string ExpectedRow(int r) {
        const auto& items = Calc().History.History;
        const auto& item = items[items.size() - static_cast<size_t>(r) - 1];
        if (item->OpKey == "---") return " | " + engine::Operations::Symbol("---");
        std::string out = engine::Operations::Symbol(item->OpKey) + " |";
        for (const auto& t : item->Subitems) {
            out += " ";
            if (t->SitType != engine::CalcHistory::SubitemType::kNumber) {
                out += t->Text;
            } else {
                out += "#";
            }
        }
        return out;
    }
    // Number labels read "#" so a row can be compared with its line's token kinds.
    std::string RowShape(int r) {
        auto cell = Row(r);
        if (!cell) return "<no cell>";
        std::string out = cell->opLabel->Text() + " |";
        auto item = cell->HItem.lock();
        for (size_t k = 0; k < cell->exprView->Labels.size(); ++k) {
            const auto& label = cell->exprView->Labels[k];
            bool number = item && k < item->Subitems.size() &&
                          item->Subitems[k]->SitType == engine::CalcHistory::SubitemType::kNumber;
            out += " " + (number ? std::string("#") : label->Text());
        }
        return out;
    }
    // Every row shows item count − r − 1, and its labels are its line's tokens.
    void ExpectRowsFollowTheHistory() {
        const int rows = tape->NumberOfRows(0);
        ASSERT_EQ(rows, static_cast<int>(Calc().History.History.size()));
        for (int r = 0; r < rows; ++r) {
            if (!Row(r)) break;
            EXPECT_EQ(RowShape(r), ExpectedRow(r)) << "row " << r;
        }
    }
    // A rectangle of a view in window coordinates.
    gfx::Rect InWindow(const ui::View& view) { return view.ConvertRectTo(view.Bounds(), nullptr); }

    struct Publication {
        double time;
        bool reload;
    };

    std::shared_ptr<core::MemoryPasteboard> pasteboard = std::make_shared<core::MemoryPasteboard>();
    TapeScreen screen;
    host::HeadlessHost host;
    std::shared_ptr<ui::View> root;
    std::shared_ptr<TapeContainer> container;
    std::shared_ptr<TapeView> tape;
    std::vector<Publication> publications;
};

}  // namespace tape::testing

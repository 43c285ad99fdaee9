/*
 * Shows two tables fed by the same kind of generated tape lines: a long one, and a short one drawn
 * upside down so that row 0 sits at the bottom. TapeRows makes all its lines up front and hands
 * them to TapeRowCell::Bind as cells are asked for. LoadView connects sources, cell factories and
 * tables; layout then gives the tables their frames, and ViewDidAppear scrolls them. The flip
 * works only because the table and the content of each of its cells carry the same mirror
 * transform.
 */
#include "tools/ui-gallery/TablePageController.h"

#include <string>
#include <vector>

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace {

// Mirrors top to bottom. Applied twice it cancels out, so text inside a flipped cell of a flipped
// table reads upright.
const gfx::Transform kFlip = gfx::Transform::Scale(1, -1);

// A tape line: an operator at the leading side and a number at the trailing side; totals are
// larger, so rows differ in height and size themselves.
class TapeRowCell : public ui::TableViewCell {
  public:
    void DidMake() override {
        TableViewCell::DidMake();
        const auto& c = ContentView();
        op_ = std::make_shared<ui::Label>();
        number_ = std::make_shared<ui::Label>();
        for (auto& l : {op_, number_}) {
            l->SetTranslatesAutoresizingMaskIntoConstraints(false);
            l->SetTextColor(ui::Color::NamedOrMagenta("Gallery/ButtonText"));
            c->AddSubview(l);
        }
        number_->SetAlignment(ui::TextAlignment::kRight);
        // The number label is pinned to the top and bottom of the content with a margin of 6, so
        // its font decides the row height. The operator is only centred on it and adds no height
        // of its own. Offsets at the right and bottom are negative because they point inwards.
        ui::LayoutConstraint::Activate(
            {op_->LeftAnchor().ConstraintEqualTo(c->LeftAnchor(), 20),
             op_->CenterYAnchor().ConstraintEqualTo(number_->CenterYAnchor()),
             number_->RightAnchor().ConstraintEqualTo(c->RightAnchor(), -20),
             number_->LeftAnchor().ConstraintEqualTo(op_->RightAnchor(), 12),
             number_->TopAnchor().ConstraintEqualTo(c->TopAnchor(), 6),
             number_->BottomAnchor().ConstraintEqualTo(c->BottomAnchor(), -6)});
    }
    // Sets both fonts and the background for either kind of row, since a reused cell may last have
    // shown a total.
    void Bind(const std::string& op, const std::string& number, bool total) {
        op_->SetText(op);
        number_->SetText(number);
        using W = gfx::Font::Weight;
        op_->SetFont(gfx::Font::System(total ? 30 : 22, W::kMedium));
        number_->SetFont(total ? gfx::Font::MonospacedDigitSystem(34, W::kSemibold)
                               : gfx::Font::MonospacedDigitSystem(24, W::kRegular));
        SetBackgroundColor(total ? ui::Color::NamedOrMagenta("Gallery/ButtonBkg")
                                 : ui::Color::Clear());
    }

  private:
    std::shared_ptr<ui::Label> op_, number_;
};

}  // namespace

// Lines of an adding-machine tape: every fifth line is a total of the four before it.
class TapeRows : public ui::TableViewDataSource {
  public:
    struct Line {
        std::string op, number;
        bool total;
    };
    explicit TapeRows(int count) {
        long sum = 0;
        for (int i = 0; i < count; ++i) {
            if (i % 5 == 4) {
                lines.push_back({"=", FormatCents(sum), true});
                sum = 0;
                continue;
            }
            // Amounts run from 100 to 100099 cents, so a line is never zero.
            long cents = (i * 7919L) % 100000 + 100;
            bool minus = i % 7 == 3;
            sum += minus ? -cents : cents;
            lines.push_back({minus ? "−" : "+", FormatCents(cents), false});
        }
    }
    int NumberOfRows(ui::TableView&, int) override { return static_cast<int>(lines.size()); }
    std::shared_ptr<ui::TableViewCell> CellForRow(ui::TableView& t,
                                                  const ui::IndexPath& p) override {
        // The cast is unchecked: a table using this source must register "TapeItem" with a factory
        // that makes a TapeRowCell, as makeTable does.
        auto cell = std::static_pointer_cast<TapeRowCell>(t.DequeueReusableCell("TapeItem"));
        const Line& l = lines[p.row];
        cell->Bind(l.op, l.number, l.total);
        return cell;
    }
    std::vector<Line> lines;

  private:
    // The sign is taken before the absolute value, so small negative amounts keep it: -5 becomes
    // "−0.05", where the whole part alone would be a plain 0.
    static std::string FormatCents(long cents) {
        std::string sign = cents < 0 ? "−" : "";
        cents = std::labs(cents);
        std::string frac = std::to_string(cents % 100);
        if (frac.size() < 2) frac = "0" + frac;
        return sign + std::to_string(cents / 100) + "." + frac;
    }
};

TablePageController::TablePageController() = default;
TablePageController::~TablePageController() = default;

void TablePageController::LoadView() {
    auto root = std::make_shared<ui::View>();
    root->SetBackgroundColor(ui::Color::NamedOrMagenta("Gallery/Background"));
    SetView(root);
    longRows_ = std::make_shared<TapeRows>(1000);
    shortRows_ = std::make_shared<TapeRows>(5);
    // The newest line first: row 0 is drawn at the bottom of the flipped table.
    std::reverse(shortRows_->lines.begin(), shortRows_->lines.end());
    auto makeTable = [&](const std::shared_ptr<TapeRows>& rows, bool flipped) {
        auto t = ui::View::Make<ui::TableView>();
        t->SetEstimatedRowHeight(50);
        // The factory runs later, when the table needs a cell, so it captures flipped by value; a
        // reference to makeTable's parameter would be dangling by then.
        t->Register("TapeItem", [flipped] {
            auto cell = ui::View::Make<TapeRowCell>();
            if (flipped) cell->ContentView()->SetTransform(kFlip);
            return cell;
        });
        t->SetDataSource(rows);
        t->SetBackgroundColor(ui::Color::NamedOrMagenta("Gallery/ButtonShadowLight"));
        t->GetLayer().SetCornerRadius(16);
        t->SetClipsToBounds(true);
        if (flipped) t->SetTransform(kFlip);
        root->AddSubview(t);
        return t;
    };
    long_ = makeTable(longRows_, false);
    flipped_ = makeTable(shortRows_, true);
}

void TablePageController::ViewDidLayoutSubviews() {
    // For bounds of 780 by 900, w is 432. The long table spans x 20 to 452, and the flipped one x
    // 472 to 760 and y 450 to 880, which leaves a gap of 20 at the right and bottom.
    gfx::Rect b = GetView()->Bounds();
    double gap = 20, w = (b.Width() - 3 * gap) * 0.6;
    long_->SetFrame({gap, gap, w, b.Height() - 2 * gap});
    flipped_->SetFrame(
        {2 * gap + w, b.Height() / 2, b.Width() - 3 * gap - w, b.Height() / 2 - gap});
}

void TablePageController::ViewDidAppear(bool animated) {
    ui::ViewController::ViewDidAppear(animated);
    long_->ScrollToRow(ui::IndexPath::ForRow(500), ui::TableView::ScrollPosition::kMiddle, false);
    // The top of the flipped table is its lower edge on screen, so this puts row 0 at the bottom.
    flipped_->ScrollToRow(ui::IndexPath::ForRow(0), ui::TableView::ScrollPosition::kTop, false);
}

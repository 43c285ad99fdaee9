/*
 * Shows one line of the calculation history as a table row: the operation's symbol on the left and
 * a flow of token labels beside it. The subviews are built once; Bind then attaches a history
 * item, whose token changes reach the row through InsertSubitem, RemoveSubitem and UpdateSubitem.
 * Bind does not clear old labels, so a reused cell needs Reset first. The row's height is computed
 * from the label frames, and the table is made to ask for it again through an empty update pair.
 */
#include "app/tape/TapeItemCell.h"

#include <string>
#include <vector>

#include "app/controls/Theme.h"
#include "app/controls/ThemeColor.h"
#include "app/engine/Operations.h"
#include "app/layout/Layout.h"
#include "app/layout/Sizing.h"
#include "app/tape/ExpressionLabelHist.h"
#include "app/tape/ExpressionView.h"
#include "app/tape/TapeView.h"
#include "platform/core/Log.h"
#include "platform/ui/Animator.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace tape {

using layout::Sizing;

TapeItemCell::~TapeItemCell() = default;

void TapeItemCell::DidMake() {
    ui::TableViewCell::DidMake();
    Build();
}

void TapeItemCell::Build() {
    ui::View& content = *ContentView();
    SetBackgroundColor(ui::Color::Clear());
    content.SetBackgroundColor(ui::Color::Clear());
    if (BackgroundView()) BackgroundView()->SetBackgroundColor(ui::Color::Clear());

    std::vector<std::shared_ptr<ui::LayoutConstraint>> c;
    auto b = std::make_shared<ui::LayoutGuide>();
    auto l = std::make_shared<ui::LayoutGuide>();
    auto r = std::make_shared<ui::LayoutGuide>();
    content.AddLayoutGuide(b);
    content.AddLayoutGuide(l);
    content.AddLayoutGuide(r);

    // This guide lies along the top edge and forms the gap above the line. Its constraint is kept
    // because ApplySpacing changes it and SystemLayoutSizeFitting adds it to the height.
    BSpacerHeightConstr =
        b->HeightAnchor().ConstraintEqualToConstant(Sizing::Get("TapeItemViewSpacing"));
    c.push_back(BSpacerHeightConstr);
    c.push_back(b->LeadingAnchor().ConstraintEqualTo(content.LeadingAnchor()));
    c.push_back(b->TrailingAnchor().ConstraintEqualTo(content.TrailingAnchor()));
    c.push_back(b->TopAnchor().ConstraintEqualTo(content.TopAnchor()));

    c.push_back(l->TopAnchor().ConstraintEqualTo(content.TopAnchor()));
    c.push_back(l->BottomAnchor().ConstraintEqualTo(content.BottomAnchor()));
    c.push_back(l->LeadingAnchor().ConstraintEqualTo(content.LeadingAnchor()));
    // A starting width, as for the right guide below; LayoutSubviews replaces both with the values
    // from Margins.
    LSpacerWidthConstr = l->WidthAnchor().ConstraintEqualToConstant(20);
    c.push_back(LSpacerWidthConstr);

    c.push_back(r->TopAnchor().ConstraintEqualTo(content.TopAnchor()));
    c.push_back(r->BottomAnchor().ConstraintEqualTo(content.BottomAnchor()));
    auto rTrailing = r->TrailingAnchor().ConstraintEqualTo(content.TrailingAnchor());
    // Just below the required priority of 1000, so this edge gives way instead of conflicting
    // while the content is too narrow for the fixed widths.
    rTrailing->SetPriority(999);
    c.push_back(rTrailing);
    RSpacerWidthConstr = r->WidthAnchor().ConstraintEqualToConstant(20);
    c.push_back(RSpacerWidthConstr);

    opLabel = ui::View::Make<ui::Label>();
    opLabel->SetTranslatesAutoresizingMaskIntoConstraints(false);
    opLabel->SetAlignment(ui::TextAlignment::kLeft);
    opLabel->SetNumberOfLines(0);
    opLabel->SetBaselineAdjustment(ui::Label::BaselineAdjustment::kAlignCenters);
    opLabel->SetBackgroundColor(ui::Color::Clear());
    gfx::Font font =
        gfx::Font::MonospacedDigitSystem(Sizing::Get("BasicFont"), gfx::Font::Weight::kMedium);
    // The three features are appended to the font's own list, so the ones it already has are
    // passed on too.
    std::vector<std::string> features = font.Features();
    for (const char* f : {"ss01", "ss02", "case"}) features.emplace_back(f);
    opLabel->SetFont(font.WithFeatures(features));
    content.AddSubview(opLabel);
    c.push_back(opLabel->TopAnchor().ConstraintEqualTo(b->BottomAnchor()));
    opLabelLeftConstr =
        opLabel->LeadingAnchor().ConstraintEqualTo(l->TrailingAnchor(), kOpLabelInset);
    c.push_back(opLabelLeftConstr);
    c.push_back(opLabel->WidthAnchor().ConstraintEqualToConstant(30));

    exprView = ui::View::Make<ExpressionView>();
    exprView->SetBackgroundColor(ui::Color::Clear());
    content.AddSubview(exprView);
    c.push_back(exprView->TopAnchor().ConstraintEqualTo(b->BottomAnchor()));
    auto flowBottom = exprView->BottomAnchor().ConstraintEqualTo(content.BottomAnchor());
    // Ties the row's height to the flow, yet yields while the table holds the row at another
    // height, as during an animated change.
    flowBottom->SetPriority(999);
    c.push_back(flowBottom);
    c.push_back(exprView->TrailingAnchor().ConstraintEqualTo(r->LeadingAnchor()));
    // Measured from the content edge and not from the left guide, so the flow's width depends on
    // the right margin alone. SystemLayoutSizeFitting relies on this.
    c.push_back(exprView->LeadingAnchor().ConstraintEqualTo(content.LeadingAnchor(), kFlowLeading));

    controls::ApplyTheme(*this);
    ui::LayoutConstraint::Activate(c);
}

void TapeItemCell::Reset() {
    // Dropping the binding cuts the line shown before off, so its token changes cannot reach
    // this cell while it shows another line.
    binding_.reset();
    HItem.reset();
    separator_.reset();
    opLabel->SetText("");
    // The labels leave the view before the list is cleared, since afterwards nothing here could
    // still reach them one by one.
    for (const auto& label : exprView->Labels) label->RemoveFromSuperview();
    exprView->Labels.clear();
}

// Expects a cell that is new or has been Reset. For an ordinary line no labels are made here; they
// come in through InsertSubitem.
void TapeItemCell::Bind(const std::shared_ptr<engine::CalcHistory::Item>& item,
                        const std::shared_ptr<TapeView>& tape) {
    tableView = tape;
    // A separator line gets one fixed label and no binding, so no token changes arrive for it and
    // HItem is left unset.
    if (item->OpKey == "---") {
        opLabel->SetText("");
        // The label holds its token weakly: the cell keeps the separator's token.
        separator_ = std::make_shared<engine::CalcHistory::Subitem>(
            engine::Operations::Symbol("---"), engine::CalcHistory::SubitemType::kOther, 0, false,
            std::nullopt);
        auto label = ui::View::Make<ExpressionLabelHist>(separator_);
        exprView->Labels.push_back(label);
        exprView->AddSubview(label);
        exprView->PlaceOffscreen(label.get());
        ApplySpacing();
        return;
    }
    opLabel->SetText(engine::Operations::Symbol(item->OpKey));
    HItem = item;
    binding_ = item->Bind(*this);
    // Done on every bind, so a reused cell takes the current font size and gap.
    ApplySpacing();
}

// Cuts the links but leaves the labels on show, unlike Reset. With tableView empty, RefreshHeight
// does nothing from then on.
void TapeItemCell::Unbind() {
    tableView.reset();
    binding_.reset();
    HItem.reset();
}

bool TapeItemCell::BadIndex(const char* what, int64_t index) const {
    // The flag is static and so shared by all cells: the first bad index of the run is logged, and
    // later ones are dropped without a message.
    static bool logged = false;
    if (!logged) {
        logged = true;
        core::Log::Warning(std::string("Tape line: ") + what + " of token " +
                           std::to_string(index) + " outside the line's " +
                           std::to_string(exprView->Labels.size()) + " labels ignored");
    }
    return true;
}

void TapeItemCell::InsertSubitem(const std::shared_ptr<engine::CalcHistory::Subitem>& token,
                                 int64_t index, bool animated) {
    // An index equal to the count appends: with 3 labels, 3 is accepted while 4 is logged and
    // ignored.
    if (index > static_cast<int64_t>(exprView->Labels.size())) {
        BadIndex("insert", index);
        return;
    }
    exprView->Insert(ui::View::Make<ExpressionLabelHist>(token), index);
    // Without animation the table is not asked to measure again, so the row keeps its height until
    // something else triggers that.
    if (!animated) return;
    if (beingAppearAnimated) {
        // A line coming in gets its tokens after its row was made: the row takes their height at
        // once (its content slides in), so the rows around it never overlap it.
        if (auto tape = tableView.lock()) {
            ui::Animator::PerformWithoutAnimation([&] {
                tape->BeginUpdates();
                tape->EndUpdates();
                LayoutIfNeeded();
            });
        }
    } else {
        // A row already in place grows over 0.2 seconds, and the rows below move along with it.
        ui::Animator::Animate(0.2, 0, ui::AnimationCurve::kEaseOut, [this] { RefreshHeight(); });
    }
}

void TapeItemCell::RemoveSubitem(int64_t index) {
    // Here the count itself is out of range, unlike on insertion: with 3 labels the last valid
    // index is 2.
    if (index < 0 || index >= static_cast<int64_t>(exprView->Labels.size())) {
        BadIndex("removal", index);
        return;
    }
    exprView->Remove(index);
}

void TapeItemCell::UpdateSubitem(int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(exprView->Labels.size())) {
        BadIndex("update", index);
        return;
    }
    if (auto label = std::dynamic_pointer_cast<ExpressionLabelHist>(
            exprView->Labels[static_cast<size_t>(index)])) {
        label->Render();
        label->Setup();
        // Sizing comes after the new content is set, and before RefreshHeight, because the
        // measuring reads the label's frame.
        label->SizeToFit();
    }
    RefreshHeight();
}

// An empty update pair changes no rows but makes the table query the row heights again, which
// leads to SystemLayoutSizeFitting. Without a table it does nothing.
void TapeItemCell::RefreshHeight() {
    if (auto tape = tableView.lock()) {
        tape->BeginUpdates();
        tape->EndUpdates();
    }
}

void TapeItemCell::ApplySpacing() {
    // The size rule "TapeFont" replaces the "BasicFont" size from Build; the font's other traits
    // are kept by deriving from the current one.
    opLabel->SetFont(opLabel->Font().WithSize(Sizing::Get("TapeFont")));
    ContentView()->InvalidateIntrinsicContentSize();
    BSpacerHeightConstr->SetConstant(Sizing::Get("TapeItemViewSpacing"));
    if (auto super = Superview()) super->SetNeedsLayout();
    SetNeedsLayout();
}

// The window variant uses fixed margins of 10. Otherwise each side takes the laid-out width of the
// tape's spacer and falls back on its own constant: a left spacer of 24 and no right one, with the
// constant still 20, give {24, 20}.
std::pair<double, double> TapeItemCell::Margins() const {
    if (layout::Layout::Target()->Get(layout::LProp::kVarTape) == "window") return {10, 10};
    std::pair<double, double> margins{LSpacerWidthConstr->Constant(),
                                      RSpacerWidthConstr->Constant()};
    if (auto tape = layout::Layout::View<TapeView>(layout::ViewRef::kTapeView)) {
        if (auto l = tape->LSpacer.lock()) margins.first = l->LayoutFrame().Width();
        if (auto r = tape->RSpacer.lock()) margins.second = r->LayoutFrame().Width();
    }
    return margins;
}

// Labels are numbered by position, so the row "row3" names its labels "row3.0", "row3.1" and so
// on. An empty identifier clears theirs as well.
void TapeItemCell::SetRowIdentifier(const std::string& identifier) {
    SetAccessibilityIdentifier(identifier);
    for (size_t k = 0; k < exprView->Labels.size(); ++k)
        exprView->Labels[k]->SetAccessibilityIdentifier(
            identifier.empty() ? "" : identifier + "." + std::to_string(k));
}

void TapeItemCell::LayoutSubviews() {
    auto [left, right] = Margins();
    // Both widths are set before the base class lays out, so this same pass already uses them.
    LSpacerWidthConstr->SetConstant(left);
    RSpacerWidthConstr->SetConstant(right);
    ui::TableViewCell::LayoutSubviews();
    // Tokens come and go with the line.
    SetRowIdentifier(AccessibilityIdentifier());
}

gfx::Size TapeItemCell::SystemLayoutSizeFitting(gfx::Size target) {
    // What the constraints give (the line gap over the flow view, which spans from 50 points
    // to the right margin), computed from the flow itself: no solver pass per measured row.
    std::vector<gfx::Size> sizes;
    sizes.reserve(exprView->Labels.size());
    // The labels must have been sized before, as their current frames are the only input for the
    // line breaks.
    for (const auto& label : exprView->Labels) sizes.push_back(label->Frame().size);
    // A target width of 390, less 50 in front and a right margin of 20, leaves 320 for the flow.
    const double flowWidth = target.width - kFlowLeading - Margins().second;
    const ExpressionView::Flow flow = ExpressionView::FlowLayout(
        static_cast<float>(flowWidth), sizes, exprView->hSpacing, exprView->vSpacing);
    // Has to agree with the vertical constraints in Build: a gap of 6 over a flow 44 high gives
    // 50. A new vertical constraint there needs its counterpart here.
    return {target.width, BSpacerHeightConstr->Constant() + flow.contentHeight};
}

// Colours the operation symbol; the token labels are not touched here.
void TapeItemCell::ApplyThemeSelf(const std::string& theme) {
    ContentView()->SetBackgroundColor(ui::Color::Clear());
    opLabel->SetTextColor(controls::ThemeColor("AppTextHl", theme));
}

}  // namespace tape

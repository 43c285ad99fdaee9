/*
 * Sets up the tape's surroundings with layout guides: one at each side for the margins and one at
 * the bottom for the spacing. Build registers the bottom height under a name, and ApplyNewSizes
 * later finds it by that name and writes the value of the current size rule. Build needs a view
 * already owned by a shared pointer, because it subscribes weakly to size changes.
 */
#include "app/tape/TapeContainer.h"

#include <cmath>

#include "app/layout/Layout.h"
#include "app/layout/Sizing.h"
#include "platform/core/BindWeak.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace tape {

namespace {

// A full-height guide of the container. The screen builders make their spacers the same way;
// they sit above the tape, so the container cannot call them.
std::shared_ptr<ui::LayoutGuide> VSpacer(ui::View& container,
                                         std::vector<std::shared_ptr<ui::LayoutConstraint>>& out) {
    // The caller must still fix the guide's width and horizontal place, and activate the
    // constraints collected in out.
    auto guide = std::make_shared<ui::LayoutGuide>();
    guide->SetIdentifier("V spacer");
    container.AddLayoutGuide(guide);
    out.push_back(guide->TopAnchor().ConstraintEqualTo(container.TopAnchor()));
    out.push_back(guide->BottomAnchor().ConstraintEqualTo(container.BottomAnchor()));
    return guide;
}

}  // namespace

void TapeContainer::Build() {
    SetTranslatesAutoresizingMaskIntoConstraints(false);
    SetAccessibilityIdentifier("Tape container");
    SetClipsToBounds(false);
    SetBackgroundColor(ui::Color::Clear());

    std::vector<std::shared_ptr<ui::LayoutConstraint>> constraints;
    LGuide = VSpacer(*this, constraints);
    layout::Layout::AddEtalonedGuide(LGuide, layout::EtalonedGuide::Dimension::kWidth, 1.0F);
    RGuide = VSpacer(*this, constraints);
    layout::Layout::AddEtalonedGuide(RGuide, layout::EtalonedGuide::Dimension::kWidth, 1.0F);
    constraints.push_back(LGuide->LeadingAnchor().ConstraintEqualTo(LeadingAnchor()));
    constraints.push_back(RGuide->TrailingAnchor().ConstraintEqualTo(TrailingAnchor()));

    BGuide = std::make_shared<ui::LayoutGuide>();
    AddLayoutGuide(BGuide);
    constraints.push_back(BGuide->LeadingAnchor().ConstraintEqualTo(LeadingAnchor()));
    constraints.push_back(BGuide->TrailingAnchor().ConstraintEqualTo(TrailingAnchor()));
    constraints.push_back(BGuide->BottomAnchor().ConstraintEqualTo(BottomAnchor()));
    // The 1 is a starting value; ApplyNewSizes replaces it with the size rule's.
    auto height = BGuide->HeightAnchor().ConstraintEqualToConstant(1);
    layout::Layout::Register(height, "TapeBottomSpace");
    constraints.push_back(height);
    ui::LayoutConstraint::Activate(constraints);

    sizes_ = core::NotificationCenter::Default().Subscribe(
        "DisplaySizeChanged",
        core::BindWeak(std::static_pointer_cast<TapeContainer>(SharedFromThis()),
                       [](TapeContainer& c, const core::Notification&) { c.ApplyNewSizes(); }));
}

void TapeContainer::ApplyNewSizes() {
    if (auto height = layout::Layout::Named("TapeBottomSpace")) {
        height->SetConstant(layout::Sizing::Get("TapeItemViewBottomSpace"));
    }
    // This constraint is looked up by name and not created in Build, so it may be absent and is
    // then skipped.
    if (auto line = layout::Layout::Named("TapeOneLine")) line->SetConstant(OneLineHeight());
    SetNeedsLayout();
}

double TapeContainer::OneLineHeight() {
    // One line of labels sized to fit the tape's font; the row's spacing above it may go.
    return std::ceil(layout::Sizing::FontTape().LineHeight()) +
           layout::Sizing::Get("TapeItemViewBottomSpace");
}

// The theme name plays no part; without Color the background from Build stays.
void TapeContainer::ApplyThemeSelf(const std::string& /*theme*/) {
    if (Color) SetBackgroundColor(*Color);
}

}  // namespace tape

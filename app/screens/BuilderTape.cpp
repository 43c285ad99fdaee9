/*
 * Assembles the tape area as a row of left inset, tape view and right inset inside one container.
 * The insets are layout guides that normally have no width; a side tape widens one of them, and
 * the tape view gives up that space because its edges are pinned to the guides. The finished
 * container goes back to the caller, while the tape view is reached later through Layout.
 */
#include "app/screens/BuilderTape.h"

#include "app/layout/Builder.h"
#include "app/layout/ConstraintChain.h"
#include "app/layout/Layout.h"
#include "app/tape/TapeContainer.h"
#include "app/tape/TapeView.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace layout {

std::shared_ptr<tape::TapeContainer> BuilderTape::Build() {
    auto container = ui::View::Make<tape::TapeContainer>();
    container->SetTranslatesAutoresizingMaskIntoConstraints(false);
    container->Build();
    container->Color = ui::Color::Clear();
    auto tapeView = ui::View::Make<tape::TapeView>(container->RGuide, container->LGuide);
    tapeView->SetTranslatesAutoresizingMaskIntoConstraints(false);
    tapeView->SetAccessibilityIdentifier("tape");
    container->AddSubview(tapeView);

    auto left = std::make_shared<ui::LayoutGuide>();
    auto right = std::make_shared<ui::LayoutGuide>();
    container->AddLayoutGuide(left);
    container->AddLayoutGuide(right);
    auto leftWidth = left->WidthAnchor().ConstraintEqualToConstant(0);
    // Zero width is the fallback at priority 999, leaving room for the conditional 5% width below
    // to win. Without it, an inset would have no defined width whenever its condition is off.
    leftWidth->SetPriority(999);
    auto rightWidth = right->WidthAnchor().ConstraintEqualToConstant(0);
    rightWidth->SetPriority(999);
    // The tape's own edges belong to no layout group: no switch ever removes them.
    ui::LayoutConstraint::Activate({
        left->TopAnchor().ConstraintEqualTo(container->TopAnchor()),
        left->BottomAnchor().ConstraintEqualTo(container->BottomAnchor()),
        left->LeadingAnchor().ConstraintEqualTo(container->LeadingAnchor()),
        leftWidth,
        right->TopAnchor().ConstraintEqualTo(container->TopAnchor()),
        right->BottomAnchor().ConstraintEqualTo(container->BottomAnchor()),
        right->TrailingAnchor().ConstraintEqualTo(container->TrailingAnchor()),
        rightWidth,
        tapeView->TopAnchor().ConstraintEqualTo(container->TopAnchor()),
        tapeView->BottomAnchor().ConstraintEqualTo(container->BGuide->TopAnchor()),
        tapeView->LeadingAnchor().ConstraintEqualTo(left->TrailingAnchor()),
        tapeView->TrailingAnchor().ConstraintEqualTo(right->LeadingAnchor()),
    });
    // The inset goes on the side opposite the tape's position. For a tape on the right in a
    // container 400 wide, the left inset is 20, the right stays 0 and the tape view gets 380.
    ConstraintChain(left->WidthAnchor().ConstraintEqualTo(container->WidthAnchor(), 0.05, 0))
        .In(Builder::When({{LProp::kVarTape, "aside"}, {LProp::kPosTape, "right"}}));
    ConstraintChain(right->WidthAnchor().ConstraintEqualTo(container->WidthAnchor(), 0.05, 0))
        .In(Builder::When({{LProp::kVarTape, "aside"}, {LProp::kPosTape, "left"}}));
    Layout::SetView(ViewRef::kTapeView, tapeView);
    return container;
}

}  // namespace layout

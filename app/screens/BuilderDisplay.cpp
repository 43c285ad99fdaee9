/*
 * Builds the display with its two labels and drag grip, and the companion physics view that copies
 * its height. Build adds the subviews first, then lays guides along the display's edges and hangs
 * the labels between them, so a change of tape position only has to switch guide heights. The
 * grip's visibility follows the same condition through a handler. BuildPhysicsView needs the
 * finished display; the caller adds both views to a common parent and places them.
 */
#include "app/screens/BuilderDisplay.h"

#include "app/controls/DisplayView.h"
#include "app/controls/DoubleLineControl.h"
#include "app/controls/MemorizableLabel.h"
#include "app/layout/Builder.h"
#include "app/layout/ConstraintChain.h"
#include "app/layout/Layout.h"
#include "app/tape/PhysicsCtrlView.h"
#include "platform/ui/DynamicAnimator.h"
#include "platform/ui/Label.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace layout {

std::shared_ptr<controls::DisplayView> BuilderDisplay::Build() {
    using CC = ConstraintChain;
    auto display = ui::View::Make<controls::DisplayView>();
    display->SetTranslatesAutoresizingMaskIntoConstraints(false);
    display->SetAccessibilityIdentifier("display");
    auto number = ui::View::Make<controls::MemorizableLabel>();
    number->SetAccessibilityIdentifier("Display label");
    auto equals = ui::View::Make<ui::Label>();
    equals->SetAccessibilityIdentifier("Equals label");
    auto grip = ui::View::Make<controls::DoubleLineControl>();
    grip->SetAccessibilityIdentifier("display.grip");
    // The three pointers have different types, so they are cast to the common base to share one
    // loop. Leaving out this flag would let autoresizing constraints compete with the ones below.
    for (ui::View* v : {static_cast<ui::View*>(number.get()), static_cast<ui::View*>(equals.get()),
                        static_cast<ui::View*>(grip.get())}) {
        v->SetTranslatesAutoresizingMaskIntoConstraints(false);
    }
    display->AddSubview(number);
    display->AddSubview(equals);
    display->AddSubview(grip);

    const LG aside = Builder::When({{LProp::kVarTape, "aside"}});
    const LG aboveOrWindow =
        Builder::When({{LProp::kVarTape, "above"}, {LProp::kVarTape, "window"}});
    // The top and bottom guides total 13 in either arrangement: 6.5 and 6.5 beside the tape, 0 and
    // 13 otherwise. The band for the labels therefore keeps its height and only shifts, centred in
    // the first case and raised above the grip in the second. A display 84 high has a band of 71
    // in both.
    auto top = std::make_shared<ui::LayoutGuide>();
    display->AddLayoutGuide(top);
    CC(top->LeadingAnchor().ConstraintEqualTo(display->LeadingAnchor())).Always();
    CC(top->TrailingAnchor().ConstraintEqualTo(display->TrailingAnchor())).Always();
    CC(top->TopAnchor().ConstraintEqualTo(display->TopAnchor())).Always();
    CC(top->HeightAnchor().ConstraintEqualToConstant(6.5)).In(aside);
    CC(top->HeightAnchor().ConstraintEqualToConstant(0)).In(aboveOrWindow);
    auto bottom = std::make_shared<ui::LayoutGuide>();
    display->AddLayoutGuide(bottom);
    CC(bottom->LeadingAnchor().ConstraintEqualTo(display->LeadingAnchor())).Always();
    CC(bottom->TrailingAnchor().ConstraintEqualTo(display->TrailingAnchor())).Always();
    CC(bottom->BottomAnchor().ConstraintEqualTo(display->BottomAnchor())).Always();
    CC(bottom->HeightAnchor().ConstraintEqualToConstant(6.5)).In(aside);
    CC(bottom->HeightAnchor().ConstraintEqualToConstant(13)).In(aboveOrWindow);

    display->DisplayLabel = number;
    display->EqualsLabel = equals;
    display->DoubleLines = grip;

    auto leading = Builder::VSpacer(*display);
    Layout::AddEtalonedGuide(leading, EtalonedGuide::Dimension::kWidth, 1);
    auto trailing = Builder::VSpacer(*display);
    Layout::AddEtalonedGuide(trailing, EtalonedGuide::Dimension::kWidth, 1);
    CC(leading->LeadingAnchor().ConstraintEqualTo(display->LeadingAnchor())).Always();
    CC(trailing->TrailingAnchor().ConstraintEqualTo(display->TrailingAnchor())).Always();

    CC(equals->TopAnchor().ConstraintEqualTo(top->BottomAnchor())).Always();
    // The bottom edge is not quite required, because a display shorter than the 13 taken by the
    // guides would ask for a label of negative height. At 999 this edge gives way instead of
    // causing a conflict.
    CC(equals->BottomAnchor().ConstraintEqualTo(bottom->TopAnchor())).WithPriority(999).Always();
    // Horizontally the right side is fixed: the number's trailing edge and the width of 30 are
    // required, while both leading edges are at 999. In a very narrow display it is therefore the
    // left offsets that give in.
    CC(equals->LeadingAnchor().ConstraintEqualTo(leading->TrailingAnchor(), 4))
        .WithPriority(999)
        .Always();
    CC(equals->WidthAnchor().ConstraintEqualToConstant(30)).Always();
    // The number label reaches beyond its band, 10 above and 5 below, which gives tall digits more
    // room. With the tape above and a display 84 high, it runs from -10 to 76 and is 86 high, 10
    // of them above the display's own top.
    CC(number->TopAnchor().ConstraintEqualTo(top->BottomAnchor(), -10)).Always();
    CC(number->BottomAnchor().ConstraintEqualTo(bottom->TopAnchor(), 5)).WithPriority(999).Always();
    CC(number->TrailingAnchor().ConstraintEqualTo(trailing->LeadingAnchor())).Always();
    CC(number->LeadingAnchor().ConstraintEqualTo(equals->TrailingAnchor(), 10))
        .WithPriority(999)
        .Always();
    // The grip's height of 8 fits within the bottom guide of 13. Beside the tape that guide is
    // only 6.5, but there the handler below hides the grip.
    CC(grip->BottomAnchor().ConstraintEqualTo(display->BottomAnchor())).Always();
    CC(grip->WidthAnchor().ConstraintEqualToConstant(40)).Always();
    CC(grip->HeightAnchor().ConstraintEqualToConstant(8)).Always();
    CC(grip->CenterXAnchor().ConstraintEqualTo(display->CenterXAnchor())).Always();

    // The side tape has no grip to drag; a desktop-class platform shows none either.
    std::weak_ptr<controls::DoubleLineControl> weakGrip = grip;
    // The handler receives whether the aside condition holds. On leaving it the grip returns,
    // unless the target state's platform is "mac", which keeps it hidden in both cases. The weak
    // pointer keeps Layout from owning the grip through the handler.
    Layout::AddHandler(aside, [weakGrip](bool active) {
        auto g = weakGrip.lock();
        if (!g) return;
        g->SetHidden(active || Layout::Target()->Get(LProp::kPlatform) == "mac");
    });
    Layout::SetView(ViewRef::kDisplayView, display);
    return display;
}

std::shared_ptr<tape::PhysicsCtrlView> BuilderDisplay::BuildPhysicsView(
    controls::DisplayView& display) {
    auto physics = ui::View::Make<tape::PhysicsCtrlView>();
    physics->SetTranslatesAutoresizingMaskIntoConstraints(false);
    physics->SetAccessibilityIdentifier("display.physics");
    Layout::SetView(ViewRef::kPhysicsView, physics);
    // A constraint instead of a copied number, so the physics view follows each of the display's
    // height changes across layout states. BuilderContainer adds the leading and trailing edges.
    ConstraintChain(physics->HeightAnchor().ConstraintEqualTo(display.HeightAnchor())).Always();
    return physics;
}

}  // namespace layout

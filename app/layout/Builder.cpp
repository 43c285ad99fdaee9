/*
 * Makes spacer guides that span a view, and conditions that refine the open scope. The spacers'
 * edge constraints are only registered here, in the group without rules, and take effect once that
 * group is activated.
 */
#include "app/layout/Builder.h"

#include <set>

#include "app/layout/ConstraintChain.h"
#include "app/layout/LProp.h"
#include "platform/ui/View.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace layout {

std::shared_ptr<ui::LayoutGuide> Builder::VSpacer(ui::View& view) {
    auto g = std::make_shared<ui::LayoutGuide>();
    g->SetIdentifier("V spacer");
    // The guide joins the view first, since a constraint between the two can be activated only
    // when they share a view hierarchy.
    view.AddLayoutGuide(g);
    ConstraintChain(g->TopAnchor().ConstraintEqualTo(view.TopAnchor())).Always();
    ConstraintChain(g->BottomAnchor().ConstraintEqualTo(view.BottomAnchor())).Always();
    return g;
}

std::shared_ptr<ui::LayoutGuide> Builder::HSpacer(ui::View& view) {
    auto g = std::make_shared<ui::LayoutGuide>();
    g->SetIdentifier("H spacer");
    view.AddLayoutGuide(g);
    ConstraintChain(g->LeadingAnchor().ConstraintEqualTo(view.LeadingAnchor())).Always();
    ConstraintChain(g->TrailingAnchor().ConstraintEqualTo(view.TrailingAnchor())).Always();
    return g;
}

LG Builder::When(std::initializer_list<std::pair<LProp, const char*>> values) {
    LG c = LG::Create(false);
    std::set<LProp> named;
    // With {varTape aside} in scope, listing "above" and then "window" gives {above, window}: the
    // first mention empties the inherited set, the second only adds. Unlisted properties keep the
    // scope's rules.
    for (const auto& [prop, value] : values) {
        // The listed values replace what the scope allowed for that property.
        if (named.insert(prop).second && c.GetRules().count(prop))
            c.RemoveAll(prop, AllowedValues(prop));
        c.Add(prop, value);
    }
    return c;
}

}  // namespace layout

/*
 * Assembles the calculator's main container from pieces made by the sibling builders and gives
 * Layout a set of constraints for each combination of tape position, device size, science keys,
 * scribble pad, drag state and control box state. Build creates the pieces, puts them all in one
 * container, and then registers the constraints shared by both tape arrangements, with
 * ConstrainTapeAbove and ConstrainTapeAside adding their own. Conditions nest: what is registered
 * within a Scope also depends on that scope. The tape has to be built before ConstrainTapeAside
 * runs, because that method looks up the tape's table in Layout.
 */
#include "app/screens/BuilderContainer.h"

#include "app/controls/ControlBoxView.h"
#include "app/controls/DisplayView.h"
#include "app/controls/KeyboardView.h"
#include "app/layout/Builder.h"
#include "app/layout/ConstraintChain.h"
#include "app/layout/Layout.h"
#include "app/screens/BuilderControlBox.h"
#include "app/screens/BuilderDisplay.h"
#include "app/screens/BuilderKeyboard.h"
#include "app/screens/BuilderTape.h"
#include "app/tape/PhysicsCtrlView.h"
#include "app/tape/TapeContainer.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace layout {

namespace {

using CC = ConstraintChain;
using W = Builder;

// The control box's keypad grid: its bottom rests on the container when the box is open.
ui::View& BoxGrid(ui::View& box) {
    // The cast relies on the box coming from BuilderControlBox::Build. That builder pins the grid
    // to all four edges of the box, so the fallback to the box itself yields the same bottom edge
    // when the weak reference has expired.
    auto grid = static_cast<controls::ControlBoxView&>(box).Keyboard.lock();
    return grid ? static_cast<ui::View&>(*grid) : box;
}

}  // namespace

// An anchor constraint can only be active between views with a common ancestor, so the returned
// container has to join r's hierarchy before the kCboxState sets below, which refer to r, are
// switched on.
std::shared_ptr<ui::View> BuilderContainer::Build(ui::View& r) {
    auto c = ui::View::Make<ui::View>();
    c->SetTranslatesAutoresizingMaskIntoConstraints(false);
    c->SetBackgroundColor(ui::Color::Clear());
    c->SetAccessibilityIdentifier("Main app Container");
    Layout::SetView(ViewRef::kMainContainer, c);

    auto t = BuilderTape::Build();
    auto d = BuilderDisplay::Build();
    auto k = BuilderKeyboard::BuildFrame();
    auto b = BuilderControlBox::Build();
    // The physics view takes its height from the display, so the display is built first. Its sides
    // are pinned to the container below; no constraint in this function sets its vertical
    // position.
    auto p = BuilderDisplay::BuildPhysicsView(*d);
    c->AddSubview(t);
    c->AddSubview(d);
    c->AddSubview(k);
    c->AddSubview(b);
    c->AddSubview(p);
    // The physics view lies behind its siblings, while the tape is drawn over whatever overlaps
    // it, such as a keyboard or box that is moving.
    c->SendSubviewToBack(p.get());
    c->BringSubviewToFront(t.get());

    CC(p->LeadingAnchor().ConstraintEqualTo(c->LeadingAnchor())).Always();
    CC(p->TrailingAnchor().ConstraintEqualTo(c->TrailingAnchor())).Always();

    // An unseen strip along the container's top that measures a tape height in proportion to the
    // container. The ratio is written from the container's side: height = guide * 375/38, so a
    // container 750 high gives a guide 76 high.
    auto g = std::make_shared<ui::LayoutGuide>();
    g->SetIdentifier("tape height guide");
    c->AddLayoutGuide(g);
    CC(g->TopAnchor().ConstraintEqualTo(c->TopAnchor())).Always();
    CC(g->LeadingAnchor().ConstraintEqualTo(c->LeadingAnchor())).Always();
    CC(g->TrailingAnchor().ConstraintEqualTo(c->TrailingAnchor())).Always();
    CC(c->HeightAnchor().ConstraintEqualTo(g->HeightAnchor(), 375.0 / 38, 0)).Always();
    Layout::SetTapeHeightGuide(g);

    // Only this combination fixes the tape's height through the guide; the other tape-above states
    // derive it from the display and the keyboard. In a container 375 high the tape gets 38 and
    // the display 52 (its ratio is in ConstrainTapeAbove), which leaves 285 for the keyboard while
    // the box is closed.
    CC(d->TopAnchor().ConstraintEqualTo(g->BottomAnchor()))
        .In(W::When({{LProp::kSize, "iphone"},
                     {LProp::kVarTape, "above"},
                     {LProp::kVarCalc, "withScience"},
                     {LProp::kDragState, "displayAtNormal"}}));

    // Both sets are registered whatever the current state is. Their kVarTape conditions exclude
    // each other, so the contradictory positions they describe are not active together.
    ConstrainTapeAbove(*c, *t, *d, *k, *b);
    ConstrainTapeAside(*c, *t, *d, *k, *b);

    CC(k->BottomAnchor().ConstraintEqualTo(c->BottomAnchor()))
        .Named("kbdframe_bottom_pos")
        .In(W::When({{LProp::kDragState, "displayAtNormal"}}));
    // During a drag the display's offset from the container's top is held by this constraint.
    // Priority 750 lets it yield to required constraints, yet it still beats the keyboard frame's
    // fallback height of 700, so the keyboard gives way to the display.
    CC(d->TopAnchor().ConstraintEqualTo(c->TopAnchor()))
        .WithPriority(750)
        .Named("display_direct_control")
        .In(W::When({{LProp::kDragState, "displayDragged"}}));
    // With the box open, the display comes to rest directly on top of it. With the box closed, the
    // box starts at r's bottom, so the display's lower edge ends up there too.
    CC(b->TopAnchor().ConstraintEqualTo(d->BottomAnchor()))
        .In(W::When({{LProp::kDragState, "displayAtBottom"}}));

    // The two kCboxState sets trade places between keyboard and box: the closed set puts the
    // keyboard under the display and the box below r, and the open set does the reverse.
    Layout::AddAll(W::When({{LProp::kCboxState, "closed"}}),
                   {k->TopAnchor().ConstraintEqualTo(d->BottomAnchor()),
                    b->TopAnchor().ConstraintEqualTo(r.BottomAnchor())});
    // Created apart from the list below because it needs a name for later lookup, and AddAll takes
    // plain constraints without one.
    auto boxBottom = BoxGrid(*b).BottomAnchor().ConstraintEqualTo(c->BottomAnchor());
    Layout::Register(boxBottom, "cbox_bottom_pos");
    Layout::AddAll(W::When({{LProp::kCboxState, "open"}}),
                   {k->TopAnchor().ConstraintEqualTo(r.BottomAnchor()), boxBottom});
    return c;
}

// Here the widths follow the container, so most heights come from aspect ratios. The display and
// keyboard are sized from the bottom up, and the tape takes what is left above them.
void BuilderContainer::ConstrainTapeAbove(ui::View& c, ui::View& t, ui::View& d, ui::View& k,
                                          ui::View& b) {
    // The tape has one position at a time, so two pairs with the same property act as
    // alternatives: this scope holds for either value.
    W::When({{LProp::kVarTape, "above"}, {LProp::kVarTape, "window"}}).Scope([&] {
        // The box spans the container, so its width sets its height: 375 wide gives 74 high. With
        // science keys at tablet size and the pad closed it is flatter, as 750 wide gives 90
        // instead of 148.
        CC(b.WidthAnchor().ConstraintEqualTo(b.HeightAnchor(), 375.0 / 74, 0))
            .In(W::When({{LProp::kVarCalc, "noScience"}}));
        W::When({{LProp::kSize, "ipad"}, {LProp::kVarCalc, "withScience"}}).Scope([&] {
            CC(b.WidthAnchor().ConstraintEqualTo(b.HeightAnchor(), 25.0 / 3, 0))
                .In(W::When({{LProp::kScribblePad, "closed"}}));
            CC(b.WidthAnchor().ConstraintEqualTo(b.HeightAnchor(), 375.0 / 74, 0))
                .In(W::When({{LProp::kScribblePad, "open"}}));
        });
        CC(b.HeightAnchor().ConstraintEqualTo(c.HeightAnchor(), 23.0 / 125, 0))
            .In(W::When({{LProp::kSize, "iphone"}, {LProp::kVarCalc, "withScience"}}));
        CC(d.LeadingAnchor().ConstraintEqualTo(c.LeadingAnchor())).InScope();
        CC(d.TrailingAnchor().ConstraintEqualTo(c.TrailingAnchor())).InScope();
        // Priority 999 is just below required: the aspect ratio holds in ordinary sizes (375 wide
        // gives 84 high) but gives in, without a conflict, where required constraints leave no
        // room for it.
        CC(d.WidthAnchor().ConstraintEqualTo(d.HeightAnchor(), 125.0 / 28, 0))
            .WithPriority(999)
            .In(W::When({{LProp::kSize, "iphone"}, {LProp::kVarCalc, "noScience"}}));
        CC(d.WidthAnchor().ConstraintEqualTo(d.HeightAnchor(), 219.0 / 49, 0))
            .WithPriority(999)
            .In(W::When({{LProp::kSize, "ipad"}, {LProp::kVarCalc, "noScience"}}));
        W::When({{LProp::kSize, "ipad"}, {LProp::kVarCalc, "withScience"}}).Scope([&] {
            CC(d.WidthAnchor().ConstraintEqualTo(d.HeightAnchor(), 230.0 / 29, 0))
                .In(W::When({{LProp::kScribblePad, "closed"}}));
            // Taken from the container's width, which equals the display's here: 690 wide gives
            // 154 high.
            CC(d.HeightAnchor().ConstraintEqualTo(c.WidthAnchor(), 77.0 / 345, 0))
                .In(W::When({{LProp::kScribblePad, "open"}}));
        });
        CC(d.HeightAnchor().ConstraintEqualTo(c.HeightAnchor(), 52.0 / 375, 0))
            .In(W::When({{LProp::kSize, "iphone"}, {LProp::kVarCalc, "withScience"}}));
        // The tape has no height of its own in this list. It stretches from the container's top to
        // the display's top, so whatever moves or resizes the display resizes the tape.
        for (auto con : {t.LeadingAnchor().ConstraintEqualTo(c.LeadingAnchor()),
                         t.TrailingAnchor().ConstraintEqualTo(c.TrailingAnchor()),
                         t.TopAnchor().ConstraintEqualTo(c.TopAnchor()),
                         t.BottomAnchor().ConstraintEqualTo(d.TopAnchor()),
                         k.LeadingAnchor().ConstraintEqualTo(c.LeadingAnchor()),
                         k.TrailingAnchor().ConstraintEqualTo(c.TrailingAnchor())})
            CC(con).InScope();
        // The keyboard wants its aspect ratio at 990, and the required caps overrule it in a short
        // container. At 800 by 1200 the ratio asks for about 1155, but the cap of 276/365 allows
        // only about 907, and the rest stays for display and tape. With the pad open the cap is
        // slightly lower.
        W::When({{LProp::kPlatform, "phone"}}).Scope([&] {
            CC(k.HeightAnchor().ConstraintEqualTo(k.WidthAnchor(), 166.0 / 115, 0))
                .WithPriority(990)
                .In(W::When({{LProp::kSize, "ipad"}, {LProp::kVarCalc, "noScience"}}));
            CC(k.HeightAnchor().ConstraintLessThanOrEqualTo(c.HeightAnchor(), 276.0 / 365, 0))
                .In(W::When({{LProp::kSize, "ipad"},
                             {LProp::kVarCalc, "noScience"},
                             {LProp::kScribblePad, "closed"}}));
            CC(k.HeightAnchor().ConstraintLessThanOrEqualTo(c.HeightAnchor(), 271.0 / 365, 0))
                .In(W::When({{LProp::kSize, "ipad"},
                             {LProp::kVarCalc, "noScience"},
                             {LProp::kScribblePad, "open"}}));
        });
        CC(k.HeightAnchor().ConstraintEqualTo(k.WidthAnchor(), 508.0 / 375, 0))
            .WithPriority(999)
            .In(W::When({{LProp::kSize, "iphone"}, {LProp::kVarCalc, "noScience"}}));
        W::When({{LProp::kSize, "ipad"}, {LProp::kVarCalc, "withScience"}}).Scope([&] {
            CC(k.HeightAnchor().ConstraintEqualTo(k.WidthAnchor(), 0.5, 0))
                .In(W::When({{LProp::kScribblePad, "closed"}}));
            auto open = W::When({{LProp::kScribblePad, "open"}});
            // Two stacked keypads make a tall frame, so the cap often decides. In a container 690
            // by 1460 the ratio asks for 1478 and the cap gives 1170; with the display at 154 that
            // leaves 136 for the tape.
            CC(k.WidthAnchor().ConstraintEqualTo(k.HeightAnchor(), 345.0 / 739, 0))
                .WithPriority(990)
                .In(open);
            CC(k.HeightAnchor().ConstraintLessThanOrEqualTo(c.HeightAnchor(), 117.0 / 146, 0))
                .In(open);
            // A short window takes the keypad's height, not the expression line above the display.
            CC(t.HeightAnchor().ConstraintGreaterThanOrEqualToConstant(
                   tape::TapeContainer::OneLineHeight()))
                .Named("TapeOneLine")
                .In(open);
        });
        // The weakest height for the keyboard: it counts only where neither an aspect ratio nor
        // the required edge constraints settle the height.
        CC(k.HeightAnchor().ConstraintEqualToConstant(10))
            .WithPriority(700)
            .Named("kbdframe_fixedheight")
            .InScope();
        CC(b.LeadingAnchor().ConstraintEqualTo(c.LeadingAnchor())).InScope();
        CC(b.TrailingAnchor().ConstraintEqualTo(c.TrailingAnchor())).InScope();
    });
}

// The container is split into halves, with tape and box in one and display and keyboard in the
// other. Unlike the arrangement above, the keyboard takes its horizontal edges from the display,
// so placing the display on a side moves both.
void BuilderContainer::ConstrainTapeAside(ui::View& c, ui::View& t, ui::View& d, ui::View& k,
                                          ui::View& b) {
    W::When({{LProp::kVarTape, "aside"}}).Scope([&] {
        auto table = Layout::View(ViewRef::kTapeView);
        // The value 100 is a starting point. BuilderKeyboard::OnKeyOneLayouted finds this
        // constraint by name and sets it to the height below the "1" key, so the box lines up with
        // the bottom key row. Renaming it breaks that link.
        CC(b.HeightAnchor().ConstraintEqualToConstant(100)).Named("cbox_height").InScope();
        // The box follows the table's sides, not the tape container's. Without a registered table
        // it gets no horizontal constraints from this scope.
        if (table) {
            CC(b.LeadingAnchor().ConstraintEqualTo(table->LeadingAnchor())).InScope();
            CC(b.TrailingAnchor().ConstraintEqualTo(table->TrailingAnchor())).InScope();
        }
        CC(b.BottomAnchor().ConstraintEqualTo(c.BottomAnchor())).InScope();
        CC(t.BottomAnchor().ConstraintEqualTo(b.TopAnchor()))
            .In(LG::Create(false).AllExcept(LProp::kPlatform, {"mac"}));
        CC(t.WidthAnchor().ConstraintEqualTo(c.WidthAnchor(), 0.5, 0)).InScope();
        CC(t.TopAnchor().ConstraintEqualTo(c.TopAnchor())).InScope();
        CC(t.LeadingAnchor().ConstraintEqualTo(c.LeadingAnchor()))
            .In(W::When({{LProp::kPosTape, "left"}}));
        CC(t.TrailingAnchor().ConstraintEqualTo(c.TrailingAnchor()))
            .In(W::When({{LProp::kPosTape, "right"}}));
        CC(k.BottomAnchor().ConstraintEqualTo(c.BottomAnchor())).InScope();
        CC(k.LeadingAnchor().ConstraintEqualTo(d.LeadingAnchor())).InScope();
        CC(k.TrailingAnchor().ConstraintEqualTo(d.TrailingAnchor())).InScope();
        CC(k.TopAnchor().ConstraintEqualTo(d.BottomAnchor()))
            .In(W::When({{LProp::kSize, "iphone"}}));
        // Get() hands over the constraint with its priority set, leaving registration to AddAll.
        // In a container 1000 by 730 the keyboard is 500 wide and its ratio asks for about 722,
        // but the cap of 617/730 holds it at 617, leaving room for a display about 112 high.
        W::When({{LProp::kPlatform, "phone"}}).Scope([&] {
            Layout::AddAll(
                W::When({{LProp::kSize, "ipad"}, {LProp::kVarCalc, "noScience"}}),
                {ConstraintChain(
                     k.WidthAnchor().ConstraintEqualTo(k.HeightAnchor(), 115.0 / 166, 0))
                     .WithPriority(990)
                     .Get(),
                 k.HeightAnchor().ConstraintLessThanOrEqualTo(c.HeightAnchor(), 617.0 / 730, 0)});
            Layout::AddAll(
                W::When({{LProp::kSize, "ipad"}, {LProp::kVarCalc, "withScience"}}),
                {ConstraintChain(
                     k.WidthAnchor().ConstraintEqualTo(k.HeightAnchor(), 345.0 / 739, 0))
                     .WithPriority(990)
                     .Get(),
                 k.HeightAnchor().ConstraintLessThanOrEqualTo(c.HeightAnchor(), 617.0 / 730, 0)});
        });
        // In a short wide window the keypad gives up height before the display leaves the top.
        Layout::AddAll(W::When({{LProp::kSize, "ipad"}}),
                       {d.HeightAnchor().ConstraintEqualTo(c.WidthAnchor(), 77.0 / 690, 0),
                        d.BottomAnchor().ConstraintEqualTo(k.TopAnchor()),
                        d.TopAnchor().ConstraintGreaterThanOrEqualTo(c.TopAnchor())});
        // The display takes the half that the tape leaves free; the keyboard comes along through
        // its own edges.
        Layout::AddAll(W::When({{LProp::kPosTape, "left"}}),
                       {d.LeadingAnchor().ConstraintEqualTo(t.TrailingAnchor()),
                        d.TrailingAnchor().ConstraintEqualTo(c.TrailingAnchor())});
        Layout::AddAll(W::When({{LProp::kPosTape, "right"}}),
                       {d.TrailingAnchor().ConstraintEqualTo(t.LeadingAnchor()),
                        d.LeadingAnchor().ConstraintEqualTo(c.LeadingAnchor())});
        // At phone size the display is fixed to the top with a share of the height, 54 in a
        // container 375 high, and the keyboard fills the remaining 321 down to the bottom.
        Layout::AddAll(W::When({{LProp::kSize, "iphone"}}),
                       {d.TopAnchor().ConstraintEqualTo(c.TopAnchor()),
                        d.HeightAnchor().ConstraintEqualTo(c.HeightAnchor(), 18.0 / 125, 0)});
    });
}

}  // namespace layout

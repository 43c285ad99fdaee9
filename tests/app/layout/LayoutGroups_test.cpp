/*
 * Tests how constraints registered under conditions switch as the target state changes. A fixture
 * builds a container with a display, files their constraints in groups and keeps handles to them.
 * The tests then set properties on the target, call Layout::Apply() or SetProp, and check which
 * constraints are active. Switching and solving are separate steps, so frames are compared only
 * after the host has run a turn. The last two tests cover registration itself and guides whose
 * length follows a reference length.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/layout/ConstraintChain.h"
#include "app/layout/Layout.h"
#include "app/layout/LayoutMachine.h"
#include "app/layout/Sizing.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "tests/app/layout/LayoutTestSupport.h"

namespace {

using layout::ConstraintChain;
using layout::Layout;
using layout::LG;
using layout::LProp;
using layout::testing::AddView;
using P = layout::LProp;
using Constraint = std::shared_ptr<ui::LayoutConstraint>;

// The calls here pass one pair each, so the result accepts one value of one property. Groups are
// found by their condition, so a second call with the same pair leads to the group the first one
// registered.
LG When(std::initializer_list<std::pair<P, const char*>> values) {
    LG c = LG::Create(true);
    for (const auto& [p, v] : values) c.Add(p, v);
    return c;
}

// A main container placed as the main screen places it: pinned to the safe area at phone size;
// at tablet size "maincont_width" wide, centred, or against the centre line on either side while
// the pad is open. A display inside it follows the three drag states.
class LayoutGroups : public ::testing::Test {
  protected:
    LayoutGroups() : host(Options()) {
        vc = std::make_shared<ui::ViewController>();
        host.SetRootViewController(vc);
        root = vc->GetView();
        container = AddView(root);
        display = AddView(container);
        auto& safe = root->SafeAreaLayoutGuide();

        // Scope makes this condition the current one while the lambda runs. AddAllInScope
        // therefore files both constraints under size iphone without being given the condition.
        LG::Create(false).With(P::kSize, "iphone").Scope([&] {
            phone = {container->LeadingAnchor().ConstraintEqualTo(safe.LeadingAnchor()),
                     container->TrailingAnchor().ConstraintEqualTo(safe.TrailingAnchor())};
            Layout::AddAllInScope(phone);
        });
        // Each placement below extends its own copy of this condition, so all of them also ask for
        // ipad. With an iphone target none can match, whatever the pad properties say.
        LG tablet = When({{P::kSize, "ipad"}});
        width = ConstraintChain(container->WidthAnchor().ConstraintEqualToConstant(100))
                    .Named("maincont_width")
                    .In(tablet);
        centred =
            ConstraintChain(container->CenterXAnchor().ConstraintEqualTo(root->CenterXAnchor()))
                .In(LG(tablet).With(P::kScribblePad, "closed"));
        padRight =
            ConstraintChain(container->TrailingAnchor().ConstraintEqualTo(root->CenterXAnchor()))
                .In(LG(tablet).With(P::kScribblePad, "open").With(P::kScribblePadPos, "right"));
        padLeft =
            ConstraintChain(container->LeadingAnchor().ConstraintEqualTo(root->CenterXAnchor()))
                .In(LG(tablet).With(P::kScribblePad, "open").With(P::kScribblePadPos, "left"));
        // These fix the container's height and the display's left edge, width and height. The
        // display's vertical place comes from a drag state group, so it is settled only once one
        // of those matches.
        vertical = {container->TopAnchor().ConstraintEqualTo(safe.TopAnchor()),
                    container->BottomAnchor().ConstraintEqualTo(safe.BottomAnchor()),
                    display->LeadingAnchor().ConstraintEqualTo(container->LeadingAnchor()),
                    display->WidthAnchor().ConstraintEqualTo(container->WidthAnchor()),
                    display->HeightAnchor().ConstraintEqualToConstant(100)};
        Layout::AddAll(LG::Create(true), vertical);
        atNormal = ConstraintChain(display->TopAnchor().ConstraintEqualTo(container->TopAnchor()))
                       .In(When({{P::kDragState, "displayAtNormal"}}));
        atBottom =
            ConstraintChain(display->BottomAnchor().ConstraintEqualTo(container->BottomAnchor()))
                .In(When({{P::kDragState, "displayAtBottom"}}));
        // Ties the same two anchors as atNormal, but 40 points apart. With both active the top
        // edge would have to be at 0 and at 40 at once, so one group has to leave before the other
        // comes in.
        dragged =
            ConstraintChain(display->TopAnchor().ConstraintEqualTo(container->TopAnchor(), 40))
                .Named("display_direct_control")
                .In(When({{P::kDragState, "displayDragged"}}));
    }

    // The insets are top 20, left 10, bottom 0 and right 10. In the 1000 × 800 window the safe
    // area runs from x 10 to 990 and from y 20 to 800, so it is 980 × 780.
    static host::HostOptions Options() {
        auto o = host::HostOptions::Sized({1000, 800});
        o.safeArea = {20, 10, 0, 10};
        return o;
    }
    void SetTarget(const char* size, const char* pad, const char* padPos, const char* drag) {
        auto& t = *Layout::Target();
        t.Set(P::kSize, size);
        t.Set(P::kScribblePad, pad);
        t.Set(P::kScribblePadPos, padPos);
        t.Set(P::kDragState, drag);
    }
    // Apply only switches the groups; the turn lets the host solve the new set, so frames are read
    // after both.
    void ApplyAndLayOut() {
        Layout::Apply();
        host.RunTurn();
    }
    std::vector<bool> Active(const std::vector<Constraint>& cs) {
        std::vector<bool> on;
        for (const auto& c : cs) on.push_back(c->IsActive());
        return on;
    }

    // Declared first, so it is built before the host, the views and the constraints and destroyed
    // after them.
    layout::LayoutMachine machine;
    host::HeadlessHost host;
    std::shared_ptr<ui::ViewController> vc;
    std::shared_ptr<ui::View> root, container, display;
    std::vector<Constraint> phone, vertical;
    Constraint width, centred, padRight, padLeft, atNormal, atBottom, dragged;
};

TEST_F(LayoutGroups, NothingIsActiveUntilActivatedAndBaseIsOnlyTheAlwaysOnGroup) {
    std::vector<Constraint> all = {width, centred, padRight, padLeft, atNormal, atBottom, dragged};
    all.insert(all.end(), phone.begin(), phone.end());
    for (const auto& c : all) EXPECT_FALSE(c->IsActive());
    for (const auto& c : vertical) EXPECT_FALSE(c->IsActive());
    // The target has not been applied yet, so only the group without conditions comes on.
    Layout::ActivateBase();
    for (const auto& c : all) EXPECT_FALSE(c->IsActive());
    for (const auto& c : vertical) EXPECT_TRUE(c->IsActive());
    EXPECT_EQ(Layout::Named("maincont_width"), width);
}

TEST_F(LayoutGroups, EachTargetSwitchesItsPlacementAndSolves) {
    Layout::ActivateBase();
    width->SetConstant(460);
    struct Case {
        const char* size;
        const char* pad;
        const char* padPos;
        gfx::Rect container;
        std::vector<bool> active;  // width, centred, padRight, padLeft, phone leading
    };
    // The centre line is at 1000 / 2 = 500. Centred, the container starts at 500 - 460 / 2 = 270.
    // With the pad on the right its trailing edge is at 500, so it starts at 40; with the pad on
    // the left it starts at 500. The last case goes back to the phone with the pad still open, and
    // the pad groups must stay off there.
    const std::vector<Case> cases = {
        {"iphone", "closed", "right", {10, 20, 980, 780}, {false, false, false, false, true}},
        {"ipad", "closed", "right", {270, 20, 460, 780}, {true, true, false, false, false}},
        {"ipad", "open", "right", {40, 20, 460, 780}, {true, false, true, false, false}},
        {"ipad", "open", "left", {500, 20, 460, 780}, {true, false, false, true, false}},
        {"iphone", "open", "left", {10, 20, 980, 780}, {false, false, false, false, true}},
    };
    // The cases run in order on one screen, so each also tests the switch away from the state
    // before it.
    for (const Case& c : cases) {
        SetTarget(c.size, c.pad, c.padPos, "displayAtNormal");
        ApplyAndLayOut();
        EXPECT_EQ(container->Frame(), c.container) << c.size << " " << c.pad << " " << c.padPos;
        EXPECT_EQ(Active({width, centred, padRight, padLeft, phone[0]}), c.active)
            << c.size << " " << c.pad << " " << c.padPos;
    }
}

TEST_F(LayoutGroups, DragStatesSwitchOffBeforeOnWithHandlersAfterTheirConstraints) {
    std::vector<std::string> log;
    auto record = [&](const char* name, Constraint c) {
        return [&log, name, c](bool on) {
            log.push_back(std::string(name) + (on ? "+" : "-") + (c->IsActive() ? "A" : "I"));
        };
    };
    Layout::AddHandler(When({{P::kDragState, "displayAtNormal"}}), record("normal1", atNormal));
    Layout::AddHandler(When({{P::kDragState, "displayAtNormal"}}), record("normal2", atNormal));
    Layout::AddHandler(When({{P::kDragState, "displayDragged"}}), record("dragged", dragged));
    Layout::ActivateBase();
    SetTarget("iphone", "closed", "right", "displayAtNormal");
    ApplyAndLayOut();
    EXPECT_EQ(log, (std::vector<std::string>{"normal1+A", "normal2+A"}));
    EXPECT_EQ(display->Frame().Y(), 0);  // in the container

    log.clear();
    // With true as the third argument the new value is applied at once; the turn is needed only
    // for the solved frame.
    Layout::SetProp(P::kDragState, "displayDragged", true);
    host.RunTurn();
    EXPECT_EQ(log, (std::vector<std::string>{"normal1-I", "normal2-I", "dragged+A"}));
    EXPECT_EQ(display->Frame().Y(), 40);

    // Nothing changed: nothing switches, no handler runs.
    log.clear();
    Layout::Apply();
    EXPECT_TRUE(log.empty());

    Layout::SetProp(P::kDragState, "displayAtBottom", true);
    host.RunTurn();
    EXPECT_EQ(Active({atNormal, atBottom, dragged}), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(display->Frame().MaxY(), 780);
}

TEST_F(LayoutGroups, LateConstraintWaitsForTheGroupsNextActivation) {
    Layout::ActivateBase();
    SetTarget("ipad", "closed", "right", "displayAtNormal");
    Layout::Apply();
    auto late = container->HeightAnchor().ConstraintGreaterThanOrEqualToConstant(10);
    // The ipad group is already on, and adding to it does not activate the newcomer. The next
    // Apply sees the same matching groups and switches nothing, so the constraint has to wait
    // until the size leaves ipad and comes back.
    Layout::Add(When({{P::kSize, "ipad"}}), late);
    Layout::Apply();
    EXPECT_FALSE(late->IsActive());
    Layout::SetProp(P::kSize, "iphone", true);
    EXPECT_FALSE(late->IsActive());
    Layout::SetProp(P::kSize, "ipad", true);
    EXPECT_TRUE(late->IsActive());
}

TEST_F(LayoutGroups, ConstraintInTwoGroupsStaysOnWhileEitherHoldsIt) {
    auto shared = display->HeightAnchor().ConstraintLessThanOrEqualToConstant(300);
    LG tapeAbove = When({{P::kVarTape, "above"}});
    LG science = When({{P::kVarCalc, "withScience"}});
    Layout::Add(tapeAbove, shared);
    Layout::Add(science, shared);
    auto& t = *Layout::Target();
    t.Set(P::kVarTape, "above");
    t.Set(P::kVarCalc, "withScience");
    Layout::Apply();
    EXPECT_TRUE(shared->IsActive());
    t.Set(P::kVarTape, "aside");  // one group goes, the other still holds it
    Layout::Apply();
    EXPECT_TRUE(shared->IsActive());
    t.Set(P::kVarCalc, "noScience");
    Layout::Apply();
    EXPECT_FALSE(shared->IsActive());
    // Both groups return in a single Apply, so the constraint is asked for twice and must simply
    // end up on.
    t.Set(P::kVarCalc, "withScience");
    t.Set(P::kVarTape, "above");
    Layout::Apply();
    EXPECT_TRUE(shared->IsActive());
}

TEST_F(LayoutGroups, RegistrationDetails) {
    // Always inside a scope still registers in the always-on group.
    auto always = container->HeightAnchor().ConstraintGreaterThanOrEqualToConstant(1);
    LG::Create(false).With(P::kSize, "ipad").Scope([&] { ConstraintChain(always).Always(); });
    EXPECT_EQ(Layout::FindGroup(LG::Create(true))->Constraints().back(), always);

    // AddConstraints appends to an existing group only.
    LG nowhere = When({{P::kCboxState, "open"}});
    nowhere.AddConstraints({always});
    EXPECT_EQ(Layout::FindGroup(nowhere), nullptr);
    When({{P::kSize, "ipad"}}).AddConstraints({always});
    EXPECT_EQ(Layout::FindGroup(When({{P::kSize, "ipad"}}))->Constraints().back(), always);

    // A second registration under a name replaces the first.
    ConstraintChain(always).Named("cbox_height");
    ConstraintChain(width).Named("cbox_height").WithPriority(999);
    EXPECT_EQ(Layout::Named("cbox_height"), width);
    EXPECT_EQ(width->Priority(), 999);
    EXPECT_EQ(Layout::Named("nothing"), nullptr);

    // Groups come back in the order they were first registered.
    auto& t = *Layout::Target();
    // These values leave out the iphone group, both open-pad groups and two of the drag states.
    // The always-on group has the empty key and comes third because the fixture registered it
    // after the tablet groups; sorting by key would put it first.
    t.Set(P::kSize, "ipad");
    t.Set(P::kScribblePad, "closed");
    t.Set(P::kDragState, "displayAtNormal");
    std::vector<std::string> keys;
    for (const LG& c : Layout::MatchingGroups(*Layout::Target())) keys.push_back(c.Key());
    EXPECT_EQ(keys, (std::vector<std::string>{"&size:ipad,", "&closed:closed,&size:ipad,", "",
                                              "&dragState:displayAtNormal,"}));
}

TEST_F(LayoutGroups, EtalonedGuidesFollowTheReferenceLength) {
    auto guide = std::make_shared<ui::LayoutGuide>();
    container->AddLayoutGuide(guide);
    // The guide's constraint is active as soon as it is added, without a group or an Apply. Until
    // a reference length is given, its constant is the multiple itself, here 2.
    Layout::AddEtalonedGuide(guide, layout::EtalonedGuide::Dimension::kWidth, 2);
    auto& eg = Layout::EtalonedGuides().back();
    EXPECT_TRUE(eg.Constr()->IsActive());
    EXPECT_EQ(eg.Constr()->Constant(), 2.0);
    host.RunTurn();
    EXPECT_EQ(guide->LayoutFrame().Width(), 2.0);

    struct Case {
        std::vector<std::pair<P, const char*>> target;
        float factor;
    };
    // The constant is reference length × factor × multiple. For noScience, above and ipad that is
    // 768 / 36.5 × 2, about 42.08; withScience with the pad open gives 768 / 38.4 × 2 = 40. A
    // target with nothing but empty values falls back to 1 / 76.8.
    const std::vector<Case> cases = {
        {{{P::kVarCalc, "noScience"}, {P::kVarTape, "above"}, {P::kSize, "ipad"}}, 1 / 36.5f},
        {{{P::kVarCalc, "noScience"}, {P::kVarTape, "window"}, {P::kSize, "iphone"}}, 14 / 375.f},
        {{{P::kVarCalc, "noScience"}, {P::kVarTape, "aside"}, {P::kSize, "ipad"}}, 1 / 76.8f},
        {{{P::kVarCalc, "withScience"}, {P::kScribblePad, "open"}}, 1 / 38.4f},
        {{{P::kVarCalc, "withScience"}, {P::kScribblePad, "closed"}}, 1 / 76.8f},
        {{}, 1 / 76.8f},
    };
    // The target is blanked before each case, since a value left from the case before, such as an
    // open pad, could select another factor.
    for (const Case& c : cases) {
        *Layout::Target() = *layout::PropState::Create(false);
        for (const auto& [p, v] : c.target) Layout::Target()->Set(p, v);
        Layout::UpdateEtalonedGuides(768);
        EXPECT_NEAR(eg.Constr()->Constant(), 768 * c.factor * 2, 1e-4) << c.factor;
    }
    // noScience, aside, ipad at 768: 768 / 76.8 × 2 = 20, and the solved guide follows.
    *Layout::Target() = *layout::PropState::Create(false);
    Layout::Target()->Set(P::kVarCalc, "noScience");
    Layout::Target()->Set(P::kVarTape, "aside");
    Layout::Target()->Set(P::kSize, "ipad");
    Layout::UpdateEtalonedGuides(768);
    EXPECT_NEAR(eg.Constr()->Constant(), 20.0, 1e-5);
    host.RunTurn();
    EXPECT_NEAR(guide->LayoutFrame().Width(), 20.0, 1e-5);
}

}  // namespace

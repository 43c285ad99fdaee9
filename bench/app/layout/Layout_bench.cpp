/*
 * Times layout passes on a synthetic calculator screen in a headless window: whole switches
 * between phone and tablet states, and resizes within one state. Screen builds the views and
 * registers their constraints with Layout in groups, each filed under a condition on layout
 * properties, then activates the base groups and starts LayoutSwitcher. A switch edits the target
 * state and leaves a pending size on Root through Hooks; the next pass reaches Root's
 * UpdateConstraints, which applies the state and recomputes sizes. Layout and LayoutSwitcher are
 * reached through static calls, so hooks and groups must be in place before the first relayout.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/layout/ConstraintChain.h"
#include "app/layout/Layout.h"
#include "app/layout/LayoutMachine.h"
#include "app/layout/LayoutSwitcher.h"
#include "app/layout/Sizing.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutEngine.h"
#include "platform/ui/layout/LayoutGuide.h"

namespace {

using layout::ConstraintChain;
using layout::EtalonedGuide;
using layout::Layout;
using layout::LayoutSwitcher;
using layout::LG;
using P = layout::LProp;
using Constraint = std::shared_ptr<ui::LayoutConstraint>;
using ViewPtr = std::shared_ptr<ui::View>;
using GuidePtr = std::shared_ptr<ui::LayoutGuide>;

// Builds the condition under which a group of constraints holds: each pair names one property and
// the value it must have. An empty list adds no requirement of its own, which is how the Scope
// blocks below register constraints that depend on the scope alone.
LG When(std::initializer_list<std::pair<P, const char*>> values) {
    LG c = LG::Create(false);
    for (const auto& [p, v] : values) c.Add(p, v);
    return c;
}

// Changes the shared constraint itself and hands the same pointer back, so a priority can be set
// inline in a list of constraints.
Constraint Prio(Constraint c, ui::LayoutPriority p) {
    c->SetPriority(p);
    return c;
}

// The root view's part of a relayout: apply the target state and recompute the sizes.
class Root : public ui::View {
  public:
    // Engaged only between a relayout request and the next constraint update. Its presence, not
    // its value, decides whether that update applies the target state.
    std::optional<gfx::Size> pending;
    void UpdateConstraints() override {
        if (pending) {
            // The size is copied and the request cleared before the work starts, so a size set
            // again while Apply or Recompute runs stays pending for a later update and is not
            // wiped here.
            gfx::Size size = *pending;
            pending.reset();
            Layout::Apply();
            layout::Sizing::Recompute(size);
        }
        // The base update runs last and in both cases, so an ordinary pass with nothing pending
        // still does its normal work.
        ui::View::UpdateConstraints();
    }
};

// Makes the controller's view a Root. Screen casts the view to Root without a check, so this type
// must not change on its own.
class Controller : public ui::ViewController {
  public:
    void LoadView() override { SetView(ui::View::Make<Root>()); }
};

// Connects LayoutSwitcher to the screen. The window size, the root view and the pending size are
// real; the tape, gesture, popover and top bar calls are empty, which keeps their cost out of the
// measured times.
class Hooks : public layout::SwitcherHooks {
  public:
    // Must be set before the hooks are installed, because WindowSize and SetPendingWindowSize
    // dereference it.
    std::shared_ptr<Root> root;
    gfx::Size WindowSize() override { return root->Bounds().size; }
    std::shared_ptr<ui::View> RootView() override { return root; }
    // Only records the size and marks the root for a constraint update; the work itself waits for
    // the next pass. Two calls before that pass therefore cost one Apply, with the later size.
    void SetPendingWindowSize(gfx::Size size) override {
        root->pending = size;
        root->SetNeedsUpdateConstraints();
    }
    void SetTapeState(TapeState) override {}
    void ReloadTape() override {}
    void ScrollTapeToTop() override {}
    void SetDisplayGesturesEnabled(bool) override {}
    void ReanchorMemoryPopover(const std::shared_ptr<ui::View>&) override {}
    void UpdateTopBar(bool, const std::string&) override {}
};

// Creates a child placed by explicit constraints alone, hence the autoresizing translation is
// turned off. It joins the parent before it is returned, so callers can relate its anchors to the
// parent's at once.
ViewPtr Add(const ViewPtr& parent) {
    auto v = ui::View::Make<ui::View>();
    v->SetTranslatesAutoresizingMaskIntoConstraints(false);
    parent->AddSubview(v);
    return v;
}

// A guide takes part in constraints like a view but draws nothing and has no place in the view
// tree, which suits spacers and measuring strips.
GuidePtr Guide(const ViewPtr& owner) {
    auto g = std::make_shared<ui::LayoutGuide>();
    owner->AddLayoutGuide(g);
    return g;
}

// A key with a title and a symbol whose proportions differ between phone and tablet layouts.
void Key(const ViewPtr& key) {
    // The two contents take 0.6 and 0.4 of the key on iphone, 0.7 and 0.5 on ipad. In a key 80
    // wide that is 48 and 32 against 56 and 40. A change of kSize thus swaps four constraints out
    // and four in for every key.
    for (double share : {0.6, 0.4}) {
        auto content = Add(key);
        Layout::AddAll(LG::Create(true),
                       {content->CenterXAnchor().ConstraintEqualTo(key->CenterXAnchor()),
                        content->CenterYAnchor().ConstraintEqualTo(key->CenterYAnchor())});
        // With three arguments the second is a multiplier and the third a constant; with two
        // arguments, as in the gaps between keys, the second is the constant.
        Layout::AddAll(When({{P::kSize, "iphone"}}),
                       {content->WidthAnchor().ConstraintEqualTo(key->WidthAnchor(), share, 0),
                        content->HeightAnchor().ConstraintEqualTo(key->HeightAnchor(), share, 0)});
        Layout::AddAll(
            When({{P::kSize, "ipad"}}),
            {content->WidthAnchor().ConstraintEqualTo(key->WidthAnchor(), share + 0.1, 0),
             content->HeightAnchor().ConstraintEqualTo(key->HeightAnchor(), share + 0.1, 0)});
    }
}

// A keypad: a grid of keys between etaloned spacer guides.
void Keypad(const ViewPtr& pad, int columns, int rows) {
    auto left = Guide(pad), right = Guide(pad), top = Guide(pad), bottom = Guide(pad);
    // The left, right and top spacers get their size by being registered as etaloned, so no
    // constraint here gives it. The bottom spacer is not registered and is fixed at height 0
    // below. That makes three etaloned guides for a keypad and nine for the screen.
    Layout::AddEtalonedGuide(left, EtalonedGuide::Dimension::kWidth, 0.5f);
    Layout::AddEtalonedGuide(right, EtalonedGuide::Dimension::kWidth, 0.5f);
    Layout::AddEtalonedGuide(top, EtalonedGuide::Dimension::kHeight, 0.5f);
    LG always = LG::Create(true);
    Layout::AddAll(always, {left->LeadingAnchor().ConstraintEqualTo(pad->LeadingAnchor()),
                            right->TrailingAnchor().ConstraintEqualTo(pad->TrailingAnchor()),
                            top->TopAnchor().ConstraintEqualTo(pad->TopAnchor()),
                            bottom->BottomAnchor().ConstraintEqualTo(pad->BottomAnchor()),
                            bottom->HeightAnchor().ConstraintEqualToConstant(0)});
    // Filled row by row, and the neighbour lookups rely on that order: back() is the key to the
    // left, and the entry columns places before the end is the key above. With 4 columns, the key
    // at row 1, column 2 sees size 6 and finds keys[2], at row 0, column 2.
    std::vector<ViewPtr> keys;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            auto key = Add(pad);
            auto first = keys.empty() ? nullptr : keys.front();
            std::vector<Constraint> cs = {
                c == 0 ? key->LeadingAnchor().ConstraintEqualTo(left->TrailingAnchor())
                       : key->LeadingAnchor().ConstraintEqualTo(keys.back()->TrailingAnchor(), 2),
                r == 0 ? key->TopAnchor().ConstraintEqualTo(top->BottomAnchor())
                       : key->TopAnchor().ConstraintEqualTo(
                             keys[keys.size() - columns]->BottomAnchor(), 2)};
            // Every later key copies the size of the first one, so the grid has one unknown width
            // and one unknown height. Pinning both ends of a row then fixes the width: a pad 400
            // wide with side spacers of 6 gives (400 - 12 - 3 * 2) / 4 = 95.5 for each of 4 keys.
            if (first) {
                cs.push_back(key->WidthAnchor().ConstraintEqualTo(first->WidthAnchor()));
                cs.push_back(key->HeightAnchor().ConstraintEqualTo(first->HeightAnchor()));
            }
            if (c == columns - 1) {
                cs.push_back(key->TrailingAnchor().ConstraintEqualTo(right->LeadingAnchor()));
            }
            // One key is enough to pin the bottom, since equal heights carry the result to the
            // rest of its row. In a keypad of one row this same key also holds the top constraint.
            if (r == rows - 1 && c == 0) {
                cs.push_back(key->BottomAnchor().ConstraintEqualTo(bottom->TopAnchor()));
            }
            Layout::AddAll(always, cs);
            keys.push_back(key);
            Key(key);
        }
    }
}

// A synthetic main screen registered as the builders register theirs: container, pad, top bar,
// tape rows, display, control box and a keyboard frame with the three keypads.
struct Screen {
    // Members are destroyed in reverse order, so the machine, declared first, outlives the host
    // and the views.
    layout::LayoutMachine machine;
    host::HeadlessHost host{host::HostOptions::Sized({1024, 1366})};
    std::shared_ptr<Controller> vc = std::make_shared<Controller>();
    std::shared_ptr<Hooks> hooks = std::make_shared<Hooks>();
    ViewPtr root;

    Screen() {
        host.SetRootViewController(vc);
        root = vc->GetView();
        // GetView has already made LoadView run, so the view exists and is a Root.
        hooks->root = std::static_pointer_cast<Root>(root);
        LayoutSwitcher::SetHooks(hooks);
        Build();
        // Warnings name a constraint by its group.
        for (const LG& c : Layout::Conditions()) {
            // Counts only the constraints that get a name here. Those that already have an
            // identifier keep it and use up no number.
            int i = 0;
            for (const auto& k : Layout::FindGroup(c)->Constraints()) {
                if (k->Identifier().empty()) k->SetIdentifier(c.Key() + "#" + std::to_string(i++));
            }
        }
        // Activation comes after Build, when the groups are filled and named. The first relayout
        // and the turn after it complete the initial layout here, so no benchmark times it.
        Layout::ActivateBase();
        LayoutSwitcher::Start();
        LayoutSwitcher::Relayout(std::nullopt, false, true);
        host.RunTurn();
    }

    void Build() {
        auto& safe = root->SafeAreaLayoutGuide();
        LG always = LG::Create(true);
        // A strip of height 0 along the bottom safe area. The container ends at its top edge, not
        // at the safe area directly, so giving the strip a height would lift everything in the
        // container.
        auto spacer = Guide(root);
        ConstraintChain(spacer->HeightAnchor().ConstraintEqualToConstant(0))
            .Named("bottomSpacer_const_height")
            .Always();
        Layout::AddAll(always,
                       {spacer->BottomAnchor().ConstraintEqualTo(safe.BottomAnchor()),
                        spacer->LeadingAnchor().ConstraintEqualTo(root->LeadingAnchor()),
                        spacer->TrailingAnchor().ConstraintEqualTo(root->TrailingAnchor())});
        auto C = Add(root);
        Layout::SetView(layout::ViewRef::kMainContainer, C);
        Layout::AddAll(always, {C->TopAnchor().ConstraintEqualTo(safe.TopAnchor()),
                                C->BottomAnchor().ConstraintEqualTo(spacer->TopAnchor())});
        Layout::AddAll(When({{P::kSize, "iphone"}}),
                       {C->LeadingAnchor().ConstraintEqualTo(safe.LeadingAnchor()),
                        C->TrailingAnchor().ConstraintEqualTo(safe.TrailingAnchor())});
        // On ipad a single edge or the centre fixes the container's horizontal position, which is
        // why it also needs the width constraint below. With the pad open on the left of a root
        // 1024 wide, the container starts at 512 and the pad ends there; on the right the two are
        // mirrored.
        Layout::Add(When({{P::kSize, "ipad"}, {P::kScribblePad, "closed"}}),
                    C->CenterXAnchor().ConstraintEqualTo(root->CenterXAnchor()));
        Layout::Add(
            When({{P::kSize, "ipad"}, {P::kScribblePad, "open"}, {P::kScribblePadPos, "left"}}),
            C->LeadingAnchor().ConstraintEqualTo(root->CenterXAnchor()));
        Layout::Add(
            When({{P::kSize, "ipad"}, {P::kScribblePad, "open"}, {P::kScribblePadPos, "right"}}),
            C->TrailingAnchor().ConstraintEqualTo(root->CenterXAnchor()));
        ConstraintChain(C->WidthAnchor().ConstraintEqualToConstant(1000))
            .Named("maincont_width")
            .In(When({{P::kSize, "ipad"}}));

        // Scribble pad beside the container.
        auto pad = Add(root);
        Layout::AddAll(always, {pad->TopAnchor().ConstraintEqualTo(C->TopAnchor()),
                                pad->BottomAnchor().ConstraintEqualTo(C->BottomAnchor())});
        Layout::Add(When({{P::kScribblePadPos, "left"}}),
                    pad->TrailingAnchor().ConstraintEqualTo(C->LeadingAnchor()));
        Layout::Add(When({{P::kScribblePadPos, "right"}}),
                    pad->LeadingAnchor().ConstraintEqualTo(C->TrailingAnchor()));
        // Closing the pad shrinks it to width 0 beside the container, so it stays in the layout
        // and its other constraints hold unchanged.
        Layout::Add(When({{P::kScribblePad, "closed"}}),
                    pad->WidthAnchor().ConstraintEqualToConstant(0));
        Layout::Add(When({{P::kScribblePad, "open"}}),
                    pad->WidthAnchor().ConstraintEqualTo(C->WidthAnchor()));

        // Top-bar column.
        auto bar = Guide(root);
        Layout::AddAll(always, {bar->LeadingAnchor().ConstraintEqualTo(safe.LeadingAnchor()),
                                bar->TopAnchor().ConstraintEqualTo(safe.TopAnchor()),
                                bar->WidthAnchor().ConstraintEqualToConstant(44)});
        ViewPtr above;
        // Each button is a square as wide as the 44-point bar and sits 8 below the one before it,
        // or below the top of the bar for the first. Their tops fall at 8, 60 and 112.
        for (int i = 0; i < 3; ++i) {
            auto b = Add(root);
            Layout::AddAll(always, {b->LeadingAnchor().ConstraintEqualTo(bar->LeadingAnchor()),
                                    b->WidthAnchor().ConstraintEqualTo(bar->WidthAnchor()),
                                    b->HeightAnchor().ConstraintEqualTo(b->WidthAnchor()),
                                    b->TopAnchor().ConstraintEqualTo(
                                        above ? above->BottomAnchor() : bar->TopAnchor(), 8)});
            above = b;
        }

        // Tape, display, keyboard frame, control box; the tape height guide.
        auto T = Add(C), D = Add(C), K = Add(C), B = Add(C);
        auto G = Guide(C);
        Layout::SetTapeHeightGuide(G);
        Layout::SetView(layout::ViewRef::kDisplayView, D);
        Layout::SetView(layout::ViewRef::kKeyboardFrame, K);
        // The guide is a strip 1 wide that copies the tape's top and height, so the tape's height
        // can be read from it.
        Layout::AddAll(always, {G->TopAnchor().ConstraintEqualTo(T->TopAnchor()),
                                G->HeightAnchor().ConstraintEqualTo(T->HeightAnchor()),
                                G->LeadingAnchor().ConstraintEqualTo(C->LeadingAnchor()),
                                G->WidthAnchor().ConstraintEqualToConstant(1)});
        // The three drag states each fix the vertical arrangement in their own way: by the
        // keyboard's bottom, by the display's top, or by hanging the control box under the
        // display. The dragged position has priority 750, so stronger constraints can stop it.
        ConstraintChain(K->BottomAnchor().ConstraintEqualTo(C->BottomAnchor()))
            .Named("kbdframe_bottom_pos")
            .In(When({{P::kDragState, "displayAtNormal"}}));
        ConstraintChain(Prio(D->TopAnchor().ConstraintEqualTo(C->TopAnchor()), 750))
            .Named("display_direct_control")
            .In(When({{P::kDragState, "displayDragged"}}));
        Layout::Add(When({{P::kDragState, "displayAtBottom"}}),
                    B->TopAnchor().ConstraintEqualTo(D->BottomAnchor()));
        // The keyboard and the control box trade places. Whichever is not shown has its top at the
        // root's bottom edge, out of sight but still laid out, so it goes on costing solver time.
        Layout::AddAll(When({{P::kCboxState, "closed"}}),
                       {K->TopAnchor().ConstraintEqualTo(D->BottomAnchor()),
                        B->TopAnchor().ConstraintEqualTo(root->BottomAnchor())});
        Layout::Add(When({{P::kCboxState, "open"}}),
                    K->TopAnchor().ConstraintEqualTo(root->BottomAnchor()));

        // This condition takes every tape variant except aside, and the second scope takes aside
        // alone, so one of the two holds in any state and their placements of the same views never
        // meet.
        LG stacked = LG::Create(false).AllExcept(P::kVarTape, {"aside"});
        stacked.Scope([&] {
            Layout::AddAll(When({}), {D->LeadingAnchor().ConstraintEqualTo(C->LeadingAnchor()),
                                      D->TrailingAnchor().ConstraintEqualTo(C->TrailingAnchor()),
                                      T->LeadingAnchor().ConstraintEqualTo(C->LeadingAnchor()),
                                      T->TrailingAnchor().ConstraintEqualTo(C->TrailingAnchor()),
                                      T->TopAnchor().ConstraintEqualTo(C->TopAnchor()),
                                      T->BottomAnchor().ConstraintEqualTo(D->TopAnchor()),
                                      K->LeadingAnchor().ConstraintEqualTo(C->LeadingAnchor()),
                                      K->TrailingAnchor().ConstraintEqualTo(C->TrailingAnchor()),
                                      B->LeadingAnchor().ConstraintEqualTo(C->LeadingAnchor()),
                                      B->TrailingAnchor().ConstraintEqualTo(C->TrailingAnchor()),
                                      B->HeightAnchor().ConstraintEqualToConstant(100)});
            // A weak height of 10 that yields to the ratios below, whose priorities are 990 or
            // higher.
            ConstraintChain(Prio(K->HeightAnchor().ConstraintEqualToConstant(10), 700))
                .Named("kbdframe_fixedheight")
                .InScope();
            // Ratio constraints derive one side from the other. A phone display 375 wide becomes
            // 375 * 28 / 125 = 84 high, and its keyboard of the same width 508 high. Priority 999
            // lets them give way when the container is too short for the sum.
            Layout::Add(
                When({{P::kSize, "iphone"}, {P::kVarCalc, "noScience"}}),
                Prio(D->WidthAnchor().ConstraintEqualTo(D->HeightAnchor(), 125.0 / 28, 0), 999));
            Layout::Add(
                When({{P::kSize, "ipad"}, {P::kVarCalc, "noScience"}}),
                Prio(D->WidthAnchor().ConstraintEqualTo(D->HeightAnchor(), 219.0 / 49, 0), 999));
            Layout::Add(When({{P::kSize, "ipad"},
                              {P::kVarCalc, "withScience"},
                              {P::kScribblePad, "closed"}}),
                        D->WidthAnchor().ConstraintEqualTo(D->HeightAnchor(), 230.0 / 29, 0));
            Layout::Add(
                When({{P::kSize, "ipad"}, {P::kVarCalc, "withScience"}, {P::kScribblePad, "open"}}),
                D->HeightAnchor().ConstraintEqualTo(C->WidthAnchor(), 77.0 / 345, 0));
            Layout::Add(When({{P::kSize, "iphone"}, {P::kVarCalc, "withScience"}}),
                        D->HeightAnchor().ConstraintEqualTo(C->HeightAnchor(), 52.0 / 375, 0));
            Layout::Add(
                When({{P::kSize, "iphone"}, {P::kVarCalc, "noScience"}}),
                Prio(K->HeightAnchor().ConstraintEqualTo(K->WidthAnchor(), 508.0 / 375, 0), 999));
            // kPlatform and kSize are independent: a phone can use the ipad size, and this ratio
            // is for that pairing.
            Layout::Add(
                When({{P::kPlatform, "phone"}, {P::kSize, "ipad"}, {P::kVarCalc, "noScience"}}),
                Prio(K->HeightAnchor().ConstraintEqualTo(K->WidthAnchor(), 166.0 / 115, 0), 990));
            Layout::Add(When({{P::kSize, "ipad"},
                              {P::kVarCalc, "withScience"},
                              {P::kScribblePad, "closed"}}),
                        K->HeightAnchor().ConstraintEqualTo(K->WidthAnchor(), 0.5, 0));
            // The width is already fixed by the container, so the ratio sets the height, and the
            // cap wins when both cannot hold. In a container 345 wide and 876 high the ratio asks
            // for 739, but the cap allows 876 * 117 / 146 = 702.
            Layout::AddAll(
                When({{P::kSize, "ipad"}, {P::kVarCalc, "withScience"}, {P::kScribblePad, "open"}}),
                {Prio(K->WidthAnchor().ConstraintEqualTo(K->HeightAnchor(), 345.0 / 739, 0), 990),
                 K->HeightAnchor().ConstraintLessThanOrEqualTo(C->HeightAnchor(), 117.0 / 146, 0)});
        });
        // Tape in the left half, display and keyboard stacked in the right half from the
        // container's bottom upwards. The two switch benchmarks keep the tape above, so these
        // constraints add to their registered count and not to the switched one.
        LG aside = LG::Create(false).With(P::kVarTape, "aside");
        aside.Scope([&] {
            Layout::AddAll(When({}), {T->WidthAnchor().ConstraintEqualTo(C->WidthAnchor(), 0.5, 0),
                                      T->TopAnchor().ConstraintEqualTo(C->TopAnchor()),
                                      K->BottomAnchor().ConstraintEqualTo(C->BottomAnchor()),
                                      K->LeadingAnchor().ConstraintEqualTo(D->LeadingAnchor()),
                                      K->TrailingAnchor().ConstraintEqualTo(D->TrailingAnchor()),
                                      D->BottomAnchor().ConstraintEqualTo(K->TopAnchor())});
            Layout::AddAll(When({{P::kPosTape, "left"}}),
                           {T->LeadingAnchor().ConstraintEqualTo(C->LeadingAnchor()),
                            D->LeadingAnchor().ConstraintEqualTo(T->TrailingAnchor()),
                            D->TrailingAnchor().ConstraintEqualTo(C->TrailingAnchor())});
        });

        // Tape rows with two labels each; display labels.
        ViewPtr row;
        // Each row hangs from the one above, so the 40 rows form a single chain 1200 high that may
        // run past the tape's end. With their labels they add 480 constraints that hold in every
        // state: a steady load on the solver that no switch removes.
        for (int i = 0; i < 40; ++i) {
            auto r = Add(T);
            Layout::AddAll(always, {r->LeadingAnchor().ConstraintEqualTo(T->LeadingAnchor()),
                                    r->TrailingAnchor().ConstraintEqualTo(T->TrailingAnchor()),
                                    r->TopAnchor().ConstraintEqualTo(row ? row->BottomAnchor()
                                                                         : T->TopAnchor()),
                                    r->HeightAnchor().ConstraintEqualToConstant(30)});
            for (int l = 0; l < 2; ++l) {
                auto label = Add(r);
                // The labels start at 2 and 16 and are 12 high, so the second ends at 28, inside
                // the row's 30.
                Layout::AddAll(always,
                               {label->TrailingAnchor().ConstraintEqualTo(r->TrailingAnchor(), -8),
                                label->TopAnchor().ConstraintEqualTo(r->TopAnchor(), 2 + 14 * l),
                                label->WidthAnchor().ConstraintEqualTo(r->WidthAnchor(), 0.8, 0),
                                label->HeightAnchor().ConstraintEqualToConstant(12)});
            }
            row = r;
        }

        // Keypads in the keyboard frame: EX above BASE without science; SCI beside them with it.
        auto base = Add(K), ex = Add(K), sci = Add(K);
        // The three grids hold 20, 4 and 25 keys. At four constraints out and four in for each
        // key, these 49 keys account for 392 of the constraints that a change of kSize swaps.
        Keypad(base, 4, 5);
        Keypad(ex, 4, 1);
        Keypad(sci, 5, 5);
        // One sixth of the height goes to the single row of ex and the rest to the five rows of
        // base, so all six rows come out about equal. The scientific pad is parked below the root
        // at full size, and its keys are still solved.
        Layout::AddAll(When({{P::kVarCalc, "noScience"}}),
                       {ex->LeadingAnchor().ConstraintEqualTo(K->LeadingAnchor()),
                        ex->TrailingAnchor().ConstraintEqualTo(K->TrailingAnchor()),
                        ex->TopAnchor().ConstraintEqualTo(K->TopAnchor()),
                        ex->HeightAnchor().ConstraintEqualTo(K->HeightAnchor(), 1.0 / 6, 0),
                        base->LeadingAnchor().ConstraintEqualTo(K->LeadingAnchor()),
                        base->TrailingAnchor().ConstraintEqualTo(K->TrailingAnchor()),
                        base->TopAnchor().ConstraintEqualTo(ex->BottomAnchor()),
                        base->BottomAnchor().ConstraintEqualTo(K->BottomAnchor()),
                        sci->LeadingAnchor().ConstraintEqualTo(K->LeadingAnchor()),
                        sci->WidthAnchor().ConstraintEqualTo(K->WidthAnchor()),
                        sci->TopAnchor().ConstraintEqualTo(root->BottomAnchor()),
                        sci->HeightAnchor().ConstraintEqualTo(K->HeightAnchor())});
        // The 5/9 share follows from the columns: five scientific beside four basic. A frame 900
        // wide splits into 500 and 400, about 100 a column. The 5/6 height of base again leaves
        // one sixth for ex above it.
        Layout::AddAll(When({{P::kVarCalc, "withScience"}}),
                       {sci->LeadingAnchor().ConstraintEqualTo(K->LeadingAnchor()),
                        sci->WidthAnchor().ConstraintEqualTo(K->WidthAnchor(), 5.0 / 9, 0),
                        sci->TopAnchor().ConstraintEqualTo(K->TopAnchor()),
                        sci->BottomAnchor().ConstraintEqualTo(K->BottomAnchor()),
                        base->LeadingAnchor().ConstraintEqualTo(sci->TrailingAnchor()),
                        base->TrailingAnchor().ConstraintEqualTo(K->TrailingAnchor()),
                        base->BottomAnchor().ConstraintEqualTo(K->BottomAnchor()),
                        base->HeightAnchor().ConstraintEqualTo(K->HeightAnchor(), 5.0 / 6, 0),
                        ex->LeadingAnchor().ConstraintEqualTo(base->LeadingAnchor()),
                        ex->TrailingAnchor().ConstraintEqualTo(K->TrailingAnchor()),
                        ex->TopAnchor().ConstraintEqualTo(K->TopAnchor()),
                        ex->BottomAnchor().ConstraintEqualTo(base->TopAnchor())});
    }

    // Edits the target state only; nothing moves until a pass applies it. The pad's side, the drag
    // state and the control box state are not touched and keep their values.
    void SetState(const char* size, const char* varCalc, const char* pad) {
        auto& t = *Layout::Target();
        t.Set(P::kSize, size);
        t.Set(P::kVarCalc, varCalc);
        t.Set(P::kVarTape, "above");
        t.Set(P::kPosTape, "above");
        t.Set(P::kScribblePad, pad);
    }
    // One whole-state switch: apply and the window's pass.
    void Switch(const char* size, const char* varCalc, const char* pad) {
        SetState(size, varCalc, pad);
        // The window keeps its size. The pending size is set because without it Root would skip
        // Apply, and it must follow SetState so that the pass finds the new target.
        hooks->SetPendingWindowSize(root->Bounds().size);
        host.GetWindow().GetLayoutEngine().LayoutIfNeeded();
    }
};

// Constraints registered in all groups.
int Registered() {
    int n = 0;
    for (const LG& c : Layout::Conditions()) n += Layout::FindGroup(c)->Constraints().size();
    return n;
}

// Counts the constraints a switch has to turn off or on: those in groups that match exactly one of
// the two states. Groups that match both are left out. Swapping the two states gives the same sum,
// so one call serves both directions of the benchmark.
int Switched(const char* fromSize, const char* fromCalc, const char* fromPad, const char* toSize,
             const char* toCalc, const char* toPad) {
    // Both states start as copies of the current target, so properties not passed in are equal on
    // both sides, and the live target is left alone.
    auto from = layout::PropState::CreateCopy(*Layout::Target());
    auto to = layout::PropState::CreateCopy(*Layout::Target());
    from->Set(P::kSize, fromSize);
    from->Set(P::kVarCalc, fromCalc);
    from->Set(P::kScribblePad, fromPad);
    to->Set(P::kSize, toSize);
    to->Set(P::kVarCalc, toCalc);
    to->Set(P::kScribblePad, toPad);
    auto was = Layout::MatchingGroups(*from), now = Layout::MatchingGroups(*to);
    int n = 0;
    for (const LG& c : was) {
        if (std::find(now.begin(), now.end(), c) == now.end())
            n += Layout::FindGroup(c)->Constraints().size();
    }
    for (const LG& c : now) {
        if (std::find(was.begin(), was.end(), c) == was.end())
            n += Layout::FindGroup(c)->Constraints().size();
    }
    return n;
}

// Phone portrait (basic keypad, tape above) to tablet (scientific keypad, pad open), and back.
void WholeStateSwitch(benchmark::State& state, bool toTablet) {
    Screen screen;
    for (auto _ : state) {
        // Going back to the starting state is a full switch too, so it runs with the clock stopped
        // and only one direction is measured.
        state.PauseTiming();
        if (toTablet) {
            screen.Switch("iphone", "noScience", "closed");
        } else {
            screen.Switch("ipad", "withScience", "open");
        }
        state.ResumeTiming();
        if (toTablet) {
            screen.Switch("ipad", "withScience", "open");
        } else {
            screen.Switch("iphone", "noScience", "closed");
        }
    }
    // Read after the loop, so active and cells describe the state switched to: tablet in one
    // benchmark, phone in the other.
    state.counters["active"] =
        static_cast<double>(screen.host.GetWindow().GetLayoutEngine().ActiveConstraintCount());
    state.counters["registered"] = static_cast<double>(Registered());
    // Terms in the tableau after the last switch: growing with the iterations means each
    // switch leaves the rows denser and the next one slower.
    state.counters["cells"] =
        static_cast<double>(screen.host.GetWindow().GetLayoutEngine().GetSolver().CellCount());
    state.counters["switched"] =
        Switched("iphone", "noScience", "closed", "ipad", "withScience", "open");
}

void BM_SwitchPhoneToTablet(benchmark::State& state) {
    WholeStateSwitch(state, true);
}
BENCHMARK(BM_SwitchPhoneToTablet)->Unit(benchmark::kMillisecond);

void BM_SwitchTabletToPhone(benchmark::State& state) {
    WholeStateSwitch(state, false);
}
BENCHMARK(BM_SwitchTabletToPhone)->Unit(benchmark::kMillisecond);

void BM_ResizeWithinTabletState(benchmark::State& state) {
    Screen screen;
    bool narrow = false;
    for (auto _ : state) {
        // Alternates between 1000 and 1024, starting with 1000, so every iteration brings a real
        // change of width. No layout property is edited, which leaves the cost of the resize
        // itself.
        narrow = !narrow;
        gfx::Size size{narrow ? 1000.0 : 1024.0, 1366};
        screen.host.GetWindow().Resize(size);
        LayoutSwitcher::Relayout(size, false, true);
    }
    state.counters["guides"] = static_cast<double>(Layout::EtalonedGuides().size());
}
BENCHMARK(BM_ResizeWithinTabletState)->Unit(benchmark::kMillisecond);

}  // namespace

/*
 * Checks how popovers, sheets, alerts and action sheets are placed, drawn, dismissed and stacked
 * over a root controller in a headless window. A fixture supplies the host and a root whose corner
 * button and Return key command count their uses, which shows whether input leaks through to the
 * screen behind. Presented controllers record their appearance callbacks and transitions, and
 * tests advance the clock to look at a presentation during its animation or after it. The alert
 * tests share the fixture and log the titles of the actions that ran. Window size and idiom are
 * chosen per test, because they decide whether a popover stays one or becomes a sheet.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/host/HeadlessHost.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopoverPresentationController.h"
#include "platform/ui/SheetPresentationController.h"
#include "platform/ui/ViewController.h"

namespace {

constexpr int kReturn = 40;
constexpr int kEscape = 41;

// Records its life; OnDismiss-style release happens in did-disappear.
class Content : public ui::ViewController {
  public:
    void ViewWillAppear(bool) override { log.push_back("willAppear"); }
    void ViewDidAppear(bool) override { log.push_back("didAppear"); }
    void ViewWillDisappear(bool) override { log.push_back("willDisappear"); }
    void ViewDidDisappear(bool) override {
        log.push_back("didDisappear");
        ++disappeared;
    }
    void ViewWillTransitionToSize(gfx::Size) override { ++sizeTransitions; }
    void WillTransitionToTraitCollection(const ui::TraitCollection&) override {
        ++traitTransitions;
    }
    void ViewDidLayoutSubviews() override {
        if (sizeFromLayout) SetPreferredContentSize(*sizeFromLayout);
        ++layouts;
    }
    std::vector<std::string> log;
    int disappeared = 0, sizeTransitions = 0, traitTransitions = 0, layouts = 0;
    // When set, each layout pass asks for this size again, which would go on for ever if an
    // unchanged preferred size triggered another layout.
    std::optional<gfx::Size> sizeFromLayout;
};

// A root with a tappable key and key commands; it accepts focus.
class Root : public ui::ViewController {
  public:
    void LoadView() override {
        auto v = ui::View::Make<ui::View>();
        key = ui::View::Make<ui::Button>();
        // Covers the top left corner, so a tap at (30, 25) hits its centre; tests use that point
        // to find out whether touches get through to the root.
        key->SetFrame({0, 0, 60, 50});
        key->AddAction(ui::kTouchUpInside, [this](ui::Control&) { ++keyTaps; });
        v->AddSubview(key);
        SetView(v);
    }
    // Key commands need a focused responder, so without this the tests could not direct Return to
    // the root.
    bool CanBecomeFirstResponder() const override { return true; }
    void ViewWillTransitionToSize(gfx::Size) override { ++sizeTransitions; }
    void WillTransitionToTraitCollection(const ui::TraitCollection&) override {
        ++traitTransitions;
    }
    std::vector<ui::KeyCommand> KeyCommands() const override {
        ui::KeyCommand c;
        c.input = "\r";
        c.action = "equals";
        // KeyCommands is const, so the captured this points to a const Root; equals has to be
        // mutable for the handler to count.
        c.handler = [this](const ui::KeyCommand&) { ++equals; };
        return {c};
    }
    std::shared_ptr<ui::Button> key;
    int keyTaps = 0, sizeTransitions = 0, traitTransitions = 0;
    mutable int equals = 0;
};

struct Fixture {
    // The lambda prepares the options first, because the idiom must be set before the host is
    // constructed from them.
    explicit Fixture(gfx::Size size = {1024, 768}, ui::Idiom idiom = ui::Idiom::kTablet)
        : host([&] {
              auto o = host::HostOptions::Sized(size);
              o.idiom = idiom;
              return o;
          }()) {
        root = std::make_shared<Root>();
        host.SetRootViewController(root);
        host.RunTurn();
    }
    // Only prepares the popover; the caller still presents it. The source must be given before
    // that, since it is what the panel is anchored to.
    std::shared_ptr<Content> Popover(std::shared_ptr<ui::View> source, uint32_t arrows,
                                     gfx::Size size = {200, 100}) {
        auto c = std::make_shared<Content>();
        c->SetModalPresentationStyle(ui::ModalPresentationStyle::kPopover);
        c->SetPreferredContentSize(size);
        auto p = c->GetPopoverPresentationController();
        p->SetSourceView(source);
        p->SetPermittedArrowDirections(arrows);
        return c;
    }
    // Adds the view to the root's view and returns it, so a test can move or remove it later.
    std::shared_ptr<ui::View> Source(gfx::Rect frame) {
        auto v = ui::View::Make<ui::View>(frame);
        root->GetView()->AddSubview(v);
        return v;
    }
    host::HeadlessHost host;
    std::shared_ptr<Root> root;
};

TEST(Popover, PlacementTable) {
    const gfx::Size window{800, 600};
    const gfx::Rect area{10, 10, 780, 580};  // the window less 10 pt margins
    struct Case {
        const char* name;
        gfx::Rect source;
        uint32_t arrows;
        bool overlap;
        gfx::Size content;
        // The direction is the way the arrow points, so the panel lies on the opposite side: an
        // arrow pointing up means a panel below its source.
        ui::PopoverArrowDirection want;
        bool shrunk;
    };
    // clang-format off
    const Case cases[] = {
        {"top edge, any", {380, 0, 40, 40}, ui::kArrowAny, false, {200, 100}, ui::kArrowUp, false},
        {"bottom edge, any", {380, 560, 40, 40}, ui::kArrowAny, false, {200, 100}, ui::kArrowDown, false},
        {"bottom edge, up/down", {380, 560, 40, 40}, ui::kArrowUp | ui::kArrowDown, false, {200, 100}, ui::kArrowDown, false},
        {"left edge, left", {0, 280, 40, 40}, ui::kArrowLeft, false, {200, 100}, ui::kArrowLeft, false},
        {"right edge, any, tall", {760, 100, 40, 400}, ui::kArrowAny, false, {200, 300}, ui::kArrowRight, false},
        {"right edge, left only, no overlap", {700, 280, 40, 40}, ui::kArrowLeft, false, {200, 100}, ui::kArrowLeft, true},
        {"right edge, left only, overlap", {700, 280, 40, 40}, ui::kArrowLeft, true, {200, 100}, ui::kArrowLeft, false},
        {"bottom edge, up only, no overlap", {380, 500, 40, 40}, ui::kArrowUp, false, {200, 100}, ui::kArrowUp, true},
        {"corner, up, shrink floor", {380, 580, 40, 20}, ui::kArrowUp, false, {200, 100}, ui::kArrowUp, true},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each row, so no earlier popover or source can influence the placement.
        Fixture f(window);
        auto src = f.Source(c.source);
        auto vc = f.Popover(src, c.arrows, c.content);
        auto pop = vc->GetPopoverPresentationController();
        pop->SetCanOverlapSourceViewRect(c.overlap);
        f.root->Present(vc, false);
        f.host.RunTurn();
        EXPECT_EQ(pop->ArrowDirection(), c.want);
        gfx::Rect panel = pop->PanelFrame();
        gfx::Point tip = pop->ArrowTip();
        // An up or down arrow adds its depth to the panel's height, a left or right one to its
        // width. main is therefore the space left for content along the arrow's axis, which is the
        // axis that shrinks when room is short.
        bool vertical = c.want == ui::kArrowUp || c.want == ui::kArrowDown;
        double main = vertical ? panel.Height() - ui::PopoverPresentationController::kArrowDepth
                               : panel.Width() - ui::PopoverPresentationController::kArrowDepth;
        double wanted = vertical ? c.content.height : c.content.width;
        // For a source ending at x 740, only 50 points remain before the margin at 790, while the
        // panel wants 200 + 13, so the content shrinks. In the corner row the source ends at 600,
        // past the margin at 590, and only the minimum size keeps the content from vanishing; that
        // is why the margins are checked for unshrunk panels alone.
        if (c.shrunk) {
            EXPECT_LT(main, wanted);
            EXPECT_GE(main, ui::PopoverPresentationController::kMinimumContent);
        } else {
            EXPECT_DOUBLE_EQ(main, wanted);
            EXPECT_GE(panel.MinX(), area.MinX());
            EXPECT_GE(panel.MinY(), area.MinY());
            EXPECT_LE(panel.MaxX(), area.MaxX());
            EXPECT_LE(panel.MaxY(), area.MaxY());
        }
        // Overlapping or shrunk panels are left out. With overlap allowed, the panel in the 700 to
        // 740 row keeps its width of 213 and has to slide left over the source to end by 790.
        if (!c.overlap && !c.shrunk) {
            // The tip touches the source's edge at its midpoint.
            switch (c.want) {
                case ui::kArrowUp:
                    EXPECT_EQ(tip, (gfx::Point{c.source.MidX(), c.source.MaxY()}));
                    break;
                case ui::kArrowDown:
                    EXPECT_EQ(tip, (gfx::Point{c.source.MidX(), c.source.MinY()}));
                    break;
                case ui::kArrowLeft:
                    EXPECT_EQ(tip, (gfx::Point{c.source.MaxX(), c.source.MidY()}));
                    break;
                // Remaining case, an arrow pointing right: the panel is to the left and the tip
                // meets the source's left edge. The tall source takes this path because 313 points
                // fit neither below 500 nor above 100, while 213 fit left of 760.
                default:
                    EXPECT_EQ(tip, (gfx::Point{c.source.MinX(), c.source.MidY()}));
                    break;
            }
        }
        if (c.overlap) {
            EXPECT_LE(panel.MaxX(), area.MaxX());  // slid over the source
        }
        // The content fills the panel without the arrow.
        EXPECT_EQ(vc->GetView()->Bounds().size.width + (vertical ? 0 : 13), panel.Width());
    }
}

// A source off whole points still gives a panel on whole points (sharp, and its scroll views can
// scroll by copy); fading in damages the panel and its shadow, not the whole window.
TEST(Popover, LandsOnWholePointsAndItsFadeDamagesOnlyThePanel) {
    for (uint32_t arrow : {ui::kArrowUp, ui::kArrowLeft}) {
        Fixture f;
        // The source ends at 150.6 across and 150.4 down. Rounding has to move the panel away from
        // it, not towards it, or the two would intersect.
        auto src = f.Source({100.4, 100.3, 50.2, 50.1});
        auto vc = f.Popover(src, arrow);
        auto pop = vc->GetPopoverPresentationController();
        // Gets the window's first full drawing out of the way, so that the damage read later comes
        // from the fade.
        f.host.RenderFrame();
        f.root->Present(vc, true);
        f.host.RunTurn();
        f.host.RenderFrame();
        f.host.Advance(0.05);
        f.host.RenderFrame();
        gfx::Rect panel = pop->PanelFrame();
        EXPECT_EQ(panel.X(), std::round(panel.X()));
        EXPECT_EQ(panel.Y(), std::round(panel.Y()));
        EXPECT_FALSE(panel.Intersects(src->Frame()));
        // A negative inset grows the rectangle by 60 points on each side to make room for the
        // shadow. A damage rectangle lies inside it exactly when their union is no larger than it.
        gfx::Rect near = panel.InsetBy(-60, -60);
        // Without this the loop below would pass when nothing was drawn at all.
        ASSERT_FALSE(f.host.LastDamage().empty());
        for (const auto& r : f.host.LastDamage())
            EXPECT_EQ(near.Union(r), near)
                << r.X() << "," << r.Y() << " " << r.Width() << "x" << r.Height();
    }
}

TEST(Popover, FollowsItsSourceAndStaysWhenItIsGone) {
    Fixture f;
    auto src = f.Source({100, 100, 50, 50});
    auto vc = f.Popover(src, ui::kArrowUp);
    auto pop = vc->GetPopoverPresentationController();
    f.root->Present(vc, true);
    f.host.Advance(0.3);
    // The middle of the source's lower edge: 100 + 25 across and 100 + 50 down.
    EXPECT_EQ(pop->ArrowTip(), (gfx::Point{125, 150}));

    // Another source: re-anchored at once.
    auto other = f.Source({400, 200, 50, 50});
    pop->SetSourceView(other);
    f.host.RunTurn();
    EXPECT_EQ(pop->ArrowTip(), (gfx::Point{425, 250}));

    // The source moves inside a 0.3 s animation: the panel's presented frame moves along.
    auto panel = f.host.GetWindow().FindByAccessibilityIdentifier("PopoverPanel");
    ASSERT_TRUE(panel);
    gfx::Rect before = panel->Frame();
    // The layout is forced inside the block so that the panel's new frame is set while the
    // animation is collecting changes; a layout after the block would make the panel jump.
    ui::Animator::Animate(0.3, [&] {
        other->SetFrame({500, 200, 50, 50});
        f.root->GetView()->SetNeedsLayout();
        f.host.GetWindow().LayoutIfNeeded();
    });
    f.host.Advance(0.15);
    gfx::Rect mid = panel->PresentedFrame();
    EXPECT_GT(mid.X(), before.X() + 1);
    EXPECT_LT(mid.X(), before.X() + 99);
    f.host.Advance(0.2);
    // The full 100 points of the source's move. The 200 point panel goes from about 325 to 425,
    // far from either margin, so nothing cuts the distance short.
    EXPECT_EQ(panel->PresentedFrame().X(), before.X() + 100);

    // The source is destroyed: the panel stays where it was.
    gfx::Rect placed = pop->PanelFrame();
    other->RemoveFromSuperview();
    // Removing the view and dropping the test's reference lets the source go; the popover must
    // then keep its last placement and stay presented.
    other.reset();
    f.root->GetView()->SetNeedsLayout();
    f.host.RunTurn();
    EXPECT_EQ(pop->PanelFrame(), placed);
    EXPECT_TRUE(vc->GetPresentationController());
}

TEST(Popover, PreferredSizeFromDidLayoutSettles) {
    Fixture f;
    auto vc = f.Popover(f.Source({100, 100, 50, 50}), ui::kArrowUp, {200, 100});
    // The content changes its mind during layout, from 200 by 100 to 250 by 180, so the panel has
    // to be resized within the same turn. The limit on iterations catches a layout that only gives
    // up instead of settling.
    vc->sizeFromLayout = gfx::Size{250, 180};
    f.root->Present(vc, false);
    f.host.RunTurn();
    auto pop = vc->GetPopoverPresentationController();
    EXPECT_EQ(vc->GetView()->Bounds().size, (gfx::Size{250, 180}));
    EXPECT_LE(f.host.GetWindow().GetLayoutEngine().LastPassIterations(), 4);
    int layouts = vc->layouts;
    f.host.RunTurn();
    EXPECT_EQ(vc->layouts, layouts);  // nothing oscillates
    // Content height plus the 13 points of the arrow.
    EXPECT_EQ(pop->PanelFrame().Height(), 180 + 13);
}

TEST(Popover, TapOutsideDismissesOnceAndIsConsumed) {
    Fixture f;
    auto vc = f.Popover(f.Source({300, 300, 50, 50}), ui::kArrowUp);
    f.root->Present(vc, true);
    f.host.Advance(0.3);
    EXPECT_EQ(vc->log, (std::vector<std::string>{"willAppear", "didAppear"}));

    // The popover takes this tap as its signal to close, so the button underneath must not fire.
    f.host.Tap({30, 25});  // on the root's key
    EXPECT_EQ(f.root->keyTaps, 0);
    f.host.Advance(0.1);
    // The fade is still running after 0.1 s; the disappearance is reported at its end, by 0.25 s
    // in total.
    EXPECT_EQ(vc->disappeared, 0);
    f.host.Advance(0.15);
    EXPECT_EQ(vc->disappeared, 1);
    // Dismissing again, from either side, must be harmless: the count stays at 1.
    vc->Dismiss(true);
    f.root->Dismiss(true);
    f.host.Advance(0.5);
    EXPECT_EQ(vc->disappeared, 1);
    EXPECT_FALSE(f.root->PresentedViewController());
    EXPECT_TRUE(f.host.GetWindow().Presentations().empty());
    // Now the key takes taps again.
    f.host.Tap({30, 25});
    EXPECT_EQ(f.root->keyTaps, 1);
}

TEST(Popover, EscapeClosesItAndKeyCommandsWorkWhileShown) {
    Fixture f;
    f.root->BecomeFirstResponder();
    auto vc = f.Popover(f.Source({300, 300, 50, 50}), ui::kArrowUp);
    f.root->Present(vc, false);
    // The root keeps its focus while a popover is up, so Return still runs its command, unlike
    // with an alert.
    EXPECT_TRUE(f.host.KeyPress(kReturn));
    EXPECT_EQ(f.root->equals, 1);
    f.host.KeyPress(kEscape);
    f.host.Advance(0.3);
    EXPECT_EQ(vc->disappeared, 1);
}

TEST(Popover, AdaptsToASheetOnCompactWidthsUnlessTheDelegateSaysNone) {
    // Answering kNone refuses the adaptation, so the popover remains a popover even in a compact
    // window.
    struct Keep : ui::PopoverPresentationControllerDelegate {
        ui::ModalPresentationStyle AdaptivePresentationStyle(ui::PopoverPresentationController&,
                                                             const ui::TraitCollection&) override {
            return ui::ModalPresentationStyle::kNone;
        }
    };
    Fixture f({390, 844}, ui::Idiom::kPhone);
    EXPECT_EQ(f.host.GetWindow().Traits().horizontalSizeClass, ui::SizeClass::kCompact);
    auto src = f.Source({100, 100, 50, 50});
    auto plain = f.Popover(src, ui::kArrowUp);
    f.root->Present(plain, false);
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::SheetPresentationController>(
        plain->GetPresentationController()));
    plain->Dismiss(false);

    auto kept = f.Popover(src, ui::kArrowUp);
    auto keep = std::make_shared<Keep>();
    // The delegate is set before presenting, as the presentation controller is already compared
    // right after Present, with no turn in between.
    kept->GetPopoverPresentationController()->SetDelegate(keep);
    f.root->Present(kept, false);
    EXPECT_EQ(kept->GetPresentationController(), kept->GetPopoverPresentationController());
}

TEST(Popover, SizeClassTransitionsReachRootAndPresented) {
    Fixture f({1024, 768});
    auto vc = f.Popover(f.Source({100, 100, 50, 50}), ui::kArrowUp);
    f.root->Present(vc, false);
    f.host.Resize({900, 700});  // stays regular
    EXPECT_EQ(f.root->sizeTransitions, 1);
    EXPECT_EQ(vc->sizeTransitions, 1);
    // The width changed but the size class did not, so only the size callback is due.
    EXPECT_EQ(f.root->traitTransitions, 0);
    f.host.SetInterfaceStyle(ui::InterfaceStyle::kDark);
    // A change of interface style alone does not count as a trait transition; the later totals of
    // 1 come from the step to compact width.
    EXPECT_EQ(vc->traitTransitions, 0);
    f.host.Resize({400, 700});  // compact
    EXPECT_EQ(f.root->sizeTransitions, 2);
    EXPECT_EQ(vc->sizeTransitions, 2);
    EXPECT_EQ(f.root->traitTransitions, 1);
    EXPECT_EQ(vc->traitTransitions, 1);
    EXPECT_EQ(f.host.GetWindow().Traits().horizontalSizeClass, ui::SizeClass::kCompact);
}

TEST(Popover, DarkOverrideDrawsADarkPanel) {
    for (auto style : {ui::InterfaceStyle::kLight, ui::InterfaceStyle::kDark}) {
        Fixture f({600, 600});
        auto vc = f.Popover(f.Source({100, 100, 50, 50}), ui::kArrowUp, {200, 100});
        vc->SetOverrideUserInterfaceStyle(style);
        f.root->Present(vc, false);
        auto bitmap = f.host.Render();
        // The source ends at y 150 and the arrow takes 13 points, so the content covers y 163 to
        // 263; the sample at 200 is well inside it.
        gfx::Color c = bitmap->PixelAt(125, 200);  // inside the panel, under the arrow
        if (style == ui::InterfaceStyle::kDark) {
            EXPECT_LT(c.r, 0.3);
        } else {
            EXPECT_GT(c.r, 0.9);
        }
    }
}

// A style that changes while the popover shows reaches its panel (the arrow and the rim around
// the content) as well as the content: from the presented controller or from the window.
TEST(Popover, PanelFollowsAStyleChangeWhileShown) {
    // set applies a style at one of the two places it can come from, so both routes run through
    // the same checks.
    struct Case {
        const char* what;
        std::function<void(Fixture&, ui::ViewController&, ui::InterfaceStyle)> set;
    };
    const std::vector<Case> cases = {
        {"controller", [](Fixture&, ui::ViewController& vc,
                          ui::InterfaceStyle s) { vc.SetOverrideUserInterfaceStyle(s); }},
        {"window",
         [](Fixture& f, ui::ViewController&, ui::InterfaceStyle s) {
             f.host.GetWindow().SetOverrideUserInterfaceStyle(s);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f({600, 600});
        auto vc = f.Popover(f.Source({100, 100, 50, 50}), ui::kArrowUp, {200, 100});
        c.set(f, *vc, ui::InterfaceStyle::kLight);
        f.root->Present(vc, false);
        // Between the arrow's tip at y 150 and the content's top at 163, so the pixel belongs to
        // the panel's own drawing and not to the content view.
        const gfx::Point arrow{125, 160};  // inside the arrow, above the content
        EXPECT_GT(f.host.Render()->PixelAt(arrow.x, arrow.y).r, 0.9);
        c.set(f, *vc, ui::InterfaceStyle::kDark);
        f.host.RunTurn();
        auto bitmap = f.host.Render();
        EXPECT_LT(bitmap->PixelAt(arrow.x, arrow.y).r, 0.3);
        // The arrow pixel proves that the panel changed; this proves that the presented
        // controller's view did too.
        EXPECT_EQ(vc->GetView()->Traits().style, ui::InterfaceStyle::kDark);
    }
}

TEST(Presentation, ANewerPresentationReplacesAPopoverAndStacksOnASheet) {
    Fixture f;
    auto popover = f.Popover(f.Source({100, 100, 50, 50}), ui::kArrowUp);
    f.root->Present(popover, true);
    f.host.Advance(0.3);
    auto sheet = std::make_shared<Content>();
    // Presented from the root while the popover is still up, so the popover has to make way within
    // this call, hooks included.
    f.root->Present(sheet, false);
    // The popover went first, with its hooks (the memory key is released there).
    EXPECT_EQ(popover->disappeared, 1);
    EXPECT_EQ(f.root->PresentedViewController(), sheet);

    auto second = std::make_shared<Content>();
    f.root->Present(second, false);
    // The root asked for it, but the sheet became its presenter: a sheet is kept and the new one
    // goes on top, whereas a popover is replaced.
    EXPECT_EQ(second->PresentingViewController(), sheet);
    EXPECT_EQ(f.host.GetWindow().Presentations().size(), 2u);
    EXPECT_EQ(sheet->disappeared, 0);

    // Dismissing from the root closes both, each once.
    f.root->Dismiss(false);
    EXPECT_EQ(sheet->disappeared, 1);
    EXPECT_EQ(second->disappeared, 1);
    EXPECT_TRUE(f.host.GetWindow().Presentations().empty());
}

TEST(Sheet, RisesAndClosesOnEscapeOrADragDown) {
    Fixture f({400, 800}, ui::Idiom::kPhone);
    auto sheet = std::make_shared<Content>();
    f.root->Present(sheet, true);
    f.host.Advance(0.4);
    auto pc = std::dynamic_pointer_cast<ui::SheetPresentationController>(
        sheet->GetPresentationController());
    ASSERT_TRUE(pc);
    EXPECT_EQ(pc->SheetFrame().Y(), 10);
    // Touches on the dimmed area do nothing... there is none above the sheet on a full sheet,
    // so drag a little (springs back) and then more than a third (closes).
    f.host.Drag({200, 300}, {200, 400}, 0.5);
    f.host.Advance(0.3);
    EXPECT_EQ(sheet->disappeared, 0);
    EXPECT_EQ(pc->SheetFrame().Y(), 10);
    f.host.Drag({200, 300}, {200, 700}, 0.5);
    f.host.Advance(0.4);
    EXPECT_EQ(sheet->disappeared, 1);

    auto again = std::make_shared<Content>();
    f.root->Present(again, false);
    f.host.KeyPress(kEscape);
    f.host.Advance(0.4);
    EXPECT_EQ(again->disappeared, 1);
}

}  // namespace

#include "platform/ui/AlertController.h"

namespace {

using Style = ui::AlertAction::Style;

// Builds an alert whose handlers append their own title to the log, so the log shows which actions
// ran and in which order. The log is kept as a raw pointer and must outlive the alert.
std::shared_ptr<ui::AlertController> MakeAlert(
    std::vector<std::pair<std::string, Style>> actions, std::vector<std::string>* log,
    ui::AlertController::Style style = ui::AlertController::Style::kAlert) {
    auto a =
        std::make_shared<ui::AlertController>("Clear the tape?", "This cannot be undone.", style);
    for (auto& [title, s] : actions)
        a->AddAction(std::make_shared<ui::AlertAction>(
            title, s, [log, t = title](ui::AlertAction&) { log->push_back(t); }));
    return a;
}

// Frame is relative to the superview; converting the bounds to window coordinates makes views from
// different parents comparable and gives points that can be tapped.
gfx::Rect WindowFrameOf(const std::shared_ptr<ui::View>& v) {
    return v->ConvertRectTo(v->Bounds(), nullptr);
}

// Position follows the style and not the order of adding: a cancel action goes to the left of a
// pair and to the bottom of a stack. An action merely titled "Cancel" with the default style stays
// where it was added.
TEST(Alert, ButtonLayoutAndCancelPosition) {
    struct Case {
        std::vector<std::pair<std::string, Style>> actions;
        // Two short titles share a row. Three actions, or a title too long for half of the card,
        // lead to a stack with buttons of full width.
        bool sideBySide;
        std::string firstDrawn;  // left of a pair / top of a stack
        std::string lastDrawn;
    };
    // clang-format off
    const Case cases[] = {
        {{{"OK", Style::kCancel}}, false, "OK", "OK"},
        {{{"Clear", Style::kDestructive}, {"Cancel", Style::kCancel}}, true, "Cancel", "Clear"},
        {{{"Cancel", Style::kDefault}, {"Clear", Style::kDestructive}}, true, "Cancel", "Clear"},
        {{{"Cancel", Style::kCancel}, {"One", Style::kDefault}, {"Two", Style::kDefault}}, false,
         "One", "Cancel"},
        {{{"A title far too long for half a card", Style::kDefault}, {"No", Style::kCancel}},
         false, "A title far too long for half a card", "No"},
    };
    // clang-format on
    for (const auto& c : cases) {
        Fixture f;
        std::vector<std::string> log;
        auto alert = MakeAlert(c.actions, &log);
        f.root->Present(alert, false);
        f.host.RunTurn();
        EXPECT_EQ(alert->GetView()->Bounds().Width(), 270);
        std::vector<std::shared_ptr<ui::Button>> buttons;
        for (auto& a : alert->Actions()) buttons.push_back(alert->ButtonFor(*a));
        auto first = alert->GetView()->FindByAccessibilityIdentifier("alert." + c.firstDrawn);
        auto last = alert->GetView()->FindByAccessibilityIdentifier("alert." + c.lastDrawn);
        ASSERT_TRUE(first && last);
        gfx::Rect r0 = WindowFrameOf(first), r1 = WindowFrameOf(last);
        if (c.sideBySide) {
            EXPECT_EQ(r0.Y(), r1.Y());
            EXPECT_LT(r0.X(), r1.X());
            // Half of the 270 point card.
            EXPECT_EQ(r0.Width(), 135);
        } else {
            EXPECT_EQ(r0.Width(), 270);
            // Equality is allowed because a single action is both first and last.
            EXPECT_LE(r0.Y(), r1.Y());
        }
        // Centred in the window.
        gfx::Rect card = WindowFrameOf(alert->GetView());
        // The middle of the default 1024 by 768 window; half a point of tolerance covers a card of
        // odd height placed on whole points.
        EXPECT_NEAR(card.MidX(), 512, 0.5);
        EXPECT_NEAR(card.MidY(), 384, 0.5);
    }
}

TEST(Alert, TitleColoursDestructiveRedAndCustom) {
    Fixture f({600, 600});
    std::vector<std::string> log;
    auto alert = MakeAlert({{"Cancel", Style::kDefault}, {"Clear", Style::kDestructive}}, &log);
    // Green at 200 of 255 is about 0.78, which clears the 0.6 that the check below asks for.
    alert->Actions()[0]->SetTitleColor(ui::Color::Rgb(0, 200, 0));
    f.root->Present(alert, false);
    auto bitmap = f.host.Render();
    // Scans the button's whole area until one pixel matches. Loose bounds suffice, since glyph
    // edges are blended with the background and only the solid parts carry the full colour.
    auto colourIn = [&](const std::string& title, auto pred) {
        gfx::Rect r =
            WindowFrameOf(alert->GetView()->FindByAccessibilityIdentifier("alert." + title));
        for (int y = static_cast<int>(r.MinY()); y < r.MaxY(); ++y)
            for (int x = static_cast<int>(r.MinX()); x < r.MaxX(); ++x)
                if (pred(bitmap->PixelAt(x, y))) return true;
        return false;
    };
    EXPECT_TRUE(
        colourIn("Clear", [](gfx::Color c) { return c.r > 0.8 && c.g < 0.4 && c.b < 0.4; }));
    EXPECT_TRUE(
        colourIn("Cancel", [](gfx::Color c) { return c.g > 0.6 && c.r < 0.3 && c.b < 0.3; }));
    // The custom colour belongs to one action; a trace of red would mean that the destructive
    // colour had spread to its neighbour.
    EXPECT_FALSE(colourIn("Cancel", [](gfx::Color c) { return c.r > 0.8 && c.g < 0.4; }));
}

TEST(Alert, TapRunsTheHandlerOnceAfterTheAlertIsGone) {
    Fixture f;
    std::vector<std::string> log;
    auto alert = MakeAlert({{"Cancel", Style::kDefault}, {"Clear", Style::kDestructive}}, &log);
    bool goneWhenRun = false;
    // The handler captures the local alert by reference; a copy of the pointer inside an action
    // that the alert owns would keep the alert alive in a cycle. It records whether the
    // presentation had already ended when it ran.
    alert->AddAction(std::make_shared<ui::AlertAction>(
        "Check", Style::kDefault,
        [&](ui::AlertAction&) { goneWhenRun = !alert->GetPresentationController(); }));
    f.root->Present(alert, true);
    f.host.Advance(0.3);
    gfx::Point tap =
        WindowFrameOf(alert->GetView()->FindByAccessibilityIdentifier("alert.Check")).Center();
    f.host.Tap(tap);
    // The second tap arrives while the alert is on its way out.
    f.host.Tap(tap);
    f.host.Advance(0.3);
    EXPECT_TRUE(goneWhenRun);
    // "Check" does not write to the log, so an empty log shows that neither of the other two
    // actions ran.
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(f.host.GetWindow().Presentations().empty());
}

TEST(Alert, KeysAndModality) {
    struct Case {
        std::vector<std::pair<std::string, Style>> actions;
        int key;
        std::vector<std::string> want;
    };
    // A lone action answers both keys. With two, Escape looks for the cancel style, so a default
    // action titled "Cancel" is not enough, and Return does nothing as no preferred action is set.
    const Case cases[] = {
        {{{"OK", Style::kDefault}}, kReturn, {"OK"}},
        {{{"OK", Style::kDefault}}, kEscape, {"OK"}},
        {{{"Delete", Style::kDestructive}, {"Keep", Style::kCancel}}, kEscape, {"Keep"}},
        {{{"Delete", Style::kDestructive}, {"Keep", Style::kCancel}}, kReturn, {}},
        {{{"Cancel", Style::kDefault}, {"Clear", Style::kDestructive}}, kEscape, {}},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.root->BecomeFirstResponder();
        std::vector<std::string> log;
        auto alert = MakeAlert(c.actions, &log);
        f.root->Present(alert, false);
        f.host.KeyPress(c.key);
        f.host.Advance(0.3);
        EXPECT_EQ(log, c.want);
        // The calculator behind never saw the key, and a touch behind does nothing.
        EXPECT_EQ(f.root->equals, 0);
        // No action matched the key, so the alert must still be up and keep blocking touches to
        // the root.
        if (c.want.empty()) {
            f.host.Tap({30, 25});
            EXPECT_EQ(f.root->keyTaps, 0);
            EXPECT_TRUE(alert->GetPresentationController());
        } else {
            // Focus came back: the key command runs again.
            EXPECT_TRUE(f.root->IsFirstResponder());
            f.host.KeyPress(kReturn);
            // Exactly one: this key press counted, and the one the alert had received earlier did
            // not.
            EXPECT_EQ(f.root->equals, 1);
        }
    }
}

TEST(Alert, PreferredActionIsSemiboldAndReturnRunsIt) {
    Fixture f;
    std::vector<std::string> log;
    auto alert = MakeAlert({{"Open Settings", Style::kDefault}, {"Cancel", Style::kCancel}}, &log);
    // Return has no target among two actions until one of them is preferred; the semibold title
    // shows the user which one that is.
    alert->SetPreferredAction(alert->Actions()[0]);
    f.root->Present(alert, false);
    f.host.RunTurn();
    auto weight = [&](size_t i) {
        return alert->ButtonFor(*alert->Actions()[i])->TitleLabel()->Font().GetWeight();
    };
    // Emphasis goes to the preferred action, and the cancel action is left at regular weight.
    EXPECT_EQ(weight(0), gfx::Font::Weight::kSemibold);
    EXPECT_EQ(weight(1), gfx::Font::Weight::kRegular);
    f.host.KeyPress(kReturn);
    f.host.Advance(0.3);
    EXPECT_EQ(log, (std::vector<std::string>{"Open Settings"}));
}

TEST(ActionSheet, PopoverOnRegularWidthsSheetOnCompactOnes) {
    {
        Fixture f({1024, 768});
        std::vector<std::string> log;
        auto sheet = MakeAlert({{"PDF", Style::kDefault}, {"Cancel", Style::kCancel}}, &log,
                               ui::AlertController::Style::kActionSheet);
        auto src = f.Source({500, 100, 40, 40});
        sheet->GetPopoverPresentationController()->SetSourceView(src);
        f.root->Present(sheet, false);
        EXPECT_TRUE(sheet->IsShownAsPopover());
        EXPECT_FALSE(sheet->ButtonFor(*sheet->Actions()[1]));  // no cancel row
        // Far from the panel near the source at the top. The popover has no row for the cancel
        // action, so a tap outside runs it instead, which keeps its handler reachable.
        f.host.Tap({10, 700});
        f.host.Advance(0.3);
        EXPECT_EQ(log, (std::vector<std::string>{"Cancel"}));
    }
    {
        Fixture f({390, 844}, ui::Idiom::kPhone);
        std::vector<std::string> log;
        auto sheet = MakeAlert({{"PDF", Style::kDefault}, {"Cancel", Style::kCancel}}, &log,
                               ui::AlertController::Style::kActionSheet);
        // The source is set as before, but on a compact width it plays no part in the placement:
        // the sheet sits at the bottom of the window although the source is at the top.
        sheet->GetPopoverPresentationController()->SetSourceView(f.Source({10, 10, 40, 40}));
        f.root->Present(sheet, false);
        f.host.RunTurn();
        EXPECT_FALSE(sheet->IsShownAsPopover());
        auto pdf = WindowFrameOf(sheet->ButtonFor(*sheet->Actions()[0]));
        auto cancel = WindowFrameOf(sheet->ButtonFor(*sheet->Actions()[1]));
        // The cancel button stands apart from the other actions, with at least the group gap
        // between them.
        EXPECT_GE(cancel.MinY(), pdf.MaxY() + ui::AlertController::kGroupGap);
        EXPECT_LE(cancel.MaxY(), 844);
        EXPECT_GT(cancel.MaxY(), 800);  // at the bottom of the window
        f.host.Tap(cancel.Center());
        f.host.Advance(0.4);
        EXPECT_EQ(log, (std::vector<std::string>{"Cancel"}));
    }
}

}  // namespace

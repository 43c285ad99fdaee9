/*
 * Exercises the view tree without a real display: who gets a touch, in which order children lie,
 * which looks are inherited, and when layout and controller hooks run. Hit tests build a small
 * fixed tree and compare the identifier of the view found. Tests of style, damage and lifecycle
 * use a headless host, whose window supplies the traits and tracks the damage. Small subclasses
 * count or log the calls they receive, and tests clear these records between steps to measure one
 * step alone.
 */
#include <gtest/gtest.h>

#include "platform/host/HeadlessHost.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

using ui::View;

std::shared_ptr<View> MakeView(double x, double y, double w, double h, const char* id) {
    auto v = std::make_shared<View>(gfx::Rect{x, y, w, h});
    v->SetAccessibilityIdentifier(id);
    return v;
}

// A view that accepts touches outside its bounds on the right (like a switch whose images stick
// out of it).
class WideHitView : public View {
  public:
    using View::View;
    // Ranges include the low edge and exclude the high one. With a width of 50, x from 0 up to but
    // not including 100 counts as inside; y gets no extension.
    bool PointInside(gfx::Point p, const ui::Event*) const override {
        return p.y >= 0 && p.y < Bounds().Height() && p.x >= 0 && p.x < Bounds().Width() + 50;
    }
};

// All four views are in one tree: in root's coordinates a covers 10 to 110 on both axes, b 50 to
// 150 and child 60 to 80, so a and b overlap from 50 to 110.
class HitTest : public ::testing::Test {
  protected:
    // Also called by hand inside a test to get a fresh tree, so it must replace all four views and
    // keep nothing from the previous round.
    void SetUp() override {
        root = MakeView(0, 0, 400, 400, "root");
        a = MakeView(10, 10, 100, 100, "a");
        b = MakeView(50, 50, 100, 100, "b");  // overlaps a, in front
        child = MakeView(10, 10, 20, 20, "child");
        root->AddSubview(a);
        root->AddSubview(b);
        b->AddSubview(child);
    }
    std::string Hit(double x, double y) {
        auto v = root->HitTest({x, y});
        return v ? v->AccessibilityIdentifier() : "none";
    }
    std::shared_ptr<View> root, a, b, child;
};

TEST_F(HitTest, FrontmostDeepestVisibleInteractiveView) {
    EXPECT_EQ(Hit(20, 20), "a");
    EXPECT_EQ(Hit(80, 80), "b");      // overlap: b is in front
    EXPECT_EQ(Hit(65, 65), "child");  // b's origin 50 + child 10
    EXPECT_EQ(Hit(300, 300), "root");
    EXPECT_EQ(Hit(-1, 5), "none");

    root->BringSubviewToFront(a.get());
    EXPECT_EQ(Hit(80, 80), "a");
    root->SendSubviewToBack(a.get());
    EXPECT_EQ(Hit(80, 80), "b");
}

TEST_F(HitTest, SkipsHiddenDisabledAndTransparentViews) {
    struct Case {
        const char* name;
        std::function<void(View&)> change;
    };
    std::vector<Case> cases = {
        {"hidden", [](View& v) { v.SetHidden(true); }},
        {"interaction off", [](View& v) { v.SetUserInteractionEnabled(false); }},
        {"alpha 0.005", [](View& v) { v.SetAlpha(0.005); }},
    };
    for (auto& c : cases) {
        SetUp();
        c.change(*b);
        EXPECT_EQ(Hit(80, 80), "a") << c.name;
        EXPECT_EQ(Hit(65, 65), "a") << c.name;  // the child goes with its parent
        // (140, 140) lies in b but beyond a's edge at 110, so with b skipped only root is left.
        EXPECT_EQ(Hit(140, 140), "root") << c.name;
    }
    SetUp();
    // Nearly transparent views are skipped, but 0.02 is enough to be hit, so the cut-off lies
    // somewhere from 0.005 up to 0.02.
    b->SetAlpha(0.02);
    EXPECT_EQ(Hit(80, 80), "b");
}

TEST_F(HitTest, OutsideParentOnlyWhenParentSaysSo) {
    auto sticking = MakeView(90, 0, 40, 20, "sticking");  // sticks out of a (width 100)
    a->AddSubview(sticking);
    // x = 95 in a is inside both a (up to 100) and sticking (90 to 130). At 115 the point is still
    // in sticking, but a rejects it, and its children go with it.
    EXPECT_EQ(Hit(10 + 95, 15), "sticking");
    EXPECT_EQ(Hit(10 + 115, 15), "root");  // outside a: a's PointInside says no

    auto wide = std::make_shared<WideHitView>(gfx::Rect{200, 200, 50, 50});
    wide->SetAccessibilityIdentifier("wide");
    root->AddSubview(wide);
    // In wide's own coordinates 280 is 80, under the limit of 50 + 50, while 310 is 110 and falls
    // through to root.
    EXPECT_EQ(Hit(280, 220), "wide");
    EXPECT_EQ(Hit(310, 220), "root");
}

TEST_F(HitTest, FlippedViewMapsPoints) {
    // A y-flipped container (like the tape table): its top child is drawn at the bottom.
    auto table = MakeView(0, 200, 100, 100, "table");
    auto row = MakeView(0, 0, 100, 20, "row");
    table->AddSubview(row);
    root->AddSubview(table);
    // The flip is about the table's centre, y = 250 in root, so the row's 0 to 20 shows at 280 to
    // 300. The point y = 290 maps back to 10, inside the row; 205 maps to 95, outside it.
    table->SetTransform(gfx::Transform::Scale(1, -1));
    EXPECT_EQ(Hit(50, 290), "row");
    EXPECT_EQ(Hit(50, 205), "table");
    gfx::Point inRow = row->ConvertPointFrom({50, 290}, nullptr);
    EXPECT_NEAR(inRow.y, 10, 1e-9);
    gfx::Point back = row->ConvertPointTo(inRow, nullptr);
    EXPECT_NEAR(back.y, 290, 1e-9);
}

TEST(ViewTree, OrderOwnershipAndLookups) {
    auto root = MakeView(0, 0, 10, 10, "root");
    auto a = MakeView(0, 0, 1, 1, "a"), b = MakeView(0, 0, 1, 1, "b"),
         c = MakeView(0, 0, 1, 1, "c");
    root->AddSubview(a);
    root->AddSubview(c);
    root->InsertSubview(b, 1);
    auto ids = [&] {
        std::string s;
        for (auto& v : root->Subviews()) s += v->AccessibilityIdentifier();
        return s;
    };
    EXPECT_EQ(ids(), "abc");
    root->InsertSubviewBelow(c, a.get());
    EXPECT_EQ(ids(), "cab");
    // The target place has to be worked out with c already taken out: "cab" without c is "ab", and
    // above b is then index 2, the end of the list.
    root->InsertSubviewAbove(c, b.get());
    EXPECT_EQ(ids(), "abc");
    // Layers follow.
    ASSERT_EQ(root->GetLayer().Sublayers().size(), 3u);
    EXPECT_EQ(root->GetLayer().Sublayers()[2].get(), &c->GetLayer());

    b->SetTag(7);
    EXPECT_EQ(root->ViewWithTag(7), b);
    EXPECT_EQ(root->FindByAccessibilityIdentifier("c"), c);

    // Moving a view to another parent removes it from the first.
    a->AddSubview(c);
    EXPECT_EQ(ids(), "ab");
    EXPECT_EQ(c->Superview(), a);
    // A superview holds its subviews; removing drops the reference.
    std::weak_ptr<View> weak = b;
    b.reset();
    EXPECT_FALSE(weak.expired());
    // The pointer from lock() keeps the view alive for the length of the call; it ends with the
    // statement, and the view with it.
    weak.lock()->RemoveFromSuperview();
    EXPECT_TRUE(weak.expired());
    // No cycles: adding an ancestor below its descendant is refused.
    c->AddSubview(root);
    // Had the call gone through, root would be its own ancestor through a and c, and shared
    // pointers in such a ring would never be freed.
    EXPECT_EQ(root->Superview(), nullptr);
}

TEST(ViewLooks, BackgroundAbsentClearAndColourDiffer) {
    View v;
    EXPECT_FALSE(v.BackgroundColor().has_value());
    v.SetBackgroundColor(ui::Color::Clear());
    ASSERT_TRUE(v.BackgroundColor().has_value());
    EXPECT_EQ(v.BackgroundColor()->Alpha(), 0);
    v.SetBackgroundColor(ui::Color::SystemRed());
    // The layer holds a plain resolved colour; this view has no window and resolves to the light
    // one.
    EXPECT_EQ(v.GetLayer().BackgroundColor(), ui::Color::SystemRed().Light());
}

TEST(ViewLooks, TintInheritsAndInterfaceStyleResolves) {
    host::HeadlessHost h(host::HostOptions::Sized({100, 100}));
    auto parent = std::make_shared<View>(gfx::Rect{0, 0, 50, 50});
    auto child = std::make_shared<View>(gfx::Rect{0, 0, 10, 10});
    parent->AddSubview(child);
    h.GetWindow().AddSubview(parent);
    EXPECT_EQ(child->EffectiveTintColor(), ui::Color::SystemBlue());
    parent->SetTintColor(ui::Color::SystemRed());
    EXPECT_EQ(child->EffectiveTintColor(), ui::Color::SystemRed());

    // White in light style, black in dark. The layer stores only the resolved value, so each style
    // change has to resolve it again without a new SetBackgroundColor.
    ui::Color dyn(gfx::Color::White(1), gfx::Color::Black());
    child->SetBackgroundColor(dyn);
    EXPECT_EQ(child->Traits().style, ui::InterfaceStyle::kLight);
    EXPECT_EQ(child->GetLayer().BackgroundColor(), gfx::Color::White(1));
    h.SetInterfaceStyle(ui::InterfaceStyle::kDark);
    EXPECT_EQ(child->GetLayer().BackgroundColor(), gfx::Color::Black());
    // An override on a view wins over the window, for its whole subtree.
    parent->SetOverrideUserInterfaceStyle(ui::InterfaceStyle::kLight);
    EXPECT_EQ(child->Traits().style, ui::InterfaceStyle::kLight);
    EXPECT_EQ(child->GetLayer().BackgroundColor(), gfx::Color::White(1));
    parent->SetOverrideUserInterfaceStyle(ui::InterfaceStyle::kUnspecified);
    EXPECT_EQ(child->Traits().style, ui::InterfaceStyle::kDark);
}

// Setting the tint a view already has (a theme applied again on every relayout) changes nothing
// and damages nothing; a new tint still reaches the subtree and is drawn.
TEST(ViewLooks, TheSameTintAgainDamagesNothing) {
    host::HeadlessHost h(host::HostOptions::Sized({100, 100}));
    auto parent = std::make_shared<View>(gfx::Rect{0, 0, 50, 50});
    auto child = std::make_shared<View>(gfx::Rect{0, 0, 10, 10});
    parent->AddSubview(child);
    h.GetWindow().AddSubview(parent);
    parent->SetTintColor(ui::Color::SystemRed());
    h.RunTurn();
    // Damage left from the set-up has to be drawn away here, or the check after the repeated tint
    // would see it.
    h.RenderFrame();
    parent->SetTintColor(ui::Color::SystemRed());
    EXPECT_FALSE(h.GetWindow().Damage().HasDamage());
    parent->SetTintColor(ui::Color::SystemBlue());
    EXPECT_TRUE(h.GetWindow().Damage().HasDamage());
    EXPECT_EQ(child->EffectiveTintColor(), ui::Color::SystemBlue());
}

// Counts trait changes and remembers the style it was told it had before.
class TraitCountingView : public View {
  public:
    using View::View;
    void TraitCollectionDidChange(const ui::TraitCollection& previous) override {
        ++changes;
        previousStyle = previous.style;
    }
    int changes = 0;
    ui::InterfaceStyle previousStyle = ui::InterfaceStyle::kUnspecified;
};

// A light/dark switch reaches every view that follows the window, with the traits it really had
// before, and no view pinned to its own style (nor its subtree).
TEST(ViewLooks, TraitChangesSkipViewsPinnedToTheirOwnStyle) {
    host::HeadlessHost h(host::HostOptions::Sized({100, 100}));
    auto follower = std::make_shared<TraitCountingView>(gfx::Rect{0, 0, 50, 50});
    auto pinned = std::make_shared<TraitCountingView>(gfx::Rect{0, 0, 40, 40});
    auto inside = std::make_shared<TraitCountingView>(gfx::Rect{0, 0, 10, 10});
    auto underFollower = std::make_shared<TraitCountingView>(gfx::Rect{0, 0, 10, 10});
    pinned->SetOverrideUserInterfaceStyle(ui::InterfaceStyle::kLight);
    pinned->AddSubview(inside);
    follower->AddSubview(pinned);
    follower->AddSubview(underFollower);
    h.GetWindow().AddSubview(follower);
    // Joining the window may already report traits, so counting starts from zero here.
    for (const auto& v : {follower, pinned, inside, underFollower}) v->changes = 0;
    h.SetInterfaceStyle(ui::InterfaceStyle::kDark);
    EXPECT_EQ(follower->changes, 1);
    EXPECT_EQ(underFollower->changes, 1);
    EXPECT_EQ(underFollower->previousStyle, ui::InterfaceStyle::kLight);
    EXPECT_EQ(pinned->changes, 0);
    EXPECT_EQ(inside->changes, 0);
    // Back to light: the pinned view was light all along.
    h.SetInterfaceStyle(ui::InterfaceStyle::kLight);
    EXPECT_EQ(follower->changes, 2);
    EXPECT_EQ(follower->previousStyle, ui::InterfaceStyle::kDark);
    EXPECT_EQ(pinned->changes, 0);
    EXPECT_EQ(inside->changes, 0);
    // The window has to be dark before the unpinning; under a light window the pinned views' style
    // would not change and no call would be due.
    h.SetInterfaceStyle(ui::InterfaceStyle::kDark);
    // Unpinned, it follows the window again and hears that it was light.
    pinned->SetOverrideUserInterfaceStyle(ui::InterfaceStyle::kUnspecified);
    EXPECT_EQ(pinned->changes, 1);
    EXPECT_EQ(inside->changes, 1);
    EXPECT_EQ(inside->previousStyle, ui::InterfaceStyle::kLight);
}

TEST(ViewLooks, NamedColoursHaveLightAndDarkAndMagentaWhenMissing) {
    auto c = ui::Color::Named("AppTextHl");
    ASSERT_TRUE(c);
    EXPECT_NE(c->Light(), c->Dark());
    EXPECT_FALSE(ui::Color::Named("Themes/Nope/Missing"));
    EXPECT_EQ(ui::Color::NamedOrMagenta("Themes/Nope/Missing"), ui::Color::Magenta());
}

// Both hooks call the base first and then record. The first subview is placed from the parent's
// width, so its frame shows which size the last layout saw: 100 gives 50, 60 gives 30.
class CountingView : public View {
  public:
    using View::View;
    void LayoutSubviews() override {
        View::LayoutSubviews();
        ++layouts;
        if (!Subviews().empty()) Subviews()[0]->SetFrame({0, 0, Bounds().Width() / 2, 10});
    }
    void UpdateConstraints() override {
        View::UpdateConstraints();
        order.push_back(AccessibilityIdentifier());
    }
    int layouts = 0;
    // One list for all instances, since the order between different views is what matters. It
    // outlives a test, so it is cleared before measuring.
    static inline std::vector<std::string> order;
};

TEST(ViewLayout, PassesRunHooksInOrder) {
    auto root = std::make_shared<CountingView>(gfx::Rect{0, 0, 100, 100});
    auto kid = std::make_shared<CountingView>(gfx::Rect{0, 0, 10, 10});
    root->SetAccessibilityIdentifier("root");
    kid->SetAccessibilityIdentifier("kid");
    root->AddSubview(kid);
    CountingView::order.clear();
    root->LayoutIfNeeded();
    EXPECT_EQ(CountingView::order, (std::vector<std::string>{"root", "kid"}));  // top-down
    EXPECT_EQ(root->layouts, 1);
    EXPECT_EQ(kid->Frame().Width(), 50);
    root->LayoutIfNeeded();
    EXPECT_EQ(root->layouts, 1);      // nothing pending
    root->SetFrame({0, 0, 60, 100});  // a new size asks for layout
    EXPECT_TRUE(root->NeedsLayout());
    root->LayoutIfNeeded();
    EXPECT_EQ(kid->Frame().Width(), 30);
    EXPECT_TRUE(root->TranslatesAutoresizingMaskIntoConstraints());
}

class RecordingController : public ui::ViewController {
  public:
    void ViewDidLoad() override { log.push_back("didLoad"); }
    void ViewWillAppear(bool) override { log.push_back("willAppear"); }
    void ViewDidAppear(bool) override { log.push_back("didAppear"); }
    void ViewWillLayoutSubviews() override { log.push_back("willLayout"); }
    void ViewDidLayoutSubviews() override { log.push_back("didLayout"); }
    void ViewWillTransitionToSize(gfx::Size s) override {
        log.push_back("transition " + std::to_string(int(s.width)));
    }
    void ViewSafeAreaInsetsDidChange() override { log.push_back("safeArea"); }
    void TraitCollectionDidChange(const ui::TraitCollection&) override { log.push_back("traits"); }
    std::vector<std::string> log;
};

TEST(ViewController, LifecycleOrderAtStartAndResize) {
    // Wide enough for a regular width, so joining the window changes no trait.
    auto opts = host::HostOptions::Sized({600, 200});
    opts.safeArea = {20, 0, 34, 0};
    host::HeadlessHost h(opts);
    auto vc = std::make_shared<RecordingController>();
    h.SetRootViewController(vc);
    // The view is laid out between willAppear and didAppear. The insets set above are not zero,
    // yet no safeArea entry is expected at the start; the resize below does report one.
    EXPECT_EQ(vc->log, (std::vector<std::string>{"didLoad", "willAppear", "willLayout", "didLayout",
                                                 "didAppear"}));
    EXPECT_EQ(vc->GetView()->Frame(), (gfx::Rect{0, 0, 600, 200}));
    EXPECT_EQ(vc->SafeAreaInsets().bottom, 34);
    vc->log.clear();
    h.Resize({800, 200});
    // Guards the indexing below. Only the first two entries are fixed; what follows them, such as
    // layout, is left open.
    ASSERT_GE(vc->log.size(), 3u);
    EXPECT_EQ(vc->log[0], "transition 800");
    EXPECT_EQ(vc->log[1], "safeArea");
    EXPECT_EQ(vc->GetView()->Frame().Width(), 800);
    vc->log.clear();
    h.SetInterfaceStyle(ui::InterfaceStyle::kDark);
    EXPECT_EQ(vc->log, (std::vector<std::string>{"traits"}));
    // A controller's override decides its view's style.
    vc->SetOverrideUserInterfaceStyle(ui::InterfaceStyle::kLight);
    // The window is dark at this point, so light can come only from the override.
    EXPECT_EQ(vc->GetView()->Traits().style, ui::InterfaceStyle::kLight);
}

}  // namespace

/*
 * Tests layout passes from both ends: constraints, frames and invalidations go in, and the frames
 * handed to a minimal view tree come out. The fixture owns a root of 400 by 300, the engine built
 * on it and a log sink, so a test can also assert that a conflict or an endless pass was reported.
 * Changes only mark work as pending; LayoutIfNeeded then runs constraint hooks, solves, applies
 * frames and runs layout hooks, repeating while a hook leaves work. Other tests count tree walks
 * and pivots, and a random run checks the solved frames against the constraints themselves.
 */
#include "platform/ui/layout/LayoutEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutGuide.h"
#include "platform/ui/layout/LayoutItem.h"

namespace ui {
namespace {

// The smallest view the layout needs: a tree, a frame, a placement switch and hooks.
class TestView : public LayoutItem {
  public:
    // With framePlaced true the view's frame is an input that others can be constrained to; with
    // false the solver decides the frame.
    explicit TestView(bool framePlaced = false) : framePlaced_(framePlaced) {}
    // Children are shared and may outlive this view, so their raw back pointers are cleared.
    ~TestView() override {
        for (auto& c : children_) c->parent_ = nullptr;
    }

    // parent_ is set first so that LayoutParent() already answers when DidMoveToLayoutParent runs.
    // The child must have no parent yet: nothing here takes it out of an earlier one.
    void Add(const std::shared_ptr<TestView>& child) {
        child->parent_ = this;
        children_.push_back(child);
        child->DidMoveToLayoutParent();
    }
    // The notice goes out while parent_ is still set, so the way up to the root is still there.
    // The copy in keep matters because the erased entry may be the last owner; without it, the
    // write to parent_ at the end would touch a destroyed view.
    void RemoveFromParent() {
        if (!parent_) return;
        WillMoveFromLayoutParent();
        auto& siblings = parent_->children_;
        std::shared_ptr<TestView> keep;
        for (auto it = siblings.begin(); it != siblings.end(); ++it) {
            if (it->get() == this) {
                keep = *it;
                siblings.erase(it);
                break;
            }
        }
        parent_ = nullptr;
    }

    LayoutItem* LayoutParent() const override { return parent_; }
    void ForEachLayoutChild(const std::function<void(LayoutItem&)>& fn) const override {
        ++walked;
        for (const auto& c : children_) fn(*c);
    }
    bool TranslatesFrameIntoConstraints() const override { return framePlaced_; }
    gfx::Rect FrameInParent() const override { return frame; }
    void ApplyLayoutFrame(const gfx::Rect& f) override {
        frame = f;
        ++applied;
        displaced = false;
    }
    // Outside an animation a view moved by code stays put; inside one it asks for its solved frame
    // back.
    bool ReturnsToSolvedFrame() const override { return displaced && inAnimation; }
    bool InAnimationBlock() const override { return inAnimation; }
    gfx::Size IntrinsicContentSize() const override { return intrinsic; }
    void UpdateConstraints() override {
        if (onUpdateConstraints) onUpdateConstraints();
    }
    void LayoutSubviews() override {
        if (onLayoutSubviews) onLayoutSubviews();
    }

    // Sets the frame as code does (frame-placed views and physics-driven ones).
    void SetFrameByCode(const gfx::Rect& f) {
        frame = f;
        FrameDidChange();
    }

    // Moves a constraint-placed view as code does (a thrown view).
    void MoveByCode(const gfx::Rect& f) {
        // Unlike SetFrameByCode this does not report a changed frame, only that some view is off
        // its solved place. The view must already be in a tree with an engine.
        frame = f;
        displaced = true;
        Engine()->SetDisplaced();
    }

    // Shared by all instances, so a test that sets it has to set it back, or later tests would run
    // as if animated.
    static inline bool inAnimation = false;  // the caller is in an animation block
    gfx::Rect frame;
    bool displaced = false;
    int applied = 0;
    mutable int walked = 0;  // times a walk of the tree went through this item's children
    gfx::Size intrinsic{kNoIntrinsicMetric, kNoIntrinsicMetric};
    std::function<void()> onUpdateConstraints;
    std::function<void()> onLayoutSubviews;

  private:
    bool framePlaced_;
    TestView* parent_ = nullptr;
    std::vector<std::shared_ptr<TestView>> children_;
};

using C = std::shared_ptr<LayoutConstraint>;

// A window: root view placed at the window bounds and its engine.
class LayoutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = std::make_shared<TestView>(true);
        root->frame = {0, 0, 400, 300};
        engine = std::make_unique<LayoutEngine>(*root);
        previousSink = core::Log::SetSink(
            [this](core::Log::Level, std::string_view line) { log.emplace_back(line); });
    }
    // The sink captures this fixture, so it must be taken out before the fixture goes.
    void TearDown() override { core::Log::SetSink(previousSink); }

    std::shared_ptr<TestView> AddView(TestView& parent, bool framePlaced = false) {
        auto v = std::make_shared<TestView>(framePlaced);
        parent.Add(v);
        return v;
    }
    void Resize(double w, double h) {
        root->SetFrameByCode({0, 0, w, h});
        root->SetNeedsLayout();
        engine->LayoutIfNeeded();
    }
    // Pins all four edges of v to those of other, inset by `inset`.
    std::vector<C> Pin(LayoutItem& v, LayoutItem& other, double inset = 0) {
        // The constraints come back inactive, in the order leading, trailing, top, bottom; tests
        // rely on it when they index the list. The far edges take the negative inset, since
        // trailing = other's trailing - inset.
        return {v.LeadingAnchor().ConstraintEqualTo(other.LeadingAnchor(), inset),
                v.TrailingAnchor().ConstraintEqualTo(other.TrailingAnchor(), -inset),
                v.TopAnchor().ConstraintEqualTo(other.TopAnchor(), inset),
                v.BottomAnchor().ConstraintEqualTo(other.BottomAnchor(), -inset)};
    }

    std::shared_ptr<TestView> root;
    // Declared after root, so when the fixture goes the engine is destroyed before the view it was
    // built on.
    std::unique_ptr<LayoutEngine> engine;
    std::vector<std::string> log;
    core::Log::Sink previousSink;
};

void ExpectRect(const gfx::Rect& r, double x, double y, double w, double h, const char* what) {
    EXPECT_NEAR(r.X(), x, 1e-6) << what;
    EXPECT_NEAR(r.Y(), y, 1e-6) << what;
    EXPECT_NEAR(r.Width(), w, 1e-6) << what;
    EXPECT_NEAR(r.Height(), h, 1e-6) << what;
}

// Keys of a keypad placed between column guides that split it evenly; the guides and keys
// follow the window when it is resized.
TEST_F(LayoutTest, KeypadGridBetweenSeparatorGuides) {
    auto keypad = AddView(*root);
    LayoutConstraint::Activate(Pin(*keypad, *root, 10));
    constexpr int kColumns = 4;
    std::vector<std::shared_ptr<LayoutGuide>> cols;
    std::vector<std::shared_ptr<TestView>> keys;
    std::vector<C> cs;
    for (int i = 0; i < kColumns; ++i) {
        auto g = std::make_shared<LayoutGuide>();
        g->SetIdentifier("col " + std::to_string(i));
        keypad->AddLayoutGuide(g);
        // Each guide starts where the last one ended, so cols.back() must still be the previous
        // guide here; the push comes after.
        cs.push_back(g->LeadingAnchor().ConstraintEqualTo(i == 0 ? keypad->LeadingAnchor()
                                                                 : cols.back()->TrailingAnchor()));
        cs.push_back(g->WidthAnchor().ConstraintEqualTo(keypad->WidthAnchor(), 1.0 / kColumns, 0));
        cs.push_back(g->TopAnchor().ConstraintEqualTo(keypad->TopAnchor()));
        cs.push_back(g->HeightAnchor().ConstraintEqualTo(keypad->HeightAnchor()));
        cols.push_back(g);
        auto key = AddView(*keypad);
        cs.push_back(key->LeadingAnchor().ConstraintEqualTo(g->LeadingAnchor(), 2));
        cs.push_back(key->TrailingAnchor().ConstraintEqualTo(g->TrailingAnchor(), -2));
        cs.push_back(key->CenterYAnchor().ConstraintEqualTo(g->CenterYAnchor()));
        cs.push_back(key->HeightAnchor().ConstraintEqualTo(key->WidthAnchor(), 0.5, 0));
        keys.push_back(key);
    }
    // Implied by the others: accepted without complaint.
    cs.push_back(cols.back()->TrailingAnchor().ConstraintEqualTo(keypad->TrailingAnchor()));
    LayoutConstraint::Activate(cs);
    engine->LayoutIfNeeded();

    EXPECT_TRUE(log.empty());
    ExpectRect(keypad->frame, 10, 10, 380, 280, "keypad");
    for (int i = 0; i < kColumns; ++i) {
        // The keypad is 400 - 20 = 380 wide, so a guide gets 95. A key loses 2 on each side,
        // giving 91, and is half as high, 45.5; centred in 280 its top is 140 - 22.75. Frames are
        // relative to the parent, so the keypad's own offset of 10 does not appear.
        ExpectRect(cols[i]->LayoutFrame(), i * 95.0, 0, 95, 280, "guide");
        ExpectRect(keys[i]->frame, i * 95.0 + 2, 140 - 22.75, 91, 45.5, "key");
    }

    Resize(810, 300);
    for (int i = 0; i < kColumns; ++i) {
        ExpectRect(cols[i]->LayoutFrame(), i * 197.5, 0, 197.5, 280, "guide after resize");
        EXPECT_NEAR(keys[i]->frame.Width(), 193.5, 1e-6);
    }
}

// Width wished to be the window's (750), height from the width (999), height capped (required):
// the ratio wins over the width wish.
TEST_F(LayoutTest, ContainerWithRatioAndHeightCap) {
    auto box = AddView(*root);
    auto width = box->WidthAnchor().ConstraintEqualTo(root->WidthAnchor());
    width->SetPriority(750);
    auto ratio = box->HeightAnchor().ConstraintEqualTo(box->WidthAnchor(), 0.5, 0);
    ratio->SetPriority(999);
    auto cap = box->HeightAnchor().ConstraintLessThanOrEqualToConstant(100);
    LayoutConstraint::Activate({width, ratio, cap,
                                box->TopAnchor().ConstraintEqualTo(root->TopAnchor()),
                                box->CenterXAnchor().ConstraintEqualTo(root->CenterXAnchor())});
    engine->LayoutIfNeeded();
    // The cap of 100 fixes the height and the ratio then gives a width of 200. Keeping the full
    // 400 would break the ratio, which ranks higher, so the wish yields; centred, x is 100.
    ExpectRect(box->frame, 100, 0, 200, 100, "capped");

    cap->SetConstant(500);
    engine->LayoutIfNeeded();
    ExpectRect(box->frame, 0, 0, 400, 200, "uncapped");
}

TEST_F(LayoutTest, ConstraintsBetweenCousinsAndGrandparentsUseWindowCoordinates) {
    auto left = AddView(*root, true);
    left->frame = {0, 50, 100, 100};
    auto inner = AddView(*left, true);
    inner->frame = {10, 10, 20, 20};
    auto right = AddView(*root, true);
    right->frame = {200, 0, 100, 200};
    auto cousin = AddView(*right);
    LayoutConstraint::Activate({cousin->TopAnchor().ConstraintEqualTo(inner->BottomAnchor(), 5),
                                cousin->LeadingAnchor().ConstraintEqualTo(right->LeadingAnchor()),
                                cousin->WidthAnchor().ConstraintEqualToConstant(10),
                                cousin->BottomAnchor().ConstraintEqualTo(root->BottomAnchor())});
    engine->LayoutIfNeeded();
    // inner's bottom is at 50 + 10 + 20 = 80 in the window: cousin starts at 85, i.e. 85 in
    // right's coordinates, and reaches the window's bottom (300).
    ExpectRect(cousin->frame, 0, 85, 10, 215, "cousin");
}

TEST_F(LayoutTest, FramePlacedViewsKeepTheirFrameAndConstrainedViewsFollowThem) {
    auto fixed = AddView(*root, true);
    fixed->frame = {10, 20, 30, 40};
    auto follower = AddView(*root);
    auto physics = AddView(*root);
    LayoutConstraint::Activate(
        {follower->LeadingAnchor().ConstraintEqualTo(fixed->TrailingAnchor(), 5),
         follower->TopAnchor().ConstraintEqualTo(fixed->TopAnchor()),
         follower->WidthAnchor().ConstraintEqualToConstant(10),
         follower->HeightAnchor().ConstraintEqualToConstant(10)});
    LayoutConstraint::Activate(Pin(*physics, *root, 100));
    engine->LayoutIfNeeded();
    ExpectRect(follower->frame, 45, 20, 10, 10, "follower");
    ExpectRect(physics->frame, 100, 100, 200, 100, "physics");
    // Frames are handed out only where the solution changed.
    int applied = follower->applied;
    EXPECT_FALSE(engine->SolveAndApply());
    EXPECT_EQ(follower->applied, applied);

    fixed->SetFrameByCode({50, 20, 30, 40});
    // A view under constraints moved by code (a throw): passes that do not change its solution
    // leave it where it was put.
    physics->SetFrameByCode({7, 8, 200, 100});
    engine->LayoutIfNeeded();
    ExpectRect(fixed->frame, 50, 20, 30, 40, "fixed");
    // The fixed view's trailing edge is now 50 + 30, so with the gap of 5 the follower's start
    // moves from 45 to 85.
    ExpectRect(follower->frame, 85, 20, 10, 10, "follower moved");
    ExpectRect(physics->frame, 7, 8, 200, 100, "physics untouched");

    // The height of the solution goes from 100 to 200, so the whole frame is applied again and the
    // position set by code is lost.
    Resize(400, 400);
    ExpectRect(physics->frame, 100, 100, 200, 200, "physics re-placed once its solution changed");
}

// A view thrown by code moves every frame; the pass that follows it only solves and hands out
// frames (one walk), without walking the tree for hooks nobody asked for.
TEST_F(LayoutTest, APassThatOnlyMovesFramesWalksNoTree) {
    auto thrown = AddView(*root, true);
    thrown->frame = {0, 0, 20, 20};
    auto follower = AddView(*root);
    int hooks = 0;
    follower->onLayoutSubviews = [&] { ++hooks; };
    auto width = follower->WidthAnchor().ConstraintEqualToConstant(10);
    LayoutConstraint::Activate(
        {follower->LeadingAnchor().ConstraintEqualTo(thrown->TrailingAnchor()),
         follower->TopAnchor().ConstraintEqualTo(thrown->TopAnchor()), width,
         follower->HeightAnchor().ConstraintEqualToConstant(10)});
    engine->LayoutIfNeeded();
    // The first pass gives the follower its size, which calls the hook once; the moves below must
    // not add to it.
    ASSERT_EQ(hooks, 1);

    root->walked = 0;
    for (int y = 1; y <= 3; ++y) {
        thrown->SetFrameByCode({0, double(y), 20, 20});
        engine->LayoutIfNeeded();
        ExpectRect(follower->frame, 20, y, 10, 10, "follower");
    }
    EXPECT_EQ(root->walked, 3);
    EXPECT_EQ(hooks, 1);

    // A size change still reaches the hooks of what changed size.
    width->SetConstant(15);
    engine->LayoutIfNeeded();
    EXPECT_EQ(hooks, 2);
    ExpectRect(follower->frame, 20, 3, 15, 10, "follower resized");
}

// A view under constraints moved by code every frame (a throw) costs no pass: passes outside
// animation blocks would leave it where it was put anyway. A pass inside one takes it back,
// animated; with unsafe edges on the window, where it is decides its insets, so it gets a pass.
TEST_F(LayoutTest, AViewMovedByCodeCostsAPassOnlyWhereItCanChangeSomething) {
    auto thrown = AddView(*root);
    LayoutConstraint::Activate(Pin(*thrown, *root, 100));
    engine->LayoutIfNeeded();
    root->walked = 0;
    for (int y = 1; y <= 3; ++y) {
        thrown->MoveByCode({100, double(y), 200, 100});
        engine->LayoutIfNeeded();
    }
    EXPECT_EQ(root->walked, 0);
    ExpectRect(thrown->frame, 100, 3, 200, 100, "where code put it");

    thrown->MoveByCode({100, 4, 200, 100});
    // The flag is read while the pass runs, so it is on just around it. The pass then applies the
    // solved frame, y = 100, instead of leaving the view at y = 4.
    TestView::inAnimation = true;
    engine->LayoutIfNeeded();
    TestView::inAnimation = false;
    EXPECT_EQ(root->walked, 1);
    ExpectRect(thrown->frame, 100, 100, 200, 100, "taken back");

    // New insets ask for a pass themselves. It is run before the counter is cleared, so the walks
    // counted afterwards come from the move alone.
    engine->SetSafeAreaInsets({20, 0, 0, 0});
    engine->LayoutIfNeeded();
    root->walked = 0;
    thrown->MoveByCode({100, 5, 200, 100});
    engine->LayoutIfNeeded();
    EXPECT_GT(root->walked, 0);
    // The pass runs for the insets but, outside an animation, does not apply the solved frame.
    ExpectRect(thrown->frame, 100, 5, 200, 100, "still where code put it");
}

// Only the horizontal position is constrained: the vertical one stays where code put it, in
// every pass.
TEST_F(LayoutTest, UnconstrainedPositionKeepsItsValue) {
    auto pad = AddView(*root);
    // No constraint sets the top edge, so y = 33 must survive, while x, width and height are
    // replaced.
    pad->frame = {0, 33, 10, 10};
    LayoutConstraint::Activate({pad->LeadingAnchor().ConstraintEqualTo(root->LeadingAnchor(), 4),
                                pad->WidthAnchor().ConstraintEqualToConstant(50),
                                pad->HeightAnchor().ConstraintEqualToConstant(60)});
    engine->LayoutIfNeeded();
    ExpectRect(pad->frame, 4, 33, 50, 60, "first pass");
    Resize(500, 300);
    ExpectRect(pad->frame, 4, 33, 50, 60, "after resize");
}

TEST_F(LayoutTest, HookChangingAConstantConvergesInOneMoreIteration) {
    auto button = AddView(*root);
    auto label = AddView(*root);
    LayoutConstraint::Activate(Pin(*button, *root, 50));
    auto offset = label->LeadingAnchor().ConstraintEqualTo(root->LeadingAnchor());
    LayoutConstraint::Activate({offset, label->TopAnchor().ConstraintEqualTo(root->TopAnchor()),
                                label->WidthAnchor().ConstraintEqualToConstant(5),
                                label->HeightAnchor().ConstraintEqualToConstant(5)});
    int calls = 0;
    button->onLayoutSubviews = [&] {
        ++calls;
        offset->SetConstant(button->frame.Width() / 4);  // the same value on the second call
    };
    engine->LayoutIfNeeded();
    // The first round makes the button 300 wide, and its hook sets the offset to 75, which puts
    // the solution out of date. The second round moves only the label; the button keeps its size,
    // so its hook is not called again.
    EXPECT_EQ(engine->LastPassIterations(), 2);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(label->frame.X(), 75, 1e-9);
    EXPECT_FALSE(engine->NeedsPass());

    // Writing the value a constant already has invalidates nothing.
    offset->SetConstant(75);
    EXPECT_FALSE(engine->NeedsPass());

    // A hook that lays out at once sees the new frames.
    double seen = 0;
    button->onLayoutSubviews = [&] {
        // This runs inside the engine's own pass, so LayoutIfNeeded has to solve and apply at once
        // even though a pass is already under way.
        offset->SetConstant(10);
        label->LayoutIfNeeded();
        seen = label->frame.X();
    };
    button->SetNeedsLayout();
    engine->LayoutIfNeeded();
    EXPECT_DOUBLE_EQ(seen, 10);

    // A hook that never settles is cut off with a warning.
    button->onLayoutSubviews = [&] {
        // A new constant and a new request on every call keep work pending, so only the round
        // limit ends the pass. One warning is expected for the whole pass, not one per round.
        offset->SetConstant(offset->Constant() + 1);
        button->SetNeedsLayout();
    };
    button->SetNeedsLayout();
    engine->LayoutIfNeeded();
    EXPECT_EQ(engine->LastPassIterations(), LayoutEngine::kMaxPassIterations);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("still invalid"), std::string::npos);
}

TEST_F(LayoutTest, UpdateConstraintsRunsTopDownBeforeSolving) {
    auto child = AddView(*root);
    auto narrow = child->WidthAnchor().ConstraintEqualToConstant(10);
    auto wide = child->WidthAnchor().ConstraintEqualToConstant(300);
    LayoutConstraint::Activate({narrow, child->HeightAnchor().ConstraintEqualToConstant(10),
                                child->LeadingAnchor().ConstraintEqualTo(root->LeadingAnchor()),
                                child->TopAnchor().ConstraintEqualTo(root->TopAnchor())});
    engine->LayoutIfNeeded();
    std::vector<std::string> order;
    bool useWide = true;
    root->onUpdateConstraints = [&] {
        order.push_back("root");
        // Switch groups in the hook; the same pass sees the result.
        LayoutConstraint::Deactivate({useWide ? narrow : wide});
        // The old width goes first. With both active, even briefly, 10 and 300 would contradict
        // each other.
        LayoutConstraint::Activate({useWide ? wide : narrow});
        // The child comes after root in the same top-down walk, so a request made here is still
        // served in this round and LastPassIterations() stays at 1.
        child->SetNeedsUpdateConstraints();
    };
    child->onUpdateConstraints = [&] { order.push_back("child"); };
    root->SetNeedsUpdateConstraints();
    engine->LayoutIfNeeded();
    EXPECT_EQ(order, (std::vector<std::string>{"root", "child"}));
    EXPECT_NEAR(child->frame.Width(), 300, 1e-9);
    EXPECT_EQ(engine->LastPassIterations(), 1);
}

TEST_F(LayoutTest, BatchActivationIsIdempotentAndConstantsLiveOnWhileInactive) {
    auto v = AddView(*root);
    std::vector<C> group = Pin(*v, *root, 10);
    LayoutConstraint::Activate(group);
    LayoutConstraint::Activate(group);
    EXPECT_EQ(engine->ActiveConstraintCount(), 4u);
    LayoutConstraint::Deactivate(group);
    LayoutConstraint::Deactivate(group);
    EXPECT_EQ(engine->ActiveConstraintCount(), 0u);

    group[0]->SetConstant(30);  // inactive: kept for later
    EXPECT_DOUBLE_EQ(group[0]->Constant(), 30);
    LayoutConstraint::Activate(group);
    engine->LayoutIfNeeded();
    // Leading is now 30 and trailing is still inset by 10, so the width is 400 - 30 - 10 = 360.
    ExpectRect(v->frame, 30, 10, 360, 280, "after re-activation");
}

TEST_F(LayoutTest, ConflictIsReportedOnceWithItsIdentifierAndRetriedLater) {
    auto v = AddView(*root);
    auto base = Pin(*v, *root);
    LayoutConstraint::Activate(base);
    // Pinning both sides already fixes the width at 400, so 50 cannot hold as well.
    auto bad = v->WidthAnchor().ConstraintEqualToConstant(50);
    bad->SetIdentifier("nonex leading");
    bad->SetActive(true);
    engine->LayoutIfNeeded();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("nonex leading"), std::string::npos);
    // Active and broken are separate: the constraint stays in the set, has no effect, and can be
    // tried again when something changes.
    EXPECT_TRUE(bad->IsActive());
    EXPECT_TRUE(bad->IsBroken());
    ExpectRect(v->frame, 0, 0, 400, 300, "others still hold");

    bad->SetConstant(60);  // still contradicts: no second report
    engine->LayoutIfNeeded();
    EXPECT_EQ(log.size(), 1u);

    // Once the constraint it fought is gone, it takes effect.
    base[1]->SetActive(false);
    engine->LayoutIfNeeded();
    EXPECT_FALSE(bad->IsBroken());
    // base[1] was the trailing edge. Without it the leading edge and the width of 60 decide the
    // frame.
    ExpectRect(v->frame, 0, 0, 60, 300, "retried");
}

TEST_F(LayoutTest, SafeAreaGuideFollowsTheWindowInsets) {
    // Insets are given as top, left, bottom, right, so the safe area is 400 - 5 wide and 300 - 20
    // - 10 high.
    engine->SetSafeAreaInsets({20, 0, 10, 5});
    auto content = AddView(*root);
    LayoutConstraint::Activate(Pin(*content, root->SafeAreaLayoutGuide()));
    auto inner = AddView(*content);
    // inner is a child of content but covers the whole window, so it sticks out of its parent. Its
    // insets follow its own place in the window, although the parent stays clear of the unsafe
    // edges.
    LayoutConstraint::Activate(Pin(*inner, *root));  // overlaps every unsafe edge
    engine->LayoutIfNeeded();
    ExpectRect(root->SafeAreaLayoutGuide().LayoutFrame(), 0, 20, 395, 270, "root guide");
    ExpectRect(content->frame, 0, 20, 395, 270, "content");
    gfx::Insets in = inner->SafeAreaInsets();
    EXPECT_DOUBLE_EQ(in.top, 20);
    EXPECT_DOUBLE_EQ(in.bottom, 10);
    EXPECT_DOUBLE_EQ(in.right, 5);
    EXPECT_DOUBLE_EQ(in.left, 0);
}

TEST_F(LayoutTest, IntrinsicSizeWithHuggingAndCompressionResistance) {
    auto label = AddView(*root);
    label->intrinsic = {50, 20};
    LayoutConstraint::Activate({label->LeadingAnchor().ConstraintEqualTo(root->LeadingAnchor()),
                                label->TopAnchor().ConstraintEqualTo(root->TopAnchor())});
    engine->LayoutIfNeeded();
    ExpectRect(label->frame, 0, 0, 50, 20, "content size");

    // A cap above compression resistance (750) squeezes it; one below does not.
    auto cap = label->WidthAnchor().ConstraintLessThanOrEqualToConstant(30);
    cap->SetPriority(760);
    cap->SetActive(true);
    engine->LayoutIfNeeded();
    EXPECT_NEAR(label->frame.Width(), 30, 1e-9);
    cap->SetActive(false);
    cap->SetPriority(740);
    cap->SetActive(true);
    engine->LayoutIfNeeded();
    EXPECT_NEAR(label->frame.Width(), 50, 1e-9);

    // Stretching above hugging (250) wins; new content is read after invalidation.
    cap->SetActive(false);
    auto stretch = label->TrailingAnchor().ConstraintEqualTo(root->TrailingAnchor());
    stretch->SetPriority(300);
    stretch->SetActive(true);
    // Assigning the field tells the engine nothing; the old height of 20 would stay until
    // InvalidateIntrinsicContentSize.
    label->intrinsic = {50, 33};
    label->InvalidateIntrinsicContentSize();
    engine->LayoutIfNeeded();
    ExpectRect(label->frame, 0, 0, 400, 33, "stretched");
}

// Keys with a content size, sized by the row they sit in (above their hugging and compression
// resistance): the first solve places them with a handful of pivots, not a few per constraint.
TEST_F(LayoutTest, ContentSizedKeysPlacedByConstraintsCostFewPivots) {
    constexpr int kKeys = 40;
    std::vector<std::shared_ptr<TestView>> keys;
    std::vector<C> cs;
    for (int i = 0; i < kKeys; ++i) {
        auto key = AddView(*root);
        key->intrinsic = {30, 20};
        cs.push_back(key->LeadingAnchor().ConstraintEqualTo(
            i == 0 ? root->LeadingAnchor() : keys.back()->TrailingAnchor()));
        // 400 / 40 = 10 wide and 300 / 2 = 150 high, both far from the content size of 30 by 20,
        // so the content wishes of each key lose.
        cs.push_back(key->WidthAnchor().ConstraintEqualTo(root->WidthAnchor(), 1.0 / kKeys, 0));
        cs.push_back(key->TopAnchor().ConstraintEqualTo(root->TopAnchor()));
        cs.push_back(key->HeightAnchor().ConstraintEqualTo(root->HeightAnchor(), 0.5, 0));
        keys.push_back(key);
    }
    LayoutConstraint::Activate(cs);
    engine->LayoutIfNeeded();

    EXPECT_TRUE(log.empty());
    for (int i = 0; i < kKeys; ++i) ExpectRect(keys[i]->frame, i * 10.0, 0, 10, 150, "key");
    EXPECT_LT(engine->GetSolver().PivotCount(), static_cast<uint64_t>(kKeys));
}

TEST_F(LayoutTest, FittingSizeAtAWidth) {
    auto row = std::make_shared<TestView>();  // a table row, not in the window
    auto text = std::make_shared<TestView>();
    row->Add(text);
    // There is no wish for the width, so only the given 320 sets it. The height is the content's
    // 40 plus 8 above and below, 56.
    text->intrinsic = {LayoutItem::kNoIntrinsicMetric, 40};
    LayoutConstraint::Activate(Pin(*text, *row, 8));
    gfx::Size size = row->SystemLayoutSizeFitting(320);
    EXPECT_DOUBLE_EQ(size.width, 320);
    EXPECT_NEAR(size.height, 56, 1e-9);
}

TEST_F(LayoutTest, SubtreesBuiltOutsideTheWindowJoinAndLeaveIt) {
    auto panel = std::make_shared<TestView>();
    auto child = std::make_shared<TestView>();
    panel->Add(child);
    LayoutConstraint::Activate(Pin(*child, *panel, 5));  // waits: no window yet
    EXPECT_EQ(engine->ActiveConstraintCount(), 0u);

    root->Add(panel);
    // toRoot ties the panel to a view outside it. Such constraints are dropped when the panel
    // leaves, while those between panel and child go with it and return when it joins again.
    auto toRoot = Pin(*panel, *root, 10);
    LayoutConstraint::Activate(toRoot);
    engine->LayoutIfNeeded();
    ExpectRect(child->frame, 5, 5, 370, 270, "child after joining");

    panel->RemoveFromParent();
    EXPECT_FALSE(toRoot[0]->IsActive());  // crossed the boundary
    EXPECT_EQ(engine->ActiveConstraintCount(), 0u);
    root->Add(panel);
    LayoutConstraint::Activate(Pin(*panel, *root, 20));
    engine->LayoutIfNeeded();
    // 20 on each side leaves the panel 360 wide, and the inner inset of 5 makes that 350; the
    // height goes from 300 to 260 to 250.
    ExpectRect(child->frame, 5, 5, 350, 250, "inner constraints came along");
}

// Gives the value an anchor has in a solved frame, apart from the engine's own arithmetic. Left
// and leading are the same edge here, as are right and trailing, so it fits left-to-right layout
// only. The final return is reached when no case matches.
double AnchorValue(const gfx::Rect& r, LayoutAttribute a) {
    switch (a) {
        case LayoutAttribute::kLeft:
        case LayoutAttribute::kLeading:
            return r.MinX();
        case LayoutAttribute::kRight:
        case LayoutAttribute::kTrailing:
            return r.MaxX();
        case LayoutAttribute::kTop:
            return r.MinY();
        case LayoutAttribute::kBottom:
            return r.MaxY();
        case LayoutAttribute::kWidth:
            return r.Width();
        case LayoutAttribute::kHeight:
            return r.Height();
        case LayoutAttribute::kCenterX:
            return r.MidX();
        case LayoutAttribute::kCenterY:
            return r.MidY();
    }
    return 0;
}

// Random switching, constant edits (some into contradiction) and views leaving and rejoining:
// after every pass each required constraint the engine did not report is met.
TEST_F(LayoutTest, RandomChangesKeepRequiredConstraintsMet) {
    std::mt19937 rng(5);
    std::vector<std::shared_ptr<TestView>> views;
    // Two views sit in root, and the other four alternate between them as parents.
    for (int i = 0; i < 6; ++i) views.push_back(AddView(i < 2 ? *root : *views[i % 2]));
    const LayoutAttribute attrs[] = {LayoutAttribute::kLeading, LayoutAttribute::kTrailing,
                                     LayoutAttribute::kTop,     LayoutAttribute::kBottom,
                                     LayoutAttribute::kWidth,   LayoutAttribute::kHeight,
                                     LayoutAttribute::kCenterX, LayoutAttribute::kCenterY};
    const LayoutPriority priorities[] = {1000, 1000, 1000, 999, 750, 700, 250};
    // attr picks one of the four edges in attrs and dim picks width or height, so that an edge is
    // related to an edge and a size to a size.
    std::uniform_int_distribution<size_t> view(0, views.size() - 1), attr(0, 3), dim(4, 5),
        prio(0, std::size(priorities) - 1), rel(0, 2);
    std::uniform_real_distribution<double> constant(-50, 150);
    std::vector<C> pool;
    for (int i = 0; i < 120; ++i) {
        auto& a = views[view(rng)];
        auto& b = views[view(rng)];
        bool isDim = i % 3 == 0;
        LayoutAnchor first(a.get(), attrs[isDim ? dim(rng) : attr(rng)]);
        LayoutAnchor second(b.get(), attrs[isDim ? dim(rng) : attr(rng)]);
        auto r = static_cast<LayoutConstraint::Relation>(rel(rng));
        C c = i % 5 == 0
                  ? LayoutConstraint::Create(first, r, constant(rng))
                  : LayoutConstraint::Create(first, r, second, isDim ? 0.5 : 1.0, constant(rng));
        c->SetPriority(priorities[prio(rng)]);
        pool.push_back(c);
    }
    // Pairs that cannot both hold.
    for (int i = 0; i < 2; ++i) {
        pool.push_back(views[i]->WidthAnchor().ConstraintEqualToConstant(10));
        pool.push_back(views[i]->WidthAnchor().ConstraintGreaterThanOrEqualToConstant(20));
    }
    std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
    std::uniform_int_distribution<int> op(0, 9);
    int checked = 0;
    for (size_t i = 0; i < pool.size(); i += 2) pool[i]->SetActive(true);
    for (int round = 0; round < 300; ++round) {
        // Out of ten draws on average five switch a constraint, three edit a constant, one moves a
        // view and one resizes the window.
        int o = op(rng);
        if (o < 5) {
            auto& c = pool[pick(rng)];
            c->SetActive(!c->IsActive());
        } else if (o < 8) {
            pool[pick(rng)]->SetConstant(constant(rng));
        } else if (o == 8) {
            // Only the four inner views move, to either of the two outer ones. The views list
            // keeps them alive between leaving and joining, and constraints that crossed the
            // boundary are switched off until a later round picks them.
            auto& v = views[2 + view(rng) % 4];
            v->RemoveFromParent();
            views[view(rng) % 2]->Add(v);
        } else {
            Resize(300 + constant(rng), 300 + constant(rng));
        }
        engine->LayoutIfNeeded();
        for (const auto& c : pool) {
            // Lower priorities are wishes that may lose, and broken constraints are known not to
            // hold, so neither can be checked.
            if (!c->IsActive() || c->IsBroken() || c->Priority() < kLayoutPriorityRequired) {
                continue;
            }
            // Recomputes the rule from frames in window coordinates, where views with different
            // parents can be compared: first = multiplier * second + constant, or the same with an
            // inequality.
            double lhs =
                AnchorValue(engine->WindowFrame(*c->FirstItem()), c->FirstAnchor().Attribute());
            double rhs = c->Constant();
            if (c->SecondAnchor()) {
                rhs += c->Multiplier() * AnchorValue(engine->WindowFrame(*c->SecondItem()),
                                                     c->SecondAnchor()->Attribute());
            }
            // The tolerance grows with the value: at 400 it is about 0.0004.
            double tol = 1e-6 * (1 + std::fabs(rhs));
            ++checked;
            switch (c->GetRelation()) {
                case LayoutConstraint::Relation::kEqual:
                    ASSERT_NEAR(lhs, rhs, tol) << "round " << round << ": " << c->Description();
                    break;
                case LayoutConstraint::Relation::kLessThanOrEqual:
                    ASSERT_LE(lhs, rhs + tol) << "round " << round << ": " << c->Description();
                    break;
                case LayoutConstraint::Relation::kGreaterThanOrEqual:
                    ASSERT_GE(lhs, rhs - tol) << "round " << round << ": " << c->Description();
                    break;
            }
        }
    }
    // Without this the test could pass because every constraint had been skipped.
    EXPECT_GT(checked, 3000);
    EXPECT_FALSE(log.empty());  // some edits did contradict
}

TEST_F(LayoutTest, DestroyingViewsWithActiveConstraintsIsSafe) {
    auto a = AddView(*root);
    auto b = AddView(*a);
    // The test keeps the constraint past the life of both views, so it must not own them or rely
    // on them being there.
    auto keep = b->WidthAnchor().ConstraintEqualTo(a->WidthAnchor());
    LayoutConstraint::Activate(Pin(*a, *root, 10));
    LayoutConstraint::Activate({keep});
    engine->LayoutIfNeeded();
    a->RemoveFromParent();
    // The window has already let go of a, so this destroys it; its destructor clears b's parent
    // pointer before b goes too.
    a.reset();
    b.reset();
    EXPECT_FALSE(keep->IsActive());
    keep->SetActive(true);  // its items are gone: stays inactive
    EXPECT_FALSE(keep->IsActive());
    root->SetNeedsLayout();
    engine->LayoutIfNeeded();
    engine.reset();  // engine before root
    root.reset();
}

// Two placements of one box switched as lists (one solver change each) and one constraint at a
// time end in the same frames, also with a contradicting constraint in the list.
TEST_F(LayoutTest, ListSwitchingMatchesOneAtATime) {
    // A window of its own for each way of switching, so the two engines share nothing and only the
    // method differs.
    struct Window {
        std::shared_ptr<TestView> root = std::make_shared<TestView>(true);
        std::unique_ptr<LayoutEngine> engine;
        std::shared_ptr<TestView> box = std::make_shared<TestView>();
        std::vector<C> left, right;
        Window() {
            root->frame = {0, 0, 400, 300};
            engine = std::make_unique<LayoutEngine>(*root);
            root->Add(box);
            auto wide = box->WidthAnchor().ConstraintEqualToConstant(120);
            // A wish that gives way to the required limits below, at most 100 on the left and at
            // least 200 on the right.
            wide->SetPriority(750);
            LayoutConstraint::Activate(
                {box->TopAnchor().ConstraintEqualTo(root->TopAnchor(), 10), wide,
                 box->HeightAnchor().ConstraintEqualTo(box->WidthAnchor(), 0.5, 0)});
            left = {box->LeadingAnchor().ConstraintEqualTo(root->LeadingAnchor(), 8),
                    box->WidthAnchor().ConstraintLessThanOrEqualToConstant(100),
                    box->WidthAnchor().ConstraintEqualToConstant(300)};  // contradicts
            right = {
                box->TrailingAnchor().ConstraintEqualTo(root->TrailingAnchor(), -8),
                box->WidthAnchor().ConstraintGreaterThanOrEqualTo(root->WidthAnchor(), 0.5, 0)};
        }
    };
    Window lists, single;
    auto flip = [](std::vector<C>& off, std::vector<C>& on, bool asList) {
        // The old placement goes before the new one comes; otherwise limits of at most 100 and at
        // least 200 would be active together.
        if (asList) {
            LayoutConstraint::Deactivate(off);
            LayoutConstraint::Activate(on);
        } else {
            for (auto& c : off) c->SetActive(false);
            for (auto& c : on) c->SetActive(true);
        }
    };
    // Rounds alternate left and right, four in all, so the last ends on the right. In the first
    // round nothing on the right is active yet, so switching it off has no effect.
    for (int round = 0; round < 4; ++round) {
        bool toLeft = round % 2 == 0;
        flip(toLeft ? lists.right : lists.left, toLeft ? lists.left : lists.right, true);
        flip(toLeft ? single.right : single.left, toLeft ? single.left : single.right, false);
        lists.engine->LayoutIfNeeded();
        single.engine->LayoutIfNeeded();
        EXPECT_EQ(lists.box->frame, single.box->frame) << "round " << round;
        EXPECT_EQ(lists.left[2]->IsBroken(), single.left[2]->IsBroken());
        EXPECT_EQ(lists.engine->ActiveConstraintCount(), single.engine->ActiveConstraintCount());
    }
    // At least half of 400 makes the width 200, the height is half of that, and trailing at 400 -
    // 8 puts x at 192.
    ExpectRect(lists.box->frame, 192, 10, 200, 100, "right");
    // Here the root goes while its engine still exists, the reverse of the order in the test
    // above.
    lists.root.reset();
    single.root.reset();
}

}  // namespace
}  // namespace ui

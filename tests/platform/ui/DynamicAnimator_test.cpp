#include <gtest/gtest.h>

#include <cmath>

#include "platform/host/HeadlessHost.h"
#include "platform/ui/CollisionBehavior.h"
#include "platform/ui/CollisionBehaviorDelegate.h"
#include "platform/ui/DynamicAnimator.h"
#include "platform/ui/DynamicAnimatorDelegate.h"
#include "platform/ui/DynamicItemBehavior.h"
#include "platform/ui/GravityBehavior.h"

namespace {

constexpr double kFrame = 1.0 / 60;

// A 20 × 20 item whose bottom is 100 pt above the bottom of a 400 × 400 boundary, thrown the
// way the tape's display is: collision, gravity and an item behaviour with elasticity 0.3.
class Throw : public ui::CollisionBehaviorDelegate, public ui::DynamicAnimatorDelegate {
  public:
    struct Contact {
        double elapsed;  // simulated time of the contact
        double now;      // clock time of the frame that reported it
        double speed;    // vertical velocity readable in the callback
        gfx::Point point;
    };

    explicit Throw(host::HeadlessHost& h) : host(h) {
        reference = std::make_shared<ui::View>(gfx::Rect{0, 0, 400, 400});
        item = std::make_shared<ui::View>(gfx::Rect{100, 280, 20, 20});
        reference->AddSubview(item);
        host.GetWindow().AddSubview(reference);
        animator = std::make_unique<ui::DynamicAnimator>(reference);
    }
    void Start(const std::shared_ptr<Throw>& self) {
        animator->SetDelegate(self);
        collision = std::make_shared<ui::CollisionBehavior>(std::vector{item});
        collision->AddBoundary("box", {0, 0, 400, 400});
        collision->SetCollisionDelegate(self);
        gravity = std::make_shared<ui::GravityBehavior>(std::vector{item});
        gravity->SetAction([this] {
            ++actions;
            lastActionTime = host.Now();
            restingInLastAction = itemBehavior->LinearVelocity(*item).y == 0;
            ys.push_back(item->Frame().Y());
        });
        itemBehavior = std::make_shared<ui::DynamicItemBehavior>(std::vector{item});
        itemBehavior->SetElasticity(0.3);
        itemBehavior->SetAllowsRotation(false);
        animator->AddBehavior(collision);
        animator->AddBehavior(gravity);
        animator->AddBehavior(itemBehavior);
    }
    void BeganContact(ui::CollisionBehavior&, ui::View&, const std::string& id,
                      gfx::Point p) override {
        EXPECT_EQ(id, "box");
        contacts.push_back(
            {animator->ElapsedTime(), host.Now(), itemBehavior->LinearVelocity(*item).y, p});
        if (stopOnContact) animator->RemoveAllBehaviors();
    }
    void EndedContact(ui::CollisionBehavior&, ui::View&, const std::string&) override {
        leavingSpeeds.push_back(itemBehavior->LinearVelocity(*item).y);
    }
    void DynamicAnimatorDidPause(ui::DynamicAnimator&) override { pauses.push_back(host.Now()); }
    void DynamicAnimatorWillResume(ui::DynamicAnimator&) override { ++resumes; }
    // Frames until the animator pauses (bounded).
    void RunToPause(int maxFrames = 2000) {
        for (int i = 0; i < maxFrames && animator->IsRunning(); ++i) host.Advance(kFrame);
    }

    host::HeadlessHost& host;
    std::shared_ptr<ui::View> reference, item;
    std::unique_ptr<ui::DynamicAnimator> animator;
    std::shared_ptr<ui::CollisionBehavior> collision;
    std::shared_ptr<ui::GravityBehavior> gravity;
    std::shared_ptr<ui::DynamicItemBehavior> itemBehavior;
    bool stopOnContact = false;
    std::vector<Contact> contacts;
    std::vector<double> leavingSpeeds, pauses, ys;
    int resumes = 0, actions = 0;
    double lastActionTime = 0;
    bool restingInLastAction = false;
};

class DynamicAnimatorTest : public ::testing::Test {
  protected:
    DynamicAnimatorTest() : host(host::HostOptions::Sized({400, 400})) {
        t = std::make_shared<Throw>(host);
    }
    host::HeadlessHost host;
    std::shared_ptr<Throw> t;
};

TEST_F(DynamicAnimatorTest, AnItemFallsBouncesLosingSpeedAndComesToRest) {
    t->Start(t);
    EXPECT_EQ(t->resumes, 1);
    t->RunToPause();
    ASSERT_GE(t->contacts.size(), 3u);
    const auto& first = t->contacts[0];
    // √(2·100/1000) s after the start, at about 447 pt/s.
    EXPECT_NEAR(first.elapsed, std::sqrt(0.2), ui::DynamicAnimator::kStep);
    EXPECT_NEAR(first.speed, std::sqrt(2 * 100 * 1000.0), 5);
    EXPECT_DOUBLE_EQ(first.point.y, 400);
    EXPECT_DOUBLE_EQ(first.point.x, 110);
    // It leaves with 0.3 of that speed (less one sub-step of gravity).
    ASSERT_FALSE(t->leavingSpeeds.empty());
    EXPECT_NEAR(t->leavingSpeeds[0], -0.3 * first.speed + 1000 * ui::DynamicAnimator::kStep, 1e-6);
    for (size_t i = 1; i < t->contacts.size(); ++i)
        EXPECT_LT(t->contacts[i].speed, t->contacts[i - 1].speed);
    // Resting on the bottom; paused once, at the first frame after it came to rest.
    EXPECT_DOUBLE_EQ(t->item->Frame().MaxY(), 400);
    ASSERT_EQ(t->pauses.size(), 1u);
    EXPECT_TRUE(t->restingInLastAction);
    EXPECT_NEAR(t->pauses[0] - t->lastActionTime, kFrame, 1e-9);
    host.Advance(1);
    EXPECT_EQ(t->pauses.size(), 1u);

    // Adding a behaviour resumes it.
    t->item->SetFrame({100, 0, 20, 20});
    t->animator->AddBehavior(std::make_shared<ui::GravityBehavior>(std::vector{t->item}));
    EXPECT_TRUE(t->animator->IsRunning());
    EXPECT_EQ(t->resumes, 2);
    host.Advance(0.2);
    EXPECT_GT(t->item->Frame().Y(), 0);
}

// An item inside a view of its own moves in the reference view's coordinates.
TEST_F(DynamicAnimatorTest, AnItemInsideAnotherViewMovesInTheReferenceViewsCoordinates) {
    auto inner = std::make_shared<ui::View>(gfx::Rect{30, 50, 300, 300});
    t->reference->AddSubview(inner);
    inner->AddSubview(t->item);  // its bottom 50 pt above the boundary's
    t->Start(t);
    t->RunToPause();
    ASSERT_FALSE(t->contacts.empty());
    EXPECT_NEAR(t->contacts[0].elapsed, std::sqrt(0.1), ui::DynamicAnimator::kStep);
    EXPECT_DOUBLE_EQ(t->contacts[0].point.x, 140);
    EXPECT_DOUBLE_EQ(t->item->Frame().MaxY(), 350);
}

TEST_F(DynamicAnimatorTest, RemovingAllBehaviorsInTheContactCallbackPausesOnceAtTheNextFrame) {
    t->stopOnContact = true;
    t->Start(t);
    t->RunToPause();
    ASSERT_EQ(t->contacts.size(), 1u);
    ASSERT_EQ(t->pauses.size(), 1u);
    EXPECT_NEAR(t->pauses[0] - t->contacts[0].now, kFrame, 1e-9);
    EXPECT_DOUBLE_EQ(t->item->Frame().MaxY(), 400);  // no bounce
    EXPECT_TRUE(t->animator->Behaviors().empty());
    host.Advance(1);
    EXPECT_EQ(t->pauses.size(), 1u);
}

TEST_F(DynamicAnimatorTest, ActionsRunOncePerFrame) {
    t->Start(t);
    host.Advance(kFrame);  // the first frame may fall short of a whole sub-step
    int before = t->actions;
    for (int i = 0; i < 10; ++i) host.Advance(kFrame);
    EXPECT_EQ(t->actions - before, 10);
}

TEST_F(DynamicAnimatorTest, AnItemTallerThanItsBoundaryIsNotHeld) {
    t->Start(t);
    t->collision->AddBoundary("box", {0, 0, 400, 10});
    for (int i = 0; i < 60; ++i) host.Advance(kFrame);
    EXPECT_GT(t->item->Frame().Y(), 400);
    EXPECT_TRUE(t->contacts.empty());
}

TEST_F(DynamicAnimatorTest, AnAnimatorWhoseReferenceViewIsGoneDoesNothing) {
    t->Start(t);
    host.Advance(0.1);
    double y = t->item->Frame().Y();
    int actions = t->actions;
    t->reference->RemoveFromSuperview();
    t->reference.reset();
    host.Advance(0.5);
    EXPECT_EQ(t->item->Frame().Y(), y);
    EXPECT_EQ(t->actions, actions);
    EXPECT_TRUE(t->pauses.empty());
    EXPECT_FALSE(t->animator->IsRunning());
}

// What acts on an item is worked out once per change of behaviours; a gravity changed while it
// runs, and an item whose view is gone, must still count from the next sub-step on.
TEST(DynamicAnimatorChanges, GravityChangedWhileRunningAndAGoneItem) {
    host::HeadlessHost h(host::HostOptions::Sized({400, 400}));
    auto reference = std::make_shared<ui::View>(gfx::Rect{0, 0, 400, 400});
    h.GetWindow().AddSubview(reference);
    auto a = std::make_shared<ui::View>(gfx::Rect{0, 0, 20, 20});
    auto b = std::make_shared<ui::View>(gfx::Rect{50, 0, 20, 20});
    reference->AddSubview(a);
    reference->AddSubview(b);
    ui::DynamicAnimator animator(reference);
    auto gravity = std::make_shared<ui::GravityBehavior>(std::vector{a, b});
    animator.AddBehavior(gravity);
    h.Advance(0.1);
    gravity->SetMagnitude(0);  // from now on both keep their speed
    h.Advance(kFrame);
    double v = animator.LinearVelocity(*a).y;
    EXPECT_GT(v, 0);
    h.Advance(0.25);
    EXPECT_DOUBLE_EQ(animator.LinearVelocity(*a).y, v);

    // The second item's view goes away: the first keeps moving, and once it stops the animator
    // pauses, although the gone one would still be moving.
    double by = b->Frame().Y();
    b->RemoveFromSuperview();
    b.reset();
    h.Advance(kFrame);
    EXPECT_GT(a->Frame().Y(), by);
    EXPECT_TRUE(animator.IsRunning());
    animator.AddLinearVelocity({0, -v}, *a);
    h.Advance(kFrame);
    h.Advance(kFrame);
    EXPECT_FALSE(animator.IsRunning());
}

// Two runs from the same state on fresh clocks give bit-identical frames.
TEST(DynamicAnimatorRuns, AreIdenticalOnTheVirtualClock) {
    auto run = [] {
        host::HeadlessHost h(host::HostOptions::Sized({400, 400}));
        auto t = std::make_shared<Throw>(h);
        h.Advance(0.123);
        t->Start(t);
        t->RunToPause();
        return t->ys;
    };
    auto a = run();
    auto b = run();
    ASSERT_GT(a.size(), 30u);
    EXPECT_EQ(a, b);
}

}  // namespace

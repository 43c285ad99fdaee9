/*
 * Checks how a physics view is thrown, bounces and stops, by stepping a headless clock one frame
 * at a time. Install registers a callback that logs each event with its time, position and speed,
 * and asks for a haptic pulse on contact. Throw then places the view over the cover, and host
 * steps move it until it comes to rest. Assertions read the log, the view's behaviours or the
 * pulses the host recorded. Install has to come before Throw, since without Setup there is no
 * animator.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "app/tape/PhysicsCtrlView.h"
#include "platform/host/HeadlessHost.h"
#include "platform/media/RecordingHapticSink.h"
#include "platform/ui/CollisionBehavior.h"
#include "platform/ui/DynamicAnimator.h"
#include "platform/ui/DynamicItemBehavior.h"
#include "platform/ui/GravityBehavior.h"
#include "platform/ui/layout/LayoutConstraint.h"

namespace tape {
namespace {

using Event = PhysicsCtrlView::EventType;
constexpr double kFrame = 1.0 / 60;

// A physics view in a plain 400 × 800 container of a headless window, placed as the screen
// builders place it (leading, trailing and height by constraints), and a 300 × 80 cover.
class PhysicsTest : public ::testing::Test {
  protected:
    struct Logged {
        double time;
        Event event;
        double minY;
        double vy;  // vertical speed when the event arrived
    };

    PhysicsTest() : host(host::HostOptions::Sized({400, 800})) {
        container = std::make_shared<ui::View>(gfx::Rect{0, 0, 400, 800});
        host.GetWindow().AddSubview(container);
        cover = std::make_shared<ui::View>(gfx::Rect{50, 100, 300, 80});
        container->AddSubview(cover);
        physics = ui::View::Make<PhysicsCtrlView>();
        physics->SetTranslatesAutoresizingMaskIntoConstraints(false);
        container->InsertSubview(physics, 0);
        // No constraint fixes the vertical position: it is left to the frame, which is what a
        // throw moves.
        ui::LayoutConstraint::Activate({
            physics->LeadingAnchor().ConstraintEqualTo(container->LeadingAnchor()),
            physics->TrailingAnchor().ConstraintEqualTo(container->TrailingAnchor()),
            physics->HeightAnchor().ConstraintEqualTo(cover->HeightAnchor()),
        });
        host.RunTurn();
    }

    void Install() {
        physics->Setup([this](ui::View& v, Event e) {
            double vy = physics->diBehavior ? physics->diBehavior->LinearVelocity(*physics).y : 0;
            log.push_back({host.Now(), e, v.Frame().MinY(), vy});
            if (e == Event::kCollided) physics->ImpactHaptic();
        });
    }

    // Drops the view from the cover's place onto the bottom of the container.
    void Drop() {
        physics->Throw(*cover, {0, 0, 400, 800}, {0, 1}, 0);
        // Runs until the animator stops by itself. The cap of 2000 frames, about 33 seconds of
        // host time, keeps a drop that never settles from hanging the test.
        for (int i = 0; i < 2000 && physics->animator->IsRunning(); ++i) host.Advance(kFrame);
    }
    std::vector<Logged> Only(Event e) const {
        std::vector<Logged> out;
        for (const auto& l : log)
            if (l.event == e) out.push_back(l);
        return out;
    }

    host::HeadlessHost host;
    std::shared_ptr<ui::View> container, cover;
    std::shared_ptr<PhysicsCtrlView> physics;
    std::vector<Logged> log;
};

TEST_F(PhysicsTest, ThrowNarrowsTheCoverAndBuildsTheBehaviours) {
    Install();
    physics->Throw(*cover, {0, 98, 400, 500}, {0, -1}, 12);
    // The cover spans x 50 to 350, so its centre is 200; the thrown view is 20 wide about that
    // centre and starts at 190. Top and height stay those of the cover.
    EXPECT_EQ(physics->Frame(), gfx::Rect(190, 100, 20, 80));
    ASSERT_TRUE(physics->gravity && physics->collision && physics->diBehavior);
    EXPECT_EQ(physics->gravity->Magnitude(), 10);
    EXPECT_EQ(physics->gravity->Direction().y, -1);
    EXPECT_EQ(physics->diBehavior->Elasticity(), 0.3);
    EXPECT_FALSE(physics->diBehavior->AllowsRotation());
    ASSERT_EQ(physics->collision->Boundaries().size(), 1u);
    EXPECT_EQ(physics->collision->Boundaries()[0].identifier, "myphysics");
    EXPECT_EQ(physics->collision->Boundaries()[0].rect, gfx::Rect(0, 98, 400, 500));
    const auto& added = physics->animator->Behaviors();
    ASSERT_EQ(added.size(), 3u);
    EXPECT_EQ(added[0], physics->collision);
    EXPECT_EQ(added[1], physics->gravity);
    EXPECT_EQ(added[2], physics->diBehavior);
}

TEST_F(PhysicsTest, ASlowContactStopsTheThrowAFasterOneBouncesOn) {
    Install();
    // The limit lies at speed 1: a contact at 0.5 ends the throw, while one at exactly 1.0 keeps
    // it going.
    for (double speed : {0.5, 1.0}) {
        SCOPED_TRACE(speed);
        log.clear();
        physics->Throw(*cover, {0, 0, 400, 800}, {0, 1}, 0);
        physics->diBehavior->AddLinearVelocity({0, speed}, *physics);
        // Calling the contact handler directly, before any frame step, keeps gravity from altering
        // the speed, so log[0].vy can be compared exactly.
        physics->BeganContact(*physics->collision, *physics, "myphysics", {});
        host.Advance(kFrame);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0].event, Event::kCollided);
        EXPECT_EQ(log[0].vy, speed);
        if (speed < 1) {
            EXPECT_EQ(Only(Event::kStopped).size(), 1u);
            EXPECT_EQ(physics->diBehavior, nullptr);
            EXPECT_FALSE(physics->animator->IsRunning());
        } else {
            EXPECT_TRUE(Only(Event::kStopped).empty());
            EXPECT_NE(physics->diBehavior, nullptr);
            EXPECT_FALSE(Only(Event::kMoved).empty());
        }
        physics->Stop();
    }
}

TEST_F(PhysicsTest, ImpactPulsesFollowTheSpeed) {
    Install();
    // The speeds sit on both sides of the limits: below 30 no pulse, from 30 a light one, from 70
    // a medium one. The case -69.9 shows that size counts and not direction.
    struct Case {
        double speed;
        std::optional<media::ImpactStyle> style;
    } cases[] = {
        {29.9, std::nullopt},
        {30, media::ImpactStyle::kLight},
        {-69.9, media::ImpactStyle::kLight},
        {70, media::ImpactStyle::kMedium},
    };
    for (const Case& c : cases) {
        host.Haptics().Clear();
        physics->Throw(*cover, {0, 0, 400, 800}, {0, 1}, 0);
        physics->diBehavior->AddLinearVelocity({0, c.speed}, *physics);
        physics->ImpactHaptic();
        const auto& pulses = host.Haptics().Impacts();
        if (!c.style) {
            EXPECT_TRUE(pulses.empty()) << c.speed;
        } else {
            ASSERT_EQ(pulses.size(), 1u) << c.speed;
            EXPECT_EQ(pulses[0].style, *c.style) << c.speed;
        }
    }
    physics->Stop();
    host.Haptics().Clear();
    physics->ImpactHaptic();  // no throw: silent
    EXPECT_TRUE(host.Haptics().Impacts().empty());
}

TEST_F(PhysicsTest, ADropBouncesLessEachTimeAndStopsOnce) {
    Install();
    Drop();
    auto contacts = Only(Event::kCollided);
    ASSERT_GE(contacts.size(), 3u);
    // A contact should keep about 0.3 of the speed of the one before. The loop ends once that
    // earlier speed is 50 or less: with contacts at 400, 120 and 36, the ratios 120/400 and 36/120
    // are checked, then 36 ends it.
    for (size_t k = 1; k < contacts.size() && std::abs(contacts[k - 1].vy) > 50; ++k) {
        EXPECT_NEAR(std::abs(contacts[k].vy / contacts[k - 1].vy), 0.3, 0.05) << k;
    }
    EXPECT_EQ(Only(Event::kStopped).size(), 1u);
    EXPECT_EQ(log.back().event, Event::kStopped);
    EXPECT_NEAR(physics->Frame().MaxY(), 800, 1e-9);
    // The first, fastest contact is a medium-style pulse; slower ones light; none below 30.
    const auto& pulses = host.Haptics().Impacts();
    ASSERT_FALSE(pulses.empty());
    EXPECT_EQ(pulses.front().style, media::ImpactStyle::kMedium);
    size_t audible = 0;
    // Adds 1 for each contact at speed 30 or more, the lower limit for a pulse, so the total must
    // equal the number of recorded pulses.
    for (const auto& c : contacts) audible += std::abs(c.vy) >= 30;
    EXPECT_EQ(pulses.size(), audible);
}

TEST_F(PhysicsTest, TheSameDropGivesTheSameLogAndHapticsOffOnlySilencesIt) {
    Install();
    Drop();
    const auto first = log;
    const double start = first.front().time;
    const auto pulses = host.Haptics().Impacts().size();
    ASSERT_GT(pulses, 0u);

    log.clear();
    host.Haptics().Clear();
    physics->PlayHaptics = false;
    physics->SetFrame({0, 0, 400, 80});
    Drop();
    ASSERT_EQ(log.size(), first.size());
    // The second drop runs later on the same clock, so its times are shifted by the gap between
    // the two first entries. Positions and speeds must repeat exactly; times get a small tolerance
    // because the subtraction can round.
    const double offset = log.front().time - start;
    for (size_t k = 0; k < log.size(); ++k) {
        EXPECT_EQ(log[k].event, first[k].event) << k;
        EXPECT_EQ(log[k].minY, first[k].minY) << k;
        EXPECT_EQ(log[k].vy, first[k].vy) << k;
        EXPECT_NEAR(log[k].time - offset, first[k].time, 1e-9) << k;
    }
    EXPECT_TRUE(host.Haptics().Impacts().empty());
}

TEST_F(PhysicsTest, StopAndThrowBeforeSetupAreHarmless) {
    physics->Stop();
    physics->Stop();
    physics->Throw(*cover, {0, 0, 400, 800}, {0, 1}, 0);
    EXPECT_EQ(physics->animator, nullptr);
    // This view was never added to a container, and Setup alone leaves it without an animator.
    auto orphan = ui::View::Make<PhysicsCtrlView>();
    orphan->Setup([](ui::View&, Event) {});
    EXPECT_EQ(orphan->animator, nullptr);
    Install();
    physics->Stop();
    physics->Stop();
    EXPECT_TRUE(log.empty());
}

TEST_F(PhysicsTest, TheFrameAStepSetsSurvivesALayoutPass) {
    Install();
    physics->Throw(*cover, {0, 0, 400, 800}, {0, 1}, 0);
    for (int i = 0; i < 10; ++i) host.Advance(kFrame);
    // A thrown view is 20 wide, while the leading and trailing constraints ask for the container's
    // full 400. Equal frames before and after the layout pass therefore show that the thrown frame
    // was kept, in width as well as in height above the floor.
    const gfx::Rect moved = physics->Frame();
    EXPECT_GT(moved.MinY(), 100);
    container->SetNeedsLayout();
    container->LayoutIfNeeded();
    EXPECT_EQ(physics->Frame(), moved);
    physics->Stop();
}

}  // namespace
}  // namespace tape

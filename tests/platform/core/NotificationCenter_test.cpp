/*
 * Checks a notification hub that calls its handlers synchronously, in the order they subscribed.
 * Subscribing returns a token that owns the registration, so ending or resetting the token stops
 * the calls. Much of the care goes into handlers that add or drop registrations while a post is
 * still running.
 */
#include "platform/core/NotificationCenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace core {
namespace {

// Handlers capture the fixture, so the log must outlive their tokens; those are locals of the test
// bodies and end first.
struct NotificationCenterTest : ::testing::Test {
    NotificationCenter center;
    std::vector<std::string> log;
    NotificationCenter::Handler Record(std::string s) {
        return [this, s](const Notification&) { log.push_back(s); };
    }
};

TEST_F(NotificationCenterTest, PostsSynchronouslyInRegistrationOrderByName) {
    auto a = center.Subscribe("DisplaySizeChanged", Record("a"));
    auto other = center.Subscribe("Other", Record("other"));
    auto b = center.Subscribe("DisplaySizeChanged", Record("b"));
    center.Post("DisplaySizeChanged");
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

TEST_F(NotificationCenterTest, ObjectFilterAndUserInfoReachTheHandler) {
    int sender = 0, stranger = 0;
    std::string got;
    // The filter compares the sender's address, so a post from the stranger reaches just the
    // unfiltered handler.
    auto filtered = center.Subscribe("Connected", Record("filtered"), &sender);
    const void* object = nullptr;
    auto any = center.Subscribe("Connected", [&](const Notification& n) {
        // The cast needs the exact stored type, so the posts wrap their text in std::string; a
        // bare literal would make it throw.
        got = std::any_cast<std::string>(n.userInfo.at("pen"));
        object = n.object;
    });
    center.Post("Connected", &stranger, {{"pen", std::string("LAMY")}});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(got, "LAMY");
    EXPECT_EQ(object, &stranger);
    center.Post("Connected", &sender, {{"pen", std::string("x")}});
    EXPECT_EQ(log, (std::vector<std::string>{"filtered"}));
}

TEST_F(NotificationCenterTest, DestroyedTokenIsNeverCalled) {
    { auto token = center.Subscribe("N", Record("gone")); }
    Subscription moved;
    {
        auto token = center.Subscribe("N", Record("kept"));
        // Moving hands over the registration, and the end of the emptied token must not cancel it.
        moved = std::move(token);
    }
    center.Post("N");
    EXPECT_EQ(log, (std::vector<std::string>{"kept"}));
    moved.Reset();
    EXPECT_FALSE(moved.IsActive());
    center.Post("N");
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(NotificationCenterTest, UnsubscribingAnotherObserverDuringPostSkipsIt) {
    Subscription second;
    auto first = center.Subscribe("N", [&](const Notification&) {
        log.push_back("first");
        // The second handler is still waiting its turn in this post, so registration has to be
        // checked right before a handler is called.
        second.Reset();
    });
    second = center.Subscribe("N", Record("second"));
    center.Post("N");
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
}

TEST_F(NotificationCenterTest, ObserverAddedDuringPostWaitsForTheNextPost) {
    std::vector<Subscription> added;
    auto first = center.Subscribe("N", [&](const Notification&) {
        log.push_back("first");
        // Adds one observer at most. The first post gives "first"; the second gives "first", then
        // "late".
        if (added.empty()) added.push_back(center.Subscribe("N", Record("late")));
    });
    center.Post("N");
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    center.Post("N");
    EXPECT_EQ(log, (std::vector<std::string>{"first", "first", "late"}));
}

TEST_F(NotificationCenterTest, ObserverMayDestroyItsOwnTokenWhileRunning) {
    auto owner = std::make_unique<Subscription>();
    *owner = center.Subscribe("N", [&](const Notification&) {
        log.push_back("self");
        // This ends the registration of the handler now running, whose captures must stay valid
        // until it returns.
        owner.reset();
    });
    center.Post("N");
    center.Post("N");
    EXPECT_EQ(log, (std::vector<std::string>{"self"}));
}

TEST(NotificationCenterLifetimeTest, TokenMayOutliveTheCentre) {
    // Declared outside the inner block so that the centre is destroyed before its token.
    Subscription token;
    {
        NotificationCenter center;
        token = center.Subscribe("N", [](const Notification&) {});
    }
    token.Reset();  // must not touch the destroyed centre
    SUCCEED();
}

}  // namespace
}  // namespace core

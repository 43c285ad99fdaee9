/*
 * Checks that callbacks made by BindWeak reach their target while it lives, and do nothing once
 * its last shared_ptr is gone. They are bound from a shared_ptr or from inside the object, to a
 * member function or a lambda.
 */
#include "platform/core/BindWeak.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct Target : std::enable_shared_from_this<Target> {
    int calls = 0;
    int Add(int n) {
        calls += n;
        return calls;
    }
    auto SelfBound() { return core::BindWeak(*this, &Target::Add); }
};

TEST(BindWeak, CallsWhileAliveAndDoesNothingAfterwards) {
    auto t = std::make_shared<Target>();
    auto byMember = core::BindWeak(t, &Target::Add);
    auto byLambda =
        core::BindWeak(t, [](Target& self, const std::string& s) { self.calls += int(s.size()); });
    auto fromInside = t->SelfBound();

    EXPECT_EQ(byMember(2), 2);
    byLambda("abc");
    // All three callbacks share one counter: 2, plus 3 for the length of "abc", plus 1 makes 6.
    EXPECT_EQ(fromInside(1), 6);

    std::weak_ptr<Target> watch = t;
    t.reset();
    EXPECT_TRUE(watch.expired()) << "the binding must not keep its target alive";
    EXPECT_EQ(byMember(2), 0) << "a dead target gives the value-initialised result";
    byLambda("ignored");
    EXPECT_EQ(fromInside(5), 0);
}

TEST(BindWeak, ACallbackHeldByItsTargetMakesNoCycle) {
    struct Owner : std::enable_shared_from_this<Owner> {
        std::function<void()> callback;
        int fired = 0;
    };
    auto o = std::make_shared<Owner>();
    // A callback that held a shared_ptr to its own owner would keep the count above zero after the
    // reset below.
    o->callback = core::BindWeak(o, [](Owner& self) { ++self.fired; });
    o->callback();
    EXPECT_EQ(o->fired, 1);
    std::weak_ptr<Owner> watch = o;
    o.reset();
    EXPECT_TRUE(watch.expired());
}

}  // namespace

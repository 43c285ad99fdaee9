// The rating request: every fifth confirmed clearing, once per version, recorded instead of shown.
#include "app/settings/Review.h"

#include <gtest/gtest.h>

#include "platform/core/Bundle.h"
#include "platform/ui/StoreReview.h"
#include "tests/app/AppFixture.h"

namespace {

using apptest::AppFixture;
using core::Value;

// Swaps the store review handler for a counter, so a test can tell how many requests got through
// without anything being shown. Tests measure with Clearings, which returns only the requests
// added by that batch, so several batches can follow each other in one test.
class ReviewTest : public AppFixture {
  protected:
    int requests_ = 0;
    void SetUp() override {
        AppFixture::SetUp();
        ui::StoreReview::SetHandler([this](ui::Window&) { ++requests_; });
    }
    void TearDown() override {
        // The handler captured `this` and, like the version override, was set through a static
        // call, so both are undone before the fixture goes away.
        ui::StoreReview::SetHandler({});
        core::Bundle::OverrideShortVersion(std::nullopt);
        AppFixture::TearDown();
    }
    // Requests made by `n` clearings.
    int Clearings(int n) {
        int before = requests_;
        for (int i = 0; i < n; ++i) settings::Review::RequestIfDue();
        return requests_ - before;
    }
    core::UserDefaults& Defaults() { return core::UserDefaults::Standard(); }
};

TEST_F(ReviewTest, EveryFifthClearingOncePerVersion) {
    Launch();
    core::Bundle::OverrideShortVersion(std::string("3.2"));
    EXPECT_EQ(Clearings(4), 0);
    EXPECT_EQ(Defaults().Integer("TapeErasedCount"), 4);
    EXPECT_EQ(Clearings(1), 1);
    EXPECT_EQ(Defaults().Integer("TapeErasedCount"), 0);
    EXPECT_EQ(Defaults().String("ReviewShownForVersion"), "3.2");
    // The fifth clearing is reached again, but the marker already names 3.2, so no request
    // follows.
    EXPECT_EQ(Clearings(5), 0);

    core::Bundle::OverrideShortVersion(std::string("3.3"));
    EXPECT_EQ(Clearings(4), 0);
    EXPECT_EQ(Clearings(1), 1);
    EXPECT_EQ(Defaults().String("ReviewShownForVersion"), "3.3");

    // With the marker at 3.3, an older version, the same version written with an extra zero and an
    // empty version all stay silent, although ten clearings reach the fifth twice.
    for (const char* version : {"3.1", "3.3.0", ""}) {
        core::Bundle::OverrideShortVersion(std::string(version));
        EXPECT_EQ(Clearings(10), 0) << version;
    }
}

TEST_F(ReviewTest, StoredCountersAndMarkers) {
    Launch();
    core::Bundle::OverrideShortVersion(std::string("3.2"));
    struct Case {
        Value count;
        std::optional<Value> marker;
        int requests;
        int64_t after;
    };
    // The expected counters match reducing the stored count to 0..4, adding one and wrapping at
    // five: 9 gives 4, then 0; -3 gives 2, then 3; both 64-bit extremes also give 2, then 3.
    // Starting from 9 makes no request even though the counter ends at 0. A marker of "3.2.0"
    // equals 3.2 and blocks the request, while the older "3.1.9" and a marker that is not a string
    // do not.
    const std::vector<Case> cases = {
        {Value(int64_t{9}), std::nullopt, 0, 0},      {Value(int64_t{-3}), std::nullopt, 0, 3},
        {Value(INT64_MAX), std::nullopt, 0, 3},       {Value(INT64_MIN), std::nullopt, 0, 3},
        {Value(int64_t{4}), Value("3.2.0"), 0, 0},    {Value(int64_t{4}), Value("3.1.9"), 1, 0},
        {Value(int64_t{4}), Value(int64_t{3}), 1, 0},
    };
    for (const auto& c : cases) {
        Defaults().Set("TapeErasedCount", c.count);
        // A clearing can change both the counter and the marker, so each case sets or removes the
        // marker as well.
        if (c.marker)
            Defaults().Set("ReviewShownForVersion", *c.marker);
        else
            Defaults().Remove("ReviewShownForVersion");
        EXPECT_EQ(Clearings(1), c.requests);
        EXPECT_EQ(Defaults().Integer("TapeErasedCount"), c.after);
    }
}

TEST_F(ReviewTest, DefaultHandlerWritesItsLine) {
    Launch();
    // An empty handler brings back the default one; with the counting handler still set, nothing
    // would reach stderr.
    ui::StoreReview::SetHandler({});
    testing::internal::CaptureStderr();
    ui::StoreReview::RequestReview(host_->GetWindow());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "review requested\n");
}

}  // namespace

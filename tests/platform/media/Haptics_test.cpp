/*
 * Checks that impacts from feedback generators reach whichever haptic sink is current, with the
 * host's clock supplying the times. A headless host records them, and without a sink of its own
 * choosing the program falls back to one that ignores them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/host/HeadlessHost.h"
#include "platform/media/HapticSink.h"
#include "platform/media/Haptics.h"
#include "platform/media/ImpactFeedbackGenerator.h"
#include "platform/media/RecordingHapticSink.h"

namespace media {
namespace {

// Recording works although haptics are reported as unsupported. Preparing a generator adds no
// entry, so five calls give five impacts, and even the one clamped to zero is kept.
TEST(HapticsTest, ImpactsReachTheRecordingSinkWithTimeStyleAndIntensity) {
    EXPECT_FALSE(Haptics::IsSupported());
    host::HeadlessHost host;
    ImpactFeedbackGenerator light(ImpactStyle::kLight);
    ImpactFeedbackGenerator heavy(ImpactStyle::kHeavy);
    light.Prepare();
    heavy.Prepare();
    const double t0 = host.Now();
    light.ImpactOccurred();
    host.Advance(0.15);
    heavy.ImpactOccurred(0.4);
    heavy.ImpactOccurred(3);    // clamped
    light.ImpactOccurred(-1);   // clamped
    light.ImpactOccurred(NAN);  // treated as full strength

    const auto& got = host.Haptics().Impacts();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_DOUBLE_EQ(got[0].time, t0);
    EXPECT_EQ(got[0].style, ImpactStyle::kLight);
    EXPECT_DOUBLE_EQ(got[0].intensity, 1);
    EXPECT_DOUBLE_EQ(got[1].time, t0 + 0.15);
    EXPECT_EQ(got[1].style, ImpactStyle::kHeavy);
    EXPECT_DOUBLE_EQ(got[1].intensity, 0.4);
    EXPECT_DOUBLE_EQ(got[2].intensity, 1);
    EXPECT_DOUBLE_EQ(got[3].intensity, 0);
    EXPECT_DOUBLE_EQ(got[4].intensity, 1);
}

// Passing null restores the default and hands back the sink that was installed. The test's own
// pointer keeps the recorder alive, so it can show that nothing arrived after the switch.
TEST(HapticsTest, TheDefaultSinkDoesNothing) {
    auto recorder = std::make_shared<RecordingHapticSink>();
    HapticSink::SetShared(recorder);
    auto previous = HapticSink::SetShared(nullptr);  // back to the default
    EXPECT_EQ(previous, recorder);
    ImpactFeedbackGenerator(ImpactStyle::kMedium).ImpactOccurred();
    EXPECT_TRUE(recorder->Impacts().empty());
    HapticSink::Shared().Impact(ImpactStyle::kHeavy, 1);  // harmless
}

}  // namespace
}  // namespace media

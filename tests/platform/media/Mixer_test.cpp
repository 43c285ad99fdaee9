/*
 * Drives a Mixer by hand, one Mix call at a time, and checks the interleaved stereo floats it
 * writes. Constant builds sounds whose level identifies them inside a sum, and MixFrames pulls the
 * next stretch, so repeated calls on one mixer move its voices forward. The tests cover clamping,
 * continuing from one call to the next, which voice gives way when all kMaxVoices are taken, and
 * what keeps the samples alive.
 */
#include "platform/media/Mixer.h"

#include <gtest/gtest.h>

#include <vector>

namespace media {
namespace {

std::shared_ptr<const PcmBuffer> Constant(float left, float right, std::size_t frames) {
    auto pcm = std::make_shared<PcmBuffer>();
    for (std::size_t i = 0; i < frames; ++i) {
        pcm->samples.push_back(left);
        pcm->samples.push_back(right);
    }
    return pcm;
}

std::vector<float> MixFrames(Mixer& m, std::size_t frames) {
    std::vector<float> out(frames * 2, 123.0f);  // anything left over shows
    m.Mix(out.data(), frames);
    return out;
}

TEST(MixerTest, OverlappingVoicesSumAndClamp) {
    Mixer m;
    m.Add(Constant(0.3f, -0.3f, 100));
    m.Add(Constant(0.5f, -0.5f, 50));
    auto out = MixFrames(m, 120);
    EXPECT_FLOAT_EQ(out[0], 0.8f);
    EXPECT_FLOAT_EQ(out[1], -0.8f);
    // Frame f sits at out[2 * f] and out[2 * f + 1], so index 98 is the left sample of frame 49,
    // the last one of the 50-frame voice.
    EXPECT_FLOAT_EQ(out[2 * 49], 0.8f);
    EXPECT_FLOAT_EQ(out[2 * 50], 0.3f);  // the shorter one ended
    EXPECT_FLOAT_EQ(out[2 * 99 + 1], -0.3f);
    EXPECT_FLOAT_EQ(out[2 * 100], 0.0f);  // both ended: silence
    EXPECT_EQ(m.PlayingVoices(), 0);

    m.Add(Constant(0.7f, -0.7f, 10));
    m.Add(Constant(0.6f, -0.6f, 10));
    out = MixFrames(m, 10);
    // 0.7 + 0.6 = 1.3 is past full scale, so both channels stop at the limit.
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], -1.0f);
}

TEST(MixerTest, VoicesContinueAcrossBuffers) {
    Mixer m;
    auto pcm = std::make_shared<PcmBuffer>();
    for (int i = 0; i < 30; ++i) pcm->samples.insert(pcm->samples.end(), {i / 100.0f, 0.0f});
    m.Add(pcm);
    MixFrames(m, 10);
    auto out = MixFrames(m, 10);
    EXPECT_FLOAT_EQ(out[0], 0.10f);
    EXPECT_FLOAT_EQ(out[18], 0.19f);
    // This third call plays frames 20 to 29 and still reports sound; the fourth finds no voice
    // left.
    EXPECT_TRUE(m.Mix(out.data(), 10));
    EXPECT_FALSE(m.Mix(out.data(), 10));
}

TEST(MixerTest, TheSeventeenthVoiceReplacesTheOldest) {
    Mixer m;
    m.Add(Constant(0.5f, 0.5f, 1000));
    for (int i = 0; i < Mixer::kMaxVoices; ++i) m.Add(Constant(0.01f, 0.01f, 1000));
    EXPECT_EQ(m.PlayingVoices(), Mixer::kMaxVoices);
    auto out = MixFrames(m, 1);
    // Sixteen quiet voices give 16 * 0.01; had the loud one stayed with fifteen of them, the sum
    // would be 0.65.
    EXPECT_NEAR(out[0], 0.16f, 1e-5);  // the 0.5 voice is gone
}

TEST(MixerTest, AFinishedVoiceMakesRoomBeforeAnyPlayingOneIsDropped) {
    Mixer m;
    m.Add(Constant(0.5f, 0.5f, 1000));
    m.Add(Constant(0.2f, 0.2f, 1));
    for (int i = 0; i < Mixer::kMaxVoices - 2; ++i) m.Add(Constant(0.01f, 0.01f, 1000));
    MixFrames(m, 1);  // the one-frame voice ends
    auto finished = m.Add(Constant(0.01f, 0.01f, 1000));
    ASSERT_TRUE(finished);  // handed back for release outside the audio lock
    EXPECT_EQ(finished->Frames(), 1u);
    auto out = MixFrames(m, 1);
    EXPECT_NEAR(out[0], 0.5f + 15 * 0.01f, 1e-5);
}

TEST(MixerTest, APlayingVoiceKeepsItsSamplesWhenEveryoneElseLetsGo) {
    Mixer m;
    {
        auto pcm = Constant(0.25f, 0.25f, 100);
        m.Add(pcm);
    }  // the only other owner is gone (a disposed sound)
    auto out = MixFrames(m, 100);
    EXPECT_FLOAT_EQ(out[199], 0.25f);
}

}  // namespace
}  // namespace media

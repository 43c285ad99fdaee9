/*
 * Checks the path from a sound file to an output: Create loads a file and returns an id, Play
 * hands the samples of that id to the current output, and Dispose forgets the id. The output is
 * either the recorder of a HeadlessHost, which notes names and times, or a MixingOutput, whose
 * mixer the test pulls itself. Failed loads are observed through the log, with WarningCounter
 * standing in for the sink.
 */
#include "platform/media/SoundPlayer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/host/HeadlessHost.h"
#include "platform/media/Mixer.h"
#include "platform/media/RecordingAudioOutput.h"
#include "tests/platform/core/TempDir.h"
#include "tests/platform/media/WavTestFiles.h"

namespace media {
namespace {

std::filesystem::path Classic(const char* name) {
    return core::Bundle::PathFor(std::string("sounds/classic_") + name, "wav").value_or("");
}

// Plays into a mixer, as the device output does.
class MixingOutput : public AudioOutput {
  public:
    // The voice shares ownership of the samples from here on, which is what lets a play outlast
    // the Dispose of its sound.
    void Play(std::uint32_t, std::shared_ptr<const PcmBuffer> pcm) override {
        mixer.Add(std::move(pcm));
    }
    Mixer mixer;
};

class WarningCounter {
  public:
    WarningCounter() {
        // The sink is shared by the whole process and this one captures the counter's address, so
        // the destructor has to put the previous sink back before the counter goes away.
        previous_ = core::Log::SetSink([this](core::Log::Level level, std::string_view) {
            if (level == core::Log::Level::kWarning) ++count;
        });
    }
    ~WarningCounter() { core::Log::SetSink(previous_); }
    int count = 0;

  private:
    core::Log::Sink previous_;
};

TEST(SoundPlayerTest, TheHeadlessHostRecordsPlaysInOrderWithTheirTimes) {
    host::HeadlessHost host;
    SoundPlayer& player = SoundPlayer::Shared();
    const std::uint32_t click = player.Create(Classic("click"));
    const std::uint32_t ac = player.Create(Classic("ac"));
    ASSERT_NE(click, 0u);
    ASSERT_NE(ac, 0u);
    EXPECT_NE(click, ac);

    const double t0 = host.Now();
    player.Play(click);
    host.Advance(0.1);
    player.Play(ac);
    player.Play(click);  // overlapping plays are all kept
    host.Advance(0.05);
    player.Play(0);  // the id of a sound that failed to load: silent
    player.Dispose(ac);
    player.Play(ac);
    player.Dispose(ac);  // twice is harmless

    // The plays of id 0 and of the disposed id leave no entry, so only three of the five calls are
    // recorded.
    const auto& plays = host.Sounds().Plays();
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_EQ(plays[0].id, click);
    EXPECT_EQ(plays[0].name, "classic_click.wav");
    EXPECT_DOUBLE_EQ(plays[0].time, t0);
    EXPECT_EQ(plays[1].name, "classic_ac.wav");
    EXPECT_DOUBLE_EQ(plays[1].time, t0 + 0.1);
    EXPECT_EQ(plays[2].id, click);
    EXPECT_DOUBLE_EQ(plays[2].time, t0 + 0.1);
    player.Dispose(click);
}

TEST(SoundPlayerTest, MissingOrBrokenFilesGiveIdZeroWithAWarning) {
    core::testing::TempDir tmp;
    // 480 frames of 16-bit mono are 960 bytes of samples; with 100 cut off, the header still
    // claims 960 while 860 are there.
    const std::string good = testing::MakeWav(16, 48000, {0}, 480);
    std::ofstream(tmp.path() / "cut.wav", std::ios::binary) << good.substr(0, good.size() - 100);
    std::ofstream(tmp.path() / "text.wav") << "not a sound";
    SoundPlayer player;
    WarningCounter warnings;
    for (const char* name : {"missing.wav", "cut.wav", "text.wav"}) {
        EXPECT_EQ(player.Create(tmp.path() / name), 0u) << name;
    }
    EXPECT_EQ(warnings.count, 3);
}

TEST(SoundPlayerTest, DisposingASoundWhileItPlaysLetsThePlayFinish) {
    SoundPlayer player;
    auto output = std::make_shared<MixingOutput>();
    // SetOutput returns the output it replaces, and a new player has none.
    EXPECT_EQ(player.SetOutput(output), nullptr);
    const std::uint32_t equals = player.Create(Classic("equals"));
    ASSERT_NE(equals, 0u);
    player.Play(equals);
    player.Dispose(equals);
    EXPECT_FALSE(player.Contains(equals));

    std::vector<float> out(2 * 480);
    std::size_t sounding = 0;
    while (output->mixer.Mix(out.data(), 480)) sounding += 480;
    // The loop counts whole blocks of 480 frames, 10 ms each, so 80 ms or 3840 frames need at
    // least eight of them. The last block may be partly silent, hence a lower bound.
    EXPECT_GE(sounding, 0.080 * 48000);  // all 80 ms of it
}

TEST(SoundPlayerTest, WithoutAnOutputPlaysGoNowhere) {
    SoundPlayer player;
    const std::uint32_t click = player.Create(Classic("click"));
    EXPECT_NE(click, 0u);
    player.Play(click);
    EXPECT_EQ(player.Output(), nullptr);
}

}  // namespace
}  // namespace media

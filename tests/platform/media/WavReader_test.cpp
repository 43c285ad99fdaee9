/*
 * Feeds WAV files, mostly built in memory by MakeWav, through WavReader and checks the PcmBuffer
 * that comes out: interleaved stereo floats at 48 kHz, whatever the input was. Decode works on
 * bytes and ReadFile on a path; both return null and fill in a reason when they refuse. The broken
 * inputs are made by patching single header fields of a good file, so each one differs from it in
 * one respect.
 */
#include "platform/media/WavReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "platform/core/Bundle.h"
#include "tests/platform/core/TempDir.h"
#include "tests/platform/media/WavTestFiles.h"

namespace media {
namespace {

using testing::MakeWav;

TEST(WavReaderTest, ConvertsEveryInputFormatToTheMixerFormat) {
    struct Case {
        const char* what;
        int bits, rate;
        // 8-bit samples are unsigned around 128, so 192 is (192 - 128) / 128 = 0.5 and 96 is
        // -0.25. 16-bit ones are signed: 24576 / 32768 = 0.75. A single mono value is expected on
        // both sides.
        std::vector<int> values;  // per channel
        float left, right;        // expected level after conversion
    } cases[] = {
        {"8-bit mono 22.05 kHz", 8, 22050, {192}, 0.5f, 0.5f},
        {"8-bit stereo 44.1 kHz", 8, 44100, {192, 96}, 0.5f, -0.25f},
        {"16-bit mono 44.1 kHz", 16, 44100, {16384}, 0.5f, 0.5f},
        {"16-bit stereo 48 kHz", 16, 48000, {-8192, 24576}, -0.25f, 0.75f},
        {"16-bit stereo 22.05 kHz", 16, 22050, {24576, -16384}, 0.75f, -0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        auto pcm = WavReader::Decode(MakeWav(c.bits, c.rate, c.values, c.rate / 10), &why);
        ASSERT_TRUE(pcm) << why;
        // 0.1 s at 48 kHz, give or take what the resampler keeps at the edges.
        EXPECT_NEAR(static_cast<double>(pcm->Frames()), 4800, 48);
        ASSERT_EQ(pcm->samples.size() % 2, 0u);
        // Levels are read in the middle of the sound, away from the edges, where resampling can
        // bend a constant signal.
        const std::size_t mid = pcm->Frames() / 2;
        EXPECT_NEAR(pcm->samples[2 * mid], c.left, 0.01);
        EXPECT_NEAR(pcm->samples[2 * mid + 1], c.right, 0.01);
    }
}

TEST(WavReaderTest, BrokenOrForeignDataIsRefusedWithAReason) {
    const std::string good = MakeWav(16, 48000, {1000}, 4800);
    // The 4800 frames take 9600 bytes, and cutting an odd number ends the data in the middle of a
    // 16-bit sample.
    std::string truncated = good.substr(0, good.size() - 1001);
    std::string hugeFmt = good;
    // Offset 16 holds the size of the fmt chunk, little-endian, so these bytes read as 0x7FFFFFF0.
    hugeFmt.replace(16, 4, "\xF0\xFF\xFF\x7F", 4);  // the fmt chunk claims 2 GiB
    std::string hugeData = good;
    // Offset 40 holds the size of the data chunk. Added to the data offset 44 in 32 bits,
    // 0xFFFFFFF0 would wrap round to 28 and pass a simple bounds check.
    hugeData.replace(40, 4, "\xF0\xFF\xFF\xFF", 4);  // the data chunk claims 4 GiB
    // 12 bytes of RIFF header, 8 of chunk header and 16 of fmt end at 36, just where the data
    // chunk would begin.
    std::string noData = good.substr(0, 36);
    // At one byte per frame, 31 s are only 248000 bytes, so the limit on length is met here and
    // not the one on size.
    std::string tooLong = MakeWav(8, 8000, {128}, 8000 * 31);
    std::string avi = good;
    avi.replace(8, 4, "AVI ");
    std::string badFormat = good;
    badFormat.replace(20, 2, "\x55\x55", 2);  // no such encoding
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "hello, this is not a sound"},
        {"PNG signature", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0')},
        {"RIFF of another kind", avi},
        {"truncated samples", truncated},
        {"fmt chunk larger than the file", hugeFmt},
        {"data chunk larger than the file", hugeData},
        {"no data chunk", noData},
        {"unknown encoding", badFormat},
        {"longer than 30 s", tooLong},
        {"bigger than 16 MiB", good + std::string(17u << 20, '\0')},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(WavReader::Decode(c.bytes, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

TEST(WavReaderTest, NoSamplesMakeASoundOfNoLength) {
    // Float stereo at 48 kHz needs no conversion: its empty samples were copied from nowhere.
    std::string mixerFormat = MakeWav(32, 48000, {0, 0}, 0);
    // MakeWav writes encoding 1, integer PCM, whatever the bit depth; offset 20 is that field.
    mixerFormat.replace(20, 2, "\x03\x00", 2);  // IEEE float
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"16-bit mono", MakeWav(16, 44100, {0}, 0)},
        {"float stereo 48 kHz", mixerFormat},
        // Less than a frame once resampled to 48 kHz.
        {"17 frames at 3.8 MHz", MakeWav(8, 3809088, {128}, 17)},
    };
    for (const auto& c : cases) {
        std::string why;
        // An empty sound is a valid result and not a refusal. In the last case 17 * 48000 /
        // 3809088 is about 0.21 of a frame, which comes out as none.
        auto pcm = WavReader::Decode(c.bytes, &why);
        ASSERT_TRUE(pcm) << c.what << ": " << why;
        EXPECT_EQ(pcm->Frames(), 0u) << c.what;
    }
}

TEST(WavReaderTest, ReadsFilesAndNamesThem) {
    core::testing::TempDir tmp;
    std::ofstream(tmp.path() / "tick.wav", std::ios::binary) << MakeWav(16, 48000, {0}, 480);
    std::string why;
    auto pcm = WavReader::ReadFile(tmp.path() / "tick.wav", &why);
    ASSERT_TRUE(pcm) << why;
    EXPECT_EQ(pcm->name, "tick.wav");
    EXPECT_FALSE(WavReader::ReadFile(tmp.path() / "missing.wav", &why));
    // Opening a folder can succeed on some platforms and fail only when it is read, so it is a
    // case apart from the missing file.
    EXPECT_FALSE(WavReader::ReadFile(tmp.path(), &why));  // a folder
}

TEST(WavReaderTest, TheClassicSoundsLoadWithTheirLengths) {
    struct Case {
        const char* name;
        double seconds;
    } cases[] = {{"sounds/classic_click", 0.025},
                 {"sounds/classic_ac", 0.060},
                 {"sounds/classic_equals", 0.080}};
    for (const Case& c : cases) {
        auto path = core::Bundle::PathFor(c.name, "wav");
        ASSERT_TRUE(path) << c.name;
        std::string why;
        auto pcm = WavReader::ReadFile(*path, &why);
        ASSERT_TRUE(pcm) << c.name << ": " << why;
        // A millisecond of tolerance is 48 frames at the mixer's rate.
        EXPECT_NEAR(pcm->Seconds(), c.seconds, 0.001) << c.name;
        float peak = 0;
        for (float s : pcm->samples) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.2f) << c.name;  // audible, not clipped
        EXPECT_LT(peak, 0.99f) << c.name;
    }
}

}  // namespace
}  // namespace media

// The audio callback's work: 16 overlapping sounds mixed into one 10 ms buffer (480 frames at
// 48 kHz). It must stay far below the buffer's own 10 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/media/Mixer.h"

namespace {

void BM_Mix16VoicesInto10ms(benchmark::State& state) {
    constexpr std::size_t kFrames = 480;
    auto pcm = std::make_shared<media::PcmBuffer>();
    for (int i = 0; i < media::PcmBuffer::kRate; ++i) {  // one second of a tone
        const float s = 0.05f * std::sin(static_cast<float>(i) * 0.3f);
        pcm->samples.insert(pcm->samples.end(), {s, -s});
    }
    media::Mixer mixer;
    std::vector<float> out(kFrames * media::PcmBuffer::kChannels);
    for (auto _ : state) {
        if (mixer.PlayingVoices() < media::Mixer::kMaxVoices) {
            for (int v = 0; v < media::Mixer::kMaxVoices; ++v) mixer.Add(pcm);
        }
        mixer.Mix(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Mix16VoicesInto10ms)->Unit(benchmark::kMicrosecond);

}  // namespace

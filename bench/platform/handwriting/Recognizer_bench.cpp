// Recognition through the synchronous core (segmentation and classification, no queue hop):
// a 10-stroke expression (bound 20 ms) and a full page of 40 lines of 30 characters (bound
// 250 ms, so a page export stays responsive).
#include <benchmark/benchmark.h>

#include "platform/handwriting/LoadedModel.h"
#include "platform/handwriting/Recognizer.h"

namespace {

std::shared_ptr<const hw::LoadedModel> Model() {
    static auto model =
        hw::LoadedModel::FromFiles(TALLIVO_SOURCE_DIR "/resources/handwriting/latin.model",
                                   TALLIVO_SOURCE_DIR "/resources/handwriting/latin.alphabet",
                                   TALLIVO_SOURCE_DIR "/resources/handwriting/latin.ngram");
    return model;
}

// Simple glyph-like strokes: a vertical bar, and a cross every third character.
hw::Ink Page(int lines, int perLine) {
    hw::Ink ink;
    std::int64_t t = 0;
    for (int l = 0; l < lines; ++l)
        for (int c = 0; c < perLine; ++c) {
            float x = 10 + c * 20.f, y = 10 + l * 40.f;
            hw::InkStroke bar;
            for (int i = 0; i <= 16; ++i) bar.points.push_back({x + 3, y + i * 1.2f, t += 8});
            ink.strokes.push_back(bar);
            if (c % 3 == 2) {
                hw::InkStroke cross;
                for (int i = 0; i <= 10; ++i) cross.points.push_back({x - 2 + i, y + 9, t += 8});
                ink.strokes.push_back(cross);
            }
        }
    return ink;
}

void BM_Expression10Strokes(benchmark::State& state) {
    auto model = Model();
    hw::Ink ink = Page(1, 8);  // 10 strokes
    for (auto _ : state) benchmark::DoNotOptimize(hw::Recognizer::RecognizeNow(*model, ink));
}
BENCHMARK(BM_Expression10Strokes)->Unit(benchmark::kMillisecond);

void BM_FullPage40x30(benchmark::State& state) {
    auto model = Model();
    hw::Ink ink = Page(40, 30);
    for (auto _ : state) benchmark::DoNotOptimize(hw::Recognizer::RecognizeNow(*model, ink));
}
BENCHMARK(BM_FullPage40x30)->Unit(benchmark::kMillisecond);

}  // namespace

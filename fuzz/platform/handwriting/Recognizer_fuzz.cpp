// Ink read back from a damaged page is outside input: arbitrary bytes become strokes (counts,
// NaN, duplicates, taps) and go through cleaning, segmentation and classification with the
// shipped model. No crash; the work stays bounded.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/handwriting/LoadedModel.h"
#include "platform/handwriting/Recognizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto model =
        hw::LoadedModel::FromFiles(TALLIVO_SOURCE_DIR "/resources/handwriting/latin.model",
                                   TALLIVO_SOURCE_DIR "/resources/handwriting/latin.alphabet");
    if (!model) __builtin_trap();
    hw::Ink ink;
    std::size_t at = 0;
    std::int64_t t = 0;
    // Each stroke: one byte of point count, then that many (x, y) pairs of floats.
    while (at < size && ink.strokes.size() < 2000) {
        std::size_t n = data[at++];
        hw::InkStroke s;
        for (std::size_t i = 0; i < n && at + 8 <= size; ++i, at += 8) {
            hw::InkPoint p;
            std::memcpy(&p.x, data + at, 4);
            std::memcpy(&p.y, data + at + 4, 4);
            p.timeMs = t++;
            s.points.push_back(p);
        }
        ink.strokes.push_back(std::move(s));
    }
    auto outcome = hw::Recognizer::RecognizeNow(*model, ink);
    if (!outcome.result && !outcome.error) __builtin_trap();
    return 0;
}

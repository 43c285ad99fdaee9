/*
 * Adds overlapping sounds into one output block from a fixed set of voices. Add puts a sound in a
 * voice, and each Mix call moves the playing voices on by the frames it took from them.
 */
#include "platform/media/Mixer.h"

#include <algorithm>

namespace media {

std::shared_ptr<const PcmBuffer> Mixer::Add(std::shared_ptr<const PcmBuffer> pcm) {
    if (!pcm) return nullptr;
    // A free or finished slot, else the voice that started first.
    Voice* slot = nullptr;
    for (Voice& v : voices_) {
        if (!v.Playing()) {
            slot = &v;
            break;
        }
        if (!slot || v.order < slot->order) slot = &v;
    }
    std::shared_ptr<const PcmBuffer> previous = std::move(slot->pcm);
    slot->pcm = std::move(pcm);
    slot->frame = 0;
    slot->order = nextOrder_++;
    return previous;
}

bool Mixer::Mix(float* out, std::size_t frames) {
    constexpr int kCh = PcmBuffer::kChannels;
    std::fill(out, out + frames * kCh, 0.0f);
    bool any = false;
    for (Voice& v : voices_) {
        if (!v.Playing()) continue;
        any = true;
        // A voice near its end adds only what is left: with 100 frames remaining and 512 asked
        // for, it contributes to the first 100.
        const std::size_t n = std::min(frames, v.pcm->Frames() - v.frame);
        const float* src = v.pcm->samples.data() + v.frame * kCh;
        for (std::size_t i = 0; i < n * kCh; ++i) out[i] += src[i];
        v.frame += n;
    }
    // Clamped only after the whole sum: 0.8 + 0.7 - 0.6 gives 0.9, where clamping at each step
    // would give 0.4.
    if (any) {
        for (std::size_t i = 0; i < frames * kCh; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }
    return any;
}

int Mixer::PlayingVoices() const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.Playing(); }));
}

}  // namespace media

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/media/PcmBuffer.h"

namespace media {

// Sums up to 16 playing sounds into an output buffer, so overlapping plays never cut each other
// off; a 17th play replaces the oldest. Not thread-safe: the owner locks around both calls.
// Mixing never allocates or frees, so it is safe on an audio thread; buffers of finished voices
// are handed back by Add, for the caller to release outside its lock.
class Mixer {
  public:
    static constexpr int kMaxVoices = 16;

    // Starts `pcm` from its beginning. Returns what the reused slot held (null when nothing).
    std::shared_ptr<const PcmBuffer> Add(std::shared_ptr<const PcmBuffer> pcm);
    // Writes `frames` interleaved stereo frames: the sum of every playing voice, clamped to
    // [-1, 1] (silence when none plays). Returns whether any voice played.
    bool Mix(float* out, std::size_t frames);
    int PlayingVoices() const;

  private:
    struct Voice {
        std::shared_ptr<const PcmBuffer> pcm;
        std::size_t frame = 0;
        std::uint64_t order = 0;
        bool Playing() const { return pcm && frame < pcm->Frames(); }
    };
    std::array<Voice, kMaxVoices> voices_;
    std::uint64_t nextOrder_ = 1;
};

}  // namespace media

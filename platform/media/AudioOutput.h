#pragma once

#include <cstdint>
#include <memory>

#include "platform/media/PcmBuffer.h"

namespace media {

// Where the sound player sends a play: the sound device, or a recorder in tests.
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    // A sound was created: get ready so the first play starts without delay.
    virtual void Prepare() {}
    // Starts `pcm` (fire and forget); called on the main thread. `id` names the sound.
    virtual void Play(std::uint32_t id, std::shared_ptr<const PcmBuffer> pcm) = 0;
};

}  // namespace media

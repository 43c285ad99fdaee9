#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/media/AudioOutput.h"

namespace media {

// Keeps what was played and when (on the main queue's clock), instead of making a sound. The
// headless host plays into one; tests read it.
class RecordingAudioOutput : public AudioOutput {
  public:
    struct Entry {
        double time = 0;
        std::uint32_t id = 0;
        std::string name;  // the sound's file name
    };

    void Play(std::uint32_t id, std::shared_ptr<const PcmBuffer> pcm) override;

    const std::vector<Entry>& Plays() const { return plays_; }
    void Clear() { plays_.clear(); }

  private:
    std::vector<Entry> plays_;
};

}  // namespace media

#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/media/AudioOutput.h"
#include "platform/media/Mixer.h"

namespace media {

// Plays through SDL2's audio device. The device opens when the first sound is made, or on
// Release() for an output made held, or at the first play (48 kHz float stereo; SDL converts when
// the device wants something else) with buffers of about 10 ms, and the mixer runs in SDL's audio
// callback. When no device opens (no sound server, CI) one warning is logged and every play is
// silent.
class SdlAudioOutput : public AudioOutput {
  public:
    // A held output opens no device for the sounds made until Release(): a window's start does
    // not wait for the sound server.
    explicit SdlAudioOutput(bool held = false) : held_(held) {}
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    void Prepare() override;
    // Opens the device if a sound was made while held.
    void Release();
    void Play(std::uint32_t id, std::shared_ptr<const PcmBuffer> pcm) override;

    bool IsOpen() const { return device_ != 0; }
    // Frames the callback has mixed while a sound played (for the smoke test).
    std::uint64_t SoundingFrames() const { return soundingFrames_.load(); }

  private:
    bool Open();
    static void Callback(void* self, std::uint8_t* stream, int bytes);

    std::mutex mutex_;  // guards mixer_ between the main thread and the audio callback
    Mixer mixer_;
    std::uint32_t device_ = 0;
    bool tried_ = false;
    bool held_;
    bool wanted_ = false;  // a sound was made while held
    bool subsystem_ = false;
    std::atomic<std::uint64_t> soundingFrames_{0};
};

}  // namespace media

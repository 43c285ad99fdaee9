#include "platform/media/SdlAudioOutput.h"

#include <SDL.h>

#include <string>

#include "platform/core/Log.h"

namespace media {

namespace {
// About 10 ms at 48 kHz, so a click starts within two buffers of the key press.
constexpr int kBufferFrames = 512;
}  // namespace

SdlAudioOutput::~SdlAudioOutput() {
    if (device_) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::Prepare() {
    wanted_ = true;
    if (!held_) Open();
}

void SdlAudioOutput::Release() {
    held_ = false;
    if (wanted_) Open();
}

bool SdlAudioOutput::Open() {
    if (tried_) return device_ != 0;
    tried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        core::Log::Warning(std::string("No sound: ") + SDL_GetError());
        return false;
    }
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = PcmBuffer::kRate;
    want.format = AUDIO_F32SYS;
    want.channels = PcmBuffer::kChannels;
    want.samples = kBufferFrames;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The mixer's format is fixed; SDL converts to the device's own when they differ. Only the
    // buffer size may change.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (!device_) {
        core::Log::Warning(std::string("No sound: ") + SDL_GetError());
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioOutput::Play(std::uint32_t /*id*/, std::shared_ptr<const PcmBuffer> pcm) {
    if (!pcm || !Open()) return;
    std::shared_ptr<const PcmBuffer> finished;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished = mixer_.Add(std::move(pcm));
    }
    // `finished` is released here, on the main thread, never in the audio callback.
}

void SdlAudioOutput::Callback(void* self, std::uint8_t* stream, int bytes) {
    auto* out = static_cast<SdlAudioOutput*>(self);
    const std::size_t frames =
        static_cast<std::size_t>(bytes) / (sizeof(float) * PcmBuffer::kChannels);
    bool sounding;
    {
        std::lock_guard<std::mutex> lock(out->mutex_);
        sounding = out->mixer_.Mix(reinterpret_cast<float*>(stream), frames);
    }
    if (sounding) out->soundingFrames_ += frames;
}

}  // namespace media

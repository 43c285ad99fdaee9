#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>

#include "platform/media/AudioOutput.h"
#include "platform/media/PcmBuffer.h"

namespace media {

// Short sounds by id, played fire and forget. Each sound is decoded and converted once, when it
// is created; plays overlap. Main thread only.
//
//   auto& player = media::SoundPlayer::Shared();
//   uint32_t click = player.Create(*core::Bundle::PathFor("sounds/classic_click", "wav"));
//   player.Play(click);        // 0 or a disposed id plays nothing
//   player.Dispose(click);     // a play still running finishes
class SoundPlayer {
  public:
    SoundPlayer() = default;
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // The process-wide player. Plays go nowhere until a host sets an output.
    static SoundPlayer& Shared();

    // A new id (never 0, never reused), or 0 with a warning when the file is missing, unreadable
    // or not a usable WAV file.
    std::uint32_t Create(const std::filesystem::path& file);
    void Play(std::uint32_t id);
    void Dispose(std::uint32_t id);
    bool Contains(std::uint32_t id) const { return sounds_.count(id) != 0; }

    // Where plays go (null: nowhere). Returns the previous output.
    std::shared_ptr<AudioOutput> SetOutput(std::shared_ptr<AudioOutput> output);
    const std::shared_ptr<AudioOutput>& Output() const { return output_; }

  private:
    std::unordered_map<std::uint32_t, std::shared_ptr<const PcmBuffer>> sounds_;
    std::uint32_t nextId_ = 1;
    std::shared_ptr<AudioOutput> output_;
};

}  // namespace media

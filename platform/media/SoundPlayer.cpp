/*
 * Keeps decoded sounds in a map by id and passes plays to the current output. Play looks up an id
 * that Create returned and ignores an unknown one.
 */
#include "platform/media/SoundPlayer.h"

#include "platform/core/Log.h"
#include "platform/media/WavReader.h"

namespace media {

SoundPlayer& SoundPlayer::Shared() {
    static SoundPlayer player;
    return player;
}

std::uint32_t SoundPlayer::Create(const std::filesystem::path& file) {
    std::string why;
    std::shared_ptr<const PcmBuffer> pcm = WavReader::ReadFile(file, &why);
    if (!pcm) {
        core::Log::Warning("Sound " + file.filename().string() + " not loaded: " + why);
        return 0;
    }
    const std::uint32_t id = nextId_++;
    // 0 means failure, so the counter skips it when it wraps past 4294967295.
    if (nextId_ == 0) nextId_ = 1;
    sounds_.emplace(id, std::move(pcm));
    if (output_) output_->Prepare();
    return id;
}

void SoundPlayer::Play(std::uint32_t id) {
    auto it = sounds_.find(id);
    if (it == sounds_.end() || !output_) return;
    output_->Play(id, it->second);
}

void SoundPlayer::Dispose(std::uint32_t id) {
    sounds_.erase(id);
}

std::shared_ptr<AudioOutput> SoundPlayer::SetOutput(std::shared_ptr<AudioOutput> output) {
    // After the swap the parameter holds the old output, ready to return.
    std::swap(output, output_);
    return output;
}

}  // namespace media

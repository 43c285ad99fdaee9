/*
 * Logs each play with its time; a null sound is recorded too, under an empty name.
 */
#include "platform/media/RecordingAudioOutput.h"

#include "platform/core/MainQueue.h"

namespace media {

void RecordingAudioOutput::Play(std::uint32_t id, std::shared_ptr<const PcmBuffer> pcm) {
    plays_.push_back({core::MainQueue::Main().GetClock()->Now(), id, pcm ? pcm->name : ""});
}

}  // namespace media

/*
 * Appends each impact in call order, stamped with the main queue's current time.
 */
#include "platform/media/RecordingHapticSink.h"

#include "platform/core/MainQueue.h"

namespace media {

void RecordingHapticSink::Impact(ImpactStyle style, double intensity) {
    impacts_.push_back({core::MainQueue::Main().GetClock()->Now(), style, intensity});
}

}  // namespace media

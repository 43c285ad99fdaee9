/*
 * Forwards impacts to the shared haptic sink.
 */
#include "platform/media/ImpactFeedbackGenerator.h"

#include <algorithm>
#include <cmath>

#include "platform/media/HapticSink.h"

namespace media {

void ImpactFeedbackGenerator::ImpactOccurred(double intensity) const {
    // std::clamp would let NaN through, so NaN counts as full strength.
    intensity = std::isnan(intensity) ? 1.0 : std::clamp(intensity, 0.0, 1.0);
    HapticSink::Shared().Impact(style_, intensity);
}

}  // namespace media

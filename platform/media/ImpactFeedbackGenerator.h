#pragma once

#include "platform/media/ImpactStyle.h"

namespace media {

// An impact pulse of one style. Every impact goes to the process-wide haptic sink, also where
// there is no actuator (Haptics::IsSupported() false), so tests can observe the patterns.
//
//   media::ImpactFeedbackGenerator light(media::ImpactStyle::kLight);
//   light.Prepare();
//   light.ImpactOccurred();        // intensity 1
class ImpactFeedbackGenerator {
  public:
    explicit ImpactFeedbackGenerator(ImpactStyle style) : style_(style) {}

    // Readies the actuator for a pulse soon; nothing to ready on the desktop.
    void Prepare() {}
    // `intensity` is clamped to [0, 1].
    void ImpactOccurred(double intensity = 1) const;
    ImpactStyle Style() const { return style_; }

  private:
    ImpactStyle style_;
};

}  // namespace media

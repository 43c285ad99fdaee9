#pragma once

#include <cstdint>
#include <memory>

#include "platform/media/ImpactFeedbackGenerator.h"

namespace controls {

// The keypad's haptic patterns; main thread only. The application owns one (the main screen
// hands it to the keys). The desktop has no actuator: impacts reach the platform's haptic sink,
// which drops them (tests record them).
class AppHaptics {
  public:
    enum class HapticEvent : std::uint8_t { kNone = 0, kBasic = 1, kImportant = 2, kFadeout = 3 };

    // Keypad haptics on (the "Haptics" setting above 1).
    bool Enabled = true;

    // Makes and prepares the light, medium and heavy generators, once, before any key is pressed.
    void Setup();
    // The event's pattern when Enabled.
    void Play(HapticEvent event) const;
    // The event's pattern regardless of Enabled: basic one light impact; important a light one
    // and another 0.15 s later; fadeout a light one and a heavy one 0.15 s later.
    void PlayImpact(HapticEvent event) const;

  private:
    std::shared_ptr<media::ImpactFeedbackGenerator> light_, medium_, heavy_;
};

}  // namespace controls

#pragma once

#include <cstdint>
#include <memory>

#include "platform/media/ImpactFeedbackGenerator.h"

namespace controls {

// The keypad's haptic patterns; process-wide, main thread only. The desktop has no actuator:
// impacts reach the platform's haptic sink, which drops them (tests record them).
class AppHaptics {
  public:
    enum class HapticEvent : std::uint8_t { none = 0, basic = 1, important = 2, fadeout = 3 };

    // Keypad haptics on (the "Haptics" setting above 1).
    static bool Enabled;

    // Makes and prepares the light, medium and heavy generators, once, before any key is pressed.
    static void Setup();
    // The event's pattern when Enabled.
    static void Play(HapticEvent event);
    // The event's pattern regardless of Enabled: basic one light impact; important a light one
    // and another 0.15 s later; fadeout a light one and a heavy one 0.15 s later.
    static void PlayImpact(HapticEvent event);

    // Back to the start state: enabled, no generators (tests).
    static void Reset();

  private:
    static std::unique_ptr<media::ImpactFeedbackGenerator> light_, medium_, heavy_;
};

}  // namespace controls

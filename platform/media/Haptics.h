#pragma once

namespace media {

// What the device can do for haptics.
class Haptics {
  public:
    // A desktop computer has no haptic actuator.
    static bool IsSupported() { return false; }
};

}  // namespace media

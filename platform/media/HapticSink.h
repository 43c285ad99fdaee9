#pragma once

#include <memory>

#include "platform/media/ImpactStyle.h"

namespace media {

// Where impact pulses go. A Linux desktop has no actuator, so the process-wide sink does
// nothing; tests install a recording one. Main thread only.
class HapticSink {
  public:
    virtual ~HapticSink() = default;
    virtual void Impact(ImpactStyle /*style*/, double /*intensity*/) {}

    // The current sink (never null).
    static HapticSink& Shared();
    // Replaces the current sink (null: back to the one that does nothing). Returns the previous.
    static std::shared_ptr<HapticSink> SetShared(std::shared_ptr<HapticSink> sink);
};

}  // namespace media

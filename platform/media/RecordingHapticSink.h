#pragma once

#include <vector>

#include "platform/media/HapticSink.h"

namespace media {

// Keeps every impact with its time on the main queue's clock, for tests.
class RecordingHapticSink : public HapticSink {
  public:
    struct Entry {
        double time = 0;
        ImpactStyle style = ImpactStyle::kLight;
        double intensity = 1;
    };

    void Impact(ImpactStyle style, double intensity) override;

    const std::vector<Entry>& Impacts() const { return impacts_; }
    void Clear() { impacts_.clear(); }

  private:
    std::vector<Entry> impacts_;
};

}  // namespace media

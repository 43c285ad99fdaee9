#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace media {

// Decoded samples in the one format the mixer works in: 48 kHz, two interleaved float channels
// in [-1, 1]. Sounds are converted to it once, when they are created.
struct PcmBuffer {
    static constexpr int kRate = 48000;
    static constexpr int kChannels = 2;

    std::vector<float> samples;  // left, right, left, right …
    std::string name;            // the file it came from, for logs and tests

    std::size_t Frames() const { return samples.size() / kChannels; }
    double Seconds() const { return static_cast<double>(Frames()) / kRate; }
};

}  // namespace media

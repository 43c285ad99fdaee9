#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace media::testing {

inline void PutLe(std::string& s, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A PCM WAV file: `frames` frames, every frame the same `values` (one per channel, raw sample
// values: 0…255 for 8 bits, signed for 16).
inline std::string MakeWav(int bits, int rate, std::vector<int> values, int frames) {
    const int channels = static_cast<int>(values.size());
    const int frameBytes = bits / 8 * channels;
    std::string data;
    for (int f = 0; f < frames; ++f) {
        for (int v : values) PutLe(data, static_cast<std::uint32_t>(v), bits / 8);
    }
    std::string w = "RIFF";
    PutLe(w, static_cast<std::uint32_t>(36 + data.size()), 4);
    w += "WAVEfmt ";
    PutLe(w, 16, 4);
    PutLe(w, 1, 2);
    PutLe(w, static_cast<std::uint32_t>(channels), 2);
    PutLe(w, static_cast<std::uint32_t>(rate), 4);
    PutLe(w, static_cast<std::uint32_t>(rate * frameBytes), 4);
    PutLe(w, static_cast<std::uint32_t>(frameBytes), 2);
    PutLe(w, static_cast<std::uint32_t>(bits), 2);
    w += "data";
    PutLe(w, static_cast<std::uint32_t>(data.size()), 4);
    return w + data;
}

}  // namespace media::testing

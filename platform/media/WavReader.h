#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/media/PcmBuffer.h"

namespace media {

// Reads a WAV file (PCM of 8 to 32 bits, float, a-law, µ-law, ADPCM: what SDL2 decodes) and
// converts it to the mixer's format. Anything truncated, malformed or too long gives null and a
// reason, never a crash.
//
//   std::string why;
//   auto pcm = media::WavReader::ReadFile(path, &why);   // null: see `why`
class WavReader {
  public:
    // Short feedback sounds only: larger files and longer sounds are refused.
    static constexpr std::size_t kMaxFileBytes = 16u << 20;
    static constexpr double kMaxSeconds = 30;

    static std::shared_ptr<PcmBuffer> Decode(std::string_view bytes, std::string* error);
    static std::shared_ptr<PcmBuffer> ReadFile(const std::filesystem::path& path,
                                               std::string* error);
};

}  // namespace media

// Sound files are resources, but a broken or foreign file must never crash the reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/media/WavReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto pcm = media::WavReader::Decode(bytes, nullptr);
    if (pcm) {
        if (pcm->samples.size() % media::PcmBuffer::kChannels != 0) __builtin_trap();
        if (pcm->Seconds() > media::WavReader::kMaxSeconds + 1) __builtin_trap();
        for (float s : pcm->samples) {
            if (!(s >= -1 && s <= 1)) __builtin_trap();
        }
    }
    return 0;
}

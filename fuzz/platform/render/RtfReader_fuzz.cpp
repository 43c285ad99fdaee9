// RTF files are read from disk to be printed and mailed: outside input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/render/RtfReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rtf(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto text = gfx::RtfReader::Read(rtf, &error);
    if (text && !error.empty()) __builtin_trap();
    if (text) (void)text->Runs().size();
    return 0;
}

// Property lists come from files another process wrote (the shared defaults, "last_lines") and
// from the resource folder: the decoder must survive any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto value = core::PropertyList::Decode(bytes);
    if (value) {
        // What we decoded must encode again and decode without trouble.
        if (!core::PropertyList::Encodable(*value)) __builtin_trap();
        if (!core::PropertyList::Decode(core::PropertyList::EncodeBinary(*value)) ||
            !core::PropertyList::Decode(core::PropertyList::EncodeXml(*value))) {
            __builtin_trap();
        }
    }
    return 0;
}

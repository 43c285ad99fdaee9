// The coded form comes from the state file: any text must decode or fail cleanly, and what
// decodes must encode back to the same text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/number/BigFloat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto v = num::BigFloat::FromCodedText(text)) {
        if (v->CodedText() != text) __builtin_trap();
        (void)v->Description();
    }
    return 0;
}

// The coded forms come from the state file (decimal, and hexadecimal in the tape's lines): any
// text must decode or fail cleanly, and what decodes must encode back to the same text.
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
    if (auto v = num::BigFloat::FromHexCodedText(text)) {
        if (v->HexCodedText() != text) __builtin_trap();
        // The same value in the decimal form.
        auto decimal = num::BigFloat::FromCodedText(v->CodedText());
        if (!decimal || decimal->HexCodedText() != text) __builtin_trap();
    }
    return 0;
}

// The decimal reader must accept only its grammar and never crash or hang on any text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/number/BigFloat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto v = num::BigFloat::Parse(text)) {
        // Whatever was read must describe itself and survive the coded form.
        (void)v->Description();
        auto back = num::BigFloat::FromCodedText(v->CodedText());
        if (!back || back->CodedText() != v->CodedText()) __builtin_trap();
    }
    return 0;
}

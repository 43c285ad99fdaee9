// Pasted text is outside input: it must never crash the parser, and whatever it accepts must
// format without trouble.
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/engine/CalcDispNumber.h"
#include "app/engine/ParseNumberText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const kLocales[] = {"C", "en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"};
    // The first byte picks the locale, so grouping separators of every width are exercised.
    if (size == 0) return 0;
    std::setlocale(LC_ALL, kLocales[data[0] % 4]);
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    num::BigFloat value = engine::ParseNumberText(text);
    if (!value.IsNaN()) {
        engine::CalcDispNumber formatter(value, 2, engine::RoundingRule::kAwayFromZero, false);
        (void)formatter.FormatAuto(12);
        formatter.FixedDecimals = true;
        (void)formatter.FormatFixed(24);
    }
    return 0;
}

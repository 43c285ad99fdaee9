// Recognised and edited expressions are outside input: whatever the bytes, the reading, its
// printed form read again and the key script must hold, and the script must run on a calculator.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/engine/Calculator.h"
#include "app/recognition/AsciiMath.h"
#include "tests/app/recognition/AsciiMathChecks.h"

namespace {

void Check(recognition::AsciiMath& reading, const engine::Calculator& calc) {
    const std::string problem = recognition::checks::ReadingProblem(reading, calc);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte picks the separators and the angle mode.
    static const num::NumberLocale kSeparators[] = {{".", ","}, {",", "."}, {".", ""}};
    if (size == 0) return 0;
    const num::NumberLocale& separators = kSeparators[data[0] % 3];
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    engine::Calculator calc;
    calc.Mode =
        data[0] & 0x80 ? engine::Calculator::AngleMode::kRad : engine::Calculator::AngleMode::kDeg;

    recognition::AsciiMath reading = recognition::AsciiMath::Read(text, separators);
    Check(reading, calc);
    recognition::AsciiMath again =
        recognition::AsciiMath::Read(reading.ExpressionText(), separators);
    Check(again, calc);

    calc.RunScript({"_C"});
    calc.RunScript(reading.MakeKeyScript());
    calc.RunScript({"="});
    (void)calc.Display.DisplayText();
    return 0;
}

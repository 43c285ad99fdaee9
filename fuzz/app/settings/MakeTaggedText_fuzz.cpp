// Onboarding texts come from translation files: any bytes must give an attributed text without a
// crash, with runs that cover it exactly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/onboarding/MakeTaggedText.h"
#include "platform/ui/Label.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto label = ui::View::Make<ui::Label>();
    std::string text(reinterpret_cast<const char*>(data), size);
    auto result = settings::MakeTaggedText(text, *label);
    size_t covered = 0;
    for (const auto& run : result.Runs()) {
        if (run.start != covered) std::abort();
        covered += run.length;
    }
    if (covered != result.Length()) std::abort();
    return 0;
}

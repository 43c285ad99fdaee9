// Version markers come from a user-editable defaults file: any two texts must compare without a
// crash, antisymmetrically, and consistently between the comparisons.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/settings/VersionCompare.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte splits the input into the two texts.
    if (size == 0) return 0;
    std::string_view all(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t cut = data[0] % (all.size() + 1);
    std::string_view a = all.substr(0, cut), b = all.substr(cut);

    auto ab = settings::NumericCompare(a, b), ba = settings::NumericCompare(b, a);
    if ((ab < 0) != (ba > 0) || (ab == 0) != (ba == 0)) std::abort();
    auto vab = settings::CompareVersions(a, b), vba = settings::CompareVersions(b, a);
    if ((vab < 0) != (vba > 0) || (vab == 0) != (vba == 0)) std::abort();
    if (settings::CompareVersions(a, a) != 0) std::abort();
    // Newer means the first differing component is greater. The padded whole texts agree with that
    // only while no byte sorts below the dot: "3.2-beta" is newer than "3.2.1" by components, but
    // older as a whole text, where "-" meets ".".
    auto newer = settings::VersionIsNewer(a, b);
    auto back = settings::VersionIsNewer(b, a);
    if (newer.newer && back.newer) std::abort();
    auto belowDot = [](std::string_view t) {
        for (unsigned char c : t)
            if (c < '.') return true;
        return false;
    };
    if (!belowDot(a) && !belowDot(b) && newer.newer && !(vba > 0)) std::abort();
    return 0;
}

#include "platform/render/Paper.h"

#include <langinfo.h>

#include <cstdint>

namespace gfx {

Size Paper::Default() {
    // glibc hands the paper's millimetres back as integers in the pointer's place.
    const auto width = static_cast<int>(reinterpret_cast<intptr_t>(nl_langinfo(_NL_PAPER_WIDTH)));
    const auto height = static_cast<int>(reinterpret_cast<intptr_t>(nl_langinfo(_NL_PAPER_HEIGHT)));
    if (width == 216 && height == 279) return {612, 792};
    if (width <= 0 || height <= 0 || (width == 210 && height == 297)) return {595.2, 841.8};
    return {width * 72 / 25.4, height * 72 / 25.4};
}

}  // namespace gfx

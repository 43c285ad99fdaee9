/*
 * Turns a colour into 8-bit ink, clamping each component to 0 to 1 and rounding, so 0.5 becomes
 * 128.
 */
#include "platform/ink/Ink.h"

#include <algorithm>
#include <cmath>

namespace ink {

namespace {

uint8_t Channel(double v) {
    // Clamping would let NaN through to the rounding.
    if (!std::isfinite(v)) return 0;
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

}  // namespace

Ink Ink::Pen(const gfx::Color& color, float width) {
    Ink ink;
    ink.r = Channel(color.r);
    ink.g = Channel(color.g);
    ink.b = Channel(color.b);
    ink.a = Channel(color.a);
    ink.width = width;
    return ink;
}

}  // namespace ink

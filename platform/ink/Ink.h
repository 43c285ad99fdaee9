#pragma once

#include <cstdint>

#include "platform/render/Color.h"

namespace ink {

// What a stroke is drawn with. The colour is straight 8-bit sRGB with alpha, already resolved
// for the light appearance; the canvas adapts it on screen when the appearance is dark.
struct Ink {
    enum class Type : uint8_t { kPen = 0 };

    Type type = Type::kPen;
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;
    float width = 2;  // drawing units

    static Ink Pen(const gfx::Color& color, float width);
    gfx::Color Color() const { return gfx::Color::Rgb(r, g, b, a / 255.0); }

    friend bool operator==(const Ink&, const Ink&) = default;
};

}  // namespace ink

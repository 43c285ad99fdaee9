/*
 * Converts colours between RGB components, hue, saturation and brightness, hex text and packed
 * pixels, and blends two of them. No function keeps state, and alpha stays apart from the
 * components until ToArgb32Premultiplied multiplies it in.
 */
#include "platform/render/Color.h"

#include <algorithm>
#include <cmath>

namespace gfx {

Color Color::Hsb(double h, double s, double v, double alpha) {
    h = h - std::floor(h);
    double i = std::floor(h * 6);
    double f = h * 6 - i;
    double p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
    // `i` is the sixth of the hue circle and `f` the position within it: hue 0.5 gives 3 and 0. A
    // tiny negative hue can wrap to exactly 1, so `i` becomes 6 and the remainder takes it back to
    // 0.
    switch (static_cast<int>(i) % 6) {
        case 0:
            return {v, t, p, alpha};
        case 1:
            return {q, v, p, alpha};
        case 2:
            return {p, v, t, alpha};
        case 3:
            return {p, q, v, alpha};
        case 4:
            return {t, p, v, alpha};
        default:
            return {v, p, q, alpha};
    }
}

void Color::GetHsb(double* h, double* s, double* v) const {
    double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    double d = mx - mn;
    double hue = 0;
    if (d > 0) {
        if (mx == r) {
            // Negative for hues between magenta and red: magenta gives -1, then -1/6, and the turn
            // added below makes it 5/6.
            hue = std::fmod((g - b) / d, 6.0);
        } else if (mx == g) {
            hue = (b - r) / d + 2;
        } else {
            hue = (r - g) / d + 4;
        }
        hue /= 6;
        if (hue < 0) hue += 1;
    }
    if (h) *h = hue;
    if (s) *s = mx > 0 ? d / mx : 0;
    if (v) *v = mx;
}

static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<Color> Color::FromHex(std::string_view hex) {
    if (hex.empty() || hex[0] != '#') return std::nullopt;
    hex.remove_prefix(1);
    int d[8];
    // Must come before the loop, which writes one entry of `d` per character.
    if (hex.size() != 3 && hex.size() != 6 && hex.size() != 8) return std::nullopt;
    for (size_t i = 0; i < hex.size(); ++i) {
        d[i] = HexDigit(hex[i]);
        if (d[i] < 0) return std::nullopt;
    }
    // Times 17 doubles the digit: 8 becomes 136, which is 0x88.
    if (hex.size() == 3) return Color::Rgb(d[0] * 17, d[1] * 17, d[2] * 17);
    Color c = Color::Rgb(d[0] * 16 + d[1], d[2] * 16 + d[3], d[4] * 16 + d[5]);
    if (hex.size() == 8) c.a = (d[6] * 16 + d[7]) / 255.0;
    return c;
}

uint32_t Color::ToArgb32Premultiplied() const {
    auto ch = [&](double v) {
        // Multiplied before rounding: pure red at alpha 0.5 gives 127.5, rounded to 128, and packs
        // as 0x80800000.
        return static_cast<uint32_t>(std::lround(std::clamp(v * a, 0.0, 1.0) * 255));
    };
    uint32_t alpha = static_cast<uint32_t>(std::lround(std::clamp(a, 0.0, 1.0) * 255));
    return alpha << 24 | ch(r) << 16 | ch(g) << 8 | ch(b);
}

Color Color::Lerp(const Color& from, const Color& to, double t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
            from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}

}  // namespace gfx

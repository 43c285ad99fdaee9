#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace gfx {

// A straight (not premultiplied) sRGB colour with components in 0…1.
struct Color {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;

    static Color Rgb(int r8, int g8, int b8, double alpha = 1.0) {
        return {r8 / 255.0, g8 / 255.0, b8 / 255.0, alpha};
    }
    static Color White(double white, double alpha = 1.0) { return {white, white, white, alpha}; }
    static Color Clear() { return {0, 0, 0, 0}; }
    static Color Black() { return {0, 0, 0, 1}; }
    static Color Magenta() { return {1, 0, 1, 1}; }
    // Hue, saturation, brightness in 0…1.
    static Color Hsb(double h, double s, double v, double alpha = 1.0);
    // "#RGB", "#RRGGBB" or "#RRGGBBAA"; nullopt for anything else.
    static std::optional<Color> FromHex(std::string_view hex);

    Color WithAlpha(double alpha) const { return {r, g, b, alpha}; }
    void GetHsb(double* h, double* s, double* v) const;
    uint32_t ToArgb32Premultiplied() const;
    static Color Lerp(const Color& from, const Color& to, double t);

    friend bool operator==(const Color& x, const Color& y) = default;
};

}  // namespace gfx

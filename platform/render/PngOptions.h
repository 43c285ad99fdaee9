#pragma once

#include <optional>

namespace gfx {

// How a Bitmap is encoded as PNG.
struct PngOptions {
    // Dots per inch across and down, written to the pHYs chunk as whole pixels per metre (the
    // fraction cut: 300 dpi gives 11811). Unset: 72 dpi × the bitmap's scale. dpiY defaults to
    // dpiX.
    std::optional<double> dpiX;
    std::optional<double> dpiY;
    // Written as a gAMA chunk when set (0.888 is stored as 88800).
    std::optional<double> gamma;
    // Colour type RGB without an alpha channel (for pictures with no transparent pixel).
    bool opaque = false;
    // Without it no pHYs chunk is written: plain pixels, whose pixel size is all that counts.
    bool density = true;
};

}  // namespace gfx

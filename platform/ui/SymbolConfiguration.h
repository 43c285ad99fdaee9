#pragma once

#include "platform/render/Font.h"

namespace ui {

// How big a symbol image is drawn: a point size (as of the text it goes with), a weight and a
// scale. Our symbols are drawn at one stroke weight; the weight is kept for callers.
struct SymbolConfiguration {
    enum class Scale { kSmall, kMedium, kLarge };
    double pointSize = 17;
    gfx::Font::Weight weight = gfx::Font::Weight::kRegular;
    Scale scale = Scale::kMedium;

    // Sized and weighted like the text of `font`.
    static SymbolConfiguration FromFont(const gfx::Font& font, Scale scale = Scale::kMedium) {
        return {font.PointSize(), font.GetWeight(), scale};
    }
    // Height of the symbol's box in points.
    double BoxHeight() const {
        double f = scale == Scale::kSmall ? 0.8 : (scale == Scale::kLarge ? 1.25 : 1.0);
        return pointSize * f;
    }
    friend bool operator==(const SymbolConfiguration&, const SymbolConfiguration&) = default;
};

}  // namespace ui

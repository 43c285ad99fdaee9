/*
 * Builds font values and turns them into what Pango needs: a description, a feature string and
 * measured metrics. Fonts are changed by copying, so the With functions and AddingFeature leave
 * the original as it was. The ascender, descender and line height come from one cache of ratios
 * per point, filled through NewDescription and the shared text context, and are multiplied by the
 * font's size.
 */
#include "platform/render/Font.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "platform/render/TextContext.h"

namespace gfx {

Font::Font(std::string family, double size, Weight weight)
    : family_(std::move(family)), size_(size), weight_(weight) {}

Font Font::System(double size, Weight weight) {
    return Font(SystemFamily(), size, weight);
}

Font Font::MonospacedDigitSystem(double size, Weight weight) {
    return System(size, weight).AddingFeature("tnum");
}

Font Font::Monospaced(double size, Weight weight) {
    return Font(MonospacedFamily(), size, weight);
}

Font Font::Preferred(TextStyle style) {
    switch (style) {
        case TextStyle::kTitle1:
            return System(28);
        case TextStyle::kTitle2:
            return System(22);
        case TextStyle::kTitle3:
            return System(20);
        case TextStyle::kHeadline:
            return System(17, Weight::kSemibold);
        case TextStyle::kBody:
            return System(17);
        case TextStyle::kCallout:
            return System(16);
        case TextStyle::kSubheadline:
            return System(15);
        case TextStyle::kFootnote:
            return System(13);
        case TextStyle::kCaption1:
            return System(12);
        case TextStyle::kCaption2:
            return System(11);
    }
    // Reached only by a value outside the enumerators, which gets the body size.
    return System(17);
}

std::string Font::FeatureString() const {
    std::string s;
    for (const auto& f : features_) {
        if (!s.empty()) s += ',';
        s += f + "=1";
    }
    return s;
}

Font Font::WithSize(double size) const {
    Font f = *this;
    f.size_ = size;
    return f;
}

Font Font::WithWeight(Weight weight) const {
    Font f = *this;
    f.weight_ = weight;
    return f;
}

Font Font::WithFeatures(std::vector<std::string> features) const {
    Font f = *this;
    // Replaces the whole list, where AddingFeature keeps it and appends.
    f.features_ = std::move(features);
    return f;
}

Font Font::AddingFeature(const std::string& tag) const {
    Font f = *this;
    // A tag already in the list is not added again, so FeatureString does not repeat it. Order is
    // kept, and it counts when fonts are compared.
    if (std::find(f.features_.begin(), f.features_.end(), tag) == f.features_.end())
        f.features_.push_back(tag);
    return f;
}

PangoFontDescription* Font::NewDescription() const {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, family_.c_str());
    // The enumerators can be cast because PangoWeight uses the same scale, with 400 as normal and
    // 700 as bold.
    pango_font_description_set_weight(d, static_cast<PangoWeight>(weight_));
    // An absolute size is in device units, so Pango does not scale it by the font map's resolution
    // as it would a size in points. The lower bound keeps a zero or negative size from reaching
    // Pango.
    pango_font_description_set_absolute_size(d, std::max(0.01, size_) * PANGO_SCALE);
    return d;
}

namespace {

struct Metrics {
    double ascent, descent, height;
};

// Metrics scale with size, so they are measured once per family and weight at 100 pt.
Metrics MetricsFor(const Font& font) {
    static std::map<std::pair<std::string, int>, Metrics> cache;
    // Size and features are not part of the key: fonts that differ only in those share an entry.
    auto key = std::make_pair(font.Family(), static_cast<int>(font.GetWeight()));
    auto it = cache.find(key);
    if (it == cache.end()) {
        PangoFontDescription* d = font.WithSize(100).NewDescription();
        PangoFontMetrics* m = pango_context_get_metrics(TextContext::Shared(), d, nullptr);
        // Pango units become a ratio per point: an ascent of 97280 is 95 at size 100, so 0.95 is
        // stored, and a 20 pt font reports 19.
        Metrics v{pango_font_metrics_get_ascent(m) / double(PANGO_SCALE) / 100,
                  pango_font_metrics_get_descent(m) / double(PANGO_SCALE) / 100,
                  pango_font_metrics_get_height(m) / double(PANGO_SCALE) / 100};
        // Some fonts or Pango builds report no height; ascent plus descent then stands in, so
        // lines do not collapse to zero.
        if (v.height <= 0) v.height = v.ascent + v.descent;
        pango_font_metrics_unref(m);
        pango_font_description_free(d);
        it = cache.emplace(key, v).first;
    }
    return it->second;
}

}  // namespace

double Font::Ascender() const {
    return MetricsFor(*this).ascent * size_;
}
double Font::Descender() const {
    return MetricsFor(*this).descent * size_;
}
double Font::LineHeight() const {
    return MetricsFor(*this).height * size_;
}
// Inter's cap height is 0.727 em; Pango does not report it.
double Font::CapHeight() const {
    return 0.727 * size_;
}

}  // namespace gfx

#pragma once

#include <string>
#include <vector>

typedef struct _PangoFontDescription PangoFontDescription;

namespace gfx {

// A font: family, size in points, weight and OpenType features. The "system" font is Inter
// (Debian's fonts-inter), which has real medium/semibold weights and the ss01, ss02, case and
// tnum features; the monospaced font is DejaVu Sans Mono.
class Font {
  public:
    enum class Weight {
        kThin = 100,
        kUltraLight = 200,
        kLight = 300,
        kRegular = 400,
        kMedium = 500,
        kSemibold = 600,
        kBold = 700,
        kHeavy = 800,
        kBlack = 900,
    };
    enum class TextStyle {
        kBody,
        kCallout,
        kSubheadline,
        kFootnote,
        kCaption1,
        kCaption2,
        kHeadline,
        kTitle3,
        kTitle2,
        kTitle1
    };

    static const char* SystemFamily() { return "Inter"; }
    static const char* MonospacedFamily() { return "DejaVu Sans Mono"; }

    Font() = default;
    Font(std::string family, double size, Weight weight = Weight::kRegular);

    static Font System(double size, Weight weight = Weight::kRegular);
    static Font BoldSystem(double size) { return System(size, Weight::kBold); }
    // System font with tabular digits.
    static Font MonospacedDigitSystem(double size, Weight weight = Weight::kRegular);
    static Font Monospaced(double size, Weight weight = Weight::kRegular);
    static Font Preferred(TextStyle style);

    const std::string& Family() const { return family_; }
    double PointSize() const { return size_; }
    Weight GetWeight() const { return weight_; }
    bool IsBold() const { return weight_ >= Weight::kSemibold; }
    // OpenType feature tags that are switched on ("ss01", "case", "tnum").
    const std::vector<std::string>& Features() const { return features_; }
    // "ss01=1,case=1", the form Pango's font-features attribute takes; empty when none.
    std::string FeatureString() const;

    Font WithSize(double size) const;
    Font WithWeight(Weight weight) const;
    Font WithFeatures(std::vector<std::string> features) const;
    Font AddingFeature(const std::string& tag) const;

    // Typographic metrics in points.
    double Ascender() const;
    double Descender() const;  // positive distance below the baseline
    double LineHeight() const;
    double CapHeight() const;

    // New description owned by the caller (pango_font_description_free).
    PangoFontDescription* NewDescription() const;

    friend bool operator==(const Font& a, const Font& b) = default;

  private:
    std::string family_ = SystemFamily();
    double size_ = 17;
    Weight weight_ = Weight::kRegular;
    std::vector<std::string> features_;
};

}  // namespace gfx

#pragma once

// The single-line (centre-line) fonts the training strokes come from: the Hershey families of
// hershey-fonts-data (by name, e.g. "rowmans") and SVG fonts of straight-line paths (by file
// stem, e.g. "EMSAllure", once AddSvgFolder has read them).
//   FontShelf shelf;
//   shelf.AddSvgFolder(dir);
//   auto strokes = shelf.Glyph("EMSFelix", "7", &width);
// Glyphs come in the Hershey glyphs' units: y up, the baseline at 0, a capital 21 high. A digit
// is scaled to stand 21 high on the baseline (old-style figures are written full size by hand).
// Strokes a thick font draws beside each other are thinned to one.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct hershey_font;

namespace hwmodel {

class FontShelf {
  public:
    using Strokes = std::vector<std::vector<std::pair<double, double>>>;

    // Hershey families that draw Latin letters and digits as lines, and the others (another
    // script at the letters' places, or blackletter drawn in outline): their signs only.
    static const std::vector<std::string>& LatinHershey();
    static const std::vector<std::string>& OtherHershey();

    FontShelf();
    ~FontShelf();
    FontShelf(const FontShelf&) = delete;
    FontShelf& operator=(const FontShelf&) = delete;

    // Reads every *.svg font in a folder; how many were read.
    std::size_t AddSvgFolder(const std::filesystem::path& folder);
    const std::vector<std::string>& SvgFonts() const { return svgNames_; }

    // One glyph (a UTF-8 character) of a font; empty when the font lacks it.
    Strokes Glyph(const std::string& font, const std::string& character, double* width) const;
    // As the font file has it, unscaled and unthinned (the contact sheet).
    Strokes RawGlyph(const std::string& font, const std::string& character, double* width) const;

  private:
    double Scale(const std::string& font) const;
    hershey_font* Hershey(const std::string& name) const;

    std::map<std::string, std::map<std::string, std::pair<double, Strokes>>>
        svg_;  // font → character → (advance, strokes)
    std::vector<std::string> svgNames_;
    mutable std::map<std::string, hershey_font*> hershey_;
    mutable std::map<std::string, double> scale_;
};

}  // namespace hwmodel

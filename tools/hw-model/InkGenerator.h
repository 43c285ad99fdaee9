#pragma once

// Handwriting-like ink made from the Hershey single-stroke fonts, with the truth known:
//   InkGenerator gen(alphabet);
//   Rng rng(seed);
//   auto line = gen.Line(gen.RandomExpression(rng), style, 1.0, rng);   // ink + its text
// The same seed gives the same ink, byte for byte.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/handwriting/Alphabet.h"
#include "platform/handwriting/Ink.h"
#include "tools/hw-model/FontShelf.h"
#include "tools/hw-model/Rng.h"

namespace hwmodel {

class InkGenerator {
  public:
    struct Style {
        std::string font;  // a Hershey family or an SVG font of the shelf
        double slant = 0;  // shear, x per unit of height
        std::string name;
        // A writer (RandomWriter): hand forms, and variation beyond the fixed styles'.
        bool writer = false;
        double handForms = 0;  // how often a symbol that has hand forms is written in one
        double spacing = 1.2;  // between sampled points, font units (pen speed and sampling rate)
        double aspect = 1;
        double elastic = 0;  // smooth distortion, font units
        double tremor = 0.1;
        // A writer with a mouse: the pointer is read once an event (8 ms) wherever the hand has
        // carried it, on whole pixels, off the path by a slowly changing error, and a stroke's
        // ends are now and then flicked aside as the button goes down or comes up.
        bool mouse = false;
        double mousePixels = 40;  // a digit's height, in pixels
        double mouseStep = 0.1;   // the pointer's way between events, of a digit's height
        double mouseWander = 1;   // how far the hand strays from the path, % of a digit's height
        double mouseFlick = 0;    // how often each end of a stroke is flicked
    };
    struct GeneratedLine {
        hw::Ink ink;
        std::vector<std::string> symbols;  // the truth, one per character
        std::vector<bool> spaceBefore;
        std::vector<std::size_t> strokeSymbol;  // per stroke of the ink, its symbol's index
        std::string Text() const;
    };

    explicit InkGenerator(hw::Alphabet alphabet);
    ~InkGenerator();
    InkGenerator(const InkGenerator&) = delete;
    InkGenerator& operator=(const InkGenerator&) = delete;

    // The training styles, and the one left out of training.
    static std::vector<Style> TrainingStyles();
    static Style LeftOutStyle();
    // A writer: one of the shelf's fonts, slant within ±20° (mostly to the right), aspect, pen
    // speed, distortion; kMouseShare of them with a mouse.
    Style RandomWriter(Rng& rng) const;
    static constexpr double kMouseShare = 0.65;
    FontShelf& Fonts() { return fonts_; }

    // One line of text (UTF-8 symbols of the alphabet, spaces between words). `jitter` scales
    // every random deformation (1: training, 1.25: held-out).
    GeneratedLine Line(const std::vector<std::string>& symbols,
                       const std::vector<bool>& spaceBefore, const Style& style, double jitter,
                       Rng& rng) const;
    GeneratedLine LineFromText(const std::string& text, const Style& style, double jitter,
                               Rng& rng) const;

    // Calculator expressions and runs of random symbols.
    std::string RandomExpression(Rng& rng) const;
    std::string RandomWords(Rng& rng, const std::vector<std::string>& favoured) const;

    const hw::Alphabet& GetAlphabet() const { return alphabet_; }
    // Splits UTF-8 text into the alphabet's symbols (unknown characters are skipped).
    std::vector<std::string> Symbols(const std::string& text, std::vector<bool>* spaceBefore) const;

    // Font-unit strokes of one glyph (y up, baseline 0), for the contact sheet.
    std::vector<std::vector<std::pair<double, double>>> Glyph(const std::string& font,
                                                              unsigned char c, double* width) const;

  private:
    using Strokes = std::vector<std::vector<std::pair<double, double>>>;
    Strokes SymbolStrokes(const std::string& symbol, const Style& style, double* width,
                          Rng& rng) const;
    Strokes WriterStrokes(const std::string& symbol, const Style& style, double* width,
                          Rng& rng) const;
    void WriterLine(GeneratedLine& line, const Style& style, Rng& rng) const;

    hw::Alphabet alphabet_;
    FontShelf fonts_;
};

}  // namespace hwmodel

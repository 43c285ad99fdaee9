#pragma once

// The pipeline the recognizer and the model's training tool share, so the classifier always sees
// characters cut and scaled exactly as in training:
//   hw::Ink clean;
//   if (auto error = hw::Segmenter::Clean(ink, clean)) ...;    // RecognitionError code
//   auto lines = hw::Segmenter::Segment(clean);                  // lines → characters
//   auto strokes = hw::Segmenter::Normalized(clean, lines[0], lines[0].characters[0]);

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "platform/handwriting/Ink.h"

namespace hw {

class Segmenter {
  public:
    static constexpr std::size_t kMaxPoints = 1'000'000;
    static constexpr std::size_t kMaxStrokes = 100'000;
    static constexpr float kMaxCoordinate = 1e6f;
    // Zinnia's box for one character.
    static constexpr int kBoxSize = 1000;
    // Points of one normalised character, at most: the classifier's work and memory grow with
    // them, and a long scribble is resampled along its length to this many.
    static constexpr std::size_t kMaxCharacterPoints = 256;

    struct Box {
        float left = 0, top = 0, right = 0, bottom = 0;
        float Width() const { return right - left; }
        float Height() const { return bottom - top; }
        float CenterX() const { return (left + right) / 2; }
        float CenterY() const { return (top + bottom) / 2; }
        void Add(const Box& o);
    };
    struct Character {
        std::vector<std::size_t> strokes;  // indices into the cleaned ink, in drawing order
        Box box;
        bool spaceBefore = false;
    };
    struct Line {
        std::vector<Character> characters;  // left to right
        Box box;
        float height = 0;  // the line's extent, for the segmentation's own distances
        // Where the writing sits: the baseline (a straight line, as a line of writing drifts)
        // and the height of a full-size character above it, estimated from the characters.
        float baseline = 0;  // at box.left
        float slope = 0;
        float body = 0;
        float BaselineAt(float x) const { return baseline + slope * (x - box.left); }
    };

    // Drops points with non-finite coordinates, clamps the rest into ±kMaxCoordinate, drops
    // empty strokes, turns a tap into a short two-point stroke, cuts the small hooks a pen or a
    // mouse leaves at a stroke's ends and sets a leaning hand upright.
    // nullopt, or the error code: kTooLarge past the limits, kNoContent when no point is left.
    static std::optional<int> Clean(const Ink& ink, Ink& out);

    // A mouse gives few points with straight lines between them where a pen gives many, and
    // strokes measured only at their points would miss where they cross: a line between two
    // points longer than a quarter of the reference gets points a twentieth of it apart (farther
    // in a very long scribble, which gains at most 50,000). A pen's ink, whose points are closer,
    // is left as it is. The recognizer and the model's training tool apply it after Clean.
    static void Densify(Ink& clean);

    // The writing's scale: the typical stroke's larger side, dots and taps left out.
    static float Reference(const Ink& clean);

    // Lines top to bottom, characters left to right, with the word gaps marked.
    static std::vector<Line> Segment(const Ink& clean);

    // One character's strokes scaled into the kBoxSize square, by the line's body height (or
    // the character's width, when wider), centred on the character, the line's baseline at a
    // fixed height: size and height on the line tell o from O, . from ' and - from _. Each
    // stroke is turned to run the canonical way and the strokes are put in a canonical order,
    // as people vary both and the classifier's features depend on them (a closed stroke begins
    // at its top). At most kMaxCharacterPoints points.
    static std::vector<std::vector<std::pair<int, int>>> Normalized(const Ink& clean,
                                                                    const Line& line,
                                                                    const Character& character);

    static Box StrokeBox(const InkStroke& stroke);
};

}  // namespace hw

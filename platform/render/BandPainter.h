#pragma once

#include <functional>
#include <vector>

#include "platform/render/Rect.h"

namespace gfx {

class Canvas;

// Draws a picture into an image in horizontal bands at once, on the threads of the worker pool
// (WorkerPool). The calling thread walks what it draws once per band, into a recording of the
// band (Cairo's recording surface: paths, glyphs and images as they were given, no pixels); the
// threads then turn the recordings into the image's pixels. The bands are cut by the area alone,
// so a picture is the same pixel for pixel drawn on one thread or eight. Bands cut between rows,
// where no shape is cut between the pixels of a row; what a band's edge changes at all (an image
// scaled with filtering samples its first row a unit apart) is within a unit of a drawing
// without bands.
class BandPainter {
  public:
    using Draw = std::function<void(Canvas& canvas, const std::vector<Rect>& deviceRects)>;

    // Draws into the whole device pixels `deviceRects` (disjoint) of the image `canvas` draws
    // on, with the canvas's transform: `draw` is called with a canvas clipped to one band's
    // part of them (and that part), once per band. What the drawing covers replaces what the
    // image held there, as where it starts on an opaque fill or a clear image. Drawn in one
    // go on the canvas itself where bands do not pay (an area of one band) or cannot be had (a
    // canvas that is not an image's, such as a vector page or a group, or is itself a band).
    static void Paint(Canvas& canvas, const std::vector<Rect>& deviceRects, const Draw& draw);

    // A band per this many pixels, up to kMaxBands (the pool's most threads): each band costs
    // the calling thread a walk of what it draws before any thread starts (a keypad frame's
    // walks took 2.6 ms in 16 bands, 1.8 ms in 8), more than more bands gained in evening out
    // the threads' work.
    static constexpr double kBandPixels = 96 * 1024;
    static constexpr int kMaxBands = 8;
};

}  // namespace gfx

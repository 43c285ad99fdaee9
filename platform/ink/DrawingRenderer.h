#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/ink/Drawing.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Canvas.h"
#include "platform/render/Color.h"
#include "platform/render/Image.h"

namespace ink {

// Draws ink. A stroke is filled as one shape (round caps and joins, the width following the
// points' sizes linearly), so a translucent ink shows evenly over the stroke's own overlaps.
class DrawingRenderer {
  public:
    // The largest image side in pixels (the project's PNG limit).
    static constexpr int kMaxImageSide = 16384;

    // Into `canvas` at `zoom` canvas points per drawing unit. With `area` (drawing units) only
    // the strokes that meet it are drawn. `dark` shows each ink in its dark-appearance colour.
    static void Draw(gfx::Canvas& canvas, const Drawing& drawing, double zoom,
                     const std::optional<gfx::Rect>& area = std::nullopt, bool dark = false);
    static void DrawStroke(gfx::Canvas& canvas, const Stroke& stroke, double zoom, bool dark);

    // The rectangle of the drawing on transparency, at `scale` pixels per drawing unit, in the
    // stored colours. Its pixel size is the rectangle's size × scale rounded up (1 at least);
    // past kMaxImageSide it is rendered at the largest scale that fits, with a warning. A
    // picture of millions of pixels is drawn in bands of rows on a few threads, pixel for pixel
    // as one drawn whole.
    static std::shared_ptr<gfx::Bitmap> BitmapOf(const Drawing& drawing, const gfx::Rect& rect,
                                                 double scale);
    static std::shared_ptr<gfx::Image> ImageOf(const Drawing& drawing, const gfx::Rect& rect,
                                               double scale);
    // Draws the pixels [left, right) × [top, bottom) of `bitmap` afresh: they are cleared and
    // `draw` draws the rows [row0, row1) it is given on a canvas set up as gfx::Canvas(bitmap)
    // is, clipped to those pixels. Millions of pixels are drawn in bands of rows at once on up
    // to four threads, pixel for pixel as one drawing of them all (see DrawingRenderer.cpp).
    static void DrawPixels(gfx::Bitmap& bitmap, int left, int top, int right, int bottom,
                           const std::function<void(gfx::Canvas&, int row0, int row1)>& draw);
    // The whole drawing (its bounds); the empty image for a drawing without strokes.
    static std::shared_ptr<gfx::Image> ImageOf(const Drawing& drawing, double scale);
    // 0 × 0 points and no pixels: "nothing to draw".
    static std::shared_ptr<gfx::Image> EmptyImage();

    // An ink colour as shown on dark paper: HSL lightness inverted, hue, saturation and alpha
    // kept (black shows white, a saturated colour keeps its hue).
    static gfx::Color DarkAppearance(const gfx::Color& color);
};

}  // namespace ink

#pragma once

#include "platform/render/Color.h"
#include "platform/render/Path.h"
#include "platform/render/Rect.h"
#include "platform/render/StrokeStyle.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;

namespace gfx {

class Bitmap;
class BandPainter;

// A drawing context in points over a Cairo context in device pixels. Views and layers draw into
// it; Cairo() is there for drawing this class does not wrap.
class Canvas {
  public:
    // Draws into the bitmap; one point = bitmap.Scale() pixels.
    explicit Canvas(Bitmap& bitmap);
    // Draws into an existing context whose current transform already maps points to pixels.
    Canvas(cairo_t* cr, double deviceScale);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* Cairo() const { return cr_; }
    double DeviceScale() const { return scale_; }
    // What is drawn ends up as pixels (an image, or a band of one drawn at once with others),
    // not as vectors (a PDF page).
    bool DrawsPixels() const;
    // One band of a picture drawn in bands at once (BandPainter).
    bool IsBand() const { return band_; }

    // Image surfaces drawn from go through these, which place the surface's origin at (x, y)
    // as cairo_set_source_surface does. A band records an image as a pattern that hands the
    // pixels to each drawing that reads them: Cairo objects must not be used by two threads at
    // a time, and a recorded image would be copied when it is next drawn on. The pixels must
    // stay as they are until the picture is drawn.
    cairo_pattern_t* CreatePattern(cairo_surface_t* surface, double x, double y);
    void SetSourceSurface(cairo_surface_t* surface, double x, double y);
    void MaskSurface(cairo_surface_t* surface, double x, double y);

    void Save();
    void Restore();
    void Translate(double dx, double dy);
    void Scale(double sx, double sy);
    void ClipRect(const Rect& r);
    void ClipPath(const Path& p);
    // The whole device pixels inside `r` (in the current coordinates, less a pixel's margin on
    // each side), or an empty rectangle where the coordinates do not map upright onto pixels.
    Rect InnerDevicePixels(const Rect& r) const;
    // Leaves `device` (whole device pixels) out of the clip.
    void ClipOutDevicePixels(const Rect& device);

    void FillRect(const Rect& r, const Color& c);
    void FillPath(const Path& p, const Color& c);
    void StrokePath(const Path& p, const Color& c, double lineWidth);
    // With dashes, caps and joins. A dash pattern Cairo would refuse (a negative or non-finite
    // length, or all zero) strokes solid.
    void StrokePath(const Path& p, const Color& c, double lineWidth, const StrokeStyle& style);
    // A blurred copy of the filled path, moved by `offset`, tinted with `color` (alpha included).
    // The blurred mask is cached by shape, radius and pixel density.
    void DrawShadow(const Path& p, Point offset, double radius, const Color& color);

  private:
    friend class BandPainter;

    cairo_t* cr_;
    double scale_;
    bool owns_;
    bool band_ = false;
};

}  // namespace gfx

#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/render/Color.h"
#include "platform/render/PngOptions.h"

typedef struct _cairo_surface cairo_surface_t;

namespace gfx {

// A 32-bit premultiplied ARGB pixel buffer with a density: `scale` device pixels per point.
// PNG files carry the density in their pHYs chunk (72 dpi × scale unless the options say
// otherwise), so a 2× snapshot reads back as 2×. A bitmap larger than Cairo can make (32767
// pixels a side) or than memory allows is invalid: it draws nothing and encodes to nothing.
class Bitmap {
  public:
    Bitmap(int pixelWidth, int pixelHeight, double scale = 1.0);
    // The same, its pixels left as the memory had them (cleared or not): for one whose every
    // pixel is drawn before it is read, where clearing megabytes would only cost time.
    static std::unique_ptr<Bitmap> Uncleared(int pixelWidth, int pixelHeight, double scale);
    // A bitmap over pixels its owner keeps (a window's surface): rows of `stride` bytes, read
    // and written as premultiplied ARGB32, left as they are, valid while the owner keeps them.
    static std::unique_ptr<Bitmap> Over(unsigned char* pixels, int pixelWidth, int pixelHeight,
                                        int stride, double scale);
    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    int PixelWidth() const { return width_; }
    int PixelHeight() const { return height_; }
    double Scale() const { return scale_; }
    cairo_surface_t* Surface() const { return surface_; }
    bool IsValid() const;

    // Straight-alpha colour of one pixel; transparent outside the bitmap.
    Color PixelAt(int x, int y) const;
    void Clear(const Color& color);

    // The PNG bytes; nullopt for an invalid bitmap or when libpng fails.
    std::optional<std::string> EncodePng(const PngOptions& options = {}) const;
    // Writes atomically (see core::AtomicFile). Returns false and fills `error` on failure.
    bool WritePng(const std::string& path, std::string* error = nullptr,
                  const PngOptions& options = {}) const;

    // A new bitmap of the same size and scale: `color` over the whole of it, this picture drawn
    // on top. Opaque: laid on black first, so no pixel is left transparent whatever the colour.
    std::unique_ptr<Bitmap> WithBackground(const Color& color, bool opaque) const;
    static std::unique_ptr<Bitmap> ReadPng(const std::string& path, std::string* error = nullptr);

  private:
    Bitmap(int pixelWidth, int pixelHeight, double scale, bool cleared);
    Bitmap(cairo_surface_t* surface, int pixelWidth, int pixelHeight, double scale);

    int width_;
    int height_;
    double scale_;
    cairo_surface_t* surface_;
};

}  // namespace gfx

#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/render/Color.h"
#include "platform/render/Rect.h"
#include "platform/render/Size.h"

typedef struct _RsvgHandle RsvgHandle;
typedef struct _GError GError;

namespace gfx {

class Bitmap;
class Canvas;

// An immutable picture: a PNG bitmap or an SVG document, with a size in points. A template image
// is drawn as a mask filled with a tint colour (the symbols of the interface are template images).
class Image {
  public:
    static std::shared_ptr<Image> FromPngFile(const std::string& path);
    static std::shared_ptr<Image> FromSvgFile(const std::string& path);
    static std::shared_ptr<Image> FromSvgData(const std::string& data);
    static std::shared_ptr<Image> FromBitmap(std::shared_ptr<Bitmap> bitmap);
    // A picture of no size: draws nothing.
    static std::shared_ptr<Image> Empty();
    ~Image();

    Size GetSize() const { return size_; }
    bool IsTemplate() const { return template_; }
    bool IsVector() const { return svg_ != nullptr; }
    std::optional<Color> Tint() const { return tint_; }
    // Where it came from ("Symbols/delete.left"); symbols are sized from a point size.
    const std::string& Name() const { return name_; }
    bool IsSymbol() const { return symbol_; }
    std::shared_ptr<Image> WithName(std::string name, bool symbol) const;

    // Same picture at another size (vector images stay sharp).
    std::shared_ptr<Image> WithSize(Size size) const;
    std::shared_ptr<Image> AsTemplate(bool isTemplate = true) const;
    // A fixed tint that wins over the tint given at draw time.
    std::shared_ptr<Image> WithTint(const Color& color) const;

    // Draws stretched into `rect`. Template images are filled with the image's own tint, else
    // with `tint`, else black.
    void Draw(Canvas& canvas, const Rect& rect, std::optional<Color> tint = std::nullopt) const;

  private:
    struct SvgRasters;

    Image() = default;
    // Takes the handle (null: frees the error and gives null).
    static std::shared_ptr<Image> FromSvgHandle(RsvgHandle* handle, GError* error);
    void DrawRaw(Canvas& canvas, const Rect& rect) const;
    // Draws the SVG document from a raster made at the same device size, at the nearest whole
    // device pixel; false where that does not apply (rotated, large, or not drawn into pixels).
    // `mask`: the raster's alpha filled with that colour.
    bool DrawSvgRaster(Canvas& canvas, const Rect& rect, const std::optional<Color>& mask) const;

    std::shared_ptr<Bitmap> bitmap_;
    std::shared_ptr<RsvgHandle> svg_;
    std::shared_ptr<SvgRasters> rasters_;  // shared by the images made from one document
    Size size_;
    bool template_ = false;
    std::optional<Color> tint_;
    std::string name_;
    bool symbol_ = false;
};

}  // namespace gfx

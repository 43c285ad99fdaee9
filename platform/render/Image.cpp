/*
 * Loads bitmaps and SVG documents as pictures and draws them into a canvas. Changing a picture
 * copies the object, and the copy shares the bitmap, the document and its rasters with the
 * original. Draw sends a plain picture to DrawRaw and paints a template as a mask filled with one
 * colour. SVG documents try DrawSvgRaster first, which reuses pixels rendered earlier at the same
 * size, and are rendered directly when it declines. Copies may be drawn from several threads, so
 * the shared rasters have a mutex.
 */
#include "platform/render/Image.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <mutex>

#include "platform/render/Bitmap.h"
#include "platform/render/Canvas.h"
#include "platform/render/SvgLibrary.h"

namespace gfx {

namespace {

// Falls back from the document's own pixel size to its viewBox, and to zero when it has neither.
// The pixel size can be missing when width and height are given as percentages, for example.
Size SvgSize(const SvgLibrary& svg, RsvgHandle* h) {
    gdouble w = 0, hgt = 0;
    if (svg.intrinsicSizeInPixels(h, &w, &hgt) && w > 0 && hgt > 0) return {w, hgt};
    gboolean hasViewBox = FALSE;
    RsvgRectangle vb{};
    svg.intrinsicDimensions(h, nullptr, nullptr, nullptr, nullptr, &hasViewBox, &vb);
    if (hasViewBox) return {vb.width, vb.height};
    return {0, 0};
}

// What the rasters of one document may hold: a few symbol sizes, or one large picture (the
// pad's tutorial, 5 MB at scale 2).
constexpr size_t kRastersPerDocument = 4;
constexpr double kRasterBytesPerDocument = 8 << 20;
// Room around the viewport for antialiased edges that reach past it.
constexpr int kRasterPad = 2;

}  // namespace

// librsvg builds its whole render tree on every call (a key's symbol took about 7 M
// instructions), so a document drawn again at a device size it was drawn at is copied from a
// raster of that size.
struct Image::SvgRasters {
    struct Raster {
        // The scale and the viewport size in user units, which together identify a raster. The
        // list owns one reference to each surface.
        double xx, yy, width, height;
        cairo_surface_t* surface;
    };
    std::mutex mutex;
    std::list<Raster> recent;  // the most recently drawn first

    ~SvgRasters() {
        for (Raster& r : recent) cairo_surface_destroy(r.surface);
    }
};

Image::~Image() = default;

std::shared_ptr<Image> Image::FromSvgHandle(RsvgHandle* handle, GError* error) {
    if (!handle) {
        if (error) g_error_free(error);
        return nullptr;
    }
    // The constructor is private, so std::make_shared cannot be used here.
    std::shared_ptr<Image> img(new Image());
    img->svg_ = std::shared_ptr<RsvgHandle>(handle, [](RsvgHandle* p) { g_object_unref(p); });
    // Created once per document; later copies of the image share it, so a symbol resized or tinted
    // still finds the rasters already made.
    img->rasters_ = std::make_shared<SvgRasters>();
    // Get() is used without a check because both callers return early when the library is absent.
    img->size_ = SvgSize(*SvgLibrary::Get(), handle);
    return img;
}

std::shared_ptr<Image> Image::FromPngFile(const std::string& path) {
    auto bmp = Bitmap::ReadPng(path);
    if (!bmp) return nullptr;
    return FromBitmap(std::shared_ptr<Bitmap>(std::move(bmp)));
}

std::shared_ptr<Image> Image::FromBitmap(std::shared_ptr<Bitmap> bitmap) {
    if (!bitmap) return nullptr;
    std::shared_ptr<Image> img(new Image());
    // Pixels to points: a bitmap 200 pixels wide at scale 2 is 100 points wide.
    img->size_ = {bitmap->PixelWidth() / bitmap->Scale(), bitmap->PixelHeight() / bitmap->Scale()};
    img->bitmap_ = std::move(bitmap);
    return img;
}

std::shared_ptr<Image> Image::Empty() {
    return std::shared_ptr<Image>(new Image());
}

std::shared_ptr<Image> Image::FromSvgFile(const std::string& path) {
    const SvgLibrary* svg = SvgLibrary::Get();
    if (!svg) return nullptr;
    GError* err = nullptr;
    RsvgHandle* h = svg->newFromFile(path.c_str(), &err);
    return FromSvgHandle(h, err);
}

std::shared_ptr<Image> Image::FromSvgData(const std::string& data) {
    const SvgLibrary* svg = SvgLibrary::Get();
    if (!svg) return nullptr;
    GError* err = nullptr;
    RsvgHandle* h =
        svg->newFromData(reinterpret_cast<const guint8*>(data.data()), data.size(), &err);
    return FromSvgHandle(h, err);
}

std::shared_ptr<Image> Image::WithSize(Size size) const {
    std::shared_ptr<Image> img(new Image(*this));
    img->size_ = size;
    return img;
}

std::shared_ptr<Image> Image::WithName(std::string name, bool symbol) const {
    std::shared_ptr<Image> img(new Image(*this));
    img->name_ = std::move(name);
    img->symbol_ = symbol;
    return img;
}

std::shared_ptr<Image> Image::AsTemplate(bool isTemplate) const {
    std::shared_ptr<Image> img(new Image(*this));
    img->template_ = isTemplate;
    return img;
}

std::shared_ptr<Image> Image::WithTint(const Color& color) const {
    std::shared_ptr<Image> img(new Image(*this));
    img->tint_ = color;
    // Without this, Draw would take the plain path and ignore the tint.
    img->template_ = true;
    return img;
}

// When this returns false nothing has been drawn, so the caller can still draw the document
// another way.
bool Image::DrawSvgRaster(Canvas& canvas, const Rect& rect,
                          const std::optional<Color>& mask) const {
    if (!rasters_) return false;
    cairo_t* cr = canvas.Cairo();
    // Vector targets (PDF) keep the document as vectors.
    if (!canvas.DrawsPixels()) return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // A raster can only be copied as it is under a plain positive scale and a translation.
    // Rotation, skew and mirroring are left to the direct rendering.
    if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0) return false;
    const double w = rect.Width() * m.xx, h = rect.Height() * m.yy;
    // Four bytes per pixel: 1000 by 2000 device pixels need 8,000,000 bytes and pass, 1500 by 1500
    // need 9,000,000 and do not.
    if (w * h * 4 > kRasterBytesPerDocument) return false;
    // Held until the function returns, so no other thread can change the list or destroy a surface
    // while this call is copying from it.
    std::lock_guard<std::mutex> lock(rasters_->mutex);
    auto& recent = rasters_->recent;
    // The position is left out of the comparison, because a raster is rendered relative to its
    // viewport's corner: the same symbol drawn elsewhere at the same size finds it again.
    auto it = std::find_if(recent.begin(), recent.end(), [&](const SvgRasters::Raster& r) {
        return r.xx == m.xx && r.yy == m.yy && r.width == rect.Width() && r.height == rect.Height();
    });
    if (it == recent.end()) {
        int pw = static_cast<int>(std::ceil(w)) + 2 * kRasterPad;
        int ph = static_cast<int>(std::ceil(h)) + 2 * kRasterPad;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            return false;
        }
        // The viewport's device origin at (pad, pad) of the raster, at the same scale.
        cairo_t* rc = cairo_create(surface);
        // At scale 2 with rect.X() = 10 the offset is 2 - 20 = -18, so the left edge lands on 2 *
        // 10 - 18 = 2, the width of the margin.
        cairo_matrix_t at{
            m.xx, 0, 0, m.yy, kRasterPad - m.xx * rect.X(), kRasterPad - m.yy * rect.Y()};
        cairo_set_matrix(rc, &at);
        RsvgRectangle vp{rect.X(), rect.Y(), rect.Width(), rect.Height()};
        SvgLibrary::Get()->renderDocument(svg_.get(), rc, &vp, nullptr);
        cairo_destroy(rc);
        cairo_surface_flush(surface);
        recent.push_front({m.xx, m.yy, rect.Width(), rect.Height(), surface});
        auto bytes = [](const SvgRasters::Raster& r) {
            return double(cairo_image_surface_get_stride(r.surface)) *
                   cairo_image_surface_get_height(r.surface);
        };
        double held = 0;
        for (const auto& r : recent) held += bytes(r);
        while (recent.size() > kRastersPerDocument || held > kRasterBytesPerDocument) {
            held -= bytes(recent.back());
            cairo_surface_destroy(recent.back().surface);
            recent.pop_back();
        }
    } else if (it != recent.begin()) {
        // Relinks the node without copying it, so eviction from the back takes the sizes that have
        // gone undrawn longest.
        recent.splice(recent.begin(), recent, it);
    }
    cairo_surface_t* surface = recent.front().surface;
    // On whole device pixels: the raster is copied on pixman's fast path, not resampled.
    double x = std::round(m.xx * rect.X() + m.x0) - kRasterPad;
    // The margin is taken off because the viewport starts that far inside the raster: a top edge
    // at device 20.6 rounds to 21, and the raster is placed at 19.
    double y = std::round(m.yy * rect.Y() + m.y0) - kRasterPad;
    cairo_save(cr);
    // The raster is already in device pixels; under the caller's matrix it would be scaled a
    // second time.
    cairo_identity_matrix(cr);
    if (mask) {
        // The colour must be set before the mask call, which paints the current source through the
        // raster's alpha and ignores the raster's own colours.
        cairo_set_source_rgba(cr, mask->r, mask->g, mask->b, mask->a);
        canvas.MaskSurface(surface, x, y);
    } else {
        canvas.SetSourceSurface(surface, x, y);
        cairo_rectangle(cr, x, y, cairo_image_surface_get_width(surface),
                        cairo_image_surface_get_height(surface));
        cairo_fill(cr);
    }
    cairo_restore(cr);
    return true;
}

void Image::DrawRaw(Canvas& canvas, const Rect& rect) const {
    cairo_t* cr = canvas.Cairo();
    if (svg_) {
        if (DrawSvgRaster(canvas, rect, std::nullopt)) return;
        RsvgRectangle vp{rect.X(), rect.Y(), rect.Width(), rect.Height()};
        SvgLibrary::Get()->renderDocument(svg_.get(), cr, &vp, nullptr);
        return;
    }
    // Empty() images end here, and the divisions below need a size above zero.
    if (!bitmap_ || bitmap_->PixelWidth() == 0 || bitmap_->PixelHeight() == 0) return;
    cairo_save(cr);
    cairo_translate(cr, rect.X(), rect.Y());
    // From here one unit is one bitmap pixel: 200 pixels drawn into a width of 50 give a factor of
    // 0.25.
    cairo_scale(cr, rect.Width() / bitmap_->PixelWidth(), rect.Height() / bitmap_->PixelHeight());
    canvas.SetSourceSurface(bitmap_->Surface(), 0, 0);
    // The filter belongs to the source pattern, so it can only be set once the source is in place.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_rectangle(cr, 0, 0, bitmap_->PixelWidth(), bitmap_->PixelHeight());
    cairo_fill(cr);
    cairo_restore(cr);
}

void Image::Draw(Canvas& canvas, const Rect& rect, std::optional<Color> tint) const {
    if (rect.Width() <= 0 || rect.Height() <= 0) return;
    if (!template_) {
        DrawRaw(canvas, rect);
        return;
    }
    Color c = tint_ ? *tint_ : (tint ? *tint : Color::Black());
    if (c.a <= 0) return;
    // Filling through a cached raster avoids the temporary group below, which remains for bitmaps
    // and for documents the raster path declines.
    if (svg_ && DrawSvgRaster(canvas, rect, c)) return;
    cairo_t* cr = canvas.Cairo();
    // A group is as big as the clip (a whole window in a full frame): keep it to the device
    // pixels the image covers, whole pixels and one more, so the cut itself changes no pixel.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    // Takes all four corners, since under a rotation any of them can be the outermost.
    for (Point p : {rect.origin, Point{rect.MaxX(), rect.MinY()}, Point{rect.MinX(), rect.MaxY()},
                    Point{rect.MaxX(), rect.MaxY()}}) {
        cairo_user_to_device(cr, &p.x, &p.y);
        x0 = std::min(x0, std::floor(p.x) - 1);
        y0 = std::min(y0, std::floor(p.y) - 1);
        x1 = std::max(x1, std::ceil(p.x) + 1);
        y1 = std::max(y1, std::ceil(p.y) + 1);
    }
    cairo_save(cr);
    cairo_matrix_t user;
    cairo_get_matrix(cr, &user);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    // Cairo keeps the path in device space, so the rectangle stays where it is while the caller's
    // matrix returns for DrawRaw.
    cairo_set_matrix(cr, &user);
    cairo_clip(cr);
    // An alpha-only group drops the picture's colours and keeps its coverage, which is all the
    // mask needs.
    cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
    DrawRaw(canvas, rect);
    // The popped pattern belongs to this function, hence the destroy after the mask is painted.
    cairo_pattern_t* mask = cairo_pop_group(cr);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    cairo_mask(cr, mask);
    cairo_pattern_destroy(mask);
    cairo_restore(cr);
}

}  // namespace gfx

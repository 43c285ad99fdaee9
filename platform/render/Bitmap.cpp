/*
 * Keeps a picture in a Cairo ARGB32 surface and converts it to and from PNG. Cairo holds each
 * pixel as a native 32-bit word with colour multiplied by alpha, while PNG wants separate bytes
 * with straight colour, so encoding divides by alpha and reading multiplies by it. Code that
 * touches the pixels directly flushes the surface before reading and marks it dirty after writing.
 * Failures in libpng jump back to a setjmp point in the calling method, which frees the structs
 * and returns an empty result.
 */
#include "platform/render/Bitmap.h"

#include <cairo.h>
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/core/AtomicFile.h"
#include "platform/render/PixelMemory.h"

namespace gfx {

namespace {

constexpr double kMetersPerInch = 0.0254;

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) fclose(f);
    }
};

// libpng reports through these instead of printing; the caller gets a false/null result.
void PngError(png_structp png, png_const_charp) {
    // libpng does not allow its error handler to return, so this jumps to the setjmp point. One
    // must be set before the first libpng call that can fail.
    png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

// The io pointer is the string given to png_set_write_fn. libpng delivers the file in pieces, so
// each is added to the end.
void AppendToString(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

// A density given in dots per inch becomes whole pixels per metre, the fraction cut (300 dpi:
// 11811); without one it is 72 dpi × scale.
png_uint_32 PixelsPerMetre(std::optional<double> dpi, double scale) {
    if (dpi) return static_cast<png_uint_32>(*dpi * 100 / 2.54);
    // Rounded, unlike a given dpi: scale 1 is 2834.65 pixels per metre and is stored as 2835.
    return static_cast<png_uint_32>(std::lround(72.0 * scale / kMetersPerInch));
}

// Cairo's largest image side.
constexpr int kMaxSide = 32767;

// An ARGB32 image surface, cleared unless `cleared` is false and it gets memory of its own (an
// error surface when it cannot be made).
cairo_surface_t* NewSurface(int pixelWidth, int pixelHeight, bool cleared) {
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, pixelWidth);
    // Cairo returns a negative stride for a width it cannot handle, which leaves the byte count at
    // 0. The product is taken in size_t because the largest sides need about 4 GB, more than an
    // int holds.
    size_t bytes = pixelWidth > 0 && pixelHeight > 0 && stride > 0
                       ? static_cast<size_t>(stride) * static_cast<size_t>(pixelHeight)
                       : 0;
    cairo_surface_t* surface = nullptr;
    // From this size on the pixels get a mapping of their own (under it, Cairo's allocation): a
    // band drawn down a new bitmap touches a little of every 4 KB page.
    if (bytes >= PixelMemory::kOwnSurfaceBytes && pixelWidth <= kMaxSide && pixelHeight <= kMaxSide)
        surface = PixelMemory::NewSurface(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight, cleared);
    // Without a mapping Cairo allocates, and it clears the pixels whatever `cleared` says. On
    // failure it returns an error surface rather than null, which IsValid detects.
    return surface ? surface
                   : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
}

}  // namespace

Bitmap::Bitmap(int pixelWidth, int pixelHeight, double scale)
    : Bitmap(pixelWidth, pixelHeight, scale, true) {}

// The surface is made from the clamped members, so width_ and height_ must stay declared before
// surface_. A scale that is zero, negative or not a number becomes 1.
Bitmap::Bitmap(int pixelWidth, int pixelHeight, double scale, bool cleared)
    : width_(std::max(0, pixelWidth)),
      height_(std::max(0, pixelHeight)),
      scale_(scale > 0 ? scale : 1.0),
      surface_(NewSurface(width_, height_, cleared)) {}

std::unique_ptr<Bitmap> Bitmap::Uncleared(int pixelWidth, int pixelHeight, double scale) {
    return std::unique_ptr<Bitmap>(new Bitmap(pixelWidth, pixelHeight, scale, false));
}

// Takes over the caller's reference to the surface; the destructor releases it.
Bitmap::Bitmap(cairo_surface_t* surface, int pixelWidth, int pixelHeight, double scale)
    : width_(std::max(0, pixelWidth)),
      height_(std::max(0, pixelHeight)),
      scale_(scale > 0 ? scale : 1.0),
      surface_(surface) {}

// Destroying a surface made this way does not free the pixels. A stride Cairo does not accept
// gives an error surface, and so an invalid bitmap.
std::unique_ptr<Bitmap> Bitmap::Over(unsigned char* pixels, int pixelWidth, int pixelHeight,
                                     int stride, double scale) {
    return std::unique_ptr<Bitmap>(
        new Bitmap(cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, pixelWidth,
                                                       pixelHeight, stride),
                   pixelWidth, pixelHeight, scale));
}

Bitmap::~Bitmap() {
    cairo_surface_destroy(surface_);
}

Color Bitmap::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || !IsValid()) return Color::Clear();
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    uint32_t px;
    std::memcpy(&px, data + static_cast<size_t>(y) * stride + x * 4, 4);
    double a = ((px >> 24) & 0xff) / 255.0;
    // Returning here also avoids dividing by zero below. For the pixel 0x80400000, alpha is
    // 128/255 and the stored red 64/255, so the red returned is 0.5.
    if (a <= 0) return Color::Clear();
    return {((px >> 16) & 0xff) / 255.0 / a, ((px >> 8) & 0xff) / 255.0 / a,
            (px & 0xff) / 255.0 / a, a};
}

void Bitmap::Clear(const Color& color) {
    if (!IsValid()) return;
    cairo_t* cr = cairo_create(surface_);
    // With the source operator a translucent or clear colour replaces the old pixels instead of
    // blending with them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    cairo_paint(cr);
    cairo_destroy(cr);
}

bool Bitmap::IsValid() const {
    // Cairo reports success for an image with no pixels, so the sides are tested as well.
    return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS && width_ > 0 && height_ > 0;
}

std::optional<std::string> Bitmap::EncodePng(const PngOptions& options) const {
    if (!IsValid()) return std::nullopt;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return std::nullopt;
    }
    // Unpremultiplied rows, built before setjmp so no C++ object is made across longjmp.
    const int channels = options.opaque ? 3 : 4;
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    const size_t rowBytes = static_cast<size_t>(width_) * channels;
    std::vector<unsigned char> pixels(rowBytes * height_);
    for (int y = 0; y < height_; ++y) {
        const unsigned char* in = data + static_cast<size_t>(y) * stride;
        unsigned char* out = &pixels[static_cast<size_t>(y) * rowBytes];
        for (int x = 0; x < width_; ++x, in += 4, out += channels) {
            uint32_t px;
            std::memcpy(&px, in, 4);
            const unsigned a = px >> 24;
            // Divides by alpha, rounding to nearest: a stored 64 at alpha 128 gives (16320 + 64) /
            // 128 = 128. The result fits a byte only while the stored value is no larger than
            // alpha, as it is in premultiplied pixels. Opaque output drops alpha after this
            // division, without blending onto any colour.
            auto un = [a](unsigned c) {
                return a == 255 ? static_cast<unsigned char>(c)
                       : a      ? static_cast<unsigned char>((c * 255 + a / 2) / a)
                                : 0;
            };
            out[0] = un((px >> 16) & 0xff);
            out[1] = un((px >> 8) & 0xff);
            out[2] = un(px & 0xff);
            if (channels == 4) out[3] = static_cast<unsigned char>(a);
        }
    }
    std::vector<png_bytep> rows(height_);
    for (int y = 0; y < height_; ++y) rows[y] = &pixels[static_cast<size_t>(y) * rowBytes];
    std::string encoded;
    // Reached a second time, with a nonzero value, when PngError jumps here from a call below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::nullopt;
    }
    png_set_write_fn(png, &encoded, AppendToString, nullptr);
    png_set_IHDR(png, info, width_, height_, 8,
                 options.opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // One fixed filter: trying all five on every row costs more than it saves on drawn pictures.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    // The density and gamma must be set before png_write_info, which writes them out. A dpiX given
    // alone serves both axes.
    if (options.density)
        png_set_pHYs(png, info, PixelsPerMetre(options.dpiX, scale_),
                     PixelsPerMetre(options.dpiY ? options.dpiY : options.dpiX, scale_),
                     PNG_RESOLUTION_METER);
    if (options.gamma) png_set_gAMA(png, info, *options.gamma);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return encoded;
}

bool Bitmap::WritePng(const std::string& path, std::string* error,
                      const PngOptions& options) const {
    // The whole file is encoded in memory first, so a failed encoding never touches the path.
    std::optional<std::string> encoded = EncodePng(options);
    if (!encoded) {
        SetError(error, IsValid() ? "libpng write failed" : "the bitmap has no pixels");
        return false;
    }
    std::error_code ec;
    if (!core::AtomicFile::Write(path, *encoded, &ec)) {
        SetError(error, "cannot write " + path + ": " + ec.message());
        return false;
    }
    return true;
}

std::unique_ptr<Bitmap> Bitmap::WithBackground(const Color& color, bool opaque) const {
    auto out = std::make_unique<Bitmap>(width_, height_, scale_);
    if (!out->IsValid()) return out;
    cairo_t* cr = cairo_create(out->surface_);
    // Half-transparent white over this black becomes opaque mid grey; without the black it stays
    // half transparent.
    if (opaque) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    }
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    cairo_paint(cr);
    // An invalid source would put the context into an error state, so it is left out.
    if (IsValid()) {
        cairo_set_source_surface(cr, surface_, 0, 0);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    return out;
}

std::unique_ptr<Bitmap> Bitmap::ReadPng(const std::string& path, std::string* error) {
    std::unique_ptr<FILE, FileCloser> file(fopen(path.c_str(), "rb"));
    if (!file) {
        SetError(error, "cannot open " + path);
        return nullptr;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        SetError(error, "libpng init failed");
        return nullptr;
    }
    // Everything that needs cleanup across longjmp is plain memory owned here.
    unsigned char* pixels = nullptr;
    png_bytep* rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        free(pixels);
        free(rows);
        SetError(error, "not a readable PNG: " + path);
        return nullptr;
    }
    png_init_io(png, file.get());
    // A larger image fails in png_read_info. The limit keeps the sides within Cairo's own and the
    // pixel buffer within 1 GB.
    png_set_user_limits(png, 16384, 16384);
    png_read_info(png, info);
    // These bring every PNG kind to four bytes per pixel, R, G, B, A, which the buffer size and
    // row pointers below rely on: palettes and low-bit greys are expanded, 16-bit samples cut to
    // 8, and a full alpha added where there is none.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    png_uint_32 resX = 0, resY = 0;
    int unit = 0;
    double scale = 1.0;
    // Only the horizontal density counts, rounded to a quarter. A scale of 2 is stored as 5669
    // pixels per metre, which gives 1.9999 here and so 2 again. Without a density in metres the
    // scale stays 1.
    if (png_get_pHYs(png, info, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER && resX > 0)
        scale = std::max(0.25, std::round(resX * kMetersPerInch / 72.0 * 4) / 4);
    pixels = static_cast<unsigned char*>(malloc(static_cast<size_t>(w) * h * 4));
    rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * h));
    if (!pixels || !rows) png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels + static_cast<size_t>(y) * w * 4;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    // No libpng call follows, so no jump can skip the destructors of the C++ objects made from
    // here on.
    png_destroy_read_struct(&png, &info, nullptr);
    free(rows);

    auto bitmap = std::make_unique<Bitmap>(static_cast<int>(w), static_cast<int>(h), scale);
    unsigned char* dst = cairo_image_surface_get_data(bitmap->surface_);
    int stride = cairo_image_surface_get_stride(bitmap->surface_);
    for (png_uint_32 y = 0; y < h; ++y) {
        for (png_uint_32 x = 0; x < w; ++x) {
            const unsigned char* s = pixels + (static_cast<size_t>(y) * w + x) * 4;
            unsigned a = s[3];
            // Multiplies by alpha with rounding: 200 at alpha 128 becomes (25600 + 127) / 255 =
            // 100. EncodePng turns that into 199, so translucent colours can shift by a step on a
            // round trip.
            auto pm = [a](unsigned c) { return (c * a + 127) / 255; };
            uint32_t px = a << 24 | pm(s[0]) << 16 | pm(s[1]) << 8 | pm(s[2]);
            std::memcpy(dst + static_cast<size_t>(y) * stride + x * 4, &px, 4);
        }
    }
    free(pixels);
    // The pixels were written behind Cairo's back, so it must drop anything it has cached of them.
    cairo_surface_mark_dirty(bitmap->surface_);
    return bitmap;
}

}  // namespace gfx

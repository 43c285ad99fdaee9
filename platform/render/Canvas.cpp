#include "platform/render/Canvas.h"

#include <cairo.h>

#include <cmath>

#include "platform/render/Bitmap.h"
#include "platform/render/ShadowCache.h"

namespace gfx {

Canvas::Canvas(Bitmap& bitmap)
    : cr_(cairo_create(bitmap.Surface())), scale_(bitmap.Scale()), owns_(true) {
    cairo_scale(cr_, scale_, scale_);
}

Canvas::Canvas(cairo_t* cr, double deviceScale) : cr_(cr), scale_(deviceScale), owns_(false) {}

Canvas::~Canvas() {
    if (owns_) cairo_destroy(cr_);
}

bool Canvas::DrawsPixels() const {
    return band_ || cairo_surface_get_type(cairo_get_group_target(cr_)) == CAIRO_SURFACE_TYPE_IMAGE;
}

namespace {

// The nearest whole device pixel, halves up: the same pixel whatever whole number of pixels the
// surface's origin is moved by (std::round takes -0.5 and 0.5 apart), so a subtree drawn into its
// own bitmap and drawn in place put a shadow on the same pixels.
double RoundHalfUp(double v) {
    return std::floor(v + 0.5);
}

// A raster-source pattern over an image surface: every drawing that reads it gets the surface
// (Cairo makes its own pixel view for each), and a copy of the pattern holds the surface.
cairo_surface_t* AcquireImage(cairo_pattern_t*, void* image, cairo_surface_t*,
                              const cairo_rectangle_int_t*) {
    return cairo_surface_reference(static_cast<cairo_surface_t*>(image));
}
void ReleaseImage(cairo_pattern_t*, void*, cairo_surface_t* surface) {
    cairo_surface_destroy(surface);
}
cairo_status_t CopyImage(cairo_pattern_t*, void* image, const cairo_pattern_t*) {
    cairo_surface_reference(static_cast<cairo_surface_t*>(image));
    return CAIRO_STATUS_SUCCESS;
}
void FinishImage(cairo_pattern_t*, void* image) {
    cairo_surface_destroy(static_cast<cairo_surface_t*>(image));
}

}  // namespace

cairo_pattern_t* Canvas::CreatePattern(cairo_surface_t* surface, double x, double y) {
    cairo_matrix_t at;
    cairo_matrix_init_translate(&at, -x, -y);
    if (!band_ || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
        cairo_pattern_set_matrix(pattern, &at);
        return pattern;
    }
    cairo_surface_flush(surface);
    cairo_surface_reference(surface);
    cairo_pattern_t* pattern = cairo_pattern_create_raster_source(
        surface, cairo_surface_get_content(surface), cairo_image_surface_get_width(surface),
        cairo_image_surface_get_height(surface));
    cairo_raster_source_pattern_set_acquire(pattern, AcquireImage, ReleaseImage);
    cairo_raster_source_pattern_set_copy(pattern, CopyImage);
    cairo_raster_source_pattern_set_finish(pattern, FinishImage);
    // The pattern's space is the surface's pixels: its device scale and offset go into the
    // matrix, as Cairo puts them there for a surface pattern.
    double sx, sy, ox, oy;
    cairo_surface_get_device_scale(surface, &sx, &sy);
    cairo_surface_get_device_offset(surface, &ox, &oy);
    cairo_matrix_t device = {sx, 0, 0, sy, ox, oy};
    cairo_matrix_multiply(&at, &at, &device);
    cairo_pattern_set_matrix(pattern, &at);
    return pattern;
}

void Canvas::SetSourceSurface(cairo_surface_t* surface, double x, double y) {
    cairo_pattern_t* pattern = CreatePattern(surface, x, y);
    cairo_set_source(cr_, pattern);
    cairo_pattern_destroy(pattern);
}

void Canvas::MaskSurface(cairo_surface_t* surface, double x, double y) {
    cairo_pattern_t* pattern = CreatePattern(surface, x, y);
    cairo_mask(cr_, pattern);
    cairo_pattern_destroy(pattern);
}

void Canvas::Save() {
    cairo_save(cr_);
}
void Canvas::Restore() {
    cairo_restore(cr_);
}
void Canvas::Translate(double dx, double dy) {
    cairo_translate(cr_, dx, dy);
}
void Canvas::Scale(double sx, double sy) {
    cairo_scale(cr_, sx, sy);
}

void Canvas::ClipRect(const Rect& r) {
    cairo_rectangle(cr_, r.X(), r.Y(), r.Width(), r.Height());
    cairo_clip(cr_);
}

Rect Canvas::InnerDevicePixels(const Rect& r) const {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    if (m.xy != 0 || m.yx != 0 || r.IsEmpty()) return Rect{};
    double x0 = r.MinX(), y0 = r.MinY(), x1 = r.MaxX(), y1 = r.MaxY();
    cairo_matrix_transform_point(&m, &x0, &y0);
    cairo_matrix_transform_point(&m, &x1, &y1);
    // The margin: what is drawn there may land on the nearest whole pixel (a cached bitmap).
    double left = std::ceil(std::min(x0, x1)) + 1, right = std::floor(std::max(x0, x1)) - 1;
    double top = std::ceil(std::min(y0, y1)) + 1, bottom = std::floor(std::max(y0, y1)) - 1;
    if (right <= left || bottom <= top) return Rect{};
    return Rect{left, top, right - left, bottom - top};
}

void Canvas::ClipOutDevicePixels(const Rect& device) {
    if (device.IsEmpty()) return;
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    cairo_identity_matrix(cr_);
    double x0, y0, x1, y1;
    cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
    x0 = std::floor(std::min(x0, device.MinX())), y0 = std::floor(std::min(y0, device.MinY()));
    x1 = std::ceil(std::max(x1, device.MaxX())), y1 = std::ceil(std::max(y1, device.MaxY()));
    // Both on whole pixels: Cairo keeps such a clip as boxes, with no mask.
    cairo_new_path(cr_);
    cairo_rectangle(cr_, x0, y0, x1 - x0, y1 - y0);
    cairo_rectangle(cr_, device.X(), device.Y(), device.Width(), device.Height());
    cairo_fill_rule_t rule = cairo_get_fill_rule(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr_);
    cairo_set_fill_rule(cr_, rule);
    cairo_set_matrix(cr_, &m);
}

void Canvas::ClipPath(const Path& p) {
    cairo_new_path(cr_);
    p.Replay(cr_);
    cairo_clip(cr_);
}

void Canvas::FillRect(const Rect& r, const Color& c) {
    if (c.a <= 0) return;
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
    cairo_rectangle(cr_, r.X(), r.Y(), r.Width(), r.Height());
    cairo_fill(cr_);
}

void Canvas::FillPath(const Path& p, const Color& c) {
    if (c.a <= 0 || p.IsEmpty()) return;
    cairo_new_path(cr_);
    p.Replay(cr_);
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
    cairo_fill(cr_);
}

void Canvas::StrokePath(const Path& p, const Color& c, double lineWidth) {
    if (c.a <= 0 || p.IsEmpty() || lineWidth <= 0) return;
    cairo_new_path(cr_);
    p.Replay(cr_);
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a);
    cairo_set_line_width(cr_, lineWidth);
    cairo_stroke(cr_);
}

void Canvas::StrokePath(const Path& p, const Color& c, double lineWidth, const StrokeStyle& style) {
    static constexpr cairo_line_cap_t kCaps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND,
                                                 CAIRO_LINE_CAP_SQUARE};
    static constexpr cairo_line_join_t kJoins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND,
                                                   CAIRO_LINE_JOIN_BEVEL};
    cairo_save(cr_);
    cairo_set_line_cap(cr_, kCaps[static_cast<int>(style.cap)]);
    cairo_set_line_join(cr_, kJoins[static_cast<int>(style.join)]);
    double sum = 0;
    bool valid = true;
    for (double d : style.dashPattern) {
        valid = valid && std::isfinite(d) && d >= 0;
        sum += d;
    }
    if (valid && sum > 0) {
        cairo_set_dash(cr_, style.dashPattern.data(), static_cast<int>(style.dashPattern.size()),
                       std::isfinite(style.dashPhase) ? style.dashPhase : 0);
    }
    StrokePath(p, c, lineWidth);
    cairo_restore(cr_);
}

namespace {
// A shadow blurred this many mask pixels or more is resampled from its nearest pixel.
constexpr double kNearestBlur = 4;
}  // namespace

void Canvas::DrawShadow(const Path& p, Point offset, double radius, const Color& color) {
    if (color.a <= 0 || p.IsEmpty()) return;
    // The mask is made at the pixel density the context currently draws at.
    double xx = 1, yy = 1;
    cairo_user_to_device_distance(cr_, &xx, &yy);
    double density = std::max(std::abs(xx), std::abs(yy));
    if (density <= 0) return;
    // Under a zoom (a view scaled by an animation) the density is new every frame: the mask is
    // then made at the next quarter pixel per point and resampled, so a zoom blurs a mask or two
    // instead of one a frame. At a density of whole quarters it maps 1:1 onto pixels.
    // A stretch (one side scaled more than the other) is always resampled.
    double quarters = density * 4;
    bool exact = std::abs(std::abs(xx) - std::abs(yy)) < 1e-9 &&
                 std::abs(quarters - std::round(quarters)) < 1e-6;
    double maskDensity = exact ? density : std::ceil(quarters) / 4;
    const ShadowCache::Mask* mask = ShadowCache::Shared().Get(p, radius, maskDensity);
    if (!mask) return;
    double x = mask->origin.x + offset.x, y = mask->origin.y + offset.y;
    if (exact) {
        // Snap to whole device pixels: a blurred edge does not show a half-pixel shift, and an
        // aligned mask composites on pixman's fast path instead of being resampled.
        cairo_user_to_device(cr_, &x, &y);
        x = RoundHalfUp(x);
        y = RoundHalfUp(y);
        cairo_device_to_user(cr_, &x, &y);
    }
    cairo_save(cr_);
    cairo_set_source_rgba(cr_, color.r, color.g, color.b, color.a);
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    if (exact && !mask->solid.IsEmpty() && m.xy == 0 && m.yx == 0 && m.xx == density &&
        m.yy == density) {
        // The mask lies on whole pixels: where it is solid (most of a large shape's shadow) fill
        // the colour, and blend through the mask only around it. Same pixels, less blending.
        double dx = x, dy = y;
        cairo_user_to_device(cr_, &dx, &dy);
        Rect s = mask->solid.Offset(RoundHalfUp(dx), RoundHalfUp(dy));
        double w = cairo_image_surface_get_width(mask->surface),
               h = cairo_image_surface_get_height(mask->surface);
        Rect all{RoundHalfUp(dx), RoundHalfUp(dy), w, h};
        cairo_identity_matrix(cr_);
        cairo_rectangle(cr_, s.X(), s.Y(), s.Width(), s.Height());
        cairo_fill(cr_);
        cairo_rectangle(cr_, all.X(), all.Y(), all.Width(), s.MinY() - all.MinY());
        cairo_rectangle(cr_, all.X(), s.MaxY(), all.Width(), all.MaxY() - s.MaxY());
        cairo_rectangle(cr_, all.X(), s.MinY(), s.MinX() - all.MinX(), s.Height());
        cairo_rectangle(cr_, s.MaxX(), s.MinY(), all.MaxX() - s.MaxX(), s.Height());
        cairo_set_matrix(cr_, &m);
        cairo_clip(cr_);
    }
    if (exact || radius * maskDensity < kNearestBlur) {
        MaskSurface(mask->surface, x, y);
    } else {
        // Resampled (a zoom) and widely blurred: the nearest pixel is a step of a level or two
        // from its neighbours, and sampling it costs a third of filtering (a popover's first
        // frame).
        cairo_pattern_t* pattern = CreatePattern(mask->surface, x, y);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_FAST);
        cairo_mask(cr_, pattern);
        cairo_pattern_destroy(pattern);
    }
    cairo_restore(cr_);
}

}  // namespace gfx

// Fontconfig (through Pango), D-Bus (through SDL) and rlottie (its model cache) keep caches for
// the life of the process; LeakSanitizer would report them at exit in every program that draws.
// NOLINTNEXTLINE(readability-identifier-naming): the sanitizer runtime looks this name up
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:librlottie.so\n";
}

// Without this LeakSanitizer lists the suppressions it used on stderr at every exit, which turns
// a program's one-line error message into eight lines.
// NOLINTNEXTLINE(readability-identifier-naming): the sanitizer runtime looks this name up
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}

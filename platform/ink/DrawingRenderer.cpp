#include "platform/ink/DrawingRenderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

namespace ink {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Pixels for `units` at `scale`: rounded to a millionth first, so 50 × 2 is exactly 100.
int PixelsFor(double units, double scale) {
    double px = std::round(units * scale * 1e6) / 1e6;
    return std::max(1, static_cast<int>(std::ceil(px)));
}

// How far, in device pixels, a drawn outline may stray from the true one: Cairo's own default
// flattening tolerance.
constexpr double kTolerance = 0.1;

struct Circle {
    double x, y, r;
};

// Where a circle is kept: points p with (p - centre) · (nx, ny) <= k.
struct HalfPlane {
    double nx, ny, k;
};

// A circle as a polygon whose sides stray from it by at most kTolerance device pixels, wound
// like the bands, cut by the half-planes given (each cut part lies inside a band that is
// drawn too). Cheaper to fill than Cairo's arc, which is flattened from curves.
void AddCircle(cairo_t* cr, const Circle& c, double pixelsPerUnit, const HalfPlane* cuts = nullptr,
               int cutCount = 0) {
    double rp = c.r * pixelsPerUnit;
    int n =
        rp <= 2 * kTolerance
            ? 4
            : std::clamp(
                  static_cast<int>(std::ceil(3.141592653589793 / std::acos(1 - kTolerance / rp))),
                  8, 512);
    thread_local std::vector<std::pair<double, double>> unit;
    if (unit.size() != static_cast<size_t>(n)) {
        unit.resize(n);
        for (int i = 0; i < n; ++i) unit[i] = {std::cos(kTwoPi * i / n), std::sin(kTwoPi * i / n)};
    }
    thread_local std::vector<std::pair<double, double>> poly, next;
    poly.clear();
    for (const auto& [ux, uy] : unit) poly.emplace_back(c.r * ux, c.r * uy);
    // Each cut keeps one side of a line through the convex polygon (coordinates from the centre).
    for (int k = 0; k < cutCount && poly.size() >= 3; ++k) {
        const HalfPlane& h = cuts[k];
        next.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            auto [x0, y0] = poly[i];
            auto [x1, y1] = poly[(i + 1) % poly.size()];
            double s0 = x0 * h.nx + y0 * h.ny - h.k, s1 = x1 * h.nx + y1 * h.ny - h.k;
            if (s0 <= 0) next.emplace_back(x0, y0);
            if ((s0 < 0 && s1 > 0) || (s0 > 0 && s1 < 0)) {
                double t = s0 / (s0 - s1);
                next.emplace_back(x0 + t * (x1 - x0), y0 + t * (y1 - y0));
            }
        }
        poly.swap(next);
    }
    if (poly.size() < 3) return;
    cairo_new_sub_path(cr);
    for (const auto& [x, y] : poly) cairo_line_to(cr, c.x + x, c.y + y);
    cairo_close_path(cr);
}

// The unit normals of the two outer tangents of circles a and b; none when one circle holds the
// other.
struct Tangents {
    double n1x, n1y, n2x, n2y;
};
std::optional<Tangents> OuterTangents(const Circle& a, const Circle& b) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double d = std::hypot(dx, dy);
    if (d <= std::abs(a.r - b.r) || d == 0) return std::nullopt;
    double ux = dx / d, uy = dy / d;
    double c = (a.r - b.r) / d;
    double s = std::sqrt(std::max(0.0, 1 - c * c));
    // u turned by ± acos(c).
    return Tangents{ux * c - uy * s, uy * c + ux * s, ux * c + uy * s, uy * c - ux * s};
}

// The band between two circles along their outer tangents, wound the same way as the circles
// so that the non-zero fill unites everything.
void AddBand(cairo_t* cr, const Circle& a, const Circle& b, const Tangents& t) {
    double px[4] = {a.x + a.r * t.n1x, b.x + b.r * t.n1x, b.x + b.r * t.n2x, a.x + a.r * t.n2x};
    double py[4] = {a.y + a.r * t.n1y, b.y + b.r * t.n1y, b.y + b.r * t.n2y, a.y + a.r * t.n2y};
    double area = 0;
    for (int i = 0; i < 4; ++i) {
        int j = (i + 1) % 4;
        area += px[i] * py[j] - px[j] * py[i];
    }
    cairo_new_sub_path(cr);
    if (area >= 0) {
        for (int i = 0; i < 4; ++i) cairo_line_to(cr, px[i], py[i]);
    } else {
        for (int i = 3; i >= 0; --i) cairo_line_to(cr, px[i], py[i]);
    }
    cairo_close_path(cr);
}

void SetColor(cairo_t* cr, const gfx::Color& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

double Hue(double h) {
    return h < 0 ? h + 1 : (h > 1 ? h - 1 : h);
}

double HslChannel(double p, double q, double t) {
    t = Hue(t);
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

// Bands of rows for a picture of pw × ph pixels: one per million pixels (below, a thread costs
// more than it saves), one per core, at most four.
int BandsFor(int pw, int ph) {
    constexpr int64_t kPixelsPerBand = int64_t{1} << 20;
    const int64_t pixels = int64_t{pw} * ph;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return static_cast<int>(std::clamp<int64_t>(pixels / kPixelsPerBand, 1, std::min(cores, 4)));
}

}  // namespace

void DrawingRenderer::DrawStroke(gfx::Canvas& canvas, const Stroke& stroke, double zoom,
                                 bool dark) {
    const auto& pts = stroke.Points();
    if (pts.empty() || !(zoom > 0) || !std::isfinite(zoom)) return;
    cairo_t* cr = canvas.Cairo();
    cairo_new_path(cr);
    // Pieces wholly outside the clip add nothing to the union inside it: a long stroke that
    // only passes through the clip costs what its part there costs.
    double cx0, cy0, cx1, cy1;
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    double gx = 1, gy = 1;  // a device pixel of slack: a clip edge may cut a pixel
    cairo_device_to_user_distance(cr, &gx, &gy);
    cx0 -= std::abs(gx);
    cx1 += std::abs(gx);
    cy0 -= std::abs(gy);
    cy1 += std::abs(gy);
    auto outside = [&](double x0, double y0, double x1, double y1) {
        return x1 < cx0 || x0 > cx1 || y1 < cy0 || y0 > cy1;
    };
    double ux = 1, uy = 0;
    cairo_user_to_device_distance(cr, &ux, &uy);
    double pixelsPerUnit = std::hypot(ux, uy);
    auto at = [&](size_t i) {
        return Circle{pts[i].x * zoom, pts[i].y * zoom, std::max(0.0f, pts[i].size) * zoom / 2};
    };
    // A circle at every point, the bands between (a band meets the next along a different line
    // wherever the stroke turns or its width changes: the circle fills the wedge between). Where
    // the cap of a circle facing a neighbour lies wholly inside the band to it (the points are
    // at least about a radius apart), that cap is cut off the circle: the band draws it.
    Circle prev{}, cur = at(0);
    std::optional<Tangents> before;
    for (size_t i = 0; i < pts.size(); ++i) {
        Circle next = i + 1 < pts.size() ? at(i + 1) : cur;
        std::optional<Tangents> after;
        if (i + 1 < pts.size()) after = OuterTangents(cur, next);
        if (cur.r > 0 && !outside(cur.x - cur.r, cur.y - cur.r, cur.x + cur.r, cur.y + cur.r)) {
            HalfPlane cuts[2];
            int count = 0;
            if (before) {
                // The band from prev ends at this circle's chord at r·c along u (prev → cur); its
                // cap behind the chord reaches r back, prev's chord lies d − r_prev·c back.
                double d = std::hypot(cur.x - prev.x, cur.y - prev.y);
                double ux = (cur.x - prev.x) / d, uy = (cur.y - prev.y) / d,
                       c = (prev.r - cur.r) / d;
                if (d - prev.r * c >= cur.r) cuts[count++] = {-ux, -uy, -cur.r * c};
            }
            if (after) {
                double d = std::hypot(next.x - cur.x, next.y - cur.y);
                double ux = (next.x - cur.x) / d, uy = (next.y - cur.y) / d,
                       c = (cur.r - next.r) / d;
                if (cur.r <= d + next.r * c) cuts[count++] = {ux, uy, cur.r * c};
            }
            AddCircle(cr, cur, pixelsPerUnit, cuts, count);
        }
        if (before && !outside(std::min(prev.x - prev.r, cur.x - cur.r),
                               std::min(prev.y - prev.r, cur.y - cur.r),
                               std::max(prev.x + prev.r, cur.x + cur.r),
                               std::max(prev.y + prev.r, cur.y + cur.r))) {
            AddBand(cr, prev, cur, *before);
        }
        before = after;
        prev = cur;
        cur = next;
    }
    gfx::Color color = stroke.GetInk().Color();
    SetColor(cr, dark ? DarkAppearance(color) : color);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
}

void DrawingRenderer::Draw(gfx::Canvas& canvas, const Drawing& drawing, double zoom,
                           const std::optional<gfx::Rect>& area, bool dark) {
    for (const Stroke& s : drawing.Strokes()) {
        if (area) {
            const gfx::Rect& b = s.Bounds();
            if (b.MinX() > area->MaxX() || b.MaxX() < area->MinX() || b.MinY() > area->MaxY() ||
                b.MaxY() < area->MinY()) {
                continue;
            }
        }
        DrawStroke(canvas, s, zoom, dark);
    }
}

std::shared_ptr<gfx::Bitmap> DrawingRenderer::BitmapOf(const Drawing& drawing,
                                                       const gfx::Rect& rect, double scale) {
    double w = std::abs(rect.Width()), h = std::abs(rect.Height());
    double x = std::min(rect.MinX(), rect.MaxX()), y = std::min(rect.MinY(), rect.MaxY());
    if (!std::isfinite(w) || !std::isfinite(h) || !std::isfinite(x) || !std::isfinite(y) ||
        !(scale > 0) || !std::isfinite(scale)) {
        return std::make_shared<gfx::Bitmap>(0, 0, 1.0);
    }
    int pw = PixelsFor(w, scale), ph = PixelsFor(h, scale);
    if (pw > kMaxImageSide || ph > kMaxImageSide) {
        double fitted = scale * std::min(kMaxImageSide / (w * scale), kMaxImageSide / (h * scale));
        core::Log::Warning("drawing image of " + std::to_string(pw) + " x " + std::to_string(ph) +
                           " pixels is too large; rendered at scale " + std::to_string(fitted) +
                           " instead of " + std::to_string(scale));
        scale = fitted;
        pw = std::min(kMaxImageSide, PixelsFor(w, scale));
        ph = std::min(kMaxImageSide, PixelsFor(h, scale));
    }
    auto bitmap = std::make_shared<gfx::Bitmap>(pw, ph, scale);
    if (!bitmap->IsValid()) return bitmap;
    DrawPixels(*bitmap, 0, 0, pw, ph, [&](gfx::Canvas& canvas, int row0, int row1) {
        canvas.Translate(-x, -y);
        if (row0 == 0 && row1 == ph) {
            Draw(canvas, drawing, 1.0, gfx::Rect{x, y, w, h}, false);
            return;
        }
        // The rows in drawing units, a pixel wider each way: a stroke whose ink only touches
        // the edge pixel is still drawn.
        const double top = y + (row0 - 1) / scale, bottom = y + (row1 + 1) / scale;
        Draw(canvas, drawing, 1.0, gfx::Rect{x, top, w, bottom - top}, false);
    });
    return bitmap;
}

void DrawingRenderer::DrawPixels(gfx::Bitmap& bitmap, int left, int top, int right, int bottom,
                                 const std::function<void(gfx::Canvas&, int, int)>& draw) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, bitmap.PixelWidth());
    bottom = std::min(bottom, bitmap.PixelHeight());
    if (left >= right || top >= bottom || !bitmap.IsValid()) return;
    const bool whole =
        left == 0 && top == 0 && right == bitmap.PixelWidth() && bottom == bitmap.PixelHeight();
    // Clips `cr` (device pixels, no transform yet) to the pixels asked for, whose rows in its
    // surface begin at `origin`, and sets the bitmap's scale.
    auto setUp = [&](cairo_t* cr, int origin) {
        cairo_translate(cr, 0, -origin);
        if (!whole) {
            cairo_rectangle(cr, left, top, right - left, bottom - top);
            cairo_clip(cr);
        }
        cairo_scale(cr, bitmap.Scale(), bitmap.Scale());
    };
    // On `target`, a surface whose first row is the bitmap's row `origin`: clears the pixels
    // asked for and has `draw` draw its rows [from, to) there.
    auto drawOn = [&](cairo_surface_t* target, int origin, int from, int to) {
        cairo_t* cr = cairo_create(target);
        setUp(cr, origin);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        {
            gfx::Canvas canvas(cr, bitmap.Scale());
            draw(canvas, from, to);
        }
        cairo_destroy(cr);
    };
    const int bands = BandsFor(right - left, bottom - top);
    if (bands <= 1) {
        drawOn(bitmap.Surface(), 0, top, bottom);
        return;
    }
    // Each band is drawn straight into the bitmap's rows, on a surface of its own over them (the
    // threads share no Cairo state). Cairo's fast antialiasing shades the rows next to a cut (a
    // surface's edge, a clip) a sample differently from the same rows drawn whole, so the rows
    // around each seam are then drawn again, on a strip twice as tall, and copied in.
    constexpr int kSeam = 8;
    cairo_surface_t* surface = bitmap.Surface();
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    auto drawBand = [&](int row0, int row1) {
        cairo_surface_t* band =
            cairo_image_surface_create_for_data(data + static_cast<size_t>(row0) * stride, format,
                                                bitmap.PixelWidth(), row1 - row0, stride);
        drawOn(band, row0, row0, row1);
        cairo_surface_destroy(band);
    };
    auto rowOf = [&](int b) { return top + static_cast<int>(int64_t{bottom - top} * b / bands); };
    std::vector<std::thread> threads;
    for (int b = 1; b < bands; ++b) threads.emplace_back(drawBand, rowOf(b), rowOf(b + 1));
    drawBand(top, rowOf(1));
    for (auto& t : threads) t.join();
    for (int b = 1; b < bands; ++b) {
        const int seam = rowOf(b);
        const int from = std::max(top, seam - 2 * kSeam), to = std::min(bottom, seam + 2 * kSeam);
        gfx::Bitmap strip(bitmap.PixelWidth(), to - from, bitmap.Scale());
        if (!strip.IsValid()) continue;
        drawOn(strip.Surface(), from, from, to);
        cairo_surface_flush(strip.Surface());
        const unsigned char* src = cairo_image_surface_get_data(strip.Surface());
        const int srcStride = cairo_image_surface_get_stride(strip.Surface());
        for (int r = std::max(top, seam - kSeam); r < std::min(bottom, seam + kSeam); ++r) {
            std::memcpy(
                data + static_cast<size_t>(r) * stride + static_cast<size_t>(left) * 4,
                src + static_cast<size_t>(r - from) * srcStride + static_cast<size_t>(left) * 4,
                static_cast<size_t>(right - left) * 4);
        }
    }
    cairo_surface_mark_dirty(surface);
}

std::shared_ptr<gfx::Image> DrawingRenderer::ImageOf(const Drawing& drawing, const gfx::Rect& rect,
                                                     double scale) {
    return gfx::Image::FromBitmap(BitmapOf(drawing, rect, scale));
}

std::shared_ptr<gfx::Image> DrawingRenderer::ImageOf(const Drawing& drawing, double scale) {
    auto bounds = drawing.Bounds();
    if (!bounds) return EmptyImage();
    return ImageOf(drawing, *bounds, scale);
}

std::shared_ptr<gfx::Image> DrawingRenderer::EmptyImage() {
    return gfx::Image::FromBitmap(std::make_shared<gfx::Bitmap>(0, 0, 1.0));
}

gfx::Color DrawingRenderer::DarkAppearance(const gfx::Color& c) {
    double mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    double l = (mx + mn) / 2;
    double d = mx - mn;
    if (d <= 0) return gfx::Color{1 - l, 1 - l, 1 - l, c.a};
    double s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    double h;
    if (mx == c.r) {
        h = (c.g - c.b) / d + (c.g < c.b ? 6 : 0);
    } else if (mx == c.g) {
        h = (c.b - c.r) / d + 2;
    } else {
        h = (c.r - c.g) / d + 4;
    }
    h /= 6;
    double nl = 1 - l;
    double q = nl < 0.5 ? nl * (1 + s) : nl + s - nl * s;
    double p = 2 * nl - q;
    return gfx::Color{HslChannel(p, q, h + 1.0 / 3), HslChannel(p, q, h),
                      HslChannel(p, q, h - 1.0 / 3), c.a};
}

}  // namespace ink

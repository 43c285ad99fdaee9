/*
 * Paints a list of device rectangles either straight onto the caller's canvas or, for a large
 * enough plain image, in horizontal bands. For bands, the rows are first cut into parts of similar
 * area, then the calling thread records the drawing of each part in turn, and last the worker pool
 * plays the recordings into the image's memory. The threads write that memory without locks, which
 * works because no two bands share a row.
 */
#include "platform/render/BandPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/render/Canvas.h"
#include "platform/render/WorkerPool.h"

namespace gfx {

namespace {

// Clips `cr` to whole device pixels, its transform kept.
void ClipToDevice(cairo_t* cr, const std::vector<Rect>& rects) {
    // The rectangles are in device pixels, so the path is built under an identity matrix.
    // cairo_clip narrows the clip already set, so a caller that goes on using the context needs a
    // save and restore around this.
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    for (const Rect& r : rects) cairo_rectangle(cr, r.X(), r.Y(), r.Width(), r.Height());
    cairo_clip(cr);
    cairo_set_matrix(cr, &m);
}

struct Band {
    int top = 0, bottom = 0;
    std::vector<Rect> rects;
    Rect bounds;
    cairo_surface_t* recording = nullptr;
};

// Rows cut so that each band holds about as many of the pixels to draw.
std::vector<Band> CutBands(const std::vector<Rect>& rects, int count) {
    double top = 1e300, bottom = -1e300, area = 0;
    for (const Rect& r : rects) {
        top = std::min(top, r.MinY());
        bottom = std::max(bottom, r.MaxY());
        area += r.Width() * r.Height();
    }
    std::vector<Band> bands;
    auto widthAt = [&](int y) {
        double w = 0;
        for (const Rect& r : rects)
            if (r.MinY() <= y && y < r.MaxY()) w += r.Width();
        return w;
    };
    int first = static_cast<int>(top), last = static_cast<int>(bottom);
    double done = 0;
    int from = first;
    for (int y = first; y < last; ++y) {
        done += widthAt(y);
        // Band n ends at the first row where the running area reaches n shares of the total. One
        // rectangle 100 wide and 8 rows high with a count of 4 has a share of 200, so a cut falls
        // after every second row. The last row closes a band whatever its share.
        bool cut = done >= area * static_cast<double>(bands.size() + 1) / count;
        if (!cut && y + 1 < last) continue;
        Band band;
        band.top = from;
        band.bottom = y + 1;
        for (const Rect& r : rects) {
            double y0 = std::max<double>(r.MinY(), from), y1 = std::min<double>(r.MaxY(), y + 1);
            if (y1 > y0) band.rects.push_back({r.X(), y0, r.Width(), y1 - y0});
        }
        // A very wide row can reach two shares at once. If the next row lies in a gap between
        // rectangles, it is then cut alone and holds nothing, so no band is made of it.
        if (!band.rects.empty()) {
            band.bounds = band.rects.front();
            for (const Rect& r : band.rects) band.bounds = band.bounds.Union(r);
            bands.push_back(std::move(band));
        }
        from = y + 1;
    }
    return bands;
}

}  // namespace

void BandPainter::Paint(Canvas& canvas, const std::vector<Rect>& deviceRects, const Draw& draw) {
    cairo_t* cr = canvas.Cairo();
    cairo_surface_t* target = cairo_get_target(cr);
    bool image = cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE;
    // Only the pixels the image has, on whole pixels.
    std::vector<Rect> rects;
    double area = 0;
    for (const Rect& r : deviceRects) {
        // Rounded outwards: an x range of 10.2 to 20.5 becomes 10 to 21.
        Rect whole{std::floor(r.MinX()), std::floor(r.MinY()), 0, 0};
        whole.size = {std::ceil(r.MaxX()) - whole.X(), std::ceil(r.MaxY()) - whole.Y()};
        if (image) {
            whole = whole.Intersection({0, 0, double(cairo_image_surface_get_width(target)),
                                        double(cairo_image_surface_get_height(target))});
        }
        if (whole.IsEmpty()) continue;
        rects.push_back(whole);
        area += whole.Width() * whole.Height();
    }
    if (rects.empty()) return;
    double offsetX = 0, offsetY = 0;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    cairo_format_t format = image ? cairo_image_surface_get_format(target) : CAIRO_FORMAT_INVALID;
    // As many bands as the area calls for, whatever the number of threads: the picture is the
    // same on any machine.
    int count = static_cast<int>(std::min<double>(kMaxBands, std::floor(area / kBandPixels)));
    // An area of 400 by 800 pixels gives 3 bands; anything below two bands' worth is drawn
    // directly. So is a target with a device offset, since the surfaces made over its raw pixels
    // would not carry the offset.
    bool direct = count <= 1 || canvas.IsBand() || !image || cairo_get_group_target(cr) != target ||
                  offsetX != 0 || offsetY != 0 ||
                  (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24);
    if (direct) {
        cairo_save(cr);
        ClipToDevice(cr, rects);
        draw(canvas, rects);
        cairo_restore(cr);
        return;
    }

    std::vector<Band> bands = CutBands(rects, count);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    for (Band& band : bands) {
        cairo_rectangle_t extents{band.bounds.X(), band.bounds.Y(), band.bounds.Width(),
                                  band.bounds.Height()};
        band.recording =
            cairo_recording_surface_create(cairo_surface_get_content(target), &extents);
        cairo_t* recorder = cairo_create(band.recording);
        cairo_set_antialias(recorder, cairo_get_antialias(cr));
        ClipToDevice(recorder, band.rects);
        cairo_set_matrix(recorder, &matrix);
        {
            Canvas bandCanvas(recorder, canvas.DeviceScale());
            // Set before drawing: a nested Paint then draws directly, and image sources become
            // raster-source patterns, which hand out their surface when a drawing reads them.
            bandCanvas.band_ = true;
            draw(bandCanvas, band.rects);
        }
        cairo_destroy(recorder);
    }

    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    int width = cairo_image_surface_get_width(target);
    int height = cairo_image_surface_get_height(target);
    int stride = cairo_image_surface_get_stride(target);
    // The lambda holds the bands and locals by reference and the recordings are destroyed below,
    // so Run must not return before the last band is done.
    WorkerPool::Shared().Run(static_cast<int>(bands.size()), [&](int i) {
        const Band& band = bands[static_cast<size_t>(i)];
        // The image's pixels as a surface of the band's own (no Cairo object is shared), at the
        // same place: every sample falls where it falls drawing straight into the image.
        cairo_surface_t* pixels =
            cairo_image_surface_create_for_data(data, format, width, height, stride);
        cairo_t* c = cairo_create(pixels);
        ClipToDevice(c, band.rects);
        // A recording painted as the source of a box clip is played straight onto the pixels.
        cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(c, band.recording, 0, 0);
        cairo_paint(c);
        cairo_destroy(c);
        cairo_surface_finish(pixels);
        cairo_surface_destroy(pixels);
    });
    // The threads wrote through surfaces of their own, so the target has to be told which of its
    // pixels changed.
    for (Band& band : bands) {
        cairo_surface_destroy(band.recording);
        cairo_surface_mark_dirty_rectangle(
            target, static_cast<int>(band.bounds.X()), static_cast<int>(band.bounds.Y()),
            static_cast<int>(band.bounds.Width()), static_cast<int>(band.bounds.Height()));
    }
}

}  // namespace gfx

#pragma once

// Frames compared pixel by pixel: a frame as a host draws it against the same moment drawn from
// scratch.

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/host/HeadlessHost.h"
#include "platform/render/BandPainter.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Canvas.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"

namespace frametest {

struct Difference {
    int worst = 0;         // largest difference of one channel (premultiplied bytes)
    int over1 = 0;         // pixels with a channel off by more than one unit
    int atX = 0, atY = 0;  // where the worst is
};

inline Difference Compare(const gfx::Bitmap& a, const gfx::Bitmap& b) {
    cairo_surface_flush(a.Surface());
    cairo_surface_flush(b.Surface());
    const unsigned char* pa = cairo_image_surface_get_data(a.Surface());
    const unsigned char* pb = cairo_image_surface_get_data(b.Surface());
    int stride = cairo_image_surface_get_stride(a.Surface());
    Difference diff;
    for (int y = 0; y < a.PixelHeight(); ++y) {
        for (int x = 0; x < a.PixelWidth(); ++x) {
            int d = 0;
            for (int c = 0; c < 4; ++c)
                d = std::max(d, std::abs(pa[y * stride + x * 4 + c] - pb[y * stride + x * 4 + c]));
            if (d > 1) ++diff.over1;
            if (d > diff.worst) diff = {d, diff.over1, x, y};
        }
    }
    return diff;
}

// The whole window drawn from scratch for the moment shown (presented values): no bitmap of the
// layer cache, on the window's background. In one go, or (`bands`) in bands on the worker pool
// as a frame is.
inline std::unique_ptr<gfx::Bitmap> FromScratch(host::HeadlessHost& h, bool bands = false) {
    ui::Window& w = h.GetWindow();
    w.LayoutIfNeeded();
    int pw = static_cast<int>(std::lround(w.Bounds().Width() * h.Options().scale));
    int ph = static_cast<int>(std::lround(w.Bounds().Height() * h.Options().scale));
    auto bitmap = std::make_unique<gfx::Bitmap>(pw, ph, h.Options().scale);
    gfx::Canvas canvas(*bitmap);
    auto draw = [&](gfx::Canvas& c, const std::vector<gfx::Rect>* rects) {
        c.FillRect(w.Bounds(), w.BackgroundColor()->Resolved(w.Traits().style).WithAlpha(1));
        ui::Layer::RenderOptions options;
        options.deviceRegion = rects;
        w.GetLayer().Render(c, options);
    };
    if (bands) {
        gfx::BandPainter::Paint(canvas, {{0, 0, double(pw), double(ph)}},
                                [&](gfx::Canvas& c, const auto& rects) { draw(c, &rects); });
    } else {
        draw(canvas, nullptr);
    }
    cairo_surface_flush(bitmap->Surface());
    return bitmap;
}

}  // namespace frametest

#include "platform/render/ShadowCache.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace gfx {

namespace {

// Box widths whose three passes approximate a Gaussian of the given sigma.
void BoxSizes(double sigma, int sizes[3]) {
    double wIdeal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int wl = static_cast<int>(std::floor(wIdeal));
    if (wl % 2 == 0) --wl;
    int wu = wl + 2;
    double mIdeal = (12 * sigma * sigma - 3 * wl * wl - 12 * wl - 9) / (-4.0 * wl - 4);
    int m = static_cast<int>(std::lround(mIdeal));
    for (int i = 0; i < 3; ++i) sizes[i] = i < m ? wl : wu;
}

// One running-sum box pass along rows (stride 1) or columns (stride = row stride).
void BoxPass(const unsigned char* src, unsigned char* dst, int len, int count, int step,
             int lineStep, int r) {
    if (r <= 0) {
        for (int l = 0; l < count; ++l)
            for (int i = 0; i < len; ++i)
                dst[l * lineStep + i * step] = src[l * lineStep + i * step];
        return;
    }
    const int win = 2 * r + 1;
    for (int l = 0; l < count; ++l) {
        const unsigned char* s = src + static_cast<size_t>(l) * lineStep;
        unsigned char* d = dst + static_cast<size_t>(l) * lineStep;
        int sum = 0;
        // Outside the buffer counts as 0 (the mask has a blank margin).
        for (int i = -r; i <= r; ++i)
            if (i >= 0 && i < len) sum += s[i * step];
        for (int i = 0; i < len; ++i) {
            d[i * step] = static_cast<unsigned char>((sum + win / 2) / win);
            int out = i - r, in = i + r + 1;
            if (out >= 0) sum -= s[out * step];
            if (in < len) sum += s[in * step];
        }
    }
}

void Blur(unsigned char* data, int w, int h, int stride, double sigma) {
    if (sigma < 0.3) return;
    int sizes[3];
    BoxSizes(sigma, sizes);
    std::vector<unsigned char> tmp(static_cast<size_t>(stride) * h);
    for (int k = 0; k < 3; ++k) {
        int r = (sizes[k] - 1) / 2;
        BoxPass(data, tmp.data(), w, h, 1, stride, r);
        BoxPass(tmp.data(), data, h, w, stride, 1, r);
    }
}

// `b` is the path's bounds: the key is relative to them.
std::string KeyFor(const Path& path, const Rect& b, double radius, double density) {
    std::string key;
    key.reserve(path.Elements().size() * 28 + 24);
    auto put = [&key](double v) {
        long q = std::lround(v * 64);
        key.append(reinterpret_cast<const char*>(&q), sizeof q);
    };
    put(radius);
    put(density);
    key.push_back(path.GetFillRule() == Path::FillRule::kEvenOdd ? 'e' : 'n');
    for (const auto& e : path.Elements()) {
        key.push_back(static_cast<char>(e.op));
        int n = e.op == Path::Op::kCurve ? 3 : (e.op == Path::Op::kClose ? 0 : 1);
        for (int i = 0; i < n; ++i) {
            put(e.p[i].x - b.X());
            put(e.p[i].y - b.Y());
        }
    }
    return key;
}

}  // namespace

ShadowCache& ShadowCache::Shared() {
    static ShadowCache cache;
    return cache;
}

ShadowCache::~ShadowCache() {
    Clear();
    if (uncached_) cairo_surface_destroy(uncached_);
}

cairo_surface_t* ShadowCache::Render(const Path& path, const Rect& b, double radius, double density,
                                     Point* origin) {
    double sigma = std::max(0.0, radius) * density;
    int margin = static_cast<int>(std::ceil(sigma * 3)) + 2;
    // Pixel grid aligned to the path's bounds origin, so the mask is reusable at any position
    // (positions are whole points in practice; sub-pixel shifts are smoothed by the blur).
    int w = static_cast<int>(std::ceil(b.Width() * density)) + 2 * margin;
    int h = static_cast<int>(std::ceil(b.Height() * density)) + 2 * margin;
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_translate(cr, margin, margin);
    cairo_scale(cr, density, density);
    cairo_translate(cr, -b.X(), -b.Y());
    path.Replay(cr);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    Blur(cairo_image_surface_get_data(s), w, h, cairo_image_surface_get_stride(s), sigma);
    cairo_surface_mark_dirty(s);
    cairo_surface_set_device_scale(s, density, density);
    *origin = {-margin / density, -margin / density};
    return s;
}

const ShadowCache::Mask* ShadowCache::Get(const Path& path, double radius, double density) {
    if (path.IsEmpty()) return nullptr;
    Rect b = path.Bounds();
    if (!enabled_) {
        if (uncached_) cairo_surface_destroy(uncached_);
        Point o;
        uncached_ = Render(path, b, radius, density, &o);
        if (!uncached_) return nullptr;
        scratch_ = {uncached_, {b.X() + o.x, b.Y() + o.y}};
        return &scratch_;
    }
    std::string key = KeyFor(path, b, radius, density);
    auto it = map_.find(key);
    if (it == map_.end()) {
        Point o;
        cairo_surface_t* s = Render(path, b, radius, density, &o);
        if (!s) return nullptr;
        lru_.push_front(key);
        it = map_.emplace(std::move(key), Entry{s, o, lru_.begin()}).first;
        Evict();
    } else {
        lru_.splice(lru_.begin(), lru_, it->second.lru);
    }
    scratch_ = {it->second.surface, {b.X() + it->second.origin.x, b.Y() + it->second.origin.y}};
    return &scratch_;
}

void ShadowCache::Evict() {
    while (map_.size() > capacity_ && !lru_.empty()) {
        auto it = map_.find(lru_.back());
        cairo_surface_destroy(it->second.surface);
        map_.erase(it);
        lru_.pop_back();
    }
}

void ShadowCache::SetCapacity(size_t entries) {
    capacity_ = std::max<size_t>(1, entries);
    Evict();
}

void ShadowCache::Clear() {
    for (auto& [k, e] : map_) cairo_surface_destroy(e.surface);
    map_.clear();
    lru_.clear();
}

void ShadowCache::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) Clear();
}

}  // namespace gfx

#include "platform/render/ShadowCache.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/render/PixelMemory.h"

namespace gfx {

namespace {

// From this size on a mask has a mapping of its own (a quarter of a huge page wasted at most
// four times over; a few such shadows are on screen at a time).
constexpr size_t kOwnMappingBytes = PixelMemory::kHugePage / 4;

// The least blur, in pixels, made on a coarser grid than the mask's.
constexpr double kCoarseSigma = 10;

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

// Rounded averages of a window's sum: sum / win, halves up, for every sum a window can hold.
std::vector<unsigned char> Averages(int win) {
    std::vector<unsigned char> avg(static_cast<size_t>(255) * win + 1);
    for (size_t sum = 0; sum < avg.size(); ++sum)
        avg[sum] = static_cast<unsigned char>((sum + win / 2) / win);
    return avg;
}

// One running-sum box pass along a row, from `s` into `d`. Outside the row counts as 0 (the mask
// has a blank margin). A shadow under a large shape is mostly all clear or all opaque: only the
// band along its edges is summed, the rest is set.
void BoxPassRow(const unsigned char* s, unsigned char* d, int w, int r, const unsigned char* avg) {
    const int win = 2 * r + 1;
    int sum = 0;
    for (int i = 0; i <= r && i < w; ++i) sum += s[i];
    for (int i = 0; i < w;) {
        if (sum == 0 || sum == 255 * win) {
            // The window is all clear or all opaque: so is the output until a pixel of another
            // value enters it.
            unsigned char v = sum ? 255 : 0;
            int end = i + r + 1;
            while (end < w && s[end] == v) ++end;
            int last = v == 0 && end == w ? w - 1 : end - r - 1;
            std::memset(d + i, v, last - i + 1);
            i = last + 1;
            sum = 0;
            for (int k = std::max(0, i - r); k <= i + r && k < w; ++k) sum += s[k];
            if (i >= w) break;
        }
        d[i] = avg[sum];
        int out = i - r, in = i + r + 1;
        if (out >= 0) sum -= s[out];
        if (in < w) sum += s[in];
        ++i;
    }
}

// The pass along every row, in place: each row is read from a copy of it. A row equal to the one
// above before the pass (the blank margin, a shape's straight sides: most rows of a tall panel's
// mask) gives the same output, which is copied.
void BoxPassRows(unsigned char* data, int w, int h, int stride, int r, const unsigned char* avg,
                 std::vector<unsigned char>& line, std::vector<unsigned char>& above) {
    line.resize(w);
    above.resize(w);
    for (int y = 0; y < h; ++y) {
        unsigned char* row = data + static_cast<size_t>(y) * stride;
        if (y > 0 && std::memcmp(row, above.data(), w) == 0) {
            std::memcpy(row, row - stride, w);
            continue;
        }
        std::memcpy(line.data(), row, w);
        BoxPassRow(line.data(), row, w, r, avg);
        line.swap(above);
    }
}

// The same pass down the columns, in place, made row by row with one running sum per column, so
// memory is read in order (a column at a time strides through a cache line per pixel). The input
// rows still to leave the window are kept in a ring of r + 1 rows.
void BoxPassColumns(unsigned char* data, int w, int h, int stride, int r, const unsigned char* avg,
                    std::vector<int>& sums, std::vector<unsigned char>& ring) {
    sums.assign(w, 0);
    ring.resize(static_cast<size_t>(r + 1) * w);
    int* sum = sums.data();
    auto row = [&](int k) { return data + static_cast<size_t>(k) * stride; };
    auto kept = [&](int k) { return ring.data() + static_cast<size_t>(k % (r + 1)) * w; };
    for (int i = 0; i <= r && i < h; ++i) {
        const unsigned char* s = row(i);
        for (int x = 0; x < w; ++x) sum[x] += s[x];
    }
    for (int y = 0; y < h; ++y) {
        unsigned char* d = row(y);
        std::memcpy(kept(y), d, w);
        for (int x = 0; x < w; ++x) d[x] = avg[sum[x]];
        auto leaving = [&] { return y - r >= 0 ? kept(y - r) : nullptr; };
        auto entering = [&] { return y + r + 1 < h ? row(y + r + 1) : nullptr; };
        // While the row entering equals the row leaving (the straight sides of a shape) the sums
        // stay, and so does the output.
        while (leaving() && entering() && y + 1 < h && std::memcmp(leaving(), entering(), w) == 0) {
            ++y;
            std::memcpy(kept(y), row(y), w);
            std::memcpy(row(y), row(y - 1), w);
        }
        if (const unsigned char* out = leaving())
            for (int x = 0; x < w; ++x) sum[x] -= out[x];
        if (const unsigned char* in = entering())
            for (int x = 0; x < w; ++x) sum[x] += in[x];
    }
}

// Three box passes each way, in place: a Gaussian of about `sigma`.
void Blur(unsigned char* data, int w, int h, int stride, double sigma) {
    if (sigma < 0.3) return;
    int sizes[3];
    BoxSizes(sigma, sizes);
    thread_local std::vector<unsigned char> line, above, ring;
    thread_local std::vector<int> sums;
    for (int k = 0; k < 3; ++k) {
        int r = (sizes[k] - 1) / 2;
        if (r <= 0) continue;
        std::vector<unsigned char> avg = Averages(2 * r + 1);
        BoxPassRows(data, w, h, stride, r, avg.data(), line, above);
        BoxPassColumns(data, w, h, stride, r, avg.data(), sums, ring);
    }
}

// `low` (lw × lh) enlarged `k` times onto `data` (w × h) by bilinear interpolation, low pixel i
// covering pixels k·i to k·i + k − 1. Written here rather than painted scaled through Cairo:
// pixman has no fast path for a bilinear 8-bit mask, and took three times the instructions.
void Enlarge(const unsigned char* low, int lw, int lh, int lstride, int k, unsigned char* data,
             int w, int h, int stride) {
    struct Tap {
        int i0, i1, f;  // f in 256ths of i1
    };
    auto taps = [k](int n, int count) {
        std::vector<Tap> t(n);
        for (int x = 0; x < n; ++x) {
            double u = (x + 0.5) / k - 0.5;
            int i0 = static_cast<int>(std::floor(u));
            int f = static_cast<int>(std::lround((u - i0) * 256));
            t[x] = {std::clamp(i0, 0, count - 1), std::clamp(i0 + 1, 0, count - 1), f};
        }
        return t;
    };
    std::vector<Tap> across = taps(w, lw), down = taps(h, lh);
    // Two low rows enlarged across, in 256ths, kept while the rows below use them.
    std::vector<unsigned> rows[2] = {std::vector<unsigned>(w), std::vector<unsigned>(w)};
    int rowOf[2] = {-1, -1};
    auto across256 = [&](int j) -> const unsigned* {
        int slot = rowOf[0] == j ? 0 : rowOf[1] == j ? 1 : -1;
        if (slot < 0) {
            slot = rowOf[0] == -1 || (rowOf[1] != -1 && rowOf[0] < rowOf[1]) ? 0 : 1;
            const unsigned char* s = low + static_cast<size_t>(j) * lstride;
            for (int x = 0; x < w; ++x) {
                const Tap& t = across[x];
                rows[slot][x] = s[t.i0] * (256 - t.f) + s[t.i1] * t.f;
            }
            rowOf[slot] = j;
        }
        return rows[slot].data();
    };
    // A row between two equal low rows is that row enlarged across, whatever its fraction: where
    // the row above was one too, of a low row alike (the blank margin, the straight sides), it
    // is copied.
    const unsigned char* flatAbove = nullptr;
    for (int y = 0; y < h; ++y) {
        const Tap& t = down[y];
        const unsigned char* low0 = low + static_cast<size_t>(t.i0) * lstride;
        const unsigned char* low1 = low + static_cast<size_t>(t.i1) * lstride;
        bool flat = t.i0 == t.i1 || std::memcmp(low0, low1, lw) == 0;
        unsigned char* d = data + static_cast<size_t>(y) * stride;
        if (flat && flatAbove && std::memcmp(flatAbove, low0, lw) == 0) {
            std::memcpy(d, d - stride, w);
            continue;
        }
        flatAbove = flat ? low0 : nullptr;
        const unsigned* a = across256(t.i0);
        const unsigned* b = across256(t.i1);
        for (int x = 0; x < w; ++x)
            d[x] = static_cast<unsigned char>((a[x] * (256 - t.f) + b[x] * t.f + 32768) >> 16);
    }
}

// The largest rectangle of whole 8 × 8 blocks in which the mask is fully opaque, in mask pixels:
// a shadow under a large shape is solid inside, and there it can be filled instead of blended
// through the mask. Empty for a mask too small to gain from it.
Rect SolidBox(const unsigned char* data, int w, int h, int stride) {
    constexpr int kBlock = 8;
    const int bw = w / kBlock, bh = h / kBlock;
    if (bw < 8 || bh < 8) return {};
    std::vector<int> heights(bw + 1, 0);  // one more, always 0, closes every run
    std::vector<int> stack;
    int bestArea = 0, bestX = 0, bestY = 0, bestW = 0, bestH = 0;
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            bool solid = true;
            for (int row = 0; row < kBlock && solid; ++row) {
                uint64_t bytes;
                std::memcpy(&bytes,
                            data + static_cast<size_t>(by * kBlock + row) * stride + bx * kBlock,
                            8);
                solid = bytes == ~uint64_t{0};
            }
            heights[bx] = solid ? heights[bx] + 1 : 0;
        }
        // The largest rectangle under this row's histogram of solid column heights.
        stack.clear();
        for (int bx = 0; bx <= bw; ++bx) {
            while (!stack.empty() && heights[stack.back()] >= heights[bx]) {
                int height = heights[stack.back()];
                stack.pop_back();
                int left = stack.empty() ? 0 : stack.back() + 1;
                if (height * (bx - left) > bestArea) {
                    bestArea = height * (bx - left);
                    bestX = left, bestY = by - height + 1, bestW = bx - left, bestH = height;
                }
            }
            stack.push_back(bx);
        }
    }
    if (bestW < 4 || bestH < 4) return {};
    return {static_cast<double>(bestX * kBlock), static_cast<double>(bestY * kBlock),
            static_cast<double>(bestW * kBlock), static_cast<double>(bestH * kBlock)};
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
                                     Point* origin, Rect* solid) {
    double sigma = std::max(0.0, radius) * density;
    int margin = static_cast<int>(std::ceil(sigma * 3)) + 2;
    // Pixel grid aligned to the path's bounds origin, so the mask is reusable at any position
    // (positions are whole points in practice; sub-pixel shifts are smoothed by the blur).
    int w = static_cast<int>(std::ceil(b.Width() * density)) + 2 * margin;
    int h = static_cast<int>(std::ceil(b.Height() * density)) + 2 * margin;
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return nullptr;
    // A large mask (a popover's, the pad's) is made on huge pages: on fresh small pages its
    // faults took longer than the blur, the first time such a shadow was drawn.
    cairo_surface_t* s = nullptr;
    if (static_cast<size_t>(w) * h >= kOwnMappingBytes)
        s = PixelMemory::NewSurface(CAIRO_FORMAT_A8, w, h);
    if (!s) s = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    // A wide blur leaves nothing finer than a few pixels: it is made on a grid k times coarser
    // (k² times fewer pixels, sigma still ten of them or more) and enlarged.
    const int k = sigma >= 2 * kCoarseSigma ? static_cast<int>(sigma / kCoarseSigma) : 1;
    cairo_surface_t* target = s;
    if (k > 1)
        target = cairo_image_surface_create(CAIRO_FORMAT_A8, (w + k - 1) / k, (h + k - 1) / k);
    cairo_t* cr = cairo_create(target);
    cairo_scale(cr, 1.0 / k, 1.0 / k);
    cairo_translate(cr, margin, margin);
    cairo_scale(cr, density, density);
    cairo_translate(cr, -b.X(), -b.Y());
    path.Replay(cr);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(s);
    if (k > 1) {
        int lw = cairo_image_surface_get_width(target), lh = cairo_image_surface_get_height(target);
        int lstride = cairo_image_surface_get_stride(target);
        unsigned char* low = cairo_image_surface_get_data(target);
        if (low) {
            Blur(low, lw, lh, lstride, sigma / k);
            blurredPixels_ += static_cast<size_t>(lw) * lh;
            Enlarge(low, lw, lh, lstride, k, data, w, h, cairo_image_surface_get_stride(s));
        }
        cairo_surface_destroy(target);
    } else {
        Blur(data, w, h, cairo_image_surface_get_stride(s), sigma);
        blurredPixels_ += static_cast<size_t>(w) * h;
    }
    *solid = SolidBox(data, w, h, cairo_image_surface_get_stride(s));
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
        Rect solid;
        uncached_ = Render(path, b, radius, density, &o, &solid);
        if (!uncached_) return nullptr;
        scratch_ = {uncached_, {b.X() + o.x, b.Y() + o.y}, solid};
        return &scratch_;
    }
    std::string key = KeyFor(path, b, radius, density);
    auto it = map_.find(key);
    if (it == map_.end()) {
        Point o;
        Rect solid;
        cairo_surface_t* s = Render(path, b, radius, density, &o, &solid);
        if (!s) return nullptr;
        lru_.push_front(key);
        it = map_.emplace(std::move(key), Entry{s, o, solid, lru_.begin()}).first;
        Evict();
    } else {
        lru_.splice(lru_.begin(), lru_, it->second.lru);
    }
    scratch_ = {it->second.surface,
                {b.X() + it->second.origin.x, b.Y() + it->second.origin.y},
                it->second.solid};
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

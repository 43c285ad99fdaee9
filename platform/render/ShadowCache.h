#pragma once

#include <list>
#include <string>
#include <unordered_map>

#include "platform/render/Path.h"
#include "platform/render/Point.h"
#include "platform/render/Rect.h"

typedef struct _cairo_surface cairo_surface_t;

namespace gfx {

// Blurred shadow masks, cached by shape (relative to its own bounds), blur radius and pixel
// density, so that a window of identical keys blurs each shape once and later redraws only
// composite. Main thread only.
class ShadowCache {
  public:
    struct Mask {
        cairo_surface_t* surface;  // A8, device scale set so that it maps 1:1 onto points
        Point origin;              // where the mask's top-left goes, in the path's coordinates
        Rect solid;                // in mask pixels: fully opaque there (empty when not worth it)
    };

    static ShadowCache& Shared();

    // The mask for `path` blurred with a Gaussian of sigma ≈ radius (three box passes);
    // nullptr when the path is empty. Valid until the next call.
    const Mask* Get(const Path& path, double radius, double density);

    void SetCapacity(size_t entries);
    void Clear();
    size_t Size() const { return map_.size(); }
    // Pixels the blur went over, all masks so far: a wide blur is made on a coarser grid.
    size_t BlurredPixels() const { return blurredPixels_; }
    // Turns caching off (benchmarks measure the full cost this way).
    void SetEnabled(bool enabled);

    ~ShadowCache();

  private:
    struct Entry {
        cairo_surface_t* surface;
        Point origin;  // relative to the path's bounds origin
        Rect solid;
        std::list<std::string>::iterator lru;
    };
    // `bounds` are the path's (measured once per shadow by the caller).
    cairo_surface_t* Render(const Path& path, const Rect& bounds, double radius, double density,
                            Point* origin, Rect* solid);
    void Evict();

    std::unordered_map<std::string, Entry> map_;
    std::list<std::string> lru_;
    size_t capacity_ = 512;
    bool enabled_ = true;
    Mask scratch_{};
    cairo_surface_t* uncached_ = nullptr;
    size_t blurredPixels_ = 0;
};

}  // namespace gfx

#pragma once

#include <cairo.h>

#include <cstddef>

namespace gfx {

// Memory for pixels that are first touched while a frame is drawn. Fresh memory faults on its
// first touch once per 4 kB page, and on a virtual machine those faults cost more than the
// drawing; memory mapped here is aligned to a 2 MB huge page and offered for huge pages, so it
// faults once per 2 MB. Where the kernel gives no huge pages it is ordinary memory.
class PixelMemory {
  public:
    static constexpr size_t kHugePage = size_t{2} << 20;
    // ARGB32 bitmaps from this size on get a surface of their own from here (gfx::Bitmap).
    static constexpr size_t kOwnSurfaceBytes = 2 * kHugePage;
    // The mappings of surfaces that went are kept for new ones up to this many bytes.
    static constexpr size_t kKeptBytes = size_t{24} << 20;

    // Zeroed memory of `bytes` rounded up to whole huge pages; `*size` gets that size. nullptr
    // when it cannot be mapped.
    static void* Map(size_t bytes, size_t* size);
    static void Unmap(void* data, size_t size);
    // An image surface on memory of its own, cleared: a kept mapping when one fits (touched
    // already: no faults), else one from Map. When the surface goes its mapping is kept.
    // nullptr when it cannot be made. Not `cleared`: a kept mapping's pixels are left as they
    // are, for a surface whose every pixel is drawn before it is read.
    static cairo_surface_t* NewSurface(cairo_format_t format, int width, int height,
                                       bool cleared = true);
    // Touches one more huge page of a kept mapping that a surface of `bytes` would take, mapped
    // first when there is none; true once all of it is touched (or when none can be kept). Run
    // at idle a step at a time, no step holds up a frame for long.
    static bool Prefault(size_t bytes);
    // Faults in every page of zeroed memory from Map, now rather than at its first use.
    static void Touch(void* data, size_t bytes);
    // Gives back the kept mappings.
    static void Trim();

    struct Stats {
        size_t keptBytes = 0;       // kept now, for the next surfaces
        size_t reusedBytes = 0;     // surfaces made on kept mappings, so far
        size_t givenBackBytes = 0;  // mappings of surfaces that went, unmapped (over the bound)
    };
    static Stats GetStats();
};

}  // namespace gfx

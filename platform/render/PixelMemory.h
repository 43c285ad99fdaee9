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

    // Zeroed memory of `bytes` rounded up to whole huge pages; `*size` gets that size. nullptr
    // when it cannot be mapped.
    static void* Map(size_t bytes, size_t* size);
    static void Unmap(void* data, size_t size);
    // An image surface on memory of its own from Map, unmapped when the surface goes; nullptr
    // when it cannot be made.
    static cairo_surface_t* NewSurface(cairo_format_t format, int width, int height);
};

}  // namespace gfx

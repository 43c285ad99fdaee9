#include "platform/render/PixelMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <memory>

namespace gfx {

namespace {

struct Mapping {
    void* at;
    size_t size;
};
const cairo_user_data_key_t kMappingKey{};

void UnmapMapping(void* data) {
    auto* m = static_cast<Mapping*>(data);
    PixelMemory::Unmap(m->at, m->size);
    delete m;
}

}  // namespace

void* PixelMemory::Map(size_t bytes, size_t* size) {
    if (bytes == 0 || bytes > SIZE_MAX - 2 * kHugePage) return nullptr;
    size_t whole = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    // One huge page more than asked, so that an aligned run of `whole` lies inside; the rest
    // on either side is given back.
    void* raw = mmap(nullptr, whole + kHugePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    auto start = reinterpret_cast<uintptr_t>(raw);
    uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) munmap(raw, aligned - start);
    if (start + kHugePage > aligned)
        munmap(reinterpret_cast<void*>(aligned + whole), start + kHugePage - aligned);
    void* at = reinterpret_cast<void*>(aligned);
    madvise(at, whole, MADV_HUGEPAGE);  // only advice: without it the pages are small
    *size = whole;
    return at;
}

void PixelMemory::Unmap(void* data, size_t size) {
    if (data) munmap(data, size);
}

cairo_surface_t* PixelMemory::NewSurface(cairo_format_t format, int width, int height) {
    int stride = cairo_format_stride_for_width(format, width);
    if (width <= 0 || height <= 0 || stride <= 0) return nullptr;
    auto mapping = std::make_unique<Mapping>();
    mapping->at = Map(static_cast<size_t>(stride) * static_cast<size_t>(height), &mapping->size);
    if (!mapping->at) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(mapping->at), format, width, height, stride);
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_set_user_data(surface, &kMappingKey, mapping.get(), UnmapMapping) ==
            CAIRO_STATUS_SUCCESS) {
        mapping.release();  // the surface unmaps it when it goes
        return surface;
    }
    cairo_surface_destroy(surface);
    Unmap(mapping->at, mapping->size);
    return nullptr;
}

}  // namespace gfx

#include "platform/render/PixelMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

namespace gfx {

namespace {

constexpr size_t kPage = 4096;

struct Mapping {
    unsigned char* at;
    size_t size;
    size_t touched;  // beyond this the pages were never touched
    bool clear;      // all zero: never handed out since mapped
};
const cairo_user_data_key_t kMappingKey{};

// The mappings kept for new surfaces (surfaces may go on any thread).
struct Kept {
    std::mutex lock;
    std::vector<Mapping> mappings;
    PixelMemory::Stats stats;
};
Kept& KeptMappings() {
    static Kept* kept = new Kept;  // surfaces may go while the process exits
    return *kept;
}

size_t WholeHugePages(size_t bytes) {
    return (bytes + PixelMemory::kHugePage - 1) / PixelMemory::kHugePage * PixelMemory::kHugePage;
}

// The smallest kept mapping for `whole` bytes that wastes no more than half of it.
std::vector<Mapping>::iterator FindKept(std::vector<Mapping>& mappings, size_t whole) {
    auto best = mappings.end();
    for (auto it = mappings.begin(); it != mappings.end(); ++it)
        if (it->size >= whole && it->size <= 2 * whole &&
            (best == mappings.end() || it->size < best->size))
            best = it;
    return best;
}

// Called when a surface's last reference goes.
void KeepMapping(void* data) {
    std::unique_ptr<Mapping> m(static_cast<Mapping*>(data));
    Kept& kept = KeptMappings();
    {
        std::lock_guard<std::mutex> hold(kept.lock);
        if (kept.stats.keptBytes + m->size <= PixelMemory::kKeptBytes) {
            kept.mappings.push_back({m->at, m->size, m->size, false});
            kept.stats.keptBytes += m->size;
            return;
        }
        kept.stats.givenBackBytes += m->size;
    }
    PixelMemory::Unmap(m->at, m->size);
}

}  // namespace

void* PixelMemory::Map(size_t bytes, size_t* size) {
    if (bytes == 0 || bytes > SIZE_MAX - 2 * kHugePage) return nullptr;
    size_t whole = WholeHugePages(bytes);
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

cairo_surface_t* PixelMemory::NewSurface(cairo_format_t format, int width, int height,
                                         bool cleared) {
    int stride = cairo_format_stride_for_width(format, width);
    if (width <= 0 || height <= 0 || stride <= 0) return nullptr;
    size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
    if (bytes > SIZE_MAX - 2 * kHugePage) return nullptr;
    auto mapping = std::make_unique<Mapping>();
    {
        Kept& kept = KeptMappings();
        std::lock_guard<std::mutex> hold(kept.lock);
        auto it = FindKept(kept.mappings, WholeHugePages(bytes));
        if (it != kept.mappings.end()) {
            *mapping = *it;
            kept.stats.keptBytes -= it->size;
            kept.stats.reusedBytes += it->size;
            *it = kept.mappings.back();
            kept.mappings.pop_back();
        }
    }
    if (mapping->at) {
        if (cleared && !mapping->clear) std::memset(mapping->at, 0, bytes);
    } else {
        mapping->at = static_cast<unsigned char*>(Map(bytes, &mapping->size));
        if (!mapping->at) return nullptr;
    }
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(mapping->at, format, width, height, stride);
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_set_user_data(surface, &kMappingKey, mapping.get(), KeepMapping) ==
            CAIRO_STATUS_SUCCESS) {
        mapping.release();  // kept or unmapped when the surface goes
        return surface;
    }
    cairo_surface_destroy(surface);
    Unmap(mapping->at, mapping->size);
    return nullptr;
}

bool PixelMemory::Prefault(size_t bytes) {
    if (bytes == 0 || bytes > kKeptBytes) return true;
    size_t whole = WholeHugePages(bytes);
    Kept& kept = KeptMappings();
    std::lock_guard<std::mutex> hold(kept.lock);
    auto it = FindKept(kept.mappings, whole);
    if (it == kept.mappings.end()) {
        if (kept.stats.keptBytes + whole > kKeptBytes) return true;
        size_t size = 0;
        auto* at = static_cast<unsigned char*>(Map(whole, &size));
        if (!at) return true;
        kept.mappings.push_back({at, size, 0, true});
        kept.stats.keptBytes += size;
        it = std::prev(kept.mappings.end());
    }
    size_t end = std::min(it->size, it->touched + kHugePage);
    Touch(it->at + it->touched, end - it->touched);
    it->touched = end;
    return end == it->size;
}

void PixelMemory::Touch(void* data, size_t bytes) {
    // One write a page: a huge page faults in at the first, small ones one by one.
    auto* at = static_cast<unsigned char*>(data);
    for (size_t offset = 0; offset < bytes; offset += kPage) at[offset] = 0;
}

void PixelMemory::Trim() {
    Kept& kept = KeptMappings();
    std::lock_guard<std::mutex> hold(kept.lock);
    for (const Mapping& m : kept.mappings) Unmap(m.at, m.size);
    kept.mappings.clear();
    kept.stats.keptBytes = 0;
}

PixelMemory::Stats PixelMemory::GetStats() {
    Kept& kept = KeptMappings();
    std::lock_guard<std::mutex> hold(kept.lock);
    return kept.stats;
}

}  // namespace gfx

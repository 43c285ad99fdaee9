/*
 * Keeps drawn layer bitmaps in a map by layer and scale, beside a list in order of use; the two
 * change together, and each slot holds its place in the list. When the last reference to a dropped
 * surface goes, cairo calls Recycle, which pools the pixel memory for NewSurface to reuse before
 * it asks for more. Cached entries count in bytes_ against the budget, idle blocks in
 * pooledBytes_.
 */
#include "platform/ui/LayerCache.h"

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/render/PixelArena.h"
#include "platform/render/PixelMemory.h"

namespace ui {

LayerCache& LayerCache::Shared() {
    static LayerCache cache;
    return cache;
}

LayerCache::~LayerCache() {
    // Clear comes first: the surfaces it releases can put their blocks in the pool, which FreePool
    // then empties.
    Clear();
    FreePool();
}

namespace {
const cairo_user_data_key_t kBlockKey{};
// Under this a bitmap's memory comes from malloc, whose heap is mostly touched already.
constexpr size_t kArenaMinBytes = size_t{64} << 10;
}  // namespace

// Zeroed memory for a bitmap of `bytes`, and how much was taken: a large one in whole huge
// pages of its own, a middling one from runs of huge pages shared with others (see
// gfx::PixelMemory).
void* LayerCache::NewMemory(size_t bytes, size_t* taken) {
    if (bytes > gfx::PixelArena::kRunBytes) return gfx::PixelMemory::Map(bytes, taken);
    *taken = bytes;
    // A 128 by 128 bitmap takes 512 * 128 = 65536 bytes and just reaches the arena; 127 by 127
    // takes 64516 and comes from calloc.
    if (bytes >= kArenaMinBytes) return arena_.Take(bytes);
    return std::calloc(bytes, 1);
}

// The size alone tells which allocator the memory came from, so `taken` must be the figure
// NewMemory reported.
void LayerCache::FreeMemory(void* data, size_t taken) {
    if (taken > gfx::PixelArena::kRunBytes)
        gfx::PixelMemory::Unmap(data, taken);
    else if (taken >= kArenaMinBytes)
        arena_.Give(data, taken);
    else
        std::free(data);
}

cairo_surface_t* LayerCache::NewSurface(int width, int height) {
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    if (width <= 0 || height <= 0 || stride <= 0) return nullptr;
    size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
    // The smallest pooled block that fits without wasting more than half of it.
    auto best = pool_.end();
    for (auto it = pool_.begin(); it != pool_.end(); ++it) {
        // For 300 by 200 pixels, 1200 * 200 = 240000 bytes, so blocks of 240000 to 480000 bytes
        // qualify.
        if (it->bytes >= bytes && it->bytes <= bytes * 2 &&
            (best == pool_.end() || it->bytes < best->bytes))
            best = it;
    }
    Block* block = nullptr;
    if (best != pool_.end()) {
        block = new Block(*best);
        pooledBytes_ -= best->bytes;
        *best = pool_.back();
        pool_.pop_back();
        // A pooled block still holds old pixels. Only the part this surface covers is cleared,
        // while block->bytes keeps the full size for freeing and accounting.
        std::memset(block->data, 0, bytes);
    } else {
        size_t taken = 0;
        auto* data = static_cast<unsigned char*>(NewMemory(bytes, &taken));
        if (!data) return nullptr;
        block = new Block{data, taken};
    }
    cairo_surface_t* surface = cairo_image_surface_create_for_data(block->data, CAIRO_FORMAT_ARGB32,
                                                                   width, height, stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &kBlockKey, block, &LayerCache::Recycle) !=
            CAIRO_STATUS_SUCCESS) {
        // Recycle was not attached, so the block is still owned here; the surface goes first
        // because it points into that memory.
        cairo_surface_destroy(surface);
        FreeMemory(block->data, block->bytes);
        delete block;
        return nullptr;
    }
    return surface;
}

// Called when a pooled surface's last reference goes.
void LayerCache::Recycle(void* pointer) {
    auto* block = static_cast<Block*>(pointer);
    LayerCache& cache = Shared();
    // With 20 MB pooled, a 5 MB block would pass the 24 MB limit and is freed instead.
    if (cache.pooledBytes_ + block->bytes <= kPoolBytes) {
        cache.pool_.push_back(*block);
        cache.pooledBytes_ += block->bytes;
    } else {
        cache.FreeMemory(block->data, block->bytes);
    }
    delete block;
}

void LayerCache::Prefault() {
    // The test also keeps the unsigned subtraction from wrapping.
    if (arena_.MappedBytes() < kPoolBytes) arena_.Prefault(kPoolBytes - arena_.MappedBytes());
}

void LayerCache::KeepSpare() {
    if (enabled_) arena_.KeepSpare();
}

void LayerCache::FreePool() {
    for (Block& b : pool_) FreeMemory(b.data, b.bytes);
    pool_.clear();
    pooledBytes_ = 0;
}

LayerCache::Entry* LayerCache::Find(const Layer* layer, double scale) {
    auto it = map_.find({layer, scale});
    if (it == map_.end()) return nullptr;
    // Splicing moves the node without invalidating iterators, so the slot's lru stays good.
    lru_.splice(lru_.begin(), lru_, it->second.lru);
    return &it->second.entry;
}

const LayerCache::Entry* LayerCache::Peek(const Layer* layer, double scale) const {
    auto it = map_.find({layer, scale});
    return it == map_.end() ? nullptr : &it->second.entry;
}

LayerCache::Entry* LayerCache::Put(const Layer* layer, double scale, Entry entry) {
    Key key{layer, scale};
    // The old entry goes even when the new one is then refused, so a stale bitmap is not left
    // behind.
    if (auto it = map_.find(key); it != map_.end()) Erase(it);
    if (!enabled_ || entry.bytes > budget_ || entry.bytes > kMaxEntryBytes) {
        cairo_surface_destroy(entry.surface);
        return nullptr;
    }
    lru_.push_front(key);
    auto [it, inserted] = map_.emplace(key, Slot{entry, lru_.begin()});
    bytes_ += entry.bytes;
    Evict();
    return &it->second.entry;
}

void LayerCache::Erase(std::map<Key, Slot>::iterator it) {
    cairo_surface_destroy(it->second.entry.surface);
    bytes_ -= it->second.entry.bytes;
    lru_.erase(it->second.lru);
    map_.erase(it);
}

void LayerCache::Evict() {
    // The newest entry fits by itself (Put checked), so this stops before reaching it.
    while (bytes_ > budget_ && !lru_.empty()) Erase(map_.find(lru_.back()));
}

void LayerCache::Drop(const Layer* layer, double scale) {
    if (auto it = map_.find({layer, scale}); it != map_.end()) Erase(it);
}

void LayerCache::Drop(const Layer* layer) {
    // Keys sort by layer, then scale, so minus infinity lands on the layer's first entry and the
    // rest follow it.
    auto it = map_.lower_bound({layer, -std::numeric_limits<double>::infinity()});
    while (it != map_.end() && it->first.first == layer) Erase(it++);
}

void LayerCache::Clear() {
    while (!map_.empty()) Erase(map_.begin());
}

void LayerCache::SetBudget(size_t bytes) {
    budget_ = bytes;
    Evict();
}

void LayerCache::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) {
        // The order matters: cleared surfaces feed the pool, the pool gives its blocks back, and
        // the arena is trimmed last.
        Clear();
        FreePool();
        arena_.Trim();
    }
}

}  // namespace ui

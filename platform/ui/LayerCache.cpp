#include "platform/ui/LayerCache.h"

#include <cairo.h>

#include <limits>

namespace ui {

LayerCache& LayerCache::Shared() {
    static LayerCache cache;
    return cache;
}

LayerCache::~LayerCache() {
    Clear();
}

LayerCache::Entry* LayerCache::Find(const Layer* layer, double scale) {
    auto it = map_.find({layer, scale});
    if (it == map_.end()) return nullptr;
    lru_.splice(lru_.begin(), lru_, it->second.lru);
    return &it->second.entry;
}

LayerCache::Entry* LayerCache::Put(const Layer* layer, double scale, Entry entry) {
    Key key{layer, scale};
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

void LayerCache::Drop(const Layer* layer) {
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
    if (!enabled) Clear();
}

}  // namespace ui

/*
 * Carves page-rounded blocks out of 2 MB runs taken from PixelMemory, keeping for each run a map
 * of free extents, a count of bytes in use and a high-water mark of what was handed out. Take
 * searches those extents and maps a new run when none fits; Give returns a block, merges it with
 * free neighbours and unmaps the run once its count reaches zero. Prefault and KeepSpare add empty
 * runs ahead of need, and Trim drops empty ones.
 */
#include "platform/render/PixelArena.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/render/PixelMemory.h"

namespace gfx {

namespace {
constexpr size_t kPage = 4096;
size_t WholePages(size_t bytes) {
    // Take and Give must round alike, or inUse would not come back to zero: 5000 bytes count as
    // 8192 in both.
    return (bytes + kPage - 1) / kPage * kPage;
}
}  // namespace

PixelArena::~PixelArena() {
    for (Run& r : runs_) PixelMemory::Unmap(r.base, kRunBytes);
}

void* PixelArena::Take(size_t bytes) {
    if (bytes == 0 || bytes > kRunBytes) return nullptr;
    size_t size = WholePages(bytes);
    // The smallest free extent that fits, so large gaps stay for large bitmaps.
    Run* best = nullptr;
    std::map<size_t, size_t>::iterator bestIt;
    for (Run& r : runs_)
        for (auto it = r.free.begin(); it != r.free.end(); ++it)
            if (it->second >= size && (!best || it->second < bestIt->second))
                best = &r, bestIt = it;
    if (!best) {
        size_t mapped = 0;
        void* base = PixelMemory::Map(kRunBytes, &mapped);
        if (!base) return nullptr;
        runs_.push_back({static_cast<unsigned char*>(base), {{0, kRunBytes}}});
        best = &runs_.back();
        bestIt = best->free.begin();
    }
    size_t offset = bestIt->first, length = bestIt->second;
    best->free.erase(bestIt);
    if (length > size) best->free.emplace(offset + size, length - size);
    best->inUse += size;
    // With touched at 8192, a 12288-byte block at offset 4096 has just its first 4096 bytes
    // cleared.
    unsigned char* data = best->base + offset;
    // Memory handed out before is cleared; beyond that it is still as mapped.
    if (offset < best->touched) std::memset(data, 0, std::min(size, best->touched - offset));
    best->touched = std::max(best->touched, offset + size);
    return data;
}

void PixelArena::Prefault(size_t bytes) {
    for (size_t done = 0; done < bytes; done += kRunBytes) {
        size_t mapped = 0;
        auto* base = static_cast<unsigned char*>(PixelMemory::Map(kRunBytes, &mapped));
        if (!base) return;
        // Touch writes zeros, so touched can stay 0 and Take need not clear these pages again.
        PixelMemory::Touch(base, kRunBytes);
        runs_.push_back({base, {{0, kRunBytes}}});
    }
}

bool PixelArena::KeepSpare() {
    if (std::any_of(runs_.begin(), runs_.end(), [](const Run& r) { return r.inUse == 0; }))
        return false;
    size_t before = runs_.size();
    Prefault(kRunBytes);
    return runs_.size() > before;
}

void PixelArena::Trim() {
    auto unused = std::remove_if(runs_.begin(), runs_.end(), [](const Run& r) {
        // remove_if tests each run exactly once, so unmapping inside the predicate cannot happen
        // twice.
        if (r.inUse == 0) PixelMemory::Unmap(r.base, kRunBytes);
        return r.inUse == 0;
    });
    runs_.erase(unused, runs_.end());
}

void PixelArena::Give(void* data, size_t bytes) {
    auto* p = static_cast<unsigned char*>(data);
    auto run = std::find_if(runs_.begin(), runs_.end(),
                            [p](const Run& r) { return p >= r.base && p < r.base + kRunBytes; });
    if (run == runs_.end()) return;
    size_t size = WholePages(bytes);
    run->inUse -= size;
    if (run->inUse == 0) {
        PixelMemory::Unmap(run->base, kRunBytes);
        runs_.erase(run);
        return;
    }
    // Giving 4096 bytes at offset 8192 between free extents 0→8192 and 12288→4096 first absorbs
    // the later one, then extends the earlier to 0→16384.
    size_t offset = static_cast<size_t>(p - run->base), length = size;
    auto next = run->free.lower_bound(offset);
    if (next != run->free.end() && next->first == offset + length) {
        length += next->second;
        next = run->free.erase(next);
    }
    if (next != run->free.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second == offset) {
            prev->second += length;
            return;
        }
    }
    run->free.emplace_hint(next, offset, length);
}

}  // namespace gfx

#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <utility>
#include <vector>

#include "platform/render/PixelArena.h"

typedef struct _cairo_surface cairo_surface_t;

namespace ui {

class Layer;

// Device-pixel bitmaps of costly layer subtrees (shadows, many sublayers), so that a subtree
// whose look did not change is composited instead of drawn. An entry belongs to one layer at one
// device scale and is good for one look version (Layer::LookVersion) and one sub-pixel phase of
// the layer's origin: compositing it copies whole pixels, the ones drawing the subtree there
// gives. Kept under a byte budget, least recently used first out. Main thread only.
class LayerCache {
  public:
    struct Entry {
        cairo_surface_t* surface = nullptr;  // ARGB32, whole device pixels
        uint64_t version = 0;
        double phaseX = 0, phaseY = 0;  // fraction of a pixel of the layer origin
        int offsetX = 0, offsetY = 0;   // surface origin from the origin's whole pixel
        int width = 0, height = 0;
        size_t bytes = 0;
        bool opaque = false;  // every pixel fully covered: it can replace what is below
    };

    static LayerCache& Shared();
    ~LayerCache();

    // The entry of `layer` at `scale`, marked as just used; nullptr when there is none.
    Entry* Find(const Layer* layer, double scale);
    // The same, left where it is in the order of use.
    const Entry* Peek(const Layer* layer, double scale) const;
    // Takes ownership of entry.surface, replacing what the layer had at that scale; entries
    // least recently used are dropped until everything fits the budget. Returns the stored entry
    // (nullptr when it alone is over the budget).
    Entry* Put(const Layer* layer, double scale, Entry entry);
    // A cleared ARGB32 surface for a new entry (nullptr when out of memory). Its pixels reuse
    // the memory of entries dropped before: a bitmap made on fresh memory costs its page faults,
    // several times the drawing (a keypad's keys starting to move all at once).
    cairo_surface_t* NewSurface(int width, int height);
    size_t PooledBytes() const { return pooledBytes_; }
    // Touches, once the window has shown (at idle), the memory a first animation makes its
    // bitmaps on: as much as the pool keeps of dropped ones anyway. Without it the first frame
    // that makes many bitmaps waits on the kernel for fresh pages (tens of milliseconds).
    void Prefault();
    // At idle: a touched run for the next middling bitmap that fits no gap, so that the frame
    // that makes it does not wait on a fresh huge page.
    void KeepSpare();
    // Memory held for bitmaps under 2 MB, in use or not.
    size_t ArenaBytes() const { return arena_.MappedBytes(); }
    // Drops every entry of the layer (it is going away).
    void Drop(const Layer* layer);
    // Drops the layer's entry at `scale` (a new one is about to be made).
    void Drop(const Layer* layer, double scale);
    // Drops every entry.
    void Clear();

    // Bitmaps larger than this are never kept: the subtree is drawn directly. A whole 2× window
    // of a large desktop fits, so a full redraw of a resting window is one copy.
    static constexpr size_t kMaxEntryBytes = 32u << 20;
    void SetBudget(size_t bytes);
    size_t Budget() const { return budget_; }
    size_t Bytes() const { return bytes_; }
    size_t Size() const { return map_.size(); }
    // Off: every subtree is drawn directly (tests compare both ways, benchmarks measure both).
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return enabled_; }

  private:
    using Key = std::pair<const Layer*, double>;
    struct Slot {
        Entry entry;
        std::list<Key>::iterator lru;
    };
    void Erase(std::map<Key, Slot>::iterator it);
    void Evict();
    struct Block {
        unsigned char* data;
        size_t bytes;
    };
    static void Recycle(void* block);
    void FreePool();
    void* NewMemory(size_t bytes, size_t* taken);
    void FreeMemory(void* data, size_t taken);

    std::map<Key, Slot> map_;
    std::list<Key> lru_;  // most recently used first
    size_t bytes_ = 0;
    size_t budget_ = 64u << 20;
    bool enabled_ = true;
    // Pixel memory of dropped surfaces, kept for new ones up to this many bytes.
    static constexpr size_t kPoolBytes = 24u << 20;
    std::vector<Block> pool_;
    size_t pooledBytes_ = 0;
    gfx::PixelArena arena_;  // memory of middling bitmaps
};

}  // namespace ui

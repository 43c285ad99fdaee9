#pragma once

#include <cstddef>
#include <map>
#include <vector>

namespace gfx {

// Memory for pixel buffers smaller than a huge page (a keypad's key bitmaps), carved from runs
// of huge pages (see PixelMemory): fifty bitmaps made in one frame on fresh memory then fault
// a dozen times instead of six thousand. A run is given back once nothing in it is in use.
// Not thread-safe.
class PixelArena {
  public:
    // The largest block; larger buffers want a mapping of their own.
    static constexpr size_t kRunBytes = size_t{2} << 20;

    PixelArena() = default;
    ~PixelArena();
    PixelArena(const PixelArena&) = delete;
    PixelArena& operator=(const PixelArena&) = delete;

    // Zeroed, page-aligned memory of `bytes` (at most kRunBytes), given back with the same
    // size; nullptr when no memory can be mapped.
    void* Take(size_t bytes);
    void Give(void* data, size_t bytes);

    // Maps runs for `bytes` more and touches every page of them now, so that the first buffers
    // carved from them do not fault while a frame is drawn. They stay mapped until used.
    void Prefault(size_t bytes);
    // Maps and touches a run with nothing in it when there is none, so that a buffer that fits
    // no gap lands on touched memory instead of faulting while a frame is drawn. Run at idle;
    // true when a run was mapped.
    bool KeepSpare();
    // Gives back the runs nothing is taken from.
    void Trim();

    // Mapped, in use or not.
    size_t MappedBytes() const { return runs_.size() * kRunBytes; }

  private:
    struct Run {
        unsigned char* base;
        std::map<size_t, size_t> free;  // offset -> length, neighbours merged
        size_t inUse = 0;
        size_t touched = 0;  // beyond this offset the memory was never handed out: still zero
    };
    std::vector<Run> runs_;
};

}  // namespace gfx

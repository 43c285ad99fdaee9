#include "platform/core/HugeHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace core {

void HugeHeap::Reserve(std::size_t bytes) {
    // glibc stops adapting its mapping threshold once the pad is set: fix it where adapting
    // would take it (32 MB), so images keep coming from the heap rather than fresh mappings.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TOP_PAD, static_cast<int>(bytes));
    // One block larger than what is left at the top makes the heap grow once by the pad
    // (volatile: a block never used would be left out by the compiler, and the growth with it).
    void* volatile block = std::malloc(1 << 20);
    std::free(block);
    struct mallinfo2 info = mallinfo2();
    auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    if (info.arena == 0 || end < info.arena) return;
    const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    std::uintptr_t start = (end - info.arena + page - 1) & ~(page - 1);
    // Refused where huge pages are off: the heap then stays as it was.
    madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

}  // namespace core

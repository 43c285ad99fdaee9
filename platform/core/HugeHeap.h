#pragma once

#include <cstddef>

namespace core {

// The heap of the main thread in transparent huge pages, where the system allows them for
// ranges that ask (the kernel's "madvise" setting). On a virtual machine every first touch of a
// 4 KB page costs a trap through the host: a start that fills a few megabytes of fresh heap spent
// a good part of its time in them. One huge page is one trap.
class HugeHeap {
  public:
    // Extends the heap by `bytes` once (address space only: nothing is touched) and asks for huge
    // pages over all of it; the heap keeps that much room above what it holds. Blocks below the
    // C library's highest mapping threshold come from the heap, as they do once it has adapted.
    // Call first thing in main, before any thread starts.
    static void Reserve(std::size_t bytes);
};

}  // namespace core

#pragma once
// What trees hold, wherever they hold it: the bytes the heap gives out now plus every reader chunk in use.
// Under the address sanitizer the heap's own count is the sanitizer's. The blocks the calling thread keeps
// for its next nodes go back to the heap first: they hold no tree.
#include <cstddef>

#include "engine/base/NodeHeap.h"
#include "engine/base/VariantArena.h"

#if defined(TARVESSA_ARENA_POISON)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace testsupport {

inline size_t heldBytes() {
    engine::nodeheap::trim();
#if defined(TARVESSA_ARENA_POISON)
    const size_t heap = __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    const size_t heap = info.uordblks + info.hblkhd;
#endif
    return heap + engine::VariantArena::chunksAlive() * engine::VariantArena::kChunkBytes;
}

}  // namespace testsupport

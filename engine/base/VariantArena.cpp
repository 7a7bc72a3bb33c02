#include "engine/base/VariantArena.h"

#include <cstdlib>
#include <new>

namespace engine {

namespace {
std::atomic<size_t> gChunks{0};
}  // namespace

void VariantArena::freeChunk(void* chunk) noexcept {
    unpoison(chunk, kChunkUsed);
    std::free(chunk);
    gChunks.fetch_sub(1, std::memory_order_relaxed);
}

VariantArena& VariantArena::local() {
    thread_local VariantArena arena;
    return arena;
}

VariantArena& VariantArena::heapOnly() {
    static VariantArena none(true);
    return none;
}

void VariantArena::openChunk() {
    retire();
    // Aligned to kChunkBytes, so a node's chunk is its address with the low bits cleared.
    void* memory = nullptr;
    if (posix_memalign(&memory, kChunkBytes, kChunkUsed) != 0) throw std::bad_alloc();
    gChunks.fetch_add(1, std::memory_order_relaxed);
    chunk_ = static_cast<char*>(memory);
    new (chunk_) Header{kFilling};
    used_ = sizeof(Header);
    poison(chunk_ + used_, kChunkUsed - used_);
    given_ = 0;
}

void VariantArena::retire() noexcept {
    if (!chunk_) return;
    auto* header = reinterpret_cast<Header*>(chunk_);
    const uint64_t drop = kFilling - given_;
    if (header->live.fetch_sub(drop, std::memory_order_acq_rel) == drop) freeChunk(chunk_);
    chunk_ = nullptr;
    used_ = kChunkUsed;
    given_ = 0;
}

void VariantArena::release(void* node, size_t bytes) noexcept {
    poison(node, (bytes + 7) & ~size_t{7});
    auto* chunk = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(node) & ~(uintptr_t{kChunkBytes} - 1));
    auto* header = reinterpret_cast<Header*>(chunk);
    if (header->live.fetch_sub(1, std::memory_order_acq_rel) == 1) freeChunk(chunk);
}

size_t VariantArena::chunksAlive() noexcept {
    return gChunks.load(std::memory_order_relaxed);
}

}  // namespace engine

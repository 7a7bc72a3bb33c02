#pragma once
// Storage for the nodes a text reader makes: the map objects, their first member blocks and long member
// names, the list objects and their element buffers, and the long texts of a tree read from JSON. One heap
// block per node made freeing a large reply cost as much as reading it (and the heap's consolidation of
// thousands of small blocks next to a large one made it swing by a factor of two); a reader instead
// bump-allocates them in 64 KB chunks.
//
// Every node still owns its storage on its own: a subtree moved out of a tree outlives the rest of it.
// A chunk counts the nodes it holds and goes back to the heap when the last of them is released and the
// thread that filled it has moved on to another chunk (or ended). Nodes may be released on any thread.
// The cost: one long-lived node keeps its whole chunk. Parts kept from many small trees (the rows a
// record takes over from each short reply) would keep a chunk each for a few hundred bytes, so small
// texts are read with heapOnly(), whose values take their storage from the heap as any other value (a
// block each, NodeHeap.h, from those the thread freed last where it can); and
// what a record keeps from a large tree it detaches (Variant::detach), moving it to the heap.
#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define TARVESSA_ARENA_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVESSA_ARENA_POISON 1
#endif
#endif
#if defined(TARVESSA_ARENA_POISON)
#include <sanitizer/asan_interface.h>
#endif

namespace engine {

class VariantArena {
public:
    static constexpr size_t kChunkBytes = size_t{64} << 10;  // a chunk's alignment and size
    // What of a chunk nodes may take. Chunks come from slabs of their own (VariantArena.cpp), not from
    // the heap, so they are whole.
    static constexpr size_t kChunkUsed = kChunkBytes;
    // Larger nodes come from the heap: they would leave too much of a chunk unused.
    static constexpr size_t kLargest = size_t{16} << 10;

    // The calling thread's arena.
    static VariantArena& local();
    // An arena that holds nothing: what is read with it lives on the heap.
    static VariantArena& heapOnly();

    // Whether a node of `bytes` is taken from a chunk.
    bool holds(size_t bytes) const { return !heapOnly_ && bytes <= kLargest; }
    // Eight-aligned storage for a node of `bytes` (holds(bytes) must be true); throws std::bad_alloc.
    void* allocate(size_t bytes) {
        bytes = (bytes + 7) & ~size_t{7};
        if (kChunkUsed - used_ < bytes) openChunk();
        void* p = chunk_ + used_;
        unpoison(p, bytes);
        used_ += bytes;
        ++given_;
        return p;
    }
    // Gives back a node's storage (`bytes` as allocated), from any thread. The chunk is found from the
    // address.
    static void release(void* node, size_t bytes) noexcept;

    // Chunks currently allocated by every thread (for tests).
    static size_t chunksAlive() noexcept;
    // For tests: the nth request for a chunk from now on (1: the next; 0: none) throws std::bad_alloc,
    // as an exhausted system would make it.
    static void failChunkRequest(size_t nth) noexcept;

    VariantArena() = default;
    explicit VariantArena(bool heapOnly) : heapOnly_(heapOnly) {}
    VariantArena(const VariantArena&) = delete;
    VariantArena& operator=(const VariantArena&) = delete;
    ~VariantArena() { retire(); }

private:
    struct alignas(16) Header {
        // Live nodes, plus kFilling while a thread still allocates in the chunk: its nodes are counted
        // when it lets the chunk go, so allocation needs no atomic operation.
        std::atomic<uint64_t> live;
    };
    static constexpr uint64_t kFilling = uint64_t{1} << 62;

    void openChunk();
    void retire() noexcept;
    static void freeChunk(void* chunk) noexcept;
    // Under the address sanitizer a chunk's storage is poisoned until it is given out and again once it is
    // released, so a node read after its release is caught although its chunk lives on; elsewhere these
    // do nothing.
    static void poison([[maybe_unused]] const void* p, [[maybe_unused]] size_t bytes) noexcept {
#if defined(TARVESSA_ARENA_POISON)
        ASAN_POISON_MEMORY_REGION(p, bytes);
#endif
    }
    static void unpoison([[maybe_unused]] const void* p, [[maybe_unused]] size_t bytes) noexcept {
#if defined(TARVESSA_ARENA_POISON)
        ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#endif
    }

    char* chunk_ = nullptr;
    size_t used_ = kChunkUsed;  // no chunk: the first allocation opens one
    uint64_t given_ = 0;        // nodes given out of the current chunk
    bool heapOnly_ = false;
};

}  // namespace engine

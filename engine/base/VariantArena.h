#pragma once
// Storage for the nodes a text reader makes: the map objects, their first member blocks, the list objects
// and the long texts of a tree read from JSON. One heap block per node made freeing a large reply cost
// as much as reading it (and the heap's consolidation of thousands of small blocks next to a large one
// made it swing by a factor of two); a reader instead bump-allocates them in 64 KB chunks.
//
// Every node still owns its storage on its own: a subtree moved out of a tree outlives the rest of it.
// A chunk counts the nodes it holds and goes back to the heap when the last of them is released and the
// thread that filled it has moved on to another chunk (or ended). Nodes may be released on any thread.
// The cost: one long-lived node keeps its whole chunk.
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace engine {

class VariantArena {
public:
    static constexpr size_t kChunkBytes = size_t{64} << 10;
    // Larger nodes come from the heap: they would leave too much of a chunk unused.
    static constexpr size_t kLargest = size_t{16} << 10;

    // The calling thread's arena.
    static VariantArena& local();

    // Whether a node of `bytes` is taken from a chunk.
    static constexpr bool holds(size_t bytes) { return bytes <= kLargest; }
    // Eight-aligned storage for a node of `bytes` (holds(bytes) must be true); throws std::bad_alloc.
    void* allocate(size_t bytes) {
        bytes = (bytes + 7) & ~size_t{7};
        if (kChunkBytes - used_ < bytes) openChunk();
        void* p = chunk_ + used_;
        used_ += bytes;
        ++given_;
        return p;
    }
    // Gives back a node's storage, from any thread. The chunk is found from the address.
    static void release(void* node) noexcept;

    // Chunks currently allocated by every thread (for tests).
    static size_t chunksAlive() noexcept;

    VariantArena() = default;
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

    char* chunk_ = nullptr;
    size_t used_ = kChunkBytes;  // no chunk: the first allocation opens one
    uint64_t given_ = 0;         // nodes given out of the current chunk
};

}  // namespace engine

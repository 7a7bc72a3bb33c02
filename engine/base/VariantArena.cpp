#include "engine/base/VariantArena.h"

#include <sys/mman.h>

#include <mutex>
#include <new>

#if defined(TARVESSA_ARENA_POISON)
#include <sanitizer/lsan_interface.h>
#endif

namespace engine {

namespace {

std::atomic<size_t> gChunks{0};
std::atomic<size_t> gFailIn{0};  // see failChunkRequest

// Where chunks come from: slabs mapped for them alone, carved into aligned chunks and kept once freed. A
// heap block of 64 KB is a mapping of its own or a piece of the heap depending on what else the program
// has freed (the C library moves its mapping threshold), so its cost could not be counted on; a chunk
// from here costs the same whatever the rest of the program does. Up to kWarm free chunks stay as they
// are; past that, a freed chunk's pages go back to the system (all but the first, which links it) and
// it is handed out again only once no warm one is left.
class ChunkPool {
public:
    void* take() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (warm_) return pop(warm_, &warmCount_);
            if (cold_) return pop(cold_, nullptr);
        }
        return mapSlab();
    }

    void give(void* chunk) noexcept {
        std::unique_lock<std::mutex> lock(mutex_);
        if (warmCount_ < kWarm) {
            push(warm_, chunk);
            ++warmCount_;
            return;
        }
        lock.unlock();
        madvise(static_cast<char*>(chunk) + kPage, VariantArena::kChunkBytes - kPage, MADV_DONTNEED);
        lock.lock();
        push(cold_, chunk);
    }

private:
    static constexpr size_t kSlabChunks = 16;  // a mapping of 1 MB
    // 16 MB of free chunks kept ready: a tree of several megabytes read again and again (a large reply,
    // a table) reuses its chunks as they are; giving their pages back and faulting them in again on each
    // read cost such a read a quarter of its time.
    static constexpr size_t kWarm = 256;
    static constexpr size_t kPage = 4096;

    struct Link {
        Link* next;
    };

    static void* pop(Link*& list, size_t* count) {
        Link* chunk = list;
        list = chunk->next;
        if (count) --*count;
        return chunk;
    }
    static void push(Link*& list, void* chunk) noexcept {
        auto* link = static_cast<Link*>(chunk);
        link->next = list;
        list = link;
    }

    void* mapSlab() {
        constexpr size_t chunk = VariantArena::kChunkBytes;
        // One chunk more than kept, so an aligned run of kSlabChunks lies inside; the ends are unmapped.
        const size_t mapped = (kSlabChunks + 1) * chunk;
        void* memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) throw std::bad_alloc();
        auto* start = static_cast<char*>(memory);
        auto* first =
            reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + chunk - 1) & ~(chunk - 1));
        char* end = first + kSlabChunks * chunk;
        if (first != start) munmap(start, static_cast<size_t>(first - start));
        if (end != start + mapped) munmap(end, static_cast<size_t>(start + mapped - end));
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t i = kSlabChunks - 1; i > 0; --i) {
            push(warm_, first + i * chunk);
            ++warmCount_;
        }
        return first;
    }

    std::mutex mutex_;
    Link* warm_ = nullptr;
    Link* cold_ = nullptr;
    size_t warmCount_ = 0;
};

// The leak checker scans the heap, not mappings of the program's own: a chunk in use is one of its
// roots, so what its nodes point to (member names, list buffers) counts as reachable while the nodes live.
void watchChunk([[maybe_unused]] void* chunk, [[maybe_unused]] bool inUse) noexcept {
#if defined(TARVESSA_ARENA_POISON)
    if (inUse) {
        __lsan_register_root_region(chunk, VariantArena::kChunkBytes);
    } else {
        __lsan_unregister_root_region(chunk, VariantArena::kChunkBytes);
    }
#endif
}

ChunkPool& pool() {
    static auto* chunks = new ChunkPool();  // never destroyed: nodes may be released during exit
    return *chunks;
}

}  // namespace

void VariantArena::freeChunk(void* chunk) noexcept {
    watchChunk(chunk, false);
    unpoison(chunk, kChunkBytes);
    pool().give(chunk);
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
    for (size_t left = gFailIn.load(std::memory_order_relaxed); left != 0;) {
        if (gFailIn.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
            if (left == 1) throw std::bad_alloc();
            break;
        }
    }
    // Aligned to kChunkBytes, so a node's chunk is its address with the low bits cleared.
    void* memory = pool().take();
    watchChunk(memory, true);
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

void VariantArena::failChunkRequest(size_t nth) noexcept {
    gFailIn.store(nth, std::memory_order_relaxed);
}

}  // namespace engine

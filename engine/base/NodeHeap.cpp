#include "engine/base/NodeHeap.h"

#include <new>

#include "engine/base/VariantArena.h"  // the sanitizer switch

namespace engine::nodeheap {

namespace {

constexpr size_t kGrain = 16;
constexpr size_t kClasses = kLargestKept / kGrain;

struct Link {
    Link* next;
};

// Plain data, so the hot path reaches it without a guard; the Flush object (made on the first block
// kept) empties it when the thread ends.
struct Cache {
    Link* heads[kClasses];
    size_t bytes;
    bool flushArmed;
    bool gone;  // the thread is ending: blocks go straight back
};
thread_local Cache tCache{};

void poisonBlock([[maybe_unused]] void* p, [[maybe_unused]] size_t bytes) noexcept {
#if defined(TARVESSA_ARENA_POISON)
    ASAN_POISON_MEMORY_REGION(p, bytes);
#endif
}
void unpoisonBlock([[maybe_unused]] void* p, [[maybe_unused]] size_t bytes) noexcept {
#if defined(TARVESSA_ARENA_POISON)
    ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#endif
}

void empty(Cache& cache) noexcept {
    for (size_t c = 0; c < kClasses; ++c) {
        const size_t bytes = (c + 1) * kGrain;
        for (Link* link = cache.heads[c]; link;) {
            unpoisonBlock(link, bytes);
            Link* next = link->next;
            ::operator delete(link);
            link = next;
        }
        cache.heads[c] = nullptr;
    }
    cache.bytes = 0;
}

struct Flush {
    ~Flush() {
        tCache.gone = true;
        empty(tCache);
    }
};

void armFlush(Cache& cache) noexcept {
    thread_local Flush flush;
    (void)flush;
    cache.flushArmed = true;
}

}  // namespace

void* take(size_t bytes) {
    if (bytes == 0) bytes = 1;
    if (bytes > kLargestKept) return ::operator new(bytes);
    const size_t c = (bytes - 1) / kGrain;
    const size_t rounded = (c + 1) * kGrain;
    Cache& cache = tCache;
    if (Link* link = cache.heads[c]) {
        unpoisonBlock(link, rounded);
        cache.heads[c] = link->next;
        cache.bytes -= rounded;
        return link;
    }
    return ::operator new(rounded);
}

void give(void* node, size_t bytes) noexcept {
    if (!node) return;
    if (bytes == 0) bytes = 1;
    Cache& cache = tCache;
    if (bytes > kLargestKept || cache.gone) {
        ::operator delete(node);
        return;
    }
    const size_t c = (bytes - 1) / kGrain;
    const size_t rounded = (c + 1) * kGrain;
    if (cache.bytes + rounded > kKeptBytes) {
        ::operator delete(node);
        return;
    }
    if (!cache.flushArmed) armFlush(cache);
    auto* link = static_cast<Link*>(node);
    link->next = cache.heads[c];
    cache.heads[c] = link;
    cache.bytes += rounded;
    // All but the link: the leak checker follows no pointer stored in poisoned bytes.
    poisonBlock(link + 1, rounded - sizeof(Link));
}

void trim() noexcept {
    empty(tCache);
}

size_t keptBytes() noexcept {
    return tCache.bytes;
}

}  // namespace engine::nodeheap

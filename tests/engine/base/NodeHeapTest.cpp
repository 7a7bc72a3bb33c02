// The blocks a thread keeps for its next nodes: reused by size, bounded, poisoned while kept, given back
// when asked and when the thread ends, and taken back from any thread.
#include "engine/base/NodeHeap.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/base/Variant.h"
#include "engine/base/VariantArena.h"
#include "engine/base/VariantMap.h"

#if defined(TARVESSA_ARENA_POISON)
#include <sanitizer/asan_interface.h>
#endif

namespace nodeheap = engine::nodeheap;

namespace {

bool poisoned([[maybe_unused]] const void* p) {
#if defined(TARVESSA_ARENA_POISON)
    return __asan_address_is_poisoned(p) != 0;
#else
    return true;  // nothing to see without the sanitizer
#endif
}

TEST(NodeHeapTest, AGivenBlockServesTheNextNodeOfItsSizeClassOnly) {
    nodeheap::trim();
    void* block = nodeheap::take(40);
    nodeheap::give(block, 40);
    EXPECT_EQ(nodeheap::keptBytes(), 48u);  // kept at its class's size
    EXPECT_TRUE(poisoned(static_cast<char*>(block) + 8));
    void* other = nodeheap::take(72);  // another class: a block of its own
    EXPECT_NE(other, block);
    void* again = nodeheap::take(33);  // the same class as 40
    EXPECT_EQ(again, block);
    EXPECT_EQ(nodeheap::keptBytes(), 0u);
    static_cast<char*>(again)[47] = 1;  // the whole class size is usable
    nodeheap::give(again, 33);
    nodeheap::give(other, 72);
    nodeheap::trim();
    EXPECT_EQ(nodeheap::keptBytes(), 0u);
}

TEST(NodeHeapTest, LargeBlocksAreNotKeptAndWhatIsKeptIsBounded) {
    nodeheap::trim();
    void* large = nodeheap::take(nodeheap::kLargestKept + 1);
    nodeheap::give(large, nodeheap::kLargestKept + 1);
    EXPECT_EQ(nodeheap::keptBytes(), 0u);

    std::vector<void*> blocks;
    for (size_t i = 0; i < 2 * nodeheap::kKeptBytes / 64; ++i) blocks.push_back(nodeheap::take(64));
    for (void* b : blocks) nodeheap::give(b, 64);
    EXPECT_EQ(nodeheap::keptBytes(), nodeheap::kKeptBytes);
    nodeheap::trim();
    EXPECT_EQ(nodeheap::keptBytes(), 0u);
}

// Trees made on one thread and freed on another: each block joins the freeing thread's cache, which that
// thread's end empties (the leak checker sees any block left behind).
TEST(NodeHeapTest, BlocksFreedOnAnotherThreadJoinItsCacheAndGoWithIt) {
    std::vector<engine::Variant> trees;
    for (int t = 0; t < 8; ++t) {
        engine::VariantMap row{{"name", engine::Variant(std::string(40, 'n'))},
                               {"a long member name past what a name holds in place", engine::Variant(t)}};
        trees.emplace_back(engine::VariantList{engine::Variant(std::move(row)), engine::Variant(t)});
    }
    size_t keptThere = 0;
    std::thread([&] {
        trees.clear();
        keptThere = nodeheap::keptBytes();
    }).join();
    EXPECT_GT(keptThere, 0u);
}

// A copy of a tree freed and made again takes its blocks from what the first one left.
TEST(NodeHeapTest, ATreeMadeAgainReusesTheBlocksTheLastOneGaveBack) {
    const engine::VariantMap row{{"title", engine::Variant(std::string(60, 't'))},
                                 {"rows", engine::Variant(engine::VariantList(12, engine::Variant(1)))}};
    nodeheap::trim();
    { engine::VariantMap copy = row; }
    const size_t kept = nodeheap::keptBytes();
    EXPECT_GT(kept, 0u);
    engine::VariantMap again = row;
    EXPECT_EQ(nodeheap::keptBytes(), 0u) << "every block of the copy came from the cache";
    EXPECT_EQ(again, row);
}

}  // namespace

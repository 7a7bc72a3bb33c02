// Trees whose nodes live in VariantArena chunks: every node still owns its storage on its own. Under the
// sanitizers a chunk freed too early, a node given back to the wrong place or twice shows as a fault;
// chunksAlive() shows a chunk kept too long.
#include "engine/base/VariantArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <malloc.h>

#include "engine/base/Variant.h"
#include "engine/base/VariantArena.h"
#include "support/HeldBytes.h"

#if defined(TARVESSA_ARENA_POISON)
#include <sanitizer/lsan_interface.h>
#endif

// Every heap allocation of this program goes through here, so a test can make the nth one from now on
// fail (on its own thread only) as an exhausted heap would, and the bytes handed out are counted exactly:
// the C library's own count takes what its per-thread caches keep for reuse as still in use.
namespace {
thread_local size_t tFailAllocationIn = 0;
std::atomic<size_t> gNewBytes{0};

void* counted(void* p) {
    if (p) gNewBytes.fetch_add(malloc_usable_size(p), std::memory_order_relaxed);
    return p;
}
void release(void* p) noexcept {
    if (!p) return;
    gNewBytes.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
    std::free(p);
}

void* allocateOrFail(size_t bytes) {
    if (tFailAllocationIn != 0 && --tFailAllocationIn == 0) throw std::bad_alloc();
    if (void* p = counted(std::malloc(bytes ? bytes : 1))) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(size_t bytes) {
    return allocateOrFail(bytes);
}
void* operator new[](size_t bytes) {
    return allocateOrFail(bytes);
}
void* operator new(size_t bytes, const std::nothrow_t&) noexcept {
    return counted(std::malloc(bytes ? bytes : 1));
}
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept {
    return counted(std::malloc(bytes ? bytes : 1));
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, size_t) noexcept {
    release(p);
}
void operator delete[](void* p, size_t) noexcept {
    release(p);
}

namespace {

using engine::Variant;
using engine::VariantArena;
using engine::VariantList;
using engine::VariantMap;

std::string longText(int i) {
    return "a text of row " + std::to_string(i) + " too long to be held in place";
}

// {"id":i,"name":<long text>,"tags":[i,"t"],"box":{"n":i}} read into `arena`.
Variant readRow(VariantArena& arena, int i) {
    std::string_view boxNames[] = {"n"};
    Variant boxValues[] = {Variant(static_cast<double>(i))};
    Variant tags[] = {Variant(static_cast<double>(i)), Variant::readText("t", arena)};
    std::string_view names[] = {"id", "name", "tags", "box"};
    Variant values[] = {Variant(static_cast<double>(i)), Variant::readText(longText(i), arena),
                        Variant::readList(tags, 2, arena), Variant::readMap(boxNames, boxValues, 1, arena)};
    return Variant::readMap(names, values, 4, arena);
}

// The row readRow(i) made, built on the heap.
Variant heapRow(int i) {
    return Variant(VariantMap{{"id", Variant(static_cast<double>(i))},
                              {"name", Variant(longText(i))},
                              {"tags", Variant(VariantList{Variant(static_cast<double>(i)), Variant("t")})},
                              {"box", Variant(VariantMap{{"n", Variant(static_cast<double>(i))}})}});
}

// {"result":{"user_item":[rows first..first+count), "note":<long text>}, "code":0}
Variant readReply(VariantArena& arena, int first, int count) {
    std::vector<Variant> rows;
    for (int i = first; i < first + count; ++i) rows.push_back(readRow(arena, i));
    std::string_view resultNames[] = {"user_item", "note"};
    Variant resultValues[] = {Variant::readList(rows.data(), rows.size(), arena),
                              Variant::readText(longText(-first), arena)};
    std::string_view names[] = {"result", "code"};
    Variant values[] = {Variant::readMap(resultNames, resultValues, 2, arena), Variant(0.0)};
    return Variant::readMap(names, values, 2, arena);
}

// Objects of `count` members under names too long to stay in place, read into `arena`: with more than
// VariantMap::kScanLimit members an indexed one, below it a scanned one.
Variant readLongNames(VariantArena& arena, uint32_t count) {
    constexpr uint32_t kMost = 40;
    // Made once, so the heap allocations a read makes are the tree's alone.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> made;
        for (uint32_t i = 0; i < kMost; ++i)
            made.push_back("a member name too long for in place " + std::to_string(i));
        return made;
    }();
    static const std::vector<std::string_view> views(names.begin(), names.end());
    Variant values[kMost];
    for (uint32_t i = 0; i < count && i < kMost; ++i) values[i] = Variant(static_cast<int>(i));
    return Variant::readMap(views.data(), values, std::min(count, kMost), arena);
}

void expectLongNames(const Variant& map, uint32_t count) {
    ASSERT_EQ(map.asVariantMap().size(), count);
    for (uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(valueOf(map.asVariantMap(), "a member name too long for in place " + std::to_string(i)),
                  Variant(static_cast<int>(i)));
    }
}

void expectRows(const VariantList& rows, int first, int count) {
    ASSERT_EQ(rows.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) EXPECT_EQ(rows[static_cast<size_t>(i)], heapRow(first + i)) << first + i;
}

// Enough rows to fill several chunks.
constexpr int kManyRows = 2000;

TEST(VariantArenaTest, ReadValuesEqualTheirHeapTwinsAndFreeTheirChunks) {
    const size_t before = VariantArena::chunksAlive();
    {
        auto arena = std::make_unique<VariantArena>();
        Variant reply = readReply(*arena, 0, kManyRows);
        EXPECT_GT(VariantArena::chunksAlive(), before + 2);
        arena.reset();  // the builder lets go of its chunk: the tree keeps them all
        expectRows(valueOf(reply.asVariantMap(), "result").asVariantMap().at("user_item").asVariantList(), 0,
                   kManyRows);
        EXPECT_EQ(valueOf(valueOf(reply.asVariantMap(), "result").asVariantMap(), "note"),
                  Variant(longText(0)));
    }
    EXPECT_EQ(VariantArena::chunksAlive(), before);
}

TEST(VariantArenaTest, SubtreeMovedOutOutlivesTheTree) {
    const size_t before = VariantArena::chunksAlive();
    Variant items;
    VariantMap result;
    {
        VariantArena arena;
        Variant reply = readReply(arena, 0, kManyRows);
        Variant unrelated = readReply(arena, 5000, 50);
        items = std::move(reply.asVariantMap()["result"].asVariantMap()["user_item"]);
        result = std::move(unrelated.asVariantMap()["result"].asVariantMap());
    }  // the arena and both trees are gone
    expectRows(items.asVariantList(), 0, kManyRows);
    expectRows(result.at("user_item").asVariantList(), 5000, 50);
    EXPECT_EQ(result.at("note"), Variant(longText(-5000)));
    // The moved-out parts still change as any other.
    items.asVariantList().push_back(heapRow(-1));
    items.asVariantList().front().asVariantMap()["id"] = Variant("changed");
    EXPECT_EQ(items.asVariantList().back(), heapRow(-1));
    result.erase("note");
    EXPECT_EQ(result.size(), 1u);
    items = Variant();
    EXPECT_GT(VariantArena::chunksAlive(), before);  // `result` still holds its chunk
    result.clear();
    EXPECT_EQ(VariantArena::chunksAlive(), before);
}

TEST(VariantArenaTest, CopiesOfReadValuesAreTheirOwnAndChangeAlone) {
    const size_t before = VariantArena::chunksAlive();
    Variant copy;
    VariantMap mapCopy;
    VariantList listCopy;
    Variant textCopy;
    {
        VariantArena arena;
        Variant row = readRow(arena, 7);
        Variant text = Variant::readText(longText(7), arena);
        copy = row;
        mapCopy = row.asVariantMap();
        listCopy = row.asVariantMap().at("tags").asVariantList();
        textCopy = text;
        // Changing a copy leaves the read value as it was, and the other way round.
        copy.asVariantMap()["name"] = Variant("copy");
        copy.asVariantMap().erase("id");
        copy.asVariantMap()["box"].asVariantMap()["n"] = Variant(-1);
        mapCopy["extra"] = Variant(1);
        listCopy.push_back(Variant(2));
        EXPECT_EQ(row, heapRow(7));
        row.asVariantMap()["tags"].asVariantList().clear();
        EXPECT_EQ(mapCopy.at("tags"), heapRow(7).asVariantMap().at("tags"));
    }
    EXPECT_EQ(VariantArena::chunksAlive(), before);  // the copies hold none of the arena
    EXPECT_EQ(copy.asVariantMap().at("name"), Variant("copy"));
    EXPECT_FALSE(copy.asVariantMap().contains("id"));
    EXPECT_EQ(copy.asVariantMap().at("box").asVariantMap().at("n"), Variant(-1));
    EXPECT_EQ(mapCopy.size(), 5u);
    EXPECT_EQ(listCopy.size(), 3u);
    EXPECT_EQ(textCopy, Variant(longText(7)));
}

TEST(VariantArenaTest, ReadMapsGrowShrinkAndClearPastTheirFirstBlock) {
    const size_t before = VariantArena::chunksAlive();
    {
        Variant row;
        {
            VariantArena arena;
            row = readRow(arena, 3);
        }
        VariantMap& map = row.asVariantMap();
        // Past the read block (four members) and past the index limit.
        for (int i = 0; i < 100; ++i) map["added_" + std::to_string(i)] = Variant(i);
        EXPECT_EQ(map.size(), 104u);
        for (int i = 0; i < 100; i += 2) EXPECT_EQ(map.erase("added_" + std::to_string(i)), 1u);
        EXPECT_EQ(map.erase("id"), 1u);  // a read member: the last added takes its place in the read block
        EXPECT_EQ(map.size(), 53u);
        for (int i = 1; i < 100; i += 2) EXPECT_EQ(map.at("added_" + std::to_string(i)), Variant(i));
        EXPECT_EQ(map.at("name"), Variant(longText(3)));
        size_t seen = 0;
        for (auto it = map.begin(); it != map.end(); ++it) ++seen;
        EXPECT_EQ(seen, 53u);
        map.reserve(500);
        // Erasing down to nothing, then refilling, goes through the read block and the grown ones.
        while (!map.empty()) map.erase(map.begin());
        for (int i = 0; i < 20; ++i) map[std::to_string(i)] = Variant(i);
        EXPECT_EQ(map.size(), 20u);
        map.clear();
        EXPECT_TRUE(map.empty());
        map["again"] = Variant(1);
        EXPECT_EQ(map.at("again"), Variant(1));
    }
    EXPECT_EQ(VariantArena::chunksAlive(), before);
}

TEST(VariantArenaTest, SwapMergeEraseAndAssignBetweenReadAndHeapMaps) {
    const size_t before = VariantArena::chunksAlive();
    {
        Variant readA, readB;
        {
            VariantArena arena;
            readA = readRow(arena, 1);
            readB = readReply(arena, 10, 30);
        }
        Variant heap = heapRow(2);
        VariantMap& a = readA.asVariantMap();
        VariantMap& h = heap.asVariantMap();
        a.swap(h);  // the read members now belong to the heap map's object and the other way round
        EXPECT_EQ(heap, heapRow(1));
        EXPECT_EQ(readA, heapRow(2));
        swap(a, h);
        EXPECT_EQ(readA, heapRow(1));

        // Merge both ways: members move between read and heap blocks.
        VariantMap incoming{{"id", Variant(99)}, {"fresh", Variant(longText(99))}};
        a.merge(incoming);
        EXPECT_EQ(a.at("id"), Variant(1.0));  // kept: the name was there
        EXPECT_EQ(a.at("fresh"), Variant(longText(99)));
        EXPECT_EQ(incoming.size(), 1u);
        VariantMap target;
        target.merge(readB.asVariantMap());
        EXPECT_TRUE(readB.asVariantMap().empty());
        expectRows(target.at("result").asVariantMap().at("user_item").asVariantList(), 10, 30);

        // Erase from either kind after the exchange, then assign across.
        a.erase("tags");
        h.erase("box");
        VariantMap moved = std::move(a);
        EXPECT_TRUE(a.empty());
        a = h;
        EXPECT_EQ(a, h);
        h = std::move(moved);
        EXPECT_EQ(h.at("fresh"), Variant(longText(99)));
        EXPECT_FALSE(h.contains("tags"));
        // A variant that holds a read map takes one of its own members.
        heap = heap.asVariantMap()["box"];
        EXPECT_EQ(heap, Variant(VariantMap{{"n", Variant(1.0)}}));
        heap = std::move(target["result"].asVariantMap()["user_item"]);
        target.clear();
        expectRows(heap.asVariantList(), 10, 30);
    }
    EXPECT_EQ(VariantArena::chunksAlive(), before);
}

TEST(VariantArenaTest, TreesFreedOnAnotherThreadWhileTheirReaderGoesOn) {
    const size_t before = VariantArena::chunksAlive();
    constexpr int kTrees = 60;
    std::vector<Variant> trees(kTrees);
    std::vector<std::thread> freers;
    {
        std::thread reader([&] {
            for (int t = 0; t < kTrees; ++t) {
                trees[static_cast<size_t>(t)] = readReply(VariantArena::local(), t * 100, 40);
            }
        });
        reader.join();
    }
    // The reader's thread has ended: its arena let go of its chunk.
    for (int f = 0; f < 4; ++f) {
        freers.emplace_back([&, f] {
            for (int t = f; t < kTrees; t += 4) {
                Variant tree = std::move(trees[static_cast<size_t>(t)]);
                expectRows(tree.asVariantMap().at("result").asVariantMap().at("user_item").asVariantList(),
                           t * 100, 40);
            }
        });
    }
    for (auto& f : freers) f.join();
    EXPECT_EQ(VariantArena::chunksAlive(), before);

    // Reading and freeing at the same time: each tree is freed while its reader goes on filling the same
    // chunk, so both threads change its count at once.
    std::vector<Variant> handed(400);
    std::atomic<int> ready{0};
    std::thread reader([&] {
        for (int t = 0; t < 400; ++t) {
            handed[static_cast<size_t>(t)] = readReply(VariantArena::local(), t, 8);
            ready.store(t + 1, std::memory_order_release);
        }
    });
    std::thread freer([&] {
        for (int t = 0; t < 400; ++t) {
            while (ready.load(std::memory_order_acquire) <= t) std::this_thread::yield();
            Variant tree = std::move(handed[static_cast<size_t>(t)]);
            EXPECT_EQ(tree.asVariantMap().at("result").asVariantMap().at("user_item").asVariantList().size(),
                      8u);
        }
    });
    reader.join();
    freer.join();
    EXPECT_EQ(VariantArena::chunksAlive(), before);
}

TEST(VariantArenaTest, ManyTreesAliveAtOnceFreedInAnyOrder) {
    const size_t before = VariantArena::chunksAlive();
    constexpr int kTrees = 150;
    std::vector<Variant> trees;
    {
        VariantArena arena;
        for (int t = 0; t < kTrees; ++t) trees.push_back(readReply(arena, t * 10, 10));
    }
    std::vector<int> order(kTrees);
    for (int t = 0; t < kTrees; ++t) order[static_cast<size_t>(t)] = t;
    std::shuffle(order.begin(), order.end(), std::mt19937(47));
    for (size_t k = 0; k < order.size(); ++k) {
        trees[static_cast<size_t>(order[k])] = Variant();
        // Every tree not yet freed is whole, whichever of its neighbours in the chunks went.
        if (k % 25 == 0) {
            for (size_t rest = k + 1; rest < order.size(); ++rest) {
                const int t = order[rest];
                expectRows(trees[static_cast<size_t>(t)]
                               .asVariantMap()
                               .at("result")
                               .asVariantMap()
                               .at("user_item")
                               .asVariantList(),
                           t * 10, 10);
            }
        }
    }
    EXPECT_EQ(VariantArena::chunksAlive(), before);
}

TEST(VariantArenaTest, AChunkGoesExactlyWhenItsLastNodeGoes) {
    const size_t before = VariantArena::chunksAlive();
    std::vector<Variant> texts;
    auto arena = std::make_unique<VariantArena>();
    for (int i = 0; i < 10; ++i) texts.push_back(Variant::readText(longText(i), *arena));
    EXPECT_EQ(VariantArena::chunksAlive(), before + 1);
    // Every node gone while the arena still fills the chunk: the chunk stays for what comes next.
    texts.clear();
    EXPECT_EQ(VariantArena::chunksAlive(), before + 1);
    for (int i = 0; i < 10; ++i) texts.push_back(Variant::readText(longText(i), *arena));
    arena.reset();
    EXPECT_EQ(VariantArena::chunksAlive(), before + 1);
    while (texts.size() > 1) {
        texts.erase(texts.begin());
        EXPECT_EQ(VariantArena::chunksAlive(), before + 1);
    }
    EXPECT_EQ(texts.back(), Variant(longText(9)));
    texts.clear();
    EXPECT_EQ(VariantArena::chunksAlive(), before);

    // A chunk whose nodes all went before its arena moved on goes when it moves on.
    arena = std::make_unique<VariantArena>();
    Variant first = Variant::readText(longText(0), *arena);
    first = Variant();
    EXPECT_EQ(VariantArena::chunksAlive(), before + 1);
    arena.reset();
    EXPECT_EQ(VariantArena::chunksAlive(), before);
}

TEST(VariantArenaTest, NodesTooLargeForAChunkComeFromTheHeap) {
    const size_t before = VariantArena::chunksAlive();
    const std::string huge(VariantArena::kLargest + 1, 'x');
    constexpr uint32_t kMembers = 1000;  // a member block larger than kLargest
    std::vector<std::string> names;
    std::vector<std::string_view> views;
    std::vector<Variant> values;
    for (uint32_t i = 0; i < kMembers; ++i) names.push_back("m" + std::to_string(i));
    names.push_back("m0");  // a duplicate in the indexed path: the first wins
    for (const auto& n : names) views.push_back(n);
    Variant object, text;
    {
        VariantArena arena;
        for (uint32_t i = 0; i <= kMembers; ++i) values.push_back(Variant(static_cast<double>(i)));
        object = Variant::readMap(views.data(), values.data(), kMembers + 1, arena);
        text = Variant::readText(huge, arena);
    }
    EXPECT_EQ(object.asVariantMap().size(), kMembers);
    EXPECT_EQ(object.asVariantMap().at("m0"), Variant(0.0));
    EXPECT_EQ(object.asVariantMap().at("m999"), Variant(999.0));
    EXPECT_EQ(text.asString(), huge);
    object.asVariantMap()["m1000"] = Variant(1);
    EXPECT_EQ(object.asVariantMap().size(), kMembers + 1);
    object = Variant();
    EXPECT_EQ(VariantArena::chunksAlive(), before);
}

TEST(VariantArenaTest, ValuesReadWithTheHeapOnlyArenaHoldNoChunk) {
    const size_t before = VariantArena::chunksAlive();
    Variant reply = readReply(VariantArena::heapOnly(), 0, 300);
    EXPECT_EQ(VariantArena::chunksAlive(), before);
    expectRows(reply.asVariantMap().at("result").asVariantMap().at("user_item").asVariantList(), 0, 300);
    Variant items = std::move(reply.asVariantMap()["result"].asVariantMap()["user_item"]);
    reply = Variant();
    items.asVariantList().front().asVariantMap()["added"] = Variant(longText(1));
    items.asVariantList().front().asVariantMap().erase("id");
    EXPECT_EQ(items.asVariantList().back(), heapRow(299));
    EXPECT_EQ(VariantArena::chunksAlive(), before);
}

TEST(VariantArenaTest, SmallObjectsKeepTheFirstOfDuplicateNames) {
    // Names that share the filter's bit without being equal, and real repeats, at every position.
    struct Case {
        std::vector<std::string_view> names;
        std::vector<std::string_view> expected;  // kept, in order
    };
    const Case cases[] = {
        {{"a", "a"}, {"a"}},
        {{"", "x", ""}, {"", "x"}},
        {{"ab", "ba", "ab", "ba"}, {"ab", "ba"}},
        {{"id", "name", "rate", "name", "id"}, {"id", "name", "rate"}},
        {{"k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8", "k9", "ka", "kb", "kc", "kd", "ke", "kf"},
         {"k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8", "k9", "ka", "kb", "kc", "kd", "ke", "kf"}},
        {{"x", "y", "z", "w", "v", "u", "t", "s", "r", "q", "p", "o", "n", "m", "l", "x"},
         {"x", "y", "z", "w", "v", "u", "t", "s", "r", "q", "p", "o", "n", "m", "l"}},
    };
    VariantArena arena;
    for (const auto& c : cases) {
        std::vector<Variant> values;
        for (size_t i = 0; i < c.names.size(); ++i) values.push_back(Variant(static_cast<int>(i)));
        Variant object =
            Variant::readMap(c.names.data(), values.data(), static_cast<uint32_t>(c.names.size()), arena);
        const VariantMap& map = object.asVariantMap();
        std::vector<std::string_view> kept;
        for (const auto& [name, value] : map) {
            kept.push_back(name);
            // The value is the one that came with the name's first appearance.
            const auto first = std::find(c.names.begin(), c.names.end(), name) - c.names.begin();
            EXPECT_EQ(value, Variant(static_cast<int>(first))) << name;
        }
        EXPECT_EQ(kept, c.expected);
        for (std::string_view name : c.expected) EXPECT_TRUE(map.contains(name)) << name;
    }
}

}  // namespace

#if defined(TARVESSA_ARENA_POISON)
// A node read after its release, while the rest of its chunk lives on, is caught like a freed heap block.
TEST(VariantArenaDeathTest, ANodeReadAfterItsReleaseIsCaught) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    VariantArena arena;
    Variant keep = readRow(arena, 1);  // holds the chunk
    Variant row = readRow(arena, 2);
    const VariantMap* released = &row.asVariantMap();
    row = Variant();
    EXPECT_DEATH(
        {
            volatile size_t size = released->size();
            (void)size;
        },
        "use-after-poison");
    EXPECT_EQ(keep.asVariantMap().size(), 4u);
}
#endif

namespace {

using testsupport::heldBytes;

// What trees hold counted exactly: the bytes operator new has handed out and not taken back, and the
// chunks in use (the blocks kept for the next nodes given back first).
size_t heapAndChunks() {
    engine::nodeheap::trim();
    return gNewBytes.load(std::memory_order_relaxed) +
           VariantArena::chunksAlive() * VariantArena::kChunkBytes;
}

TEST(VariantArenaTest, DetachedValuesAreUnchangedAndHoldNoChunk) {
    const size_t before = VariantArena::chunksAlive();
    Variant row;
    Variant text;
    Variant wide;
    Variant repeated;
    VariantList rows;
    {
        VariantArena arena;
        row = readRow(arena, 3);
        text = Variant::readText(longText(3), arena);
        // Indexed (more than kScanLimit members), with a list of long texts.
        std::vector<std::string> names;
        std::vector<Variant> values;
        for (int i = 0; i < 40; ++i) {
            names.push_back("member " + std::to_string(i) + " with a name too long for in place");
            values.push_back(Variant::readText(longText(i), arena));
        }
        Variant listValues[] = {Variant::readText(longText(-1), arena), Variant(1.0)};
        values.push_back(Variant::readList(listValues, 2, arena));
        names.push_back("list");
        std::vector<std::string_view> views(names.begin(), names.end());
        wide = Variant::readMap(views.data(), values.data(), static_cast<uint32_t>(views.size()), arena);
        // A read block with room left by a dropped duplicate name.
        std::string_view dupNames[] = {"a", "b", "a"};
        Variant dupValues[] = {Variant(1), Variant(2), Variant(3)};
        repeated = Variant::readMap(dupNames, dupValues, 3, arena);
        Variant reply = readReply(arena, 100, 50);
        rows = std::move(reply.asVariantMap()["result"].asVariantMap()["user_item"].asVariantList());
    }
    const Variant wideBefore = wide;
    for (Variant* value : {&row, &text, &wide, &repeated}) value->detach();
    for (Variant& r : rows) r.detach();
    EXPECT_EQ(VariantArena::chunksAlive(), before);
    EXPECT_EQ(row, heapRow(3));
    EXPECT_EQ(text, Variant(longText(3)));
    EXPECT_EQ(wide, wideBefore);
    expectRows(rows, 100, 50);
    // Found by name through the index, and growing, shrinking and erasing as any heap map.
    VariantMap& map = wide.asVariantMap();
    EXPECT_EQ(map.at("member 17 with a name too long for in place"), Variant(longText(17)));
    for (int i = 0; i < 30; ++i) map["added " + std::to_string(i)] = Variant(i);
    for (int i = 0; i < 40; i += 2)
        map.erase("member " + std::to_string(i) + " with a name too long for in place");
    EXPECT_EQ(map.size(), 41u + 30u - 20u);
    EXPECT_EQ(map.at("added 29"), Variant(29));
    EXPECT_EQ(map.at("list").asVariantList().front(), Variant(longText(-1)));
    VariantMap& small = repeated.asVariantMap();
    EXPECT_EQ(small.size(), 2u);
    EXPECT_EQ(small.at("a"), Variant(1));
    small["c"] = Variant(4);
    small["d"] = Variant(5);
    small.erase("a");
    EXPECT_EQ(small, (VariantMap{{"b", Variant(2)}, {"c", Variant(4)}, {"d", Variant(5)}}));
}

// A read list's element buffer is a chunk's. Each way game code takes a read list over, the list holds
// the same elements and goes on changing as any list; once it is detached (or was never left holding the
// chunk's buffer) the tree's chunks go with the tree.
TEST(VariantArenaTest, ReadListBuffersLeaveTheirChunkWhenTakenOver) {
    // What a case leaves for the check: the list it kept, and whether that still holds the read buffer
    // (until detached).
    struct Kept {
        VariantList list;
        bool holdsChunkBuffer;
    };
    struct Case {
        const char* name;
        Kept (*take)(Variant& read);
    };
    const Case cases[] = {
        {"grown past its buffer",
         [](Variant& read) {
             VariantList& list = read.asVariantList();
             list.pop_back();
             list.push_back(Variant::readText(longText(2), VariantArena::heapOnly()));  // within the buffer
             EXPECT_TRUE(list.get_allocator().holdsChunkBuffer());
             list.push_back(Variant(9));  // past it
             EXPECT_FALSE(list.get_allocator().holdsChunkBuffer());
             list.pop_back();
             return Kept{VariantList(std::move(list)), false};
         }},
        {"copied out",
         [](Variant& read) {
             return Kept{read.asVariantList(), false};
         }},
        {"copy-assigned over a heap list",
         [](Variant& read) {
             VariantList list{Variant(1), Variant(2), Variant(3), Variant(4)};
             list = read.asVariantList();
             return Kept{std::move(list), false};
         }},
        {"move-assigned over a heap list",
         [](Variant& read) {
             VariantList list{Variant(1)};
             list = std::move(read.asVariantList());
             EXPECT_FALSE(list.get_allocator().holdsChunkBuffer());
             return Kept{std::move(list), false};
         }},
        {"move-constructed",
         [](Variant& read) {
             return Kept{VariantList(std::move(read.asVariantList())), true};
         }},
        {"swapped with a heap list",
         [](Variant& read) {
             VariantList list{Variant(5)};
             list.swap(read.asVariantList());
             EXPECT_EQ(read.asVariantList(), VariantList{Variant(5)});
             read.asVariantList().push_back(Variant(6));  // the heap buffer it took grows as ever
             return Kept{std::move(list), true};
         }},
        {"detached in place",
         [](Variant& read) {
             read.detach();
             EXPECT_FALSE(read.asVariantList().get_allocator().holdsChunkBuffer());
             return Kept{std::move(read.asVariantList()), false};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = VariantArena::chunksAlive();
        {
            auto arena = std::make_unique<VariantArena>();
            Variant elements[] = {Variant::readText(longText(0), *arena), Variant(1.0),
                                  Variant::readText(longText(2), *arena)};
            auto read = std::make_unique<Variant>(Variant::readList(elements, 3, *arena));
            ASSERT_TRUE(read->asVariantList().get_allocator().holdsChunkBuffer());
            Kept kept = c.take(*read);  // constructed: a list move-assigned would leave the buffer
            read.reset();
            arena.reset();
            const VariantList expected{Variant(longText(0)), Variant(1.0), Variant(longText(2))};
            EXPECT_EQ(kept.list, expected);
            EXPECT_EQ(kept.list.get_allocator().holdsChunkBuffer(), kept.holdsChunkBuffer);
            engine::detach(kept.list);
            EXPECT_EQ(VariantArena::chunksAlive(), before);
            EXPECT_EQ(kept.list, expected);
            kept.list.erase(kept.list.begin());
            kept.list.push_back(Variant("after"));
            EXPECT_EQ(kept.list, (VariantList{Variant(1.0), Variant(longText(2)), Variant("after")}));
        }
        EXPECT_EQ(VariantArena::chunksAlive(), before);
    }
}

// Read lists handed to other threads, which grow some past their chunk buffers and free them all: the
// buffers go back to their chunks from there, and the chunks go once the last of them has.
TEST(VariantArenaTest, ReadListBuffersFreedOnAnotherThread) {
    const size_t before = VariantArena::chunksAlive();
    {
        std::vector<Variant> lists;
        {
            VariantArena arena;
            for (int i = 0; i < 3000; ++i) {
                Variant elements[] = {Variant(static_cast<double>(i)), Variant::readText(longText(i), arena)};
                lists.push_back(Variant::readList(elements, 2, arena));
            }
        }
        ASSERT_GT(VariantArena::chunksAlive(), before + 1);
        std::vector<std::thread> threads;
        for (int t = 0; t < 3; ++t) {
            std::vector<Variant> handed;
            for (size_t i = static_cast<size_t>(t); i < lists.size(); i += 3)
                handed.push_back(std::move(lists[i]));
            threads.emplace_back([t, handed = std::move(handed)]() mutable {
                for (size_t i = 0; i < handed.size(); ++i) {
                    const int n = static_cast<int>(i) * 3 + t;
                    VariantList& list = handed[i].asVariantList();
                    if (i % 2 == 0) list.push_back(Variant(n));
                    EXPECT_EQ(list[1], Variant(longText(n)));
                }
                handed.clear();
            });
        }
        for (std::thread& thread : threads) thread.join();
    }
    EXPECT_EQ(VariantArena::chunksAlive(), before);
}

// A few rows kept from each of many large trees, taken the ways a record takes them (moved out, swapped
// in, merged in as members) and detached, cost about what heap copies of the same rows cost.
TEST(VariantArenaTest, RowsKeptFromManyTreesCostAboutTheirHeapCopies) {
    constexpr int kTrees = 40;
    constexpr int kRowsPerTree = 1000;  // several chunks a tree
    for (int road = 0; road < 3; ++road) {
        SCOPED_TRACE(road);
        const size_t start = heldBytes();
        VariantList kept;
        VariantMap members;
        {
            VariantArena arena;
            for (int t = 0; t < kTrees; ++t) {
                Variant reply = readReply(arena, t * kRowsPerTree, kRowsPerTree);
                VariantList& rows =
                    reply.asVariantMap()["result"].asVariantMap()["user_item"].asVariantList();
                for (int i = 0; i < kRowsPerTree; i += 50) {  // one row in 50
                    Variant& row = rows[static_cast<size_t>(i)];
                    if (road == 0) {
                        kept.push_back(std::move(row));
                        kept.back().detach();
                    } else if (road == 1) {
                        kept.emplace_back();
                        std::swap(kept.back(), row);
                        kept.back().detach();
                    } else {
                        Variant& member = members["row " + std::to_string(t * kRowsPerTree + i)];
                        std::swap(member, row);
                        member.detach();
                    }
                }
            }
        }
        const size_t held = heldBytes() - start;
        const size_t beforeCopies = heldBytes();
        const VariantList keptCopy = kept;
        const VariantMap membersCopy = members;
        const size_t copies = heldBytes() - beforeCopies;
        ASSERT_GT(copies, size_t{0});
        EXPECT_LE(held, 2 * copies) << held << " bytes held, heap copies " << copies;
        EXPECT_EQ(keptCopy.size() + membersCopy.size(), static_cast<size_t>(kTrees * kRowsPerTree / 50));
    }
}

// Reading a tree with each of its allocations failing in turn, heap blocks and chunks alike: every failure
// is a std::bad_alloc out of the read, and nothing it made stays behind.
TEST(VariantArenaTest, EveryFailedAllocationOfAReadThrowsAndLeavesNothing) {
    {
        VariantArena warm;  // the chunk source is made once per process: before the first count
        Variant first = readReply(warm, 0, 1);
        Variant named = readLongNames(warm, 1);
    }
    const size_t chunksBefore = VariantArena::chunksAlive();
    // The first node of a fresh arena opens its chunk: a list's, a map's and a text's.
    for (int kind = 0; kind < 3; ++kind) {
        VariantArena arena;
        Variant elements[] = {Variant(1), Variant::readText(longText(1), VariantArena::heapOnly())};
        std::string_view names[] = {"a", "b"};
        VariantArena::failChunkRequest(1);
        if (kind == 0) {
            EXPECT_THROW(Variant::readList(elements, 2, arena), std::bad_alloc);
        } else if (kind == 1) {
            EXPECT_THROW(Variant::readMap(names, elements, 2, arena), std::bad_alloc);
        } else {
            EXPECT_THROW(Variant::readText(longText(2), arena), std::bad_alloc);
        }
        VariantArena::failChunkRequest(0);
        EXPECT_EQ(elements[1], Variant(longText(1)));  // nothing was moved from
        EXPECT_EQ(VariantArena::chunksAlive(), chunksBefore);
    }
    // A list, and an object with a long name, read at a chunk's edge: none of their nodes, or the buffer
    // or the name after the others, or the first node opens the next chunk. Three texts of the largest
    // size a chunk takes and a filler move the edge by eight bytes a step across them all.
    for (const bool list : {true, false}) {
        int throws = 0;
        int steps = 0;
        for (size_t filler = 16200; filler <= 16368; filler += 8, ++steps) {
            SCOPED_TRACE(std::string(list ? "list" : "object") + ", filler " + std::to_string(filler));
            VariantArena arena;
            std::vector<Variant> fill;
            for (int i = 0; i < 3; ++i)
                fill.push_back(Variant::readText(std::string(VariantArena::kLargest - 9, 'x'), arena));
            fill.push_back(Variant::readText(std::string(filler, 'y'), arena));
            Variant elements[] = {Variant(1), Variant::readText(longText(1), VariantArena::heapOnly())};
            std::string_view names[] = {"a name past what a name holds in place", "b"};
            const size_t heapBefore = heapAndChunks();
            const size_t chunksFilled = VariantArena::chunksAlive();
            VariantArena::failChunkRequest(1);
            bool threw = false;
            try {
                if (list) {
                    Variant read = Variant::readList(elements, 2, arena);
                    EXPECT_EQ(read, Variant(VariantList{Variant(1), Variant(longText(1))}));
                } else {
                    Variant read = Variant::readMap(names, elements, 2, arena);
                    EXPECT_EQ(valueOf(read.asVariantMap(), names[0]), Variant(1));
                }
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            VariantArena::failChunkRequest(0);
            if (threw) {
                ++throws;
                EXPECT_EQ(elements[1], Variant(longText(1)));  // nothing was moved from
                EXPECT_EQ(heapAndChunks(), heapBefore);
                EXPECT_EQ(VariantArena::chunksAlive(), chunksFilled);
            }
        }
        EXPECT_GE(throws, 3);  // at the last node, at one before it, at the first
        EXPECT_LT(throws, steps);
    }
    EXPECT_EQ(VariantArena::chunksAlive(), chunksBefore);
    for (const bool chunks : {false, true}) {
        bool finished = false;
        for (size_t nth = 1; !finished; ++nth) {
            SCOPED_TRACE(std::string(chunks ? "chunk request " : "heap allocation ") + std::to_string(nth));
            const size_t heapBefore = heapAndChunks();
            {
                VariantArena arena;
                if (chunks) {
                    VariantArena::failChunkRequest(nth);
                } else {
                    tFailAllocationIn = nth;
                }
                try {
                    Variant reply = readReply(arena, 0, 200);
                    Variant scanned = readLongNames(arena, 5);
                    Variant indexed = readLongNames(arena, 40);
                    expectLongNames(scanned, 5);
                    expectLongNames(indexed, 40);
                    finished = true;
                } catch (const std::bad_alloc&) {
                }
                tFailAllocationIn = 0;
                VariantArena::failChunkRequest(0);
            }
            EXPECT_EQ(VariantArena::chunksAlive(), chunksBefore);
            EXPECT_EQ(heapAndChunks(), heapBefore);
            ASSERT_LT(nth, 100000u);
        }
    }
}

// The leak checker sees what nodes in chunks point to (here member names too long to stay in place) as
// reachable while the nodes live: chunks are not the heap it scans by itself.
TEST(VariantArenaTest, WhatLiveNodesPointToIsNoLeak) {
#if !defined(TARVESSA_ARENA_POISON)
    GTEST_SKIP() << "the leak checker runs with the address sanitizer";
#else
    VariantArena arena;
    std::vector<std::string> names;
    std::vector<Variant> values;
    for (int i = 0; i < 64; ++i) {
        names.push_back("a member name longer than a string holds in place " + std::to_string(i));
        values.emplace_back(i);
    }
    std::vector<std::string_view> views(names.begin(), names.end());
    Variant tree = Variant::readMap(views.data(), values.data(), static_cast<uint32_t>(views.size()), arena);
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
    EXPECT_EQ(tree.asVariantMap().size(), 64u);
#endif
}

}  // namespace

/*
 * Checks a map from names to variants: lookup, insertion, erasure, copying and moving, equality,
 * merging and reserving. A helper builds maps in which member i holds the number i, so expected
 * values, order and parity follow from the index, and a second helper lists the names as iteration
 * yields them. Several tests repeat their checks at sizes where the map is scanned and at sizes
 * where it is indexed, since both ways must behave alike. Each test builds its own maps, so they
 * share no changing state and can run in any order.
 */
#include "engine/base/VariantMap.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

std::string name(int i) {
    return "member_" + std::to_string(i);
}

// Names go in by rising index, so both the arrival order and the values are known: numbered(3)
// holds member_0 = 0, member_1 = 1 and member_2 = 2.
VariantMap numbered(int count) {
    VariantMap map;
    for (int i = 0; i < count; ++i) map[name(i)] = i;
    return map;
}

std::vector<std::string> namesInOrder(const VariantMap& map) {
    std::vector<std::string> names;
    for (const auto& [key, value] : map) names.push_back(key);
    return names;
}

// Sizes on both sides of the scan limit, of the block boundaries and of the index's growth steps.
const int kSizes[] = {0, 1, 4, 5, 15, 16, 17, 21, 22, 33, 42, 43, 100, 1000};

TEST(VariantMapTest, FindsEveryMemberAndNoOtherAtAnySize) {
    for (int size : kSizes) {
        SCOPED_TRACE(size);
        const VariantMap map = numbered(size);
        ASSERT_EQ(map.size(), static_cast<size_t>(size));
        EXPECT_EQ(map.empty(), size == 0);
        for (int i = 0; i < size; ++i) {
            auto it = map.find(name(i));
            ASSERT_NE(it, map.end()) << name(i);
            EXPECT_EQ(it->first, name(i));
            EXPECT_EQ(it->second, Variant(i));
            EXPECT_EQ(map.count(name(i)), 1u);
            EXPECT_EQ(valueOf(map, name(i)), Variant(i));
        }
        // Near misses of real names: the empty text, the bare prefix, a negative index, another
        // case, and member_00, which is as long as member_10. None may match at any size,
        // including 0, where the map holds nothing.
        for (const char* missing : {"", "member_", "member_-1", "Member_0", "member_00"}) {
            EXPECT_EQ(map.find(missing), map.end()) << missing;
            EXPECT_FALSE(map.contains(missing));
            EXPECT_TRUE(valueOf(map, missing).isNull());
        }
        // Unlike valueOf, which reads an absent name as null, at() throws. The cast discards the
        // result that the macro has no use for.
        EXPECT_THROW(static_cast<void>(map.at("absent")), std::out_of_range);
        // Iteration: every member once, in arrival order.
        std::vector<std::string> expected;
        // Arrival order differs from sorted order once there are more than ten members: sorting
        // would put member_10 ahead of member_2, while here it comes after member_9.
        for (int i = 0; i < size; ++i) expected.push_back(name(i));
        EXPECT_EQ(namesInOrder(map), expected);
        EXPECT_EQ(static_cast<int>(std::distance(map.begin(), map.end())), size);
    }
}

TEST(VariantMapTest, TheFirstOfDuplicateNamesWinsInEveryInsertingCall) {
    // Both sizes must be at least 2, because the name used below is member_1 and has to be present
    // with the value 1.
    for (int size : {3, 40}) {  // scanned and indexed
        SCOPED_TRACE(size);
        VariantMap map = numbered(size);
        const std::string taken = name(1);
        // The second part of the result is false when nothing was inserted. Each call offers a
        // different text, so a wrong overwrite would show in the value check below.
        EXPECT_FALSE(map.insert({taken, Variant("insert")}).second);
        EXPECT_FALSE(map.emplace(taken, Variant("emplace")).second);
        EXPECT_FALSE(map.emplace(std::piecewise_construct, std::forward_as_tuple(taken),
                                 std::forward_as_tuple("piecewise"))
                         .second);
        EXPECT_FALSE(map.try_emplace(std::string_view(taken), "try").second);
        // The list form returns nothing to test. One name is taken and one is new, so the size
        // rises by exactly one, for example from 3 to 4.
        map.insert({{taken, Variant("list")}, {"fresh", Variant("new")}});
        EXPECT_EQ(map.at(taken), Variant(1));
        EXPECT_EQ(map.at("fresh"), Variant("new"));
        EXPECT_EQ(map.size(), static_cast<size_t>(size) + 1);
        map[taken] = "assigned";  // operator[] and insert_or_assign do replace
        EXPECT_EQ(map.at(taken), Variant("assigned"));
        // False here means the name already existed, not that the call did nothing: the value
        // still becomes 7.
        EXPECT_FALSE(map.insert_or_assign(taken, Variant(7)).second);
        EXPECT_EQ(map.at(taken), Variant(7));
        const VariantMap braced{{"a", Variant(1)}, {"a", Variant(2)}};
        EXPECT_EQ(braced.size(), 1u);
        EXPECT_EQ(braced.at("a"), Variant(1));
    }
}

TEST(VariantMapTest, MembersNeverMoveWhileTheMapGrows) {
    VariantMap map;
    // The reference, the list inside it and the key pointer are all taken while the map has one
    // member, then used after 2000 more have arrived. Storage that relocated members as it grew
    // would leave all three dangling.
    Variant& first = map["first"];
    first = VariantList{Variant(1), Variant(2)};
    VariantList& list = first.asVariantList();
    const VariantMap::key_type* key = &map.begin()->first;
    for (int i = 0; i < 2000; ++i) map[name(i)] = std::string(40, 'x');
    list.push_back(Variant(3));  // still the member's own list (a moved one would trip the sanitizer)
    // Comparing addresses, not values, shows that lookup still leads to the same object and not to
    // an equal copy elsewhere.
    EXPECT_EQ(&map.at("first"), &first);
    EXPECT_EQ(*key, "first");
    EXPECT_EQ(map.at("first").asVariantList().size(), 3u);
}

TEST(VariantMapTest, ErasingKeepsEveryOtherMemberReachable) {
    for (int size : kSizes) {
        SCOPED_TRACE(size);
        VariantMap map = numbered(size);
        // Erase the even members while iterating, as callers do.
        for (auto it = map.begin(); it != map.end();) {
            if (it->second.asInt() % 2 == 0) {
                // Erasing invalidates the iterator to the erased member, so the loop goes on from
                // the one returned, which is the next member. Advancing here as well would skip a
                // member.
                it = map.erase(it);
            } else {
                ++it;
            }
        }
        // The odd values are left: size 5 holds 0 to 4, loses 0, 2 and 4, and keeps 1 and 3, which
        // is 5 / 2 = 2.
        EXPECT_EQ(map.size(), static_cast<size_t>(size / 2));
        // Inserting into a set fails on a repeat, which catches iteration that yields a member
        // twice after the erasures.
        std::set<std::string> seen;
        for (const auto& [key, value] : map) {
            EXPECT_EQ(value.asInt() % 2, 1) << key;
            EXPECT_TRUE(seen.insert(key).second) << key << " twice";
        }
        for (int i = 0; i < size; ++i) EXPECT_EQ(map.count(name(i)), i % 2 ? 1u : 0u) << name(i);
        // By name, then the names come back.
        EXPECT_EQ(map.erase(name(1)), size > 1 ? 1u : 0u);
        // The name is gone by now at any size, so a second erase removes nothing and reports 0.
        EXPECT_EQ(map.erase(name(1)), 0u);
        // The even names were erased above, so emplace must insert them afresh. The negated value
        // tells a new member from a leftover: member_4 now reads -4, not 4.
        for (int i = 0; i < size; i += 2) map.emplace(name(i), Variant(-i));
        for (int i = 0; i < size; i += 2) EXPECT_EQ(map.at(name(i)), Variant(-i));
        map.erase(map.begin(), map.end());
        EXPECT_TRUE(map.empty());
        EXPECT_EQ(map.begin(), map.end());
        // A map emptied by a range erase must still take members, and iteration must show no trace
        // of the old ones.
        map["again"] = 1;
        EXPECT_EQ(namesInOrder(map), std::vector<std::string>{"again"});
    }
}

TEST(VariantMapTest, CopiesAndMovesAreWholeAndIndependent) {
    for (int size : {0, 3, 40}) {
        SCOPED_TRACE(size);
        VariantMap original = numbered(size);
        // A list within a map within the map, so that a copy sharing any inner level with its
        // source would be noticed.
        original["nested"] = VariantMap{{"deep", Variant(VariantList{Variant("x")})}};
        VariantMap copy = original;
        EXPECT_EQ(copy, original);
        copy["nested"].asVariantMap()["deep"] = 0;
        // With size 0 this adds a member the original lacks; with the other sizes it replaces the
        // value 0.
        copy[name(0)] = "changed";
        EXPECT_EQ(original.at("nested").asVariantMap().at("deep"), Variant(VariantList{Variant("x")}));
        EXPECT_NE(copy, original);

        VariantMap moved = std::move(copy);
        EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): moved-from maps are empty
        EXPECT_EQ(moved.at(name(0)), Variant("changed"));
        // Assigning gives the moved-from map contents again, so it has to be usable as a target
        // and not just empty.
        copy = moved;
        EXPECT_EQ(copy, moved);
        copy = copy;  // self-assignment keeps everything
        EXPECT_EQ(copy, moved);

        // Assigned from one of its own members: the member is taken before the map is replaced.
        VariantMap outer{{"child", Variant(original)}, {"other", Variant(1)}};
        outer = outer.at("child").asVariantMap();
        EXPECT_EQ(outer, original);
        VariantMap outer2{{"child", Variant(original)}};
        // The source lives inside the map being replaced, so releasing the old members before
        // taking it would destroy what is being moved.
        outer2 = std::move(outer2["child"].asVariantMap());
        EXPECT_EQ(outer2, original);
    }
}

TEST(VariantMapTest, EqualityIgnoresOrder) {
    VariantMap forward, backward;
    for (int i = 0; i < 30; ++i) forward[name(i)] = i;
    // The same 30 pairs arrive in opposite order, so comparing the two maps position by position
    // would fail.
    for (int i = 29; i >= 0; --i) backward[name(i)] = i;
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(Variant(forward), Variant(backward));
    // One value differs, 4 against 3, while names and sizes still agree. The erase below then
    // makes the sizes differ, 29 against 30.
    backward[name(3)] = 4;
    EXPECT_NE(forward, backward);
    backward.erase(name(3));
    EXPECT_NE(forward, backward);
    // Same size and same value under different names. The extra parentheses keep the macro from
    // splitting its arguments at the commas inside the braces.
    EXPECT_NE((VariantMap{{"a", Variant(1)}}), (VariantMap{{"b", Variant(1)}}));
}

TEST(VariantMapTest, MergeMovesOnlyTheNamesThisMapLacks) {
    VariantMap target{{"kept", Variant(1)}, {"both", Variant("target's")}};
    VariantMap source = numbered(30);
    source["both"] = "source's";
    // The source has 31 members and the target 2. The 30 numbered ones move over, giving 32, while
    // "both" is already taken and so stays behind in the source with its own value.
    target.merge(source);
    EXPECT_EQ(target.size(), 32u);
    EXPECT_EQ(target.at("both"), Variant("target's"));
    EXPECT_EQ(target.at(name(29)), Variant(29));
    EXPECT_EQ(source, (VariantMap{{"both", Variant("source's")}}));
}

TEST(VariantMapTest, ReserveThenFillAndClear) {
    VariantMap map;
    map.reserve(12);
    // Filling to 40 goes well past the 12 reserved: a reservation is no upper limit.
    for (int i = 0; i < 40; ++i) map.try_emplace(name(i), i);
    EXPECT_EQ(map.size(), 40u);
    // Reserving while 40 members are present must keep them findable, which the loop over all 100
    // checks.
    map.reserve(100);
    for (int i = 40; i < 100; ++i) map.try_emplace(name(i), i);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(map.at(name(i)), Variant(i));
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.find(name(0)), map.end());
    // A cleared map must accept a new reservation and new members.
    map.reserve(3);
    map["x"] = 1;
    EXPECT_EQ(map.size(), 1u);
}

}  // namespace

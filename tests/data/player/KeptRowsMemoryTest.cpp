// What the record keeps from large replies (read into the reader's chunks, engine/base/VariantArena.h)
// costs about what heap copies of the same rows cost, by every road a reply reaches the record on: the
// command layer moves the result in, the merge moves rows of new ids in and swaps rows of known ids in,
// merges members into user_info, and swaps in tables a reply replaces whole. Each reply is mostly rows
// the record does not keep, so a kept row that held on to its reply's storage would show.
#include <string>
#include <utility>

#include "data/player/PlayerFixture.h"
#include "engine/base/VariantArena.h"
#include "support/HeldBytes.h"

namespace playertest {
namespace {

using engine::VariantArena;

using testsupport::heldBytes;

// Rows nobody keeps, about `bytes` of them.
std::string fillerRows(int reply, size_t bytes) {
    std::string rows;
    for (int i = 0; rows.size() < bytes; ++i) {
        rows += "{\"id\":" + std::to_string(i) + ",\"name\":\"a row of reply " + std::to_string(reply) +
                " the record drops\",\"tags\":[1,2,\"a tag long enough to be a node\"]},";
    }
    rows.pop_back();
    return rows;
}

// Reply `k`: 20 KB of rows the record drops around a new world animal row, a known world plant row, a
// user_info member and a friend list.
std::string replyText(int k) {
    const std::string n = std::to_string(k);
    return "{\"result_code\":0,\"api_code\":1,\"server_time\":0,\"result\":{\"dropped_a\":[" +
           fillerRows(k, 10000) + "],\"world_animal_info\":[{\"id\":" + std::to_string(1000 + k) +
           ",\"animal_id\":" + n + ",\"name\":\"the animal kept from reply " + n +
           "\"}],\"world_plant_info\":[{\"id\":" + std::to_string(k % 5) + ",\"plant_id\":" + n +
           ",\"name\":\"the plant kept from reply " + n + "\"}],\"user_info\":{\"note " + n +
           "\":\"a member kept from reply " + n + "\"},\"friend_info\":[{\"user_id\":" + n +
           ",\"name\":\"a friend from reply " + n + "\"}],\"dropped_b\":[" + fillerRows(k, 10000) + "]}}";
}

class KeptRowsMemoryTest : public PlayerFixture {};

TEST_F(KeptRowsMemoryTest, WhatTheRecordKeepsFromLargeRepliesCostsAboutItsHeapCopy) {
    constexpr int kReplies = 300;
    ASSERT_GE(replyText(0).size(), size_t{20} << 10);  // read into chunks
    ServerApiCalls* api = ServerApiCalls::getInstance();
    for (int k = 0; k < kReplies; ++k) {
        api->inputResponseDatas(parse(replyText(k)));
        manager()->mergeResultData(api->takeResultData());
    }
    Player::PlayerParam& p = param();
    ASSERT_EQ(valueOf(p.user_info, "note 299"), Variant("a member kept from reply 299"));
    ASSERT_EQ(p.friend_info.size(), 1u);
    ASSERT_EQ(p.world_plant_info.size(), 5u);
    ASSERT_GE(p.world_animal_info.size(), static_cast<size_t>(kReplies));

    // What heap copies of the kept parts take.
    size_t copies = 0;
    {
        const size_t before = heldBytes();
        const VariantList animals = p.world_animal_info;
        const VariantList plants = p.world_plant_info;
        const VariantList friends = p.friend_info;
        const VariantMap userInfo = p.user_info;
        copies = heldBytes() - before;
    }
    // What the kept parts themselves hold: the difference their going makes.
    const size_t withKept = heldBytes();
    {
        VariantList animals = std::move(p.world_animal_info);
        VariantList plants = std::move(p.world_plant_info);
        VariantList friends = std::move(p.friend_info);
        VariantMap userInfo = std::move(p.user_info);
    }
    const size_t held = withKept - heldBytes();
    EXPECT_LE(held, 2 * copies) << held << " bytes held, heap copies take " << copies;
}

}  // namespace
}  // namespace playertest

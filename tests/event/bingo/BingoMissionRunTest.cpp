// A mission of the bingo card played as a run of the event's dungeon, against the loopback server: the
// run's result goes with the card last viewed and every member the server reads, the server stamps the
// card's next open panel, and the card plays that stamp when it opens again.
#include <set>

#include "event/bingo/BingoTestSupport.h"

namespace bingotest {
namespace {

class BingoMissionRunTest : public BingoTest {};

TEST_F(BingoMissionRunTest, ARunsResultStampsTheCardLastViewedAndTheCardPlaysTheNewStamp) {
    // The senior card, index 1, goes first, so the second pass finds it already stamped and can
    // show that a run for card 0 leaves it alone.
    for (int card : {1, 0}) {
        SCOPED_TRACE(card);
        // Returns to the world scene at the root, so the card scene opened at the end of the first
        // pass is gone and the second pass opens a new one.
        changeScene(5, SceneManager::POP_TO_ROOT);
        // Panels 0 and 1 are in state 2, stamped and already shown, and the rest are 0, which
        // makes panel 2 the next open one.
        setPanels(card, {{0, 2}, {1, 2}});
        mine([](loopback::Account& a) { a.stamina = 30; });
        // The start call below has the same arguments in both passes; this is the client's value
        // that makes the result's lv 1 and then 0.
        record()->bingoSheet = card;
        ServerApiCalls* api = ServerApiCalls::getInstance();
        api->serverApi_StartQuestBingo(1, StageManager::kBingoStage, 1, 0, 0);
        ASSERT_TRUE(waitIdle());
        ASSERT_TRUE(api->isResultReady) << "the event's quest starts";
        PlayerManager::getInstance()->serverDataUpdate();
        // Drops the start's requests, so the log read below begins with the result.
        server_->clearRequests();
        // In the second pass this holds card 1 with panels 0, 1 and 2 all in state 2.
        const std::vector<int> other = serverPanels(1 - card);

        StageManager::getInstance()->sendClearForServerEventBingo();
        ASSERT_TRUE(waitIdle());
        ASSERT_TRUE(api->isResultReady);
        PlayerManager::getInstance()->serverDataUpdate();
        const auto results = requestsOf("GetQuestResultBingo");
        ASSERT_EQ(results.size(), 1u);
        // Comparing whole key sets makes a missing member fail as well as an extra one, whatever
        // their order.
        std::set<std::string> members;
        for (const auto& [key, value] : results[0].second) members.insert(key);
        EXPECT_EQ(members, (std::set<std::string>{"stage",         "exp",          "gold",
                                                  "stb",           "treasure_box", "animal_capsule",
                                                  "plant_capsule", "event_id",     "lv",
                                                  "dungeon",       "mana",         "magic",
                                                  "damage",        "recover",      "block",
                                                  "hard_block",    "fire_block",   "thunder_block",
                                                  "ice_block",     "sp_block",     "_gold_secret_block"}));
        EXPECT_EQ(engine::valueOf(results[0].second, "event_id").asInt(), 1);
        EXPECT_EQ(engine::valueOf(results[0].second, "lv").asInt(), card);
        EXPECT_EQ(serverPanels(card)[2], 1) << "the next open panel, stamped and not yet shown";
        EXPECT_EQ(serverPanels(1 - card), other) << "the other card is untouched";

        BingoEventScene* scene = openCard();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->getCardIndex(), card);
        EXPECT_EQ(scene->getNewStamps(), std::vector<int>{2});
        EXPECT_EQ(scene->getStampStates()[0], BingoEventScene::kStamped);
        ASSERT_TRUE(settle(scene));
        EXPECT_TRUE(shown(scene->getStamp(2)));
        EXPECT_EQ(serverPanels(card)[2], 2) << "shown once the card has read it";
    }
}

}  // namespace
}  // namespace bingotest

// What the stage manager sends for a run, as the loopback server receives it: the quest result of a clear
// with the run's pick-ups and the set-top-box flag, the give-up with gold 0, the bingo sends, and the
// cleared-floor count a clear raises (never lowers).
#include <gtest/gtest.h>

#include "data/StageManager.h"
#include "data/support/DataTestSupport.h"
#include "net/client/support/ClientFixture.h"
#include "server/LoopbackServer.h"
#include "support/LoopbackGame.h"

namespace {

using engine::valueOf;
using engine::VariantMap;

// Each test puts values into the stage manager and the player, triggers a send, and reads what
// arrived through sent(). The stage manager is a singleton that outlives a test, so every test
// sets the stage and floor it relies on.
class StageResultSendTest : public nettest::ClientFixture {
protected:
    // The server must be up before a test sends, and the master rows are in place before
    // StageManager::init() runs. A failed start leaves SetUp at the ASSERT and gtest then skips
    // the test body, so player_ is not used while null.
    void SetUp() override {
        ClientFixture::SetUp();
        loopback::LoopbackServerOptions options;
        options.assetsDir = TARVESSA_ASSETS_DIR;
        ASSERT_TRUE(server_.start(options));
        datatest::freshMaster();
        datatest::setMaster(11, R"([{"floor":1,"exp":[10]},{"floor":6,"exp":[40,50,60,70,80,90]}])");
        StageManager::getInstance()->init();
        player_ = &datatest::freshPlayer();
    }
    void TearDown() override {
        ClientFixture::TearDown();
        server_.stop();
    }

    // The "data" of the one request the server received since the last call.
    VariantMap sent(const std::string& command) {
        // Waiting for idle lets the request reach the server before the list is read. The checks
        // are EXPECTs because gtest's ASSERTs need a void function, hence the explicit return that
        // keeps back() off an empty list.
        EXPECT_TRUE(waitIdle());
        const auto requests = server_->requests();
        // The list was copied above, so clearing the server's own leaves the next call with just
        // the requests made after this one.
        server_->clearRequests();
        EXPECT_EQ(requests.size(), 1u);
        if (requests.empty()) return {};
        EXPECT_EQ(requests.back().command, command);
        return valueOf(nettest::parse(requests.back().json), "data").asVariantMap();
    }

    testsupport::LoopbackGame server_;
    Player* player_ = nullptr;
};

TEST_F(StageResultSendTest, AClearRaisesTheClearedFloorsAndSendsTheResultWithThePickups) {
    StageManager* stages = StageManager::getInstance();
    stages->selectStage = 1;
    stages->selectFloor = 2;
    // Floors count from 0, so clearing floor 2 would give a count of 3, below the 5 stored here.
    player_->playerParam.stageClearFloor[1] = 5;
    player_->gameProgress = 100;
    player_->gameGold = 77;
    player_->playerParam.boostItems = {2, 0, 0, 0, 0, 0};
    player_->treasureBoxRares = {1, 3};
    player_->animalCapsuleRares = {2};
    PlayerManager::getInstance()->isStb = true;
    stages->clear();
    EXPECT_EQ(player_->playerParam.stageClearFloor[1], 5) << "an earlier floor keeps the count";
    const VariantMap result = sent("GetQuestResult");
    EXPECT_EQ(nettest::canonical(result),
              nettest::canonical(nettest::parse(R"({"stage":1,"floor":2,"exp":120,"gold":100,"stb":1,
                  "treasure_box":"1,3","animal_capsule":"2","plant_capsule":""})")));

    // Floor 5 gives 5 + 1 = 6, one above the stored 5, so this clear raises the count.
    stages->selectFloor = 5;
    PlayerManager::getInstance()->isStb = false;
    stages->clear();
    EXPECT_EQ(player_->playerParam.stageClearFloor[1], 6);
    EXPECT_EQ(valueOf(sent("GetQuestResult"), "stb").asInt(), 0);

    // A stage beyond the floor lists changes nothing there and is still reported.
    stages->selectStage = 20;
    stages->clear();
    // Index 20 lies outside the 15 entries; the unchanged size shows that the list was not grown
    // to fit it.
    EXPECT_EQ(player_->playerParam.stageClearFloor.size(), 15u);
    EXPECT_EQ(valueOf(sent("GetQuestResult"), "stage").asInt(), 20);
}

TEST_F(StageResultSendTest, TheGiveUpSendsTheFailedExperienceAndNoGold) {
    StageManager* stages = StageManager::getInstance();
    stages->selectStage = 1;
    stages->selectFloor = 1;
    player_->gameProgress = 37;
    player_->gameGold = 500;
    stages->sendGiveUpForServer();
    EXPECT_EQ(nettest::canonical(sent("GiveUpQuest")),
              nettest::canonical(nettest::parse(R"({"stage":1,"floor":1,"exp":18,"gold":0})")));
}

TEST_F(StageResultSendTest, TheBingoSendsUseStageOneTheEventAndTheSheet) {
    StageManager* stages = StageManager::getInstance();
    stages->selectStage = 1;
    stages->selectFloor = 0;
    player_->gameProgress = 100;
    player_->gameGold = 10;
    player_->bingoSheet = 1;
    // The type 1 row comes second on purpose: event_id 9 below proves the row is chosen by type,
    // not by position.
    player_->playerParam.event_info = datatest::rows(R"([{"id":7,"type":2},{"id":9,"type":1}])");
    stages->sendClearForServerEventBingo();
    const VariantMap bingo = sent("GetQuestResultBingo");
    EXPECT_EQ(valueOf(bingo, "stage").asInt(), 1);
    EXPECT_EQ(valueOf(bingo, "exp").asInt(), 80);
    EXPECT_EQ(valueOf(bingo, "event_id").asInt(), 9);
    EXPECT_EQ(valueOf(bingo, "lv").asInt(), 1);
    EXPECT_EQ(valueOf(bingo, "dungeon").asInt(), 1);
    stages->sendGiveUpForServerEventBingo();
    EXPECT_EQ(nettest::canonical(sent("GiveUpQuestBingo")),
              nettest::canonical(nettest::parse(R"({"stage":1,"exp":80,"gold":0})")));
}

}  // namespace

// The stage table and run results: names and per-floor values of the selected stage, the experience and
// gold arithmetic (single precision for the share, double for the boost), floor progress after a clear
// (never lowered), what is sent to the server, and stage and floor indexes beyond the data.
#include <gtest/gtest.h>

#include "data/StageManager.h"
#include "data/support/DataTestSupport.h"
#include "support/LogCapture.h"

namespace {

class StageManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        datatest::freshMaster();
        // Fifteen stages: three floors each, stage 14 (bingo) included.
        std::string table = "[";
        for (int s = 0; s < 15; ++s) {
            table +=
                (s ? "," : "") + std::string(R"({"stage_name":"洞窟)") + std::to_string(s) +
                R"( 地下","zone_name":"Z)" + std::to_string(s) + R"(","town_name":"T)" + std::to_string(s) +
                R"(","dungeon_name":"D)" + std::to_string(s) + R"(","floor":3,"jump_cost":)" +
                std::to_string(10 * s) +
                R"(,"stamina":[5,6,7],"exp":[50,60,70],"map_file_name":["m1","m2","m3"],"dungeon_back_ground_id":[0,1,2]})";
        }
        datatest::setMaster(11, table + "]");
        stages()->init();
        player_ = &datatest::freshPlayer();
    }
    static StageManager* stages() { return StageManager::getInstance(); }
    std::vector<int32_t>& open() { return player_->playerParam.stageOpenFloor; }
    std::vector<int32_t>& cleared() { return player_->playerParam.stageClearFloor; }

    Player* player_ = nullptr;
};

TEST_F(StageManagerTest, TheSelectedStageAnswersItsNamesAndFloorValues) {
    stages()->selectStage = 3;
    stages()->selectFloor = 2;
    EXPECT_EQ(stages()->getStageName(3), "洞窟3 地下3");
    EXPECT_EQ(stages()->getSelectTownName(), "T3");
    EXPECT_EQ(stages()->getZoneName(4), "Z4");
    EXPECT_EQ(stages()->getDungeonName(14), "D14");
    EXPECT_EQ(stages()->getJumpCost(2), 20);
    EXPECT_EQ(stages()->getSelectFloorNum(), 3);
    EXPECT_EQ(stages()->getFloorStamina(1), 6);
    EXPECT_EQ(stages()->getSelectMapFileName(), "m3");
    EXPECT_EQ(stages()->getFloorBackGroundId(), 2);
    for (int s = 0; s < 15; ++s) {
        stages()->selectStage = s;
        EXPECT_FALSE(stages()->checkStageClear()) << s;
    }
}

TEST_F(StageManagerTest, StagesAndFloorsOutsideTheDataGiveSafeAnswersWithALogLine) {
    testsupport::LogCapture log;
    EXPECT_EQ(stages()->getFloorNum(15), 0);
    EXPECT_EQ(stages()->getTownName(-1), "");
    stages()->selectStage = 2;
    stages()->selectFloor = 3;
    EXPECT_EQ(stages()->getSelectMapFileName(), "");
    EXPECT_EQ(stages()->getFloorExp(-1), 0);
    stages()->selectStage = 40;
    EXPECT_FALSE(stages()->checkStageClear());
    EXPECT_EQ(stages()->getStageName(1), "1");
    EXPECT_EQ(log.lines().size(), 6u);
    EXPECT_EQ(log.count("checkStageClear"), 1u);
}

TEST_F(StageManagerTest, ExperienceAndGoldFollowTheProgressAndTheBoostSlots) {
    struct Case {
        int progress;
        int gold;
        std::array<int32_t, 6> boosts;
        int expClear, expFailed, resultGold;
    };
    const Case cases[] = {
        {100, 77, {0, 0, 0, 0, 0, 0}, 100, 50, 77}, {100, 77, {0, 0, 4, 0, 0, 0}, 130, 65, 77},
        {37, 77, {0, 0, 0, 0, 0, 0}, 68, 18, 77},   {37, 77, {4, 2, 0, 0, 0, 0}, 88, 23, 100},
        {37, 77, {0, 0, 0, 0, 0, 2}, 68, 18, 77},  // the sixth slot is not looked at
        {100, 77, {0, 0, 0, 0, 0, 4}, 100, 50, 77},
    };
    stages()->selectStage = 1;
    stages()->selectFloor = 0;  // floor experience 50
    for (const Case& c : cases) {
        player_->gameProgress = c.progress;
        player_->gameGold = c.gold;
        player_->playerParam.boostItems = c.boosts;
        EXPECT_EQ(stages()->getResultExpClear(), c.expClear) << c.progress << " " << c.boosts[0];
        EXPECT_EQ(stages()->getResultExpFailed(), c.expFailed) << c.progress << " " << c.boosts[0];
        EXPECT_EQ(stages()->getResultGold(), c.resultGold) << c.progress << " " << c.boosts[1];
    }
}

TEST_F(StageManagerTest, OpeningTheNextFloorNeverLowersAnOpenCount) {
    stages()->selectStage = 3;
    stages()->selectFloor = 0;
    open()[3] = 1;
    stages()->openNextFloor();
    EXPECT_EQ(open()[3], 2);
    // A replay of floor 0 once floor 3 is open keeps it open.
    open()[3] = 5;
    stages()->openNextFloor();
    EXPECT_EQ(open()[3], 5);
    EXPECT_FALSE(stages()->checkStageClear());

    // The last floor: the stage is cleared and the next stage's first floor opens.
    stages()->selectFloor = 2;
    stages()->openNextFloor();
    EXPECT_TRUE(stages()->checkStageClear());
    EXPECT_EQ(open()[4], 1);
    open()[4] = 3;
    stages()->openNextFloor();
    EXPECT_EQ(open()[4], 3);

    // Stage 7 ends the main chain, and the bingo stage opens nothing beyond the lists.
    for (int s : {7, 14}) {
        stages()->selectStage = s;
        const std::vector<int32_t> before = open();
        stages()->openNextFloor();
        EXPECT_TRUE(stages()->checkStageClear()) << s;
        EXPECT_EQ(open(), before) << s;
    }
}

TEST_F(StageManagerTest, AStageBeyondTheFloorListsIsLoggedAndWritesNothing) {
    open().assign(14, 0);
    cleared().assign(14, 0);
    stages()->selectStage = 13;
    stages()->selectFloor = 2;
    testsupport::LogCapture log;
    stages()->openNextFloor();  // stage 13 is not below lastStage: nothing to open
    stages()->selectStage = 14;
    stages()->selectFloor = 0;
    stages()->openNextFloor();
    EXPECT_EQ(open(), std::vector<int32_t>(14, 0));
    EXPECT_EQ(cleared(), std::vector<int32_t>(14, 0));
    EXPECT_EQ(log.count("outside the floor list"), 1u);
}

}  // namespace

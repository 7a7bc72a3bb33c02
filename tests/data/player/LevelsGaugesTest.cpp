// The player manager's level table, the header gauges in single precision, the start life, the stage
// result and the run's bookkeeping.
#include "data/ItemManager.h"
#include "data/player/PlayerFixture.h"

namespace playertest {
namespace {

// Checks the numbers the player manager derives from a four-row level table and from the player
// record. Most tests write user fields through setUser, call a manager method, then compare its
// result, the record's fields or a log line. The manager and its record are reached through a
// singleton, so SetUp puts both into a known state before each test. Later steps of a test often
// rely on values left by earlier ones, so their order matters.
class LevelsGaugesTest : public PlayerFixture {
protected:
    // The base SetUp has to run first, because it clears levelTable and would wipe these rows. The
    // first row is level 1. Level 2's negative "exp" and the equal ends of levels 3 and 4 feed the
    // edge cases of the tests below.
    void SetUp() override {
        PlayerFixture::SetUp();
        manager()->levelTable = parseList(R"([
            {"exp":120,"life":30,"mana":10,"stamina":50},
            {"exp":-5,"life":32,"mana":11,"stamina":52},
            {"exp":400,"life":34,"mana":12,"stamina":54},
            {"exp":400,"life":36,"mana":13,"stamina":56}])");
    }
    // The record merges the reply key by key, so fields not named in the JSON keep their earlier
    // values. A case must therefore name every field its result depends on.
    void setUser(const std::string& json) {
        record().setServerResult_user_info(parse(R"({"user_info":)" + json + "}"));
    }
};

TEST_F(LevelsGaugesTest, LevelColumnsByLevelAndOutsideTheTable) {
    EXPECT_EQ(manager()->getPlayerNextExp(1), 120);
    EXPECT_EQ(manager()->getPlayerNextExp(2), 0) << "a negative \"exp\" reads as 0";
    EXPECT_EQ(manager()->getPlayerLife(3), 34);
    EXPECT_EQ(manager()->getPlayerBaseStamina(4), 56);
    EXPECT_EQ(manager()->getPlayerBaseMana(1), 10);
    // Levels below 1 give 0 without the "beyond" message, which is why they are tried before level
    // 5. INT32_MIN is included because subtracting 1 from it to get a row index would overflow.
    for (int level : {0, -1, INT32_MIN}) {
        EXPECT_EQ(manager()->getPlayerNextExp(level), 0) << level;
        EXPECT_EQ(manager()->getPlayerLife(level), 0) << level;
    }
    EXPECT_FALSE(logged("beyond"));
    EXPECT_EQ(manager()->getPlayerLife(5), 0);
    EXPECT_TRUE(logged("-- PlayerManager: level 5 is beyond the 4 levels of the table --"));
}

TEST_F(LevelsGaugesTest, StaminaAndManaGaugesInSinglePrecisionAndAZeroMaximum) {
    struct Case {
        int value, maximum, gauge;
    };
    // 53 / 100 is 0.53 in double but 0.5299999 in single precision, and 21 / 20 × 100 is 104.99999.
    const Case cases[] = {{25, 50, 50},  {1, 3, 33}, {60, 50, 120}, {53, 100, 52},
                          {21, 20, 104}, {0, 50, 0}, {-5, 50, -10}, {7, 0, 0}};
    // The same pair goes into the stamina and the mana fields, so one expected column serves both
    // gauges. The result is cut toward zero and not clamped: 1 of 3 gives 33, 60 of 50 gives 120
    // and -5 of 50 gives -10.
    for (const Case& c : cases) {
        setUser(R"({"stamina":)" + std::to_string(c.value) + R"(,"max_stamina":)" +
                std::to_string(c.maximum) + R"(,"mana":)" + std::to_string(c.value) + R"(,"max_mana":)" +
                std::to_string(c.maximum) + "}");
        EXPECT_EQ(manager()->getPlayerStaminaGage(), c.gauge) << c.value << " of " << c.maximum;
        EXPECT_EQ(manager()->getPlayerManaGage(), c.gauge) << c.value << " of " << c.maximum;
    }
    // The pair 7 of 0 produces both messages; a zero maximum gives 0 instead of a division.
    EXPECT_TRUE(logged("-- getPlayerStaminaGage: the gauge's span is 0 --"));
    EXPECT_TRUE(logged("-- getPlayerManaGage: the gauge's span is 0 --"));

    // The key is erased directly because a merge through setUser can only add or replace keys.
    param().user_info.erase("max_mana");
    EXPECT_EQ(manager()->getPlayerManaGage(), 0) << "a missing maximum reads as 0";
}

TEST_F(LevelsGaugesTest, ExperienceGaugeSpansTheLevelAndTwoEqualEndsGiveZero) {
    struct Case {
        int level, experience, gauge;
    };
    // The gauge runs from the end of the previous level to the end of the current one. At level 3
    // that is 0 to 400, so 200 experience gives 200 / 400 × 100 = 50. For level 1 the lower end is
    // 0, as getPlayerNextExp gives for level 0.
    const Case cases[] = {
        {1, 30, 25},  // 30 of 0..120
        {1, 0, 0},
        {3, 200, 50},  // level 2 ends at 0 (its "exp" is -5), level 3 at 400
        {4, 400, 0},   // levels 3 and 4 both end at 400: the span is 0
    };
    for (const Case& c : cases) {
        setUser(R"({"level":)" + std::to_string(c.level) + R"(,"experience":)" +
                std::to_string(c.experience) + "}");
        EXPECT_EQ(manager()->getPlayerExpGage(), c.gauge)
            << "level " << c.level << " experience " << c.experience;
    }
    EXPECT_TRUE(logged("-- getPlayerExpGage: the gauge's span is 0 --"));

    manager()->levelTable = parseList(R"([{"exp":100}])");
    // Both fields are written again because the last case left level 4, which the new one-row
    // table doesn't have.
    setUser(R"({"level":1,"experience":53})");
    EXPECT_EQ(manager()->getPlayerExpGage(), 52) << "divided in single precision";
}

TEST_F(LevelsGaugesTest, StartLifeAddsLifeUpsAndOnlyTheFirstBoostSlotsLifeItem) {
    // The rows go in before ItemManager's init so that it starts from them. Id 30 appears twice
    // with different "param1" values, 20 and 5, to show that matching rows are summed.
    installMasterTable(ItemManager::kItemTable, R"([
        {"id":30,"type":7,"param1":20,"param2":0,"unlock_flag":1},
        {"id":31,"type":7,"param1":40,"param2":1,"unlock_flag":1},
        {"id":30,"type":7,"param1":5,"param2":0,"unlock_flag":1},
        {"id":32,"type":10,"param1":99,"param2":0,"unlock_flag":1}])");
    ItemManager::getInstance()->init();
    setUser(R"({"level":3})");
    param().lifeAddCount = 2;
    struct Case {
        std::array<int32_t, 6> boosts;
        int life;
    };
    // Each sum starts with the table's life for level 3, 34, and adds 5 for each of the two
    // life-ups. A boost adds "param1" only from rows with the slot's id, type 7 and "param2" 0, so
    // id 30 gives 20 + 5 = 25.
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0}, 34 + 10},
        {{30, 0, 0, 0, 0, 0}, 34 + 10 + 25},  // both type-7 rows of id 30 count
        {{31, 0, 0, 0, 0, 0}, 34 + 10},       // "param2" is not 0
        {{32, 0, 0, 0, 0, 0}, 34 + 10},       // not a boost item
        {{0, 30, 0, 0, 0, 0}, 34 + 10},       // only the first slot is looked at
    };
    for (const Case& c : cases) {
        param().boostItems = c.boosts;
        EXPECT_EQ(manager()->getGameLife(), c.life)
            << "first boost " << c.boosts[0] << ", second " << c.boosts[1];
    }
}

TEST_F(LevelsGaugesTest, StageResultCopiesLevelAndExperienceAndTheNewLimitsOnlyOnALevelRise) {
    setUser(R"({"stamina":7,"max_stamina":50,"dungeon_mana":30})");
    // The new limits are present in this reply although "up_level" is 0, so their presence alone
    // must not change stamina, which stays 7 of 50.
    param().quest_clear_info =
        parse(R"({"now_exp":250,"level":3,"up_level":0,"new_stamina":60,"new_mana":40})");
    EXPECT_TRUE(manager()->updateResultData());
    EXPECT_EQ(valueOf(param().user_info, "experience").asInt(), 250);
    EXPECT_EQ(valueOf(param().user_info, "level").asInt(), 3);
    EXPECT_EQ(valueOf(param().user_info, "stamina").asInt(), 7);
    EXPECT_EQ(valueOf(param().user_info, "max_stamina").asInt(), 50);

    // With "up_level" 1 the one value "new_stamina" fills both the current stamina and its
    // maximum, and "new_mana" goes to "dungeon_mana".
    param().quest_clear_info =
        parse(R"({"now_exp":260,"level":4,"up_level":1,"new_stamina":60,"new_mana":40})");
    manager()->updateResultData();
    EXPECT_EQ(valueOf(param().user_info, "stamina").asInt(), 60);
    EXPECT_EQ(valueOf(param().user_info, "max_stamina").asInt(), 60);
    EXPECT_EQ(valueOf(param().user_info, "dungeon_mana").asInt(), 40);

    // An empty reply doesn't keep the old values: experience 260 and level 4 are both overwritten.
    param().quest_clear_info.clear();
    manager()->updateResultData();
    EXPECT_EQ(valueOf(param().user_info, "experience"), Variant(0)) << "a missing member writes 0";
    EXPECT_EQ(valueOf(param().user_info, "level"), Variant(0));
}

TEST_F(LevelsGaugesTest, LevelRiseFromTheTableStopsAtTheCap) {
    setUser(R"({"level":1,"experience":130})");
    // The result is the number of levels gained, and the new level is stored as well. The climb
    // goes on past level 2, whose end reads as 0, and stops at level 3 because 130 is below 400.
    EXPECT_EQ(manager()->checkLevelUp(), 2) << "level 1 ends at 120, level 2 at 0, level 3 at 400";
    EXPECT_EQ(valueOf(param().user_info, "level").asInt(), 3);
    EXPECT_TRUE(logged("-- lv up 3 next 400 --"));

    param().maxLevel = 3;
    EXPECT_EQ(manager()->checkLevelUp(), 0);
    // The earlier rise stored level 3, so the level goes back to 1 first. A cap equal to the level
    // reached still allows both steps.
    setUser(R"({"level":1,"experience":130})");
    EXPECT_EQ(manager()->checkLevelUp(), 2);
    EXPECT_EQ(valueOf(param().user_info, "level").asInt(), 3);
}

TEST_F(LevelsGaugesTest, RunBookkeepingFromStartToHeal) {
    // These leftovers of an earlier run make the reset visible: gold, the recover flag and the
    // treasure list must be cleared, while the boost choice must survive to the last check.
    param().boostItems = {5, 0, 0, 0, 0, 0};
    record().gameGold = 80;
    record().isRecover = true;
    record().addGameTresureBox(1);
    manager()->gameInit();
    EXPECT_EQ(record().gameGold, 0);
    EXPECT_TRUE(record().treasureBoxRares.empty());
    EXPECT_FALSE(record().isRecover);
    EXPECT_EQ(record().destroyChipCounts, std::vector<int32_t>(101, 0));

    // The first argument picks the list: 11 the treasure boxes, 12 the plant capsules, 13 the
    // animal capsules. The third argument is the value stored. The neighbours 10 and 14 must add
    // to none of the three lists.
    manager()->getGameItem(11, 1, 3);
    manager()->getGameItem(12, 1, 2);
    manager()->getGameItem(13, 1, 4);
    manager()->getGameItem(10, 1, 3);
    manager()->getGameItem(14, 1, 3);
    EXPECT_EQ(record().treasureBoxRares, std::vector<int32_t>{3});
    EXPECT_EQ(record().plantCapsuleRares, std::vector<int32_t>{2});
    EXPECT_EQ(record().animalCapsuleRares, std::vector<int32_t>{4});

    // The valid chip types are 0 to 100, one for each counter. Type 7 is sent twice and must count
    // 2; types outside the range are logged and leave the counters alone.
    for (int chip : {0, 7, 7, 100}) manager()->aggregateDestroyMapChip(chip);
    for (int chip : {101, -1, INT32_MAX}) manager()->aggregateDestroyMapChip(chip);
    EXPECT_EQ(record().destroyChipCounts[0], 1);
    EXPECT_EQ(record().destroyChipCounts[7], 2);
    EXPECT_EQ(record().destroyChipCounts[100], 1);
    EXPECT_TRUE(logged("-- aggregateDestroyMapChip: chip type 101 is outside the 101 counters --"));
    EXPECT_TRUE(logged("-- aggregateDestroyMapChip: chip type -1 is outside the 101 counters --"));

    // A second call leaves the flag set and still writes its log line, hence the count of 2.
    manager()->completeIsRecover();
    manager()->completeIsRecover();
    EXPECT_TRUE(record().isRecover);
    EXPECT_EQ(log_.count("-- completeIsRecover --"), 2u);
    EXPECT_EQ(param().boostItems[0], 5) << "the boost choice is the setting screen's, not the run start's";
}

TEST_F(LevelsGaugesTest, FriendLimitRiseAgainstTheLastSeen) {
    setUser(R"({"friend_max":20})");
    EXPECT_FALSE(manager()->checkFriendMaxUp()) << "-1 after init";
    param().lastFriendMax = 20;
    EXPECT_TRUE(manager()->checkFriendMaxUp());
    setUser(R"({"friend_max":25})");
    EXPECT_FALSE(manager()->checkFriendMaxUp());
}

}  // namespace
}  // namespace playertest

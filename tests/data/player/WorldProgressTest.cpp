// The player manager's world update: floor progress from "clear_stage" and "clear_floor", the town lists
// and fruit counts from the world rows, every index from the server checked, and the two start-up
// look-ups of the world map.
#include "data/StageManager.h"
#include "data/player/AchievementWatch.h"
#include "data/player/PlayerFixture.h"

namespace playertest {
namespace {

// Each test puts server-shaped values into param(), runs updateWorldMap() on the manager and reads
// the outcome back from param(), record() and the log. The floor lists are indexed by stage
// number, 0 to 14, while the town lists start at 0 for stage 1. Progress and world rows stay in
// the player between calls, so a test that wants a clean start has to call resetClearStage()
// first. SetUp puts a stage table with known floor counts in place before the managers are
// initialised.
class WorldProgressTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        // Stage index 0 has 1 floor, 14 (the bingo stage) 3, every other 5.
        std::string stages = "[";
        // Every row is written with a comma after it, and the last comma is overwritten below by
        // the closing bracket, which keeps the text valid JSON.
        for (int stage = 0; stage < 15; ++stage)
            stages += R"({"floor":)" + std::to_string(stage == 0 ? 1 : stage == 14 ? 3 : 5) + "},";
        stages.back() = ']';
        // The table goes in before the two initialisations, so that they work on these floor
        // counts.
        installMasterTable(StageManager::kStageTable, stages);
        StageManager::getInstance()->init();
        manager()->initUseMasterData();
    }
    // Only writes the two inputs. Nothing is worked out from them until updateWorldMap() runs, and
    // the other members of user_stage_info keep their values.
    void stageInfo(int clearStage, int clearFloor) {
        param().user_stage_info["clear_stage"] = clearStage;
        param().user_stage_info["clear_floor"] = clearFloor;
    }
    // The three floor lists as "open/clear/confirm" per stage index.
    static std::string floors() {
        // The loop runs over the length of the open list and uses the same index for the other
        // two, so the three must be equally long. A space follows each stage, the last included,
        // which is why the expected texts end in one.
        std::string out;
        for (size_t s = 0; s < param().stageOpenFloor.size(); ++s)
            out += std::to_string(param().stageOpenFloor[s]) + "/" +
                   std::to_string(param().stageClearFloor[s]) + "/" +
                   std::to_string(param().stageConfirmFloor[s]) + " ";
        return out;
    }
    // As a fixture member it is built anew for each test, before SetUp runs.
    AchievementWatch achievements_;
};

// "clear_floor" counts from 0. Stage 3 with floor 1 means 2 floors cleared and a third open,
// "3/2/2", and the stages before it are full. Floor 4 completes the 5 floors, so stage 4 gets its
// first floor, "1/0/0". Stage 7 opens nothing after it, and a "clear_stage" of 0 or below gives
// the start position with only the first floor of stage 1 open.
TEST_F(WorldProgressTest, FloorProgressFromTheServersStageData) {
    struct Case {
        const char* name;
        int clearStage, clearFloor;
        const char* floors;
        // Compared with both openTownCount and the record's reachedTownNo, which have to agree
        // after an update.
        int openTowns;
        // One watch covers all the cases, and the expected lists only grow from one case to the
        // next. A stage that still has floors left unlocks nothing.
        std::vector<std::string> achievements;
    };
    const Case cases[] = {
        {"new player",
         0,
         0,
         "0/0/0 1/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 ",
         1,
         {}},
        {"negative stage",
         -2,
         4,
         "0/0/0 1/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 ",
         1,
         {}},
        {"floors remain",
         3,
         1,
         "1/1/1 5/5/5 5/5/5 3/2/2 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 ",
         3,
         {}},
        {"stage cleared",
         3,
         4,
         "1/1/1 5/5/5 5/5/5 5/5/5 1/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 ",
         4,
         {"a0", "a1", "a2"}},
        {"last stage of the chain",
         7,
         4,
         "1/1/1 5/5/5 5/5/5 5/5/5 5/5/5 5/5/5 5/5/5 5/5/5 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 0/0/0 ",
         7,
         {"a0", "a1", "a2", "a3", "a4"}},
        // The bingo stage fully cleared: the stage after it lies outside the lists and is not written.
        {"bingo stage",
         14,
         2,
         "1/1/1 5/5/5 5/5/5 5/5/5 5/5/5 5/5/5 5/5/5 5/5/5 5/5/5 5/5/5 5/5/5 5/5/5 5/5/5 5/5/5 3/3/3 ",
         15,
         {"a0", "a1", "a2", "a3", "a4"}},
    };
    for (const Case& c : cases) {
        // Without the reset, floors opened by one case could still stand in the lists when the
        // next one is compared.
        manager()->resetClearStage();
        stageInfo(c.clearStage, c.clearFloor);
        EXPECT_TRUE(manager()->updateWorldMap());
        EXPECT_EQ(floors(), c.floors) << c.name;
        EXPECT_EQ(param().openTownCount, c.openTowns) << c.name;
        EXPECT_EQ(record().reachedTownNo, c.openTowns) << c.name;
        EXPECT_EQ(achievements_.unlocked(), c.achievements) << c.name;
    }
    // Comes from the bingo case: clearing stage 14 leads to index 14 + 1 = 15, one past the end of
    // the lists.
    EXPECT_TRUE(logged("-- stageClearCheckingAndSetting: stage 15 is outside stageOpenFloor (15 stages) --"));
}

TEST_F(WorldProgressTest, AClearedStageBeyondTheListsKeepsTheProgress) {
    stageInfo(3, 1);
    manager()->updateWorldMap();
    const std::string before = floors();
    // There is no reset in between on purpose: the valid progress of stage 3 has to survive the
    // bad number instead of being cleared or cut to the last stage.
    stageInfo(40, 0);
    manager()->updateWorldMap();
    EXPECT_EQ(floors(), before);
    EXPECT_EQ(param().openTownCount, 3);
    EXPECT_TRUE(logged(
        "-- stageClearCheckingAndSetting: cleared stage 40 is outside the 15 stages, progress kept --"));
}

TEST_F(WorldProgressTest, TownRowsByTheirStageNumberAndBadRowsSkipped) {
    // The list index is the stage minus 1, so stages 3 and 14 land in towns 2 and 13, while 0 and
    // 15 give -1 and 14 and are dropped. The lowest int is there because subtracting 1 from it
    // would overflow, and the bare string because a row need not be a map.
    param().world_animal_info = parseList(R"([
        {"id":7,"stage":3,"animal_id":15,"count":3},
        {"id":8,"stage":14,"animal_id":2,"count":1},
        {"id":9,"stage":0,"animal_id":4,"count":1},
        {"id":10,"stage":15,"animal_id":4,"count":1},
        {"id":11,"stage":-2147483648,"animal_id":4,"count":1},
        "not a row"])");
    param().world_plant_info = parseList(R"([
        {"id":20,"plant_id":5,"stage":1,"block_no":2,"position":0,"fruit":[40,40,41]},
        {"id":21,"plant_id":6,"stage":1,"block_no":2,"position":1,"fruit":[41]},
        {"id":22,"plant_id":6,"stage":0,"block_no":1,"position":0,"fruit":[40]},
        {"id":23,"plant_id":6,"stage":99,"block_no":1,"position":0,"fruit":[40]}])");
    manager()->updateWorldMap();
    // The second run shows that an update replaces the town lists: appending would make the sizes
    // below 2 instead of 1.
    manager()->updateWorldMap();

    EXPECT_EQ(param().townAnimals[2].size(), 1u);
    EXPECT_EQ(param().townAnimals[13].size(), 1u) << "the fourteenth town takes stage 14";
    size_t animalRows = 0;
    for (const VariantList& town : param().townAnimals) animalRows += town.size();
    EXPECT_EQ(animalRows, 2u);
    EXPECT_TRUE(logged("-- Player setTownAnimal: town -1 is outside the 14 towns --"));
    EXPECT_TRUE(logged("-- Player setTownAnimal: town 14 is outside the 14 towns --"));
    EXPECT_TRUE(logged("-- Player setTownPlant: town 98 is outside the 14 towns --"));

    // Rows 20 and 21 belong to stage 1. The rows for stages 0 and 99 are in no town, and their
    // fruit 40 is not counted either.
    EXPECT_EQ(record().getTownPlantNum(0), 2);
    // The fruit counts are emptied before each update, so two updates count the fruit once.
    EXPECT_EQ(param().townFruits[0].fruitCounts,
              (std::vector<std::pair<int32_t, int32_t>>{{40, 2}, {41, 2}}));
    for (size_t town = 1; town < param().townFruits.size(); ++town)
        EXPECT_TRUE(param().townFruits[town].fruitCounts.empty()) << "town " << town;
}

TEST_F(WorldProgressTest, AFriendsWorldStartsFromAnEmptyReset) {
    stageInfo(5, 2);
    param().world_animal_info = parseList(R"([{"id":1,"stage":2,"animal_id":3,"count":2}])");
    manager()->updateWorldMap();
    manager()->resetClearStage();
    // The reset clears the values but keeps the lengths, so indexing by stage or town stays valid
    // before the next update.
    EXPECT_EQ(param().stageOpenFloor, std::vector<int32_t>(15, 0));
    EXPECT_EQ(param().stageClearFloor.size(), 15u);
    for (const VariantList& town : param().townAnimals) EXPECT_TRUE(town.empty());
    EXPECT_EQ(param().townAnimals.size(), 14u);
    EXPECT_EQ(param().openTownCount, 0);
}

TEST_F(WorldProgressTest, LastPlayedStageAndTownClearMarks) {
    // 0 and a missing member both read as stage 1, so the caller gets a usable stage number for a
    // new player too.
    EXPECT_EQ(manager()->getLastClearStage(), 1) << "\"last_play_stage\" 0";
    param().user_stage_info["last_play_stage"] = 6;
    EXPECT_EQ(manager()->getLastClearStage(), 6);
    param().user_stage_info.erase("last_play_stage");
    EXPECT_EQ(manager()->getLastClearStage(), 1);

    EXPECT_FALSE(manager()->getIsTownClear(2)) << "no \"town_clear\"";
    param().user_info["town_clear"] = parse(R"({"stage":2,"clear":true})");
    EXPECT_FALSE(manager()->getIsTownClear(2)) << "not a list";
    // Stage 2 has two rows that contradict each other, to show that the search stops at the first
    // match. Stage 3 has no row and reads as not cleared.
    param().user_info["town_clear"] =
        parseList(R"([{"stage":1,"clear":true},{"stage":2,"clear":false},{"stage":2,"clear":true}])");
    EXPECT_TRUE(manager()->getIsTownClear(1));
    EXPECT_FALSE(manager()->getIsTownClear(2)) << "the first row of the stage decides";
    EXPECT_FALSE(manager()->getIsTownClear(3));
}

}  // namespace
}  // namespace playertest

// The player record's town holdings, fruit counts and harvest records, the run's pick-ups and result
// lists, the item list and the login bonus rows.
#include <functional>

#include "data/player/PlayerFixture.h"

namespace playertest {
namespace {

// Works on the player record directly and reads the outcome from its parameters. Releases go
// through the manager instead, and the checks after them show that they change the same record.
class TownsRunItemsTest : public PlayerFixture {
protected:
    // Builds an item with the same id in the record and in its master data. It is unlocked unless
    // told otherwise, so a test names only what its filter depends on.
    static itemParamPlayer item(int id, int count, int type = 0, int unlock = 1) {
        itemParamPlayer record;
        record.itemId = id;
        record.count = count;
        record.master.id = id;
        record.master.type = type;
        record.master.unlock_flag = unlock;
        return record;
    }
};

TEST_F(TownsRunItemsTest, TownAnimalsOneRowPerKindCountedDownOnRelease) {
    // The arguments are the server's id, the town index, the animal's id and the count.
    record().setTownAnimal(7, 2, 15, 3);
    ASSERT_EQ(param().townAnimals[2].size(), 1u);
    const VariantMap& row = param().townAnimals[2][0].asVariantMap();
    EXPECT_EQ(valueOf(row, "id").asInt(), 7);
    EXPECT_EQ(valueOf(row, "animal_id").asInt(), 15);
    EXPECT_EQ(valueOf(row, "stage").asInt(), 2);
    EXPECT_EQ(valueOf(row, "count").asInt(), 3);
    // Animal 15 is already in town 2, so its row is updated: the count is set to 5, not added to
    // the 3 before, and the new server id 9 is not taken over.
    record().setTownAnimal(9, 2, 15, 5);
    EXPECT_EQ(valueOf(param().townAnimals[2][0].asVariantMap(), "count").asInt(), 5);
    EXPECT_EQ(valueOf(param().townAnimals[2][0].asVariantMap(), "id").asInt(), 7) << "the first id stays";
    EXPECT_EQ(record().getTownAnimalServerIdFromAnimalId(2, 15), 7);
    // A result of 0 means that the town has no such animal.
    EXPECT_EQ(record().getTownAnimalServerIdFromAnimalId(2, 16), 0);

    // The count goes from 5 to 3. Releasing animal 16, which is not there, changes nothing, and
    // releasing the last 3 of animal 15 removes the row instead of leaving one with a count of 0.
    manager()->releaseAnimal(2, 15, 2);
    EXPECT_EQ(valueOf(param().townAnimals[2][0].asVariantMap(), "count").asInt(), 3);
    manager()->releaseAnimal(2, 16, 9);
    manager()->releaseAnimal(2, 15, 3);
    EXPECT_TRUE(param().townAnimals[2].empty());
}

TEST_F(TownsRunItemsTest, TownPlantsByBlockAndSlotWithZeroBasedStage) {
    // Creates one empty fruit group per town, so that the fruits of the plants set below are
    // counted in townFruits[0].
    record().initFruitParam(Player::kTownCount);
    // The stage in a row counts from 1 and the town lists from 0: stage 1 goes into townPlants[0],
    // and the stored row has its stage changed to 0.
    record().setTownPlant(
        parse(R"({"id":20,"plant_id":5,"stage":1,"block_no":2,"position":0,"fruit":[40]})"));
    record().setTownPlant(parse(R"({"id":21,"plant_id":6,"stage":1,"block_no":2,"position":1,"fruit":[]})"));
    record().setTownPlant(parse(R"({"id":22,"plant_id":7,"stage":1,"block_no":3,"position":0})"));
    record().setTownPlant(
        parse(R"({"id":23,"plant_id":8,"stage":1,"block_no":2,"position":0,"fruit":[41]})"));
    EXPECT_EQ(record().getTownPlantNum(0), 3) << "the plant on block 2, slot 0 was replaced in place";
    EXPECT_EQ(valueOf(param().townPlants[0][0].asVariantMap(), "stage").asInt(), 0);
    EXPECT_EQ(record().getTownPlantId(0, 2, 0), 8);
    EXPECT_EQ(record().getTownPlantServerId(0, 2, 0), 23);
    EXPECT_EQ(record().getTownPlantId(0, 2, 5), 0);
    EXPECT_EQ(record().getTownBlockPlants(0, 2).size(), 2u);
    EXPECT_TRUE(record().getTownBlockPlants(0, 9).empty());
    // This takes the one-based stage and counts the fruits on the plants now standing. Only the
    // plant with id 23 carries one, so the result is 1, although the group checked next still
    // counts fruit 40 of the replaced plant.
    EXPECT_EQ(record().getTownFruitNum(1), 1);
    EXPECT_EQ(param().townFruits[0].fruitCounts, (std::vector<std::pair<int32_t, int32_t>>{{40, 1}, {41, 1}}))
        << "both rows' fruit counts while the counts are not emptied";

    manager()->releasePlant(0, 2, 0);
    EXPECT_EQ(record().getTownPlantNum(0), 2);
    // Block 2, slot 0 is already empty, so a second release takes nothing away.
    manager()->releasePlant(0, 2, 0);
    EXPECT_EQ(record().getTownPlantNum(0), 2);
    EXPECT_EQ(record().getTownPlantNum(1), 0);
}

// Every operation that takes a town index refuses one outside the town lists and says so.
TEST_F(TownsRunItemsTest, TownIndexesOutsideTheListsChangeNothing) {
    record().initFruitParam(Player::kTownCount);
    // Each name is also the text looked for in the log, so it must stay the same as the one the
    // method logs.
    const std::vector<std::pair<const char*, std::function<void(int)>>> operations = {
        {"setTownAnimal", [](int town) { record().setTownAnimal(1, town, 2, 3); }},
        {"releaseTownAnimal", [](int town) { record().releaseTownAnimal(town, 2, 1); }},
        {"releaseTownPlant", [](int town) { record().releaseTownPlant(town, 1, 0); }},
        {"getTownPlantNum", [](int town) { EXPECT_EQ(record().getTownPlantNum(town), 0); }},
        {"getTownBlockPlants", [](int town) { EXPECT_TRUE(record().getTownBlockPlants(town, 1).empty()); }},
        {"getTownAnimalServerIdFromAnimalId",
         [](int town) { EXPECT_EQ(record().getTownAnimalServerIdFromAnimalId(town, 2), 0); }},
        {"addTownFruitData", [](int town) { record().addTownFruitData(town, 40); }},
    };
    for (const auto& [name, operation] : operations) {
        for (int town : {-1, 14, INT32_MAX, INT32_MIN}) {
            // Cleared before every call, so the single message counted afterwards belongs to this
            // operation and this town.
            log_.clear();
            operation(town);
            EXPECT_EQ(log_.count(name), 1u) << name << " with town " << town;
        }
    }
    // Stages are turned into indexes by taking away 1, which the smallest int cannot stand. The
    // row has to be refused, and the loops below check that neither a plant nor a fruit count was
    // left behind.
    record().setTownPlant(parse(R"({"stage":-2147483648,"fruit":[40]})"));
    EXPECT_EQ(record().getTownFruitNum(INT32_MIN), 0);
    for (const VariantList& town : param().townAnimals) EXPECT_TRUE(town.empty());
    for (const VariantList& town : param().townPlants) EXPECT_TRUE(town.empty());
    for (const fruitParamGroup& group : param().townFruits) EXPECT_TRUE(group.fruitCounts.empty());
}

TEST_F(TownsRunItemsTest, WorldRowsOfOneStageAreRemoved) {
    param().world_animal_info = parseList(R"([{"id":1,"stage":2},{"id":2,"stage":3},{"id":3,"stage":2}])");
    param().world_plant_info = parseList(R"([{"id":4,"stage":2}])");
    // The stage is compared as it stands in the rows, without a shift: of the animal rows only id
    // 2 with stage 3 remains, and the plant list loses its only row.
    record().resetWorldAnimalInfo(2);
    record().resetWorldPlantInfo(2);
    ASSERT_EQ(param().world_animal_info.size(), 1u);
    EXPECT_EQ(valueOf(param().world_animal_info[0].asVariantMap(), "id").asInt(), 2);
    EXPECT_TRUE(param().world_plant_info.empty());
}

TEST_F(TownsRunItemsTest, FruitGroupsAndHarvestRecords) {
    record().initFruitParam(3);
    ASSERT_EQ(param().townFruits.size(), 3u);
    for (int n = 0; n < 3; ++n) EXPECT_EQ(param().townFruits[n], (fruitParamGroup{n, {}}));
    // A repeated fruit raises the count of its pair and a new one adds a pair, so 40, 40, 41
    // becomes {40,2} and {41,1}.
    record().addTownFruitData(1, 40);
    record().addTownFruitData(1, 40);
    record().addTownFruitData(1, 41);
    EXPECT_EQ(param().townFruits[1].fruitCounts,
              (std::vector<std::pair<int32_t, int32_t>>{{40, 2}, {41, 1}}));
    // Adding takes the zero-based index and reading the one-based stage, so group 1 is read as 2.
    // A stage without a group, such as 9, gives a default group.
    EXPECT_EQ(record().getTownFruitData(2).fruitCounts.size(), 2u) << "the 1-based stage of group 1";
    EXPECT_EQ(record().getTownFruitData(9), fruitParamGroup{});
    // Empties the counts but keeps the groups themselves, so later fruits still find their place.
    record().resetHarvestFruit();
    EXPECT_EQ(param().townFruits.size(), 3u);
    for (const fruitParamGroup& group : param().townFruits) EXPECT_TRUE(group.fruitCounts.empty());
    // No group is numbered 5 yet, so this call appends one. The check after it leaves the list
    // alone, which is why the size goes from 3 to 4 and not to 5.
    EXPECT_EQ(record().setTownFruitData(5, 99), 0);
    EXPECT_EQ(record().checkTownFruitData(5), 0);
    ASSERT_EQ(param().townFruits.size(), 4u) << "one group numbered 5 appended once";
    EXPECT_EQ(param().townFruits[3].townNo, 5);

    // The prices add up to 10 + 25 = 35, with the row lacking a price counted as 0. Stage 2 occurs
    // twice but is listed once, and the towns keep the order in which they first appear.
    param().harvest_history_info =
        parseList(R"([{"price":10,"stage":2},{"price":25,"stage":1},{"stage":2}])");
    EXPECT_EQ(record().getHarvestHistoryPrice(), 35);
    EXPECT_EQ(record().getHarvestHistoryTowns(), (std::vector<int>{2, 1}));
    param().harvest_result_info["price"] = 500;
    param().harvest_check_info["is_harvest"] = true;
    record().resetHarvestResult();
    EXPECT_EQ(valueOf(param().harvest_result_info, "price").asInt(), 0);
    EXPECT_FALSE(valueOf(param().harvest_check_info, "is_harvest").asBool());
}

TEST_F(TownsRunItemsTest, RunPickUpsLogTheirCountAndRarity) {
    // The first argument is the rarity and the second the kind, 0 for a plant and 1 for an animal.
    // Each kind has its own list, so both messages report num:1.
    record().addCapsule(3, 0);
    record().addCapsule(2, 1);
    record().addGameTresureBox(4);
    EXPECT_EQ(record().plantCapsuleRares, std::vector<int32_t>{3});
    EXPECT_EQ(record().animalCapsuleRares, std::vector<int32_t>{2});
    EXPECT_TRUE(logged("-- Add PlantCapsule num:1 rare:3 --"));
    EXPECT_TRUE(logged("-- Add AnimalCapsule num:1 rare:2 --"));
    EXPECT_TRUE(logged("-- Add TresureBox -- num:1 rare:4"));

    param().boostItems = {1, 2, 3, 4, 5, 6};
    record().resetBoost();
    EXPECT_EQ(param().boostItems, (std::array<int32_t, 6>{}));
    param().get_animal_info = parseList(R"([{"get":2}])");
    param().get_treasure_info = parseList(R"([{"type":1}])");
    record().ResultLooteryDataClear();
    EXPECT_TRUE(param().get_animal_info.empty());
    EXPECT_TRUE(param().get_treasure_info.empty());
    EXPECT_TRUE(record().getResultOverFlowObjs(0, 2).empty());
}

TEST_F(TownsRunItemsTest, ItemListKeepsInsertionOrderAndFiltersByCountOrTypeAndUnlock) {
    // Adding to an item already held raises its count, 2 + 3 = 5, and keeps a single entry,
    // whereas setGameItem below replaces the count with 1.
    record().addGameItem(item(5, 2, 15), 2);
    record().addGameItem(item(5, 3, 15), 3);
    ASSERT_EQ(param().gameItems.size(), 1u);
    EXPECT_EQ(param().gameItems[0].count, 5);
    record().setGameItem(item(5, 1, 15), 1);
    EXPECT_EQ(param().gameItems[0].count, 1);
    // The next three items each differ from item 5 in one respect: 6 has a count of 0, 7 is locked
    // and 8 is of another type. The two lists below can thus show which of these they filter on.
    record().setGameItem(item(6, 0, 15), 0);
    record().setGameItem(item(7, 4, 15, 0), 4);
    record().setGameItem(item(8, 2, 10), 2);

    std::vector<int> all;
    // The arguments 9 and 9 match none of the items, yet three are returned: this list looks only
    // at the count, and even the locked item 7 is in it.
    for (const itemParamPlayer& entry : record().getGameItemListAll(9, 9)) all.push_back(entry.itemId);
    EXPECT_EQ(all, (std::vector<int>{5, 7, 8})) << "counts of 0 are skipped";
    std::vector<int> recovery;
    // Picks by type 15 and the unlock flag, so item 8 drops out for its type and item 7 for being
    // locked.
    for (const itemParamPlayer& entry : record().getGameItemList(15, 0)) recovery.push_back(entry.itemId);
    EXPECT_EQ(recovery, (std::vector<int>{5, 6})) << "counts of 0 kept, a locked item left out";
}

TEST_F(TownsRunItemsTest, LoginBonusRowsLastRowWinsAndTheKindOfTheTotalBonus) {
    // Without bonus rows the call raises no popup and leaves the bonus empty.
    record().loginBonusInput();
    EXPECT_FALSE(param().isLoginBonusPopup);
    EXPECT_TRUE(param().loginBonus.empty());

    // Two rows for one bonus: the later one overwrites the earlier, so item 2 is kept.
    param().bonus_info = parseList(R"([{"item_id":1},{"item_id":2}])");
    param().next_bonus_info = parseList(R"([{"item_id":3}])");
    record().loginBonusInput();
    // The daily bonus raises the continued-login popup's flag; the total bonus's flag is not its own.
    EXPECT_TRUE(param().isLoginBonusPopup);
    EXPECT_FALSE(param().isLoginBonus);
    EXPECT_EQ(valueOf(param().loginBonus, "item_id").asInt(), 2);
    EXPECT_EQ(valueOf(param().loginBonusNext, "item_id").asInt(), 3);

    struct Case {
        const char* row;
        int kind;
    };
    // Rows that name several rewards show which one decides: an item goes before money, an animal
    // before a plant, and gems before money. An item_id of 0 counts as no item, so the first row
    // falls through to money and gives 5. An empty row gives 0.
    const Case cases[] = {
        {R"({"item_id":0,"money_count":500})", 5},       {R"({"item_id":12,"money_count":500})", 1},
        {R"({"animal_id":3,"plant_id":4})", 2},          {R"({"plant_id":4})", 3},
        {R"({"free_gem_count":10,"money_count":1})", 4}, {R"({})", 0}};
    for (const Case& c : cases) {
        param().bonus_info = VariantList{parse(c.row)};
        // Lowered before each case, so that the check afterwards proves this call raised it and
        // not an earlier one.
        param().isLoginBonus = false;
        record().totalLoginBonusInput();
        EXPECT_TRUE(param().isLoginBonus);
        EXPECT_EQ(record().getLoginBonusType(), c.kind) << c.row;
    }
}

}  // namespace
}  // namespace playertest

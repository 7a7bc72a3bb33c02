// The plant and fruit tables, the recovery table and the storehouse counts.
#include <gtest/gtest.h>

#include "Util/StringManager.h"
#include "data/PlantManager.h"
#include "data/RecoveryManager.h"
#include "data/StorageManager.h"
#include "data/support/DataTestSupport.h"
#include "engine/system/FileUtils.h"
#include "support/LogCapture.h"

namespace {

using Ints = std::vector<int>;

// Plant ids are row positions in table 17, whose row 0 is a blank placeholder. Fruit table 44 has
// no such row, so fruit id 1 sits at position 0. The last plant row holds just a name, which lets
// the tests read a column that is absent.
class PlantManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        datatest::freshMaster();
        datatest::setMaster(
            17, R"([{"name":""},{"name":"リンゴの木","icon_file_name":"p1.png","rare":1,"attribute":2,
          "library_id":3,"library_scale":1.25,"fruit_max_num":4,"fruit_evolution_time":600,"world_plant_type":2,
          "half_anim_no":5,"comp_anim_no":6,"evolution_time":1800},{"name":"バラ"}])");
        datatest::setMaster(44,
                            R"([{"name":"リンゴ","icon_file_name":"f1.png","attribute":1,"harvest_gold":10},
          {"name":"バラの実","icon_file_name":"f2.png","attribute":2,"harvest_gold":20}])");
    }
    static PlantManager* plants() { return PlantManager::getInstance(); }
    // init() has to follow setMaster(): the manager is a singleton shared by the cases, and the
    // list must come from the lottery table just installed.
    static Ints fruitsOf(const std::string& lottery, int plant) {
        datatest::setMaster(47, lottery);
        plants()->init();
        return plants()->getFruitIdList(plant);
    }
};

TEST_F(PlantManagerTest, GettersReadPlantRowsByIdAndFruitRowsByFruitIdLessOne) {
    plants()->init();
    EXPECT_EQ(plants()->getName(1) + plants()->getIconName(1), "リンゴの木p1.png");
    const int ints[] = {
        plants()->getRare(1),        plants()->getAttribute(1),          plants()->getLibraryId(1),
        plants()->getFruitMaxNum(1), plants()->getFruitEvolutionTime(1), plants()->getPlantType(1),
        plants()->getHalfAnimNo(1),  plants()->getCompAnimNo(1),         plants()->getEvolutionTime(1)};
    const int expected[] = {1, 2, 3, 4, 600, 2, 5, 6, 1800};
    EXPECT_TRUE(std::equal(std::begin(ints), std::end(ints), std::begin(expected)));
    EXPECT_FLOAT_EQ(plants()->getLibraryScale(1), 1.25f);
    EXPECT_EQ(plants()->getFruitIconName(0), "f1.png") << "fruit id 1";
    EXPECT_EQ(plants()->getFruitName(1), "バラの実");
    // Both values come from fruit row 1: attribute 2 plus gold 20.
    EXPECT_EQ(plants()->getFruitAttribute(1) + plants()->getFruitHarvest_gold(1), 22);
    // The capture starts after the good lookups, so the three lines counted below belong to a
    // plant row past the end, a fruit row past the end and a missing column.
    testsupport::LogCapture log;
    EXPECT_EQ(plants()->getName(3), "");
    EXPECT_EQ(plants()->getFruitIconName(2), "");
    EXPECT_EQ(plants()->getRare(2), 0) << "a row without the column";
    EXPECT_EQ(log.lines().size(), 3u);
}

// A plant may have several lottery rows. In the first case 5, 2, 9 and 2, 7, 0 merge to 2, 5, 7,
// 9: the repeated 2 is kept once, and 0 means an empty slot.
TEST_F(PlantManagerTest, FruitListsAreTheDistinctNonZeroFruitsOfThePlantsRowsAscending) {
    struct Case {
        const char* lottery;
        int plant;
        Ints fruits;
    };
    const Case cases[] = {
        {R"([{"plant_id":1,"type1":5,"type2":2,"type3":9},{"plant_id":1,"type1":2,"type2":7,"type3":0}])",
         1,
         {2, 5, 7, 9}},
        {R"([{"plant_id":1,"type1":3,"type2":3,"type3":0},{"plant_id":1,"type1":3,"type2":0,"type3":0}])",
         1,
         {3}},
        {R"([{"plant_id":1,"type1":0,"type2":0,"type3":0}])", 1, {}},
        {R"([{"plant_id":2,"type1":4,"type2":0,"type3":0}])", 1, {}},
        {R"([{"plant_id":2,"type1":4,"type2":0,"type3":0}])", 0, {}},
        {R"([])", 1, {}},
    };
    // The lottery text is printed on a mismatch, since it is what tells the cases apart.
    for (const Case& c : cases) EXPECT_EQ(fruitsOf(c.lottery, c.plant), c.fruits) << c.lottery;
}

// The getters take a row position, not an id. Table 42 lists ids 2, 0, 1 on purpose out of step
// with its positions, so a lookup by id would give other numbers.
TEST(RecoveryManagerTest, GettersReadTheirTablesRowByRowAndRowsOutsideGiveZero) {
    datatest::freshMaster();
    datatest::setMaster(
        42, R"([{"recovery_id":2,"use_num":5},{"recovery_id":0,"use_num":3},{"recovery_id":1,"use_num":1}])");
    datatest::setMaster(43, R"([{"type":2,"life":10,"stamina":0,"dungeon_mana":50,"world_mana":0},
      {"type":1,"stamina":50},{"type":3,"world_mana":100},{"type":4,"life":3,"dungeon_mana":7},{"type":5}])");
    // Opened before init() so that the line init() logs is captured.
    testsupport::LogCapture log;
    RecoveryManager* r = RecoveryManager::getInstance();
    r->init();
    EXPECT_EQ(log.count("-- Recovery Manager Init -- "), 1u);
    // Two values checked as one number: id 2 * 10 + 5 diamonds = 25.
    EXPECT_EQ(r->getRecoveryId(0) * 10 + r->getUseDiamondNum(0), 25);
    EXPECT_EQ(r->getUseDiamondNum(2), 1);
    EXPECT_EQ(r->getRecoveryLife(3) * 10 + r->getRecoveryDungeonMana(3), 37) << "both from row 3";
    EXPECT_EQ(r->getRecoveryType(4), 5);
    EXPECT_EQ(r->getRecoveryStamina(1), 50);
    EXPECT_EQ(r->getRecoveryWorldMana(2), 100);
    // Drops the lines logged so far, so the count at the end covers the four lookups below.
    log.clear();
    EXPECT_EQ(r->getRecoveryId(3), 0);
    EXPECT_EQ(r->getRecoveryLife(5), 0);
    EXPECT_EQ(r->getRecoveryLife(-1), 0);
    // Row 0 does hold a stamina of 0, so this lookup logs nothing. The three lines come from row 3
    // of a three-row table and from rows 5 and -1 of a five-row table.
    EXPECT_EQ(r->getRecoveryStamina(0), 0);
    EXPECT_EQ(log.lines().size(), 3u) << "the present column reads 0 silently";
}

TEST(MasterTextTest, TheThreeMasterTextTablesAreCopiedFromTheirTableNumbers) {
    datatest::freshMaster();
    datatest::setMaster(40, R"([{"title":["確認"],"text":["本文"],"button":["OK"],"button_cell":[1]}])");
    datatest::setMaster(41, R"([{"text":"単語"}])");
    datatest::setMaster(46, R"([{"commercial_url":"http://127.0.0.1/a"}])");
    StringManager::getInstance()->loadMasterData();
    EXPECT_EQ(StringManager::getInstance()->getTitle(0), std::vector<std::string>{"確認"});
    EXPECT_EQ(StringManager::getInstance()->getSimpleText(0), "単語");
    EXPECT_EQ(StringManager::getInstance()->getAccessURL(0), "http://127.0.0.1/a");
    // Loading again from emptied tables must replace the earlier text; a load that kept old rows
    // would still answer with the first word here.
    datatest::freshMaster();
    StringManager::getInstance()->loadMasterData();
    testsupport::LogCapture log;
    EXPECT_EQ(StringManager::getInstance()->getSimpleText(0), "");
}

class StorageManagerTest : public ::testing::Test {
protected:
    // The package root comes first because init() lists the kinds from the assets under it.
    // Running init() for every test also brings the shared singleton back to zero counts.
    void SetUp() override {
        engine::FileUtils::getInstance()->setPackageRoot(TARVESSA_ASSETS_DIR);
        storage()->init();
    }
    // FileUtils is shared by the whole test program, so the root set here is undone for the tests
    // that follow.
    void TearDown() override { engine::FileUtils::getInstance()->resetForTesting(); }
    static StorageManager* storage() { return StorageManager::getInstance(); }
};

TEST_F(StorageManagerTest, InitListsEveryPackageKindAtCountZero) {
    const auto animals = storage()->getAnimalStorage();
    const auto plants = storage()->getPlantStorage();
    ASSERT_EQ(animals.size(), 25u);
    ASSERT_EQ(plants.size(), 21u);
    // After init an animal's id equals its position, which is why the position lookups in the next
    // test can be given an id below 25.
    for (size_t i = 0; i < animals.size(); ++i) {
        EXPECT_EQ(animals[i].id, static_cast<int>(i));
        EXPECT_EQ(animals[i].count, 0);
    }
    for (const plantDataTable& p : plants) EXPECT_EQ(p.count + p.growth, 0);
    EXPECT_EQ(animals[1].name, "ウサギ");
    EXPECT_EQ(plants[1].iconFileName, "icon_plant_01.png");
}

// Animal calls take a list position, while plant calls look for a record matching both id and
// growth stage.
TEST_F(StorageManagerTest, AnimalsAreCountedByPositionAndPlantsByIdAndGrowthStage) {
    // Id 7 updates the record already at position 7. Id 30 has none, so it goes to the end at
    // position 25, not at position 30.
    EXPECT_TRUE(storage()->storageAnimalInit(datatest::rows(R"([{"id":7,"count":3},{"id":30,"count":2}])")));
    EXPECT_EQ(storage()->getAnimalStorageValue(7), 3);
    // This is a copy of the list, so the adds and subtracts below don't show in it.
    const auto animals = storage()->getAnimalStorage();
    ASSERT_EQ(animals.size(), 26u) << "id 30 is appended";
    EXPECT_EQ(animals.back().count, 2);
    EXPECT_EQ(animals.back().name, "") << "no package row at position 30";
    // 3 loaded, plus 4, minus 2 leaves 5.
    storage()->addAnimalStorageValue(7, 4);
    storage()->subAnimalStorageValue(7, 2);
    EXPECT_EQ(storage()->getAnimalStorageValue(7), 5);
    testsupport::LogCapture log;
    // With 26 records the last position is 25, so 26 is the first one outside. Reading there gives
    // 0 and writing to -1 is dropped, with a log line for each.
    EXPECT_EQ(storage()->getAnimalStorageValue(26), 0);
    storage()->addAnimalStorageValue(-1, 5);
    EXPECT_EQ(log.count("storehouse position"), 2u);

    // Id 2 starts with a stage 0 record from init; growth 1 matches no record, so a second one is
    // added and the stage 0 count stays 0.
    EXPECT_TRUE(storage()->storagePlantInit(datatest::rows(R"([{"id":2,"count":4,"growth":1}])")));
    EXPECT_EQ(storage()->getPlantStorageValue(2, 1), 4);
    EXPECT_EQ(storage()->getPlantStorageValue(2, 0), 0);
    EXPECT_EQ(storage()->getPlantStorageValue(99, 0), 0);
    storage()->setStoragePlant(2, 9);  // the first record of id 2, whatever its stage
    EXPECT_EQ(storage()->getPlantStorageValue(2, 0), 9);
    storage()->addPlantStorageValue(2, 1, 3);
    storage()->subPlantStorageValue(2, 5, 3);  // no such record: nothing
    EXPECT_EQ(storage()->getPlantStorageValue(2, 1), 7);
    // 21 kinds from the package plus the stage 1 record of id 2. Subtracting from the absent stage
    // 5 added no record.
    EXPECT_EQ(storage()->getPlantStorage().size(), 22u);
}

}  // namespace

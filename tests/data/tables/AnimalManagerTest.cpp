// The animal table and owned animals: column getters with ids beyond the table, magic levels and their
// thresholds, the capped count raise, experience levels, creation and evolution.
#include <gtest/gtest.h>

#include "data/AnimalManager.h"
#include "data/support/DataTestSupport.h"
#include "support/LogCapture.h"

namespace {

// Runs the animal manager over a four-row table and a new player. An animal's id is its row
// position in the table, and row 0 is a blank kind, so an id of 0 stands for no animal. Owned
// animals are separate objects in the player's animalList, reached by id or by list position. The
// tests create them through own(), change them through the pointer it returns and check that the
// manager works on the same objects.
class AnimalManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        datatest::freshMaster();
        // The rows differ on purpose: the rabbit in row 1 has nearly every column, the dragon in
        // row 2 has its thresholds the wrong way round and no sounds, and the cat in row 3 is the
        // one with "level3" and has no evolution.
        datatest::setMaster(12, R"([
          {"name":"","level1":0,"level2":0},
          {"name":"ウサギ","icon_file_name":"u.png","detail_file_name":"ud.png","race":"どうぶつ","attribute":3,
           "cost":2,"dungeon_magic_type":4,"world_magic_type":1,"rare":2,"population":5,"evolution_id":2,
           "evolution_item_id":9,"mana_cost":30,"library_id":7,"library_scale":0.75,"level1":3,"level2":6,
           "sound":[61,62],"animal_cost_file_name":"c.png","frame_file_name":"f.png",
           "detail_animal_cost_file_name":"dc.png","detail_frame_file_name":"df.png"},
          {"name":"ドラゴン","rare":4,"attribute":1,"dungeon_magic_type":8,"population":3,"level1":8,"level2":4},
          {"name":"ネコ","population":10,"level1":1,"level2":2,"level3":5}])");
        // Has to follow the table, since init() fills animalDataList from it.
        animals()->init();
        player_ = &datatest::freshPlayer();
    }
    static AnimalManager* animals() { return AnimalManager::getInstance(); }
    // The count is written directly, past the cap that the manager's own raise applies, so a test
    // can start from a count above the population. The list keeps this very object, so the
    // returned pointer stays good for later changes and must not be deleted by the test.
    Animal* own(int id, int count) {
        Animal* a = animals()->createAnimal(id);
        a->count = count;
        player_->addAnimalList(a);
        return a;
    }

    Player* player_ = nullptr;
};

TEST_F(AnimalManagerTest, GettersReadTheirColumnsAndAnIdBeyondTheTableReadsEmpty) {
    EXPECT_EQ(animals()->animalDataList.size(), 4u);
    EXPECT_EQ(animals()->getAnimalName(1), "ウサギ");
    EXPECT_EQ(
        animals()->getAnimalIconName(1) + animals()->getAnimalDetailName(1) + animals()->getAnimalRaceName(1),
        "u.pngud.pngどうぶつ");
    // The order of the calls has to match the order of the expected numbers, as the two arrays are
    // compared place by place.
    const int ints[] = {animals()->getAnimalAttribute(1),
                        animals()->getAnimalCost(1),
                        animals()->getAnimalDungeonMagicType(1),
                        animals()->getAnimalWorldMagicType(1),
                        animals()->getAnimalRare(1),
                        animals()->getAnimalPopulation(1),
                        animals()->getEvolutionId(1),
                        animals()->getEvolutionItemId(1),
                        animals()->getDefalutMana(1),
                        animals()->getLibraryId(1)};
    const int expected[] = {3, 2, 4, 1, 2, 5, 2, 9, 30, 7};
    EXPECT_TRUE(std::equal(std::begin(ints), std::end(ints), std::begin(expected)));
    EXPECT_FLOAT_EQ(animals()->getLibraryScale(1), 0.75f);
    // The maximum is the length of the "sound" list, so with two entries the valid indexes are 0
    // and 1.
    EXPECT_EQ(animals()->getSoundMax(1), 2);
    EXPECT_EQ(animals()->getSoundId(1, 1), 62);
    // The attribute-frame pictures are taken from the row the caller names.
    EXPECT_EQ(animals()->getAnimalCostFileName(1) + animals()->getAttributeFrameName(1) +
                  animals()->getDetailCostFileName(1) + animals()->getAttributeDetailFrameName(1),
              "c.pngf.pngdc.pngdf.png");

    // Opened only now, so the count at the end covers just the five bad reads: three ids outside
    // the table, a sound index of 2 in a list of two, and a kind without a "sound" column.
    testsupport::LogCapture log;
    EXPECT_EQ(animals()->getAnimalName(4), "");
    EXPECT_EQ(animals()->getAnimalRare(-1), 0);
    EXPECT_EQ(animals()->getLibraryScale(99), 0.0f);
    EXPECT_EQ(animals()->getSoundId(1, 2), 0);
    EXPECT_EQ(animals()->getSoundMax(2), 0);
    EXPECT_EQ(log.lines().size(), 5u);
}

TEST_F(AnimalManagerTest, MagicLevelsTestTheSecondThresholdFirst) {
    struct Case {
        int id, count, level;
    };
    // For the rabbit the thresholds are 3 and 6, and reaching one is enough: 5 is still level 1
    // and 6 is level 2. For the dragon they are 8 and 4, so a count of 4 already passes the second
    // test.
    const Case cases[] = {{1, 0, 0},
                          {1, 2, 0},
                          {1, 3, 1},
                          {1, 5, 1},
                          {1, 6, 2},
                          {1, 60, 2},
                          // "level1" above "level2": level 1 never occurs.
                          {2, 3, 0},
                          {2, 4, 2},
                          {2, 8, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(animals()->getMagicLevel(c.id, c.count), c.level) << c.id << " " << c.count;
    // The second argument is the current level, and the answer is the whole threshold of the next
    // one, not what is still lacking. Level 0 reads "level1", 1 reads "level2" and 2 reads
    // "level3".
    EXPECT_EQ(animals()->getNextMagicLevelNum(1, 0), 3);
    EXPECT_EQ(animals()->getNextMagicLevelNum(1, 1), 6);
    EXPECT_EQ(animals()->getNextMagicLevelNum(3, 2), 5);
    testsupport::LogCapture log;
    EXPECT_EQ(animals()->getNextMagicLevelNum(1, 2), 0) << "no level3 column";
    EXPECT_EQ(log.count("has no column level3"), 1u);
}

TEST_F(AnimalManagerTest, ANewAnimalStartsAtCountOneLevelOneWithItsKindsValues) {
    Animal* a = animals()->createAnimal(2);
    EXPECT_EQ(a->id, 2);
    EXPECT_FALSE(a->selected);
    EXPECT_EQ(a->count, 1);
    EXPECT_EQ(a->level, 1);
    EXPECT_EQ(a->exp, 0);
    EXPECT_EQ(a->rare, 4);
    EXPECT_EQ(a->attribute, 1);
    EXPECT_EQ(a->dungeonMagicType, 8);
    // This animal was never put into the player's list, so the test has to free it.
    delete a;
}

TEST_F(AnimalManagerTest, CountRaisesAreCappedAtThePopulationAndActOnTheOwnedRecord) {
    // -1 means the kind is not owned. Otherwise the answer is the position in the player's list, 1
    // for the cat added after the rabbit.
    EXPECT_EQ(animals()->getAnimalDataNumId(1), -1);
    Animal* rabbit = own(1, 7);  // above the population of 5
    own(3, 2);
    EXPECT_EQ(animals()->getAnimalDataNumId(3), 1);
    Animal copy = *rabbit;
    // Adding 0 to 7 still applies the cap and gives 5. The copy only names the kind: the change
    // shows up in the owned rabbit.
    EXPECT_EQ(animals()->addToAnimalNum(copy, 0), 5);
    EXPECT_EQ(rabbit->count, 5);
    testsupport::LogCapture log;
    // A refused raise returns 0 and leaves the count alone. So 0 is not the new count here, as the
    // rabbit still has 5.
    EXPECT_EQ(animals()->addToAnimalNum(copy, -1), 0);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"ERROR::addToAnimalNum()  num was minus."});
    EXPECT_EQ(rabbit->count, 5);
    Animal* cat = player_->getAnimalfromId(3);
    EXPECT_EQ(animals()->addToAnimalOne(*cat), 3);
    // A count that is already negative is refused as well, and it is not repaired: it stays at -4.
    cat->count = -4;
    EXPECT_EQ(animals()->addToAnimalNum(*cat, 2), 0);
    EXPECT_EQ(log.count("ERROR::addToAnimalNum()  Now num was minus."), 1u);
    EXPECT_EQ(cat->count, -4);
    // Set up for kind 2 but never added to the player, so there is no owned record to raise.
    Animal stranger;
    stranger.init(2);
    EXPECT_EQ(animals()->addToAnimalNum(stranger, 1), 0) << "a kind not owned";
}

TEST_F(AnimalManagerTest, ExperienceCostsTwoHundredForTheFirstLevelOfACallAndThreeHundredAfter) {
    Animal* a = own(1, 1);
    struct Case {
        int start, add, exp, levels;
    };
    // 150 + 400 = 550 pays 200 and then 300, which leaves 50 after two levels. 0 + 800 pays 200,
    // 300 and 300, which leaves 0 after three. 199 is one short of the first level and is simply
    // kept.
    const Case cases[] = {{150, 50, 0, 1}, {150, 400, 50, 2}, {0, 199, 199, 0}, {0, 800, 0, 3}};
    for (const Case& c : cases) {
        // All cases share one animal, so its experience and level are put back before each.
        a->exp = c.start;
        a->level = 1;
        animals()->expUp(1, c.add);
        EXPECT_EQ(a->exp, c.exp) << c.start << "+" << c.add;
        EXPECT_EQ(a->level, 1 + c.levels) << c.start << "+" << c.add;
    }
    animals()->levelUp(2, 3);  // not owned: nothing
    EXPECT_FALSE(player_->getAnimalExtant(2));
}

TEST_F(AnimalManagerTest, EvolutionAddsTheEvolvedKindOnceAndAKindWithoutOneAddsNothing) {
    own(1, 1);
    // The first call adds kind 2 next to the rabbit, which stays in the list. The second finds it
    // owned and changes neither the list nor its count of 1.
    animals()->evolutionAnimal(1);
    animals()->evolutionAnimal(1);
    EXPECT_EQ(player_->playerParam.animalList.size(), 2u);
    EXPECT_EQ(player_->getAnimalfromId(2)->count, 1);
    testsupport::LogCapture log;
    animals()->evolutionAnimal(3);  // evolution_id missing: reads 0, the empty kind
    EXPECT_EQ(player_->playerParam.animalList.size(), 2u);
    EXPECT_EQ(log.count("evolutionAnimal"), 1u);
    // The mana need subtracts the count held at the position of the evolution id.
    EXPECT_EQ(animals()->getNeedUseMana(1), 30);
    player_->getAnimalfromId(1)->count = 4;
    own(3, 6);
    // The list is now rabbit, dragon, cat, and evolution id 2 points at position 2, the cat: 30 -
    // 6 = 24. Before the cat was added that position did not exist, so the full 30 was needed.
    EXPECT_EQ(animals()->getNeedUseMana(1), 24);
}

}  // namespace

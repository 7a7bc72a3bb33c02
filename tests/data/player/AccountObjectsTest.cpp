// The player manager's updates from stored reply values into game objects: the avatar's and guardian's
// looks, the guardian units, the item list, the owned animals, the first-action flags, the overflow lists.
#include "data/Animal.h"
#include "data/AnimalManager.h"
#include "data/ItemManager.h"
#include "data/player/AchievementWatch.h"
#include "data/player/PlayerFixture.h"
#include "startup/TutorialManager.h"

namespace playertest {
namespace {

// The fields the player manager writes of the dungeon's avatar and guardian.
struct TestAvatar {
    // No look the tests expect is -1, so a field still at -1 was not written.
    int gender = -1;
    int avatarId = -1;
};
struct TestGuardian {
    // Both defaults differ from the name and mana the tests store, which makes an unwanted write
    // visible.
    std::string name = "default Name";
    int maxMana = 30;
};

class AccountObjectsTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        // Items: 501 a costume (category 3), 601 and 602 guardian avatars (categories 4 and 6), 5 a plain
        // item.
        installMasterTable(ItemManager::kItemTable, R"([
            {"id":501,"category_id":3,"type":10,"unlock_flag":1},
            {"id":601,"category_id":4,"type":11,"unlock_flag":1},
            {"id":602,"category_id":6,"type":11,"unlock_flag":1},
            {"id":5,"category_id":9,"type":15,"unlock_flag":1,"name":"five"}])");
        ItemManager::getInstance()->init();
        // Animal kinds 1 to 15: level 1 from 5 held, level 2 from 10.
        std::string animals = R"([{"name":""})";
        // The animal rows carry no id. The unnamed row opening the list takes index 0, so that
        // kind n sits at index n. Rarity is n % 3, which gives kind 15 rarity 0.
        for (int id = 1; id <= 15; ++id)
            animals += R"(,{"name":"a)" + std::to_string(id) + R"(","level1":5,"level2":10,"rare":)" +
                       std::to_string(id % 3) + R"(,"attribute":1,"dungeon_magic_type":2})";
        installMasterTable(AnimalManager::kAnimalTable, animals + "]");
        AnimalManager::getInstance()->init();
        TutorialManager::getInstance()->init();
    }
    // Flattens the item list to (id, count) pairs in list order, so one comparison covers places
    // as well as counts.
    static std::vector<std::pair<int, int>> items() {
        std::vector<std::pair<int, int>> out;
        for (const itemParamPlayer& item : param().gameItems) out.emplace_back(item.itemId, item.count);
        return out;
    }
    // As a member it is constructed after the base fixture and before SetUp, so its fakes and
    // achievement table are there before any update can report.
    AchievementWatch achievements_;
};

TEST_F(AccountObjectsTest, AvatarLookFromTheCustomisationOnlyWhenThereIsOne) {
    TestAvatar avatar;
    EXPECT_FALSE(manager()->updateCharcterDataFromPlayer(&avatar));
    EXPECT_EQ(avatar.gender, -1);
    EXPECT_EQ(avatar.avatarId, -1);

    param().customize_user_info = parse(R"({"user_costume_id":0,"user_gender":1})");
    EXPECT_TRUE(manager()->updateCharcterDataFromPlayer(&avatar));
    EXPECT_EQ(avatar.gender, 1);
    EXPECT_EQ(avatar.avatarId, 0);

    // The item table knows 501, but the player holds none yet, so the look falls back to 0.
    param().customize_user_info = parse(R"({"user_costume_id":501,"user_gender":0})");
    EXPECT_TRUE(manager()->updateCharcterDataFromPlayerStb(&avatar));
    EXPECT_EQ(avatar.avatarId, 0) << "a costume the player does not hold has no category";
    // With one 501 held, avatarId becomes the item's category, 3, and not its id.
    manager()->addGameItem(501, 1);
    EXPECT_TRUE(manager()->updateCharcterDataFromPlayer(&avatar));
    EXPECT_EQ(avatar.gender, 0);
    EXPECT_EQ(avatar.avatarId, 3);
    // The method accepts this file's own struct, so it deduces the pointer type; a bare nullptr
    // has none to deduce, hence the cast.
    EXPECT_FALSE(manager()->updateCharcterDataFromPlayer(static_cast<TestAvatar*>(nullptr)));
}

TEST_F(AccountObjectsTest, GuardianAndItsUnitsByPatternNumber) {
    TestGuardian guardian;
    param().user_info["giant_name"] = "きょじん";
    param().user_info["dungeon_mana"] = 45;
    EXPECT_FALSE(manager()->updateGurdianDataFromPlayer(&guardian)) << "no unit rows";
    EXPECT_EQ(guardian.name, "きょじん") << "name and mana are set without unit rows too";
    EXPECT_EQ(guardian.maxMana, 45);

    manager()->addGameItem(601, 1);
    manager()->addGameItem(602, 1);
    // Filled beforehand to show that a unit whose pattern number has no row keeps its animals and
    // look.
    param().guardianUnits[1] = {7, 8, 9, 1};
    // The first three fields of a unit are the row's animal ids and the fourth is the category of
    // the armor item. Pattern 0 with armor 601 (category 4) gives {1, 2, 3, 4}, and pattern 2 with
    // 602 (category 6) gives {4, 0, 6, 6}. Patterns 3 and -1 lie outside units 0 to 2; their rows
    // are logged and skipped without turning the result false.
    param().customize_giant_info = parseList(R"([
        {"pattern_no":0,"user_armor_id":601,"user_animal_id1":1,"user_animal_id2":2,"user_animal_id3":3},
        {"pattern_no":2,"user_armor_id":602,"user_animal_id1":4,"user_animal_id2":0,"user_animal_id3":6},
        {"pattern_no":3,"user_armor_id":601,"user_animal_id1":9,"user_animal_id2":9,"user_animal_id3":9},
        {"pattern_no":-1,"user_animal_id1":9}])");
    EXPECT_TRUE(manager()->updateGurdianDataFromPlayer(&guardian));
    EXPECT_EQ(param().guardianUnits[0], (guardianUnit{1, 2, 3, 4}));
    EXPECT_EQ(param().guardianUnits[1], (guardianUnit{7, 8, 9, 1})) << "no row for unit 1";
    EXPECT_EQ(param().guardianUnits[2], (guardianUnit{4, 0, 6, 6}));
    EXPECT_TRUE(logged("-- updateGurdianDataFromPlayer: no guardian unit 3, row skipped --"));
    EXPECT_TRUE(logged("-- updateGurdianDataFromPlayer: no guardian unit -1, row skipped --"));

    TestGuardian untouched;
    // Emptied so that the refill can only come from the Stb variant, which rebuilds the units from
    // the same rows but leaves the guardian's name alone.
    param().guardianUnits[0] = {};
    EXPECT_TRUE(manager()->updateGurdianDataFromPlayerStb(&untouched));
    EXPECT_EQ(untouched.name, "default Name");
    EXPECT_EQ(param().guardianUnits[0], (guardianUnit{1, 2, 3, 4}));
}

TEST_F(AccountObjectsTest, ItemListFromTheReplyKeepsPlacesAndTheAlwaysListedItems) {
    manager()->PlayerItemInit();
    // The two always-listed items come first, so plain item n sits at index n + 1 and item 5 at
    // index 6.
    std::vector<std::pair<int, int>> expected = {{80001, 1}, {90001, 1}};
    for (int id = 1; id <= 12; ++id) expected.emplace_back(id, 0);
    EXPECT_EQ(items(), expected);

    param().user_item_info = parseList(R"([{"item_id":5,"count":7},{"item_id":700,"count":2}])");
    manager()->updateUserItemData();
    // The second reply sets item 5 to 3 rather than adding to the earlier 7. It has no row for
    // 700, which still stays in the list with its 2.
    param().user_item_info = parseList(R"([{"item_id":5,"count":3}])");
    manager()->updateUserItemData();
    expected[6].second = 3;
    expected.emplace_back(700, 2);
    EXPECT_EQ(items(), expected) << "item 5 keeps its place; 700 is appended";
    EXPECT_EQ(param().gameItems[6].master.name, "five");
    EXPECT_EQ(param().gameItems.back().master.id, -1)
        << "an item the table lacks is kept with an empty master";

    // Running the init again adds to what is there: 80001 goes from 1 to 2, while the plain items
    // are added with 0.
    manager()->PlayerItemInit();
    EXPECT_EQ(param().gameItems[6].count, 3) << "adding 0 keeps the count";
    EXPECT_EQ(param().gameItems[0].count, 2);
    // Taking the last 3 leaves the row in place with count 0, so later indexes do not shift.
    manager()->addGameItem(5, -3);
    EXPECT_EQ(param().gameItems[6].count, 0);
}

TEST_F(AccountObjectsTest, OwnedAnimalsFromTheReplyWithMagicLevelsAndTheAchievement) {
    EXPECT_FALSE(manager()->updateUserAnimalData()) << "an empty map";
    // The members are deliberately out of id order, so the order 3, 7, 15 below cannot come from
    // the reply. Against the thresholds 5 and 10, the counts 12, 6 and 1 give levels 2, 1 and 0.
    param().user_animal_info =
        parse(R"({"k15":{"id":15,"count":12},"k3":{"id":3,"count":1},"k7":{"id":7,"count":6}})");
    EXPECT_TRUE(manager()->updateUserAnimalData());
    ASSERT_EQ(param().animalList.size(), 3u);
    std::vector<int> ids;
    for (const Player::OwnedAnimal& entry : param().animalList) ids.push_back(entry.animal->id);
    EXPECT_EQ(ids, (std::vector<int>{3, 7, 15})) << "new kinds are appended by id";
    // This pointer is read again after the second update and after setAnimal, so both have to
    // change the owned animal in place and not replace it.
    const Animal* fifteen = record().getAnimalfromId(15);
    EXPECT_EQ(fifteen->count, 12);
    EXPECT_EQ(fifteen->level, 2) << "a new kind takes its head count's magic level at once";
    EXPECT_EQ(record().getAnimalfromId(7)->level, 1);
    EXPECT_EQ(record().getAnimalfromId(3)->level, 0);
    EXPECT_EQ(fifteen->rare, 0);
    // The value reported is the number of kinds owned, 3, not the 19 heads, so the thresholds 1 to
    // 3 of the group starting at row 5 are met.
    EXPECT_EQ(achievements_.unlocked(), (std::vector<std::string>{"a5", "a6", "a7"}));

    EXPECT_TRUE(manager()->updateUserAnimalData());
    EXPECT_EQ(fifteen->level, 2);
    EXPECT_EQ(record().getAnimalfromId(7)->level, 1);
    EXPECT_EQ(record().getAnimalfromId(3)->level, 0);
    EXPECT_EQ(param().animalList.size(), 3u);
    EXPECT_EQ(achievements_.unlocked(), (std::vector<std::string>{"a5", "a6", "a7"}))
        << "reported on every update";

    // The level also falls: 4 held is below the first threshold of 5, so kind 15 drops from 2 to
    // 0.
    manager()->setAnimal(15, 4);
    EXPECT_EQ(fifteen->count, 4);
    EXPECT_EQ(fifteen->level, 0);
    // Kind 15 is already owned and gets no second entry; only kind 9 is appended, making four.
    // getAnimalNum takes a list position, not a kind: position 0 is kind 3 with one head.
    manager()->addAnimalList(15);
    manager()->addAnimalList(9);
    EXPECT_EQ(param().animalList.size(), 4u);
    EXPECT_EQ(manager()->getAnimalNum(0), 1);
    EXPECT_EQ(manager()->getAnimalNum(4), 0);
    EXPECT_TRUE(logged("-- getAnimalNum: position 4 is outside the 4 owned animals --"));

    param().user_plant_info = parse(R"({"p1":{"id":1},"p2":{"id":2}})");
    EXPECT_TRUE(manager()->updateUserPlantData());
    // Two plants unlock the first two rows of the group at 10. No animal rows appear, so setAnimal
    // and addAnimalList reported nothing in between.
    EXPECT_EQ(achievements_.unlocked(), (std::vector<std::string>{"a10", "a11"}));
}

TEST_F(AccountObjectsTest, AnimalSlotsOfTheEditedUnit) {
    // Animal 4 stands in two slots, so the delete below has to clear both. The slots are zeroed
    // without closing up, which leaves 5 in slot 1.
    param().guardianUnits[1] = {4, 5, 4, 0};
    param().selectUnit = 1;
    param().selectSlot = 1;
    EXPECT_TRUE(manager()->checkAnimalSetting(5));
    EXPECT_FALSE(manager()->checkAnimalSetting(4));
    // checkAnimalSetting looks at the selected slot alone, so 5 is not found from slot 3, whereas
    // checkAnimalSettingUnit searches the unit's slots.
    param().selectSlot = 3;
    EXPECT_FALSE(manager()->checkAnimalSetting(5));
    EXPECT_TRUE(manager()->checkAnimalSettingUnit(4));
    manager()->deleteUnitAnimal(4);
    EXPECT_EQ(param().guardianUnits[1], (guardianUnit{0, 5, 0, 0}));

    // Units run from 0 to 2, so with 3 selected the checks answer false and a message is logged.
    param().selectUnit = 3;
    EXPECT_FALSE(manager()->checkAnimalSetting(5));
    EXPECT_FALSE(manager()->checkAnimalSettingUnit(5));
    manager()->deleteUnitAnimal(5);
    EXPECT_TRUE(logged("-- PlayerManager: no guardian unit 3 is selected --"));
}

TEST_F(AccountObjectsTest, FirstActionFlagsOfTheValidGuidesOnly) {
    // The valid id 25 follows two invalid ones, so its flag shows that a skipped row does not end
    // the loop.
    param().word_tutorial_info =
        parseList(R"([{"tutorial_id":3},{"tutorial_id":40},{"tutorial_id":-1},{"tutorial_id":25}])");
    EXPECT_TRUE(manager()->updateWordTutorialData());
    // Every flag is checked, not just 3 and 25, so a bad id that set some other flag would be
    // caught.
    for (int id = 0; id < TutorialManager::kFirstActionCount; ++id)
        EXPECT_EQ(TutorialManager::getInstance()->getFirstAction(id), id == 3 || id == 25) << id;
    EXPECT_TRUE(logged("-- updateWordTutorialData: no first action 40, row skipped --"));
}

TEST_F(AccountObjectsTest, OverflowRowsOfTheResultAndTheAdvertisementItem) {
    // Rows with "get" 2 are the overflow ones: b and c are kept in order, and a is left out.
    param().get_animal_info = parseList(R"([{"get":1,"n":"a"},{"get":2,"n":"b"},{"get":2,"n":"c"}])");
    param().get_plant_info = parseList(R"([{"get":1}])");
    // Set beforehand because the update must also clear a stale flag when no plant row overflows.
    record().isOverFlowPlant = true;
    EXPECT_TRUE(manager()->updateOverFlowTownObj());
    ASSERT_EQ(param().overFlowAnimals.size(), 2u);
    EXPECT_EQ(valueOf(param().overFlowAnimals[0].asVariantMap(), "n").asString(), "b");
    EXPECT_TRUE(record().isOverFlowAnimal);
    EXPECT_TRUE(param().overFlowPlants.empty());
    EXPECT_FALSE(record().isOverFlowPlant);
    EXPECT_TRUE(manager()->checkOverAnimal());
    EXPECT_FALSE(manager()->checkOverPlant());
    // The first argument picks the list: 0 gives the two animal rows, 1 the empty plant list.
    EXPECT_EQ(record().getResultOverFlowObjs(0, 2).size(), 2u);
    EXPECT_TRUE(record().getResultOverFlowObjs(1, 2).empty());

    param().ad_lottery_info = parse(R"({"item_id":12,"item_num":3})");
    EXPECT_EQ(manager()->getAdMobLotteryItem(), 12);
    param().selectSupport = 4;
    manager()->resetSupporter();
    EXPECT_EQ(record().supportIndex, 0);
}

}  // namespace
}  // namespace playertest

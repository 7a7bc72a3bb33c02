// The player record: its defaults, the list lengths it keeps, the two key merges and the two row merges,
// its look-ups and its own level curve.
#include "data/Animal.h"
#include "data/player/PlayerFixture.h"

namespace playertest {
namespace {

// Exercises the player record directly, mostly by writing its fields or passing it a reply and
// then reading the fields back. The record comes from the manager's init in the fixture, so each
// test starts from the defaults that the first test pins down. The level curve here comes from the
// record's own rates, not from the manager's level table, which the fixture leaves empty. Within a
// test the steps often accumulate, above all in the row merges and the experience checks.
class PlayerRecordTest : public PlayerFixture {};

TEST_F(PlayerRecordTest, DefaultsAfterInitAndTestInit) {
    const Player::PlayerParam& p = param();
    const VariantMap& user = p.user_info;
    // Level 1 with 0 experience is the starting point of the record's curve, and the name "zu" is
    // what the merge test later expects to survive.
    const std::vector<std::pair<const char*, Variant>> profile = {{"user_id", 0},
                                                                  {"name", "zu"},
                                                                  {"level", 1},
                                                                  {"experience", 0},
                                                                  {"money", 100},
                                                                  {"stamina", 50},
                                                                  {"max_stamina", 50},
                                                                  {"mana", 100},
                                                                  {"max_mana", 100},
                                                                  {"free_stone", 5},
                                                                  {"year", 0},
                                                                  {"month", 0},
                                                                  {"master_data_version", "masterDataEmpty"},
                                                                  {"policy_version", "policyDataEmpty"}};
    for (const auto& [key, value] : profile) EXPECT_EQ(valueOf(user, key), value) << key;
    for (const char* key : {"clear_stage", "clear_floor", "last_play_stage", "last_play_floor"})
        EXPECT_EQ(valueOf(p.user_stage_info, key).asInt(), 0) << key;

    EXPECT_EQ(p.playerVersion, "0.0.0");
    EXPECT_EQ(p.maxLevel, 150);
    EXPECT_EQ(p.selectAnimalIndex, 1);
    EXPECT_EQ(p.isAdmissionTown, 1);
    // The manager's checkFriendMaxUp gives false while this is still -1.
    EXPECT_EQ(p.lastFriendMax, -1);
    EXPECT_EQ(p.boostItems, (std::array<int32_t, 6>{}));
    for (const guardianUnit& unit : p.guardianUnits) EXPECT_EQ(unit, guardianUnit{});
    EXPECT_EQ(valueOf(p.harvest_result_info, "price"), Variant(0));
    EXPECT_EQ(valueOf(p.harvest_check_info, "is_harvest"), Variant(false));
    EXPECT_TRUE(p.gameItems.empty());
    EXPECT_TRUE(p.animalList.empty());
    EXPECT_FALSE(p.isLoginBonus);
    // These rates drive the record's curves. The experience needed for a level grows by the factor
    // 1.08 and maximum mana by 1.007, while maximum stamina gains a flat 0.05 for each level.
    EXPECT_FLOAT_EQ(record().manaRate, 1.007f);
    EXPECT_FLOAT_EQ(record().expRate, 1.08f);
    EXPECT_FLOAT_EQ(record().staminaRate, 0.05f);
    EXPECT_FALSE(record().getNgWordCheckResultisStay());
}

// Every floor list holds one entry per stage index, the bingo stage 14 included, and every town list one
// per town, from the start and after the stage reset alike.
TEST_F(PlayerRecordTest, FloorAndTownListsKeepOneLengthThroughResets) {
    // The lambda fetches the record's fields anew on each call, so one rule checks the state after
    // init and the state after the reset.
    auto expectLengths = [](const char* when) {
        const Player::PlayerParam& p = param();
        for (const auto* floors : {&p.stageOpenFloor, &p.stageClearFloor, &p.stageConfirmFloor})
            EXPECT_EQ(floors->size(), 15u) << when;
        EXPECT_EQ(p.townAnimals.size(), 14u) << when;
        EXPECT_EQ(p.townPlants.size(), 14u) << when;
    };
    expectLengths("after init");
    // The writes go to the last valid index of each list, 14 of 15 floors and 13 of 14 towns. A
    // list built one entry short would already be overrun here.
    param().stageOpenFloor[14] = 3;
    param().townAnimals[13].push_back(VariantMap{{"animal_id", 1}});
    param().openTownCount = 5;
    // The reset must empty the contents without shrinking the outer lists, since code that indexes
    // by stage or town depends on their length. It also sets the open town count back to 0.
    record().resetClearDatailList();
    expectLengths("after the reset");
    EXPECT_EQ(param().stageOpenFloor[14], 0);
    EXPECT_TRUE(param().townAnimals[13].empty());
    EXPECT_EQ(param().openTownCount, 0);
}

TEST_F(PlayerRecordTest, TheOtherScreensNamesReachTheSameFields) {
    // Each pair is written through one name and read through the other. The first three write on
    // the record and read in playerParam; the last two go the other way, so a one-way copy would
    // fail.
    Player& p = record();
    p.userList.push_back(VariantMap{{"name", "a"}});
    EXPECT_EQ(p.playerParam.user_list.size(), 1u);
    p.supportIndex = 3;
    EXPECT_EQ(p.playerParam.selectSupport, 3);
    p.selectedUserInfo["user_id"] = 77;
    EXPECT_EQ(valueOf(p.playerParam.supportFriend, "user_id").asInt(), 77);
    p.playerParam.isAdmissionTown = 4;
    EXPECT_EQ(p.currentTownNo, 4);
    p.playerParam.openTownCount = 6;
    EXPECT_EQ(p.reachedTownNo, 6);
}

TEST_F(PlayerRecordTest, UserInfoAndStageInfoMergeKeyByKey) {
    // The reply replaces "stamina", adds "giant_name", which the defaults checked above don't
    // list, and leaves "name" and "level" as init set them.
    record().setServerResult_user_info(parse(R"({"user_info":{"stamina":30,"giant_name":"きょじん"}})"));
    EXPECT_EQ(valueOf(param().user_info, "stamina").asInt(), 30);
    EXPECT_EQ(valueOf(param().user_info, "giant_name").asString(), "きょじん");
    EXPECT_EQ(valueOf(param().user_info, "name").asString(), "zu");
    EXPECT_EQ(valueOf(param().user_info, "level").asInt(), 1);

    record().setServerResult_user_stage_info(parse(R"({"user_stage_info":{"clear_stage":3}})"));
    EXPECT_EQ(valueOf(param().user_stage_info, "clear_stage").asInt(), 3);
    EXPECT_EQ(valueOf(param().user_stage_info, "last_play_stage").asInt(), 0);
}

TEST_F(PlayerRecordTest, WorldRowsMergeByIdInPlaceAndOnlyGrow) {
    struct Step {
        const char* reply;
        const char* expected;  // the stored ids and names, in order
    };
    // The steps accumulate: each expected string includes the rows left by the steps before it.
    // Row 2 changes from "b" to "B" without moving, and the empty reply removes nothing.
    const Step steps[] = {
        {R"([{"id":1,"n":"a"},{"id":2,"n":"b"}])", "1a 2b "},
        {R"([{"id":2,"n":"B"},{"id":3,"n":"c"}])", "1a 2B 3c "},
        {R"([])", "1a 2B 3c "},
        // Two rows with the same new id: the first is appended, the second replaces it.
        {R"([{"id":9,"n":"x"},{"id":9,"n":"y"}])", "1a 2B 3c 9y "},
        // A row without "id" counts as id 0; a row that is not a map is skipped.
        {R"([{"n":"z"},5,{"id":0,"n":"w"}])", "1a 2B 3c 9y 0w "},
    };
    // Both lists go through the same steps, so animals and plants must follow one merge rule. They
    // are cleared first because the expected strings assume an empty start.
    for (const bool plants : {false, true}) {
        record().playerParam.world_animal_info.clear();
        record().playerParam.world_plant_info.clear();
        for (const Step& step : steps) {
            const char* key = plants ? "world_plant_info" : "world_animal_info";
            const VariantMap reply = {{key, parseList(step.reply)}};
            if (plants)
                record().setServerResult_world_plant_info(reply);
            else
                record().setServerResult_world_animal_info(reply);
            // Joining the rows into one string checks their order as well as their content, so a
            // replaced row that moved to the end would be noticed. In the last step "z" is
            // appended as id 0, the 5 is skipped, and "w" then replaces "z".
            std::string stored;
            for (const Variant& row : plants ? param().world_plant_info : param().world_animal_info)
                stored += std::to_string(valueOf(row.asVariantMap(), "id").asInt()) +
                          valueOf(row.asVariantMap(), "n").asString() + " ";
            EXPECT_EQ(stored, step.expected) << key << " after " << step.reply;
        }
    }
    EXPECT_TRUE(logged("-- Player world_plant_info: a row that is not a map is skipped --"));
}

TEST_F(PlayerRecordTest, LookUpsOverFriendsPlantsAndAnimals) {
    // One id is stored as a number and the other as text, and both must be found by an integer
    // argument.
    param().friend_info = parseList(R"([{"user_id":5},{"user_id":"12"}])");
    EXPECT_TRUE(record().isFriendAlready(5));
    EXPECT_TRUE(record().isFriendAlready(12)) << "the id is read as an integer";
    EXPECT_FALSE(record().isFriendAlready(6));

    // The map's keys "a" and "b" are not ids, so a look-up has to go by each row's "id". The value
    // 4 occurs only as a count, so asking for plant 4 must find nothing and give the number 0.
    param().user_plant_info = parse(R"({"a":{"id":3,"count":4},"b":{"id":8,"count":1}})");
    EXPECT_TRUE(record().getPlantExtant(3));
    EXPECT_FALSE(record().getPlantExtant(4));
    EXPECT_EQ(record().getPlantNum(3), 4);
    EXPECT_EQ(record().getPlantNum(4), 0);

    auto* animal = new Animal();
    animal->init(15);
    record().addAnimalList(animal);
    EXPECT_TRUE(record().getAnimalExtant(15));
    // The look-up returns the very pointer that was added, not a copy, and nullptr for an unknown
    // id, so callers have to check the result.
    EXPECT_EQ(record().getAnimalfromId(15), animal);
    EXPECT_EQ(record().getAnimalfromId(16), nullptr);
    EXPECT_FALSE(param().animalList.back().isSet);

    // Each life-up is worth 5, the same step that the manager's start life adds.
    EXPECT_EQ(record().getLifeAddValue(3), 15);
    param().filter_word = "**";
    // The result follows filter_word: it was false after init and is true once a word is set.
    EXPECT_TRUE(record().getNgWordCheckResultisStay());
}

TEST_F(PlayerRecordTest, LevelCurveOfTheRecord) {
    EXPECT_EQ(record().getNextExp(0), 0);
    EXPECT_EQ(record().getNextExp(-3), 0);
    // The value is the total experience at the end of a level, not the cost of that level alone.
    // Level 2 adds 100 × 1.08 = 108 to the first 100, which makes 208; level 3 adds 116.64, and
    // the fraction is dropped to give 324.
    EXPECT_EQ(record().getNextExp(1), 100);
    EXPECT_EQ(record().getNextExp(2), 208);
    EXPECT_EQ(record().getNextExp(150), 128964887);
    EXPECT_EQ(record().getNextExp(100000), INT32_MAX) << "a curve beyond the int range saturates";

    // 5 + 99 × 0.05 in single precision is 9.950001, so level 100 has 9; the mana curve is 1.007^99 × 100.
    param().user_info["level"] = 100;
    EXPECT_EQ(record().getMaxStamina(), 9);
    EXPECT_EQ(record().getMaxMana(), 199);
    // Level 21 gives 5 + 20 × 0.05 = 6. The whole number must survive single precision, because
    // the result is cut and a value just below 6 would read as 5.
    param().user_info["level"] = 21;
    EXPECT_EQ(record().getMaxStamina(), 6);

    // 350 experience passes the ends of levels 1 (100), 2 (208) and 3 (324) but not 4 (450).
    param().user_info["level"] = 1;
    // Experience is reset together with the level, so the totals that follow start from zero.
    param().user_info["experience"] = 0;
    record().addExp(350);
    EXPECT_EQ(valueOf(param().user_info, "experience").asInt(), 350);
    // Adding experience and raising the level are separate steps: addExp stores only the total,
    // and checkLevelUp then climbs, writes a log line naming the level and its end, and returns
    // the number of levels gained.
    EXPECT_EQ(record().checkLevelUp(), 3);
    EXPECT_EQ(valueOf(param().user_info, "level").asInt(), 4);
    EXPECT_TRUE(logged("-- lv up 2 next 208 --"));
    EXPECT_TRUE(logged("-- lv up 4 next 450 --"));

    // Experience stops at the end of the level cap, and nothing moves at the cap.
    record().addExp(INT32_MAX);
    // The sum 350 + INT32_MAX doesn't fit in an int, so the addition must not wrap. The stored
    // total is held at getNextExp(150), the end of the default maxLevel.
    EXPECT_EQ(valueOf(param().user_info, "experience").asInt(), 128964887);
    // The climb from level 4 to the cap gains 150 - 4 = 146 levels. It stops there although the
    // experience has reached the end of level 150.
    EXPECT_EQ(record().checkLevelUp(), 146);
    EXPECT_EQ(valueOf(param().user_info, "level").asInt(), 150);
    record().addExp(5);
    EXPECT_EQ(valueOf(param().user_info, "experience").asInt(), 128964887);
    EXPECT_EQ(record().checkLevelUp(), 0);
}

}  // namespace
}  // namespace playertest

// The player manager on the real road against the loopback game server with the fixture master data: an
// account is created and logged in, its world, a won quest and the item list come back through the client,
// and each merge with the updates after it leaves the record as the server describes the account. The
// debug menu's unlock sends one quest result per floor.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "data/AnimalManager.h"
#include "data/ItemManager.h"
#include "data/MasterDataManager.h"
#include "data/PlayerManager.h"
#include "data/StageManager.h"
#include "net/client/support/ClientFixture.h"
#include "server/LoopbackServer.h"
#include "startup/TutorialManager.h"
#include "support/LoopbackGame.h"

namespace playertest {
namespace {

using engine::valueOf;
using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

// Reads one table of the fixture's master data as raw bytes and converts it to rows. Nothing is
// reported here when the file cannot be opened; SetUp stops on a table that comes out empty.
engine::VariantList fixtureTable(const std::string& name) {
    std::ifstream in(std::string(TARVESSA_ASSETS_DIR) + "/master/" + name + ".json", std::ios::binary);
    // The parentheses around the first iterator are needed: without them the line would declare a
    // function named text instead of building a string.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return JsonConverter::getInstance()->convertToValueVector(text.c_str());
}

// Gives each test a running game server, loaded master tables and initialised managers. The tests
// then repeat one pattern: send a command, let mergeReply wait for it and merge it, run the update
// that builds on the new data, and check the record.
class ServerRoadTest : public nettest::ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        loopback::LoopbackServerOptions options;
        options.assetsDir = TARVESSA_ASSETS_DIR;
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no command is
        // sent when the server did not start.
        ASSERT_TRUE(server_.start(options));

        MasterDataManager* master = MasterDataManager::getInstance();
        master->init();
        // Pairs the number a table is stored under with the name of its fixture file. Number 0 is
        // read again below to fill the manager's levelTable.
        const std::pair<int, const char*> tables[] = {{0, "vuzo_level"},
                                                      {ItemManager::kItemTable, "item"},
                                                      {StageManager::kStageTable, "stage_detail"},
                                                      {AnimalManager::kAnimalTable, "animal_data"}};
        for (const auto& [number, name] : tables) {
            master->setMasterData(number, fixtureTable(name));
            // Stops on a missing or empty fixture here, where the message names the table, instead
            // of in a later check where the cause would be hard to see.
            ASSERT_FALSE(master->getMasterTable(number).empty()) << name;
        }
        manager()->init();
        manager()->levelTable = master->getMasterTable(0);
        // These managers are initialised after the tables are stored, so that master data is
        // already in place when they start.
        ItemManager::getInstance()->init();
        TutorialManager::getInstance()->init();
        StageManager::getInstance()->init();
        AnimalManager::getInstance()->init();
    }
    void TearDown() override {
        // The client is torn down while the server is still running, the reverse of the order in
        // SetUp.
        ClientFixture::TearDown();
        server_.stop();
    }

    static PlayerManager* manager() { return PlayerManager::getInstance(); }
    static Player::PlayerParam& param() { return PlayerManager::getInstance()->player->playerParam; }

    // Waits for the command, checks it succeeded and merges its reply.
    void mergeReply(const char* command) {
        // The steps are checked in order, so the message names the command and the stage at which
        // it failed. An ASSERT here leaves only this helper, and the test goes on with its next
        // line.
        ASSERT_TRUE(waitIdle()) << command;
        ASSERT_TRUE(api()->connectResultData.empty()) << command << " answered " << api()->apiResultCode;
        // Has to be checked before the merge, because the merge empties the result. The empty
        // result afterwards shows that the merge really ran, since it leaves the result untouched
        // while a command is pending.
        ASSERT_TRUE(api()->isResultReady) << command;
        manager()->serverDataUpdate();
        ASSERT_TRUE(api()->getResultData().empty()) << command;
    }

    testsupport::LoopbackGame server_;
};

TEST_F(ServerRoadTest, AccountWorldQuestAndItemsFromTheServerIntoTheRecord) {
    // Stored before the login, because the login call takes no token as an argument.
    engine::UserDefault::getInstance()->setStringForKey("token", "tok-player-road");
    api()->serverApi_Login_token();
    mergeReply("Login");
    EXPECT_TRUE(manager()->checkIsNewUser()) << "the server knows no account for the token";
    EXPECT_TRUE(manager()->checkUpdateMasterData()) << "a new device holds no master data";
    const std::string version = valueOf(param().user_info, "master_data_version").asString();
    ASSERT_FALSE(version.empty());
    // Accepting the server's version makes the following check find both sides equal. The string
    // is kept to confirm further down that creating the account leaves the version unchanged.
    manager()->setIsUpdateMasterData(version);
    EXPECT_FALSE(manager()->checkUpdateMasterData());

    api()->serverApi_CreateUser_token("ゆうしゃ", "巨人", 2006, 12, 0);
    mergeReply("CreateUser");
    EXPECT_FALSE(manager()->checkIsNewUser());
    EXPECT_EQ(valueOf(param().user_info, "name").asString(), "ゆうしゃ");
    EXPECT_EQ(valueOf(param().user_info, "giant_name").asString(), "巨人");
    EXPECT_EQ(valueOf(param().user_info, "master_data_version").asString(), version);
    EXPECT_TRUE(manager()->updateWordTutorialData());

    api()->serverApi_SetBirthday(2006, 12);
    mergeReply("SetBirthday");
    // The expected age is worked out from the server's clock, so the test does not depend on the
    // day it runs. The date text starts with the month: on "03/07" in 2016 someone born in
    // December 2006 is 2016 - 2006 - 1 = 9, and in December 2016 the subtraction of one falls away
    // and gives 10.
    const int year = manager()->getTimeStampYear(api()->serverTime);
    std::string date;
    manager()->changeUnixtimestampToDatatime(api()->serverTime, date);
    EXPECT_EQ(manager()->getPlayerAge(api()->serverTime), year - 2006 - (date.substr(0, 2) == "12" ? 0 : 1))
        << "born December 2006, on " << date;

    api()->serverApi_GetUserWorld(0);
    mergeReply("GetUserWorld");
    // Comes after the world reply has been merged and before updateWorldMap works out which towns
    // and floors are open.
    manager()->initUseMasterData();
    EXPECT_TRUE(manager()->updateWorldMap());
    EXPECT_EQ(param().openTownCount, 1) << "a new player sees the first town";
    EXPECT_EQ(param().stageOpenFloor[1], 1);

    // A won first floor of stage 1 moves the server's progress and the record's with it.
    const int floors = StageManager::getInstance()->getFloorNum(1);
    // The checks after the win expect floor 2 of this stage to be open, which needs a stage with a
    // second floor.
    ASSERT_GT(floors, 1) << "the fixture's stage 1 has more than one floor";
    api()->serverApi_StartQuest(1, 0, 0, 0);
    mergeReply("StartQuest");
    // The floor number sent is zero-based: floor 0 is the first one and appears below as 1 cleared
    // floor and 2 open floors.
    api()->serverApi_GetQuestResult(1, 0, 30, 15, {}, {}, {}, false);
    mergeReply("GetQuestResult");
    EXPECT_TRUE(manager()->updateResultData());
    // Experience and level are compared with the quest result the server sent, not with fixed
    // figures, so the test does not depend on how the server calculates rewards.
    EXPECT_EQ(valueOf(param().user_info, "experience").asInt(),
              valueOf(param().quest_clear_info, "now_exp").asInt());
    EXPECT_EQ(valueOf(param().user_info, "level").asInt(),
              valueOf(param().quest_clear_info, "level").asInt());
    EXPECT_TRUE(manager()->updateOverFlowTownObj());
    manager()->updateWorldMap();
    EXPECT_EQ(param().stageClearFloor[1], 1);
    EXPECT_EQ(param().stageOpenFloor[1], 2);
    // Stage 0 is open to its last floor, so its count equals the number of floors in the master
    // data.
    EXPECT_EQ(param().stageOpenFloor[0], StageManager::getInstance()->getFloorNum(0));
    EXPECT_EQ(manager()->getLastClearStage(), 1);

    const int level = valueOf(param().user_info, "level").asInt();
    const int experience = valueOf(param().user_info, "experience").asInt();
    // getPlayerNextExp gives the experience at which a level ends, so a level starts where the one
    // before it ended, and level 1 starts at 0.
    const int low = level > 1 ? manager()->getPlayerNextExp(level - 1) : 0;
    const int high = manager()->getPlayerNextExp(level);
    // The difference is the divisor of the gauge below, so it must not be zero.
    ASSERT_GT(high, low);
    // The gauge is the percentage of the current level already covered, cut off to a whole number.
    // With low 100, high 300 and experience 150 it is 50 / 200 * 100 = 25.
    EXPECT_EQ(manager()->getPlayerExpGage(), static_cast<int>(static_cast<float>(experience - low) /
                                                              static_cast<float>(high - low) * 100.0f));

    api()->serverApi_GetItemList();
    mergeReply("GetItemList");
    // Carries the merged rows of user_item_info over into gameItems, where each entry also holds
    // its master data.
    manager()->updateUserItemData();
    for (const Variant& row : param().user_item_info) {
        const int id = valueOf(row.asVariantMap(), "item_id").asInt();
        // Searches by item id, so the two lists need not be in the same order.
        const auto held = std::find_if(param().gameItems.begin(), param().gameItems.end(),
                                       [id](const itemParamPlayer& item) { return item.itemId == id; });
        ASSERT_NE(held, param().gameItems.end()) << "item " << id;
        EXPECT_EQ(held->count, valueOf(row.asVariantMap(), "count").asInt()) << "item " << id;
        EXPECT_EQ(held->master.id, id) << "the fixture's item table knows item " << id;
    }
}

TEST_F(ServerRoadTest, DebugUnlockSendsOneQuestResultPerFloorOfStagesZeroToTen) {
    engine::UserDefault::getInstance()->setStringForKey("token", "tok-player-debug");
    api()->serverApi_CreateUser_token("ゆうしゃ", "巨人", 2006, 12, 0);
    mergeReply("CreateUser");
    // Drops the request that created the account, so that every request recorded from here on must
    // be a GetQuestResult.
    server_->clearRequests();

    manager()->debugStageAllOpen();
    ASSERT_TRUE(waitIdle());
    std::vector<std::pair<int, int>> sent;
    for (const loopback::RequestRecord& request : server_->requests()) {
        ASSERT_EQ(request.command, "GetQuestResult");
        const VariantMap data = valueOf(nettest::parse(request.json), "data").asVariantMap();
        sent.emplace_back(valueOf(data, "stage").asInt(), valueOf(data, "floor").asInt());
        // The unlock reports progress only, with neither experience nor gold.
        EXPECT_EQ(valueOf(data, "exp").asInt(), 0);
        EXPECT_EQ(valueOf(data, "gold").asInt(), 0);
    }
    std::vector<std::pair<int, int>> expected;
    // Stage 10 is included and floors count from 0, so a stage s with three floors adds (s,0),
    // (s,1) and (s,2).
    for (int stage = 0; stage <= 10; ++stage)
        for (int floor = 0; floor < StageManager::getInstance()->getFloorNum(stage); ++floor)
            expected.emplace_back(stage, floor);
    // The expected pairs are already built in ascending order of stage and floor, so only the sent
    // ones need sorting. Comparing whole vectors also catches a floor that was sent twice or left
    // out.
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, expected) << "the requests may arrive in any order";
    EXPECT_TRUE(manager()->isDebugStageAllOpen);
}

}  // namespace
}  // namespace playertest

// The master data's whole road against the loopback game server serving the fixture in assets/master:
// download (one request per name), save on the save thread, the version stored only after a complete
// save, load on the load thread with the progress counter, a second start from the cache, and a start
// after a failed table that downloads again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/MasterDataManager.h"
#include "data/PlayerManager.h"
#include "engine/system/FileUtils.h"
#include "engine/system/UserDefault.h"
#include "net/client/support/ClientFixture.h"
#include "server/LoopbackServer.h"
#include "support/LoopbackGame.h"

namespace {

using engine::valueOf;
using engine::VariantList;
using engine::VariantMap;

class MasterDataFlowTest : public nettest::ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        loopback::LoopbackServerOptions options;
        options.assetsDir = TARVESSA_ASSETS_DIR;
        ASSERT_TRUE(server_.start(options));
        ASSERT_TRUE(server_->warnings().empty()) << server_->warnings().front();
        ASSERT_TRUE(testsupport::LoopbackGame::createAccount("tok-master", [this] { return waitIdle(); }));
        serverVersion_ =
            valueOf(valueOf(api()->getResultData(), "user_info").asVariantMap(), "master_data_version")
                .asString();
        ASSERT_FALSE(serverVersion_.empty());
        api()->resetResultData();
    }
    void TearDown() override {
        ClientFixture::TearDown();
        server_.stop();
    }

    static MasterDataManager* master() { return MasterDataManager::getInstance(); }

    // The title screen's part after its login: merge the reply, ask the player manager whether the
    // server's version differs from the stored one, download and save when it does (storing the version
    // only after a complete save), then load. Returns whether it downloaded.
    bool startGame() {
        PlayerManager* players = PlayerManager::getInstance();
        players->init();
        EXPECT_TRUE(api()->serverApi_Login_token());
        EXPECT_TRUE(waitIdle());
        players->serverDataUpdate();
        master()->init();
        master()->isNeedDownLoad = players->checkUpdateMasterData();
        if (master()->isNeedDownLoad) {
            master()->progressMax = 3 * master()->tableCount;
            master()->progressCount = master()->tableCount;
            master()->downLoadMasterData();
            EXPECT_TRUE(waitUntil([] { return !api()->isWorking() && api()->isResultReady; }));
            EXPECT_TRUE(api()->checkHttpStatuCode());
            master()->saveMasterData();
            EXPECT_TRUE(waitUntil([] { return master()->isSaveEnd.load(std::memory_order_acquire); }));
            if (master()->isSaveComplete.load(std::memory_order_acquire)) {
                players->setIsUpdateMasterData(
                    valueOf(players->player->playerParam.user_info, "master_data_version").asString());
            }
        } else {
            master()->progressMax = master()->tableCount;
        }
        master()->loadMasterData();
        EXPECT_TRUE(waitUntil([] { return master()->isLoadEnd.load(std::memory_order_acquire); }));
        return master()->isNeedDownLoad;
    }

    // The table names the server was asked for (in arrival order; the transport's exchanges overlap),
    // only those answered with `resultCode` when it is given.
    std::vector<std::string> masterDataRequests(int resultCode = -2) const {
        std::vector<std::string> names;
        for (const loopback::RequestRecord& r : server_->requests()) {
            if (r.command != "GetMasterData" || (resultCode != -2 && r.resultCode != resultCode)) continue;
            names.push_back(
                valueOf(valueOf(nettest::parse(r.json), "data").asVariantMap(), "master_data_name")
                    .asString());
        }
        return names;
    }

    std::vector<std::string> cacheFiles() const {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            if (entry.path().extension() == ".plist" && entry.path().filename() != "UserDefault.plist")
                files.push_back(entry.path().filename().string());
        }
        return files;
    }

    // Every loaded table held under that name (anime_world_vuzo has two slots).
    static std::vector<VariantList> tablesNamed(const std::string& name) {
        std::vector<VariantList> found;
        const std::pair<const std::vector<std::string>*, const std::vector<VariantList>*> lists[] = {
            {&master()->masterDataNames, &master()->masterData},
            {&master()->masterWorldDataNames, &master()->masterWorldData},
            {&master()->masterAnimeDataNames, &master()->masterAnimeData},
            {&master()->masterDungeonDataNames, &master()->masterDungeonData},
            {&master()->masterEventDataNames, &master()->masterEventData}};
        for (const auto& [names, tables] : lists) {
            for (size_t i = 0; i < names->size(); ++i)
                if ((*names)[i] == name) found.push_back((*tables)[i]);
        }
        return found;
    }

    static std::vector<std::string> allNames() {
        std::vector<std::string> names;
        for (const auto* list :
             {&master()->masterDataNames, &master()->masterWorldDataNames, &master()->masterAnimeDataNames,
              &master()->masterDungeonDataNames, &master()->masterEventDataNames})
            names.insert(names.end(), list->begin(), list->end());
        return names;
    }

    testsupport::LoopbackGame server_;
    std::string serverVersion_;
};

TEST_F(MasterDataFlowTest, AFirstStartDownloadsSavesStoresTheVersionAndLoadsEveryTable) {
    server_->clearRequests();
    ASSERT_TRUE(startGame());

    std::vector<std::string> asked = masterDataRequests();
    std::vector<std::string> names = allNames();
    std::sort(asked.begin(), asked.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(asked, names);
    EXPECT_EQ(asked.size(), 249u);
    EXPECT_EQ(cacheFiles().size(), 248u) << "anime_world_vuzo is written twice into one file";
    EXPECT_TRUE(master()->isSaveComplete);
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("masterDataVersion"), serverVersion_);
    // The bar: 250 before the save, one per table written and one per table read.
    EXPECT_EQ(master()->progressCount.load(), 250 + 249 + 249);
    EXPECT_EQ(master()->progressMax, 750);
    EXPECT_TRUE(hasLogLine("-- writeMasterData:11 stage_detail --"));
    EXPECT_TRUE(hasLogLine("-- getMasterDataFromFile:stage10_treasure_box_rare --"));

    // What was read back is what the server holds, for a table of each list.
    EXPECT_EQ(master()->masterData[11].size(), 15u);
    EXPECT_EQ(master()->masterData[0].size(), 150u);
    EXPECT_EQ(valueOf(master()->masterData[11][14].asVariantMap(), "floor").asInt(), 3);
    EXPECT_EQ(valueOf(master()->masterData[7][0].asVariantMap(), "name").asString(), "ライフアップ");
    EXPECT_FALSE(master()->masterWorldData[2].empty());
    EXPECT_EQ(master()->masterWorldData[2], master()->masterWorldData[4]);
    EXPECT_TRUE(master()->masterAnimeData[67].empty()) << "the anime list's last slot has no name";
    EXPECT_EQ(master()->masterEventData[3].size(), 25u);
    for (int i = 0; i < MasterDataManager::kMasterTableCount; ++i)
        EXPECT_FALSE(master()->masterData[i].empty()) << master()->masterDataNames[i];
    for (int i = 0; i < MasterDataManager::kDungeonTableCount; ++i)
        EXPECT_FALSE(master()->masterDungeonData[i].empty()) << master()->masterDungeonDataNames[i];
}

TEST_F(MasterDataFlowTest, ASecondStartWithTheSameVersionDownloadsNothingAndReadsTheCache) {
    ASSERT_TRUE(startGame());
    const VariantList stages = master()->masterData[11];
    const VariantList maze = master()->getMasterDungeonData("stage3_maze_path");

    server_->clearRequests();
    EXPECT_FALSE(startGame());
    EXPECT_TRUE(masterDataRequests().empty());
    EXPECT_EQ(master()->progressCount.load(), 249) << "a load alone runs the bar from 0";
    EXPECT_EQ(master()->progressMax, 250);
    EXPECT_EQ(master()->masterData[11], stages);
    EXPECT_EQ(master()->getMasterDungeonData("stage3_maze_path"), maze);
}

TEST_F(MasterDataFlowTest, AFailedTableKeepsTheVersionUnstoredAndItsOldFileSoTheNextStartDownloadsAgain) {
    ASSERT_TRUE(startGame());
    std::map<std::string, std::vector<VariantList>> tablesBefore;
    for (const std::string& name : allNames()) tablesBefore[name] = tablesNamed(name);
    // The server's data changes: a new version, and the first table's reply fails once.
    engine::UserDefault::getInstance()->setStringForKey("masterDataVersion", "an older version");
    loopback::Fault fault;
    fault.resultCode = 31;
    fault.times = 1;
    server_->setFault("GetMasterData", fault);
    server_->clearRequests();

    ASSERT_TRUE(startGame());
    EXPECT_EQ(masterDataRequests().size(), 249u);
    EXPECT_EQ(api()->connectResultData.size(), 1u);
    EXPECT_TRUE(master()->isSaveEnd);
    EXPECT_FALSE(master()->isSaveComplete);
    const std::vector<std::string> failed = masterDataRequests(31);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_TRUE(hasLogLine("-- MasterData Not In Reply:" + failed.front() + " --"));
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("masterDataVersion"), "an older version");
    EXPECT_EQ(tablesNamed(failed.front()), tablesBefore.at(failed.front()))
        << "the failed table's earlier cache file stays";

    // The next start sees the old version and fetches everything again; now the save is complete.
    api()->initConnectResultData();
    api()->resetResultData();
    server_->clearRequests();
    ASSERT_TRUE(startGame());
    EXPECT_EQ(masterDataRequests().size(), 249u);
    EXPECT_TRUE(master()->isSaveComplete);
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("masterDataVersion"), serverVersion_);
}

}  // namespace

// The master-data manager without a server: its lists after init, the dungeon look-up by name, the
// setters' range checks, the save of a result with missing members and the threads' round trip through
// the cache files with the progress counter.
#include <gtest/gtest.h>

#include <thread>

#include "data/MasterDataManager.h"
#include "data/support/DataTestSupport.h"
#include "engine/system/FileUtils.h"
#include "engine/system/support/TemporaryFolder.h"
#include "net/ServerApiCalls.h"
#include "support/LogCapture.h"

namespace {

using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

// Drives the master-data manager through its cycle of init, save to cache files, load by a worker
// thread and update from a server reply. The tables sit in five lists, each paired with a list of
// names, and a table's position in one is its position in the other. The flags and the progress
// counter are shared with the worker, so a test has to wait for isLoadEnd, or call init(), before
// it reads the tables. Every test writes into its own temporary folder and starts from a fresh
// init().
class MasterDataManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first so that every cache file of the test lands in the temporary folder.
        engine::FileUtils::getInstance()->setWritablePath(folder_.path());
        master()->init();
    }
    void TearDown() override {
        // init() waits for a load that is still running, so no worker is reading files when the
        // path is put back and the folder is removed after this.
        master()->init();
        engine::FileUtils::getInstance()->resetForTesting();
    }
    static MasterDataManager* master() { return MasterDataManager::getInstance(); }

    // A result holding every table, each a one-row table naming itself.
    static VariantMap fullResult() {
        // A name that occurs twice, such as "anime_world_vuzo", makes only one entry here, so both
        // of its positions get the same table. The 1.5 is a real number, to show that its type
        // survives the trip through the file.
        VariantMap result;
        for (const auto* names :
             {&master()->masterDataNames, &master()->masterWorldDataNames, &master()->masterAnimeDataNames,
              &master()->masterDungeonDataNames, &master()->masterEventDataNames})
            for (const std::string& name : *names)
                result[name] = VariantList{Variant(VariantMap{{"name", Variant(name)}, {"n", Variant(1.5)}})};
        return result;
    }
    // An empty table gives an empty text, so a table that was not filled shows up as a failed
    // comparison instead of a bad access.
    static std::string nameIn(const VariantList& table) {
        return table.empty() ? "" : engine::valueOf(table[0].asVariantMap(), "name").asString();
    }

    testsupport::TemporaryFolder folder_;
};

TEST_F(MasterDataManagerTest, InitSizesTheFiveListsEmptyAndResetsTheFlagsAndCounters) {
    // Every value is first moved away from its start value, otherwise the checks after init()
    // would pass without a reset.
    master()->isNeedDownLoad = false;
    master()->isSaveEnd = true;
    master()->isLoadEnd = true;
    master()->progressCount = 77;
    master()->progressMax = 750;
    master()->setMasterData(3, datatest::rows(R"([{"a":1}])"));
    testsupport::LogCapture log;
    master()->init();
    EXPECT_EQ(log.count("-- MasterDataManager Init --"), 1u);
    EXPECT_EQ(master()->masterData.size(), 48u);
    EXPECT_EQ(master()->masterWorldData.size(), 38u);
    EXPECT_EQ(master()->masterAnimeData.size(), 68u);
    EXPECT_EQ(master()->masterDungeonData.size(), 90u);
    EXPECT_EQ(master()->masterEventData.size(), 6u);
    for (const VariantList& table : master()->masterData) EXPECT_TRUE(table.empty());
    EXPECT_TRUE(master()->isNeedDownLoad);
    EXPECT_FALSE(master()->isSaveEnd);
    EXPECT_FALSE(master()->isLoadEnd);
    EXPECT_EQ(master()->progressCount.load(), 0);
    EXPECT_EQ(master()->progressMax, 0);
    // 48 + 38 + 68 + 90 + 6 = 250 counts the places in the lists. The anime list has 68 places but
    // only 67 names, so a full save or load counts to 249.
    EXPECT_EQ(master()->tableCount, 250);
    EXPECT_EQ(master()->masterAnimeDataNames.size(), 67u);
    // The same name stands at positions 2 and 4, and both have to stay, since removing one would
    // shift every later table.
    EXPECT_EQ(master()->masterWorldDataNames[2], "anime_world_vuzo");
    EXPECT_EQ(master()->masterWorldDataNames[4], "anime_world_vuzo");
}

TEST_F(MasterDataManagerTest, DungeonTablesAreFoundByExactNameAndAnUnknownNameGivesAnEmptyTable) {
    // Each table stores its own position, so the look-up below shows which one it returned.
    for (int i = 0; i < MasterDataManager::kDungeonTableCount; ++i)
        master()->setMasterDungeonData(i, VariantList{Variant(VariantMap{{"pos", Variant(i)}})});
    // -1 for an empty table.
    const auto positionOf = [](const VariantList& t) {
        return t.empty() ? -1 : engine::valueOf(t[0].asVariantMap(), "pos").asInt();
    };
    struct Case {
        const char* name;
        int position;
        bool found;
    };
    // Covers the first position, one in the middle and the last, 89 of 90. "stage3_maze_pat" is
    // one letter short of a real name and must not match as a prefix.
    const Case cases[] = {
        {"stage1_item", 0, true},    {"stage3_maze_path", 22, true}, {"stage10_treasure_box_rare", 89, true},
        {"stage11_item", -1, false}, {"stage3_maze_pat", -1, false}, {"", -1, false}};
    for (const Case& c : cases) {
        testsupport::LogCapture log;
        EXPECT_EQ(positionOf(master()->getMasterDungeonData(c.name)), c.position) << c.name;
        // The request itself is logged whether or not the name is found. The second message
        // appears only for a miss.
        EXPECT_EQ(log.count(std::string("getMasterDungeonData:") + c.name), 1u) << c.name;
        EXPECT_EQ(log.count("-- Dungeon Master Data Not Found --"), c.found ? 0u : 1u) << c.name;
    }
}

TEST_F(MasterDataManagerTest, SettersIgnorePositionsOutsideTheirListsAndMembersThatAreNotLists) {
    testsupport::LogCapture log;
    // 48 is the first position past the 48 tables. Together with the -1 below it makes the two
    // expected log lines.
    master()->setMasterData(48, datatest::rows(R"([{"a":1}])"));
    master()->setMasterEventData(-1, datatest::rows(R"([{"a":1}])"));
    master()->setMasterAnimeData(67, datatest::rows(R"([{"a":1}])"));
    EXPECT_EQ(log.count("position out of range"), 2u);
    EXPECT_EQ(master()->masterAnimeData[67].size(), 1u) << "slot 67 exists, it only has no name";

    // "item" is present but a map, "rare" is a proper list and "stage_detail" is absent. The first
    // and the last are treated alike: the table stays empty and one line is logged for each.
    const VariantMap result{{"item", Variant(VariantMap{})},
                            {"rare", Variant(datatest::rows(R"([{"r":2}])"))}};
    master()->setMasterData(7, "item", result);
    master()->setMasterData(10, "rare", result);
    master()->setMasterData(11, "stage_detail", result);
    EXPECT_TRUE(master()->masterData[7].empty());
    EXPECT_EQ(master()->masterData[10].size(), 1u);
    EXPECT_TRUE(master()->masterData[11].empty());
    EXPECT_EQ(log.count("not in result"), 2u);
    // Reading outside the list gives an empty table and a log line, so callers need no range check
    // of their own.
    EXPECT_TRUE(master()->getMasterTable(48).empty());
    EXPECT_TRUE(master()->getMasterTable(-3).empty());
    EXPECT_EQ(log.count("-- Master Table Not Found:"), 2u);
}

TEST_F(MasterDataManagerTest, TheThreadsWriteEveryTableAndReadItBackWithTheProgressCounter) {
    // Called directly, the thread's function runs on the test's own thread and is done when it
    // returns, so the flags can be checked without waiting.
    master()->saveMasterDataThread(fullResult());
    EXPECT_TRUE(master()->isSaveEnd);
    EXPECT_TRUE(master()->isSaveComplete);
    EXPECT_EQ(master()->progressCount.load(), 249);

    // Empties the lists and sets the counter back to 0, so what is found below can only have come
    // from the files.
    master()->init();
    testsupport::LogCapture log;
    master()->loadMasterData();
    // The load runs on another thread, so the test polls for up to about 20 seconds. The acquire
    // read makes the tables filled before the flag was set visible here.
    for (int i = 0; i < 20000 && !master()->isLoadEnd.load(std::memory_order_acquire); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // An assertion that stops the test: if the load has not ended, the worker may still be writing
    // the tables read below.
    ASSERT_TRUE(master()->isLoadEnd.load(std::memory_order_acquire));
    EXPECT_EQ(master()->progressCount.load(), 249);
    EXPECT_EQ(log.count("-- load Master Data --"), 1u);
    // One read per name, so the repeated world name is read twice and fills both of its places.
    EXPECT_EQ(log.count("-- getMasterDataFromFile:"), 249u);
    for (size_t i = 0; i < master()->masterDataNames.size(); ++i)
        EXPECT_EQ(nameIn(master()->masterData[i]), master()->masterDataNames[i]);
    EXPECT_EQ(nameIn(master()->masterWorldData[4]), "anime_world_vuzo");
    EXPECT_EQ(nameIn(master()->masterDungeonData[89]), "stage10_treasure_box_rare");
    EXPECT_EQ(nameIn(master()->masterEventData[5]), "bingo_effect");
    // The last anime place has no name, so there is no file to fill it from.
    EXPECT_TRUE(master()->masterAnimeData[67].empty());
    // Numbers come back as the property list's reals.
    EXPECT_EQ(engine::valueOf(master()->masterData[0][0].asVariantMap(), "n"), Variant(1.5));
}

TEST_F(MasterDataManagerTest, InitWaitsForARunningLoadThreadSoNothingIsWrittenAfterTheReset) {
    // Puts files on disk first, so that the load has real work to do when it is interrupted.
    master()->saveMasterDataThread(fullResult());
    master()->init();
    master()->loadMasterData();
    // The reset has to wait for the worker before it clears anything. If it cleared first, the
    // worker could fill tables or raise the counter and isLoadEnd afterwards, and the checks below
    // would fail.
    master()->init();  // a restarted title screen, while the load runs
    EXPECT_FALSE(master()->isWorkerRunning());
    EXPECT_FALSE(master()->isLoadEnd);
    EXPECT_EQ(master()->progressCount.load(), 0);
    for (const VariantList& table : master()->masterData) EXPECT_TRUE(table.empty());
}

TEST_F(MasterDataManagerTest, ASaveWithMissingOrMistypedTablesKeepsTheirFilesAndIsIncomplete) {
    // The first, full save leaves good files behind, which the broken second one must not damage.
    master()->saveMasterDataThread(fullResult());
    VariantMap partial = fullResult();
    // Three different defects: a missing table, one of the wrong type, and an empty list, which is
    // still valid.
    partial.erase("item");
    partial["rare"] = Variant(VariantMap{{"not", Variant("a list")}});
    partial["title"] = VariantList{};

    master()->init();
    testsupport::LogCapture log;
    master()->saveMasterDataThread(partial);
    // The two flags answer different questions. isSaveEnd says the work is over, and
    // isSaveComplete says that every table was there.
    EXPECT_TRUE(master()->isSaveEnd);
    EXPECT_FALSE(master()->isSaveComplete);
    EXPECT_EQ(master()->progressCount.load(), 249) << "every name still counts on the bar";
    EXPECT_EQ(log.count("-- MasterData Not In Reply:item --"), 1u);
    EXPECT_EQ(log.count("-- MasterData Not In Reply:rare --"), 1u);
    // The line with position and name is logged even though the table is missing, so it does not
    // prove that a file was written.
    EXPECT_EQ(log.count("-- writeMasterData:7 item --"), 1u);
    // The earlier files of the two broken tables stay; an empty table is a table and is written.
    EXPECT_EQ(nameIn(master()->getMasterDataFromFile("item")), "item");
    EXPECT_EQ(nameIn(master()->getMasterDataFromFile("rare")), "rare");
    EXPECT_TRUE(master()->getMasterDataFromFile("title").empty());
    // A name that was never saved has no file and reads as an empty table.
    EXPECT_TRUE(master()->getMasterDataFromFile("no_such_table").empty());
}

TEST_F(MasterDataManagerTest, TheUpdateReplacesMasterWorldAndAnimeTablesButNotDungeonOrEventTables) {
    VariantMap result = fullResult();
    result.erase("title");
    // The table replies as the client merges them.
    ServerApiCalls::getInstance()->inputResponseDatas(
        VariantMap{{"result_code", Variant(0)}, {"result", Variant(std::move(result))}});
    // Position 2 belongs to "title", the table just taken out of the reply.
    master()->setMasterData(2, datatest::rows(R"([{"name":"kept"}])"));
    master()->updateMasterData();
    EXPECT_EQ(nameIn(master()->masterData[7]), "item");
    EXPECT_EQ(nameIn(master()->masterData[2]), "kept") << "a table the result lacks is left as it was";
    EXPECT_EQ(nameIn(master()->masterWorldData[2]), "anime_world_vuzo");
    EXPECT_EQ(nameIn(master()->masterAnimeData[66]), "template_loading02");
    // The reply does hold the dungeon and event tables, so they are empty because the update does
    // not touch them.
    EXPECT_TRUE(master()->masterDungeonData[0].empty());
    EXPECT_TRUE(master()->masterEventData[0].empty());
    // Drops the stored reply along with the instance, so that later tests do not start with it.
    ServerApiCalls::destroyInstance();
}

}  // namespace

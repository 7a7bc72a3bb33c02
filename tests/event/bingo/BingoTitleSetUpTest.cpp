// The bingo manager is set up by the title at login, from the event tables the title has just loaded,
// against the loopback server.
#include "data/MasterDataManager.h"
#include "event/BingoManager.h"
#include "startup/support/StartupTestSupport.h"

namespace {

class BingoTitleSetUpTest : public startuptest::StartupTest {
protected:
    // The singletons outlive the test, so they are set up again once the fixture is down. The
    // master data goes first because the bingo manager fills its lists from it.
    void TearDown() override {
        StartupTest::TearDown();
        MasterDataManager::getInstance()->init();
        BingoManager::getInstance()->init();
    }
};

TEST_F(BingoTitleSetUpTest, TheTitleSetsUpTheBingoManagerFromTheLoadedEventTables) {
    BingoManager* bingo = BingoManager::getInstance();
    // Leaves the manager in a state its set-up never gives, with every panel true, so the checks
    // below cannot pass on values from an earlier test.
    bingo->beginnerList.clear();
    bingo->stampList.clear();
    bingo->nowBingoPanel.assign(25, true);
    bingo->diffBingoPanel.clear();
    startServer();
    firstStart();

    const MasterDataManager* master = MasterDataManager::getInstance();
    ASSERT_GE(master->masterEventData.size(), 4u);
    // Without this, two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(master->masterEventData[BingoManager::kBeginnerTable].empty());
    EXPECT_EQ(bingo->beginnerList, master->masterEventData[BingoManager::kBeginnerTable]);
    EXPECT_EQ(bingo->seniorList, master->masterEventData[BingoManager::kSeniorTable]);
    EXPECT_EQ(bingo->commonList, master->masterEventData[BingoManager::kCommonTable]);
    EXPECT_EQ(bingo->stampList, master->masterEventData[BingoManager::kStampTable]);
    // A new card has the centre panel alone set, in all three panel lists.
    std::vector<bool> fresh(25, false);
    fresh[BingoManager::kCentrePanel] = true;
    EXPECT_EQ(bingo->nowBingoPanel, fresh);
    EXPECT_EQ(bingo->diffBingoPanel, fresh);
    EXPECT_EQ(bingo->prevBingoPanel, fresh);
}

}  // namespace

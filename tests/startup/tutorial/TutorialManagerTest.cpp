// The tutorial manager over tables of its own: what init resets and copies, the guides items and stage
// floors open, the step and the running flag, the guide rows' columns, and the report of a dismissed
// guide to the loopback game server.
#include "startup/TutorialManager.h"

#include "ui/support/UiTestSupport.h"

namespace {

using uitest::Strings;

// Checks the tutorial manager against tables whose values tell which row and column they came
// from. Rows built here go into the master data, the manager copies them in its init, and the
// tests read them back through its getters. Both managers are singletons shared by the tests, so a
// changed table shows only after another init. The texts fill columns text1, text2 and so on; a
// short list leaves the later columns out of the row altogether. Only the last two tests launch
// the game, to look at its log and at the server's account.
engine::VariantMap guideRow(int position, int anime, int background, const Strings& texts) {
    engine::VariantMap row{{"navi_position", position}, {"navi_anime", anime}, {"back_ground", background}};
    for (size_t i = 0; i < texts.size(); ++i) row["text" + std::to_string(i + 1)] = texts[i];
    return row;
}

class TutorialManagerTest : public uitest::UiServerTest {
protected:
    void SetUp() override {
        UiServerTest::SetUp();
        MasterDataManager* master = MasterDataManager::getInstance();
        master->setMasterData(TutorialManager::kNaviTable, {guideRow(1, 2, 0, {"a", "b", "c", "d"}),
                                                            guideRow(4, 5, 2, {"e", "f", "", ""})});
        engine::VariantList guides;
        // Every column is derived from the id, so a value read from the wrong row or column shows
        // up: guide 17 has position 17, anime 117 and background 17 % 3 = 2.
        for (int id = 0; id < TutorialManager::kFirstActionCount; ++id)
            guides.emplace_back(guideRow(id, 100 + id, id % 3, {"g" + std::to_string(id), "", "", ""}));
        master->setMasterData(TutorialManager::kFirstActionTable, guides);
        // Must come after both tables are set, since init copies what the master data holds at
        // that moment.
        manager()->init();
    }
    void TearDown() override {
        UiServerTest::TearDown();
        // The master data goes first: the manager's init copies from it, and in the other order
        // the manager would take this fixture's rows into the next test.
        MasterDataManager::getInstance()->init();
        manager()->init();
    }
    static TutorialManager* manager() { return TutorialManager::getInstance(); }
    static void setAll(bool done) {
        for (int id = 0; id < TutorialManager::kFirstActionCount; ++id) manager()->setIsFirstAction(id, done);
    }
};

TEST_F(TutorialManagerTest, InitStartsARunningTutorialAtStepZeroWithNoGuideSeen) {
    // SetUp has already run init, so step, running flag and seen flags are all moved off their
    // start values first; otherwise the checks would pass even if the second init reset nothing.
    manager()->setStep(11);
    manager()->endTutorial();
    setAll(true);
    manager()->init();
    EXPECT_EQ(manager()->getStep(), 0);
    EXPECT_TRUE(manager()->getIsTutorial());
    for (int id = 0; id < TutorialManager::kFirstActionCount; ++id)
        EXPECT_FALSE(manager()->getFirstAction(id)) << id;
}

TEST_F(TutorialManagerTest, TheTablesAreCopiesTakenAtInit) {
    EXPECT_EQ(manager()->getNaviText(0), (Strings{"a", "b", "c", "d"}));
    EXPECT_EQ(manager()->getNaviText(1), (Strings{"e", "f", "", ""})) << "empty lines are still lines";
    EXPECT_EQ(manager()->getNaviPosition(1), 4);
    EXPECT_EQ(manager()->getNaviAnime(1), 5);
    EXPECT_EQ(manager()->getNaviBackGround(1), 2);
    EXPECT_EQ(manager()->getFirstActionNaviPosition(17), 17);
    EXPECT_EQ(manager()->getFirstActionNaviAnime(17), 117);
    EXPECT_EQ(manager()->getFirstActionNaviBackGround(17), 2);
    EXPECT_EQ(manager()->getFirstActionText(25).front(), "g25");
    // The loaded tables change (a new download): the manager keeps what it copied until its next init.
    MasterDataManager::getInstance()->setMasterData(TutorialManager::kNaviTable, {guideRow(9, 9, 1, {"z"})});
    EXPECT_EQ(manager()->getNaviText(0).front(), "a");
    manager()->init();
    // The new row has no text2 to text4 columns at all, unlike the empty strings stored in the old
    // second row, yet four lines still come back.
    EXPECT_EQ(manager()->getNaviText(0), (Strings{"z", "", "", ""}));
    // Past the table's end: empty lines and zeros, no crash.
    EXPECT_EQ(manager()->getNaviText(5), (Strings{"", "", "", ""}));
    EXPECT_EQ(manager()->getNaviAnime(5), 0);
}

TEST_F(TutorialManagerTest, AnItemsFirstPickUpOpensItsGuideUntilThatGuideIsSeen) {
    // -1 means no guide to open. Items 14 and 15 share guide 7, and the items on either side of
    // each group (10 and 16, 30, 37 and 39) pin its edges.
    const std::pair<int, int> cases[] = {{11, 2},  {12, 1},  {13, 0},  {14, 7},   {15, 7},  {31, 16},
                                         {32, 17}, {38, 18}, {10, -1}, {16, -1},  {20, -1}, {30, -1},
                                         {37, -1}, {39, -1}, {-5, -1}, {1000, -1}};
    for (const auto& [item, guide] : cases)
        EXPECT_EQ(manager()->checkGetItemFirstAction(item), guide) << item;
    // The seen flag belongs to the guide, not the item, so marking guide 7 silences both 14 and
    // 15.
    manager()->setIsFirstAction(7, true);
    EXPECT_EQ(manager()->checkGetItemFirstAction(14), -1);
    EXPECT_EQ(manager()->checkGetItemFirstAction(15), -1);
    EXPECT_EQ(manager()->checkGetItemFirstAction(11), 2) << "other guides stay";
}

TEST_F(TutorialManagerTest, OnlyTheFirstThreeFloorsOfStageOneHaveWinGuides) {
    struct Case {
        int stage, floor, guide;
    };
    // Floors count from zero: on stage 1 the guide is 20 + floor for floors 0 to 2, and -1 on
    // either side of that range.
    const Case cases[] = {{1, 0, 20},  {1, 1, 21}, {1, 2, 22}, {1, 3, -1},
                          {1, -1, -1}, {0, 0, -1}, {2, 0, -1}, {2, 2, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(manager()->checkStageClearFirstAction(c.stage, c.floor), c.guide)
            << c.stage << "/" << c.floor;
    manager()->setIsFirstAction(22, true);
    EXPECT_EQ(manager()->checkStageClearFirstAction(1, 2), -1);
    EXPECT_EQ(manager()->checkStageClearFirstAction(1, 1), 21);
}

TEST_F(TutorialManagerTest, NextStepCountsOnAndLogsTheNewStep) {
    launch();
    manager()->setStep(7);
    manager()->nextStep();
    EXPECT_EQ(manager()->getStep(), 8);
    EXPECT_TRUE(driver().hasLogLine("TutorialStep:8"));
    // Step 7 was set directly, so its absence shows that setStep logs nothing and that nextStep
    // logs after counting on.
    EXPECT_FALSE(driver().hasLogLine("TutorialStep:7"));
}

TEST_F(TutorialManagerTest, EndingAGuideMarksItAtOnceAndReportsItToTheServer) {
    launch();
    createAccount();
    manager()->endFirstAction(12);
    // Read before waitIdle, so the flag must come from the call itself and not from the server's
    // reply.
    EXPECT_TRUE(manager()->getFirstAction(12)) << "before any answer";
    EXPECT_FALSE(manager()->getFirstAction(11));
    // Ids outside the 26 change nothing and send nothing.
    manager()->endFirstAction(26);
    // Valid ids run from 0 to 25, so 26 and -1 are the nearest ones outside. The exact command
    // list below would show any extra report.
    manager()->endFirstAction(-1);
    manager()->setIsFirstAction(40, true);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(commands(), (Strings{"SetWordTutorial"}));
    std::set<int> stored;
    account([&stored](loopback::Account& a) { stored = a.wordTutorials; });
    EXPECT_EQ(stored, (std::set<int>{12}));
    // A failed report leaves the guide seen until the next login.
    fault("SetWordTutorial:http=500,times=1");
    manager()->endFirstAction(3);
    // The failed request has to be over before the flag is read, or the check would only repeat
    // the one made before an answer.
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(manager()->getFirstAction(3));
}

}  // namespace

// The opening tutorial through the real start-up road against the loopback game server: a new player's
// guides before the first dungeon and the arrow into it, the first dungeon played to its goal and its
// result screen, the guides after it with the name and birthday entry (the server's forbidden-word
// check), the report of the finished tutorial and the way to the world map. Every step is a finger on the
// guide, the arrow, a chip of the floor, a button or the entry.
#include <iterator>
#include <set>

#include "Util/InputKeybordDataBox.h"
#include "anime/AnimeSprite.h"
#include "data/StageManager.h"
#include "dungeon/GameManager.h"
#include "dungeon/GameResultScene.h"
#include "dungeon/avatar/AnimeCharacter.h"
#include "dungeon/avatar/CharacterManager.h"
#include "dungeon/map/MapChip.h"
#include "dungeon/map/MapMaker.h"
#include "engine/director/Director.h"
#include "engine/scene/TransitionScene.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Widget.h"
#include "social/InputProfileLayer.h"
#include "startup/FirstActionLayer.h"
#include "startup/TutorialManager.h"
#include "startup/TutorialScene.h"
#include "startup/support/StartupTestSupport.h"

namespace {

using startuptest::StartupTest;

class TutorialSceneTest : public StartupTest {
protected:
    static constexpr int kDungeonScene = 7;

    void SetUp() override {
        StartupTest::SetUp();
        startServer();
    }
    void TearDown() override {
        StartupTest::TearDown();
        TutorialManager::getInstance()->init();
    }

    static TutorialScene* scene() {
        return currentId() == TutorialScene::kSceneId ? dynamic_cast<TutorialScene*>(current()) : nullptr;
    }
    static FirstActionLayer* guide() { return scene() ? scene()->getGuide() : nullptr; }
    static int tutorialStep() { return TutorialManager::getInstance()->getStep(); }
    // The first line the guide shows.
    static std::string guideText() {
        FirstActionLayer* g = guide();
        return g ? engine::testing::Driver::textOf(g->getLayout()->getWidget(PartText, 0)) : "(no guide)";
    }
    // The first line of the fixture's navigation row n (tools/master_fixture/generate.py, GUIDES).
    static std::string row(int n) {
        static const char* const kFirstLines[] = {
            "ようこそ！ ぼくが あんないするよ", "ブロックを タップすると ほれるよ",
            "まずは ダンジョンに ちょうせん！", "いたっ！ ライフが へったよ",
            "いずみで ライフが もどったよ",     "ここは ガーディアンの へや",
            "どうぶつの まほうが つかえるよ",   "つぎの ばしょへ すすもう",
        };
        return n >= 0 && n < static_cast<int>(std::size(kFirstLines)) ? kFirstLines[n] : "(no such row)";
    }

    // Waits for the guide to show row n, then lets its window open.
    bool waitForRow(int n) {
        if (!waitUntil([n] { return guideText() == row(n); })) return false;
        driver_->step(30);
        return true;
    }
    void tapGuide() {
        FirstActionLayer* g = guide();
        ASSERT_NE(g, nullptr) << "no guide up at step " << tutorialStep();
        tapButton(g->getLayout());
    }

    // Back at the title with the account's step set, logged in again, at the tutorial scene.
    void returnAt(int step, bool resultGuideSeen, const std::set<int>& alsoSeen = {}) {
        account([&](loopback::Account& a) {
            a.tutorialStep = step;
            a.wordTutorials = alsoSeen;
            if (resultGuideSeen) a.wordTutorials.insert(TutorialScene::kResultGuide);
        });
        relaunch();
        reachTitle();
        tapScreen();
        ASSERT_TRUE(waitForScene(TutorialScene::kSceneId)) << "at scene " << currentId();
    }

    void type(InputKeybordDataBox* box, const std::string& text) {
        ASSERT_NE(box, nullptr);
        box->_editBox->typeText(text);
        driver_->step();
    }
    void erase(InputKeybordDataBox* box, int count) {
        box->_editBox->openKeyboard();
        for (int i = 0; i < count; ++i) box->_editBox->deleteBackward();
        driver_->step();
    }
    void endEditing(InputKeybordDataBox* box) {
        box->_editBox->closeKeyboard();
        driver_->step();
    }
    // The entry filled and its checks answered: decide on offer for a clean name.
    void fillEntry(InputProfileLayer* popup, const std::string& name, bool clean = true) {
        type(popup->getNameBox(), name);
        endEditing(popup->getNameBox());
        type(popup->getYearBox(), "2001");
        type(popup->getMonthBox(), "4");
        ASSERT_TRUE(waitUntil(
            [popup, clean] { return !popup->isCheckWaiting() && (!clean || popup->isDecideAvailable()); }));
    }
    // From entering after the dungeon (step 3) to the entry the guide opens after row 5.
    InputProfileLayer* walkToEntry() {
        EXPECT_TRUE(waitForRow(3));
        for (int n : {4, 5}) {
            tapGuide();
            EXPECT_TRUE(waitForRow(n));
            EXPECT_EQ(tutorialStep(), n);
        }
        tapGuide();
        EXPECT_TRUE(waitUntil([] { return scene() && scene()->getInputPopUp(); }));
        driver_->step(30);
        EXPECT_EQ(tutorialStep(), TutorialScene::kInputStep);
        return scene() ? scene()->getInputPopUp() : nullptr;
    }
    // From the tutorial's arrow: the dungeon loading scene, then the run. The first touch opens the
    // game-start guide; every guide that opens is read and dismissed; whenever the avatar stands still on
    // the floor, the chip below it is tapped, until the goal's closing sequence has run.
    void playTheFirstDungeon() {
        ASSERT_TRUE(waitUntil([] { return currentId() == TutorialScene::kDungeonLoadScene; }));
        ASSERT_TRUE(waitForScene(kDungeonScene)) << "at scene " << currentId();
        GameManager* game = GameManager::getInstance();
        ASSERT_TRUE(waitUntil([game] { return game->getIsInitEnd(); }));
        EXPECT_EQ(StageManager::getInstance()->selectStage, 0) << "the tutorial's dungeon is stage 0";
        EXPECT_EQ(StageManager::getInstance()->selectFloor, 0);
        driver_->step(30);
        for (int touches = 0; touches < 40; ++touches) {
            const int state = game->getGameState();
            ASSERT_NE(state, GameManager::StateDead) << "the pickaxe broke before the goal";
            if (state == GameManager::StateRunOver || state == GameManager::StateResult) break;
            if (state == GameManager::StateGuide) {
                FirstActionLayer* layer = game->getFirstActionLayer();
                ASSERT_NE(layer, nullptr);
                driver_->step(30);
                tapButton(layer->getLayout());
                driver_->step(40);
                continue;
            }
            AnimeCharacter* avatar = CharacterManager::getInstance()->avatar;
            ASSERT_TRUE(waitUntil([avatar, game] {
                return game->getGameState() != GameManager::StatePlaying ||
                       (!avatar->isMoving && !avatar->isInAir && !avatar->isDigPending);
            }));
            if (game->getGameState() != state) continue;
            const std::vector<MapChip*>& chips = MapMaker::getInstance()->mapChips;
            const size_t cell = static_cast<size_t>(MapMaker::kColumns * (avatar->row + 1) + avatar->column);
            ASSERT_LT(cell, chips.size()) << "nothing below the avatar at row " << avatar->row;
            MapChip* below = chips[cell];
            ASSERT_TRUE(driver_->tapNode(below));
            driver_->step(state == GameManager::StateWaiting ? 10 : 40);
        }
        ASSERT_TRUE(waitUntil([game] { return game->getGameState() == GameManager::StateResult; }))
            << "the run never asked for its result (state " << game->getGameState() << ")";
    }
    // The result screen by finger: its guide on the first hold, then the button through both pages.
    void throughTheResult() {
        ASSERT_TRUE(waitForScene(GameManager::kResultScene)) << "at scene " << currentId();
        auto* result = dynamic_cast<GameResultScene*>(current());
        ASSERT_NE(result, nullptr);
        ASSERT_TRUE(waitUntil([result] { return result->getFirstActionLayer() != nullptr; }))
            << "the first result shows its guide";
        driver_->step(30);
        tapButton(result->getFirstActionLayer()->getLayout());
        ASSERT_TRUE(waitUntil([this] { return driver_->findFirst<FirstActionLayer>() == nullptr; }));
        tapButton(result->getButtonScreen());
        ASSERT_TRUE(waitUntil([result] { return result->getHoldCount() >= 2; }));
        ASSERT_TRUE(waitUntil([result] { return result->getIsExpDone() && result->getIsGaugeDone(); }));
        tapButton(result->getButtonScreen());
    }

    // The last two taps: row 7, then the guide closes, the end is reported and the world map follows.
    void finish() {
        tapGuide();
        ASSERT_TRUE(waitForRow(7));
        EXPECT_EQ(count("SendTutorial"), 0) << "steps 5 to 7 are not reported";
        tapGuide();
        bool sawWorldLoad = false;
        ASSERT_TRUE(waitUntil([&sawWorldLoad] {
            sawWorldLoad = sawWorldLoad || currentId() == 24;
            return currentId() == 5;
        })) << "at scene "
            << currentId();
        EXPECT_TRUE(sawWorldLoad) << "the world map comes through the world loading scene";
        ASSERT_TRUE(waitUntil([] { return ServerCommunication::getInstance()->getDownLoadQueNum() == 0; }));
        ASSERT_EQ(count("SendTutorial"), 1);
        EXPECT_EQ(engine::valueOf(dataOf("SendTutorial"), "tutorial_step").asInt(), TutorialScene::kEndStep);
        EXPECT_EQ(tutorialStep(), 9) << "the local step goes one past the reported one";
        int stored = -1;
        account([&stored](loopback::Account& a) { stored = a.tutorialStep; });
        EXPECT_EQ(stored, TutorialScene::kEndStep);
    }
};

TEST_F(TutorialSceneTest, ANewPlayerTapsThroughThreeGuidesAndTheArrowLeadsIntoTheFirstDungeon) {
    firstStart();
    TutorialScene* tutorial = scene();
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(guideText(), row(0)) << "the first guide shows at once";
    EXPECT_EQ(tutorial->getSceneAnime()->getAnimeStep(), 1.0f) << "before the animation reaches its hold";
    EXPECT_EQ(tutorial->getLastStep(), TutorialScene::kDungeonStep);
    server_->clearRequests();
    driver_->step(30);

    // A touch slid off the guide before its release advances nothing.
    FirstActionLayer* first = guide();
    engine::RefPtr<FirstActionLayer> keepFirst(first);
    ASSERT_TRUE(driver_->pressNode(first->getLayout()->getWidget(PartButton, 0)));
    driver_->move(engine::Vec2(5.0f, 5.0f));
    driver_->release(engine::Vec2(5.0f, 5.0f));
    driver_->step(5);
    EXPECT_EQ(tutorialStep(), 0);
    EXPECT_EQ(guideText(), row(0));

    tapGuide();
    EXPECT_EQ(tutorialStep(), 1);
    ASSERT_TRUE(waitForRow(1)) << "the guide closed and the animation's next hold opened row 1";
    EXPECT_EQ(first->getParent(), nullptr) << "the first guide has gone; a new one shows row 1";
    EXPECT_EQ(tutorial->getSceneAnime()->getAnimeStep(), 0.0f);
    // Asked for another guide while one is up, the scene keeps the one it has.
    FirstActionLayer* second = guide();
    tutorial->showFirstAction(5);
    EXPECT_EQ(guide(), second);
    EXPECT_EQ(guideText(), row(1));

    tapGuide();
    ASSERT_TRUE(waitForRow(2));
    EXPECT_EQ(guide(), second) << "row 2 refills the open guide";
    tapGuide();
    EXPECT_EQ(tutorialStep(), TutorialScene::kDungeonStep);
    // A further tap while the guide closes does not take the step past the dungeon's.
    driver_->step(2);
    ASSERT_NE(guide(), nullptr);
    tapGuide();
    EXPECT_EQ(tutorialStep(), TutorialScene::kDungeonStep);
    ASSERT_TRUE(waitUntil([] { return guide() == nullptr; }));
    EXPECT_EQ(tutorialStep(), TutorialScene::kDungeonStep);
    EXPECT_FALSE(tutorial->getIsBusy());
    EXPECT_EQ(count("SendTutorial"), 0) << "the guides before the dungeon are not reported";
    EXPECT_EQ(count("SetWordTutorial"), 0);

    driver_->clearLog();
    driver_->tapNode(tutorial->getArrowArea());
    EXPECT_TRUE(logged("-- touch arrow -"));
    EXPECT_NE(dynamic_cast<engine::TransitionScene*>(engine::Director::getInstance()->getRunningScene()),
              nullptr)
        << "the dungeon comes through a fade";
    ASSERT_TRUE(waitUntil([] { return currentId() == TutorialScene::kDungeonLoadScene; }));
    ASSERT_TRUE(waitUntil([] { return currentId() == 7; }))
        << "the dungeon loading scene hands on to the run";
    EXPECT_EQ(SceneManager::getInstance()->sceneStack.size(), 1u) << "the scene stack was replaced";
}

TEST_F(TutorialSceneTest, AGuideThatIsClosingCountsItsCloseOnceHoweverOftenItIsTapped) {
    // Three more taps while the guide closes.
    const auto tapWhileClosing = [this] {
        for (int extra = 0; extra < 3; ++extra) {
            driver_->step(2);
            ASSERT_NE(guide(), nullptr) << "the guide is still closing";
            tapGuide();
        }
    };
    // The first guide's close (step 1): the next hold of the scene opens row 1, not a later one.
    firstStart();
    driver_->step(30);
    tapGuide();
    ASSERT_EQ(tutorialStep(), 1);
    ASSERT_NO_FATAL_FAILURE(tapWhileClosing());
    EXPECT_EQ(tutorialStep(), 1);
    ASSERT_TRUE(waitForRow(1));
    EXPECT_EQ(tutorialStep(), 1);

    // The last guide's close (step 8): the end is reported once and the local step stops one past it.
    returnAt(7, true);
    ASSERT_TRUE(waitForRow(7));
    server_->clearRequests();
    tapGuide();
    ASSERT_EQ(tutorialStep(), TutorialScene::kEndStep);
    ASSERT_NO_FATAL_FAILURE(tapWhileClosing());
    ASSERT_TRUE(waitUntil([] { return currentId() == 5; })) << "at scene " << currentId();
    ASSERT_TRUE(waitUntil([] { return ServerCommunication::getInstance()->getDownLoadQueNum() == 0; }));
    EXPECT_EQ(count("SendTutorial"), 1);
    EXPECT_EQ(engine::valueOf(dataOf("SendTutorial"), "tutorial_step").asInt(), TutorialScene::kEndStep);
    EXPECT_EQ(tutorialStep(), 9);
}

TEST_F(TutorialSceneTest, ANewPlayersWholeTutorialRunsThroughTheFirstDungeonAndItsResultToTheWorldMap) {
    firstStart();
    server_->setNgWords({"ばか"});
    driver_->step(30);
    for (int n : {0, 1, 2}) {
        ASSERT_TRUE(waitForRow(n));
        tapGuide();
    }
    ASSERT_TRUE(waitUntil([] { return guide() == nullptr && !scene()->getIsBusy(); }));
    ASSERT_EQ(tutorialStep(), TutorialScene::kDungeonStep);
    driver_->tapNode(scene()->getArrowArea());

    ASSERT_NO_FATAL_FAILURE(playTheFirstDungeon());
    EXPECT_EQ(PlayerManager::getInstance()->player->gameResultType, 0) << "a won run";
    ASSERT_TRUE(waitUntil([] { return ServerCommunication::getInstance()->getDownLoadQueNum() == 0; }));
    ASSERT_EQ(count("SendTutorial"), 1) << "the won first dungeon is reported";
    EXPECT_EQ(engine::valueOf(dataOf("SendTutorial"), "tutorial_step").asInt(),
              GameManager::kTutorialFirstRunStep);
    int stored = -1;
    account([&stored](loopback::Account& a) { stored = a.tutorialStep; });
    EXPECT_EQ(stored, GameManager::kTutorialFirstRunStep);
    EXPECT_EQ(tutorialStep(), TutorialScene::kDungeonStep) << "the report leaves the local step alone";
    EXPECT_EQ(count("GetQuestResult"), 1);

    ASSERT_NO_FATAL_FAILURE(throughTheResult());
    ASSERT_TRUE(waitForScene(TutorialScene::kSceneId))
        << "the result leaves for the tutorial, at scene " << currentId();
    EXPECT_EQ(scene()->getLastStep(), TutorialScene::kLastAfterStep) << "its after-dungeon part";
    ASSERT_TRUE(waitUntil([] { return ServerCommunication::getInstance()->getDownLoadQueNum() == 0; }));
    // Each guide of the way reported once: the game start's two pages and the result's.
    std::multiset<int> reported;
    for (const auto& request : server_->requests()) {
        if (request.command != "SetWordTutorial") continue;
        const engine::VariantMap body = JsonConverter::getInstance()->convertToValueMap(request.json.c_str());
        reported.insert(static_cast<int>(
            engine::valueOf(engine::valueOf(body, "data").asVariantMap(), "tutorial_id").asInt()));
    }
    EXPECT_EQ(reported, (std::multiset<int>{GameManager::kGameStartGuide, GameManager::kGameStartSecondGuide,
                                            TutorialScene::kResultGuide}));

    server_->clearRequests();
    InputProfileLayer* popup = walkToEntry();
    ASSERT_NE(popup, nullptr);
    fillEntry(popup, "ゆうき");
    tapButton(popup->getDecideButton());
    ASSERT_TRUE(waitForRow(TutorialScene::kInputStep));
    ASSERT_TRUE(waitUntil([] { return scene()->getInputPopUp() == nullptr; }));
    finish();
}

TEST_F(TutorialSceneTest, TheArrowBeforeTheLastGuideOnlyLogs) {
    firstStart();
    TutorialScene* tutorial = scene();
    ASSERT_NE(tutorial, nullptr);
    driver_->step(30);
    tapGuide();
    // Between the first guide's close and the second's opening the arrow lies open to a finger.
    ASSERT_TRUE(waitUntil([] { return guide() == nullptr; }));
    driver_->clearLog();
    driver_->tapNode(tutorial->getArrowArea());
    EXPECT_TRUE(logged("-- touch arrow -"));
    ASSERT_TRUE(waitForRow(1));
    EXPECT_EQ(currentId(), TutorialScene::kSceneId);
    EXPECT_EQ(tutorialStep(), 1);
    // While a guide is up it covers the arrow.
    const std::string why = driver_->whyUnreachable(tutorial->getArrowArea());
    EXPECT_FALSE(why.empty());
}

TEST_F(TutorialSceneTest, AfterTheDungeonTheGuidesAskForTheNameAndBirthdayAndTheTutorialEndsOnTheWorldMap) {
    firstStart();
    server_->setNgWords({"ばか"});
    returnAt(TutorialScene::kDungeonStep, false);
    EXPECT_EQ(scene()->getLastStep(), TutorialScene::kLastAfterStep);
    EXPECT_TRUE(TutorialManager::getInstance()->getFirstAction(TutorialScene::kResultGuide));
    ASSERT_TRUE(waitUntil([] { return ServerCommunication::getInstance()->getDownLoadQueNum() == 0; }));
    ASSERT_EQ(count("SetWordTutorial"), 1) << "the result screen's guide counts as seen, once";
    EXPECT_EQ(engine::valueOf(dataOf("SetWordTutorial"), "tutorial_id").asInt(), TutorialScene::kResultGuide);

    InputProfileLayer* popup = walkToEntry();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(guideText(), row(5)) << "the guide waits under the entry";
    // The entry stands over the guide: a finger on the guide's button reaches the entry instead.
    driver_->tap(engine::testing::Driver::centreOf(guide()->getLayout()->getWidget(PartButton, 0)));
    EXPECT_EQ(tutorialStep(), TutorialScene::kInputStep);

    // A forbidden name is replaced by the server's filtered word and cannot be decided.
    fillEntry(popup, "ばか", false);
    EXPECT_EQ(popup->getInputName(), "**");
    driver_->step(10);
    EXPECT_FALSE(popup->isDecideAvailable());
    erase(popup->getNameBox(), 2);
    type(popup->getNameBox(), "ゆうき");
    endEditing(popup->getNameBox());
    ASSERT_TRUE(waitUntil([popup] { return popup->isDecideAvailable(); }));
    server_->clearRequests();
    tapButton(popup->getDecideButton());
    ASSERT_TRUE(waitForRow(TutorialScene::kInputStep)) << "a confirmed entry shows row 6";
    ASSERT_TRUE(waitUntil([] { return scene()->getInputPopUp() == nullptr; }));
    ASSERT_TRUE(waitUntil([] { return ServerCommunication::getInstance()->getDownLoadQueNum() == 0; }));
    EXPECT_EQ(count("SetBirthday"), 1);
    EXPECT_EQ(engine::valueOf(dataOf("SetBirthday"), "year").asInt(), 2001);
    std::string name;
    account([&name](loopback::Account& a) { name = a.name; });
    EXPECT_EQ(name, "ゆうき");

    finish();
}

// The guide goes on to row 6 only for a name the last check let stand; otherwise it keeps row 5's texts
// and the next tap goes on to row 7.
TEST_F(TutorialSceneTest, AnEntryWhoseLastCheckDidNotLetItStandKeepsRowFive) {
    struct Case {
        const char* filterWord;
        bool replaced;
    };
    const Case cases[] = {{"", false}, {"**", true}};
    firstStart();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filterWord);
        returnAt(TutorialScene::kDungeonStep, true);
        InputProfileLayer* popup = walkToEntry();
        ASSERT_NE(popup, nullptr);
        fillEntry(popup, "ゆうき");
        // What the record holds of the last check when decide is pressed.
        Player::PlayerParam& record = PlayerManager::getInstance()->player->playerParam;
        record.filter_word = c.filterWord;
        record.replaced = c.replaced;
        tapButton(popup->getDecideButton());
        ASSERT_TRUE(waitUntil([] { return scene()->getInputPopUp() == nullptr; }));
        EXPECT_EQ(guideText(), row(5));
        EXPECT_EQ(tutorialStep(), TutorialScene::kInputStep);
        server_->clearRequests();
        finish();
    }
}

TEST_F(TutorialSceneTest, APlayerBackAtALaterStepStartsWithThatStepsRowAndSendsNoGuideReportAgain) {
    firstStart();
    returnAt(5, true, {10, 23});
    // The login reply's list of seen guides, and only those.
    for (int id = 0; id < TutorialManager::kFirstActionCount; ++id) {
        const bool seen = id == 10 || id == 23 || id == TutorialScene::kResultGuide;
        EXPECT_EQ(TutorialManager::getInstance()->getFirstAction(id), seen) << id;
    }
    ASSERT_TRUE(waitForRow(5));
    EXPECT_EQ(scene()->getArrow(), nullptr) << "no arrow after the dungeon";
    EXPECT_NE(scene()->getCompanion(), nullptr);
    ASSERT_TRUE(waitUntil([] { return ServerCommunication::getInstance()->getDownLoadQueNum() == 0; }));
    EXPECT_EQ(count("SetWordTutorial"), 0) << "the result screen's guide was already seen";
    tapGuide();
    ASSERT_TRUE(waitUntil([] { return scene()->getInputPopUp() != nullptr; }));
}

}  // namespace

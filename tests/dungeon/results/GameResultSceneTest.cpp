// The result screen against the loopback server: the wait for the run's reply, the capsule page with its
// open-all, skip and treasure-get popup, the item page, the way out, the next floor opened once, the
// reply's rows bounded by the rarities sent, the friend request answered by its own reply, the defeat form.
#include "dungeon/results/ResultTestSupport.h"

namespace resulttest {
namespace {

// Plays the result screen from the end of a run to the scene that follows it, against a loopback
// server whose replies can be delayed or refused with fault(). After a victory the screen holds
// twice: first on page 0 with the capsules, then on page 1 with the items and counters; a defeat
// holds once, on page 1. One button opens what is closed, turns the page and finally leaves, so a
// test waits for the right hold, and for the counters on page 1, before it taps. Progress is read
// from the scene's own counts and states, and the effects from the request log, the accounts and
// the shared parameters.
class GameResultSceneTest : public ResultTest {};

TEST_F(GameResultSceneTest,
       AVictoryOpensTheCapsulePageThenTheItemPageWithTheCountersAndLeavesForTheWorldLoad) {
    // Held back, so the cover is seen before a fast reply could take it down.
    fault("GetQuestResult:delay=500");
    GameResultScene* result = win({0, 100, 100, {0, 1}, {0}, {0, 1}});
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->getLoadingPlainUi()->isVisible()) << "the cover shows until the reply is in";
    ASSERT_TRUE(waitForHold(result));
    EXPECT_FALSE(result->getLoadingPlainUi()->isVisible());
    EXPECT_EQ(result->getPage(), 0);
    BaseUI* screen = result->getMainScreen();
    EXPECT_EQ(text(screen, GameResultScene::kDungeonNameText), "みどりの洞窟");
    EXPECT_EQ(text(screen, GameResultScene::kStageNameText), "みどりの洞窟 地下1");
    EXPECT_EQ(Kob_SoundManager::MusicNowPlaying, GameResultScene::kVictoryMusic);
    const auto& creatures = result->getCreatureCapsules();
    ASSERT_EQ(creatures.size(), 3u) << "the animal capsules, then the plant capsule";
    // The lists given to win() are the rarities of the animal capsules, the plant capsules and the
    // treasure boxes. {0, 1} and {0} therefore become three capsules of kinds 0, 0, 1 with
    // rarities 0, 1, 0, and the last list gives the two item capsules.
    EXPECT_EQ((std::vector<int>{creatures[0].kind, creatures[1].kind, creatures[2].kind}),
              (std::vector<int>{0, 0, 1}));
    EXPECT_EQ((std::vector<int>{creatures[0].rare, creatures[1].rare, creatures[2].rare}),
              (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(result->getItemCapsules().size(), 2u);
    EXPECT_EQ(result->getCounterStarts(), 0) << "the capsule page's hold starts no counter";
    EXPECT_EQ(buttonLabel(result), "全て開ける");

    clearSounds();
    const double started = driver().getTime();
    tapResultButton(result);
    EXPECT_EQ(result->getOpenState(), 1);
    ASSERT_TRUE(waitUntil([result] { return result->getOpenState() == 2; }));
    // Three capsules at 0.25 seconds make 0.75. The tolerance takes up the frames between the tap,
    // the last opening and the poll that notices it.
    EXPECT_NEAR(driver().getTime() - started, 0.75, 0.1) << "a quarter second per capsule";
    EXPECT_EQ(playCount(GameResultScene::kCapsuleOpenSound), 3);
    EXPECT_EQ(logCount("-- Open End --"), 1);
    EXPECT_EQ(buttonLabel(result), "次へ");
    for (const auto& capsule : result->getCreatureCapsules()) EXPECT_TRUE(capsule.isOpened);

    tapResultButton(result);
    // Holds are counted over the life of the scene, so the item page is the second one.
    ASSERT_TRUE(waitForHold(result, 2));
    EXPECT_EQ(result->getPage(), 1);
    EXPECT_EQ(result->getCounterStarts(), 1);
    EXPECT_EQ(buttonLabel(result), "全て開ける");
    ASSERT_TRUE(waitForCounters(result));
    const std::string exp = std::to_string(StageManager::getInstance()->getResultExpClear());
    EXPECT_EQ(exp, "40") << "floor 0's 20 and all of it again for the whole floor";
    EXPECT_EQ(bmText(screen, 5), exp);
    EXPECT_EQ(bmText(screen, 6), exp);
    // The gold label is polled on its own, as it may still be counting when the experience
    // counters are done. The other gold label and the closing sound are checked only after it
    // arrives.
    ASSERT_TRUE(waitUntil([screen] { return bmText(screen, 7) == "100"; }));
    EXPECT_EQ(bmText(screen, 8), "100");
    EXPECT_EQ(playCount(GameResultScene::kGoldDoneSound), 1);

    clearSounds();
    tapResultButton(result);
    // The open state starts over for the item page and reaches 2 again once both treasure boxes
    // are open, with one sound for each.
    ASSERT_TRUE(waitUntil([result] { return result->getOpenState() == 2; }));
    EXPECT_EQ(playCount(GameResultScene::kTreasureOpenSound), 2);
    tapResultButton(result);
    ASSERT_TRUE(waitUntil([] { return currentId() == kWorldLoadScene; }));
    EXPECT_EQ(countOf("GetQuestResult"), 1);
    int coin = 0;
    mine([&coin](loopback::Account& a) { coin = a.coin; });
    EXPECT_EQ(coin, 600);
    // The server's account and the client's copy must agree. Adding the run's 100 to a balance
    // that already includes it would show 700 here.
    EXPECT_EQ(engine::valueOf(info(), "coin").asInt(), 600)
        << "the reply's balance, the run's gold counted once";
    EXPECT_EQ(engine::valueOf(info(), "money").asInt(), 600);
}

TEST_F(GameResultSceneTest, TheNextFloorOpensOnceAndNoCountIsLowered) {
    struct Case {
        const char* what;
        int floor;
        int openBefore;
        int openAfter;
        int nextStageOpen;
        bool stageCleared;
    };
    // Floors are numbered from 0, while stageOpenFloor is a count. Clearing floor 0 therefore
    // calls for 2 open floors: a count of 1 rises to 2, but a count of 3 stays. Floor 3 is the
    // last of four, so the count stays at 4 and the next stage goes from 0 to 1 instead.
    const Case cases[] = {
        {"the furthest floor opens the next", 0, 1, 2, 0, false},
        {"an early floor again keeps the later ones", 0, 3, 3, 0, false},
        {"the last floor opens the next stage", 3, 4, 4, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        param().stageOpenFloor[1] = c.openBefore;
        param().stageOpenFloor[2] = 0;
        // The managers and parameters outlive a pass of the loop, so each case sets its own
        // starting state. Marking the guide as not yet seen makes it appear in every pass.
        StageManager::getInstance()->stageClearFlags.fill(false);
        TutorialManager::getInstance()->setIsFirstAction(GameResultScene::kCapsuleGuide, false);
        GameResultScene* result = win({c.floor, 100, 0, {}, {}, {}});
        ASSERT_TRUE(waitForHold(result));
        // The guide's report comes back as a reply of its own; it sets nothing up again.
        ASSERT_NE(result->getFirstActionLayer(), nullptr);
        // The guide lies over the button. With no capsules on the page, a tap that got through
        // would turn the page and bring a second hold, which the count of 1 below rules out.
        tapCovered(result->getButtonScreen()->getWidget(PartButton, 0));
        FirstActionLayer* guide = result->getFirstActionLayer();
        driver().step(kSettleFrames);
        tapButton(guide->getLayout());
        ASSERT_TRUE(waitIdle());
        driver().step(kSettleFrames);
        EXPECT_EQ(countOf("SetWordTutorial"), 1);
        // By now two replies have come in, the run's and the guide's. Setting up again on the
        // second would repeat the work that opens the floor.
        EXPECT_EQ(result->getSetupCount(), 1);
        EXPECT_EQ(result->getHoldCount(), 1) << "trigger and frame check hold once";
        EXPECT_EQ(param().stageOpenFloor[1], c.openAfter);
        EXPECT_EQ(param().stageOpenFloor[2], c.nextStageOpen);
        EXPECT_EQ(StageManager::getInstance()->stageClearFlags[1], c.stageCleared);
        // Empties the request log so that the guide's report counts as 1 in each pass instead of
        // adding up.
        server_->clearRequests();
    }
}

TEST_F(GameResultSceneTest, ACapsuleOpensIntoThePopupOnceAndAgainInItsOpenedFormWithoutSounds) {
    // Two animals and one plant, so grid items 0 and 1 are animals and item 2 is the plant.
    GameResultScene* result = win({0, 100, 0, {1, 0}, {2}, {}});
    ASSERT_TRUE(waitForHold(result));
    ASSERT_EQ(result->getCapsuleSprites().size(), 3u);
    clearSounds();
    tap(result->getCapsuleItem(0));
    GetLayer* popup = result->getGetLayer();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(playCount(31), 1);
    EXPECT_EQ(playCount(32), 1);
    EXPECT_TRUE(result->getCreatureCapsules()[0].isOpened);
    // The step is the sprite's animation speed: 1 for the tapped capsule, 0 for one that stands
    // still.
    EXPECT_EQ(result->getCapsuleSprites()[0]->getAnimeStep(), 1.0f) << "its opening plays";
    EXPECT_EQ(result->getCapsuleSprites()[1]->getAnimeStep(), 0.0f);
    const int animal = result->getCreatureCapsules()[0].type;
    EXPECT_EQ(text(popup->getPopupScreen(), 0), AnimalManager::getInstance()->getAnimalName(animal));
    EXPECT_EQ(bmText(popup->getPopupScreen(), 0),
              GetLayer::rarityText(AnimalManager::getInstance()->getAnimalRare(animal)));
    driver().step(kSettleFrames);
    // While it is open the grid takes no tap.
    tapCovered(result->getCapsuleItem(1));
    EXPECT_FALSE(result->getCreatureCapsules()[1].isOpened);

    // The share button leaves it open; the close button fades it out.
    tapButton(popup->getLeftButton());
    EXPECT_TRUE(driver().hasLogLine("-- button tweet --"));
    EXPECT_EQ(result->getGetLayer(), popup);
    tapButton(popup->getRightButton());
    // Gives the fade time to end, since the layer is looked up by type right after and must be
    // gone.
    driver().step(40);
    EXPECT_TRUE(driver().findAllByType("GetLayer").empty());

    clearSounds();
    tap(result->getCapsuleItem(0));
    GetLayer* again = result->getGetLayer();
    ASSERT_NE(again, popup);
    EXPECT_EQ(playCount(31) + playCount(32), 0) << "an opened capsule opens silently";
    EXPECT_EQ(again->getPopupScreen()->getAnimeStep(GetLayer::kFrameRow), 3.0f);
    // Opening one capsule by hand must not count as having opened all, so the state stays at 0.
    EXPECT_EQ(result->getOpenState(), 0) << "two capsules are still closed";
    tapButton(again->getRightButton());
    driver().step(40);

    // The plant's popup has no magic line.
    tap(result->getCapsuleItem(2));
    GetLayer* plant = result->getGetLayer();
    EXPECT_FALSE(shown(plant->getPopupScreen(), PartText, 1));
    EXPECT_FALSE(shown(plant->getPopupScreen(), PartNode, GetLayer::kAnimalDecoNode));
}

TEST_F(GameResultSceneTest, ATouchDuringOpenAllOpensTheRestAtOnceWithoutSoundsAndTheButtonWaits) {
    // Six capsules at a quarter second each take 1.5 seconds, which leaves the sequence still
    // running when the taps below arrive.
    GameResultScene* result = win({0, 100, 0, {0, 0, 0, 0, 0, 0}, {}, {}});
    ASSERT_TRUE(waitForHold(result));
    clearSounds();
    tapResultButton(result);
    driver().step(20);  // one capsule opened
    EXPECT_EQ(playCount(31), 1);
    tapResultButton(result);
    EXPECT_EQ(result->getOpenState(), 1) << "the button does nothing during the sequence";
    // This point lies away from the button, because a tap on the button is ignored while the
    // sequence runs.
    driver().tap(Vec2(40.0f, 1300.0f));
    EXPECT_EQ(result->getOpenState(), 2) << "a touch elsewhere skipped the sequence";
    for (const auto& capsule : result->getCreatureCapsules()) EXPECT_TRUE(capsule.isOpened);
    for (AnimeSprite* sprite : result->getCapsuleSprites()) EXPECT_EQ(sprite->getAnimeStep(), 1.0f);
    // Runs on past the skip so that a sequence still ticking in the background would show up as
    // further sounds.
    driver().step(60);
    EXPECT_EQ(playCount(31), 1) << "no sound for the rest";
    // The line is logged when the sequence runs to its own end, as in the victory test, and not
    // when a touch cuts it short.
    EXPECT_EQ(logCount("-- Open End --"), 0);
    EXPECT_EQ(buttonLabel(result), "次へ");
    EXPECT_EQ(result->getPage(), 0) << "the skip's touch did not also release";
}

TEST_F(GameResultSceneTest, ElevenCapsulesMakeThreeRowsAndAnEmptyPageSaysSoAndMovesOn) {
    // Eleven capsules in rows of five fill two rows and put one in the third. That row is padded
    // with empty items, so it still has five children.
    GameResultScene* result = win({0, 100, 0, std::vector<int32_t>(11, 0), {}, {}});
    ASSERT_TRUE(waitForHold(result));
    EXPECT_EQ(result->getCapsuleSprites().size(), 11u);
    EXPECT_FALSE(shown(result->getMainScreen(), PartText, GameResultScene::kCapsuleEmptyText));
    engine::Node* last = result->getCapsuleItem(10);
    ASSERT_NE(last, nullptr);
    engine::Node* row = last->getParent();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getChildren().size(), 5u) << "a full row of five";
    // An empty item of the last row does nothing when tapped.
    engine::Node* empty = row->getChildren()[2];
    // Tags run on across the rows: the third row starts at 2 * 5 = 10, so its child 2 has tag 12,
    // beyond the last capsule at 10.
    EXPECT_EQ(empty->getTag(), 12);
    // The last row comes into the view as a finger scrolls the grid up.
    const Vec2 start = engine::testing::Driver::centreOf(result->getCapsuleItem(0));
    driver().drag(start, start + Vec2(0.0f, 300.0f), 10);
    // Lets the scrolling come to rest, so that the taps land on the items they are aimed at.
    driver().step(60);
    tap(empty);
    EXPECT_EQ(result->getGetLayer(), nullptr) << "an empty item does nothing";
    tap(last);
    EXPECT_NE(result->getGetLayer(), nullptr);
    EXPECT_TRUE(result->getCreatureCapsules()[10].isOpened);

    // Tearing down and setting up by hand gives the second half a fresh state within one test. The
    // calls must stay paired, because the framework runs its own TearDown at the end. The pointers
    // taken above are not used after this.
    ResultTest::TearDown();
    ResultTest::SetUp();
    GameResultScene* bare = win({0, 100, 0, {}, {}, {}});
    ASSERT_TRUE(waitForHold(bare));
    EXPECT_TRUE(shown(bare->getMainScreen(), PartText, GameResultScene::kCapsuleEmptyText));
    EXPECT_EQ(buttonLabel(bare), "次へ");
    // With nothing to open, the page starts in the opened state, so the first tap already turns
    // it.
    EXPECT_EQ(bare->getOpenState(), 2);
    tapResultButton(bare);
    ASSERT_TRUE(waitForHold(bare, 2));
    EXPECT_TRUE(shown(bare->getMainScreen(), PartText, GameResultScene::kItemEmptyText));
    EXPECT_EQ(buttonLabel(bare), "次へ");
}

TEST_F(GameResultSceneTest, ReplyRowsAreReadOnlyAsFarAsTheRaritiesSentAndAnUnknownRarityShowsNoText) {
    // The steps of a win are taken one by one here, so that the record can be changed after its
    // rarities were sent and before the screen reads them.
    leave({0, 100, 0, {0, 1, 2}, {}, {3}});
    underWay(0);
    record()->gameResultType = 0;
    StageManager::getInstance()->clear();
    // The record has fewer rarities than the reply rows by the time the screen reads them.
    record()->animalCapsuleRares = {99};
    record()->treasureBoxRares = {};
    changeScene(kResultScene, 0);
    GameResultScene* result = currentAs<GameResultScene>();
    ASSERT_TRUE(waitForHold(result));
    // The run was left with three animal rarities and the record now has one, so one capsule is
    // built, with the record's 99. The emptied treasure list likewise gives no item capsules.
    ASSERT_EQ(result->getCreatureCapsules().size(), 1u);
    EXPECT_EQ(result->getCreatureCapsules()[0].rare, 99);
    EXPECT_TRUE(result->getItemCapsules().empty());
    // Values past either end of the table give an empty text, while 3 is still inside it.
    EXPECT_EQ(result->getRareText(99), "");
    EXPECT_EQ(result->getRareText(-1), "");
    EXPECT_EQ(result->getRareText(3), "aaaa");
    tap(result->getCapsuleItem(0));
    ASSERT_NE(result->getGetLayer(), nullptr) << "the popup opens on an unknown rarity too";
}

TEST_F(GameResultSceneTest, TheScreenLeavesForTheTutorialUpToStepSevenElseForTheWorldLoad) {
    struct Case {
        int step;
        int scene;
    };
    // Steps 7 and 8 are the two sides of the limit.
    for (const Case c : {Case{7, kTutorialScene}, Case{8, kWorldLoadScene}}) {
        SCOPED_TRACE(c.step);
        TutorialManager::getInstance()->setStep(c.step);
        GameResultScene* result = win({0, 0, 0, {}, {}, {}});
        ASSERT_TRUE(waitForHold(result));
        // Nothing was won, so this tap turns the page at once, and the one after the counters
        // leaves without opening anything.
        tapResultButton(result);
        ASSERT_TRUE(waitForHold(result, 2));
        ASSERT_TRUE(waitForCounters(result));
        tapResultButton(result);
        // Waits only for the scene to change and compares afterwards, so a wrong destination shows
        // up as a wrong id and not as a timeout.
        ASSERT_TRUE(waitUntil([] { return currentId() != kResultScene; }));
        EXPECT_EQ(currentId(), c.scene);
    }
}

// Adds a second player to the server and makes that player the run's support friend, which is what
// leads to the friend offer at the end of a victory. The base SetUp has to come first, because the
// server and the player's own id are needed to find the other account.
class FriendOfferTest : public GameResultSceneTest {
protected:
    void SetUp() override {
        GameResultSceneTest::SetUp();
        addOtherPlayers(1);
        server_->withAccounts([this](loopback::AccountStore& store) {
            // Only one other player was added, so the account that doesn't carry the player's own
            // id is that one.
            for (loopback::Account* a : store.accounts())
                if (a->userId != myId_) otherId_ = a->userId;
            return 0;
        });
        record()->supportIndex = 1;
        param().supportFriend =
            engine::VariantMap{{"user_id", otherId_}, {"name", "なかま1"}, {"friend_animal_id", 2}};
    }
    // Through both pages to the button that ends the flow.
    GameResultScene* toTheEnd() {
        // No capsules or items, so each page needs a single tap. The last tap is left to the
        // caller, as it either brings up the offer or leaves. The checks are EXPECT because ASSERT
        // can't be used in a function that returns a value.
        GameResultScene* result = win({0, 100, 0, {}, {}, {}});
        EXPECT_TRUE(waitForHold(result));
        tapResultButton(result);
        EXPECT_TRUE(waitForHold(result, 2));
        EXPECT_TRUE(waitForCounters(result));
        return result;
    }
    int otherId_ = 0;
};

TEST_F(FriendOfferTest, TheRequestIsAnsweredByItsOwnReplyAndClosingItLeaves) {
    GameResultScene* result = toTheEnd();
    tapResultButton(result);
    FriendRequestLayer* request = result->getFriendRequestLayer();
    ASSERT_NE(request, nullptr);
    driver().step(kSettleFrames);
    // Holds the reply back long enough to see the cover up and the layer still on its request
    // page.
    fault("SendFriendRequest:delay=500");
    tapButton(request->getRequestButton());
    EXPECT_TRUE(result->getLoadingPlainUi()->isVisible());
    driver().step(10);
    EXPECT_FALSE(request->isResultPage()) << "not before its reply";
    ASSERT_TRUE(waitIdle());
    driver().step(2);
    EXPECT_TRUE(request->isResultPage());
    EXPECT_EQ(countOf("SendFriendRequest"), 1);
    const auto sentTo = requestsOf("SendFriendRequest");
    EXPECT_EQ(engine::valueOf(sentTo[0].second, "user_id").asInt(), otherId_);
    // The friend reply must not be taken for the run's reply, which would set the screen up a
    // second time.
    EXPECT_EQ(result->getSetupCount(), 1);
    EXPECT_EQ(currentId(), kResultScene);
    tapButton(request->getCloseButton());
    ASSERT_TRUE(waitUntil([] { return currentId() == kWorldLoadScene; }));
}

TEST_F(FriendOfferTest, AFriendAlreadyGetsNoOfferAndARefusedRequestStaysOnItsPage) {
    // Listing the support player among the friends is the only difference from a run that gets the
    // offer.
    param().friend_info = {engine::VariantMap{{"user_id", otherId_}}};
    GameResultScene* result = toTheEnd();
    tapResultButton(result);
    EXPECT_EQ(result->getFriendRequestLayer(), nullptr);
    ASSERT_TRUE(waitUntil([] { return currentId() == kWorldLoadScene; }));

    ResultTest::TearDown();
    // This class's SetUp is called, not just the base one, because the refused half needs the
    // other player and the support friend again.
    FriendOfferTest::SetUp();
    GameResultScene* refused = toTheEnd();
    tapResultButton(refused);
    FriendRequestLayer* request = refused->getFriendRequestLayer();
    ASSERT_NE(request, nullptr);
    driver().step(kSettleFrames);
    // Set only after the result pages are through, so the refusal applies to the friend request
    // alone.
    fault("SendFriendRequest:result=7");
    tapButton(request->getRequestButton());
    ASSERT_TRUE(waitIdle());
    driver().step(kSettleFrames);
    EXPECT_FALSE(request->isResultPage()) << "a refusal is no answer";
    EXPECT_FALSE(refused->getLoadingPlainUi()->isVisible());
    EXPECT_EQ(driver().findAllByType("DialogLayer").size(), 1u) << "the error watch's alert";
}

TEST_F(GameResultSceneTest, ADefeatShowsNoCapsulesCountsWithoutGoldAndLeavesOnceTheCountersAreDone) {
    // A support friend is set although none is offered later. Without one, the missing offer would
    // say nothing about the defeat.
    record()->supportIndex = 1;
    param().supportFriend = engine::VariantMap{{"user_id", 12345}};
    // Floor 2 is the furthest of the three open floors, so a victory would raise this count to 4.
    // Its staying at 3 is checked at the end.
    param().stageOpenFloor[1] = 3;
    // Capsules and a treasure box are handed in on purpose, so that the empty lists below are due
    // to the defeat.
    GameOverScene* over = giveUp({2, 50, 300, {0}, {0}, {0}});
    ASSERT_NE(over, nullptr);
    driver().tap(Vec2(375.0f, 667.0f));
    ASSERT_TRUE(waitUntil([] { return currentId() == kResultScene; }));
    GameResultScene* result = currentAs<GameResultScene>();
    clearSounds();
    ASSERT_TRUE(waitForHold(result));
    EXPECT_EQ(result->getIsDefeat(), 1);
    EXPECT_EQ(result->getPage(), 1);
    EXPECT_EQ(result->getCounterStarts(), 1) << "the only hold starts the counters";
    EXPECT_TRUE(result->getCreatureCapsules().empty());
    EXPECT_TRUE(result->getCapsuleSprites().empty());
    BaseUI* screen = result->getMainScreen();
    EXPECT_TRUE(shown(screen, PartNode, GameResultScene::kDefeatPanelNode));
    EXPECT_FALSE(shown(screen, PartNode, GameResultScene::kCapsulePageNode));
    EXPECT_EQ(Kob_SoundManager::MusicNowPlaying, GameResultScene::kDefeatMusic);
    EXPECT_EQ(buttonLabel(result), "次へ");
    // Before the counters are done the button does nothing.
    tapResultButton(result);
    // The tap came before the counters finished. It must neither complete them nor leave, which
    // the 30 further frames confirm.
    EXPECT_FALSE(result->getIsExpDone());
    driver().step(30);
    EXPECT_EQ(currentId(), kResultScene);
    ASSERT_TRUE(waitForCounters(result));
    const std::string exp = std::to_string(StageManager::getInstance()->getResultExpFailed());
    EXPECT_EQ(exp, "20") << "half of floor 2's 40";
    EXPECT_EQ(bmText(screen, 0), exp);
    EXPECT_EQ(bmText(screen, 2), "0");
    EXPECT_EQ(bmText(screen, 3), "0");
    EXPECT_EQ(playCount(GameResultScene::kGoldLoopSound) + playCount(GameResultScene::kGoldDoneSound), 0);
    tapResultButton(result);
    EXPECT_EQ(result->getFriendRequestLayer(), nullptr) << "no offer after a defeat";
    ASSERT_TRUE(waitUntil([] { return currentId() == kWorldLoadScene; }));
    // A defeat is reported by its own request, and the victory's request is never sent.
    EXPECT_EQ(countOf("GiveUpQuest"), 1);
    EXPECT_EQ(countOf("GetQuestResult"), 0);
    EXPECT_EQ(param().stageOpenFloor[1], 3) << "a defeat opens no floor";
}

TEST_F(GameResultSceneTest, TheResultSceneIsSceneEight) {
    engine::Scene* scene = SceneManager::switchScene(kResultScene);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildren().size(), 2u);
    EXPECT_NE(dynamic_cast<GameResultScene*>(scene->getChildren()[1]), nullptr);
    EXPECT_STREQ(SceneManager::getSceneClassName(kResultScene), "GameResultScene");
}

}  // namespace
}  // namespace resulttest

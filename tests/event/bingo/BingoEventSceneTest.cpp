// The bingo card through the driver against the loopback server: the check sent with the running
// event's id and its answer, the stamps of new and earlier cleared panels, the mission panel of the
// selected panel, the card switch, and the way to the event's dungeon and back.
#include "anime/AnimeSprite.h"
#include "dungeon/screens/StageDetailScene.h"
#include "event/bingo/BingoTestSupport.h"

namespace bingotest {
namespace {

// Values of a panel's clear field as the server keeps them. They are not the scene's stamp states:
// a panel sent as kNew is shown as kNewlyCleared, and one sent as kShown as kStamped.
constexpr int kNew = 1;
constexpr int kShown = 2;

// Builds the expected states of a whole card from the panels that differ from open. The keys are
// used as indexes without a check, so they must lie in 0 to 24.
std::vector<int> states(std::map<int, int> set) {
    std::vector<int> out(25, BingoEventScene::kNotCleared);
    for (const auto& [panel, state] : set) out[static_cast<size_t>(panel)] = state;
    return out;
}

class BingoEventSceneTest : public BingoTest {};

TEST_F(BingoEventSceneTest, TheCheckCarriesTheRunningEventsIdAndAnyAnswerEndsTheWait) {
    struct Case {
        const char* what;
        int eventId;
        const char* fault;
        // Tells whether the panels in the reply reach the card; a refused check leaves them out.
        bool merged;
    };
    const Case cases[] = {
        {"the server's event", 1, nullptr, true},
        {"another running event, refused with a code that keeps the player here", 7,
         "GetAndCheckBingo:result=35,api=2,times=1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the root scene, so that openCard enters the card afresh and sends
        // its own check.
        changeScene(5, SceneManager::POP_TO_ROOT);
        setPanels(0, {{4, kNew}});
        // With the player's own panel record empty, a stamp on panel 4 can come only from the
        // reply to the check.
        param().bingo_panel_info.clear();
        param().event_info = {engine::VariantMap{{"type", 1}, {"id", c.eventId}, {"name", "ビンゴイベント"}}};
        if (c.fault) fault(c.fault);
        // Drops earlier requests, so that exactly one check is expected after the card opens.
        server_->clearRequests();
        BingoEventScene* scene = openCard();
        ASSERT_NE(scene, nullptr);
        const auto checks = requestsOf("GetAndCheckBingo");
        ASSERT_EQ(checks.size(), 1u);
        EXPECT_EQ(engine::valueOf(checks[0].second, "event_id").asInt(), c.eventId);
        driver().step(5);
        EXPECT_FALSE(shown(scene->getLoadingPlainUi())) << "the cover goes with the answer";
        EXPECT_EQ(textOf(scene->getHeadLine(), PartText, 0), "ビンゴイベント");
        // The server has panel 4 as new in both cases, but the refused reply is not merged and the
        // panel stays open.
        EXPECT_EQ(scene->getStampStates()[4],
                  c.merged ? BingoEventScene::kNewlyCleared : BingoEventScene::kNotCleared);
        ASSERT_TRUE(settle(scene));
    }
}

TEST_F(BingoEventSceneTest, NewStampsPlayOneAfterAnotherAndEarlierOnesStandFinished) {
    // Three new stamps are needed to see the order of play; panel 5 is the earlier one that must
    // not play again.
    setPanels(0, {{3, kNew}, {7, kNew}, {20, kNew}, {5, kShown}});
    BingoEventScene* scene = openCard();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getStampStates(), states({{3, BingoEventScene::kNewlyCleared},
                                               {7, BingoEventScene::kNewlyCleared},
                                               {20, BingoEventScene::kNewlyCleared},
                                               {5, BingoEventScene::kStamped}}));
    EXPECT_EQ(scene->getNewStamps(), (std::vector<int>{3, 7, 20}));
    // The arrows stay hidden for as long as the stamps are playing and come back once the sequence
    // has settled.
    EXPECT_EQ(scene->getSequenceState(), BingoEventScene::kStampsPlaying);
    EXPECT_FALSE(shown(scene->getPrevArrow()));
    EXPECT_FALSE(shown(scene->getNextArrow()));
    // The server has already moved the panel on to kShown by the time it has answered, while the
    // scene still treats it as new and plays its stamp.
    EXPECT_EQ(serverPanels(0)[3], kShown) << "the server counts shown stamps as shown";

    // The first stamp plays at once, the others wait hidden; the earlier stamp stands on its last frame.
    driver().step(2);
    EXPECT_TRUE(shown(scene->getStamp(3)));
    EXPECT_FALSE(shown(scene->getStamp(7)));
    EXPECT_FALSE(shown(scene->getStamp(20)));
    EXPECT_TRUE(shown(scene->getStamp(5)));
    // A step of 0 keeps the animation from advancing, so the stamp does not play again.
    EXPECT_EQ(scene->getStamp(5)->getAnimeStep(), 0.0f);
    for (int panel : {0, 1, 12, 24}) EXPECT_FALSE(shown(scene->getStamp(panel))) << panel;

    // A panel tapped during the sequence selects nothing.
    tapButton(scene->getCard(), 6);
    // The tap was on panel 6, so a selection still at 0 shows that it was ignored.
    EXPECT_EQ(scene->getSelectedPanel(), 0);

    ASSERT_TRUE(settle(scene));
    for (int panel : {3, 7, 20, 5}) EXPECT_TRUE(shown(scene->getStamp(panel))) << panel;
    EXPECT_TRUE(shown(scene->getPrevArrow()));
    EXPECT_TRUE(shown(scene->getNextArrow()));
    EXPECT_TRUE(shown(scene->getCursor()));
    EXPECT_EQ(scene->getSelectedPanel(), 0);
    // The first panel is selected without a tap, so its mission is what the panel shows after the
    // sequence.
    EXPECT_EQ(textOf(scene->getMissionPanel(), PartText, 1), "ブロックを10こ");
}

TEST_F(BingoEventSceneTest, TheMissionPanelShowsTheSelectedPanelsMissionTargetHintAndClearedView) {
    setPanels(0, {{5, kShown}, {18, kShown}});
    BingoEventScene* scene = openCard();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(settle(scene));
    BingoManager* bingo = BingoManager::getInstance();

    struct Case {
        int panel;
        // The centre panel, 12, has no mission, so from there on the mission number is one less
        // than the panel's: panel 6 has mission 6, but 13 has 12 and 24 has 23.
        int mission;
        bool cleared;
    };
    for (const Case c : {Case{1, 1, false}, Case{6, 6, false}, Case{5, 5, true}, Case{13, 12, false},
                         Case{18, 17, true}, Case{24, 23, false}}) {
        SCOPED_TRACE(c.panel);
        tapButton(scene->getCard(), c.panel);
        EXPECT_EQ(scene->getSelectedPanel(), c.panel);
        // The number that clears the mission appears twice, in place of XXX in the mission text
        // and after the slash in the progress bar.
        const std::string target = std::to_string(bingo->getClearNum(0, c.mission));
        EXPECT_EQ(textOf(scene->getMissionPanel(), PartText, 0), "ミッション");
        EXPECT_EQ(textOf(scene->getMissionPanel(), PartText, 1),
                  StringManager::changeString(bingo->getTextLine1(0, c.mission), "XXX", target));
        // The first image of the mission panel is visible only when the mission is cleared.
        EXPECT_EQ(shown(scene->getMissionPanel(), PartImage, 0), c.cleared);
        EXPECT_TRUE(shown(scene->getCursor()));
        // The fixture cursor has fewer animations than missions; those it has are the mission's.
        if (c.mission + 1 < scene->getCursor()->getAnimeCount()) {
            // The index is offset by one from the mission: mission 5 uses animation 6.
            EXPECT_EQ(scene->getCursor()->getAnimeIndex(), c.mission + 1);
        }
        if (c.cleared) {
            EXPECT_FALSE(shown(scene->getProgressBox()));
            EXPECT_FALSE(shown(scene->getHintBox()));
            // A cleared mission shows neither box, so there is no bar left to check.
            continue;
        }
        // The hint flag picks one of two boxes, never both, and each has a progress bar of its
        // own. That is why the bar has to be chosen before its text is read.
        const bool hint = bingo->getHintFlag(0, c.mission) != 0;
        EXPECT_EQ(shown(scene->getHintBox()), hint);
        EXPECT_EQ(shown(scene->getProgressBox()), !hint);
        BaseUI* bar = hint ? scene->getHintBar() : scene->getProgressBar();
        EXPECT_EQ(textOf(bar, PartText, 0), "0/" + target);
        if (hint) {
            EXPECT_EQ(textOf(scene->getHintBox(), PartText, 0), bingo->getHintLine1(0, c.mission));
        }
    }
    // The centre has no mission.
    tapButton(scene->getCard(), 12);
    // The last panel tapped in the loop was 24, and the tap on the centre leaves it selected.
    EXPECT_EQ(scene->getSelectedPanel(), 24);
}

TEST_F(BingoEventSceneTest, BothArrowsSwitchCardsFromTheRecordWithoutAServerCommand) {
    setPanels(0, {{2, kShown}});
    setPanels(1, {{0, kNew}, {9, kShown}});
    BingoEventScene* scene = openCard();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(settle(scene));
    // The check sent on opening is dropped here, so the empty list at the end speaks for the
    // switches alone.
    server_->clearRequests();

    struct Case {
        bool next;
        int card;
        std::vector<int> states;
    };
    const std::vector<int> card0 = states({{2, BingoEventScene::kStamped}});
    // The check's reply showed card 1's panel 0 as new; the record keeps it so, so it plays again.
    const std::vector<int> card1 =
        states({{0, BingoEventScene::kNewlyCleared}, {9, BingoEventScene::kStamped}});
    // With two cards both arrows wrap around: next leads from 0 to 1 and from 1 back to 0, and
    // previous takes the same path the other way.
    for (const Case& c :
         {Case{true, 1, card1}, Case{true, 0, card0}, Case{false, 1, card1}, Case{false, 0, card0}}) {
        tap(button(c.next ? scene->getNextArrow() : scene->getPrevArrow()));
        EXPECT_EQ(scene->getCardIndex(), c.card);
        // The card number is also written to the player's record, together with the switch.
        EXPECT_EQ(record()->bingoSheet, c.card);
        EXPECT_EQ(scene->getStampStates(), c.states) << c.card;
        // Card 1 plays a stamp each time it is shown, and the arrows are hidden until that is
        // over, so the next tap has to wait.
        ASSERT_TRUE(settle(scene));
    }
    EXPECT_TRUE(server_->requests().empty());
}

TEST_F(BingoEventSceneTest, AtMostTwentyFivePanelRowsAreTakenAndMissingRowsCountAsOpen) {
    BingoEventScene* scene = openCard();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(settle(scene));
    // Makes count rows for card 0 that all carry the same clear value.
    auto rows = [](int count, int clear) {
        engine::VariantList list;
        for (int i = 0; i < count; ++i) list.emplace_back(engine::VariantMap{{"lv", 0}, {"clear", clear}});
        return list;
    };
    struct Case {
        const char* what;
        engine::VariantList rows;
        std::vector<int> states;
    };
    const Case cases[] = {
        {"every panel stamped", rows(25, kShown), std::vector<int>(25, BingoEventScene::kStamped)},
        {"three rows: the rest open", rows(3, kShown),
         states({{0, BingoEventScene::kStamped},
                 {1, BingoEventScene::kStamped},
                 {2, BingoEventScene::kStamped}})},
        {"forty rows", rows(40, kShown), std::vector<int>(25, BingoEventScene::kStamped)},
        {"no rows", rows(0, kShown), states({})},
    };
    for (const Case& c : cases) {
        // Replacing the record does not change the card on display. Switching to card 1 and back
        // makes card 0 read the new rows.
        param().bingo_panel_info = c.rows;
        tap(button(scene->getNextArrow()));
        ASSERT_TRUE(settle(scene));
        tap(button(scene->getPrevArrow()));
        EXPECT_EQ(scene->getStampStates(), c.states) << c.what;
        // The working list keeps 25 entries whatever the record holds: forty rows are cut off
        // after the first 25, and with three or none the rest is filled with open panels.
        EXPECT_EQ(BingoManager::getInstance()->nowBingoPanel.size(), 25u) << c.what;
        ASSERT_TRUE(settle(scene));
    }
}

TEST_F(BingoEventSceneTest, TheDungeonButtonLeadsToTheFloorListThenTheSettingScreenAndBack) {
    StageManager::getInstance()->selectStage = StageManager::kBingoStage;
    // Two open floors give the two rows expected in the floor list below.
    param().stageOpenFloor[StageManager::kBingoStage] = 2;
    BingoEventScene* card = openCard();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(settle(card));

    tapButton(card->getDungeonButton());
    driver().step(2);
    auto* select = currentAs<BingoDungeonSelectScene>();
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(currentId(), kSelectScene);
    EXPECT_EQ(textOf(select->getHeadLine(), PartText, 0), "セレクト");
    StageDetailScene* floors = select->getStageDetail();
    ASSERT_NE(floors, nullptr);
    driver().step(kSettleFrames);
    ASSERT_EQ(floors->getRows().size(), 2u) << "the open floors of the bingo stage";
    EXPECT_EQ(textOf(floors->getRows()[1], PartText, 0), "ビンゴの洞窟 地下1");

    // The list runs from the deepest open floor up to the first, so the second of two rows is
    // basement 1, which is stored as floor 0.
    tapButton(floors->getRowButtons()[1]);
    driver().step(2);
    auto* setting = currentAs<BingoDungeonSettingScene>();
    ASSERT_NE(setting, nullptr);
    ASSERT_NE(setting->getSetting(), nullptr);
    // The content of the setting screen is not there yet when the scene becomes current, so the
    // test waits for the first build before it uses the screen.
    ASSERT_TRUE(waitUntil([setting] { return setting->getSetting()->getContentBuilds() > 0; }));
    driver().step(kSettleFrames);
    EXPECT_EQ(StageManager::getInstance()->selectFloor, 0);

    // The setting screen's own headline: return goes back to the floor list, as it was left.
    tapButton(setting->getSetting()->getHeadLine(), 0);
    ASSERT_TRUE(waitUntil([] { return currentId() == kSelectScene; }));
    // The same object comes back, so the floor list was kept beneath the setting screen and not
    // created again.
    EXPECT_EQ(currentAs<BingoDungeonSelectScene>(), select);
    EXPECT_EQ(select->getStageDetail()->getRows().size(), 2u);
    driver().step(kSettleFrames);

    tapButton(select->getHeadLine(), 0);
    ASSERT_TRUE(waitUntil([] { return currentId() == kCardScene; }));
    // The card is likewise the scene opened at the start, with its state intact.
    EXPECT_EQ(currentAs<BingoEventScene>(), card);
    EXPECT_EQ(countOf("GetAndCheckBingo"), 1) << "returning to the card sends no new check";
}

}  // namespace
}  // namespace bingotest

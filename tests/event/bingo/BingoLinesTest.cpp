// The bingo card's completed lines through the driver against the loopback server: the line sprite's
// turn through the lines (ids outside the table skipped), the get popup with the line rewards and its
// layouts, a completed card's prize popup, and the card reset with its two dialogs, shown when the
// server has answered and drawn from its reply.
#include <cstdio>

#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "anime/AnimeSprite.h"
#include "engine/scene/MenuItem.h"
#include "engine/ui/ScrollView.h"
#include "event/BingoCompleteGetLayer.h"
#include "event/BingoGetLayer.h"
#include "event/bingo/BingoTestSupport.h"
#include "ui/DialogLayer.h"

namespace bingotest {
namespace {

using Reward = BingoManager::bingoReward;

// Drives the line sequence without the server's part: presentLines hands the scene the line ids,
// the rewards and a completed flag, and the helpers step frames until the sprite, a popup or a
// dialog reaches the state a test needs. Waits stand before taps because windows open and close
// over several frames. The last two tests add the server, whose faults and recorded requests show
// when a reset was sent and answered.
class BingoLinesTest : public BingoTest {
protected:
    // Gives null when the card did not open, so callers assert on the result before using it. A
    // scene that opened but did not settle is still returned, with the failure already recorded.
    BingoEventScene* openSettled() {
        BingoEventScene* scene = openCard();
        if (scene) {
            EXPECT_TRUE(settle(scene));
        }
        return scene;
    }
    // Matches on the first text part of the dialog's frame. A dialog already closing is passed
    // over, so a wait for a title cannot be met by a window on its way out.
    DialogLayer* dialogTitled(const std::string& title) {
        for (engine::Node* node : driver().findAllByType("DialogLayer")) {
            auto* dialog = static_cast<DialogLayer*>(node);
            if (!dialog->getIsClosing() && textOf(dialog->getFrame(), PartText, 0) == title) return dialog;
        }
        return nullptr;
    }
    // Waits for the dialog and for its window to stand open.
    DialogLayer* awaitDialog(const std::string& title) {
        // A timeout is recorded as a failure without leaving the helper, since it must return a
        // value; the caller then gets null and stops by its own assert.
        EXPECT_TRUE(waitUntil([&] { return dialogTitled(title) != nullptr; })) << title;
        driver().step(kSettleFrames);
        // Looked up afresh after the settle frames, so a dialog that began to close meanwhile
        // gives null and not a stale pointer.
        return dialogTitled(title);
    }
    // The line sprite's animations, in turn, until the get popup opens.
    std::vector<int> playUntilGet(BingoEventScene* scene) {
        std::vector<int> seen;
        AnimeSprite* line = scene->getLineSprite();
        // Bounded at 60 * 20 = 1200 steps, so a sequence that never reaches its popup fails at the
        // expectation below instead of hanging.
        for (int frame = 0; frame < 60 * 20 && !driver().findFirst<BingoGetLayer>(); ++frame) {
            const int anime = line->getAnimeIndex();
            // Only changes are recorded: frames showing 14, 14, 15, 15, 18 give {14, 15, 18}. Two
            // lines in a row with the same animation would therefore appear as one entry.
            if (seen.empty() || seen.back() != anime) seen.push_back(anime);
            driver().step();
        }
        EXPECT_NE(driver().findFirst<BingoGetLayer>(), nullptr);
        return seen;
    }
    // The asserts here leave only this helper, so after a failure the calling test still goes on
    // to its next statement.
    void closeGet() {
        BingoGetLayer* popup = driver().findFirst<BingoGetLayer>();
        ASSERT_NE(popup, nullptr);
        // The tap waits until the frame's animation row is at step 0, because the popup is found
        // as soon as it exists, before its window need be open.
        ASSERT_TRUE(
            waitUntil([popup] { return popup->getFrame()->getAnimeStep(BingoGetLayer::kFrameRow) == 0; }));
        tapButton(popup->getCloseButton());
        ASSERT_TRUE(waitUntil([this] { return driver().findFirst<BingoGetLayer>() == nullptr; }));
    }
};

TEST_F(BingoLinesTest, TheLinesPlayInTurnAndIdsOutsideTheTableAreSkipped) {
    BingoEventScene* scene = openSettled();
    ASSERT_NE(scene, nullptr);
    struct Case {
        const char* what;
        std::vector<int> lines;
        std::vector<int> animes;
    };
    // Ids 0 to 11 are the table. Here 2 and 4 play animation 14, 7 and 9 play 15, and 10 and 11
    // play 16 and 17, in the order given and not sorted. Animation 18 ends every sequence, so {-1,
    // 12, 4, 99} leaves {14, 18} and {40} leaves 18 alone.
    const Case cases[] = {
        {"a column and a row", {2, 7}, {14, 15, 18}},
        {"both diagonals and the last row", {10, 11, 9}, {16, 17, 15, 18}},
        {"ids around the table", {-1, 12, 4, 99}, {14, 18}},
        {"no id of the table", {40}, {18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The false flag means the card is not complete, so closing the get popup must lead
        // straight back to idle.
        scene->presentLines(c.lines, {{kLifeBoost, 1, 2}}, false);
        EXPECT_EQ(scene->getSequenceState(), BingoEventScene::kStampsPlaying);
        EXPECT_FALSE(shown(scene->getPrevArrow()));
        EXPECT_FALSE(shown(scene->getCursor()));
        tapButton(scene->getCard(), 8);
        EXPECT_EQ(scene->getSelectedPanel(), 0) << "no panel is selected while lines play";
        std::vector<int> seen = playUntilGet(scene);
        // The sprite may still stand at animation 0 when recording starts; that entry belongs to
        // no line and is dropped before the comparison.
        if (!seen.empty() && seen.front() == 0) seen.erase(seen.begin());
        EXPECT_EQ(seen, c.animes);
        closeGet();
        EXPECT_EQ(scene->getSequenceState(), BingoEventScene::kIdle);
        EXPECT_TRUE(shown(scene->getPrevArrow()));
        EXPECT_TRUE(shown(scene->getNextArrow()));
        EXPECT_TRUE(shown(scene->getCursor()));
        tapButton(scene->getCard(), 8);
        EXPECT_EQ(scene->getSelectedPanel(), 8);
        // Selection goes back to panel 0, since the next case checks that its blocked tap on panel
        // 8 leaves 0 selected.
        tapButton(scene->getCard(), 0);
    }
}

TEST_F(BingoLinesTest, EachLineStandsAtItsPlaceAndTheGetPopupOpensTwoSecondsAfterTheLast) {
    BingoEventScene* scene = openSettled();
    ASSERT_NE(scene, nullptr);
    const std::vector<Reward> rewards = {{kLifeBoost, 1, 3}, {0, 4, 500}};
    // The first line is in place as soon as this returns: the checks below run before any frame is
    // stepped.
    scene->presentLines({2, 7}, rewards, false);
    AnimeSprite* line = scene->getLineSprite();
    EXPECT_TRUE(shown(line));
    EXPECT_EQ(line->getAnimeIndex(), 14);
    EXPECT_EQ(line->getPosition(), Vec2(306.0f, -313.0f));
    // Each wait is for the next animation in the sequence, so the position is read while that
    // animation is the current one.
    ASSERT_TRUE(waitUntil([line] { return line->getAnimeIndex() == 15; }));
    EXPECT_EQ(line->getPosition(), Vec2(306.0f, -284.0f));
    ASSERT_TRUE(waitUntil([line] { return line->getAnimeIndex() == 18; }));
    EXPECT_EQ(line->getPosition(), Vec2(306.0f, -313.0f));
    // The last animation plays to its end, then two seconds pass.
    const double start = driver().getTime();
    ASSERT_TRUE(waitUntil([this] { return driver().findFirst<BingoGetLayer>() != nullptr; }));
    // A lower bound only: the clock was read when animation 18 began, so the measured time holds
    // the rest of that animation as well as the pause.
    EXPECT_GE(driver().getTime() - start, BingoEventScene::kLinePauseSeconds);

    BingoGetLayer* popup = driver().findFirst<BingoGetLayer>();
    EXPECT_EQ(popup->getRewards(), rewards);
    EXPECT_EQ(textOf(popup->getFrame(), PartText, 0), "");
    // Two rewards fit one row, so the cells are one list of two, in the order of the rewards.
    ASSERT_EQ(popup->getCells().size(), 1u);
    ASSERT_EQ(popup->getCells()[0].size(), 2u);
    EXPECT_EQ(textOf(popup->getCells()[0][0], PartBMFont, 0), "x3");
    EXPECT_EQ(textOf(popup->getCells()[0][1], PartBMFont, 1), "x500");

    // A slide off the close button keeps the popup; a tap closes it with both sounds.
    ASSERT_TRUE(
        waitUntil([popup] { return popup->getFrame()->getAnimeStep(BingoGetLayer::kFrameRow) == 0; }));
    slideOff(button(popup->getCloseButton()));
    EXPECT_FALSE(popup->getIsClosing());
    // Emptied here so that the two effects compared below, 53 and then 56, come from the closing
    // tap alone.
    clearSounds();
    tapButton(popup->getCloseButton());
    EXPECT_EQ(effectsPlayed(), (std::vector<int>{53, 56}));
    ASSERT_TRUE(waitUntil([this] { return driver().findFirst<BingoGetLayer>() == nullptr; }));
    EXPECT_EQ(scene->getSequenceState(), BingoEventScene::kIdle);
    EXPECT_FALSE(shown(scene->getCard(), PartImage, 1));
}

TEST_F(BingoLinesTest, TheGetPopupsBodyAndRowsFollowTheRewardCount) {
    BingoEventScene* scene = openSettled();
    ASSERT_NE(scene, nullptr);
    struct Case {
        int count;
        int group;
        float height;
        std::vector<int> rows;
    };
    // A row holds up to four cells, and the body grows by 126 for each further row: 134, 260, 386.
    // The shorter row comes first, so five rewards give {2, 3} and ten give {2, 4, 4}, while nine
    // split evenly. With none the smallest body stays, and with thirteen, more than three rows can
    // hold, the largest body stays without cells.
    const Case cases[] = {
        {0, 1, 134, {}},         {2, 1, 134, {2}},       {4, 1, 134, {4}},        {5, 4, 260, {2, 3}},
        {8, 4, 260, {4, 4}},     {9, 7, 386, {3, 3, 3}}, {10, 7, 386, {2, 4, 4}}, {11, 7, 386, {3, 4, 4}},
        {12, 7, 386, {4, 4, 4}}, {13, 7, 386, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<Reward> rewards;
        // Ids cycle through 1, 2, 3 and the counts rise from 10, so each cell tells which reward
        // it shows: the reward at index 4 must read x14 with icon_002.png.
        for (int i = 0; i < c.count; ++i) rewards.push_back({i % 3 + 1, 1, 10 + i});
        auto* popup = engine::createAutoreleased<BingoGetLayer>();
        popup->setData("タイトル", {"一行目", "二行目"}, rewards);
        bool closed = false;
        // This popup is built by the test and not by the line sequence, so its callback has to
        // take it out of the scene. The flag is captured by reference, which is why the case waits
        // for it at the end of the loop body.
        popup->closeCallback = [&closed](engine::Ref* sender) {
            closed = true;
            static_cast<engine::Node*>(sender)->removeFromParentAndCleanup(true);
        };
        scene->addChildUi(popup, BingoEventScene::kPopupZ);
        driver().step(kSettleFrames);
        // Exactly one of the three body nodes may be visible, so the two that do not fit the count
        // are checked as hidden too.
        for (int group : {1, 4, 7})
            EXPECT_EQ(shown(popup->getFrame(), PartNode, group), group == c.group) << group;
        EXPECT_EQ(textOf(popup->getFrame(), PartText, 1), "一行目");
        EXPECT_EQ(textOf(popup->getFrame(), PartText, 2), "二行目");
        EXPECT_EQ(popup->getList()->getScrollView()->getContentSize(), engine::Size(566.0f, c.height));
        std::vector<int> sizes;
        // Runs on across the rows without restarting, so the tags, counts and icons prove that
        // rewards fill the rows from first to last.
        int next = 0;
        for (const auto& row : popup->getCells()) {
            sizes.push_back(static_cast<int>(row.size()));
            for (BaseUI* cell : row) {
                EXPECT_EQ(cell->getParent()->getTag(), next);
                char count[16];
                std::snprintf(count, sizeof count, "x%d", 10 + next);
                EXPECT_EQ(textOf(cell, PartBMFont, 0), count);
                EXPECT_EQ(imageOf(cell, 0), "icon_00" + std::to_string(next % 3 + 1) + ".png");
                ++next;
            }
        }
        EXPECT_EQ(sizes, c.rows);
        tapButton(popup->getCloseButton());
        ASSERT_TRUE(waitUntil([&closed] { return closed; }));
    }
}

TEST_F(BingoLinesTest, CellsOfGoldDiamondsAndIdsOutsideTheTablesKeepTheirOwnPicture) {
    BingoEventScene* scene = openSettled();
    ASSERT_NE(scene, nullptr);
    // A cell screen that no reward has touched supplies the reference picture, so the test does
    // not depend on the name of the default image.
    BaseUI* plain = BaseUI::create();
    plain->setData(BingoGetLayer::kCellScreen, 0);
    const std::string own = imageOf(plain, 0);
    auto* popup = engine::createAutoreleased<BingoGetLayer>();
    // Each reward is id, type, count. Types 4 and 5 and the unlisted type 9 have no icon of their
    // own, and ids 9999 and -3 lie outside their tables; only {2, 2, 1} finds one. Six rewards
    // make two rows of three, which the cell list below flattens. Only one text line is passed,
    // leaving the second to default.
    popup->setData("", {""}, {{0, 4, 500}, {0, 5, 3}, {9999, 2, 1}, {-3, 3, 1}, {2, 2, 1}, {5, 9, 1}});
    popup->closeCallback = [](engine::Ref* sender) {
        static_cast<engine::Node*>(sender)->removeFromParentAndCleanup(true);
    };
    scene->addChildUi(popup, BingoEventScene::kPopupZ);
    ASSERT_EQ(popup->getCells().size(), 2u);
    const std::vector<BaseUI*> cells = {popup->getCells()[0][0], popup->getCells()[0][1],
                                        popup->getCells()[0][2], popup->getCells()[1][0],
                                        popup->getCells()[1][1], popup->getCells()[1][2]};
    const std::string expected[] = {own, own, own, own, "icon_animal_02.png", own};
    for (size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(imageOf(cells[i], 0), expected[i]) << i;
    EXPECT_EQ(textOf(cells[0], PartBMFont, 0), "x500");
    EXPECT_EQ(textOf(popup->getFrame(), PartText, 2), "") << "a missing line shows empty";
}

TEST_F(BingoLinesTest, ACompletedCardEndsInItsPrizePopupAndShowsTheResetButton) {
    BingoEventScene* scene = openSettled();
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(shown(scene->getResetButton()));
    // With the completed flag set, the reset button shows at once, before the line has played or
    // the prize has been given.
    scene->presentLines({0}, {{kLifeBoost, 1, 1}}, true);
    EXPECT_TRUE(shown(scene->getResetButton()));
    playUntilGet(scene);
    clearSounds();
    closeGet();
    // Closing the get popup is the branching point: a completed card goes on to its completion
    // animation where an ordinary one returns to idle.
    EXPECT_EQ(scene->getSequenceState(), BingoEventScene::kCompletionPlaying);
    AnimeSprite* line = scene->getLineSprite();
    EXPECT_EQ(line->getAnimeIndex(), BingoEventScene::kCardCompleteAnime);
    ASSERT_TRUE(waitUntil([this] { return driver().findFirst<BingoCompleteGetLayer>() != nullptr; }));

    BingoCompleteGetLayer* prize = driver().findFirst<BingoCompleteGetLayer>();
    EXPECT_TRUE(prize->getIsActive());
    EXPECT_EQ(prize->getFrameSprite()->getAnimeIndex(), 7);
    ASSERT_NE(prize->getPrizeSprite(), nullptr);
    // Prize animations of kind 0 are 16 * id + 5, so 5 is the prize with id 0.
    EXPECT_EQ(prize->getPrizeSprite()->getAnimeIndex(), 5);
    EXPECT_EQ(prize->getPrizeSprite()->getParent() != nullptr, true);
    EXPECT_EQ(prize->getNewMark(), nullptr);
    EXPECT_EQ(textOf(prize->getFrame(), PartText, 1), "使用魔法:ファイア");
    EXPECT_EQ(textOf(prize->getFrame(), PartBMFont, 0), "a");
    EXPECT_EQ(playCount(31), 1);
    EXPECT_EQ(playCount(32), 1);
    EXPECT_FALSE(shown(prize->getEffect()));
    // The effect starts hidden and must be visible 75 frames later, so it is checked on both sides
    // of that delay.
    driver().step(75);
    EXPECT_TRUE(shown(prize->getEffect()));
    EXPECT_EQ(prize->getEffect()->getAnimeIndex(), 19);
    // The popup fades in; the close button is tapped only at full opacity.
    ASSERT_TRUE(waitUntil([prize] { return prize->getOpacity() == 255; }));

    tapButton(prize->getCloseButton());
    // The scene is idle again right after the tap, while the popup itself may still need frames to
    // leave.
    EXPECT_EQ(scene->getSequenceState(), BingoEventScene::kIdle);
    EXPECT_TRUE(shown(scene->getPrevArrow()));
    ASSERT_TRUE(waitUntil([this] { return driver().findFirst<BingoCompleteGetLayer>() == nullptr; }));
    EXPECT_TRUE(shown(scene->getResetButton()));
    EXPECT_TRUE(scene->getIsComplete());
}

TEST_F(BingoLinesTest, ThePrizePopupFollowsItsKindVariantAndMarks) {
    BingoEventScene* scene = openSettled();
    ASSERT_NE(scene, nullptr);
    MasterDataManager::getInstance()->setMasterData(PlantManager::kPlantTable, fixtureTable("plant_data"));
    PlantManager::getInstance()->init();
    struct Case {
        BingoCompleteGetLayer::rewardParam reward;
        int frameMotion;
        int prizeMotion;  // -1: no prize sprite
        const char* name;
        const char* magic;
        std::string rarity;
        bool sounds;
    };
    // Kind and variant pick the frame: 0 and 0 give 7, 1 and 1 give 19. Kind and id pick the
    // prize: kind 0 with id 2 gives 16 * 2 + 5 = 37. The unknown kind 5 gives -1 for both and the
    // name "name", while the unknown id 9999 still gets a computed motion but an empty name.
    const Case cases[] = {
        {{0, 0, 2, false, false}, 7, 37, "リス", "使用魔法:パワー", "a", true},
        {{1, 1, 2, true, true}, 19, 24, "ミカンの木", "", "a", false},
        {{5, 0, 0, true, false}, -1, -1, "name", "", "a", true},
        {{0, 0, 9999, false, false}, 7, 16 * 9999 + 5, "", "使用魔法:ファイア", "a", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearSounds();
        // The count before the popup exists is the baseline; it must be reached again once the
        // popup has gone, or sprites stay registered after their owner.
        const int registered = AnimeManager::getInstance()->getSpriteCount();
        auto* popup = engine::createAutoreleased<BingoCompleteGetLayer>();
        popup->setData(c.reward, nullptr, [](BingoCompleteGetLayer* shown) { shown->setIsActive(false); });
        popup->setIsActive(true);
        scene->addChildUi(popup, BingoEventScene::kPopupZ);
        EXPECT_EQ(BingoCompleteGetLayer::frameMotion(c.reward.kind, c.reward.variant), c.frameMotion);
        // The index is compared only where the sprite really has that animation, so the -1 of an
        // unknown kind is left out.
        if (c.frameMotion >= 0 && c.frameMotion < popup->getFrameSprite()->getAnimeCount()) {
            EXPECT_EQ(popup->getFrameSprite()->getAnimeIndex(), c.frameMotion);
        }
        EXPECT_EQ(popup->getPrizeSprite() != nullptr, c.prizeMotion >= 0);
        EXPECT_EQ(BingoCompleteGetLayer::prizeMotion(c.reward.kind, c.reward.id), c.prizeMotion);
        EXPECT_EQ(popup->getNewMark() != nullptr, c.reward.isNew);
        EXPECT_EQ(textOf(popup->getFrame(), PartText, 0), c.name);
        EXPECT_EQ(textOf(popup->getFrame(), PartText, 1), c.magic);
        EXPECT_EQ(textOf(popup->getFrame(), PartBMFont, 0), c.rarity);
        EXPECT_EQ(playCount(31) == 1 && playCount(32) == 1, c.sounds);
        if (c.reward.fast) {
            // No frame has been stepped since the popup was added, so a fast popup must stand at
            // step 3 from the start.
            EXPECT_EQ(popup->getFrame()->getAnimeStep(BingoCompleteGetLayer::kFrameRow), 3.0f);
        }
        ASSERT_TRUE(waitUntil([popup] { return popup->getOpacity() == 255; }));
        tapButton(popup->getCloseButton());
        ASSERT_TRUE(waitUntil([this] { return driver().findFirst<BingoCompleteGetLayer>() == nullptr; }));
        driver().step(2);
        EXPECT_EQ(AnimeManager::getInstance()->getSpriteCount(), registered) << "every sprite given back";
    }
    // The index 2 gives three letters, and a negative index falls back to a single one.
    EXPECT_EQ(BingoCompleteGetLayer::rarityText(2), "aaa");
    EXPECT_EQ(BingoCompleteGetLayer::rarityText(-3), "a");
}

TEST_F(BingoLinesTest, TheResetIsAskedSentAndReportedOnlyOnceTheServerHasAnswered) {
    setPanels(0, {{1, 2}, {6, 2}, {11, 2}});
    BingoEventScene* scene = openSettled();
    ASSERT_NE(scene, nullptr);
    // No lines and no rewards, only the completed flag: this brings up the reset button without
    // playing a sequence. The three panels stamped above are what the reset must later clear.
    scene->presentLines({}, {}, true);
    ASSERT_TRUE(shown(scene->getResetButton()));
    server_->clearRequests();

    // "いいえ" closes the question and sends nothing.
    tapButton(scene->getResetButton());
    DialogLayer* check = awaitDialog("リセット確認");
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(textOf(check->getFrame(), PartText, 1), "リセットするとビンゴが最初からになります");
    EXPECT_EQ(textOf(check->getFrame(), PartText, 2), "このビンゴカードをリセットしますか？");
    ASSERT_EQ(check->getButtons().size(), 2u);
    EXPECT_EQ(textOf(check->getButtons()[0], PartText, 0), "いいえ");
    tapButton(check->getButtons()[0]);
    // Waits until no dialog is left at all, closing ones included, so the next question found is a
    // new one.
    ASSERT_TRUE(waitUntil([this] { return driver().findAllByType("DialogLayer").empty(); }));
    EXPECT_EQ(countOf("ResetBingo"), 0);

    // "はい": the command goes; the end dialog waits for its answer, then the card is drawn from it.
    fault("ResetBingo:delay=400,times=1");
    tapButton(scene->getResetButton());
    check = awaitDialog("リセット確認");
    ASSERT_NE(check, nullptr);
    tapButton(check->getButtons()[1]);
    // The answer is held back by the delay, so these two frames fall between sending and
    // answering: the loading sign is up and no success is reported yet.
    driver().step(2);
    EXPECT_EQ(dialogTitled("リセット完了"), nullptr) << "not before the answer";
    EXPECT_TRUE(shown(scene->getLoadingPlainUi()));
    DialogLayer* done = awaitDialog("リセット完了");
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(textOf(done->getFrame(), PartText, 1), "ビンゴカードをリセットしました。");
    const auto resets = requestsOf("ResetBingo");
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(engine::valueOf(resets[0].second, "event_id").asInt(), 1);
    EXPECT_EQ(engine::valueOf(resets[0].second, "lv").asInt(), 0);
    // All 25 panels are cleared on the server, and the scene's own states must agree with them.
    EXPECT_EQ(serverPanels(0), std::vector<int>(25, 0));
    EXPECT_EQ(scene->getStampStates(), std::vector<int>(25, BingoEventScene::kNotCleared))
        << "drawn from the reply";
    EXPECT_FALSE(shown(scene->getResetButton()));
    EXPECT_FALSE(shown(scene->getLoadingPlainUi()));
    tapButton(done->getButtons()[0]);
    ASSERT_TRUE(waitUntil([this] { return driver().findAllByType("DialogLayer").empty(); }));
}

TEST_F(BingoLinesTest, ARefusedResetReportsNoSuccessAndKeepsTheCard) {
    setPanels(1, {{3, 2}});
    BingoEventScene* scene = openSettled();
    ASSERT_NE(scene, nullptr);
    // Moves on to the second card, so the request must carry lv 1 and the stamped panel checked
    // below belongs to the card on show.
    tap(button(scene->getNextArrow()));
    ASSERT_TRUE(settle(scene));
    scene->presentLines({}, {}, true);
    fault("ResetBingo:result=35,api=2,times=1");
    tapButton(scene->getResetButton());
    DialogLayer* check = awaitDialog("リセット確認");
    ASSERT_NE(check, nullptr);
    tapButton(check->getButtons()[1]);
    // The loading sign going away marks the end of the exchange; the settle frames after it give a
    // success dialog time to appear, so that its absence means something.
    ASSERT_TRUE(waitUntil([scene] { return !shown(scene->getLoadingPlainUi()); }));
    driver().step(kSettleFrames);
    EXPECT_EQ(dialogTitled("リセット完了"), nullptr);
    const auto resets = requestsOf("ResetBingo");
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(engine::valueOf(resets[0].second, "lv").asInt(), 1);
    EXPECT_EQ(serverPanels(1)[3], 2);
    // The refusal must leave both sides alone: the server's panel 3 keeps its value 2, and the
    // scene still draws it as stamped.
    EXPECT_EQ(scene->getStampStates()[3], BingoEventScene::kStamped);
}

}  // namespace
}  // namespace bingotest

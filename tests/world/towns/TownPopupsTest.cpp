// The popups the world map opens for the towns, through the driver against the loopback server: the
// overflow trade popup, the town clear popup and the town jump popup.
#include "Util/CustomMenu.h"
#include "ui/DialogLayer.h"
#include "world/CommandLayer.h"
#include "world/TownClearLayer.h"
#include "world/TradePopUpLayer.h"
#include "world/support/TownTestSupport.h"
#include "world/town/TownJumpLayer.h"

namespace worldtest {
namespace {

// Seeds a player state, opens the world map and then works the popup that the map raises by itself
// or through its guardian menu; the last test hangs the jump popup on a plain scene instead. What
// the map reads while opening, the server account or the overflow lists in the player record, has
// to be in place before enterWorld(), which fetches the account's world and empties the request
// log. A few frames later the popup can be looked up, and settle() lets its animation finish
// before buttons are tapped. Block numbers run seven to a town with the centre at 3, so towns 1, 2
// and 3 stand at 3, 10 and 17.
class TownPopupsTest : public TownTest {
protected:
    template <class T>
    T* popup() {
        // Searches only below the scene's UI layer and gives nullptr once the popup is gone, which
        // the tests use to prove a close. The jump popup is looked up from the whole scene
        // instead.
        return driver().findFirst<T>(current()->getUiLayer());
    }
    // The tap target of the tower standing at the centre block `block`.
    static engine::MenuItem* towerTarget(int block) {
        // The remainder folds a world block onto one of seven anchors: 3, 10 and 17 all give 3, so
        // the centre block of each town leads to the same anchor.
        engine::Node* anchor = PartsManager::getInstance()->getGround()->getPartAnchor(block % 7, 11);
        // The tap target is the first entry of the first menu on the anchor that has entries;
        // other children of the anchor are passed over.
        for (engine::Node* child : anchor->getChildren())
            if (dynamic_cast<CustomMenu*>(child) && !child->getChildren().empty())
                return dynamic_cast<engine::MenuItem*>(child->getChildren().front());
        return nullptr;
    }
    // Plants that did not fit (get 2), one per id, and one that did (get 1), which is not listed.
    static void overflowPlants(const std::vector<int>& ids) {
        // Writes to the local player record, not to the server account, and replaces the whole
        // list. It must run before the map opens, since the map empties the list after the popup
        // has read it.
        Player* player = PlayerManager::getInstance()->player;
        player->isOverFlowPlant = true;
        VariantList rows;
        for (int id : ids) rows.emplace_back(VariantMap{{"type", id}, {"get", 2}});
        // This extra row proves the filter: with seven ids the list holds eight rows, yet the
        // popup must show seven cells.
        rows.emplace_back(VariantMap{{"type", 20}, {"get", 1}});
        player->playerParam.overFlowPlants = rows;
    }
    // Starts at the parent, so a button that is a screen itself yields the row around it and not
    // itself. itemOf() differs in that it tests the given node first.
    static BaseUI* ownerScreen(engine::Node* node) {
        for (engine::Node* up = node->getParent(); up; up = up->getParent())
            if (auto* ui = dynamic_cast<BaseUI*>(up)) return ui;
        return nullptr;
    }
    // Changes the account on the server, so it takes effect only through a later fetchWorld() or
    // enterWorld().
    void atTown(int town) {
        account([town](loopback::Account& a) {
            a.clearStage = town;
            a.clearFloor = 4;
            a.lastPlayStage = town;
        });
    }
};

TEST_F(TownPopupsTest, TheTradeListLaysThePlantsFiveToARowAndMarksTheTappedOne) {
    const struct {
        int plants;
        std::vector<size_t> rowSizes;  // filled cells per row
    } cases[] = {{7, {5, 2}}, {5, {5}}, {3, {3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plants);
        // The ids have to run from 1 without gaps, because the icon check below takes cell i to
        // show plant i + 1.
        std::vector<int> ids;
        for (int n = 1; n <= c.plants; ++n) ids.push_back(n);
        overflowPlants(ids);
        // The previous pass ended on the world map, so moving to another scene first makes each
        // pass enter the map afresh and raise a new popup.
        changeScene(19, 0);
        enterWorld();
        driver().step(2);
        TradePopUpLayer* trade = popup<TradePopUpLayer>();
        ASSERT_NE(trade, nullptr);
        EXPECT_EQ(trade->mode, 0);
        EXPECT_TRUE(PlayerManager::getInstance()->player->playerParam.overFlowPlants.empty())
            << "the world map clears the list once the popup has read it";
        const std::vector<BaseUI*>& cells = trade->getItemScreens();
        ASSERT_EQ(cells.size(), static_cast<size_t>(c.plants)) << "only the plants that did not fit";
        std::vector<size_t> filled;
        for (size_t i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(itemOf(cells[i])->getTag(), static_cast<int>(i));
            EXPECT_EQ(imageOf(cells[i], 0),
                      PlantManager::getInstance()->getIconName(static_cast<int>(i) + 1));
            engine::Node* row = itemOf(cells[i])->getParent();
            // Cells 0 and 5 begin a row. Seven plants therefore count up to {5, 2}, while the
            // second row still has five children, two of them filled.
            if (i % 5 == 0) {
                filled.push_back(0);
                EXPECT_EQ(row->getChildrenCount(), 5u) << "a row always has five slots";
            }
            ++filled.back();
        }
        EXPECT_EQ(filled, c.rowSizes);
        EXPECT_EQ(textOf(trade->getFirstButton(), PartText, 0), "全部いらない");
        EXPECT_EQ(textOf(trade->getDecideButton(), PartText, 0), "決定");
        EXPECT_TRUE(shown(trade->getDecideButton(), PartImage, 0));
        settle();

        // The middle columns: the outer ones reach past the window's list holder.
        for (int pick : {2, 1}) {
            // The second pick checks that the mark moves: after 2 and then 1, cell 2 must have
            // lost it again. Images 2 and 5 of a cell are opposites, with exactly one of them
            // shown.
            reach(itemOf(cells[static_cast<size_t>(pick)]));
            tap(itemOf(cells[static_cast<size_t>(pick)]));
            EXPECT_EQ(trade->getSelectedItem(), pick);
            for (size_t i = 0; i < cells.size(); ++i) {
                const bool picked = static_cast<int>(i) == pick;
                EXPECT_EQ(shown(cells[i], PartImage, 2), picked) << i;
                EXPECT_EQ(shown(cells[i], PartImage, 5), !picked) << i;
            }
        }
        EXPECT_FALSE(shown(trade->getDecideButton(), PartImage, 0)) << "hidden from the first pick on";
        trade->removeFromParent();
    }
}

TEST_F(TownPopupsTest, TheTradeDecideOpensTheTownDetailOfTheTownThePopupStandsOver) {
    overflowPlants({1, 2});
    atTown(2);
    record().townDetailIndex = 5;  // left over from an earlier screen
    record().townDetailTab = 1;
    WorldMapScene* map = enterWorld();
    // Block 10 is 7 + 3, the centre of town 2, which the detail screen is expected to follow.
    ASSERT_EQ(map->getCurrentBlock(), 10);
    driver().step(2);
    TradePopUpLayer* trade = popup<TradePopUpLayer>();
    ASSERT_NE(trade, nullptr);
    settle();
    // No plant has been picked, so the town comes from the map's position and not from a
    // selection.
    tapButton(trade->getDecideButton());
    driver().step(3);
    EXPECT_EQ(currentId(), 31);
    // The index counts from zero, so town 2 is 1; both stale values, 5 and 1, must have been
    // overwritten.
    EXPECT_EQ(record().townDetailIndex, 1) << "town 2, where the world map stands";
    EXPECT_EQ(record().townDetailTab, 0) << "the plant page";
}

TEST_F(TownPopupsTest, GivingUpAllPlantsAsksFirstAndTheTowerBehindTakesNoTapWhileThePopupIsUp) {
    overflowPlants({3});
    WorldMapScene* map = enterWorld();
    driver().step(2);
    TradePopUpLayer* trade = popup<TradePopUpLayer>();
    ASSERT_NE(trade, nullptr);
    settle();
    engine::MenuItem* tower = towerTarget(3);
    ASSERT_NE(tower, nullptr);
    // Tapped by screen position because the popup lies over the tower. The same tower must react
    // at the end, which shows that the popup was what stopped this tap.
    driver().tap(engine::testing::Driver::centreOf(tower));
    EXPECT_FALSE(map->getIsCommandOpen()) << "the popup swallows the tap";

    tapButton(trade->getFirstButton());
    DialogLayer* dialog = trade->getConfirmation();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(textOf(dialog->getFrame(), PartText, 0), "確認");
    EXPECT_EQ(textOf(dialog->getFrame(), PartText, 1), "本当にすべていりませんか？");
    settle();
    tapButton(dialog->getButtons()[0]);  // いいえ
    settle();
    EXPECT_EQ(trade->getConfirmation(), nullptr);
    ASSERT_EQ(popup<TradePopUpLayer>(), trade) << "no closes only the question";

    tapButton(trade->getFirstButton());
    dialog = trade->getConfirmation();
    ASSERT_NE(dialog, nullptr);
    settle();
    // Drops the sounds of the earlier taps, so that the count of two belongs to this one answer.
    clearSounds();
    tapButton(dialog->getButtons()[1]);  // はい
    EXPECT_EQ(playCount(ModalLayer::kCloseSound), 2) << "the dialog and the popup close";
    settle();
    EXPECT_EQ(popup<TradePopUpLayer>(), nullptr);
    tap(tower);
    EXPECT_TRUE(map->getIsCommandOpen()) << "with the popup gone the same spot reaches the tower";
}

TEST_F(TownPopupsTest, TheAnimalTradeShowsOnlyTheAnimalPartAndCloses) {
    Player* player = PlayerManager::getInstance()->player;
    player->isOverFlowAnimal = true;
    // Only the animal flag and list are filled, which puts the popup in mode 1. That mode has no
    // cells and its decide button is null, so callers must not use the button without checking;
    // the first button closes the popup instead of asking.
    player->playerParam.overFlowAnimals = {VariantMap{{"type", 2}, {"get", 2}}};
    enterWorld();
    driver().step(2);
    TradePopUpLayer* trade = popup<TradePopUpLayer>();
    ASSERT_NE(trade, nullptr);
    EXPECT_EQ(trade->mode, 1);
    EXPECT_FALSE(shown(trade->getFrame(), PartNode, 0));
    EXPECT_TRUE(shown(trade->getFrame(), PartNode, 4));
    EXPECT_TRUE(trade->getItemScreens().empty());
    EXPECT_EQ(trade->getDecideButton(), nullptr);
    EXPECT_EQ(textOf(trade->getFirstButton(), PartText, 0), "とじる");
    settle();
    tapButton(trade->getFirstButton());
    settle();
    EXPECT_EQ(popup<TradePopUpLayer>(), nullptr);
}

TEST_F(TownPopupsTest, TheTownClearPopupShowsTheLimitsAndClosesOnceAfterItsAnimation) {
    StageManager::getInstance()->stageClearFlags[1] = true;
    atTown(1);
    account([](loopback::Account& a) { a.friendMax = 35; });
    WorldMapScene* map = enterWorld();
    // The old limit is set after the fetch and before the popup opens. The popup pairs it with the
    // account's 35, giving the labels 30 and 35.
    record().lastFriendMax = 30;
    // The popup is looked for only after the tower building has returned to step 0.
    ASSERT_TRUE(waitUntil([map] { return map->getTowerBuildingStep() == 0; }));
    driver().step(2);
    TownClearLayer* clear = popup<TownClearLayer>();
    ASSERT_NE(clear, nullptr);
    ASSERT_TRUE(waitIdle());
    // The request log was emptied at the end of the fetch, so this counts what the map sent since
    // then.
    EXPECT_EQ(count("SetTownClear"), 1);
    BaseUI* frame = clear->getFrame();
    StageManager* stages = StageManager::getInstance();
    EXPECT_EQ(textOf(frame, PartText, 0), stages->getZoneName(1) + "クリア！");
    EXPECT_EQ(textOf(frame, PartText, 1), stages->getTownName(1) + "が完成したよ!");
    EXPECT_EQ(textOf(frame, PartText, 2), "フレンド上限があがったよ！");
    EXPECT_EQ(labelOf(frame, 0), "30");
    EXPECT_EQ(labelOf(frame, 1), "35");
    EXPECT_EQ(imageOf(frame, 0), icon(TownClearLayer::kFriendIcon));
    EXPECT_EQ(textOf(clear->getNavigator(), PartText, 1), "違う地区にいけるようになった");
    EXPECT_EQ(textOf(clear->getCloseButton(), PartText, 0), "とじる");
    settle();

    int exits = 0;
    // Setting a callback replaces the one already stored, so the wrapper keeps it and calls it
    // after its own checks. Without that call the map would not hear of the close, and its popup
    // queue could not move on.
    ModalLayer::Callback chained = clear->exitCallback;
    clear->setExitCallback([&exits, chained, clear](engine::Ref* sender) {
        EXPECT_EQ(sender, clear);
        EXPECT_NE(clear->getParent(), nullptr) << "still in place when the callback runs";
        ++exits;
        chained(sender);
    });
    engine::MenuItem* tower = towerTarget(3);
    ASSERT_NE(tower, nullptr);
    driver().tap(engine::testing::Driver::centreOf(tower));
    EXPECT_FALSE(map->getIsCommandOpen()) << "the popup swallows the tap";

    // A press that leaves the button before release must play the cancel animation and leave both
    // the popup and the exit count untouched.
    slideOff(button(clear->getCloseButton()));
    EXPECT_EQ(animeOf(clear->getCloseButton(), 0), 2);
    settle(30);
    EXPECT_EQ(popup<TownClearLayer>(), clear) << "a cancelled press closes nothing";
    EXPECT_EQ(exits, 0);

    clearSounds();
    tapButton(clear->getCloseButton());
    EXPECT_EQ(effectsPlayed(), (std::vector<int>{TownClearLayer::kButtonSound, ModalLayer::kCloseSound}));
    EXPECT_EQ(exits, 0) << "not before the closing animation has run";
    settle();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(popup<TownClearLayer>(), nullptr);
    EXPECT_NE(map->getCurrentPopupSlot(), 3) << "the queue moved on";
    // More frames after the close show that the callback does not run a second time.
    settle();
    EXPECT_EQ(exits, 1);
}

TEST_F(TownPopupsTest, TheJumpPopupListsTheOpenTownsAndJumpsToTheChosenOne) {
    const int floors3 = StageManager::getInstance()->getFloorNum(3);
    account([floors3](loopback::Account& a) {
        a.clearStage = 3;
        a.clearFloor = floors3 - 1;  // four towns open
        a.lastPlayStage = 1;
    });
    WorldMapScene* map = enterWorld();
    driver().step(2);
    // Towns 1 and 2 done, town 3 in progress, town 4 not started.
    for (int town : {1, 2}) record().stageClearFloor[static_cast<size_t>(town)] = 10;
    // The progress is written once the map is up but before the jump popup is opened, so its rows
    // are built from these values. The list is indexed by town number, not from zero.
    record().stageClearFloor[3] = 1;
    record().stageClearFloor[4] = 0;
    map->onTouchGuardian(nullptr);
    CommandLayer* command = map->getCommandLayer();
    ASSERT_NE(command, nullptr);
    settle(30);
    tapButton(command->getButtons()[0]);  // 大ジャンプ
    driver().step(2);
    TownJumpLayer* jump = driver().findFirst<TownJumpLayer>(current());
    ASSERT_NE(jump, nullptr);
    ASSERT_EQ(jump->getRowButtons().size(), static_cast<size_t>(record().openTownCount));
    const std::vector<std::string> names = StringManager::getInstance()->getListButton(3);
    ASSERT_FALSE(names.empty());
    StageManager* stages = StageManager::getInstance();
    // A finished town shows its town name and icon 47 + 2 × town, so 49 and 51. Town 3, in
    // progress, shows its zone name and 48 + 6 = 54; town 4, not started, shows its zone name and
    // plain 48.
    const struct {
        int town;
        std::string title;
        int icon;
    } rows[] = {{1, stages->getTownName(1), 47 + 2},
                {2, stages->getTownName(2), 47 + 4},
                {3, stages->getZoneName(3), 48 + 6},
                {4, stages->getZoneName(4), 48}};
    ASSERT_GE(jump->getRowButtons().size(), 4u);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.town);
        BaseUI* button = jump->getRowButtons()[static_cast<size_t>(r.town - 1)];
        // The title and icon belong to the row screen around the button, while the caption is on
        // the button itself.
        BaseUI* row = ownerScreen(button);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(textOf(row, PartText, 0), r.title);
        EXPECT_EQ(imageOf(row, 1), icon(r.icon));
        EXPECT_FALSE(shown(row, PartText, 1));
        EXPECT_EQ(textOf(button, PartText, 0), names[0]);
    }
    settle(60);
    reach(button(jump->getRowButtons()[2]));
    // Rows count from zero, so row 2 is town 3 and the landing block is 2 × 7 + 3 = 17.
    tapButton(jump->getRowButtons()[2]);
    EXPECT_EQ(jump->getChosenTown(), 2);
    EXPECT_NE(map->getRideState(), WorldMapScene::kOnFoot) << "the guardian takes the avatar along";
    ASSERT_TRUE(waitUntil([map] { return map->getRideState() == WorldMapScene::kOnFoot; }));
    EXPECT_EQ(map->getCurrentBlock(), 17) << "landed at town 3";
    EXPECT_EQ(driver().findFirst<TownJumpLayer>(current()), nullptr) << "the popup closed itself";
}

TEST_F(TownPopupsTest, AJumpToATownTheWorldHasNoBlocksForIsRefused) {
    WorldMapScene* map = enterWorld();
    driver().step(2);
    map->showJump();
    driver().step(2);
    TownJumpLayer* jump = driver().findFirst<TownJumpLayer>(current());
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->getRowButtons().size(), 1u) << "a new player has one town";
    const int block = map->getCurrentBlock();
    // These are zero-based choices, and with one open town only 0 has a row. They cover a negative
    // index, the first one past the end and two far beyond it, and go straight to the callback
    // because no row could be tapped for them.
    for (int town : {-1, 1, 13, 40}) {
        SCOPED_TRACE(town);
        jump->jumpCallback(town);
        EXPECT_NE(map->getRideState(), WorldMapScene::kJumping);
        EXPECT_EQ(map->getCurrentBlock(), block);
    }
    EXPECT_NE(driver().findFirst<TownJumpLayer>(current()), nullptr) << "a refused choice keeps the popup";
}

TEST_F(TownPopupsTest, AJumpRowTappedBeforeACallbackIsStoredOnlyAnimates) {
    // Without a world map nobody hands the popup a callback, so the first tap meets an unset one
    // and must only play the button animation.
    changeScene(19, 0);
    TownJumpLayer* jump = engine::createAutoreleased<TownJumpLayer>();
    current()->addChild(jump);
    driver().step(60);
    ASSERT_EQ(jump->getRowButtons().size(), 1u);
    tapButton(jump->getRowButtons()[0]);
    EXPECT_EQ(animeOf(jump->getRowButtons()[0], 0), 3);
    EXPECT_EQ(jump->getChosenTown(), 0);
    // Starts at -1 because 0 is a real choice; only a callback that ran can turn it into 0.
    int chosen = -1;
    jump->setCallback([&chosen](int town) { chosen = town; });
    tapButton(jump->getRowButtons()[0]);
    EXPECT_EQ(chosen, 0);
}

}  // namespace
}  // namespace worldtest

// The world map's town and guardian commands and its icon bar.
#include <string>

#include "Util/CustomMenu.h"
#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "data/ItemManager.h"
#include "data/PlayerManager.h"
#include "data/StageManager.h"
#include "dungeon/screens/DungeonSettingLayer.h"
#include "dungeon/screens/StageDetailScene.h"
#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "net/ServerApiCalls.h"
#include "startup/FirstActionLayer.h"
#include "startup/platform/SessionAdMob.h"
#include "startup/platform/SessionUnityAds.h"
#include "ui/BaseUI.h"
#include "ui/UI_Part.h"
#include "world/CommandLayer.h"
#include "world/WorldMapScene.h"
#include "world/parts/PartsManager.h"
#include "world/parts/WorldGuardianManager.h"
#include "world/town/TownJumpLayer.h"

using engine::valueOf;

namespace {

// A tap pressed harder than this also opens the screen behind the command: the town's detail or
// the jump list.
constexpr float kFirmPress = 3.0f;
constexpr int kTownDetailScene = 31;
// The headline info row of the floor list.
constexpr int kStageDetailInfoRow = 1;
constexpr int kPresentScene = 29;
constexpr int kWorldLoadScene = 24;
constexpr int kBingoScene = 36;
constexpr int kBingoStage = 14;
constexpr int kGuardianTitleRow = 36;
constexpr int kJumpTitleRow = 29;
constexpr int kBlocksPerTown = 7;
constexpr int kIconButtons = 3;
// Buttons 0 to 2 carry the icons; the bingo button follows them and is set apart, as it has no
// entry in the icon lists.
constexpr int kBingoButton = 3;
constexpr int kBingoRow = 8;
constexpr const char* kInterstitial = "gameover";

Player::PlayerParam* record() {
    Player* player = PlayerManager::getInstance()->player;
    return player ? &player->playerParam : nullptr;
}

// Gives 0 without a player record, which reads as an early tutorial step and keeps the icon bar
// away outside a visit.
int userInt(const char* key) {
    Player::PlayerParam* p = record();
    return p ? valueOf(p->user_info, key).asInt() : 0;
}

float forceOf(engine::Ref* sender) {
    // A sender that is null or no menu item has force 0 and so never counts as a firm press.
    auto* item = dynamic_cast<engine::MenuItem*>(sender);
    return item ? item->getForce() : 0.0f;
}

void openTownDetail(int town) {
    if (Player::PlayerParam* p = record()) {
        // Towns count from 1, the detail index from 0: town 3 becomes index 2. It is written
        // before the scene change so that the next scene finds it in the record.
        p->townDetailIndex = town - 1;
        p->townDetailTab = 0;
    }
    SceneManager::getInstance()->changeScene(kTownDetailScene, 3);
}

}  // namespace

void WorldMapScene::addCommand(CommandLayer* command) {
    commandLayer = command;
    std::shared_ptr<bool> alive = alive_;
    // Each close frees the way for the next command. The pointer is cleared only if it still names
    // this layer, so a late close cannot wipe out a newer command.
    command->closeCallback = [this, alive, command] {
        if (!*alive) return;
        isCommandOpen = false;
        if (commandLayer == command) commandLayer = nullptr;
    };
    addChild(command);
}

void WorldMapScene::onTouchTower(engine::Ref* tower) {
    // Taps count only on foot or while riding; during a walk, a jump or the tower show they would
    // change the selected stage under the running sequence.
    if (rideState != kOnFoot && rideState != kRiding) return;
    auto* node = dynamic_cast<engine::Node*>(tower);
    if (node == nullptr) return;
    // The tower's tag is its town number. It has to be stored before showTownCommand, which takes
    // the town from there.
    StageManager::getInstance()->selectStage = node->getTag();
    showTownCommand();
    if (forceOf(tower) > kFirmPress) openTownDetail(StageManager::getInstance()->selectStage);
}

void WorldMapScene::onTouchGuardian(engine::Ref* item) {
    if (rideState != kOnFoot && rideState != kRiding) return;
    showGuardianCommand();
    if (forceOf(item) > kFirmPress) showJump();
}

void WorldMapScene::showTownCommand() {
    // One command at a time, none while the world scrolls, and none in a friend's world.
    if (isCommandOpen || moveState != kStill || visitMode) return;
    isCommandOpen = true;
    // The number is captured by value, so the town detail button keeps to this town. The dungeon
    // button reads selectStage again when it is pressed.
    const int town = StageManager::getInstance()->selectStage;
    CommandLayer* command = engine::createAutoreleased<CommandLayer>();
    command->createHeadLine(townTitle(town), 0, 0, 1);
    command->setInfo3({"ダンジョンに潜る", "タウン情報", "閉じる"},
                      {[this] { showStageDetail(); }, [town] { openTownDetail(town); },
                       [command] { command->closeCommand(); }});
    addCommand(command);
}

void WorldMapScene::showGuardianCommand() {
    if (isCommandOpen || moveState != kStill || isGuardianBusy() || rideState == kJumping) return;
    isCommandOpen = true;
    CommandLayer* command = engine::createAutoreleased<CommandLayer>();
    command->createHeadLine(kGuardianTitleRow, 0, 1);
    // Stored once, so the button's label and what it does cannot drift apart, even if the ride
    // state changes while the command is open.
    const bool riding = rideState != kOnFoot;
    command->setInfo3({"大ジャンプ", riding ? "巨人から降りる" : "巨人に乗る", "閉じる"},
                      {[this] { showJump(); },
                       [this, riding, command] {
                           // The ride call comes first and may refuse if the guardian has become
                           // busy; the command closes either way.
                           riding ? getOffGuardian() : getOnGuardian();
                           command->closeCommand();
                       },
                       [command] { command->closeCommand(); }});
    addCommand(command);
}

void WorldMapScene::showStageDetail() {
    // The floor list stands over the town command, which stays alive but hidden for the way back.
    if (stageDetailLayer) return;
    // The list is made before the command is hidden, so if that fails the player still has the
    // command in front of them.
    StageDetailScene* list = engine::createAutoreleased<StageDetailScene>();
    if (!list) return;
    if (commandLayer) commandLayer->setVisible(false);
    StageManager* stages = StageManager::getInstance();
    list->createHeadLine(stages->getDungeonName(stages->selectStage), kStageDetailInfoRow, 0, 1);
    list->showStage(true);
    std::shared_ptr<bool> alive = alive_;
    list->headLineBackCallback = [this, alive] {
        if (!*alive) return;
        // Back shows the waiting command again and removes only the dig layers. Home, below,
        // closes the command with them.
        if (commandLayer) commandLayer->setVisible(true);
        closeDigLayers(false);
    };
    list->headLineHomeCallback = [this, alive] {
        if (*alive) closeDigLayers(true);
    };
    list->onFloorSelected = [this, alive](engine::Ref*) {
        if (!*alive || !stageDetailLayer) return;
        // The list is hidden, not removed, so that the setting screen's back button can return to
        // it.
        stageDetailLayer->setVisible(false);
        showDungeonSetting();
    };
    stageDetailLayer = list;
    addChild(list);
}

void WorldMapScene::showDungeonSetting() {
    if (dungeonSettingLayer) return;
    DungeonSettingLayer* setting = engine::createAutoreleased<DungeonSettingLayer>();
    if (!setting) return;
    std::shared_ptr<bool> alive = alive_;
    setting->headLineBackCallback = [this, alive] {
        if (!*alive) return;
        // Back goes one level up: the floor list reappears, then the setting screen is taken off
        // the scene. The pointer is reset last, since that may free the layer.
        if (stageDetailLayer) stageDetailLayer->setVisible(true);
        if (dungeonSettingLayer) dungeonSettingLayer->removeFromParentAndCleanup(true);
        dungeonSettingLayer.reset();
    };
    setting->headLineHomeCallback = [this, alive] {
        if (*alive) closeDigLayers(true);
    };
    dungeonSettingLayer = setting;
    addChild(setting);
}

void WorldMapScene::closeDigLayers(bool withCommand) {
    // Held while they go: the callback running now may belong to one of them.
    engine::RefPtr<DungeonSettingLayer> setting = std::move(dungeonSettingLayer);
    // Both members are emptied before any layer is removed, so a call that comes in during the
    // removal finds nothing left to close.
    engine::RefPtr<StageDetailScene> list = std::move(stageDetailLayer);
    if (setting) setting->removeFromParentAndCleanup(true);
    if (list) list->removeFromParentAndCleanup(true);
    if (withCommand && commandLayer) commandLayer->closeCommand();
}

void WorldMapScene::showJump() {
    TownJumpLayer* jump = engine::createAutoreleased<TownJumpLayer>();
    jump->createHeadLine(kJumpTitleRow, 0, 1);
    std::shared_ptr<bool> alive = alive_;
    jump->jumpCallback = [this, alive, jump](int townIndex) {
        // The popup holds this callback: keep it until the callback is done.
        engine::RefPtr<TownJumpLayer> keep(jump);
        if (!*alive) return;
        // The record may count more towns than the world has blocks for: only an open town is a target.
        PartsManager* parts = PartsManager::getInstance();
        // A town is open when all its seven blocks exist. With 21 blocks, index 2 needs 21 and
        // passes, index 3 needs 28 and fails; getTowerBlockNo then gets the number counted from 1.
        const bool open = townIndex >= 0 && (townIndex + 1) * kBlocksPerTown <= parts->_worldBlock;
        const int target = open ? parts->getTowerBlockNo(townIndex + 1) : -1;
        if (target < 0 || target >= parts->_worldBlock) {
            engine::log("-- showJump: town %d is not open, no jump --", townIndex + 1);
            // The popup stays open here, so another town can be picked.
            return;
        }
        // Set before the jump is asked for: when the avatar already rides, guardianJump starts
        // inside that call, and it reads the target when the ring is turned.
        jumpTargetBlock = target;
        // The bar is off only for a jump that started: its landing turns it on again. A guardian still
        // walking back refuses the jump, and the bar stays as it was.
        if (rideOfGuardianJump())
            setHeaderFooterEnabled(false);
        else
            engine::log("-- showJump: the guardian is busy, no jump --");
        jump->closePopUp();
        if (commandLayer) commandLayer->closeCommand();
    };
    addChild(jump);
}

// --- Icon bar ---------------------------------------------------------------------------------------------

void WorldMapScene::showWorldIcon() {
    // The way home is offered whenever a visit is on, tutorial or not.
    if (userInt("tutorial_step") < kIconBarTutorialStep && !visitMode) return;
    // Until this runs iconBar is null, and the two refresh methods return at once.
    iconBar = BaseUI::create();
    iconBar->setData(kIconBarScreen, 0);
    addChild(iconBar, kIconBarZ);
    refreshWorldIcon();
}

void WorldMapScene::refreshWorldIcon() {
    // The same limit as in showWorldIcon: step 11 is out, step 12 is in, and a visit always
    // passes.
    if (iconBar == nullptr || (userInt("tutorial_step") <= 11 && !visitMode)) return;
    // The three lists run side by side: entry n of each belongs to button n. They are rebuilt
    // together from nothing, so an icon that no longer applies leaves no badge or action behind.
    badgeCounts.clear();
    iconIds.clear();
    iconCallbacks.clear();
    iconBar->setIsNodeVisible({false, false, false});
    iconBar->setIsImageVisible({false, false, false, false, false, false});
    iconBar->setIsBMFontVisble({false, false, false, false, false, false});
    iconBar->setIsAnimeVisible(kBingoRow, false);
    for (int button = 0; button < kIconButtons; ++button) {
        iconBar->setTouchCallback(button, nullptr, nullptr, nullptr, 0.0f, -1);
        badgeCounts.push_back(0);
    }
    iconBar->setTouchCallback(kBingoButton, nullptr, nullptr, nullptr, 0.0f, -1);
    PlayerManager* players = PlayerManager::getInstance();
    if (visitMode) {
        // The visit ends in the player manager as soon as the home icon is offered, so the world
        // loaded next is the player's own. visitMode stays set for this scene.
        players->resetClearStage();
        players->visitUserId = 0;
        iconIds.push_back(kHomeIcon);
        iconCallbacks.push_back([] { SceneManager::getInstance()->changeScene(kWorldLoadScene, 0); });
    } else {
        // The present icon has to be first: its count goes into badge 0, both here and in
        // refleshWorld.
        iconIds.push_back(kPresentIcon);
        iconCallbacks.push_back([] { SceneManager::getInstance()->changeScene(kPresentScene, 3); });
        badgeCounts[0] = userInt("max_present_count");
        const bool allowed = players->checkAdMobCanWatch(ServerApiCalls::getInstance()->serverTime);
        // Unity Ads is asked first and the AdMob interstitial only when it has nothing to show, so
        // there is at most one advertisement icon and the list never exceeds three.
        if (allowed && SessionUnityAds::getInstance()->CanShow()) {
            iconIds.push_back(kAdIcon);
            iconCallbacks.push_back([this] {
                // Asked again at the tap, because an advertisement that was ready when the bar was
                // built may be gone by then.
                if (SessionUnityAds::getInstance()->CanShow())
                    showAdCheck();
                else
                    hideAdIcon();
            });
        } else if (allowed && SessionAdMob::getInstance()->isAvailable(kInterstitial)) {
            iconIds.push_back(kAdIcon);
            iconCallbacks.push_back([this] {
                if (SessionAdMob::getInstance()->isAvailable(kInterstitial))
                    SessionAdMob::getInstance()->show(kInterstitial);
                else
                    hideAdIcon();
            });
        } else {
            hideAdIcon();
        }
        // The harvest icon takes the next free place: button 2 beside an advertisement, button 1
        // without one.
        if (isHarvestReady) {
            iconIds.push_back(kHarvestIcon);
            iconCallbacks.push_back([this] { sendChatchHarvest(); });
        }
    }
    BaseUI* bar = iconBar;
    for (int button = 0; button < kIconButtons; ++button) {
        // Buttons 0, 1 and 2 animate rows 2, 3 and 4 of the bar.
        const int row = button + 2;
        // Tested at each touch, not when the bar is built, so the bar follows the header's lock
        // during a jump or the tower show. Without a header it counts as enabled.
        auto enabled = [this] { return !headerFooter || headerFooter->isButtonEnabled; };
        iconBar->setTouchCallback(
            button,
            [bar, row, enabled](engine::Ref*) {
                if (enabled()) bar->setAnime(row, 1, 1);
            },
            [bar, row, enabled](engine::Ref*) {
                if (enabled()) bar->setAnime(row, 2, 1);
            },
            [this, bar, row, enabled, button](engine::Ref*) {
                if (!enabled()) return;
                bar->setAnime(row, 3, 1);
                Kob_SoundManager::PlaySound(kButtonSound);
                // Three buttons get handlers, but there may be only one or two icons; a button
                // past the end does nothing.
                if (static_cast<size_t>(button) < iconCallbacks.size()) {
                    // A copy, because the action may lead to refreshWorldIcon, which clears the
                    // list and would destroy the function while it runs.
                    const Action action = iconCallbacks[static_cast<size_t>(button)];
                    if (action) action();
                }
            },
            0.0f, -1);
    }
    if (!visitMode && players->isBeingEvent(1)) {
        iconBar->setIsAnimeVisible(kBingoRow, true);
        iconBar->setTouchCallback(
            kBingoButton, [](engine::Ref*) {}, [](engine::Ref*) {},
            [this](engine::Ref*) {
                if (headerFooter && !headerFooter->isButtonEnabled) return;
                Kob_SoundManager::PlaySound(kButtonSound);
                // The stage is selected before the scene change, so the bingo scene starts with it
                // already in place.
                StageManager::getInstance()->selectStage = kBingoStage;
                SceneManager::getInstance()->changeScene(kBingoScene, 3);
            },
            0.0f, -1);
    }
    refreshWorldIconBatch();
}

void WorldMapScene::refreshWorldIconBatch() {
    if (iconBar == nullptr) return;
    // Shows only the places that have an icon and hides none; places left over stay hidden because
    // refreshWorldIcon switched them all off before.
    for (size_t n = 0; n < iconIds.size(); ++n) {
        const int i = static_cast<int>(n);
        iconBar->setIsNodeVisible(i, true);
        // Each place owns two images and two number texts. Icon 1 uses image 2 for its picture and
        // image 3 for the badge, with texts 2 and 3 showing the same number.
        iconBar->setIsImageVisible(2 * i, true);
        iconBar->setImageFile(2 * i, ItemManager::getInstance()->getIconFileNameActive(iconIds[n]));
        const int badge = n < badgeCounts.size() ? badgeCounts[n] : 0;
        // A count of 0 or less hides both texts and the badge image, so an old number cannot stay
        // on the bar.
        const bool shown = badge >= 1;
        if (shown) {
            iconBar->setBMFontText(2 * i, std::to_string(badge));
            iconBar->setBMFontText(2 * i + 1, std::to_string(badge));
        }
        iconBar->setIsBMFontVisble(2 * i, shown);
        iconBar->setIsBMFontVisble(2 * i + 1, shown);
        iconBar->setIsImageVisible(2 * i + 1, shown);
    }
}

// The world map's harvest (check polling, collection, result) and advertisement offer.
#include <string>

#include "Util/Kob_SoundManager.h"
#include "Util/StringManager.h"
#include "data/ItemManager.h"
#include "data/PlayerManager.h"
#include "engine/base/Log.h"
#include "net/ServerApiCalls.h"
#include "startup/platform/SessionAdMob.h"
#include "startup/platform/SessionUnityAds.h"
#include "ui/BaseUI.h"
#include "ui/DialogLayer.h"
#include "ui/PopUpLayer.h"
#include "world/WorldMapScene.h"

using engine::valueOf;

namespace {

// Delays handed to after(): callbackCheckHarvest first runs 1.5 after a check is sent and then
// repeats at 1.0. A reply without a harvest waits 5.0 before the next check, a request without a
// result 3.0.
constexpr float kFirstPoll = 1.5f;
constexpr float kPoll = 1.0f;
constexpr float kNoHarvestWait = 5.0f;
constexpr float kFailedWait = 3.0f;
constexpr float kAdPoll = 0.5f;
constexpr int kHarvestScreen = 50;
constexpr int kGoldEffectScreen = 123;
constexpr int kGoldSound = 59;
constexpr int kAdCheckRow = 51;
constexpr int kAdEndRow = 50;

// Points into the live player object, so callers fetch it again instead of keeping it across
// callbacks. Null while there is no player.
Player::PlayerParam* record() {
    Player* player = PlayerManager::getInstance()->player;
    return player ? &player->playerParam : nullptr;
}

// The server reports a waiting harvest in the check record; the user info may carry it as well.
bool harvestWaiting() {
    Player::PlayerParam* p = record();
    if (p == nullptr) return false;
    return valueOf(p->harvest_check_info, "is_harvest").asBool() ||
           valueOf(p->user_info, "is_harvest").asBool();
}

int coins() {
    Player::PlayerParam* p = record();
    return p ? valueOf(p->user_info, "coin").asInt() : 0;
}

// With no player this gives 0, as coins() does, so the gold figures worked out from both become 0.
int historyPrice() {
    Player* player = PlayerManager::getInstance()->player;
    return player ? player->getHarvestHistoryPrice() : 0;
}

}  // namespace

// Lowers the checking flag first, because checkSTBHarvest returns at once while it is up. With a
// harvest already waiting no request goes out and the gold figures are filled in from the player
// record.
void WorldMapScene::initHarvestCheck() {
    isHarvestChecking = false;
    isHarvestReady = harvestWaiting();
    if (!isHarvestReady) {
        checkSTBHarvest();
        return;
    }
    harvestGold = historyPrice();
    goldNow = coins();
    // The coin count is taken as already holding the harvest, so the earlier balance is worked
    // backwards: 1200 coins with a harvest of 200 gives 1000.
    goldBefore = goldNow - harvestGold;
}

// Starts one round of request and polling. The two flags turn away a second round while one is
// running or a harvest is still uncollected.
void WorldMapScene::checkSTBHarvest() {
    if (isHarvestChecking || isHarvestReady) return;
    isHarvestChecking = true;
    ServerApiCalls::getInstance()->serverApi_CheckHarvest();
    after(kFirstPoll, [this] { callbackCheckHarvest(); });
}

// Sorts the request into three cases: still working polls again, a result is merged and examined,
// and idle without a result leads to a later retry.
void WorldMapScene::callbackCheckHarvest() {
    ServerApiCalls* api = ServerApiCalls::getInstance();
    if (api->isWorking()) {
        after(kPoll, [this] { callbackCheckHarvest(); });
        return;
    }
    if (api->isResultReady) {
        // Must drop before the wait below, or the delayed checkSTBHarvest would stop at its own
        // guard and polling would end.
        isHarvestChecking = false;
        PlayerManager::getInstance()->serverDataUpdate();
        if (harvestWaiting()) {
            isHarvestReady = true;
            refreshWorldIcon();
            return;
        }
        after(kNoHarvestWait, [this] { checkSTBHarvest(); });
        return;
    }
    // The checking flag stays up through this wait, so other calls to checkSTBHarvest are turned
    // away until the retry lowers it.
    after(kFailedWait, [this] {
        isHarvestChecking = false;
        checkSTBHarvest();
    });
}

// Requests the harvest history and world 0 together, then leaves the loading display on until
// callbackGetGold has both merged into the player data.
void WorldMapScene::sendChatchHarvest() {
    ServerApiCalls* api = ServerApiCalls::getInstance();
    api->serverApi_GetHarvestHistory();
    // Emptied before the world request, so plants from the previous load are not left in the
    // record.
    if (Player::PlayerParam* p = record()) p->world_plant_info.clear();
    api->serverApi_GetUserWorld(0);
    after(kPoll, [this] { callbackGetGold(); });
    setIsLoading(true, 0);
}

void WorldMapScene::callbackGetGold() {
    ServerApiCalls* api = ServerApiCalls::getInstance();
    // Idle alone is not enough: the gold figures need a result to merge, so polling goes on until
    // both conditions hold.
    if (api->isWorking() || !api->isResultReady) {
        after(kPoll, [this] { callbackGetGold(); });
        return;
    }
    PlayerManager* players = PlayerManager::getInstance();
    // The merge comes before historyPrice() and coins(), since both read the player record and
    // would otherwise give the figures from before the harvest.
    players->serverDataUpdate();
    players->updateWorldMap();
    harvestGold = historyPrice();
    goldNow = coins();
    goldBefore = goldNow - harvestGold;
    api->serverApi_GetPlayerStatus();
    setIsLoading(false, 0);
    showHarvest();
}

// Shows two nodes that end separately: the result popup and the animated screen beneath it. The
// button closes the popup and moves the screen to its closing step, and the end of that animation
// removes the screen. It displays harvestGold, goldBefore and goldNow as they stand, so they must
// be set beforehand.
void WorldMapScene::showHarvest() {
    PopUpLayer* popup = engine::createAutoreleased<PopUpLayer>();
    harvestPopUp = popup;
    harvestScreen = BaseUI::create();
    harvestScreen->setData(kHarvestScreen, 0);
    BaseUI* screen = harvestScreen;
    // The callbacks hold their own share of this flag, so they can still read it after the scene
    // is gone and leave its members and the screen alone.
    std::shared_ptr<bool> alive = alive_;
    popup->setData(6, {"ゲット！", "ミルカTVの世界で", "ゴールドをゲットしました！", "", ""},
                   {145, 1, 0, -1, -1}, {harvestGold, 0, goldBefore, goldNow}, {0}, {"とじる"},
                   {[popup, screen, alive](engine::Ref*) {
                       popup->closePopUp();
                       if (*alive) screen->setAnimeStep(2, 1);
                   }});
    // Runs once the popup closes and rearms the harvest cycle. isHarvestReady has to fall before
    // checkSTBHarvest, whose guard would otherwise refuse the new round.
    popup->closeCallback = [this, alive](engine::Ref*) {
        if (!*alive) return;
        harvestPopUp = nullptr;
        showGoldEffect();
        isHarvestReady = false;
        if (Player::PlayerParam* p = record()) {
            // Both copies are cleared because harvestWaiting accepts either one; a flag left set
            // would report the collected harvest again.
            p->harvest_check_info["is_harvest"] = false;
            p->user_info["is_harvest"] = false;
        }
        refreshWorldIcon();
        checkSTBHarvest();
        updateWorldMap();
    };
    // Four colours for the four values passed above; the last, the new balance, stands out in
    // blue.
    popup->setValueColor({engine::Color3B(0, 0, 0), engine::Color3B(0, 0, 0), engine::Color3B(0, 0, 0),
                          engine::Color3B(10, 96, 223)});
    popup->setIsActive(true);
    addChildUi(popup, kPopupZ);

    screen->setAnime(1, 2, 1);
    screen->setAnime(3, StringManager::getInstance()->getNaviAnime(0), 1);
    screen->setAnime(2, 1, 1);
    screen->setTriggerCallback(2, 0, [screen](engine::Ref*) { screen->setAnimeStep(2, 0); });
    screen->setAnimeFrameChecker(2, 8, 0);
    screen->setPlayEndCallback(2, [this, alive, screen](engine::Ref*) {
        if (!*alive) return;
        // The member is cleared only if it still points at this screen, so a newer one put there
        // by another showHarvest keeps its pointer.
        if (harvestScreen == screen) harvestScreen = nullptr;
        removeChildUi(screen);
    });
    screen->setAnime(4, 0, 1);
    screen->setPlayEndCallback(
        4, [this, screen](engine::Ref*) { after(1.0f, [screen] { screen->setAnime(4, 0, 0); }); });
    screen->setTriggerCallback(3, 0, [screen](engine::Ref*) { screen->setAnimeStep(3, 0); });
    screen->setAnimeFrameChecker(3, 8, 0);
    screen->setPartsCell(2, 1);
    screen->setIsAnimeVisible(6, false);
    // Under the result popup, so its close button stays within a finger's reach.
    addChildUi(screen, kPopupZ - 1);
    StringManager* strings = StringManager::getInstance();
    // A page without text gives an empty string, so front() is not called on an empty list.
    auto line = [strings](int page) {
        const std::vector<std::string> lines = strings->getNaviText(0, page);
        return lines.empty() ? std::string() : lines.front();
    };
    screen->setText({line(0), line(1), "", ""});
}

// The effect is a separate child that removes itself when its animation ends, so nobody needs to
// keep a pointer to it.
void WorldMapScene::showGoldEffect() {
    if (headerFooter) headerFooter->setIconAnime(0, 1);
    BaseUI* effect = BaseUI::create();
    effect->setData(kGoldEffectScreen, 0);
    effect->setAnime(1, 1, 1);
    std::shared_ptr<bool> alive = alive_;
    effect->setPlayEndCallback(1, [this, alive, effect](engine::Ref*) {
        if (*alive) removeChild(effect);
    });
    addChild(effect, kPopupZ);
    Kob_SoundManager::PlaySound(kGoldSound);
}

// --- Advertisement offer ---------------------------------------------------------------------------------

void WorldMapScene::showAdCheck() {
    StringManager* strings = StringManager::getInstance();
    DialogLayer* dialog = engine::createAutoreleased<DialogLayer>();
    const std::vector<std::string> titles = strings->getTitle(kAdCheckRow);
    std::shared_ptr<bool> alive = alive_;
    // Callbacks follow button order: the first just closes the dialog, the second starts the
    // advertisement and then closes it.
    dialog->setData(titles.empty() ? std::string() : titles.front(), strings->getPopupText(kAdCheckRow),
                    strings->getButtonName(kAdCheckRow), strings->getButtonCell(kAdCheckRow),
                    {[dialog](engine::Ref*) { dialog->closeDialog(); },
                     [this, alive, dialog](engine::Ref*) {
                         // Only the advertisement part needs the scene; the dialog closes either
                         // way.
                         if (*alive) {
                             SessionUnityAds* ads = SessionUnityAds::getInstance();
                             ads->init();
                             ads->show();
                             adRegistration = ads->setCompleteCallback([this] { onAdWatched(); });
                         }
                         dialog->closeDialog();
                     }});
    addChildUi(dialog, kPopupZ);
}

void WorldMapScene::onAdWatched() {
    // The reward is known by its lottery record arriving in the player record, whoever merges the reply.
    if (Player::PlayerParam* p = record()) p->ad_lottery_info.clear();
    ServerApiCalls::getInstance()->serverApi_GetAdItem();
    waitCallbackAdMob();
}

// Polls at 0.5 until the lottery record is filled. It tests the record and not the request state,
// because callbackCheckHarvest may merge the reply first.
void WorldMapScene::waitCallbackAdMob() {
    ServerApiCalls* api = ServerApiCalls::getInstance();
    if (!api->isWorking() && api->isResultReady) PlayerManager::getInstance()->serverDataUpdate();
    Player::PlayerParam* p = record();
    if (p && !p->ad_lottery_info.empty()) {
        // The offer is locked for two hours only once the reward has arrived.
        PlayerManager::getInstance()->setTimeWatchedAdmob(api->serverTime);
        showAdEnd();
        return;
    }
    after(kAdPoll, [this] { waitCallbackAdMob(); });
}

void WorldMapScene::showAdEnd() {
    StringManager* strings = StringManager::getInstance();
    const std::vector<std::string> titles = strings->getTitle(kAdEndRow);
    std::vector<std::string> lines = strings->getPopupText(kAdEndRow);
    const std::string name =
        ItemManager::getInstance()->getItemName(PlayerManager::getInstance()->getAdMobLotteryItem());
    // Puts the item name in place of XXX in the second line; a text with fewer than two lines is
    // shown unchanged.
    if (lines.size() > 1) lines[1] = StringManager::changeString(lines[1], "XXX", name);
    DialogLayer* dialog = engine::createAutoreleased<DialogLayer>();
    std::shared_ptr<bool> alive = alive_;
    dialog->setData(titles.empty() ? std::string() : titles.front(), lines, strings->getButtonName(kAdEndRow),
                    {[this, alive, dialog](engine::Ref*) {
                        // Closing needs just the dialog, while the icon refresh touches the scene
                        // and so waits for the alive check.
                        dialog->closeDialog();
                        if (*alive) refreshWorldIcon();
                    }});
    addChildUi(dialog, kPopupZ);
}

// Changes visibility alone, so the bar's parts stay in place and can be shown again. Does nothing
// before the bar exists.
void WorldMapScene::hideAdIcon() {
    if (iconBar == nullptr) return;
    iconBar->setIsNodeVisible(1, false);
    iconBar->setIsImageVisible(2, false);
}

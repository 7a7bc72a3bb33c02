// The world map's popup queue: 13 slots filled once at set-up and shown one at a time, in slot order.
#include <string>

#include "Util/StringManager.h"
#include "Util/WebViewLayer.h"
#include "data/ItemManager.h"
#include "data/PlayerManager.h"
#include "data/StageManager.h"
#include "engine/base/Log.h"
#include "engine/system/UserDefault.h"
#include "event/BingoGetLayer.h"
#include "net/ServerApiCalls.h"
#include "startup/FirstActionLayer.h"
#include "startup/LoginBonusLayer.h"
#include "startup/TutorialManager.h"
#include "world/TownClearLayer.h"
#include "world/TradePopUpLayer.h"
#include "world/WorldMapScene.h"

using engine::valueOf;

namespace {

// The values are indices into popupQueue and also the display order, so renumbering changes what
// appears first. The three login slots must stay consecutive, because showSlot turns them into
// modes by subtracting kLoginSlot.
enum Slot {
    kFirstActionSlot = 0,
    kNoticeSlot = 1,
    kClearSlot = 3,
    kTradeAnimalSlot = 6,
    kTradePlantSlot = 7,
    kLoginSlot = 8,
    kContinueSlot = 9,
    kNextSlot = 10,
    kHarvestSlot = 11,
    kReserveSlot = 12,
};
// Written when the reserve gift is closed and read by checkPreorderPrivilege. Changing the text
// would lose the stored mark, and the gift could be offered again.
constexpr const char* kPreorderKey = "caught_preorder_privilege_key";
constexpr int kNoticeRow = 6;
constexpr int kNoticeUrlRow = 3;
constexpr int kReserveRow = 52;
constexpr int kGemItem = 14;
constexpr int kMoneyItem = 13;
constexpr int kOverflowSource = 2;
constexpr int kBlocksPerTown = 7;
// The tutorial's closing guide: shown at this step while the tutorial runs, held back below it; its two
// navigation rows; the mail box guide it also counts as seen.
constexpr int kClosingGuideStep = 12;
constexpr int kClosingGuideRows[] = {8, 9};
constexpr int kMailGuide = 13;

Player::PlayerParam* record() {
    Player* player = PlayerManager::getInstance()->player;
    return player ? &player->playerParam : nullptr;
}

// Gives an empty string for an empty list, so a missing title or text row shows as blank.
std::string first(const std::vector<std::string>& lines) {
    return lines.empty() ? std::string() : lines.front();
}

std::string itemName(int id) {
    return ItemManager::getInstance()->getMasterItemParam(id).name;
}

// The defaults, empty text and id 0, stand for nothing to show.
struct Reward {
    std::string text;
    int id = 0;
};

// What a bonus record gives, by its kind: an item by name, free diamonds and money as their count and the
// name of the item that stands for them; animals, plants and an empty record show nothing.
Reward rewardOf(const engine::VariantMap& bonus) {
    // Count and name are joined without a space: a count of 5 and an item named Gem give "5Gem".
    // For an item, the id comes from the record itself and no count is shown.
    switch (Player::getLoginBonusType(bonus)) {
        case 4:
            return {std::to_string(valueOf(bonus, "free_gem_count").asInt()) + itemName(kGemItem), kGemItem};
        case 5:
            return {std::to_string(valueOf(bonus, "money_count").asInt()) + itemName(kMoneyItem), kMoneyItem};
        case 1: {
            const int id = valueOf(bonus, "item_id").asInt();
            return {itemName(id), id};
        }
        default:
            return {};
    }
}

}  // namespace

// The stored mark wins over everything else. Without it the decision rests on the server's time,
// not the device clock.
bool WorldMapScene::checkPreorderPrivilege() const {
    if (engine::UserDefault::getInstance()->getBoolForKey(kPreorderKey, false)) return false;
    return PlayerManager::getInstance()->checkReservationGift(ServerApiCalls::getInstance()->serverTime);
}

// Takes a snapshot of what is due and picks the first slot. The conditions are not looked at again
// afterwards, so a record flag cleared by one popup does not cancel a slot already queued: showing
// mode 1 leaves slot 10 set.
void WorldMapScene::initWorldPopUp() {
    engine::log("-- initWorldPopUp --");
    // Resets the whole queue first, since slots without a condition below must read false.
    popupQueue.assign(kPopupSlots, false);
    isPopupOpen = false;
    currentPopupSlot = 0;
    PlayerManager* players = PlayerManager::getInstance();
    Player* player = players->player;
    Player::PlayerParam* p = record();
    StageManager* stages = StageManager::getInstance();
    TutorialManager* tutorial = TutorialManager::getInstance();
    // Needs the exact step: at 11 the guide is not queued, and showWorldPopUp holds the other
    // popups back as well.
    popupQueue[kFirstActionSlot] = tutorial->getIsTutorial() && tutorial->getStep() == kClosingGuideStep;
    popupQueue[kNoticeSlot] = players->checkNotification();
    // A cleared stage counts only until its town is marked as cleared, which showClear requests
    // from the server.
    popupQueue[kClearSlot] = stages->checkStageClear() && !players->getIsTownClear(stages->selectStage);
    popupQueue[kTradeAnimalSlot] = player && player->isOverFlowAnimal;
    popupQueue[kTradePlantSlot] = player && player->isOverFlowPlant;
    popupQueue[kLoginSlot] = p && p->isLoginBonus;
    popupQueue[kContinueSlot] = p && p->isLoginBonusPopup;
    popupQueue[kNextSlot] = p && p->isLoginBonus;
    // Waiting fruit shows a result only once the world load has fetched its history (the check record):
    // after a refused check or history there is no gold to show, and the harvest icon offers the fruit.
    popupQueue[kHarvestSlot] = p && valueOf(p->user_info, "is_harvest").asBool() &&
                               valueOf(p->harvest_check_info, "is_harvest").asBool();
    popupQueue[kReserveSlot] = checkPreorderPrivilege();
    nextWorldPopUp();
}

// Selects the lowest slot still set without showing it. With 1, 8 and 10 set it picks 1, then 8,
// then 10 as they are released. kNoSlot remains when none is left.
void WorldMapScene::nextWorldPopUp() {
    currentPopupSlot = kNoSlot;
    for (int slot = 0; slot < static_cast<int>(popupQueue.size()); ++slot) {
        if (popupQueue[static_cast<size_t>(slot)]) {
            currentPopupSlot = slot;
            return;
        }
    }
}

void WorldMapScene::closeWorldPopUp() {
    // The range check leaves the queue untouched when the current slot lies outside it.
    if (currentPopupSlot >= 0 && currentPopupSlot < static_cast<int>(popupQueue.size()))
        popupQueue[static_cast<size_t>(currentPopupSlot)] = false;
    isPopupOpen = false;
}

// Closing has to come first: it clears the current flag, and the search would otherwise find the
// same slot again. The slot chosen here appears on a later showWorldPopUp call.
void WorldMapScene::releasePopup() {
    closeWorldPopUp();
    nextWorldPopUp();
}

// Opens the selected slot unless a tower building step, an open popup or a visit is in the way. A
// refusal changes nothing, so the same slot can be tried again later.
void WorldMapScene::showWorldPopUp() {
    if (towerBuildingStep != 0 || isPopupOpen || visitMode || currentPopupSlot > kReserveSlot) return;
    TutorialManager* tutorial = TutorialManager::getInstance();
    if (tutorial->getIsTutorial() && tutorial->getStep() < kClosingGuideStep) return;
    showSlot(currentPopupSlot);
    // Raised after showSlot returns, so a release made directly inside showSlot would be
    // overwritten and the queue would stay blocked. That is why slots with nothing to show release
    // through after().
    isPopupOpen = true;
}

void WorldMapScene::showSlot(int slot) {
    switch (slot) {
        case kFirstActionSlot:
            showFirstAction();
            break;
        case kNoticeSlot:
            showInfo();
            break;
        case kClearSlot:
            showClear();
            break;
        case kTradeAnimalSlot:
            showTradePop(0, kOverflowSource);
            break;
        case kTradePlantSlot:
            showTradePop(1, kOverflowSource);
            break;
        case kLoginSlot:
        case kContinueSlot:
        case kNextSlot:
            // Slots 8, 9 and 10 become modes 0, 1 and 2.
            showLoginBonus(slot - kLoginSlot);
            break;
        case kHarvestSlot:
            showHarvest();
            break;
        case kReserveSlot:
            showReserve();
            break;
        default:
            // A slot with nothing to show passes on to the next.
            after(0.0f, [this] { releasePopup(); });
            break;
    }
}

// Opens the guide on its first page. The layer is stored before setFirstActionParam, which does
// nothing without it.
void WorldMapScene::showFirstAction() {
    engine::log("-- showFIrstAction --");
    auto* layer = engine::createAutoreleased<FirstActionLayer>();
    if (layer == nullptr) return;
    firstActionLayer = layer;
    // Counted per guide shown, so a guide shown again later in the run starts on its first page.
    firstActionTaps = 0;
    setFirstActionParam(kClosingGuideRows[0]);
    layer->setTouchCallback(nullptr, nullptr, [this](engine::Ref*) { onFirstActionTap(); });
    addChildUi(layer, FirstActionLayer::kGuideZ);
    layer->setGlobalZOrder(FirstActionLayer::kGuideGlobalZ);
    layer->setIsActive(true);
}

// Loads one navigation row into the open layer, so both pages use the same layer and only its
// content changes.
void WorldMapScene::setFirstActionParam(int row) {
    if (!firstActionLayer) return;
    TutorialManager* tutorial = TutorialManager::getInstance();
    firstActionLayer->initParam(tutorial->getNaviAnime(row), tutorial->getNaviPosition(row),
                                tutorial->getNaviBackGround(row), tutorial->getNaviText(row));
}

// The first tap turns to the second page and the second closes the guide. Both advance the
// tutorial step and report the new step to the server.
void WorldMapScene::onFirstActionTap() {
    // Taps that land while the guide closes step nothing on.
    if (!firstActionLayer || firstActionTaps > 1) return;
    TutorialManager* tutorial = TutorialManager::getInstance();
    tutorial->nextStep();
    ServerApiCalls::getInstance()->serverApi_UpdateTutorial(tutorial->getStep());
    // Compares the count before raising it: the first tap sees 0 and turns the page, the second
    // sees 1 and falls through to the close, leaving 2 for the guard above.
    if (firstActionTaps++ == 0) {
        setFirstActionParam(kClosingGuideRows[1]);
        return;
    }
    tutorial->endFirstAction(kMailGuide);
    closeFirstAction();
}

void WorldMapScene::closeFirstAction() {
    if (!firstActionLayer) return;
    // Set before closeLayer so it is in place when the close finishes. The tutorial ends before
    // the queue moves on, because showWorldPopUp consults the tutorial state.
    firstActionLayer->setCloseCallback([this](engine::Ref*) {
        firstActionLayer.reset();
        TutorialManager::getInstance()->endTutorial();
        releasePopup();
    });
    firstActionLayer->closeLayer();
}

// Shows the notice page and remembers its check mark in noticeChecked, which is handed to
// PlayerManager when the page exits.
void WorldMapScene::showInfo() {
    engine::log("-- showInfo --");
    noticeChecked = false;
    StringManager* strings = StringManager::getInstance();
    WebViewLayer* web = engine::createAutoreleased<WebViewLayer>();
    if (web == nullptr) return;
    // The last callback flips the mark each time it runs, so two calls bring it back to false. The
    // reset above makes the count start from unchecked.
    web->setMode(
        true, strings->getAccessURL(kNoticeUrlRow), first(strings->getTitle(kNoticeRow)),
        first(strings->getPopupText(kNoticeRow)), [](WebViewLayer* layer) { layer->closePopUp(); },
        [this](WebViewLayer*) { noticeChecked = !noticeChecked; });
    std::shared_ptr<bool> alive = alive_;
    web->setExitCallback([this, alive](WebViewLayer*) {
        if (!*alive) return;
        releasePopup();
        PlayerManager::getInstance()->setNotification(noticeChecked);
    });
    addChildUi(web);
}

// Shows the cleared town with the friend limit before and after. Without a player the limits
// passed are -1 and 0.
void WorldMapScene::showClear() {
    engine::log("-- showClear --");
    StageManager* stages = StageManager::getInstance();
    Player::PlayerParam* p = record();
    const int oldLimit = p ? p->lastFriendMax : -1;
    const int newLimit = p ? valueOf(p->user_info, "friend_max").asInt() : 0;
    // The old limit is read before this overwrites it. With 20 remembered and friend_max at 25 the
    // popup gets 20 and 25, and the next one starts from 25.
    if (p) p->lastFriendMax = newLimit;
    TownClearLayer* clear = engine::createAutoreleased<TownClearLayer>();
    clear->setData(stages->getZoneName(stages->selectStage), stages->getSelectTownName(), oldLimit, newLimit,
                   [clear](engine::Ref*) { clear->closePopUp(); });
    std::shared_ptr<bool> alive = alive_;
    clear->exitCallback = [this, alive](engine::Ref*) {
        if (*alive) releasePopup();
    };
    // Sent when the popup is shown, without waiting for it to be closed.
    ServerApiCalls::getInstance()->serverApi_SetTownClear(stages->selectStage);
    addChildUi(clear);
}

// Handles overflow trades alone; another source returns before anything is created.
void WorldMapScene::showTradePop(int kind, int source) {
    engine::log("-- showTradePop --");
    if (source != kOverflowSource) return;
    Player* player = PlayerManager::getInstance()->player;
    TradePopUpLayer* trade = engine::createAutoreleased<TradePopUpLayer>();
    // Integer division gives a town index from 0: blocks 0 to 6 are town 0, and block 13 is town
    // 1.
    trade->setTown(currentBlock / kBlocksPerTown);
    // The layer numbers its modes the other way round from kind: animals, kind 0, use mode 1 and
    // plants use mode 0.
    trade->setMode(kind == 0 ? 1 : 0);
    addChildUi(trade, kPopupZ);
    if (player == nullptr) return;
    if (kind == 0)
        player->resetResultOverFlowAnimal();
    else
        player->resetResultOverFlowPlant();
}

// Serves three slots from three records: the total bonus, the daily bonus and the next total
// bonus. The modes differ in how they find text and reward id, then share one layer whose closing
// releases the queue.
void WorldMapScene::showLoginBonus(int mode) {
    Player::PlayerParam* p = record();
    if (p == nullptr) return;
    std::string text;
    int rewardId = 0;
    if (mode == 0) {
        engine::log("-- showLogin --");
        Reward reward = rewardOf(p->totalLoginBonus);
        text = std::move(reward.text);
        rewardId = reward.id;
    } else if (mode == 1) {
        engine::log("-- showLoginContinue --");
        // The daily bonus is diamonds or money as often as an item: read by its kind, as the today popup is,
        // not as an item id that would be 0.
        Reward reward = rewardOf(p->loginBonus);
        text = std::move(reward.text);
        rewardId = reward.id;
        // Its slot is passed: the flag goes whatever follows.
        p->isLoginBonusPopup = false;
    } else {
        engine::log("-- showLoginNext --");
        rewardId = valueOf(p->totalLoginBonusNext, "item_id").asInt();
        // The last bonus slot is passed, shown or not: the flags go, so the bonuses do not come back.
        p->isLoginBonus = false;
        p->isLoginBonusPopup = false;
        // An id of -1 in the master data means there is no such item. The slot is then released
        // without a popup, and the flags are already down by this point.
        if (ItemManager::getInstance()->getMasterItemParam(rewardId).id == -1) {
            engine::log("-- itemId not found : %d--", rewardId);
            after(0.0f, [this] { releasePopup(); });
            return;
        }
        text = itemName(rewardId);
    }
    LoginBonusLayer* bonus = engine::createAutoreleased<LoginBonusLayer>();
    bonus->setMode(mode, text, {rewardId}, {"text1", "text2", "text3", "text4"},
                   [bonus](engine::Ref*) { bonus->closePopUp(); });
    std::shared_ptr<bool> alive = alive_;
    bonus->closeCallback = [this, alive](engine::Ref*) {
        if (*alive) releasePopup();
    };
    addChildUi(bonus, kPopupZ);
}

// Shows the preorder gift with at most two lines of its text; longer texts are cut and shorter
// ones stay as they are.
void WorldMapScene::showReserve() {
    StringManager* strings = StringManager::getInstance();
    std::vector<std::string> lines = strings->getPopupText(kReserveRow);
    if (lines.size() > 2) lines.resize(2);
    BingoGetLayer* gift = engine::createAutoreleased<BingoGetLayer>();
    gift->setData(first(strings->getTitle(kReserveRow)), lines, {{127, 1, 10}, {136, 1, 1}});
    // The mark is stored on closing, so a gift that was shown but never closed can be offered
    // again. The callback captures nothing and therefore does not depend on the scene.
    gift->closeCallback = [](engine::Ref* sender) {
        engine::UserDefault::getInstance()->setBoolForKey(kPreorderKey, true);
        if (auto* node = dynamic_cast<engine::Node*>(sender)) node->removeFromParentAndCleanup(true);
    };
    addChildUi(gift, kPopupZ);
}

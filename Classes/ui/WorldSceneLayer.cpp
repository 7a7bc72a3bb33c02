#include "ui/WorldSceneLayer.h"

#include <string>
#include <vector>

#include "Util/SceneManager.h"
#include "Util/StringManager.h"
#include "data/DiamondTotal.h"
#include "data/ItemManager.h"
#include "data/MasterDataManager.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/TextureCache.h"
#include "engine/system/UserDefault.h"
#include "net/ServerApiCalls.h"
#include "ui/BaseUI.h"
#include "ui/ItemChooser.h"
#include "ui/PopUpLayer.h"
#include "ui/ScenePopups.h"

namespace {

// Headline widgets of screen 1: back button 0 drawn by animation row 2, home button 1 by row 3.
constexpr int kHeadLineBarRow = 1;
constexpr int kBackButton = 0;
constexpr int kHomeButton = 1;
constexpr int kBackRow = 2;
constexpr int kHomeRow = 3;
constexpr int kHiddenBackCell = 2;
constexpr int kHiddenHomeCell = 3;

// The "use_type" of a diamond paid for a recovery; SendStaminaResult's "recovery" is the kind refilled
// (1 stamina, 3 mana).
constexpr int kUseStoneRecovery = 2;

// A refill whose payment the server may hold: stored from the moment the payment goes until the refill
// is accepted (or the payment refused), in the device's settings so a restart or a new session keeps it.
// While one is stored, the next try of its kind sends the refill first and pays only when the server
// answers that no payment stands for it, so an unknown outcome is never paid twice.
constexpr const char* kOwedRefillKey = "owedRefill";
// What the server answers a refill with no payment standing for it.
constexpr int kNoPaymentStanding = 35;

struct OwedRefill {
    int kind = 0;  // 0: none
    int payment = 0;
};

OwedRefill readOwedRefill() {
    const int stored = engine::UserDefault::getInstance()->getIntegerForKey(kOwedRefillKey, 0);
    const OwedRefill owed{stored / 2, stored % 2};
    if (stored == 0) return {};
    if (stored < 0 || (owed.kind != 1 && owed.kind != 3)) {
        engine::log("-- WorldSceneLayer: the stored refill %d is not one; dropped --", stored);
        engine::UserDefault::getInstance()->deleteValueForKey(kOwedRefillKey);
        return {};
    }
    return owed;
}

void storeOwedRefill(int kind, int payment) {
    engine::UserDefault::getInstance()->setIntegerForKey(kOwedRefillKey, kind * 2 + payment);
}

void clearOwedRefill() {
    engine::UserDefault::getInstance()->deleteValueForKey(kOwedRefillKey);
}

// Per recovery kind: its value and maximum in the user-info map, the popup_text rows and the alert shown
// when the value is already full.
struct RecoveryKind {
    const char* value;
    const char* maximum;
    int recoveryRow;
    int shortfallRow;
    int confirmRow;
    int itemResultRow;
    int diamondResultRow;
    int fullAlert;
};
constexpr RecoveryKind kStaminaKind = {"stamina", "max_stamina", 20, 56, 57, 60, 61, 4};
constexpr RecoveryKind kManaKind = {"mana", "max_mana", 40, 58, 59, 64, 65, 5};

const RecoveryKind& recoveryKind(int kind) {
    return kind == WorldSceneLayer::kStamina ? kStaminaKind : kManaKind;
}

Player* player() {
    PlayerManager* players = PlayerManager::getInstance();
    if (!players->player) players->init();
    return players->player;
}

engine::VariantMap& userInfo() {
    return player()->playerParam.user_info;
}

int64_t diamondsHeld() {
    return diamondTotal(userInfo());
}

// A popup_text row's lists, each padded so that the entries the popups read exist.
struct PopupRow {
    std::vector<std::string> titles;
    std::vector<std::string> texts;
    std::vector<std::string> buttons;
    std::vector<int> cells;
};

PopupRow popupRow(int row, size_t texts, size_t cells) {
    StringManager* strings = StringManager::getInstance();
    PopupRow out{strings->getTitle(row), strings->getPopupText(row), strings->getButtonName(row),
                 strings->getButtonCell(row)};
    if (out.titles.empty()) out.titles.resize(1);
    if (out.texts.size() < texts) out.texts.resize(texts);
    if (out.cells.size() < cells) out.cells.resize(cells, 0);
    return out;
}

// Texts of the notice popups: the title, the first line with its placeholder filled in, the second line.
std::vector<std::string> noticeTexts(const PopupRow& row, const char* placeholder, const std::string& value) {
    return {row.titles[0], StringManager::changeString(row.texts[0], placeholder, value), row.texts[1], "",
            ""};
}

PopUpLayer* newPopUp() {
    return engine::createAutoreleased<PopUpLayer>();
}

}  // namespace

WorldSceneLayer::WorldSceneLayer() = default;

WorldSceneLayer::~WorldSceneLayer() {
    holdWatch(false);
}

bool WorldSceneLayer::init(int tab, bool flag) {
    if (!ScreenEffectLayer::init()) return false;
    isHeadLinePressed = false;
    isRecoveryFull = false;

    worldUiLayer = engine::Layer::create();
    addChildUi(worldUiLayer, kWorldUiZ);

    headerFooter = std::make_unique<WorldHeaderFooter>();
    headerFooter->init(worldUiLayer, tab, flag);
    headerFooter->setHeaderButtonCallback({
        [this] { openFromHeader([this] { showDiamondShop(); }); },
        [this] { openFromHeader([this] { showUsePopUp(kStamina); }); },
        [this] { openFromHeader([this] { showUsePopUp(kMana); }); },
    });
    headerFooter->setFooterButtonCallback(kItemFooterButton,
                                          [this] { showAlert(kItemFooterAlert, nullptr); });

    BaseUI* frame = BaseUI::create();
    frame->setData(kCommonFrameScreen, 0);
    frame->setPosition(0, 0);
    addChildUi(frame, kCommonFrameZ);

    headLine = nullptr;
    isDiamondUseOpen = false;
    isItemSelectOpen = false;
    isHeaderPopUpOpen = false;

    runAction(engine::Sequence::create(engine::DelayTime::create(kRefreshSeconds),
                                       engine::CallFunc::create([this] { refreshScene(); }), nullptr));
    return true;
}

void WorldSceneLayer::openFromHeader(const std::function<void()>& open) {
    if (isHeaderPopUpOpen) return;
    isHeaderPopUpOpen = true;
    open();
}

// --- Headline
// -----------------------------------------------------------------------------------------------

void WorldSceneLayer::createHeadLine(const std::string& title, const std::string& info, int buttonSet,
                                     int mode) {
    if (headLine) {
        removeChild(headLine);
        headLine = nullptr;
    }
    headLine = BaseUI::create();
    headLine->setData(kHeadLineScreen, 0);
    addChild(headLine, kHeadLineZ);
    headLine->setAnime(kHeadLineBarRow, 1, 1);
    headLine->setText(std::vector<std::string>{title, info});
    headLineMode = mode;

    if (buttonSet == 0 || buttonSet == 2) {
        bindHeadLineButton(kBackButton, kBackRow, true);
    } else {
        headLine->setPartsCell(kBackRow, kHiddenBackCell);
    }
    if (buttonSet == 0 || buttonSet == 3) {
        bindHeadLineButton(kHomeButton, kHomeRow, false);
    } else {
        headLine->setPartsCell(kHomeRow, kHiddenHomeCell);
    }
}

void WorldSceneLayer::createHeadLine(int id, int buttonSet, int mode) {
    const engine::VariantMap& row =
        engine::valueAt(MasterDataManager::getInstance()->getMasterTable(kTitleTable), id).asVariantMap();
    if (row.empty()) engine::log("createHeadLine: no row %d in the title table", id);
    createHeadLine(engine::valueOf(row, "title").asString(), engine::valueOf(row, "info").asString(),
                   buttonSet, mode);
}

void WorldSceneLayer::createHeadLine(const std::string& title, int id, int buttonSet, int mode) {
    const engine::VariantMap& row =
        engine::valueAt(MasterDataManager::getInstance()->getMasterTable(kTitleTable), id).asVariantMap();
    if (row.empty()) engine::log("createHeadLine: no row %d in the title table", id);
    createHeadLine(title, engine::valueOf(row, "info").asString(), buttonSet, mode);
}

void WorldSceneLayer::bindHeadLineButton(int button, int row, bool back) {
    BaseUI* screen = headLine;
    headLine->setTouchCallback(
        button,
        [this, screen, row](engine::Ref*) {
            if (isHeadLinePressed) return;
            isHeadLinePressed = true;
            screen->setAnime(row, 1, 1);
        },
        [this, screen, row](engine::Ref*) {
            if (!isHeadLinePressed) return;
            isHeadLinePressed = false;
            screen->setAnime(row, 2, 1);
        },
        [this, screen, row, back](engine::Ref*) {
            if (!isHeadLinePressed) return;
            isHeadLinePressed = false;
            screen->setAnime(row, 3, 1);
            screen->runAction(engine::Sequence::create(
                engine::DelayTime::create(kHeadLineReturnSeconds),
                engine::CallFunc::create([this, back] { headLineReturn(back); }), nullptr));
        },
        0, kHeadLineSound);
}

void WorldSceneLayer::headLineReturn(bool back) {
    if (headLineMode == 0) {
        if (back) {
            SceneManager::getInstance()->changeScene(0, SceneManager::POP);
        } else {
            SceneManager::getInstance()->changeScene(0, SceneManager::POP_TO_ROOT);
            engine::log("textureCache: %s",
                        engine::TextureCache::getInstance()->getCachedTextureInfo().c_str());
        }
        return;
    }
    engine::RefPtr<WorldSceneLayer> keep(this);
    if (headLineMode == 1) {
        const std::function<void()>& callback = back ? headLineBackCallback : headLineHomeCallback;
        if (callback) {
            std::function<void()> run = callback;
            run();
        }
    }
    removeFromParentAndCleanup(true);
}

// --- Diamond shop
// --------------------------------------------------------------------------------------------

void WorldSceneLayer::showDiamondShop() {
    ModalLayer* shop = ScenePopups::createDiamondShop();
    if (!shop) return;
    diamondShop = shop;
    addChildUi(shop);
    shop->closeCallback = [this, shop](engine::Ref*) {
        if (diamondShop == shop) diamondShop.reset();
        // A shop opened over the recovery popup leaves the header's guard to that popup's close.
        if (!usePopUp) isHeaderPopUpOpen = false;
        refreshScene();
    };
}

// --- Recovery popups
// ------------------------------------------------------------------------------------------

void WorldSceneLayer::showUsePopUp(int kind) {
    const RecoveryKind& spec = recoveryKind(kind);
    engine::VariantMap& info = userInfo();
    // Full means at or above the maximum: a value beyond it is not lowered by a paid recovery.
    isRecoveryFull = info[spec.value].asInt() >= info[spec.maximum].asInt();

    PopupRow row = popupRow(spec.recoveryRow, 2, 3);
    row.texts.emplace_back();
    const int held = saturateToInt32(diamondsHeld());
    int owned = 0;
    for (const itemParamPlayer& item : player()->getGameItemList(kRecoveryItemType, 0)) {
        if (item.master.category_id == kind) {
            owned = item.count;
            break;
        }
    }
    row.texts[0] = row.texts[0] + "1" + row.texts[1];

    PopUpLayer* popup = newPopUp();
    if (!popup) return;
    usePopUp = popup;
    const int alert = spec.fullAlert;
    popup->setData(3, {row.titles[0], row.texts[0], row.texts[2], "", "", ""}, {0, 5, -1, -1, 0, 0},
                   {held, owned, 0, 0, 0, 0}, {row.cells[0], row.cells[1], row.cells[2]}, row.buttons,
                   {
                       [](engine::Ref* sender) {
                           if (auto* self = dynamic_cast<PopUpLayer*>(sender)) self->closePopUp();
                       },
                       [this, kind, alert](engine::Ref*) { onUseItem(kind, alert); },
                       [this, kind, alert](engine::Ref*) { onUseDiamonds(kind, alert); },
                   });
    popup->closeCallback = [this, popup](engine::Ref*) {
        if (usePopUp == popup) usePopUp.reset();
        isHeaderPopUpOpen = false;
    };
    addChildUi(popup);
}

void WorldSceneLayer::onUseItem(int kind, int alert) {
    if (isItemSelectOpen || isRecoveryUnderWay()) return;
    if (isRecoveryFull) {
        showAlert(alert, nullptr);
        return;
    }
    ItemChooser* chooser = ScenePopups::createItemChooser();
    if (!chooser) return;
    itemSelectLayer = chooser;
    chooser->setItemType(kind);
    addChildUi(chooser);
    chooser->onClose = [this, chooser](engine::Ref*) {
        if (itemSelectLayer == chooser) itemSelectLayer.reset();
        isItemSelectOpen = false;
    };
    chooser->onItemSelected = [this, kind](engine::Ref*) { onItemChosen(kind); };
    isItemSelectOpen = true;
}

void WorldSceneLayer::onItemChosen(int kind) {
    // The chooser has taken the picked item off the record; the recovery gives it back unless the server
    // accepts it as the payment.
    startRecovery(kind, kPaidWithItem, itemSelectLayer ? itemSelectLayer->selectedItemId : 0);
}

void WorldSceneLayer::onUseDiamonds(int kind, int alert) {
    if (isRecoveryUnderWay()) return;
    if (isRecoveryFull) {
        showAlert(alert, nullptr);
        return;
    }
    showDiamondUse(kind);
}

void WorldSceneLayer::showDiamondUse(int kind) {
    if (isDiamondUseOpen) return;
    isDiamondUseLocked = false;
    isDiamondUseOpen = true;
    PopUpLayer* popup = newPopUp();
    if (!popup) return;
    diamondUsePopUp = popup;

    const int64_t held = diamondsHeld();
    diamondUsePrice = 1;
    const int64_t left = held - diamondUsePrice;
    const RecoveryKind& spec = kind == kStamina ? kStaminaKind : kManaKind;
    const bool short_ = left < 0;
    const PopupRow row = popupRow(short_ ? spec.shortfallRow : spec.confirmRow, 2, 0);

    std::vector<Callback> callbacks;
    callbacks.push_back([this](engine::Ref* sender) { takeDiamondPopUpPress(sender); });
    if (short_) {
        callbacks.push_back([this](engine::Ref* sender) {
            if (takeDiamondPopUpPress(sender)) showDiamondShop();
        });
    } else {
        callbacks.push_back([this, kind](engine::Ref* sender) {
            if (!takeDiamondPopUpPress(sender)) return;
            startRecovery(kind, kPaidWithDiamonds, 0);
        });
    }
    popup->setData(short_ ? 1 : 0, noticeTexts(row, "XXX", std::to_string(diamondUsePrice)), {0, 0, 0, 0, 0},
                   {0, 0, saturateToInt32(held), saturateToInt32(left)}, {2, 1, 0}, row.buttons, callbacks);
    popup->closeCallback = [this, popup](engine::Ref*) {
        if (diamondUsePopUp == popup) diamondUsePopUp.reset();
        isDiamondUseLocked = false;
    };
    popup->setIsActive(true);
    addChildUi(popup);
}

// The payment (UseStone or UseItem) goes first and the refill only once it is accepted: a refused
// payment changes nothing, and a refused refill leaves the payment owed to the next try. A refill owed
// from before (stored) is asked for first: the server gives it against the payment it holds, or answers
// that none stands, and only then is a payment sent. Each step waits for the command layer to be idle,
// so the failure count tells how its command ended; the scene's error watch is held until the road ends
// and then shows the refusal, and the recovery popup (and the item chooser) stay open with their close
// buttons.
void WorldSceneLayer::startRecovery(int kind, int payment, int itemId) {
    if (isRecoveryUnderWay()) {
        // A second pick in the chooser while one is out: its item goes back, nothing is sent.
        if (payment == kPaidWithItem) PlayerManager::getInstance()->addGameItem(itemId, 1);
        return;
    }
    recovery = Recovery::Waiting;
    recoveringKind = kind;
    recoveryPayment = payment;
    recoveryItemId = itemId;
    // Held until the road ends, so the outcome is read here before the watch shows it.
    holdWatch(true);
    schedule([this](float) { stepRecovery(); }, kRecoveryKey);
}

void WorldSceneLayer::holdWatch(bool on) {
    if (on == isWatchHeld) return;
    isWatchHeld = on;
    if (on)
        holdErrorWatch();
    else
        releaseErrorWatch();
}

void WorldSceneLayer::sendPayment() {
    ServerApiCalls* api = ServerApiCalls::getInstance();
    recoveryFailuresBefore = api->failedCount;
    recovery = Recovery::Paying;
    // Stored before it goes: a reply lost after the server took it is settled by the next try.
    storeOwedRefill(recoveringKind, recoveryPayment);
    if (recoveryPayment == kPaidWithItem) {
        api->serverApi_UseItem(recoveryItemId);
    } else {
        api->serverApi_UseStone(kUseStoneRecovery);
    }
}

void WorldSceneLayer::stepRecovery() {
    ServerApiCalls* api = ServerApiCalls::getInstance();
    if (api->isWorking()) return;
    const int kind = recoveringKind;
    const int payment = recoveryPayment;
    const bool byItem = payment == kPaidWithItem;
    PlayerManager* players = PlayerManager::getInstance();
    if (recovery == Recovery::Waiting) {
        const OwedRefill owed = readOwedRefill();
        if (owed.kind != kind) {
            sendPayment();
            return;
        }
        recoveryFailuresBefore = api->failedCount;
        recoveryErrorsBefore = api->connectResultData.size();
        recovery = Recovery::Probing;
        owedPayment = owed.payment;
        api->serverApi_SendStaminaResult(kind, owed.payment);
        return;
    }
    const bool accepted = api->failedCount == recoveryFailuresBefore;
    const bool probed = recovery == Recovery::Probing;
    // Whatever the outcome, the record takes what the server answered.
    players->serverDataUpdate();
    if (recovery == Recovery::Probing) {
        const bool noneStanding = !accepted && api->connectResultData.size() == recoveryErrorsBefore + 1 &&
                                  api->connectResultData.back().resultCode == kNoPaymentStanding;
        if (noneStanding) {
            // The server holds no payment for it: nothing is owed, and this try pays. The answer is
            // this step's own, so it is not shown.
            api->connectResultData.pop_back();
            api->resetApiResultCode();
            clearOwedRefill();
            sendPayment();
            return;
        }
        // Refilled against the payment held, or not known: the item picked now is not used.
        if (byItem) players->addGameItem(recoveryItemId, 1);
    } else if (recovery == Recovery::Paying) {
        if (accepted) {
            if (byItem) players->updateUserItemData();
            recovery = Recovery::Refilling;
            recoveryFailuresBefore = api->failedCount;
            api->serverApi_SendStaminaResult(kind, payment);
            return;
        }
        if (byItem) players->addGameItem(recoveryItemId, 1);
        // A refusal is the server's word that nothing was taken; a failed exchange leaves it owed.
        if (api->checkHttpStatuCode()) clearOwedRefill();
    }
    unschedule(kRecoveryKey);
    recovery = Recovery::None;
    holdWatch(false);
    if (!accepted) {
        engine::log("-- WorldSceneLayer: the recovery was not accepted --");
        return;
    }
    clearOwedRefill();
    // Refilled against the earlier payment: the popup names that one, not the pick it did not take.
    showUseEnd(kind, payment, probed ? owedPayment : payment);
}

bool WorldSceneLayer::takeDiamondPopUpPress(engine::Ref* sender) {
    if (isDiamondUseLocked) return false;
    isDiamondUseLocked = true;
    if (auto* popup = dynamic_cast<PopUpLayer*>(sender)) popup->closePopUp();
    isDiamondUseOpen = false;
    return true;
}

void WorldSceneLayer::showUseEnd(int kind, int payment, int paidBy) {
    const RecoveryKind& spec = recoveryKind(kind);
    const int held = saturateToInt32(diamondsHeld());
    engine::VariantMap& info = userInfo();
    // The value is the one the refill's reply brought.
    const int value = info[spec.value].asInt();

    const PopupRow row =
        popupRow(paidBy == kPaidWithDiamonds ? spec.diamondResultRow : spec.itemResultRow, 2, 1);
    // A drink of an earlier try, with none picked now, is named by the recovery item of its kind.
    ItemManager* items = ItemManager::getInstance();
    const std::string named =
        paidBy == kPaidWithDiamonds ? std::to_string(diamondUsePrice)
        : payment == kPaidWithItem && itemSelectLayer
            ? itemSelectLayer->selectedItemName
            : items->getMasterItemParam(items->getItemIdfromCategoryId(kRecoveryItemType, kind)).name;
    PopUpLayer* popup = newPopUp();
    if (!popup) return;
    useEndPopUp = popup;
    // Layout type 2 shows its second number from numbers[2]: the value goes there as well as at [1].
    popup->setData(2, noticeTexts(row, "ZZZ", named), {0, 2, 0, 0, 0}, {held, value, value, 0}, {0, 0, 0},
                   row.buttons, {[this, payment](engine::Ref*) { onCloseAll(payment); }});
    popup->setIsActive(true);
    addChildUi(popup);
    popup->closeCallback = [this, popup](engine::Ref*) {
        if (useEndPopUp == popup) useEndPopUp.reset();
        if (headerFooter) headerFooter->setStaminaEffect();
    };
}

void WorldSceneLayer::onCloseAll(int payment) {
    if (useEndPopUp) useEndPopUp->closePopUp();
    if (payment == kPaidWithItem && itemSelectLayer) itemSelectLayer->closeLayer();
    if (usePopUp) usePopUp->closePopUp();
}

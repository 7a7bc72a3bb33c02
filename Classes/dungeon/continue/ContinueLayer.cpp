/*
 * Shows what the run gathered and, after a defeat, offers to go on for an item or diamonds, or to
 * give up. Activating the layer fades it in, then initMenu builds the frame, the icon grid and the
 * buttons. Both ways of paying meet in showUseEnd, which sends the report, and waitForContinue,
 * which polls for replies, sends the payment and settles the outcome. An accepted continue leads
 * to the result popup, whose button runs the resurrection callback and starts the closing. While
 * an exchange runs, isWaitingReply blocks new presses and a second payment, and the error watch is
 * held.
 */
#include "dungeon/continue/ContinueLayer.h"

#include <algorithm>
#include <cstdio>

#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "Util/Kob_SoundManager.h"
#include "Util/StringManager.h"
#include "anime/AnimeManager.h"
#include "anime/AnimeSprite.h"
#include "data/DiamondTotal.h"
#include "data/ItemManager.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "data/RecoveryManager.h"
#include "data/StageManager.h"
#include "dungeon/guardian/GuardianManager.h"
#include "dungeon/screens/UseItemSelectLayer.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "net/ServerApiCalls.h"
#include "shop/ShopDiamondLayer.h"
#include "startup/FirstActionLayer.h"
#include "startup/TutorialManager.h"
#include "ui/BaseUI.h"
#include "ui/DialogLayer.h"
#include "ui/MultiResolutionLayer.h"
#include "ui/PopUpLayer.h"
#include "ui/UI_Part.h"

namespace {

// An index past the end gives an empty string or 0, so a short string table leaves a blank instead
// of reading out of bounds.
template <typename T>
T at(const std::vector<T>& list, size_t i) {
    return i < list.size() ? list[i] : T{};
}

// Joins text, number, text, number, a percent sign and text: with "A", "B", "C" and the numbers 50
// and 30 it gives "A50B30%C".
std::string lineOf(const std::vector<std::string>& texts, size_t first, int a, size_t second, int b,
                   size_t third) {
    return at(texts, first) + std::to_string(a) + at(texts, second) + std::to_string(b) + "%" +
           at(texts, third);
}

}  // namespace

ContinueLayer::ContinueLayer() = default;

ContinueLayer::~ContinueLayer() {
    // If the layer goes away in the middle of an exchange, the hold on the error watch has to go
    // with it. Otherwise this call does nothing.
    holdWatch(false);
    for (AnimeSprite* sprite : capsuleIconSprites) AnimeManager::getInstance()->removeSprite(sprite);
}

// Clears the mode, the recovery row, the maximum mana and both callbacks, so the owner has to set
// them after this has run.
bool ContinueLayer::init() {
    engine::log("-- continueLayerInit --");
    if (!engine::Layer::init()) return false;
    isButtonPushed = false;
    continueMode = 0;
    recoveryRow = 0;
    recoveryId = 0;
    maxMana = 0;
    selectButtonIndex = 0;
    useItemId = 0;
    resurrectionCallback = nullptr;
    giveUpCallback = nullptr;
    contentLayer = engine::Layer::create();
    addChild(contentLayer, kContentZ);
    // Cascading lets a fade of the parent reach its children. The layer and its content both start
    // at 0 because they fade in one after the other.
    contentLayer->setCascadeOpacityEnabled(true);
    contentLayer->setOpacity(0);
    modalProcess();
    setCascadeOpacityEnabled(true);
    setOpacity(0);
    isActive = false;
    return true;
}

// The first activation takes the fade and marks the layer active itself. A repeated activation, or
// switching off, goes to the base class.
void ContinueLayer::setIsActive(bool on) {
    if (on && !isActive) {
        isActive = true;
        runAction(engine::Sequence::create(engine::FadeTo::create(kFadeInSeconds, 255),
                                           engine::CallFunc::create([this] {
                                               // Building waits for the end of the fade, which
                                               // leaves the owner time to set continueMode;
                                               // initMenu reads it once and does not look again.
                                               initMenu();
                                               contentLayer->runAction(engine::FadeTo::create(0.5f, 255));
                                           }),
                                           nullptr));
        return;
    }
    ModalLayer::setIsActive(on);
}

// Pairs of kind and rare value: 0 for animal capsules, 1 for plant capsules, 2 for treasure boxes.
// buildGrid keeps this order on screen and picks the picture by kind. Without a player the list is
// empty.
std::vector<std::pair<int, int>> ContinueLayer::gatheredList() {
    std::vector<std::pair<int, int>> list;
    const Player* p = PlayerManager::getInstance()->player;
    if (p == nullptr) return list;
    for (int rare : p->animalCapsuleRares) list.emplace_back(0, rare);
    for (int rare : p->plantCapsuleRares) list.emplace_back(1, rare);
    for (int rare : p->treasureBoxRares) list.emplace_back(2, rare);
    return list;
}

void ContinueLayer::initMenu() {
    // Built once: a second call (the fade's end after the owner built it) changes nothing.
    if (isMenuBuilt) return;
    isMenuBuilt = true;
    const std::vector<std::pair<int, int>> gathered = gatheredList();
    for (AnimeSprite* sprite : capsuleIconSprites) AnimeManager::getInstance()->removeSprite(sprite);
    capsuleIconSprites.clear();

    menuUi = BaseUI::create();
    menuUi->setData(kFrameScreen, 0);
    menuUi->setAnime(kFrameRow, 1, 1);
    menuUi->setAnimeFrameChecker(kFrameRow, kOpenFrame, 0, [this](engine::Ref*) { opened(); });
    menuUi->setTriggerCallback(kFrameRow, 0, [this](engine::Ref*) {
        // closePop sets the step to 1, and a trigger that fires after that must not put it back to
        // 0.
        if (isClosing) return;
        menuUi->setAnimeStep(kFrameRow, 0);
        opened();
    });
    menuUi->setPlayEndCallback(kFrameRow, [this](engine::Ref*) {
        if (isFinished) return;
        isFinished = true;
        // Removing the layer from its parent may drop the last reference to it while this
        // callback, which belongs to the layer's own menu, is still running. The extra reference
        // holds it until the callback ends.
        engine::RefPtr<ContinueLayer> keep(this);
        removeFromParentAndCleanup(true);
    });
    contentLayer->addChild(menuUi, 1);
    if (!gathered.empty()) buildGrid(gathered);

    StringManager* strings = StringManager::getInstance();
    const bool defeat = continueMode == 1;
    // The row picks the titles, texts, button names and cells together. Defeat or not, and
    // something gathered or nothing, make four cases.
    const int row = defeat ? (gathered.empty() ? kDefeatEmptyRow : kDefeatRow)
                           : (gathered.empty() ? kGatheredEmptyRow : kGatheredRow);
    const std::vector<std::string> titles = strings->getTitle(row);
    const std::vector<std::string> texts = strings->getPopupText(row);
    const std::vector<std::string> names = strings->getButtonName(row);
    const std::vector<int> cells = strings->getButtonCell(row);
    StageManager* stages = StageManager::getInstance();
    const std::string place =
        stages->getDungeonName(stages->selectStage) + " " + stages->getStageName(stages->selectFloor + 1);

    if (defeat) {
        menuUi->setIsNodeVisible(kDefeatDecoNode, true);
        menuUi->setIsNodeVisible(kGatheredDecoNode, false);
        menuUi->setText(
            std::vector<std::string>{at(titles, 0), at(texts, 0), at(texts, 1), at(titles, 1), at(texts, 2)});
        // Text slots 4 and 5 are alternatives: one shows with gathered things, the other when
        // there are none.
        menuUi->setIsTextVisible(4, !gathered.empty());
        menuUi->setIsTextVisible(5, gathered.empty());
        // Name, cell and node offset share one number for each button, so the order in the string
        // table decides which label lands on which button.
        giveUpButtonUi = makeButton(GIVE_UP, kButtonScreen, at(names, 0), at(cells, 0), kFirstButtonNode,
                                    [this] { showEndCheck(); });
        itemButtonUi = makeButton(ITEM, kButtonScreen, at(names, 1), at(cells, 1), kFirstButtonNode + 1,
                                  [this] { showUseItemSelect(); });
        diamondButtonUi = makeButton(DIAMOND, kButtonScreen, at(names, 2), at(cells, 2), kFirstButtonNode + 2,
                                     [this] { showUseDiamond(); });
    } else {
        menuUi->setIsNodeVisible(kDefeatDecoNode, false);
        menuUi->setIsNodeVisible(kGatheredDecoNode, true);
        menuUi->setText(
            std::vector<std::string>{at(titles, 0), at(texts, 0), place, at(titles, 1), at(texts, 1)});
        menuUi->setIsTextVisible(4, false);
        menuUi->setIsTextVisible(5, gathered.empty());
        // Outside a defeat there is nothing to give up, so this button closes at once without
        // asking. GIVE_UP serves here as the index by which makeButton tells presses apart.
        giveUpButtonUi = makeButton(GIVE_UP, kCloseScreen, at(names, 0), at(cells, 0), kCloseNode, [this] {
            engine::log("-- button exit --");
            closePop();
        });
    }
}

// Expects at least one entry, since an empty list would still count as one row; initMenu checks
// this before the call.
void ContinueLayer::buildGrid(const std::vector<std::pair<int, int>>& gathered) {
    AnimeManager* animes = AnimeManager::getInstance();
    const int n = static_cast<int>(gathered.size());
    // Rounds up: if there were five columns, 12 icons would give (12 - 1) / 5 + 1 = 3 rows, and 10
    // icons 9 / 5 + 1 = 2.
    const int rows = (n - 1) / kColumns + 1;
    CustomMenu* outer = CustomMenu::create();
    std::vector<CustomMenu*> rowMenus;
    for (int r = 0; r < rows; ++r) {
        // The last row holds the remainder, except when the count divides evenly: the remainder is
        // then 0 and the row is full.
        const int inRow = r < rows - 1 || n % kColumns == 0 ? kColumns : n % kColumns;
        CustomMenu* rowMenu = CustomMenu::create();
        for (int c = 0; c < kColumns; ++c) {
            engine::MenuItem* cell = engine::MenuItem::create([](engine::Ref*) {});
            cell->setContentSize(engine::Size(kCellSize, kCellSize));
            cell->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            cell->setTag(r * kColumns + c);
            rowMenu->addChild(cell);
            // The cell is already in the row at this point. Empty cells stay in as spacers, so
            // that a short last row lines up with the columns above.
            if (c >= inRow) continue;
            const auto [kind, rare] = gathered[static_cast<size_t>(r * kColumns + c)];
            BaseUI* icon = BaseUI::create();
            icon->setData(kIconScreen, 0);
            icon->setScale(kIconScale);
            icon->setIsButtonTouch(0, false);
            AnimeSprite* sprite = animes->createAnime(kIconAnime, 0);
            // Capsules land on even numbers and boxes on odd ones: rare 1 gives (1 + 3) * 2 = 8
            // for an animal, (1 + 8) * 2 = 18 for a plant and 1 * 2 + 1 = 3 for a box.
            const int anime = kind == 0 ? (rare + 3) * 2 : kind == 1 ? (rare + 8) * 2 : rare * 2 + 1;
            sprite->setAnime(anime, 1, false);
            sprite->setAnimeStep(0.0f);
            icon->setNode(0, sprite);
            cell->addChild(icon);
            // Remembered so that the destructor can hand the sprite back to the AnimeManager.
            capsuleIconSprites.push_back(sprite);
        }
        rowMenu->alignItemsHorizontallyWithPadding(kCellSpacing);
        rowMenu->setPositionY(kRowMenuY);
        // The holder gives the row menu a height of one cell, and with a padding of 0 that height
        // alone sets the distance between rows.
        engine::MenuItem* holder = engine::MenuItem::create();
        holder->setContentSize(engine::Size(0.0f, kCellSize));
        holder->addChild(rowMenu);
        outer->addChild(holder);
        rowMenus.push_back(rowMenu);
    }
    outer->alignItemsVerticallyWithPadding(0.0f);
    CustomScrollNode* scroll = CustomScrollNode::create();
    engine::Size view(kListWidth, kListHeight);
    // The list shrinks to the room its node offers but never grows past the constants. A side of 0
    // is ignored, as it would leave nothing to see.
    if (const engine::Node* holder = menuUi->getWidget(PartNode, kListNode)) {
        const engine::Size room = holder->getContentSize();
        if (room.width > 0.0f) view.width = std::min(view.width, room.width);
        if (room.height > 0.0f) view.height = std::min(view.height, room.height);
    }
    scroll->initialize(engine::Vec2(0.0f, 0.0f), view);
    scroll->setScrollHeight(outer, rows, static_cast<int>(kCellSize), 0);
    scroll->setSubMenu(rowMenus);
    menuUi->setNode(kListNode, scroll);
}

// Builds one button and puts it on the given node of the frame, so menuUi has to exist already.
// The index marks which button is pressed, the action is what a completed press does.
BaseUI* ContinueLayer::makeButton(int index, int screen, const std::string& name, int cell, int node,
                                  const Action& action) {
    StringManager* strings = StringManager::getInstance();
    BaseUI* button = BaseUI::create();
    button->setData(screen, 0);
    button->setText(0, name);
    if (screen == kButtonScreen) {
        button->setIsImageVisible(0, false);
        // The two screens place the same cell differently: cell 2 becomes part cell 22 here and 11
        // on the close button.
        button->setPartsCell(0, cell + 20);
        button->setTextColorSet(0, strings->getFontColorIn(cell), strings->getFontColorOut(cell), 3);
    } else {
        button->setIsImageVisible(std::vector<bool>{false, false, false});
        button->setIsTextVisible(std::vector<bool>{true, false, false});
        button->setPartsCell(0, cell + 9);
    }
    // The first callback arms the button, the second disarms it without acting, the third disarms
    // it and acts. The armed state is shared by the whole layer, so while one button is held the
    // others refuse a press, and a release counts only for the button that was armed.
    button->setTouchCallback(
        0,
        [this, button, index](engine::Ref*) {
            if (isButtonPushed || isWaitingReply) return;
            isButtonPushed = true;
            selectButtonIndex = index;
            button->setAnime(0, 1, 1);
        },
        [this, button, index](engine::Ref*) {
            if (!isButtonPushed || selectButtonIndex != index) return;
            isButtonPushed = false;
            button->setAnime(0, 2, 1);
        },
        [this, button, index, action](engine::Ref*) {
            if (!isButtonPushed || selectButtonIndex != index) return;
            // Cleared before the action runs, so the buttons can be pressed again whatever the
            // action opens.
            isButtonPushed = false;
            button->setAnime(0, 3, 1);
            Kob_SoundManager::PlaySound(kButtonSound);
            action();
        },
        0.0f, -1);
    menuUi->setNode(node, button);
    return button;
}

// The frame's open pose: the trigger and the frame check may both mark it; the sound and the guide come
// once.
void ContinueLayer::opened() {
    if (openings > 0) return;
    openings = 1;
    openSound();
    // The guide belongs to the defeat offer and comes up until the TutorialManager reports it as
    // done.
    if (continueMode == 1 && !TutorialManager::getInstance()->getFirstAction(kBonusGuide))
        showFirstAction(kBonusGuide);
}

// Only starts the closing. The layer is removed by the play end callback that initMenu put on the
// frame row.
void ContinueLayer::closePop() {
    isClosing = true;
    if (menuUi) menuUi->setAnimeStep(kFrameRow, 1);
    closeSound();
}

void ContinueLayer::showEndCheck() {
    engine::log("-- showEndCheck --");
    StringManager* strings = StringManager::getInstance();
    const std::vector<std::string> texts = strings->getPopupText(kGiveUpRow);
    endCheckDialog = engine::createAutoreleased<DialogLayer>();
    if (!endCheckDialog) return;
    // The callbacks capture a plain pointer, because a counted reference kept inside the dialog's
    // own callback could hold the dialog alive for good.
    DialogLayer* dialog = endCheckDialog.get();
    endCheckDialog->setData(at(strings->getTitle(kGiveUpRow), 0), {at(texts, 0), at(texts, 1), "", ""},
                            strings->getButtonName(kGiveUpRow), strings->getButtonCell(kGiveUpRow),
                            {[dialog](engine::Ref*) { dialog->closeDialog(); },
                             [this, dialog](engine::Ref*) {
                                 dialog->closeDialog();
                                 if (giveUpCallback) {
                                     // The callback may bring down this layer and the member with
                                     // it, so a local copy is what runs.
                                     Action callback = giveUpCallback;
                                     callback();
                                 }
                             }});
    // The qualified name calls ModalLayer's version directly and passes over any override in the
    // dialog class.
    endCheckDialog->ModalLayer::setIsActive(true);
    contentLayer->addChild(endCheckDialog.get(), kPopupZ);
}

void ContinueLayer::showFirstAction(int n) {
    TutorialManager* tutorial = TutorialManager::getInstance();
    firstActionLayer = engine::createAutoreleased<FirstActionLayer>();
    if (!firstActionLayer) return;
    firstActionLayer->initParam(n, tutorial->getFirstActionNaviAnime(n),
                                tutorial->getFirstActionNaviPosition(n),
                                tutorial->getFirstActionNaviBackGround(n), tutorial->getFirstActionText(n));
    firstActionLayer->setTouchCallback(nullptr, nullptr, [this, n](engine::Ref*) {
        // One bonus per guide: a second tap while the reply is awaited sends nothing more.
        if (!firstActionLayer || firstActionLayer->getIsClosing()) return;
        TutorialManager::getInstance()->endFirstAction(n);
        ServerApiCalls::getInstance()->serverApi_GetBonusItem(kBonusItem);
        firstActionLayer->setTouchCallback(nullptr, nullptr, nullptr);
        waitContinuItemResult();
    });
    addChild(firstActionLayer.get(), kGuideZ);
    firstActionLayer->setGlobalZOrder(static_cast<float>(kGuideZ));
    firstActionLayer->ModalLayer::setIsActive(true);
}

// Does nothing when no guide is open. Dropping the reference leaves the guide to its parent while
// it closes, and a late tap then finds a null pointer and stops.
void ContinueLayer::closeFirstAction() {
    if (!firstActionLayer) return;
    firstActionLayer->setCloseCallback([](engine::Ref*) {});
    firstActionLayer->closeLayer();
    firstActionLayer = nullptr;
}

// The bonus item is listed once its reply is in; a refused bonus (the error watch shows it) closes the
// guide without one.
void ContinueLayer::waitContinuItemResult() {
    ServerApiCalls* api = ServerApiCalls::getInstance();
    // Looks once and, if the call is still out, schedules itself again after kWaitSeconds. The
    // wait is an action of this layer, so no thread is blocked.
    if (!api->isWorking()) {
        if (api->isResultReady) {
            PlayerManager::getInstance()->serverDataUpdate();
            PlayerManager::getInstance()->updateUserItemData();
        }
        closeFirstAction();
        return;
    }
    runAction(engine::Sequence::create(engine::DelayTime::create(kWaitSeconds),
                                       engine::CallFunc::create([this] { waitContinuItemResult(); }),
                                       nullptr));
}

// --- The paid continues ------------------------------------------------------------------------------------

int ContinueLayer::paymentSize() const {
    // What one continue costs, in the unit that heldForPayment counts: diamonds on the diamond
    // road, otherwise one item.
    return isDiamondRoad ? needStone : 1;
}

// Without a player the count is 0, so any positive price then leads to the shortfall popup.
int64_t ContinueLayer::heldStones() {
    const Player* p = PlayerManager::getInstance()->player;
    if (p == nullptr) return 0;
    return diamondTotal(p->playerParam.user_info);
}

// Reads by recoveryId, which the caller has to set first. Both popups and the mana shown at the
// end use the three values kept here.
void ContinueLayer::readRecovery() {
    RecoveryManager* recoveries = RecoveryManager::getInstance();
    recoveryLife = recoveries->getRecoveryLife(recoveryId);
    recoveryMana = recoveries->getRecoveryDungeonMana(recoveryId);
    recoveryType = recoveries->getRecoveryType(recoveryId);
}

void ContinueLayer::showUseItemSelect() {
    engine::log("-- showUseItemSelect --");
    useItemSelectLayer = engine::createAutoreleased<UseItemSelectLayer>();
    if (!useItemSelectLayer) return;
    UseItemSelectLayer* chooser = useItemSelectLayer.get();
    // The item leaves the holdings when the server's reply to its use is merged.
    chooser->takesItemOnPick = false;
    chooser->setItemType(kContinueItemKind);
    addChild(chooser, kPopupZ);
    chooser->onItemSelected = [this, chooser](engine::Ref*) {
        // A pick made while an exchange is running is dropped, so useItemId cannot change under a
        // payment that is compared by it later.
        if (isWaitingReply) return;
        useItemId = chooser->selectedItemId;
        chooser->closeLayer();
        showUseEnd(1);
    };
}

void ContinueLayer::showUseDiamond() {
    engine::log("-- ShowUseDiamond --");
    RecoveryManager* recoveries = RecoveryManager::getInstance();
    recoveryId = recoveries->getRecoveryId(recoveryRow);
    // The counts stay in members because showUseEnd(0) takes nowStone as the holding before
    // payment, and paymentSize takes needStone as the price. The diamond road therefore has to
    // come through here first.
    nowStone = heldStones();
    needStone = recoveries->getUseDiamondNum(recoveryId);
    nextStone = nowStone - needStone;
    engine::log("nowStone:%lld needStone:%d nextStone:%lld", static_cast<long long>(nowStone), needStone,
                static_cast<long long>(nextStone));
    readRecovery();

    StringManager* strings = StringManager::getInstance();
    // Holding exactly the price is enough: 50 held and 50 needed leave 0. With 30 held the rest is
    // -20, and the popup leads to the shop.
    const bool enough = nextStone >= 0;
    const int row = enough ? kDiamondRow : kShortfallRow;
    const std::vector<std::string> texts = strings->getPopupText(row);
    const std::string first = at(texts, 0) + std::to_string(needStone) + at(texts, 1);
    const std::string second = lineOf(texts, 2, recoveryLife, 3, recoveryMana, 4);
    diamondPopUp = engine::createAutoreleased<PopUpLayer>();
    if (!diamondPopUp) return;
    PopUpLayer* popup = diamondPopUp.get();
    // The first button closes the popup and pays nothing. The second goes on to the payment or to
    // the shop, depending on the count.
    std::vector<Callback> callbacks = {[popup](engine::Ref*) { popup->closePopUp(); }};
    if (enough) {
        callbacks.push_back([this, popup](engine::Ref*) {
            popup->closePopUp();
            showUseEnd(0);
        });
    } else {
        callbacks.push_back([this, popup](engine::Ref*) {
            popup->closePopUp();
            showDiamondShop();
        });
    }
    // The counts are 64 bits wide and the popup takes ints, hence the conversion by
    // saturateToInt32.
    popup->setData(enough ? 0 : 1, {at(strings->getTitle(row), 0), first, second, "", ""}, {0, 0, 0, 0, 0},
                   {0, 0, saturateToInt32(nowStone), saturateToInt32(nextStone)}, strings->getButtonCell(row),
                   strings->getButtonName(row), callbacks);
    popup->ModalLayer::setIsActive(true);
    contentLayer->addChild(popup, kPopupZ);
}

void ContinueLayer::showDiamondShop() {
    diamondShopLayer = engine::createAutoreleased<ShopDiamondLayer>();
    if (!diamondShopLayer) return;
    addChild(diamondShopLayer.get(), kPopupZ);
    // Nothing has to happen when the shop closes: the offer is still below it, and the next press
    // of the diamond button counts the diamonds afresh.
    diamondShopLayer->closeCallback = [](engine::Ref*) {};
}

// Kind 1 pays with the chosen item, any other kind with diamonds. The payment is only prepared
// here, as nextCommand; waitForContinue sends it.
void ContinueLayer::showUseEnd(int kind) {
    if (isWaitingReply) return;
    ServerApiCalls* api = ServerApiCalls::getInstance();
    StageManager* stages = StageManager::getInstance();
    // Taken before anything is sent, so that a failure of the report or of the payment shows as a
    // changed count.
    const uint32_t failedBefore = api->failedCount;
    const int stage = stages->selectStage;
    const int floor = stages->selectFloor;
    // Both roads report the continue first and pay last: the report changes nothing on the server, so a
    // refused payment leaves nothing behind, and a payment the server accepted is the last word, after
    // which the avatar lives again. The payment goes out only once the report has answered without an
    // error, so its reply is merged last and carries the record after the payment.
    isDiamondRoad = kind != 1;
    isPaymentOut = false;
    isPaymentChecked = false;
    if (kind == 1) {
        api->serverApi_SendContinueResult(stage, floor, true, 0);
        const itemParamPlayer item = ItemManager::getInstance()->getPlayerItemParam(useItemId);
        recoveryId = RecoveryManager::getInstance()->getRecoveryId(item.master.param1);
        nowStone = heldStones();
        // An item leaves the diamonds alone, so the price is 0 and the count after equals the
        // count before.
        needStone = 0;
        nextStone = nowStone;
        readRecovery();
        // The count before payment is what a later read-back is compared with, so it must be taken
        // before the item is used.
        heldBeforePayment = item.count;
        const int itemId = useItemId;
        nextCommand = [itemId] { ServerApiCalls::getInstance()->serverApi_UseItem(itemId); };
    } else {
        api->serverApi_SendContinueResult(stage, floor, true, 1);
        heldBeforePayment = nowStone;
        nextCommand = [] { ServerApiCalls::getInstance()->serverApi_UseStone(kContinueUse); };
    }
    isWaitingReply = true;
    holdWatch(true);
    waitForContinue(failedBefore);
}

// Hold and release have to stay in pairs. A call that asks for the present state returns at once,
// so the destructor and waitForContinue can both release without doing it twice.
void ContinueLayer::holdWatch(bool on) {
    if (on == isWatchHeld) return;
    isWatchHeld = on;
    if (on)
        MultiResolutionLayer::holdErrorWatch();
    else
        MultiResolutionLayer::releaseErrorWatch();
}

int64_t ContinueLayer::heldForPayment() const {
    if (isDiamondRoad) return heldStones();
    return ItemManager::getInstance()->getPlayerItemParam(useItemId).count;
}

// The avatar lives again only on a continue the server accepted: the report and then the payment (item
// or diamonds) both answered without an error. The merged reply gives the item count and diamonds.
void ContinueLayer::waitForContinue(uint32_t failedBefore) {
    // Runs once per reply: after the report it sends the payment, after the payment it settles,
    // and after a failed payment it reads the record back once and then settles. While a call is
    // out it just comes back later.
    ServerApiCalls* api = ServerApiCalls::getInstance();
    if (api->isWorking()) {
        runAction(engine::Sequence::create(
            engine::DelayTime::create(kWaitSeconds),
            engine::CallFunc::create([this, failedBefore] { waitForContinue(failedBefore); }), nullptr));
        return;
    }
    const bool refused = api->failedCount != failedBefore;
    if (!refused && nextCommand) {
        std::function<void()> send = std::move(nextCommand);
        // A moved-from function has no promised state, so it is cleared by hand. With it empty the
        // next pass cannot send the payment again.
        nextCommand = nullptr;
        isPaymentOut = true;
        send();
        // The count from before the report is passed on unchanged; it still holds, as this point
        // is reached only if the report did not fail.
        waitForContinue(failedBefore);
        return;
    }
    // After a refused report the prepared payment is dropped here, so nothing is charged.
    nextCommand = nullptr;
    if (api->isResultReady) {
        // Merged before the holdings are compared below, since heldForPayment reads the player's
        // record.
        PlayerManager::getInstance()->serverDataUpdate();
        PlayerManager::getInstance()->updateUserItemData();
    }
    if (refused && isPaymentOut && !isPaymentChecked) {
        // A payment without an answer may still have been taken (its reply lost or late): the record is
        // read back, and a payment that went through gives its continue instead of a second charge.
        isPaymentChecked = true;
        if (isDiamondRoad)
            api->serverApi_GetPlayerStatus();
        else
            api->serverApi_GetItemList();
        // A fresh count, so that in the next pass refused speaks of the read-back and no longer of
        // the payment.
        waitForContinue(api->failedCount);
        return;
    }
    isWaitingReply = false;
    // With 80 diamonds before and a price of 50, a record showing 30 means the payment was taken;
    // one still showing 80 means it was not. For items, 3 must have become 2. A payment answered
    // at first go leaves this false, which the test below allows for.
    const bool paid = isPaymentChecked && !refused && heldForPayment() == heldBeforePayment - paymentSize();
    // A failed exchange is settled here unless the read-back failed too: the record shows the payment
    // taken (the continue follows) or not (the offer stays, nothing lost). Only an unknown payment, or a
    // refusal with its code, is left to the scene's error watch.
    if (!(isPaymentChecked && refused)) api->resetHttpError();
    // Let go after the error has been reset, so that the watch does not find one already settled
    // here.
    holdWatch(false);
    // The offer stays after a refused report, a failed read-back or a record without the payment.
    // An answered payment, or one found in the record, goes on to the result.
    if (refused || (isPaymentChecked && !paid)) {
        engine::log("-- continue refused: the offer stays --");
        return;
    }
    showResultPopup();
}

void ContinueLayer::showResultPopup() {
    StringManager* strings = StringManager::getInstance();
    const std::vector<std::string> texts = strings->getPopupText(kResultRow);
    const std::string message = lineOf(texts, 0, recoveryLife, 1, recoveryMana, 2);
    // The mana the guardian will have, figured as the refill figures it.
    const int mana = GuardianManager::refreshedMana(recoveryType, recoveryMana, maxMana, recoveryMana);
    useEndPopUp = engine::createAutoreleased<PopUpLayer>();
    if (!useEndPopUp) return;
    PopUpLayer* popup = useEndPopUp.get();
    popup->setData(2, {at(strings->getTitle(kResultRow), 0), message, "", "", ""}, {4, 3, 0, 0, 0},
                   {recoveryLife, 0, mana, 0}, strings->getButtonCell(kResultRow),
                   strings->getButtonName(kResultRow), {[this, popup](engine::Ref*) {
                       popup->closePopUp();
                       // The owner's callback may remove this layer, and closePop still uses its
                       // members afterwards, so a reference is held across both calls.
                       engine::RefPtr<ContinueLayer> keep(this);
                       Resurrection();
                       closePop();
                   }});
    popup->ModalLayer::setIsActive(true);
    contentLayer->addChild(popup, kPopupZ);
}

void ContinueLayer::Resurrection() {
    if (resurrectionCallback) {
        // Copied before the call for the same reason as the give-up callback. With none set, the
        // popup's button just closes the layer.
        Action callback = resurrectionCallback;
        callback();
    }
}

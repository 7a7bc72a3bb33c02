/*
 * Drives the preparation screen from update, where the set-up and departure polls wait for the
 * shared server client to fall idle. The first finished load builds the frame, whose opening
 * animation leads to the content: unit cards, boost slots, support and buttons. The boost vectors
 * run in parallel, one entry per filled slot, and feed the slot texts, the life value and the
 * departure. Departure is a state machine that sends the quest, spends the chosen boosts one at a
 * time and then changes the scene. It compares the client's failure count before and after a
 * request to learn how that request ended.
 */
#include "dungeon/screens/DungeonSettingLayer.h"

#include <algorithm>
#include <cstdio>

#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "data/AnimalManager.h"
#include "data/DiamondTotal.h"
#include "data/ItemManager.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "data/StageManager.h"
#include "dungeon/guardian/GuardianManager.h"
#include "dungeon/screens/SupportSelectLayer.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "net/ServerApiCalls.h"
#include "ui/BaseUI.h"
#include "ui/PopUpLayer.h"

namespace {

constexpr engine::Color4B kChosenText(255, 93, 43, 255);
constexpr engine::Color4B kPlainText(30, 30, 30, 255);
constexpr engine::Color3B kCountLeft(255, 255, 255);
constexpr engine::Color3B kCountGone(255, 28, 28);
constexpr const char* kNotSet = "未設定";

// Depart button (screen 116) animations on its row 0.
constexpr int kIdleAnime = 0;
constexpr int kPressAnime = 1;
constexpr int kReleaseAnime = 2;
constexpr int kTapAnime = 3;
constexpr int kDepartCell = 10;

// Paging: the scroll position and the unit after a press, by arrow tag and unit before.
struct Page {
    int tag;
    int unitBefore;
    float percent;
    int unitAfter;
};
// Unit u sits at 50 * u percent. The row {1, 1, 100, 2} means that the forward arrow on the second
// card scrolls to the end and leaves the third card chosen. Both directions wrap: forward from
// unit 2 goes to 0 percent, back from unit 0 goes to 100.
constexpr Page kPages[] = {
    {1, 0, 50.0f, 1},  {1, 1, 100.0f, 2}, {1, 2, 0.0f, 0},
    {0, 0, 100.0f, 2}, {0, 1, 0.0f, 0},   {0, 2, 50.0f, 1},
};

// Null while the manager holds no record, so callers test the result first.
Player* player() {
    return PlayerManager::getInstance()->player;
}

// Without a record this hands out one shared empty map, so lookups need no null check. The map is
// for reading: an entry written into the fallback would still be there for the next caller.
engine::VariantMap& userInfo() {
    static engine::VariantMap none;
    Player* record = player();
    return record ? record->playerParam.user_info : none;
}

int infoValue(const char* key) {
    return engine::valueOf(userInfo(), key).asInt();
}

// The pattern must take exactly one int. The result is cut at 95 bytes, and Japanese text uses
// several bytes per character.
std::string format(const char* pattern, int value) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// The boost's effect as the slot shows it: "param1" + 100 percent.
std::string effectText(const itemParamPlayer& item) {
    // A param1 of 50 gives "150%". Zero takes the constant, which is the same text the sum would
    // give.
    return item.master.param1 == 0 ? std::string("100%") : format("%d%%", item.master.param1 + 100);
}

}  // namespace

DungeonSettingLayer::DungeonSettingLayer() = default;

DungeonSettingLayer::~DungeonSettingLayer() {
    engine::log("DungeonSettingLayer destructor");
}

bool DungeonSettingLayer::init() {
    engine::log("-- DungeonSettingLayer init --");
    if (!ScreenEffectLayer::init()) return false;
    setIsLoading(true, 0);
    ServerApiCalls* api = ServerApiCalls::getInstance();
    // The replies are not awaited here: pollSetup takes them over once the client has stopped
    // working.
    api->serverApi_GetRandomUser(kSupportCandidates);
    api->serverApi_GetCustomizeGiant();
    api->serverApi_GetItemList();
    // supportIndex 0 stands for no support and positive values count from 1 into userList. Unit 0
    // matches the scroller's starting position, so both choices from an earlier visit are dropped.
    if (Player* record = player()) {
        record->selectedUnit = 0;
        record->supportIndex = 0;
    }
    isSettingShown = false;
    isDepartPressed = false;
    scheduleUpdate();
    return true;
}

// With no boost chosen, the accepted start and the scene change can fall in one frame, because
// checkStartQuest reaches spendBoostItems through depart. The call at the end then finds the state
// Departed and returns.
void DungeonSettingLayer::update(float dt) {
    WorldSceneLayer::update(dt);
    pollLifeUpgrade();
    pollSetup();
    checkStartQuest();
    spendBoostItems();
}

// Not limited to the set-up: an idle frame with a result ready passes here later too and refreshes
// the player, item and guardian data again. The flag below keeps the frame from being built a
// second time.
void DungeonSettingLayer::pollSetup() {
    ServerApiCalls* api = ServerApiCalls::getInstance();
    if (api->isWorking() || !api->isResultReady) return;
    PlayerManager* players = PlayerManager::getInstance();
    players->serverDataUpdate();
    players->updateUserItemData();
    players->updateGurdianDataFromPlayer(GuardianManager::getInstance()->guardian);
    if (!isSettingShown) {
        isSettingShown = true;
        showDungeonSetting();
    }
}

// --- Frame and content -----------------------------------------------------------------------------------

void DungeonSettingLayer::showDungeonSetting() {
    engine::log("--  showDungeonSetting --");
    createHeadLine(kHeadLineRow, 0, 1);

    settingFrame = BaseUI::create();
    settingFrame->setData(kFrameScreen, 0);
    settingFrame->setAnime(kFrameRow, 1, 1);
    settingFrame->setTriggerCallback(kFrameRow, 0, [this](engine::Ref*) {
        settingFrame->setAnimeStep(kFrameRow, 0);
        refreshFrame();
    });
    settingFrame->setAnimeFrameChecker(kFrameRow, kFrameCheckFrame, 0, [this](engine::Ref*) {
        engine::log("-- settingAnimeEnd --");
        refreshFrame();
    });
    addChild(settingFrame, kFrameZ);
    if (StageManager::getInstance()->selectStage == StageManager::kBingoStage)
        settingFrame->setIsNodeVisible(kFrameBackGroundNode, false);

    settingPanel = BaseUI::create();
    settingPanel->setData(kPanelScreen, 0);
    settingFrame->setNode(kFramePanelNode, settingPanel);
    // The bitmap texts start hidden, and updateBoostItem later shows the two that belong to a
    // filled slot.
    settingPanel->setIsBMFontVisble(std::vector<bool>(13, false));
}

void DungeonSettingLayer::refreshFrame() {
    // The frame's hold is reached by its trigger and by the frame check; the content is built once.
    if (contentBuilds > 0) return;
    // Counted before the build starts, so a callback arriving during it finds the guard closed.
    ++contentBuilds;

    arrows.clear();
    // The tags are the keys of kPages: 0 for back, 1 for forward.
    for (int tag = 0; tag < 2; ++tag) {
        BaseUI* arrow = BaseUI::create();
        arrow->setData(kArrowScreen, 0);
        arrow->setTag(tag);
        if (tag == 1) arrow->setAnime(0, 1, 0);
        // The arrow passes itself on, since pushArrow reads the direction from the tag of the node
        // it receives.
        arrow->setTouchCallback(
            0, nullptr, nullptr, [this, arrow](engine::Ref*) { pushArrow(arrow); }, 0, -1);
        settingFrame->setNode(tag == 0 ? kFrameBackArrowNode : kFrameForwardArrowNode, arrow);
        arrows.push_back(arrow);
    }

    // Texts 1 to 5 and images 2 and 3 describe the chosen friend. They stay hidden until
    // refreshSupport finds a choice.
    settingPanel->setIsTextVisible(std::vector<bool>{true, false, false, false, false, false});
    settingPanel->setIsImageVisible(2, false);
    settingPanel->setIsImageVisible(3, false);
    Player* record = player();
    const std::vector<int32_t>* cleared = record ? &record->clearedFloorCounts : nullptr;
    // The count of the second entry decides, as kSupportStage is 1. A missing record or a list too
    // short for that index counts as zero floors, which keeps support locked.
    const int supportFloors = cleared && static_cast<size_t>(kSupportStage) < cleared->size()
                                  ? (*cleared)[static_cast<size_t>(kSupportStage)]
                                  : 0;
    if (supportFloors < kSupportFloors) {
        settingPanel->setText(kSupportLockTextIndex, kSupportLockText);
    } else {
        // The support button gets its callback in this branch alone, so a tap does nothing while
        // the lock is shown.
        settingPanel->setIsNodeVisible(kSupportLockNode, false);
        settingPanel->setTouchCallback(
            kSupportButton, nullptr, nullptr, [this](engine::Ref*) { showSupportSelect(); }, 0, -1);
    }

    lifeUpButton = BaseUI::create();
    lifeUpButton->setData(kLifeUpScreen, 0);
    settingPanel->setNode(kLifeUpNode, lifeUpButton);
    // The first two callbacks just switch the button's animation; the third one acts.
    settingPanel->setTouchCallback(
        kLifeUpButton, [this](engine::Ref*) { lifeUpButton->setAnime(0, kPressAnime, 1); },
        [this](engine::Ref*) { lifeUpButton->setAnime(0, kReleaseAnime, 1); },
        [this](engine::Ref*) {
            lifeUpButton->setAnime(0, kTapAnime, 1);
            Kob_SoundManager::PlaySound(kButtonSound);
            showLifeAdd();
        },
        0, -1);

    departButton = BaseUI::create();
    departButton->setData(kDepartScreen, 0);
    departButton->setText(0, kDepartText);
    departButton->setPartsCell(0, kDepartCell);
    departButton->setIsImageVisible(std::vector<bool>{false, false, false});
    departButton->setIsTextVisible(std::vector<bool>{true, false, false});
    bindDepartButton();
    settingPanel->setNode(kDepartNode, departButton);

    refreshUnit();
    refreshBoost();
    // The cover raised in init stays up until the content stands, so the player does not see it
    // half built.
    setIsLoading(false, 0);
}

void DungeonSettingLayer::refreshUnit() {
    Player* record = player();
    if (!record) return;
    ItemManager* items = ItemManager::getInstance();
    AnimalManager* animals = AnimalManager::getInstance();
    GuardianManager* guardian = GuardianManager::getInstance();
    unitCards.clear();
    std::vector<engine::MenuItem*> menuItems;
    for (int u = 0; u < kUnitCount; ++u) {
        const guardianUnit& unit = record->playerParam.guardianUnits[static_cast<size_t>(u)];
        engine::MenuItem* item = engine::MenuItem::create();
        item->setContentSize(engine::Size(kUnitWidth, kUnitHeight));
        item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        engine::Node* holder = engine::Node::create();
        BaseUI* card = BaseUI::create();
        card->setData(kUnitScreen, 0);
        holder->addChild(card, kUnitZ);
        item->addChild(holder);

        card->setText(0, format("ユニット%d", u + 1));
        // The unit stores an avatar category, so the picture takes three lookups: category to item
        // id, item id to master data, and the master's icon id to a file name.
        const int armor = items->getItemIdfromCategoryId(kArmorItemType, unit.avatarCategoryId);
        card->setImageFile(0, items->getIconFileNameActive(items->getMasterItemParam(armor).icon_id));
        const int32_t slots[3] = {unit.animalId1, unit.animalId2, unit.animalId3};
        // Slot k uses image k for the animal, image k + 3 for the empty state, and texts 2k - 1
        // and 2k. Slot 2 therefore has images 2 and 5 and texts 3 and 4. An animal id below 1
        // means that the slot is empty.
        for (int k = 1; k <= 3; ++k) {
            const int a = slots[k - 1];
            const bool empty = a < 1;
            card->setIsImageVisible(k, !empty);
            card->setIsImageVisible(k + 3, empty);
            card->setIsTextVisible(2 * k - 1, !empty);
            card->setIsTextVisible(2 * k, !empty);
            if (empty) continue;
            card->setImageFile(k, animals->getAnimalIconName(a));
            card->setText(2 * k - 1, guardian->getDungeonMagicName(animals->getAnimalDungeonMagicType(a)));
        }
        menuItems.push_back(item);
        unitCards.push_back(card);
    }
    CustomMenu* menu = CustomMenu::createWithArray(menuItems);
    // Zero padding keeps the cards exactly kUnitWidth apart, which the paging relies on. Three
    // cards of 612 make 1836; behind a window of 612 that leaves 1224 to travel, so 50 percent is
    // one card.
    menu->alignItemsHorizontallyWithPadding(0.0f);
    unitScroller = CustomScrollNode::create();
    unitScroller->initialize(engine::Vec2(0.0f, 0.0f), engine::Size(kUnitWidth, kUnitHeight));
    unitScroller->setScrollWidth(menu, kUnitCount, static_cast<int>(kUnitWidth), 0);
    settingFrame->setNode(kFrameUnitNode, unitScroller);
    // Scrolling by finger is off because pushArrow is what moves selectedUnit: a card dragged into
    // view would not become the chosen one.
    unitScroller->IsTouch(false);
}

void DungeonSettingLayer::pushArrow(engine::Ref* sender) {
    engine::log("-- push arrow --");
    Kob_SoundManager::PlaySound(kButtonSound);
    auto* arrow = dynamic_cast<engine::Node*>(sender);
    Player* record = player();
    if (!arrow || !record) return;
    // The current unit and the arrow's tag pick the row. A selectedUnit outside 0 to 2 matches no
    // row, and the press then changes nothing but has already played its sound.
    for (const Page& page : kPages) {
        if (page.tag != arrow->getTag() || page.unitBefore != record->selectedUnit) continue;
        if (unitScroller) unitScroller->scrollToPercentHorizontal(page.percent, kPageSeconds, false);
        record->selectedUnit = page.unitAfter;
        // Needed because the unit has just changed: going on, a forward press from unit 0 would
        // match the next two rows as well and end at unit 0 again.
        return;
    }
}

// --- Support -----------------------------------------------------------------------------------------

void DungeonSettingLayer::showSupportSelect() {
    Kob_SoundManager::PlaySound(kButtonSound);
    SupportSelectLayer* chooser = engine::createAutoreleased<SupportSelectLayer>();
    if (!chooser) return;
    supportChooser = chooser;
    chooser->onClose = [this, chooser](engine::Ref*) {
        refreshSupport();
        // Keeps the chooser alive to the end of this callback, which the chooser itself stores,
        // while the member and the parent let go of it.
        engine::RefPtr<SupportSelectLayer> keep(chooser);
        // Compared first, so that closing an older chooser does not clear the reference to a newer
        // one.
        if (supportChooser == chooser) supportChooser.reset();
        chooser->removeFromParentAndCleanup(true);
    };
    addChild(chooser);
}

// Switches the support area between two states: texts 1 to 5 with images 2 and 3 for a chosen
// friend, or text 6 with image 0 for none. Both sets are written on each call, so going back to no
// support also hides the old details.
void DungeonSettingLayer::refreshSupport() {
    Player* record = player();
    if (!record || !settingPanel) return;
    const bool chosen = record->supportIndex != 0;
    for (int i = 1; i <= 5; ++i) settingPanel->setIsTextVisible(i, chosen);
    settingPanel->setIsImageVisible(2, chosen);
    settingPanel->setIsImageVisible(3, chosen);
    settingPanel->setIsTextVisible(kNoSupportText, !chosen);
    settingPanel->setIsImageVisible(kNoSupportImage, !chosen);
    if (!chosen) return;

    // The details come from supportFriend, not from the candidate list; depart copies the chosen
    // candidate into the same field again before the run.
    const engine::VariantMap& support = record->playerParam.supportFriend;
    const int id = engine::valueOf(support, "friend_animal_id").asInt();
    AnimalManager* animals = AnimalManager::getInstance();
    GuardianManager* guardian = GuardianManager::getInstance();
    // The magic type leads to both the name in text 4 and the icon in image 3.
    const int magicType = animals->getAnimalDungeonMagicType(id);
    settingPanel->setText(1, format("Lv%d", engine::valueOf(support, "level").asInt()));
    settingPanel->setText(2, engine::valueOf(support, "name").asString());
    settingPanel->setText(3, animals->getAnimalName(id));
    char magic[160];
    // c_str is read within the same full expression, so a name returned as a temporary is still
    // alive here. Longer text is cut at 159 bytes.
    std::snprintf(magic, sizeof magic, "魔法：%sLv%d", guardian->getDungeonMagicName(magicType).c_str(),
                  animals->getMagicLevel(id, engine::valueOf(support, "animal_count").asInt()));
    settingPanel->setText(4, magic);
    settingPanel->setText(5, format("マナ：%d", animals->getDefalutMana(id)));
    settingPanel->setImageFile(2, animals->getAnimalIconName(id));
    settingPanel->setImageFile(
        3, ItemManager::getInstance()->getIconFileNameActive(guardian->getMagicIconId(magicType)));
}

// --- Departure ---------------------------------------------------------------------------------------

void DungeonSettingLayer::bindDepartButton() {
    // isDepartPressed ties the three callbacks together: the second and third act only after a
    // press and clear the flag, so one press leads to one of them at most.
    BaseUI* button = departButton;
    departButton->setTouchCallback(
        0,
        [this, button](engine::Ref*) {
            if (isDepartPressed) return;
            isDepartPressed = true;
            button->setAnime(0, kPressAnime, 1);
            // Removes the end callback left by an earlier release or tap, which would otherwise
            // put the button back to idle when the press animation ends.
            button->setPlayEndCallback(0, nullptr);
        },
        [this, button](engine::Ref*) {
            if (!isDepartPressed) return;
            isDepartPressed = false;
            button->setAnime(0, kReleaseAnime, 1);
            button->setPlayEndCallback(0, [button](engine::Ref*) { button->setAnime(0, kIdleAnime, 0); });
        },
        [this, button](engine::Ref*) {
            if (!isDepartPressed) return;
            isDepartPressed = false;
            button->setAnime(0, kTapAnime, 1);
            button->setPlayEndCallback(0, [button](engine::Ref*) { button->setAnime(0, kIdleAnime, 0); });
            Kob_SoundManager::PlaySound(kDepartSound);
            onDepart();
        },
        0, -1);
}

// Stamina equal to the floor's cost is enough: with 10 held and a cost of 10 the start goes ahead,
// with 9 the popup opens and the departure state stays untouched.
void DungeonSettingLayer::onDepart() {
    StageManager* stages = StageManager::getInstance();
    if (infoValue("stamina") < stages->getFloorStamina(stages->selectFloor)) {
        showUsePopUp(kStamina);
        return;
    }
    engine::log("-- dig button --");
    // No second start while this one is on its way.
    departButton->setIsButtonTouch(0, false);
    // If the client is busy, the call below returns without sending. The state then stays
    // WaitingToSend and checkStartQuest tries again in later frames.
    departure = Departure::WaitingToSend;
    sendStartQuest();
}

void DungeonSettingLayer::sendStartQuest() {
    ServerApiCalls* api = ServerApiCalls::getInstance();
    if (departure != Departure::WaitingToSend || api->isWorking()) return;
    // Read while the client is idle, directly before sending. If it is 4 here and 5 once the
    // client is idle again, this start failed.
    failuresBeforeStart = api->failedCount;
    StageManager* stages = StageManager::getInstance();
    // The server's contract: no assistant and pattern 0, whatever support and unit are chosen.
    api->serverApi_StartQuest(stages->selectStage, stages->selectFloor, 0, 0);
    departure = Departure::WaitingForStart;
}

// Does two jobs in turn: it sends a start that had to wait, then judges one that has ended. In the
// states None, SpendingBoosts and Departed it does nothing.
void DungeonSettingLayer::checkStartQuest() {
    if (departure == Departure::WaitingToSend) sendStartQuest();
    ServerApiCalls* api = ServerApiCalls::getInstance();
    if (departure != Departure::WaitingForStart || api->isWorking()) return;
    // Tested for inequality rather than for a larger value, which still works if the unsigned
    // counter wraps round to zero.
    if (api->failedCount != failuresBeforeStart) {
        // Refused or lost: the error watch shows its alert and the player stays here.
        engine::log("-- StartQuest refused: staying --");
        // Undoes what onDepart set, the state and the touch lock, so that the next tap can start
        // over.
        departure = Departure::None;
        if (departButton) departButton->setIsButtonTouch(0, true);
        return;
    }
    depart();
}

// The state moves on first, so checkStartQuest does not come here again for the same start.
void DungeonSettingLayer::depart() {
    departure = Departure::SpendingBoosts;
    // The run's music takes over only from a start the server accepted.
    Kob_SoundManager::StopMusic();
    Kob_SoundManager::StopSound();
    if (Player* record = player()) {
        // The run takes the support chosen here or none: the record's one support field is also where
        // the friend screens keep the user they looked up.
        const engine::VariantList& candidates = record->userList;
        const int chosen = record->supportIndex;
        // supportIndex counts from 1: choice 3 of 10 candidates takes element 2. Zero, or a number
        // beyond the list, goes to the other branch, which clears both the index and the friend.
        if (chosen >= 1 && static_cast<size_t>(chosen) <= candidates.size()) {
            record->playerParam.supportFriend = candidates[static_cast<size_t>(chosen) - 1].asVariantMap();
        } else {
            record->supportIndex = 0;
            record->playerParam.supportFriend.clear();
        }
    }
    // The order matters: this fills the queue that the next call works through. With the two
    // swapped, the still empty queue could lead straight to leaving.
    useBoostItems();
    spendBoostItems();
}

// Nothing leads out of Departed, so the scene change is requested once even if update keeps
// running during the fade.
void DungeonSettingLayer::leaveForRun() {
    departure = Departure::Departed;
    if (Player* record = player()) record->ResultLooteryDataClear();
    SceneManager::getInstance()->replaceScene(kLoadingScene, SceneManager::FADE_BLACK, kLoadingFadeSeconds);
}

// --- Boost slots -------------------------------------------------------------------------------------

void DungeonSettingLayer::refreshBoost() {
    Player* record = player();
    const std::vector<itemParamPlayer> held =
        record ? record->getGameItemList(kBoostItemType, 0) : std::vector<itemParamPlayer>{};
    ItemManager* items = ItemManager::getInstance();
    boostSelections.clear();
    boostSlotKinds.clear();
    boostSlotItems.clear();
    boostSlotIcons.clear();
    // A slot is made only for a group with items, so slot number and group can differ. With items
    // in groups 0, 2 and 3, boostSlotKinds becomes {0, 2, 3} and slot 1 stands for group 2.
    for (int group = 0; group < kBoostGroups; ++group) {
        std::vector<itemParamPlayer> slot;
        for (const itemParamPlayer& item : held) {
            if (item.master.param2 == group) slot.push_back(item);
        }
        if (slot.empty()) continue;
        // Icon 0 is the inactive picture for no choice and icon s belongs to item s - 1, so a
        // selection can index this list directly.
        std::vector<std::string> icons{items->getIconFileNameDeactive(slot.front().master.icon_id)};
        for (const itemParamPlayer& item : slot)
            icons.push_back(items->getIconFileNameActive(item.master.icon_id));
        // The slot's contents are moved away here, so the icons have to be collected before.
        boostSlotItems.push_back(std::move(slot));
        boostSlotIcons.push_back(std::move(icons));
        boostSelections.push_back(0);
        boostSlotKinds.push_back(group);
    }
    // Set ahead of the loop, because updateBoostItem turns away slots at or above this count.
    boostSlotCount = static_cast<int32_t>(boostSlotItems.size());
    for (int i = 0; i < boostSlotCount; ++i) {
        settingPanel->setIsImageVisible(kFirstBoostImage + i, true);
        settingPanel->setTouchCallback(
            kFirstBoostButton + i, nullptr, nullptr, [this, i](engine::Ref*) { selectBoostItem(i); }, 0, -1);
        updateBoostItem(i);
    }
    // The covers fill the places of the missing slots in the three- and four-slot layouts.
    settingPanel->setIsImageVisible(10, boostSlotCount == 3);
    settingPanel->setIsImageVisible(11, boostSlotCount == 3 || boostSlotCount == 4);
}

// Draws one slot from its selection and changes no stock. Selection 0 shows the first item's
// count. Selection s shows item s - 1 with one already taken off, as if it were used: 3 held reads
// x2, and 1 held reads x0 in the colour for none left.
void DungeonSettingLayer::updateBoostItem(int slot) {
    if (slot < 0 || slot >= boostSlotCount) return;
    const size_t i = static_cast<size_t>(slot);
    const std::vector<itemParamPlayer>& slotItems = boostSlotItems[i];
    const int s = boostSelections[i];
    int shown = 0;
    std::string effect;
    if (s > 0) {
        engine::log("_boostState %d", s);
        engine::log("boostItemSize %d", static_cast<int>(slotItems.size()));
        const itemParamPlayer& item = slotItems[static_cast<size_t>(s) - 1];
        shown = item.count - 1;
        effect = effectText(item);
    } else {
        shown = slotItems.front().count;
    }
    // A slot owns two neighbouring bitmap texts: slot 2 writes its count to text 4 and its effect
    // to text 5. With no choice the effect is an empty string.
    settingPanel->setBMFontText(2 * slot, format("x%d", shown));
    settingPanel->setBMFontText(2 * slot + 1, effect);
    settingPanel->setIsBMFontVisble(2 * slot, true);
    settingPanel->setIsBMFontVisble(2 * slot + 1, true);
    settingPanel->setBMFontColor(2 * slot, shown != 0 ? kCountLeft : kCountGone);
    settingPanel->setIsImageVisible(kFirstBoostImage + slot, true);
    settingPanel->setImageFile(kFirstBoostImage + slot, boostSlotIcons[i][static_cast<size_t>(s)]);

    const int group = boostSlotKinds[i];
    // The life group shows the resulting total, which also depends on level and upgrades, so
    // refreshLife works it out. The other groups write to text 8 + group: group 3 uses text 11.
    if (group == kLifeGroup) {
        refreshLife();
        return;
    }
    settingPanel->setText(kLifeText + group, s > 0 ? effect : kNotSet);
    settingPanel->setTextColor(kLifeText + group, s > 0 ? kChosenText : kPlainText);
}

// Steps through 0, 1 and so on up to the number of items, then back to 0. With counts {0, 3}, a
// tap at 0 passes item 1 and stops at item 2. Selection 0 always ends the loop, so it finishes
// even when no item in the slot is held.
void DungeonSettingLayer::selectBoostItem(int slot) {
    if (slot < 0 || slot >= boostSlotCount) return;
    const size_t i = static_cast<size_t>(slot);
    const int count = static_cast<int>(boostSlotItems[i].size());
    // Items of which none is held are passed over, with the sound of each step.
    do {
        Kob_SoundManager::PlaySound(kButtonSound);
        int& s = boostSelections[i];
        s = s + 1 > count ? 0 : s + 1;
        updateBoostItem(slot);
    } while (boostSelections[i] != 0 &&
             boostSlotItems[i][static_cast<size_t>(boostSelections[i]) - 1].count == 0);
}

// Sends nothing itself: it clears the boosts in the record and notes which items spendBoostItems
// has to use.
void DungeonSettingLayer::useBoostItems() {
    Player* record = player();
    if (!record) return;
    record->resetBoost();
    boostsToSpend.clear();
    // Also bounded by kBoostSlots, because the slot number later indexes the record's
    // boostItemIds.
    for (int n = 0; n < boostSlotCount && n < Player::kBoostSlots; ++n) {
        const int s = boostSelections[static_cast<size_t>(n)];
        if (s <= 0) continue;
        // The slot travels with the item, since slots without a choice are skipped: choices in
        // slots 0 and 2 become queue entries 0 and 1 but must reach boostItemIds 0 and 2.
        boostsToSpend.push_back(
            {n, boostSlotItems[static_cast<size_t>(n)][static_cast<size_t>(s) - 1].itemId});
    }
    // None means that the first entry of the queue has not been sent yet.
    boostStep = BoostStep::None;
}

// One boost's use at a time, each sent once the client is idle, so the failure count tells how its own
// use ended: only a use the server accepted boosts the run (the result's boosted gold or experience
// reads boostItemIds). A use without an answer may still have been taken: the items are read back, and
// one gone boosts the run. After a refusal the player leaves once the error watch's alert is closed.
void DungeonSettingLayer::spendBoostItems() {
    if (departure != Departure::SpendingBoosts) return;
    ServerApiCalls* api = ServerApiCalls::getInstance();
    if (api->isWorking()) return;
    Player* record = player();
    if (boostStep != BoostStep::None && !boostsToSpend.empty()) {
        // A copy, as the entry is erased below before its slot and item id are used for the last
        // time.
        const BoostUse used = boostsToSpend.front();
        const bool failed = api->failedCount != failuresBeforeBoost;
        if (boostStep == BoostStep::Used && failed) {
            boostStep = BoostStep::Checking;
            // Taken again, because the read-back is a request of its own and its failure must not
            // be confused with that of the use.
            failuresBeforeBoost = api->failedCount;
            api->serverApi_GetItemList();
            return;
        }
        // For a use this is the final answer. For a read-back it says only that the list arrived,
        // and the count below decides.
        bool taken = !failed;
        if (boostStep == BoostStep::Checking && taken) {
            PlayerManager::getInstance()->updateUserItemData();
            // Exactly one fewer proves the use: 3 before and 2 now means taken, while 3 still held
            // means no boost.
            taken = heldCount(used.itemId) == boostHeldBefore - 1;
        }
        boostStep = BoostStep::None;
        // The entry goes whatever the outcome, so a refused boost is not sent a second time.
        boostsToSpend.erase(boostsToSpend.begin());
        if (taken && record) {
            record->boostItemIds[static_cast<size_t>(used.slot)] = used.itemId;
        } else {
            engine::log("-- UseItem %d not confirmed: no boost --", used.itemId);
        }
    }
    // The next boost goes out in the same frame that settled the one before it.
    if (!boostsToSpend.empty() && record) {
        failuresBeforeBoost = api->failedCount;
        // The stock before the use is kept for the comparison after a failed one.
        boostHeldBefore = heldCount(boostsToSpend.front().itemId);
        boostStep = BoostStep::Used;
        api->serverApi_UseItem(boostsToSpend.front().itemId);
        return;
    }
    // Whichever of these holds, the state stays SpendingBoosts and the question is asked again in
    // the next frame.
    if (isAlertUp() || api->checkResultError() || !api->checkHttpStatuCode()) return;
    leaveForRun();
}

// The error watch of this screen or of the scene it stands on shows the alert, whichever sees it first.
bool DungeonSettingLayer::isAlertUp() const {
    // Climbs from this layer to the root. Nodes of other types fail the cast and are passed over.
    for (const engine::Node* node = this; node != nullptr; node = node->getParent()) {
        const auto* layer = dynamic_cast<const MultiResolutionLayer*>(node);
        if (layer && layer->getIsAlertShown()) return true;
    }
    return false;
}

// Reads the client's own item data, which is why the read-back calls updateUserItemData before
// asking for the count.
int DungeonSettingLayer::heldCount(int itemId) {
    return ItemManager::getInstance()->getPlayerItemParam(itemId).count;
}

// --- Life value and upgrade --------------------------------------------------------------------------

void DungeonSettingLayer::refreshLife() {
    Player* record = player();
    // pollLifeUpgrade runs from the first frame on, so this can be reached before the panel
    // exists.
    if (!record || !settingPanel) return;
    int s = 0;
    int bonus = 0;
    // Groups are unique among the slots, so the search ends at the first match. Without a life
    // slot, or with none chosen, the bonus stays 0.
    for (int i = 0; i < boostSlotCount; ++i) {
        if (boostSlotKinds[static_cast<size_t>(i)] != kLifeGroup) continue;
        s = boostSelections[static_cast<size_t>(i)];
        if (s > 0) bonus = boostSlotItems[static_cast<size_t>(i)][static_cast<size_t>(s) - 1].master.param1;
        break;
    }
    settingPanel->setTextColor(kLifeText, s >= 1 ? kChosenText : kPlainText);
    // Here param1 counts as points, not as a percentage: a base of 100, 20 from upgrades and a
    // boost of 50 make 170.
    const int life = PlayerManager::getInstance()->getPlayerLife(infoValue("level")) +
                     record->getLifeAddValue(record->lifeUpCount) + bonus;
    settingPanel->setText(kLifeText, std::to_string(life));
}

// Called each frame and once more right after a request. Outcomes other than Accepted leave the
// shown life as it is.
void DungeonSettingLayer::pollLifeUpgrade() {
    if (lifeUpgrade.poll() != LifeUpgrade::Outcome::Accepted) return;
    // The payment's reply holds the server's diamonds.
    ServerApiCalls* api = ServerApiCalls::getInstance();
    if (api->isResultReady) PlayerManager::getInstance()->serverDataUpdate();
    refreshLife();
}

void DungeonSettingLayer::showLifeAdd() {
    Player* record = player();
    if (!record) return;
    record->shopMode = kLifeUpShopMode;
    PopUpLayer* popup = engine::createAutoreleased<PopUpLayer>();
    if (!popup) return;
    lifeUpPopup = popup;
    addChild(popup);

    // Brought into the int32 range before the price is subtracted, since the popup's figures are
    // ints.
    const int balance = saturateToInt32(diamondTotal(userInfo()));
    const int remaining = balance - kLifeUpPrice;
    const int base = PlayerManager::getInstance()->getPlayerLife(infoValue("level"));
    // A chosen boost is left out of both values, so the popup can show less than the panel, whose
    // total includes it.
    const int lifeNow = base + record->getLifeAddValue(record->lifeUpCount);
    const int lifeNext = base + record->getLifeAddValue(record->lifeUpCount + 1);
    // A balance equal to the price leaves 0 and still pays for the upgrade.
    const bool affordable = remaining >= 0;
    // The callbacks follow the order of the button labels passed to setData: the first declines,
    // the second pays or, when diamonds are short, opens the diamond shop.
    std::vector<Callback> callbacks{[popup](engine::Ref*) { popup->closePopUp(); }};
    if (affordable) {
        callbacks.push_back([this, popup](engine::Ref*) {
            popup->closePopUp();
            // One upgrade at a time; it counts, and the diamonds fall, once the server took the payment.
            if (lifeUpgrade.request()) pollLifeUpgrade();
        });
    } else {
        callbacks.push_back([this, popup](engine::Ref*) {
            popup->closePopUp();
            showDiamondShop();
        });
    }
    popup->setData(affordable ? 4 : 5, {"購入確認", "ライフ上限をアップしますか？", "", "", ""},
                   {kLifeUpIcon, 0, 0, 0, 0}, {lifeNow, lifeNext, balance, remaining}, {2, 1, 0},
                   {"いいえ", affordable ? "はい" : "ダイヤを購入"}, callbacks);
    // The comparison keeps a popup that closes late from clearing the reference to a newer one.
    popup->closeCallback = [this, popup](engine::Ref*) {
        if (lifeUpPopup == popup) lifeUpPopup.reset();
    };

    BaseUI* navigator = BaseUI::create();
    navigator->setData(kNavigatorScreen, 0);
    navigator->setText(std::vector<std::string>{"ダイヤを使って", "ライフ上限をアップするよ！", "", ""});
    navigator->setAnime(2, 1, 1);
    navigator->setAnime(3, 0, 1);
    navigator->setAnime(4, 1, 1);
    navigator->setTriggerCallback(2, 0, [navigator](engine::Ref*) { navigator->setAnimeStep(2, 0); });
    navigator->setTriggerCallback(4, 0, [navigator](engine::Ref*) { navigator->setAnimeStep(4, 0); });
    // One second after row 3 has played to its end, its animation 0 is set again.
    navigator->setPlayEndCallback(3, [navigator](engine::Ref*) {
        navigator->runAction(engine::Sequence::create(
            engine::DelayTime::create(1.0f),
            engine::CallFunc::create([navigator] { navigator->setAnime(3, 0, 0); }), nullptr));
    });
    navigator->setIsAnimeVisible(6, false);
    // Only a picture here: its button has nothing to do and must not take the popup's taps.
    navigator->setIsButtonTouch(0, false);
    // As a child of the popup the navigator goes away with it; lifeUpNavigator is a plain pointer
    // and holds no reference.
    popup->addChild(navigator);
    lifeUpNavigator = navigator;
}

/*
 * Shows one of three friend tabs as a scrolling list and sends the row commands. Rows travel from
 * the player record through loadList into friendDataList, are ordered by changeSort, and are
 * turned into nodes by refreshList, which rebuilds the whole list each time. A tapped row button
 * goes through selectRow and a dialog to sendRowCommand, which marks the row as pending but leaves
 * it on screen. Once the command layer is idle, update applies the replies and settles the pending
 * rows, erasing them on success and freeing them for another try on failure. Both header buttons
 * and the row buttons share one held flag, so a single button acts at a time.
 */
#include "social/FriendListScene.h"

#include <algorithm>
#include <cstdio>
#include "social/SocialCommon.h"

#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "Util/StringManager.h"
#include "data/AnimalManager.h"
#include "data/ItemManager.h"
#include "data/PlayerManager.h"
#include "dungeon/guardian/GuardianManager.h"
#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "net/ServerApiCalls.h"
#include "ui/BaseUI.h"
#include "ui/DialogLayer.h"
#include "ui/GridBuilder.h"
#include "ui/HeldButton.h"
#include "ui/SortPopUpLayer.h"

namespace {

using social::format;
using social::player;

// The popup offers the sorts in this order, and sortIndex is a position in this array, not a sort
// id.
constexpr int kSortIds[] = {FriendListScene::kSortById, FriendListScene::kSortByLevel,
                            FriendListScene::kSortByMagicLevel};

// Per tab: the player list, the list text row, the row screen and height, whether image 1 shows.
struct TabSpec {
    int tab;
    // A pointer to member, so the list is reached in the live player record at each use;
    // settleRowCommands also erases through it.
    engine::VariantList Player::PlayerParam::*list;
    int listTextRow;
    int rowScreen;
    int rowHeight;
    bool imageOne;
    // Buttons per row. It must agree with the actions refreshList puts in rowActionList and with
    // the slot arithmetic in onRowTap.
    int slots;
};
const TabSpec kTabs[] = {
    {FriendListScene::FRIENDS, &Player::PlayerParam::friend_info, 9, FriendListScene::kRowScreen,
     FriendListScene::kRowHeight, true, 2},
    {FriendListScene::SENT, &Player::PlayerParam::friend_request_info, 11, FriendListScene::kShortRowScreen,
     FriendListScene::kShortRowHeight, false, 1},
    {FriendListScene::RECEIVED, &Player::PlayerParam::friend_requested_info, 12, FriendListScene::kRowScreen,
     FriendListScene::kRowHeight, false, 2},
};

// Gives null for an unknown tab; callers then load nothing, and refreshList shows the empty text.
const TabSpec* tabSpec(int tab) {
    for (const TabSpec& spec : kTabs) {
        if (spec.tab == tab) return &spec;
    }
    return nullptr;
}

bool byUserId(const FriendData& a, const FriendData& b) {
    return a.user_id < b.user_id;
}
// Equal levels fall back to user_id, so the order does not depend on std::sort, which is not
// stable: of users 7 and 4, both at level 30, user 4 comes first.
bool byLevel(const FriendData& a, const FriendData& b) {
    return a.user_level != b.user_level ? a.user_level < b.user_level : a.user_id < b.user_id;
}
bool byMagicLevel(const FriendData& a, const FriendData& b) {
    return a.magic_level != b.magic_level ? a.magic_level < b.magic_level : a.user_id < b.user_id;
}

}  // namespace

engine::Scene* FriendListScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    FriendListScene* layer = engine::createAutoreleased<FriendListScene>();
    if (scene && layer) scene->addChild(layer);
    return scene;
}

FriendListScene::~FriendListScene() {
    engine::log("FriendListScene destructor");
}

bool FriendListScene::init() {
    engine::log("-- FriendListScene init --");
    if (!WorldSceneLayer::init(kFooterTab, false)) return false;
    selectUserId = 0;
    selectId = 0;
    isTouch = false;
    isCancelDialog = false;
    isReady = false;
    isReverse = false;
    sortIndex = 0;
    // The tab is read from the player record once, here, so whoever opens the scene must set
    // friendListMode beforehand.
    listTab = player()->playerParam.friendListMode;
    createHeadLine(kTitleRowBase + listTab, 0, 0);

    frame = BaseUI::create();
    frame->setData(kFrameScreen, 0);
    frame->setAnime(kFrameRow, 1, 1);
    // Until this trigger fires, update leaves finished replies waiting, so the list is not rebuilt
    // from them before the frame is ready.
    frame->setTriggerCallback(kFrameRow, 0, [this](engine::Ref*) {
        frame->setAnimeStep(kFrameRow, 0);
        isReady = true;
    });
    addChild(frame, kFrameZ);
    frame->setIsImageVisible(std::vector<bool>{false, false});
    frame->setText(1, kEmptyText);

    sortButtonUi = BaseUI::create();
    sortButtonUi->setData(kSortButtonScreen, 0);
    sortButtonUi->setPartsCell(0, kSortButtonCell);
    sortButtonUi->setText(0, ItemManager::getInstance()->getSortName(kSortById));
    bindSmallButton(sortButtonUi, 0, &FriendListScene::showSort);
    frame->setNode(0, sortButtonUi);

    orderButtonUi = BaseUI::create();
    orderButtonUi->setData(kOrderButtonScreen, 0);
    orderButtonUi->setPartsCell(0, kAscendingCell);
    frame->setNode(1, orderButtonUi);
    bindSmallButton(orderButtonUi, 1, &FriendListScene::changeSortVector);

    // Fills the list from what the player record already holds. It has to come after the frame
    // exists, since refreshList writes into it.
    changeSort(kSortById);
    scheduleUpdate();
    return true;
}

void FriendListScene::update(float dt) {
    WorldSceneLayer::update(dt);
    ServerApiCalls* api = ServerApiCalls::getInstance();
    // Compares with the count kept by sendRowCommand, so the value means something only while rows
    // are pending; settleRowCommands ignores it otherwise.
    const bool failed = api->getFailureCount() != failuresAtSend;
    if (api->isWorking()) return;
    if (!api->isResultReady) {
        // Replies dropped with a failure never come: the rows of those commands stay and act again.
        if (failed && !pendingRowIds.empty()) settleRowCommands(true);
        return;
    }
    if (!isReady) return;
    // The order matters: the replies go into the player record first, then the settled rows are
    // erased from it. The other way round, an outdated list in the replies would bring those rows
    // back. refreshList comes last and draws friendDataList as it stands; the record itself is
    // read again only by changeSort.
    PlayerManager::getInstance()->serverDataUpdate();
    setIsLoading(false, 0);
    settleRowCommands(failed);
    refreshList();
}

// Judges all pending rows together: with rows 11 and 12 pending, one failure keeps both in the
// list, and no failure erases both. Either way the set ends empty, so selectRow accepts the rows
// that remain.
void FriendListScene::settleRowCommands(bool failed) {
    if (pendingRowIds.empty()) return;
    if (!failed) {
        // Rows are matched by record id rather than by position, because the list may have been
        // sorted or reversed since the command was sent.
        std::erase_if(friendDataList,
                      [this](const FriendData& row) { return pendingRowIds.count(row.id) != 0; });
        // The list asked for beside the command may have been answered before the server applied it: the
        // record then still holds the rows the server has just taken away, and its count with them.
        if (const TabSpec* spec = tabSpec(listTab)) {
            std::erase_if(player()->playerParam.*(spec->list), [this](const engine::Variant& row) {
                return pendingRowIds.count(engine::valueOf(row.asVariantMap(), "id").asInt()) != 0;
            });
        }
    }
    pendingRowIds.clear();
}

// --- The rows ---------------------------------------------------------------------------------------

void FriendListScene::loadList() {
    friendDataList.clear();
    if (const TabSpec* spec = tabSpec(listTab)) setFriendList(player()->playerParam.*(spec->list));
}

// Appends without clearing, so loadList empties the list first. The animal's details are resolved
// here once per row, which lets sorting and drawing work on plain values.
void FriendListScene::setFriendList(const engine::VariantList& rows) {
    AnimalManager* animals = AnimalManager::getInstance();
    for (const engine::Variant& value : rows) {
        const engine::VariantMap& row = value.asVariantMap();
        const int animal = engine::valueOf(row, "friend_animal_id").asInt();
        const int count = engine::valueOf(row, "friend_animal_count").asInt();
        FriendData data;
        data.id = engine::valueOf(row, "id").asInt();
        data.user_id = engine::valueOf(row, "user_id").asInt();
        data.user_level = engine::valueOf(row, "user_level").asInt();
        data.user_name = engine::valueOf(row, "user_name").asString();
        data.friend_animal_id = animal;
        data.mana_cost = animals->getDefalutMana(animal);
        // The animal count serves only to work out the magic level and is not kept in the row.
        data.magic_level = animals->getMagicLevel(animal, count);
        data.animal_name = animals->getAnimalName(animal);
        data.magic_name =
            GuardianManager::getInstance()->getDungeonMagicName(animals->getAnimalDungeonMagicType(animal));
        friendDataList.push_back(std::move(data));
    }
}

// Reloads from the player record before sorting, so this is also the way rows newly received get
// into the list. An unknown sort id keeps the record's own order.
void FriendListScene::changeSort(int sortId) {
    loadList();
    switch (sortId) {
        case kSortById:
            std::sort(friendDataList.begin(), friendDataList.end(), byUserId);
            break;
        case kSortByLevel:
            std::sort(friendDataList.begin(), friendDataList.end(), byLevel);
            break;
        case kSortByMagicLevel:
            std::sort(friendDataList.begin(), friendDataList.end(), byMagicLevel);
            break;
        default:
            break;
    }
    // Reversing after an ascending sort mirrors ties too: level and user pairs 5/2, 5/9, 8/1
    // become 8/1, 5/9, 5/2. That is why changeSortVector can simply reverse the list without
    // sorting again.
    if (isReverse) std::reverse(friendDataList.begin(), friendDataList.end());
    scrollToTop = true;
    refreshList();
}

void FriendListScene::changeSortVector() {
    isReverse = !isReverse;
    orderButtonUi->setPartsCell(0, isReverse ? kDescendingCell : kAscendingCell);
    std::reverse(friendDataList.begin(), friendDataList.end());
    scrollToTop = true;
    refreshList();
}

// Throws away the old rows and builds new ones from friendDataList, keeping the scroll position
// unless scrollToTop was set. Every index into rowButtonList is invalid afterwards.
void FriendListScene::refreshList() {
    // Measured before the old scroll node is removed below, as the offset cannot be read from it
    // afterwards.
    float fromTop = ui::scrolledFromTop(listScroll);
    if (scrollToTop) {
        scrollToTop = false;
        fromTop = 0.0f;
        // Forgets the marked row as well, so that its movement is not added to an offset that
        // should be zero.
        place.clear();
    }
    if (listScroll) {
        listScroll->removeAllChildren();
        frame->removeNode(2, listScroll);
        listScroll = nullptr;
    }
    rowActionList.clear();
    rowButtonList.clear();
    heldRowButton = -1;
    if (isTouch && touchIndex > 1) isTouch = false;  // a held row button went with its row

    const Player::PlayerParam& param = player()->playerParam;
    // The count shows friends against the player's limit on each tab, such as 12/50, even when the
    // rows listed are requests.
    char count[48];
    std::snprintf(count, sizeof count, "%d/%d", static_cast<int>(param.friend_info.size()),
                  engine::valueOf(param.user_info, "friend_max").asInt());
    frame->setBMFontText(0, count);

    const TabSpec* spec = tabSpec(listTab);
    StringManager* strings = StringManager::getInstance();
    std::vector<std::string> labels =
        spec ? strings->getListButton(spec->listTextRow) : std::vector<std::string>{};
    std::vector<int> cells = spec ? strings->getListButtonCell(spec->listTextRow) : std::vector<int>{};
    // Both lists are padded to two entries, so the slot index used below stays in range even if
    // the text table gives fewer.
    labels.resize(2);
    cells.resize(2, 0);
    // The position in this list is the button's slot: on the friends tab slot 0 releases and slot
    // 1 visits.
    switch (listTab) {
        case FRIENDS:
            rowActionList = {&FriendListScene::showRelease, &FriendListScene::showVisit};
            break;
        case SENT:
            rowActionList = {&FriendListScene::showCancel};
            break;
        case RECEIVED:
            rowActionList = {&FriendListScene::showDenial, &FriendListScene::showApproval};
            break;
        default:
            break;
    }

    // Returns with listScroll null and no row buttons, so a later rebuild has no old node to
    // remove.
    if (friendDataList.empty() || !spec) {
        frame->setIsTextVisible(1, true);
        frame->setIsTextVisible(2, false);
        return;
    }
    frame->setIsTextVisible(1, false);
    frame->setIsTextVisible(2, false);
    AnimalManager* animals = AnimalManager::getInstance();
    CustomMenu* menu = CustomMenu::create();
    for (size_t n = 0; n < friendDataList.size(); ++n) {
        const FriendData& data = friendDataList[n];
        engine::MenuItem* item = engine::MenuItem::create();
        item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        item->setTag(static_cast<int>(n));
        item->setContentSize(engine::Size(kRowWidth, static_cast<float>(spec->rowHeight)));
        BaseUI* row = BaseUI::create();
        row->setData(spec->rowScreen, 0);
        row->setText(0, format("Lv%d", data.user_level));
        row->setText(1, data.user_name);
        if (social::knownPartner(data.friend_animal_id)) {
            row->setText(2, "動物：" + data.animal_name);
            char magic[160];
            std::snprintf(magic, sizeof magic, "魔法：%sLv%d", data.magic_name.c_str(), data.magic_level);
            row->setText(3, magic);
            row->setText(4, format("マナ：%d", data.mana_cost));
            row->setImageFile(0, animals->getAnimalIconName(data.friend_animal_id));
        } else {
            row->setText(2, "No Animal");
            row->setText(3, "");
            row->setText(4, "");
            row->setImageFile(0, ItemManager::getInstance()->getIconFileNameActive(kNoAnimalIcon));
        }
        row->setIsImageVisible(1, spec->imageOne);
        for (int s = 0; s < spec->slots; ++s) {
            BaseUI* button = BaseUI::create();
            button->setData(kRowButtonScreen, 0);
            button->setIsBMFontVisble(std::vector<bool>{false, false});
            button->setIsImageVisible(0, false);
            if (s == 1) button->setIsImageVisible(1, false);
            button->setText(0, labels[static_cast<size_t>(s)]);
            const int cell = cells[static_cast<size_t>(s)];
            button->setPartsCell(0, cell + kRowButtonCellOffset);
            button->setTextColorSet(0, strings->getFontColorIn(cell), strings->getFontColorOut(cell),
                                    kOutlineWidth);
            // The tag holds the row, while the place in rowButtonList counts buttons: with two
            // slots, row 3's second button has tag 3 and index 7.
            button->setTag(static_cast<int>(n));
            row->setNode(s, button);
            rowButtonList.push_back(button);
        }
        item->addChild(row);
        menu->addChild(item);
    }
    // Each callback captures its index by value and looks the button up in rowButtonList when it
    // runs, so the list must stay in step with the nodes on screen.
    for (size_t k = 0; k < rowButtonList.size(); ++k) {
        const int index = static_cast<int>(k);
        rowButtonList[k]->setTouchCallback(
            0, [this, index](engine::Ref*) { onRowPress(index); },
            [this, index](engine::Ref*) { onRowCancel(index); },
            [this, index](engine::Ref*) { onRowTap(index); }, 0, -1);
    }
    menu->alignItemsVerticallyWithPadding(0);
    listScroll = CustomScrollNode::create();
    listScroll->initialize(engine::Vec2(0, 0), engine::Size(kRowWidth, kViewHeight));
    listScroll->setScrollHeight(menu, static_cast<int>(friendDataList.size()), spec->rowHeight, 0);
    frame->setNode(2, listScroll);
    // Adds the shift of the row marked by selectRow, converted from rows to height: a result of -1
    // with rows 100 high takes 100 off the offset.
    fromTop += static_cast<float>(place.moved(rowIds()) * spec->rowHeight);
    ui::scrollFromTop(listScroll, fromTop);
}

// --- Touches ----------------------------------------------------------------------------------------

void FriendListScene::bindSmallButton(BaseUI* button, int index, void (FriendListScene::*tap)()) {
    // The header buttons use indexes 0 and 1, below the rows' 2. That lets refreshList drop the
    // hold of a vanished row button without touching a header button still being pressed.
    ui::bindHeldButton(button, isTouch, touchIndex, index, [this, tap] {
        Kob_SoundManager::PlaySound(kButtonSound);
        (this->*tap)();
    });
}

// Row buttons share the held flag; the held one alone may cancel or tap (touchIndex 2 marks a row).
void FriendListScene::onRowPress(int k) {
    if (isTouch) return;
    isTouch = true;
    touchIndex = 2;
    heldRowButton = k;
    rowButtonList[static_cast<size_t>(k)]->setAnime(0, 1, 1);
}

void FriendListScene::onRowCancel(int k) {
    // Ignores a cancel from a button that is not the held one, such as a second finger's, so it
    // cannot release the first button's hold.
    if (!isTouch || heldRowButton != k) return;
    isTouch = false;
    heldRowButton = -1;
    rowButtonList[static_cast<size_t>(k)]->setAnime(0, 2, 1);
}

void FriendListScene::onRowTap(int k) {
    if (!isTouch || heldRowButton != k) return;
    // The hold is released before the action runs, so the flag is not left set whatever the action
    // does.
    isTouch = false;
    heldRowButton = -1;
    BaseUI* button = rowButtonList[static_cast<size_t>(k)];
    selectRowIndex = button->getTag();
    button->setAnime(0, 3, 1);
    // The sent tab has one button per row, so its slot is always 0. The others have two, laid out
    // row by row: index 7 gives slot 1, index 6 gives slot 0.
    const size_t slot = listTab == SENT ? 0 : static_cast<size_t>(k % 2);
    if (slot < rowActionList.size()) (this->*rowActionList[slot])();
}

// --- Sort -------------------------------------------------------------------------------------------

void FriendListScene::showSort() {
    std::vector<int> ids(std::begin(kSortIds), std::end(kSortIds));
    std::vector<std::string> labels;
    for (int id : ids) labels.push_back(ItemManager::getInstance()->getSortName(id));
    SortPopUpLayer* popup = engine::createAutoreleased<SortPopUpLayer>();
    if (!popup) return;
    sortPopUpLayer = popup;
    // The ids and labels are captured by copy because the callback runs after this function has
    // returned.
    popup->setData("ソート", ids, labels, [this, ids, labels](engine::Ref* sender) {
        auto* chooser = static_cast<SortPopUpLayer*>(sender);
        // Keeps the choice inside the array: with three sorts, -1 becomes 0 and 5 becomes 2.
        const int chosen = std::clamp(chooser->sortType, 0, static_cast<int>(ids.size()) - 1);
        sortIndex = chosen;
        changeSort(ids[static_cast<size_t>(chosen)]);
        sortButtonUi->setText(0, labels[static_cast<size_t>(chosen)]);
        chooser->closePopUp();
    });
    // Opens the popup on the sort now in use.
    popup->setSortType(sortIndex);
    addChildUi(popup);
}

// --- Row actions ------------------------------------------------------------------------------------

std::vector<int> FriendListScene::rowIds() const {
    std::vector<int> ids;
    for (const FriendData& row : friendDataList) ids.push_back(row.id);
    return ids;
}

// Turns the tapped row into the ids that the dialog's action will use. Keeping ids rather than a
// position means that a rebuild while the dialog is open cannot redirect the command to another
// row.
bool FriendListScene::selectRow(bool visit) {
    if (selectRowIndex < 0 || selectRowIndex >= static_cast<int>(friendDataList.size())) return false;
    const FriendData& row = friendDataList[static_cast<size_t>(selectRowIndex)];
    // A row whose command is still unanswered accepts no second one, but visiting changes nothing
    // on it and stays allowed.
    if (!visit && pendingRowIds.count(row.id) != 0) return false;
    place.mark(selectRowIndex, rowIds());
    selectId = row.id;
    if (visit) selectUserId = row.user_id;
    return true;
}

// Both actions are copied into the dialog's callbacks, since the references end with this call.
// The chosen action runs before the dialog closes.
void FriendListScene::openDialog(const ActionSpec& spec, const std::function<void()>& yes,
                                 const std::function<void()>& no) {
    DialogLayer* box = engine::createAutoreleased<DialogLayer>();
    if (!box) return;
    dialog = box;
    box->setData("確認", {spec.message, "", "", ""}, {"はい", "いいえ"}, {spec.yesCell, spec.noCell},
                 {[yes](engine::Ref* sender) {
                      yes();
                      static_cast<DialogLayer*>(sender)->closeDialog();
                  },
                  [no](engine::Ref* sender) {
                      no();
                      static_cast<DialogLayer*>(sender)->closeDialog();
                  }});
    addChildUi(box, kDialogZ);
}

void FriendListScene::sendRowCommand(bool (ServerApiCalls::*send)(int32_t id)) {
    ServerApiCalls* api = ServerApiCalls::getInstance();
    (api->*send)(selectId);
    // The baseline is taken only when no row is pending. If it is 4 and the first command fails,
    // the count becomes 5; a second command sent before settling keeps 4, so the first failure is
    // still noticed.
    if (pendingRowIds.empty()) failuresAtSend = api->getFailureCount();
    pendingRowIds.insert(selectId);
    deleteFriendDataList(selectRowIndex);
}

// Erases nothing itself and ignores its argument: it asks the server for a fresh list and redraws.
// The row goes only when settleRowCommands finds that its command succeeded.
void FriendListScene::deleteFriendDataList(int) {
    ServerApiCalls::getInstance()->serverApi_GetFriendList();
    refreshList();
}

void FriendListScene::showRelease() {
    if (!selectRow(false)) return;
    openDialog(
        {"フレンドを解除しますがよろしいですか？", 2, 0},
        [this] { sendRowCommand(&ServerApiCalls::serverApi_RemoveFriendRequest); }, [] {});
}

void FriendListScene::showVisit() {
    if (!selectRow(true)) return;
    openDialog(
        {"フレンドのワールドに訪問します。", 0, 0}, [this] { visitWorld(); }, [] {});
}

void FriendListScene::visitWorld() {
    PlayerManager* players = PlayerManager::getInstance();
    players->resetClearStage();
    // Stored before the scene changes, so the user to visit is known by the time the next scene
    // starts.
    players->visitUserId = selectUserId;
    // The scene stack is unwound to its root first and the root is then replaced, so this list is
    // not left underneath the visited world.
    SceneManager::getInstance()->changeScene(0, SceneManager::POP_TO_ROOT);
    SceneManager::getInstance()->changeScene(kWorldLoadScene, SceneManager::REPLACE);
}

void FriendListScene::showCancel() {
    // The flag is tested first and set only after selectRow succeeds, so a refused selection does
    // not block later attempts.
    if (isCancelDialog || !selectRow(false)) return;
    isCancelDialog = true;
    openDialog(
        {"フレンド申請を取り消しますがよろしいですか？", 2, 0},
        [this] {
            // The first answer clears the flag, so a second tap on either button before the dialog
            // is gone sends nothing more.
            if (!isCancelDialog) return;
            isCancelDialog = false;
            // Withdrawing the player's own request goes out as DeniedFriendRequest; turning down
            // someone else's is RejectFriendRequest, in showDenial. The two are easy to swap.
            sendRowCommand(&ServerApiCalls::serverApi_DeniedFriendRequest);
        },
        [this] {
            if (!isCancelDialog) return;
            isCancelDialog = false;
            engine::log("-- select no button --");
        });
}

void FriendListScene::showDenial() {
    if (!selectRow(false)) return;
    openDialog(
        {"フレンド申請を拒否しますがよろしいですか？", 2, 0},
        [this] { sendRowCommand(&ServerApiCalls::serverApi_RejectFriendRequest); }, [] {});
}

// An approved row leaves this tab just as a refused one does, erased by id once the command is
// settled.
void FriendListScene::showApproval() {
    if (!selectRow(false)) return;
    openDialog(
        {"フレンド申請を承認しますがよろしいですか？", 2, 0},
        [this] { sendRowCommand(&ServerApiCalls::serverApi_AcceptFriendRequest); }, [] {});
}

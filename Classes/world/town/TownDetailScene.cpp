/*
 * Shows one town's animals or plants in a scrolling list and lets the player release them. init
 * takes the town and page from the player's record, refreshDetail builds the panel for that page
 * and refreshList fills entries and cells; a tapped cell stores its index in selectedEntry, which
 * the popups and both release methods read. A release sends a request and starts a wait, and
 * checkRelease, polled from update, carries it through waitState: answer, world fetch, mergeWorld,
 * idle. A refusal shows its error and fetches the world as well. No second release starts until
 * waitState is idle again.
 */
#include "world/town/TownDetailScene.h"

#include <algorithm>

#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "Util/StringManager.h"
#include "anime/AnimeManager.h"
#include "anime/AnimeSprite.h"
#include "data/AnimalManager.h"
#include "data/ItemManager.h"
#include "data/PlantManager.h"
#include "data/PlayerManager.h"
#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "menus/ItemPopLayer.h"
#include "net/ServerApiCalls.h"
#include "startup/FirstActionLayer.h"
#include "startup/TutorialManager.h"
#include "ui/BaseUI.h"
#include "ui/DialogLayer.h"
#include "ui/HeldButton.h"
#include "ui/PopUpLayer.h"
#include "ui/SelectNumPopLayer.h"
#include "world/WorldMapScene.h"
#include "world/town/TownInfo.h"

namespace {

constexpr int kPlantInfoRow = 31;
constexpr int kAnimalInfoRow = 32;
constexpr int kToggleCell = 29;
constexpr int kPlantButtonsRow = 16;
constexpr int kAnimalButtonsRow = 15;
constexpr int kSellRow = 62;
constexpr int kSellEndRow = 63;
constexpr int kPlantErrorRow = 49;
constexpr int kAnimalErrorRow = 48;
constexpr int kPopupZ = -500;
constexpr int kChooserZ = -300;
constexpr int kDialogZ = -300;
constexpr int kErrorZ = -400;
constexpr int kCentreLimit = 3;
constexpr int kBlockLimit = 7;
constexpr float kCellWidth = 109.04f;
constexpr float kCellHeight = 118.44f;
constexpr float kRowHeight = 118.0f;
constexpr float kRowMenuY = 59.0f;
constexpr float kCellScale = 0.94f;
constexpr float kListWidth = 566.0f;
constexpr float kPlantListHeight = 240.0f;
constexpr float kAnimalListHeight = 356.0f;
constexpr int kWorldBlockNode = 0;
// Cells per list row. The rows of a block add up to its limit, 3 + 4 = 7, and the centre block has
// 3 with an empty second row, so both plant layouts are two rows high.
constexpr int kAnimalRows[] = {5, 5, 5};
constexpr int kCentreRows[] = {3, 0};
constexpr int kBlockRows[] = {3, 4};

Player* player() {
    return PlayerManager::getInstance()->player;
}

std::string counter(int count, int limit) {
    return std::to_string(count) + "/" + std::to_string(limit);
}

std::string first(const std::vector<std::string>& texts) {
    return texts.empty() ? std::string() : texts[0];
}

}  // namespace

engine::Scene* TownDetailScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) return nullptr;
    if (TownDetailScene* layer = engine::createAutoreleased<TownDetailScene>()) scene->addChild(layer);
    return scene;
}

TownDetailScene::~TownDetailScene() {
    engine::log("TownDetailScene destructor");
    // The picture was created through AnimeManager, so it is taken out there as well; dropping the
    // pointer alone would not tell the manager.
    if (blockPicture) AnimeManager::getInstance()->removeSprite(blockPicture.get());
    entries.clear();
    cellScreens.clear();
}

std::string TownDetailScene::townTitle() const {
    return TownInfo::title(townIndex + 1);
}

bool TownDetailScene::init() {
    engine::log("-- TownDetailScene init --");
    selectedEntry = 0;
    if (Player* p = player()) {
        // The stored index is forced into the range of towns, as it is later used to index the
        // town lists. A stored tab other than the animal one opens the plant page.
        townIndex = std::clamp(p->playerParam.townDetailIndex, 0, Player::kTownCount - 1);
        page = p->playerParam.townDetailTab == kAnimalPage ? kAnimalPage : kPlantPage;
    }
    block = 0;
    pressedArrow = 0;
    pressed = false;
    // A visited world is shown, never changed.
    auto* map = dynamic_cast<WorldMapScene*>(SceneManager::getInstance()->getScene(WorldMapScene::kSceneId));
    // With no world map scene to ask, the world counts as the player's own and releasing stays
    // possible.
    readOnly = map != nullptr && map->getIsVisitMode();
    if (!WorldSceneLayer::init(kFooterTab, false)) return false;
    createHeadLine(townTitle(), page == kAnimalPage ? kAnimalInfoRow : kPlantInfoRow, 0, 0);

    frame = BaseUI::create();
    frame->setData(kFrameScreen, 0);
    frame->setAnime(kWindowRow, 1, 1);
    BaseUI* f = frame;
    frame->setTriggerCallback(kWindowRow, 0, [this, f](engine::Ref*) {
        f->setAnimeStep(kWindowRow, 0);
        if (!TutorialManager::getInstance()->getFirstAction(kGuide)) showFirstAction(kGuide);
    });
    addChild(frame, kFrameZ);

    toggle = BaseUI::create();
    BaseUI* t = toggle;
    t->setData(kToggleScreen, 0);
    t->setIsImageVisible(0, false);
    // The page value is added to the cell number, so the values of kPlantPage and kAnimalPage also
    // choose the button's picture.
    t->setPartsCell(0, kToggleCell + page);
    // The toggle and the two arrows share pressed and pressedArrow; the number tells them apart,
    // -1 for the toggle, 0 and 1 for the arrows.
    ui::bindHeldButton(t, pressed, pressedArrow, -1, [this] {
        Kob_SoundManager::PlaySound(kButtonSound);
        changeDetail();
    });
    frame->setNode(0, t);

    // Created before refreshDetail, which puts it into the panel. This one sprite serves both
    // pages and each new panel.
    blockPicture = AnimeManager::getInstance()->createAnime(kBlockAnime, false);
    refreshDetail();
    scheduleUpdate();
    return true;
}

void TownDetailScene::update(float dt) {
    // Goes before the base update, so a refused release is already off the result list when the
    // base runs.
    checkRelease();
    WorldSceneLayer::update(dt);
}

// Builds a new panel without removing an old one, so changeDetail takes that out first. The panel
// has to be set before refreshList runs, because the list is fitted to one of its nodes and the
// block texts are written on it.
void TownDetailScene::refreshDetail() {
    panel = BaseUI::create();
    if (page == kAnimalPage) {
        panel->setData(kAnimalPanelScreen, 0);
        if (blockPicture) blockPicture->setAnime(0, 0, false);
        frame->setNode(1, panel);
        if (blockPicture) panel->setNode(kWorldBlockNode, blockPicture.get());
        refreshList();
        return;
    }
    panel->setData(kPlantPanelScreen, 0);
    // Animation 0 belongs to the animal page, so the blocks start at 1: block 0 shows animation 1.
    if (blockPicture) blockPicture->setAnime(block + 1, 0, false);
    for (int k = 0; k < 2; ++k) {
        BaseUI* arrow = BaseUI::create();
        arrow->setData(kArrowScreen, 0);
        arrow->setIsImageVisible(std::vector<bool>{false, k == 0, k == 1});
        arrow->setIsTextVisible(std::vector<bool>{false, k == 0, k == 1});
        ui::bindHeldButton(arrow, pressed, pressedArrow, k, [this, k] {
            Kob_SoundManager::PlaySound(kButtonSound);
            nextBlock(k);
        });
        panel->setNode(k + 1, arrow);
        arrows[static_cast<size_t>(k)] = arrow;
    }
    // Besides the arrows, each block has its own touch area on the panel; touching area i selects
    // block i directly.
    for (int i = 0; i < kBlocks; ++i) {
        panel->setTouchCallback(
            i, nullptr, nullptr,
            [this, i](engine::Ref*) {
                Kob_SoundManager::PlaySound(kButtonSound);
                setBlock(i);
            },
            0.0f, -1);
    }
    frame->setNode(1, panel);
    if (blockPicture) panel->setNode(kWorldBlockNode, blockPicture.get());
    refreshBlock();
}

// Safe to call with no list. It needs the panel that holds the list, so it has to run before panel
// is cleared or replaced.
void TownDetailScene::takeListOut() {
    if (list == nullptr) return;
    list->removeAllChildren();
    if (panel) panel->removeNode(listNode(), list);
    list = nullptr;
}

void TownDetailScene::changeDetail() {
    takeListOut();
    if (panel) {
        // The picture is taken out of the old panel first, because refreshDetail puts the same
        // sprite into the next one.
        if (blockPicture) panel->removeNode(kWorldBlockNode, blockPicture.get());
        frame->removeNode(1, panel);
        panel = nullptr;
    }
    // The arrows belonged to the removed panel. Only the plant page makes new ones, so on the
    // animal page these stay null.
    arrows = {};
    if (page == kAnimalPage) {
        page = kPlantPage;
        frame->setText(0, "タウン内のしょくぶつの数");
    } else {
        page = kAnimalPage;
        frame->setText(0, "タウン内のどうぶつの数");
    }
    createHeadLine(townTitle(), page == kAnimalPage ? kAnimalInfoRow : kPlantInfoRow, 0, 0);
    toggle->setPartsCell(0, kToggleCell + page);
    refreshDetail();
}

void TownDetailScene::nextBlock(int forward) {
    // Adding kBlocks - 1 steps back without a negative remainder: from block 0 it gives the last
    // block, where block - 1 would give -1.
    block = forward == 1 ? (block + 1) % kBlocks : (block + kBlocks - 1) % kBlocks;
    refreshBlock();
}

void TownDetailScene::setBlock(int b) {
    if (b < 0 || b >= kBlocks) return;
    block = b;
    refreshBlock();
}

void TownDetailScene::refreshBlock() {
    if (blockPicture) blockPicture->setAnime(block + 1, 0, false);
    refreshList();
}

// Rebuilds entries and cells from the player's record. Indices into the former entries may name
// something else afterwards, so whatever a release still needs later has to be saved before this
// runs.
void TownDetailScene::refreshList() {
    takeListOut();
    entries.clear();
    cellScreens.clear();
    Player* p = player();
    std::vector<int> perRow;
    if (page == kAnimalPage) {
        // The conditional yields a temporary copy of the lists, which the const reference keeps
        // alive to the end of this branch. Without a player it is empty and the page shows only
        // empty cells.
        const auto& towns = p ? p->playerParam.townAnimals : std::vector<engine::VariantList>{};
        if (static_cast<size_t>(townIndex) < towns.size()) {
            for (const engine::Variant& row : towns[static_cast<size_t>(townIndex)]) {
                const engine::VariantMap& r = row.asVariantMap();
                entries.push_back(
                    {engine::valueOf(r, "animal_id").asInt(), engine::valueOf(r, "count").asInt(), 0});
            }
        }
        frame->setBMFontText(0, counter(static_cast<int>(entries.size()), TownInfo::kAnimalLimit));
        perRow.assign(std::begin(kAnimalRows), std::end(kAnimalRows));
    } else {
        if (p) {
            for (const engine::Variant& row : p->getTownBlockPlants(townIndex, block)) {
                const engine::VariantMap& r = row.asVariantMap();
                // A plant row stands for one plant, so its count is fixed at 1, and its position
                // is kept because the release request needs it. Animals are the reverse: a real
                // count and position 0.
                entries.push_back(
                    {engine::valueOf(r, "plant_id").asInt(), 1, engine::valueOf(r, "position").asInt()});
            }
        }
        // This counter covers the plants of the whole town, while the panel's second text below
        // counts those of the selected block.
        frame->setBMFontText(0, counter(p ? p->getTownPlantNum(townIndex) : 0, TownInfo::kPlantLimit));
        const int limit = block == kCentreBlock ? kCentreLimit : kBlockLimit;
        panel->setText(0, "第" + std::to_string(block + 1) + "ブロック");
        panel->setText(1, "配置数…" + counter(static_cast<int>(entries.size()), limit));
        if (block == kCentreBlock)
            perRow.assign(std::begin(kCentreRows), std::end(kCentreRows));
        else
            perRow.assign(std::begin(kBlockRows), std::end(kBlockRows));
    }

    CustomMenu* listMenu = CustomMenu::create();
    std::vector<CustomMenu*> rowMenus;
    for (size_t r = 0; r < perRow.size(); ++r) {
        CustomMenu* rowMenu = CustomMenu::create();
        for (int c = 0; c < perRow[r]; ++c) {
            // The width of the first row is the offset for each further one. With {3, 4} the
            // second row holds 3 to 6, and with {5, 5, 5} the last cell is 4 + 2 * 5 = 14. A
            // layout of three or more rows needs all but the last equally wide.
            const int index = c + static_cast<int>(r) * perRow[0];
            engine::MenuItem* item = engine::MenuItem::create();
            item->setContentSize(engine::Size(kCellWidth, kCellHeight));
            item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            // The tag is the index into entries and is how selectItem learns which cell was
            // tapped.
            item->setTag(index);
            BaseUI* cell = BaseUI::create();
            cell->setData(kCellScreen, 0);
            cell->setIsButtonTouch(0, false);
            cell->setIsImageVisible(std::vector<bool>{true, false, false, false, false, false});
            cell->setIsTextVisible(0, false);
            cell->setIsBMFontVisble(std::vector<bool>{false, false});
            cell->setScale(kCellScale);
            // Cells past the end of entries show the empty icon and get no callback. Entries past
            // the last cell are not shown.
            if (index < static_cast<int>(entries.size())) {
                const townObjParam& e = entries[static_cast<size_t>(index)];
                item->setCallback([this](engine::Ref* sender) { selectItem(sender); });
                if (page == kAnimalPage) {
                    cell->setIsBMFontVisble(std::vector<bool>{true, true});
                    cell->setBMFontText(std::vector<std::string>{"x" + std::to_string(e.count),
                                                                 "x" + std::to_string(e.count)});
                    cell->setImageFile(0, AnimalManager::getInstance()->getAnimalIconName(e.id));
                } else {
                    cell->setImageFile(0, PlantManager::getInstance()->getIconName(e.id));
                }
            } else {
                cell->setImageFile(0, ItemManager::getInstance()->getIconFileNameActive(kEmptyIcon));
            }
            item->addChild(cell);
            cellScreens.push_back(cell);
            rowMenu->addChild(item);
        }
        rowMenu->alignItemsHorizontallyWithPadding(1.0f);
        rowMenu->setPositionY(kRowMenuY);
        // Each row menu is wrapped in an item of fixed height, so the outer menu can stack the
        // rows evenly, including the centre block's row without cells.
        engine::MenuItem* rowItem = engine::MenuItem::create();
        rowItem->setContentSize(engine::Size(0.0f, kRowHeight));
        rowItem->addChild(rowMenu);
        listMenu->addChild(rowItem);
        rowMenus.push_back(rowMenu);
    }
    listMenu->alignItemsVerticallyWithPadding(0.0f);
    list = CustomScrollNode::create();
    const float height = page == kAnimalPage ? kAnimalListHeight : kPlantListHeight;
    list->initialize(engine::Vec2(0.0f, 0.0f),
                     TownInfo::fitList(panel, listNode(), engine::Size(kListWidth, height)));
    list->setScrollHeight(listMenu, static_cast<int>(perRow.size()), static_cast<int>(kRowHeight), 0);
    // The outer menu holds only row wrappers; the items with callbacks sit in the row menus, so
    // the list is given those as well.
    list->setSubMenu(rowMenus);
    panel->setNode(listNode(), list);
}

// --- The guide
// ----------------------------------------------------------------------------------------------

void TownDetailScene::showFirstAction(int guideId) {
    // The member keeps the guide layer until the guide's own callback drops it.
    firstActionLayer = FirstActionLayer::showGuide(this, guideId, [this] { firstActionLayer.reset(); });
}

// --- Actions
// ------------------------------------------------------------------------------------------------

void TownDetailScene::selectItem(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    // Turns away a tag outside the current entries, since the index is used unchecked from here
    // on.
    if (node == nullptr || node->getTag() < 0 || node->getTag() >= static_cast<int>(entries.size())) return;
    selectedEntry = node->getTag();
    Kob_SoundManager::PlaySound(kButtonSound);
    const townObjParam& e = entries[static_cast<size_t>(selectedEntry)];
    StringManager* strings = StringManager::getInstance();
    const bool animals = page == kAnimalPage;
    const int row = animals ? kAnimalButtonsRow : kPlantButtonsRow;
    ItemPopLayer* popup = engine::createAutoreleased<ItemPopLayer>();
    detailPopup = popup;
    // The callbacks go by position: library, release, close. A visited world therefore passes an
    // empty one in the middle rather than a shorter list.
    std::vector<ModalLayer::Callback> callbacks{
        [this, animals](engine::Ref*) { openLibrary(animals ? 0 : 1); },
        // Over a visited world nothing is released.
        readOnly ? ModalLayer::Callback() : ModalLayer::Callback([this, animals](engine::Ref*) {
            animals ? showSelectNum() : showSell();
        }),
        [popup](engine::Ref*) { popup->closePop(); }};
    // Here animals are 1 and plants 0, the reverse of what openLibrary is given, so the two
    // numbers cannot be swapped for each other.
    popup->setParamData(animals ? 1 : 0, e.id, strings->getListButton(row), strings->getListButtonCell(row),
                        callbacks);
    addChildUi(popup, kPopupZ);
}

void TownDetailScene::openLibrary(int kind) {
    if (Player* p = player()) {
        p->playerParam.libraryMode = kind;
        p->playerParam.libraryId = entries[static_cast<size_t>(selectedEntry)].id;
        // Saved so that init reopens the same page when this scene is created again. The block is
        // not saved and starts at 0.
        p->playerParam.townDetailTab = page;
    }
    SceneManager::getInstance()->changeScene(kLibraryScene, 3);
}

void TownDetailScene::closeDetailPopup() {
    if (detailPopup) detailPopup->closePop();
    detailPopup.reset();
}

void TownDetailScene::showSelectNum() {
    if (readOnly || waitState != kIdle) return;
    const townObjParam& e = entries[static_cast<size_t>(selectedEntry)];
    SelectNumPopLayer* pop = engine::createAutoreleased<SelectNumPopLayer>();
    chooser = pop;
    // The entry's count is passed along with the animal, and the amount chosen is later read from
    // _sliderNum.
    pop->setParamAnimal(e.id, SelectNumPopLayer::RELEASE, 0, e.count, townIndex);
    pop->_decideCallback = [this](engine::Ref*) { dumpAnimal(); };
    // Closes the chooser and the item popup beneath it, whose entry may have changed or gone after
    // the release.
    pop->_endCallback = [this, pop](engine::Ref*) {
        engine::log("test SliderNum = %d", pop->_sliderNum);
        pop->closePop();
        closeDetailPopup();
    };
    addChildUi(pop, kChooserZ);
}

void TownDetailScene::dumpAnimal() {
    if (readOnly || waitState != kIdle || !chooser) return;
    // Kept in a member because the record is changed only when the answer arrives, several frames
    // later, in checkRelease.
    releasedCount = chooser->_sliderNum;
    const townObjParam& e = entries[static_cast<size_t>(selectedEntry)];
    ServerApiCalls* api = ServerApiCalls::getInstance();
    api->isResultReady = false;  // only this release's answer counts
    // The server's towns count from 1, the record's from 0. If the request cannot be sent, no wait
    // starts and the chooser stays open for another try.
    if (!api->serverApi_ReleaseAnimal(e.id, releasedCount, townIndex + 1)) return;
    startWait();
}

void TownDetailScene::showSell() {
    if (readOnly || waitState != kIdle) return;
    const townObjParam& e = entries[static_cast<size_t>(selectedEntry)];
    confirmationDialog = popupDialog(kSellRow, PlantManager::getInstance()->getName(e.id), true,
                                     {[](engine::Ref* d) { static_cast<DialogLayer*>(d)->closeDialog(); },
                                      [this](engine::Ref* d) {
                                          // The request goes out before the dialog closes;
                                          // dumpPlant checks readOnly and waitState again, so a
                                          // repeated press during a wait sends nothing.
                                          dumpPlant();
                                          static_cast<DialogLayer*>(d)->closeDialog();
                                      }});
    addChildUi(confirmationDialog.get(), kDialogZ);
}

void TownDetailScene::dumpPlant() {
    if (readOnly || waitState != kIdle) return;
    const townObjParam& e = entries[static_cast<size_t>(selectedEntry)];
    // Remembered for showPlantEnd, which runs after mergeWorld has rebuilt entries, when
    // selectedEntry may point at another plant.
    releasedPlant = e.id;
    ServerApiCalls* api = ServerApiCalls::getInstance();
    api->isResultReady = false;  // only this release's answer counts
    // Only the town is shifted by one for the server; block and position go out as they are held
    // here.
    if (!api->serverApi_ReleasePlant(e.id, townIndex + 1, block, e.position)) return;
    startWait();
}

void TownDetailScene::startWait() {
    waitState = kWaitRelease;
    setIsLoading(true, 0);
}

// Advances at most one state a call. kWaitRelease ends in kWaitWorld when accepted or kWaitRefetch
// when refused, and both of those end in mergeWorld. An answer that is not yet complete leaves the
// state alone for the next frame.
void TownDetailScene::checkRelease() {
    if (waitState == kIdle) return;
    ServerApiCalls* api = ServerApiCalls::getInstance();
    if (waitState == kWaitRelease) {
        // Only the first result is looked at, and an empty list reads as 0, so a missing answer is
        // not taken for a refusal.
        const int code = api->connectResultData.empty() ? 0 : api->connectResultData.front().resultCode;
        if (code == kAnimalRefused || code == kPlantRefused) {
            // The page's own dialog answers these; the error watch, which would send the player to the title,
            // never sees them. The record was not changed, but the server's world may differ from it: fetch
            // it.
            // Only the release's own error goes: the review mode and the requests other screens queued
            // stay as they are.
            api->connectResultData.erase(api->connectResultData.begin());
            api->resetApiResultCode();
            setIsLoading(false, 0);
            // The refused chooser goes, or it would stand over the error dialog.
            if (chooser) chooser->closePop();
            chooser.reset();
            showError();
            // If the fetch cannot be started the wait ends at once; otherwise releases would stay
            // blocked for an answer that never comes.
            waitState = api->serverApi_GetUserWorld(0) ? kWaitRefetch : kIdle;
            return;
        }
        if (api->isWorking() || !api->isResultReady) return;
        // Accepted: the record changes now, with the reply merged, and the world is fetched to match it.
        PlayerManager* players = PlayerManager::getInstance();
        // The reply is merged first and the released entry taken off after it. entries is still
        // the list the player chose from, so selectedEntry names the right row until mergeWorld
        // refreshes it.
        players->serverDataUpdate();
        const townObjParam& e = entries[static_cast<size_t>(selectedEntry)];
        if (page == kAnimalPage)
            players->releaseAnimal(townIndex, e.id, releasedCount);
        else
            players->releasePlant(townIndex, block, e.position);
        api->serverApi_GetUserWorld(0);
        // Releasing a plant asks for the player's plants as well as the world.
        if (page == kPlantPage) api->serverApi_GetUserAnimalPlant(2);
        waitState = kWaitWorld;
        return;
    }
    if (api->isWorking() || !api->isResultReady) return;
    // Read before the state is cleared. A refused release has already ended its loading display
    // and shown an error, so it must not go on to the completion step.
    const bool refused = waitState == kWaitRefetch;
    waitState = kIdle;
    mergeWorld();
    if (refused) return;
    setIsLoading(false, 0);
    if (page == kAnimalPage) {
        if (chooser) chooser->showEnd();
    } else {
        showPlantEnd();
    }
}

// The order matters: placed rows are emptied before the reply is merged, the town lists after it,
// and updateWorldMap then fills those again. Clearing later would lose the new rows, and not
// clearing would keep the old ones beside them.
void TownDetailScene::mergeWorld() {
    // The reply holds the whole world: the placed rows and the town lists are rebuilt from it, not added
    // to, and only now that it has arrived.
    PlayerManager* players = PlayerManager::getInstance();
    if (Player* p = player()) {
        p->playerParam.world_animal_info.clear();
        p->playerParam.world_plant_info.clear();
    }
    players->serverDataUpdate();
    if (Player* p = player()) {
        // Only the inner lists are emptied, so there is still one list for each town to index.
        for (engine::VariantList& animals : p->playerParam.townAnimals) animals.clear();
        for (engine::VariantList& plants : p->playerParam.townPlants) plants.clear();
    }
    players->updateWorldMap();
    refreshList();
    // Raised last, when the record is complete again, so whoever reads the flag finds the new
    // world.
    players->isWorldRefresh = true;
}

void TownDetailScene::showPlantEnd() {
    completionDialog = popupDialog(kSellEndRow, PlantManager::getInstance()->getName(releasedPlant), false,
                                   {[this](engine::Ref* d) {
                                       static_cast<DialogLayer*>(d)->closeDialog();
                                       // The item popup goes with the dialog, as it still
                                       // describes the plant just released.
                                       closeDetailPopup();
                                   }});
    addChildUi(completionDialog.get(), kDialogZ);
}

void TownDetailScene::showError() {
    errorDialog =
        popupDialog(page == kPlantPage ? kPlantErrorRow : kAnimalErrorRow, "", true, {[this](engine::Ref* d) {
                        static_cast<DialogLayer*>(d)->closeDialog();
                        closeDetailPopup();
                    }});
    errorDialog->setBackGround(0);
    addChildUi(errorDialog.get(), kErrorZ);
}

// Builds a dialog from one row of the string tables. The name replaces XXX in the first text only,
// and callbacks match the row's buttons by position.
DialogLayer* TownDetailScene::popupDialog(int row, const std::string& name, bool allButtons,
                                          const std::vector<ModalLayer::Callback>& callbacks) {
    StringManager* strings = StringManager::getInstance();
    std::vector<std::string> texts = strings->getPopupText(row);
    if (!texts.empty() && !name.empty()) texts[0] = StringManager::changeString(texts[0], "XXX", name);
    std::vector<std::string> names = strings->getButtonName(row);
    std::vector<int> cells = strings->getButtonCell(row);
    DialogLayer* dialog = engine::createAutoreleased<DialogLayer>();
    if (allButtons) {
        dialog->setData(first(strings->getTitle(row)), texts, names, cells, callbacks);
    } else {
        // Cutting to two and growing to four keeps the first two texts and blanks the rest: {a, b,
        // c, d} becomes {a, b, "", ""}. With one name left, the dialog gets a single button.
        texts.resize(2);
        texts.resize(4);
        names.resize(1);
        dialog->setData(first(strings->getTitle(row)), texts, names, callbacks);
    }
    return dialog;
}

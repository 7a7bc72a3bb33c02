/*
 * Shows one kind of entry, chosen once in init from the libraryMode of the player record. That
 * kind then decides the title, the master table, the collected test and the icon source.
 * reloadList builds the cells and keeps them in _cellList, so that checkFavoriteId can move the
 * favourite mark later without a rebuild. A tap goes through onTouchItem, which passes the chosen
 * id on through the libraryId of the record before it changes the scene.
 */
#include "menus/LibraryListScene.h"

#include "Util/CustomScrollNode.h"
#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "data/AnimalManager.h"
#include "data/ItemManager.h"
#include "data/MasterDataManager.h"
#include "data/PlantManager.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "menus/MenuRecord.h"
#include "ui/BaseUI.h"
#include "ui/GridBuilder.h"

namespace {

using menus::player;

// Without a player record the answer is 0, which marks no cell because cell ids start at 1.
int favoriteAnimal() {
    Player* p = player();
    return p ? engine::valueOf(p->playerParam.user_info, "friend_animal_id").asInt() : 0;
}

}  // namespace

engine::Scene* LibraryListScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) return nullptr;
    if (LibraryListScene* layer = engine::createAutoreleased<LibraryListScene>()) scene->addChild(layer);
    return scene;
}

LibraryListScene::~LibraryListScene() {
    engine::log("LibraryListScene destructor");
    _cellList.clear();
}

bool LibraryListScene::init() {
    engine::log("-- LibraryListScene init --");
    if (!WorldSceneLayer::init(kFooterTab, false)) return false;
    Player* p = player();
    // Read only here: 0 means animals, and any other value is treated as plants by the tests
    // below.
    _listType = p ? p->playerParam.libraryMode : 0;
    _isTouch = false;
    createHeadLine(_listType == 0 ? kAnimalTitleRow : kPlantTitleRow, 0, 0);

    _frameUi = BaseUI::create();
    _frameUi->setData(kFrameScreen, 0);
    _frameUi->setAnime(kFrameRow, 1, 1);
    _frameUi->setTriggerCallback(kFrameRow, 0,
                                 [this](engine::Ref*) { _frameUi->setAnimeStep(kFrameRow, 0); });
    addChild(_frameUi, kFrameZ);

    // The order matters: reloadList writes to _frameUi, so the frame must exist, and it sets the
    // _favoriteId that checkFavoriteId compares with.
    reloadList();
    checkFavoriteId();

    scheduleUpdate();
    return true;
}

void LibraryListScene::update(float dt) {
    WorldSceneLayer::update(dt);
}

int LibraryListScene::entryCount() const {
    const int table = _listType == 0 ? AnimalManager::kAnimalTable : PlantManager::kPlantTable;
    const int rows = static_cast<int>(MasterDataManager::getInstance()->getMasterTable(table).size());
    // Row 0 is not an entry, so 41 rows give 40 entries, ids 1 to 40. An empty table gives 0
    // instead of -1.
    return rows > 1 ? rows - 1 : 0;
}

bool LibraryListScene::isCollected(int id) const {
    Player* p = player();
    // Without a record nothing counts as collected, so every cell keeps the common picture and no
    // tap opens a page.
    if (!p) return false;
    return _listType == 0 ? p->getAnimalExtant(id) : p->getPlantExtant(id);
}

void LibraryListScene::reloadList() {
    // The pointer is cleared as well, because the empty case below returns without setting a new
    // one.
    if (_listScroll) {
        _listScroll->removeAllChildren();
        _listScroll->removeFromParent();
        _listScroll = nullptr;
    }
    _favoriteId = favoriteAnimal();
    Player* p = player();
    int collected = 0;
    if (p) {
        collected = static_cast<int>(_listType == 0 ? p->playerParam.animalList.size()
                                                    : p->playerParam.user_plant_info.size());
    }
    const int n = entryCount();
    // The first number is the size of the record's own list and the second comes from the master
    // table: 12 held of 40 reads "12/40".
    _frameUi->setBMFontText(0, std::to_string(collected) + "/" + std::to_string(n));
    _cellList.clear();
    if (n == 0) {
        _frameUi->setIsTextVisible(1, true);
        return;
    }
    _frameUi->setIsTextVisible(1, false);
    _frameUi->setIsTextVisible(2, false);

    ItemManager* items = ItemManager::getInstance();
    const std::string unknown = items->getIconFileNameActive(kUnknownIcon);
    const ui::GridLayout layout{kColumns,
                                {kCellWidth, kCellHeight},
                                kCellGap,
                                kRowY,
                                {kViewWidth, kViewHeight},
                                ui::GridLayout::Tail::DISABLED,
                                ui::GridLayout::Place::CORNER};
    // The builder holds unknown by reference, so it may run only while this method does. The tap
    // callback inside it lives longer and therefore captures nothing but this.
    _listScroll = ui::buildGrid(layout, n, [this, &unknown](engine::MenuItem* item, int position) {
        // Grid positions start at 0 and ids at 1, so position 0 is id 1. onTouchItem adds the same
        // 1 to the item's tag, while the cell's tag already holds the id.
        const int id = position + 1;
        item->setCallback([this](engine::Ref* sender) { onTouchItem(sender); });
        BaseUI* cell = BaseUI::create();
        cell->setData(kCellScreen, 0);
        cell->setIsButtonTouch(0, false);
        cell->setIsImageVisible({true, false, false, false, false, false});
        cell->setIsTextVisible(0, false);
        cell->setIsBMFontVisble({false, false});
        std::string picture = unknown;
        if (isCollected(id)) {
            picture = _listType == 0 ? AnimalManager::getInstance()->getAnimalIconName(id)
                                     : PlantManager::getInstance()->getIconName(id);
        }
        cell->setImageFile(0, picture);
        if (_listType == 0) cell->setIsImageVisible(kFavoriteImage, id == _favoriteId);
        cell->setTag(id);
        _cellList.emplace_back(cell);
        return cell;
    });
    _frameUi->setNode(kGridNode, _listScroll);
}

void LibraryListScene::checkFavoriteId() {
    const int favorite = favoriteAnimal();
    // The cells are touched only when the favourite differs from the last one seen; most runs just
    // queue the next.
    if (favorite != _favoriteId) {
        _favoriteId = favorite;
        if (_listType == 0) {
            for (const engine::RefPtr<BaseUI>& cell : _cellList)
                cell->setIsImageVisible(kFavoriteImage, cell->getTag() == _favoriteId);
        }
    }
    // Each run queues the next one, so the single call in init is enough. Another call from
    // elsewhere would start a second chain beside the first.
    runAction(engine::Sequence::create(engine::DelayTime::create(kFavoriteSeconds),
                                       engine::CallFunc::create([this] { checkFavoriteId(); }), nullptr));
}

void LibraryListScene::onTouchItem(engine::Ref* item) {
    if (_isTouch) return;
    auto* menuItem = dynamic_cast<engine::MenuItem*>(item);
    if (!menuItem) return;
    _isTouch = true;
    const int id = menuItem->getTag() + 1;
    Kob_SoundManager::PlaySound(kButtonSound);
    if (isCollected(id)) {
        // Stored before the scene change, because the page takes its id from the record.
        if (Player* p = player()) p->playerParam.libraryId = id;
        SceneManager::getInstance()->changeScene(kDetailSceneId, SceneManager::GO_TO);
    }
    _isTouch = false;
}

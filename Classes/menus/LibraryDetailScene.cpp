/*
 * Shows one library entry, a plant or an animal, chosen by the mode and id found in the player
 * record. init builds the frame, the info and detail panels and the animated model, then reload
 * fills them. fillPlant or fillAnimal sets the parts special to its kind and hands the common
 * values back through reference parameters; both also set _libraryId, which reload needs for the
 * description lines. Animal pages add a favourite button that updates the player record and the
 * server, and plant pages add a scrolling row of fruit icons.
 */
#include "menus/LibraryDetailScene.h"

#include <algorithm>

#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "Util/Kob_SoundManager.h"
#include "Util/StringManager.h"
#include "anime/AnimeManager.h"
#include "anime/AnimeSprite.h"
#include "data/AnimalManager.h"
#include "data/ItemManager.h"
#include "data/MasterDataManager.h"
#include "data/MasterTable.h"
#include "data/PlantManager.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "dungeon/guardian/GuardianManager.h"
#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "menus/MenuRecord.h"
#include "net/ServerApiCalls.h"
#include "ui/BaseUI.h"

namespace {

using menus::player;

}  // namespace

engine::Scene* LibraryDetailScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) return nullptr;
    if (LibraryDetailScene* layer = engine::createAutoreleased<LibraryDetailScene>()) scene->addChild(layer);
    return scene;
}

LibraryDetailScene::~LibraryDetailScene() {
    engine::log("LibraryDetailScene destructor");
    // The model was created through AnimeManager and is given back to it here. It is null if init
    // stopped before creating it.
    if (_model) AnimeManager::getInstance()->removeSprite(_model);
}

bool LibraryDetailScene::init() {
    engine::log("-- LibraryDetailScene init --");
    _isTouch = false;
    Player* p = player();
    // The page type has to be read before the base init, because it picks the footer tab and the
    // title. Without a player, type and id both fall back to 0.
    _pageType = p ? p->playerParam.libraryMode : 0;
    _detailId = p ? p->playerParam.libraryId : 0;
    _libraryId = 0;
    _favoriteId = p ? engine::valueOf(p->playerParam.user_info, "friend_animal_id").asInt() : 0;
    _libraryInfoList = MasterDataManager::getInstance()->getMasterTable(kLibraryInfoTable);

    // Type 3 opens under the town footer tab. Other types use the animal tab, even when the page
    // shows a plant.
    if (_pageType == 3) {
        if (!WorldSceneLayer::init(kTownFooterTab, false)) return false;
        createHeadLine(kPlantTitleRow, 2, 0);
    } else {
        if (!WorldSceneLayer::init(kAnimalFooterTab, false)) return false;
        createHeadLine(isPlantPage() ? kPlantTitleRow : kAnimalTitleRow, 0, 0);
    }

    _frameUi = BaseUI::create();
    _frameUi->setData(kFrameScreen, 0);
    _frameUi->setAnime(kFrameRow, 1, 1);
    _frameUi->setTriggerCallback(kFrameRow, 0,
                                 [this](engine::Ref*) { _frameUi->setAnimeStep(kFrameRow, 0); });
    addChild(_frameUi, kFrameZ);

    BaseUI* modelFrame = BaseUI::create();
    modelFrame->setData(kModelScreen, 0);
    modelFrame->setIsImageVisible(0, false);
    _frameUi->setNode(0, modelFrame);
    _infoUi = BaseUI::create();
    _infoUi->setData(isPlantPage() ? kPlantInfoScreen : kAnimalInfoScreen, 0);
    _detailUi = BaseUI::create();
    _detailUi->setData(isPlantPage() ? kPlantDetailScreen : kAnimalDetailScreen, 0);
    _model = AnimeManager::getInstance()->createAnime(isPlantPage() ? kPlantAnime : kAnimalAnime, 0);
    modelFrame->setNode(0, _model);
    _frameUi->setNode(0, _infoUi);
    _frameUi->setNode(1, _detailUi);

    // Must come after the panels and the model are created, since the fill writes to them without
    // null checks.
    reload();

    scheduleUpdate();
    return true;
}

void LibraryDetailScene::update(float dt) {
    WorldSceneLayer::update(dt);
}

// Levels count from 0, so level 0 is shown as Lv1 and the next one as Lv2. At level 0 with 3 heads
// held and a threshold of 10, the text asks for 7 more to reach Lv2. Holding more than the
// threshold gives 0, not a negative number. The empty result at the top level, or without a
// threshold, tells fillAnimal to hide the line.
std::string LibraryDetailScene::nextLevelLine(int level, int held, int threshold) {
    if (level >= kTopMagicLevel || threshold <= 0) return "";
    // The heads still missing and the level they reach: the magic line shows level + 1 as the current one.
    const int needed = std::max(threshold - held, 0);
    return "あと" + std::to_string(needed) + "匹放牧するとLv" + std::to_string(level + 2) + "になるよ";
}

// Leftover seconds are dropped and the hour part is left out when it is zero. 5400 seconds with
// one kind and a maximum of 3 gives 1時間30分に1回、この実が3個収穫できるよ！, while 7200 seconds still prints 0分
// after the hours. Any kind count other than 1, zero included, uses the wording for several
// fruits.
std::string LibraryDetailScene::fruitSchedule(int seconds, int fruitKinds, int maxFruit) {
    const int hours = seconds / 3600;
    const int minutes = (seconds % 3600) / 60;
    std::string text = hours > 0 ? std::to_string(hours) + "時間" : "";
    text += std::to_string(minutes) + "分に1回、";
    text += fruitKinds == 1 ? "この実が" : "どれかの実が";
    return text + std::to_string(maxFruit) + "個収穫できるよ！";
}

void LibraryDetailScene::fillPlant(int id, std::string& name, int& rarity, float& scale, int& attribute,
                                   std::string& count) {
    PlantManager* plants = PlantManager::getInstance();
    name = plants->getName(id);
    // Consecutive plant ids are five animation numbers apart, starting at 12: id 3 plays number
    // 27.
    _model->setAnime(id * 5 + 12);
    _libraryId = plants->getLibraryId(id);
    scale = plants->getLibraryScale(id);
    rarity = plants->getRare(id);
    count = std::to_string(PlayerManager::getInstance()->getPlantNum(id)) + "本";
    attribute = plants->getAttribute(id);
    // updateFruit reads _detailId, not the id parameter, so this method must be called with the
    // page's own id, as reload does.
    updateFruit();
}

void LibraryDetailScene::fillAnimal(int id, std::string& name, int& rarity, float& scale, int& attribute,
                                    std::string& count) {
    AnimalManager* animals = AnimalManager::getInstance();
    name = animals->getAnimalName(id);
    // Consecutive animal ids are 16 animation numbers apart: id 3 plays number 48.
    _model->setAnime(id * 16);
    _libraryId = animals->getLibraryId(id);
    scale = animals->getLibraryScale(id);
    rarity = animals->getAnimalRare(id);
    // A page for an animal the record does not hold (a stale opener) reads no heads at level 0.
    const Animal* held = player() ? player()->getAnimalfromId(id) : nullptr;
    const int heads = held ? held->count : 0;
    // The clamp keeps a stored level outside the range away from the threshold and level-text
    // lookups below.
    const int level = held ? std::clamp(held->level, 0, kTopMagicLevel) : 0;
    attribute = animals->getAnimalAttribute(id);
    const int magic = animals->getAnimalDungeonMagicType(id);
    // The top level has no next threshold to look up. The 0 makes nextLevelLine return an empty
    // text.
    const int threshold = level < kTopMagicLevel ? animals->getNextMagicLevelNum(id, level) : 0;

    GuardianManager* guardian = GuardianManager::getInstance();
    ItemManager* items = ItemManager::getInstance();
    const int magicAttribute = guardian->getDungeonMagicAttribute(magic);
    const std::string magicLine =
        "使用マホウ:" + guardian->getDungeonMagicName(magic) + " Lv" + std::to_string(level + 1);
    const std::string manaLine = "消費マナ:" + std::to_string(animals->getDefalutMana(id));
    const std::string nextLine = nextLevelLine(level, heads, threshold);

    _favoriteButton = BaseUI::create();
    _favoriteButton->setData(kFavoriteScreen, 0);
    // The three handlers share _isTouch: the first sets it, and the other two act only while it is
    // set. The second ends the press without a choice; the third commits it. All of them ignore
    // the animal that is already the favourite, so no repeated request is sent for it.
    _favoriteButton->setTouchCallback(
        0,
        [this](engine::Ref*) {
            if (_favoriteId == _detailId || _isTouch) return;
            _isTouch = true;
            _favoriteButton->setAnime(0, 1, 1);
        },
        [this](engine::Ref*) {
            if (_favoriteId == _detailId || !_isTouch) return;
            _isTouch = false;
            _favoriteButton->setAnime(0, 2, 1);
        },
        [this](engine::Ref*) {
            if (_favoriteId == _detailId || !_isTouch) return;
            _isTouch = false;
            _favoriteButton->setAnime(0, 3, 1);
            Kob_SoundManager::PlaySound(kButtonSound);
            // pushFavorite must run before updateFavorite, which compares the _favoriteId it sets
            // with the page's id.
            pushFavorite();
            updateFavorite();
        },
        0.0f, -1);
    _infoUi->setNode(0, _favoriteButton);
    updateFavorite();

    _detailUi->setText(10, magicLine);
    _detailUi->setText(11, manaLine);
    _detailUi->setText(12, nextLine);
    _detailUi->setIsTextVisible(12, !nextLine.empty());
    _detailUi->setText(13, guardian->getMagicLevelInfo(level, magic));
    _detailUi->setImageFile(0, items->getIconFileNameActive(magicAttribute + kAttributeIconBase));
    _detailUi->setImageFile(1, items->getIconFileNameActive(magic + kMagicIconBase));
    count = std::to_string(heads) + "匹";
}

// The fill for the page's kind runs first because the steps after it use the name, scale, rarity
// and count it returns and the _libraryId it stores.
void LibraryDetailScene::reload() {
    std::string name;
    std::string count;
    int rarity = 0;
    int attribute = 0;
    float scale = 1.0f;
    if (isPlantPage())
        fillPlant(_detailId, name, rarity, scale, attribute, count);
    else
        fillAnimal(_detailId, name, rarity, scale, attribute, count);

    _model->setScale(scale);
    _frameUi->setText(0, "No." + std::to_string(_detailId));
    _infoUi->setText(0, name);
    _infoUi->setText(1, StringManager::getInstance()->getSimpleText(attribute));
    // Builds rarity + 1 letters: rarity 0 gives "a" and rarity 2 gives "aaa". A negative rarity is
    // raised to 0 first, since converting it to size_t would produce a huge length.
    _infoUi->setBMFontText(0, std::string(static_cast<size_t>(std::max(rarity, 0)) + 1, 'a'));
    _infoUi->setText(2, count);
    for (int line = 1; line <= kLibraryLines; ++line)
        _detailUi->setText(line, getLibraryInfo(_libraryId, line));
}

std::string LibraryDetailScene::getLibraryInfo(int libraryId, int line) const {
    return MasterTable::asString(_libraryInfoList, libraryId, "text" + std::to_string(line),
                                 "getLibraryInfo");
}

// Removes the previous row before building a new one, so repeated calls do not stack scroll nodes.
// It also writes the harvest text into slot 10 of the detail panel, the slot that holds the magic
// line on animal pages.
void LibraryDetailScene::updateFruit() {
    if (_fruitScroll) {
        _fruitScroll->removeAllChildren();
        _fruitScroll->removeFromParent();
        _fruitScroll = nullptr;
    }
    PlantManager* plants = PlantManager::getInstance();
    const std::vector<int> fruits = plants->getFruitIdList(_detailId);
    const int maxFruit = plants->getFruitMaxNum(_detailId);
    const int seconds = plants->getFruitEvolutionTime(_detailId);

    CustomMenu* row = CustomMenu::create();
    for (size_t p = 0; p < fruits.size(); ++p) {
        engine::MenuItem* item = engine::MenuItem::create();
        item->setContentSize(engine::Size(kFruitWidth, kFruitHeight));
        item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        item->setTag(static_cast<int>(p));
        BaseUI* cell = BaseUI::create();
        cell->setData(kFruitCellScreen, 0);
        cell->setIsButtonTouch(0, false);
        cell->setIsImageVisible({true, false, false, false, false, false});
        cell->setIsTextVisible(0, false);
        cell->setIsBMFontVisble({false, false});
        // Fruit ids count from 1 and icon names from 0, so fruit 1 uses icon index 0.
        cell->setImageFile(0, plants->getFruitIconName(fruits[p] - 1));
        cell->setScale(kFruitScale);
        cell->setPosition(kFruitWidth * 0.5f, kFruitHeight * 0.5f);
        item->addChild(cell);
        row->addChild(item);
    }
    row->alignItemsHorizontallyWithPadding(kFruitGap);
    row->setPosition(0.0f, kFruitRowY);
    // The horizontal row is wrapped in one holder item, so the vertical outer menu given to the
    // scroll node has a single entry of fixed height. With zero width, the holder's left edge and
    // its middle are the same point, so the row needs no horizontal offset.
    engine::MenuItem* holder = engine::MenuItem::create();
    holder->setContentSize(engine::Size(0.0f, static_cast<float>(kFruitRowHeight)));
    holder->addChild(row);
    CustomMenu* outer = CustomMenu::create();
    outer->addChild(holder);
    outer->alignItemsVerticallyWithPadding(0.0f);
    _fruitScroll = CustomScrollNode::create();
    _fruitScroll->initialize(engine::Vec2(0.0f, 0.0f), engine::Size(kFruitViewWidth, kFruitViewHeight));
    // The count of 1 matches the single holder: however many fruits there are, they share one row.
    _fruitScroll->setScrollHeight(outer, 1, kFruitRowHeight, 0);
    _detailUi->setNode(0, _fruitScroll);
    _detailUi->setText(10, fruitSchedule(seconds, static_cast<int>(fruits.size()), maxFruit));
}

// Writes the choice into the player record as well, because init reads friend_animal_id from there
// when a page opens. The request is sent even without a player, and _favoriteId changes at once
// without waiting for the reply.
void LibraryDetailScene::pushFavorite() {
    if (Player* p = player()) p->playerParam.user_info["friend_animal_id"] = _detailId;
    ServerApiCalls::getInstance()->serverApi_SetFriendAnimal(_detailId);
    _favoriteId = _detailId;
}

// The button is created only in fillAnimal, so on a plant page there is nothing to update and the
// call returns.
void LibraryDetailScene::updateFavorite() {
    if (!_favoriteButton) return;
    const bool isFavorite = _favoriteId == _detailId;
    _favoriteButton->setIsImageVisible(0, isFavorite);
    _favoriteButton->setText(0, isFavorite ? "設定中" : "お気に入りにする");
}

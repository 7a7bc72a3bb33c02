/*
 * Lays out a read-only sheet for one owned animal. createScene wraps the layer in an engine scene,
 * and init loads the sprite sheets, adds the headline and hands over to placeAnimal. That method
 * finds the animal through the player record, then takes names, pictures and numbers from
 * AnimalManager and the magic texts from GuardianManager. Everything is placed once; nothing
 * follows later changes of the record.
 */
#include "menus/AnimalDetailScene.h"

#include "Util/SceneManager.h"
#include "data/AnimalManager.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "dungeon/guardian/GuardianManager.h"
#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "menus/MenuSheetParts.h"

namespace {

// From back to front: the background, the backing of the animal's picture, then the sheet's
// contents and the return button.
constexpr int kBackgroundZ = -600;
constexpr int kBackZ = -500;
constexpr int kSheetZ = -400;

// Font size and offset from the centre of the visible area. The table below needs one entry for
// each text in placeAnimal, in the same order, because the loop there indexes it without a bounds
// check.
struct LabelPlace {
    float size;
    float dx;
    float dy;
};
// By AnimalDetailScene::LabelIndex.
constexpr LabelPlace kLabelPlaces[] = {{40, 40, 255},    {40, 40, 190},    {40, 35, -20},
                                       {48, -250, -125}, {34, -15, -125},  {40, -230, -215},
                                       {34, -240, -330}, {34, -240, -380}, {34, -240, -430}};

}  // namespace

// Returns nullptr only when the engine scene cannot be made. If the layer cannot be made, the
// caller still gets a scene, but an empty one.
engine::Scene* AnimalDetailScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) return nullptr;
    if (AnimalDetailScene* layer = engine::createAutoreleased<AnimalDetailScene>()) scene->addChild(layer);
    return scene;
}

AnimalDetailScene::~AnimalDetailScene() {
    engine::log("AnimalDetailScene destructor");
}

bool AnimalDetailScene::init() {
    engine::log("-- AnimalDetailScene init --");
    if (!WorldSceneLayer::init(kFooterTab, false)) return false;
    // Both sheets have to be in the cache before placeAnimal, which asks for their frames by name.
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile(kDetailSheet);
    frames->addSpriteFramesWithFile(kAttributeSheet);
    createHeadLine("動物詳細", "　", 0, 0);
    placeAnimal();
    scheduleUpdate();
    return true;
}

// The background and the return button come before the animal lookup, so the sheet can be left
// even when there is no animal to show.
void AnimalDetailScene::placeAnimal() {
    MenuSheetParts::addPicture(this, kBackground, MenuSheetParts::fromCentre(0.0f, 0.0f), kBackgroundZ);
    returnButton = MenuSheetParts::addImageButton(
        this, MenuSheetParts::kReturnPicture, kReturnPressed,
        MenuSheetParts::fromCentre(MenuSheetParts::kReturnDx, MenuSheetParts::kReturnDy), kSheetZ,
        [this] { returnCallback(); });
    const engine::Vec2 picture = MenuSheetParts::fromCentre(-140.0f, 150.0f);
    MenuSheetParts::addPicture(this, kIconBack, picture, kBackZ);

    Player* player = PlayerManager::getInstance()->player;
    // Without a player the position becomes -1, which the range test below rejects.
    const int slot = player ? player->playerParam.selectSlot : -1;
    const Animal* owned = nullptr;
    if (player && slot >= 0 && slot < static_cast<int>(player->playerParam.animalList.size()))
        owned = player->playerParam.animalList[static_cast<size_t>(slot)].animal;
    // Also taken when the entry exists but holds no animal. animalId then stays 0, and the labels,
    // cost marks and stars stay empty.
    if (!owned) {
        engine::log("-- AnimalDetailScene: no owned animal at position %d --", slot);
        return;
    }
    animalId = owned->id;
    AnimalManager* animals = AnimalManager::getInstance();
    GuardianManager* guardian = GuardianManager::getInstance();
    const int attribute = animals->getAnimalAttribute(animalId);
    const int magic = animals->getAnimalDungeonMagicType(animalId);

    MenuSheetParts::addFrame(this, animals->getAnimalDetailName(animalId), picture, kSheetZ);
    MenuSheetParts::addFrame(this, animals->getAttributeDetailFrameName(attribute), picture, kSheetZ);
    const std::string texts[] = {animals->getAnimalName(animalId),
                                 animals->getAnimalRaceName(animalId),
                                 "生息数:" + std::to_string(animals->getAnimalPopulation(animalId)),
                                 "使用魔法",
                                 guardian->getDungeonMagicName(magic),
                                 guardian->getDungeonMagicEffect(magic),
                                 guardian->getDungeonMagicInfo1(magic),
                                 guardian->getDungeonMagicInfo2(magic),
                                 guardian->getDungeonMagicInfo3(magic)};
    // Each label is stored without a null test, so an index into labels matches LabelIndex.
    for (size_t i = 0; i < std::size(texts); ++i) {
        const LabelPlace& at = kLabelPlaces[i];
        labels.push_back(MenuSheetParts::addLabel(this, texts[i], at.size,
                                                  MenuSheetParts::fromCentre(at.dx, at.dy), kSheetZ, 0.0f));
    }
    const std::string costFrame = animals->getDetailCostFileName(attribute);
    const int cost = animals->getAnimalCost(animalId);
    // One mark per cost point, 20 apart: a cost of 3 puts them at 50, 70 and 90 from the centre. A
    // cost of 0 or less adds none.
    for (int i = 0; i < cost; ++i) {
        engine::Sprite* mark = MenuSheetParts::addFrame(
            this, costFrame, MenuSheetParts::fromCentre(50.0f + 20.0f * static_cast<float>(i), 120.0f),
            kSheetZ);
        // A mark that could not be made is left out, so costMarks can be shorter than the cost.
        if (mark) costMarks.push_back(mark);
    }
    const int rarity = animals->getAnimalRare(animalId);
    // All five stars are created and the surplus hidden. Rarity counts from 0, so rarity 0 shows
    // one star, 2 shows three, and 4 or more shows all five.
    for (int i = 0; i < kStars; ++i) {
        engine::Sprite* star = MenuSheetParts::addPicture(
            this, kStar, MenuSheetParts::fromCentre(50.0f + 45.0f * static_cast<float>(i), 50.0f), kSheetZ);
        if (!star) continue;
        star->setVisible(i <= rarity);
        stars.push_back(star);
    }
}

void AnimalDetailScene::update(float dt) {
    WorldSceneLayer::update(dt);
}

void AnimalDetailScene::returnCallback() {
    SceneManager::getInstance()->changeScene(0, SceneManager::POP);
}

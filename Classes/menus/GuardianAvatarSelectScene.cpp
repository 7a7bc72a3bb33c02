/*
 * Builds a screen that shows one guardian unit dressed in an appearance picked from a grid. init
 * reads the unit and its stored category from the player record, builds the frame, then fills the
 * list and selects the stored entry. A tap on a cell goes through selectAvatar to updateAvatar,
 * which changes only this scene's own state and drawing; decide writes the choice to the player
 * record. avatarList and cells must describe the same grid, since a cell's tag is used as a
 * position in the list.
 */
#include "menus/GuardianAvatarSelectScene.h"

#include <algorithm>

#include "Util/CustomScrollNode.h"
#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "anime/AnimeManager.h"
#include "anime/AnimeSprite.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "dungeon/guardian/GuardianManager.h"
#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "menus/CostumeGrid.h"
#include "menus/MenuRecord.h"
#include "net/ServerApiCalls.h"
#include "ui/BaseUI.h"
#include "ui/MultiResolutionLayer.h"

namespace {

using menus::player;

}  // namespace

engine::Scene* GuardianAvatarSelectScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) return nullptr;
    // If the layer cannot be made the scene is still returned, only empty; null comes back only
    // when the scene itself fails.
    if (auto* layer = engine::createAutoreleased<GuardianAvatarSelectScene>()) scene->addChild(layer);
    return scene;
}

GuardianAvatarSelectScene::~GuardianAvatarSelectScene() {
    engine::log("GuardianAvatarSelectScene destructor");
    // The model exists only if init got as far as creating it.
    if (model) AnimeManager::getInstance()->removeSprite(model);
    cells.clear();
}

bool GuardianAvatarSelectScene::init() {
    engine::log("-- GuardianAvatarSelectScene init --");
    if (!WorldSceneLayer::init(kFooterTab, false)) return false;
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    Player* p = player();
    // The unit comes from outside this scene: one outside the three is read as the first.
    unit = p ? p->playerParam.selectUnit : 0;
    if (unit < 0 || unit >= kUnitCount) {
        engine::log("-- GuardianAvatarSelectScene: no unit %d, the first is shown --", unit);
        unit = 0;
    }
    // The range check has to come before this, as unit is an index here. Without a player record
    // the category starts at 0.
    selectedCategory = p ? p->playerParam.guardianUnits[static_cast<size_t>(unit)].avatarCategoryId : 0;
    createHeadLine(kTitleRow, 0, 0);

    Guardian* guardian = GuardianManager::getInstance()->guardian;
    frameUi = CostumeGrid::buildFrame(this, kBackgroundScreen, kFrameScreen, kFrameRow, kScreenZ, kNameTitle,
                                      guardian ? guardian->name : "");

    BaseUI* nameUi = BaseUI::create();
    nameUi->setData(kNameScreen, 0);
    nameUi->setPartsCell(0, kNameCell);
    frameUi->setNode(0, nameUi);
    BaseUI* switchUi = BaseUI::create();
    switchUi->setData(kSwitchScreen, 0);
    switchUi->setIsImageVisible(0, true);
    switchUi->setPartsCell(0, kSwitchCell);
    frameUi->setNode(1, switchUi);

    BaseUI* modelFrame = BaseUI::create();
    modelFrame->setData(kModelScreen, 0);
    modelFrame->setIsImageVisible(0, false);
    model = AnimeManager::getInstance()->createAnime(kModelAnime, 0);
    model->setScale(kModelScale);
    modelFrame->setNode(0, model);
    frameUi->setNode(2, modelFrame);
    textsUi = BaseUI::create();
    textsUi->setData(kTextsScreen, 0);
    textsUi->setText(std::vector<std::string>{"", "", ""});
    textsUi->setIsTextVisible(3, false);
    textsUi->setIsImageVisible(0, false);
    textsUi->setIsNodeVisible(2, false);
    frameUi->setNode(2, textsUi);
    decideButton = BaseUI::create();
    decideButton->setData(kDecideScreen, 0);
    decideButton->setIsImageVisible(0, false);
    // Only the third callback stores anything; the first two just switch the button's animation,
    // and decide plays the last one itself.
    decideButton->setTouchCallback(
        0, [this](engine::Ref*) { decideButton->setAnime(0, 1, 1); },
        [this](engine::Ref*) { decideButton->setAnime(0, 2, 1); }, [this](engine::Ref*) { decide(); }, 0.0f,
        -1);
    textsUi->setNode(1, decideButton);

    // The list must be filled before the stored category can be turned into a position in it. If
    // that position is out of range, updateAvatar returns at once and selectedCategory keeps the
    // stored value.
    updateAvatarList();
    updateAvatar(getAvatarNum(selectedCategory));
    // Nothing held, nothing to decide.
    decideButton->setVisible(!avatarList.empty());
    scheduleUpdate();
    return true;
}

void GuardianAvatarSelectScene::update(float dt) {
    WorldSceneLayer::update(dt);
}

void GuardianAvatarSelectScene::updateAvatarList() {
    // The list is replaced before the grid is refilled, because the cells are made from it and
    // their tags are later read as positions in it.
    avatarList = CostumeGrid::heldLooks(kAppearanceType);
    CostumeGrid::refill(frameUi, kGridNode, grid, avatarList, cells,
                        [this](engine::Ref* cell) { selectAvatar(cell); });
}

void GuardianAvatarSelectScene::updateAvatar(int position) {
    if (position < 0 || position >= static_cast<int>(avatarList.size())) return;
    const itemParamPlayer& entry = avatarList[static_cast<size_t>(position)];
    selectedPosition = position;
    selectedCategory = entry.master.category_id;
    // The parts take the category number, not the position. With held categories 0, 4 and 7, a tap
    // on the third cell gives position 2 and dresses each part in 7.
    for (int part = 0; part < model->getPartCount(); ++part) model->setPartsSSCE(part, selectedCategory);
    textsUi->setText(
        std::vector<std::string>{entry.master.name, entry.master.description1, entry.master.description2});
    CostumeGrid::markSelection(cells, position);
}

int GuardianAvatarSelectScene::getAvatarNum(int categoryId) const {
    return CostumeGrid::positionOf(avatarList, categoryId);
}

void GuardianAvatarSelectScene::selectAvatar(engine::Ref* cell) {
    Kob_SoundManager::PlaySound(kButtonSound);
    // A sender that is not a menu item has no tag to read, so the selection stays as it was.
    if (auto* item = dynamic_cast<engine::MenuItem*>(cell)) updateAvatar(item->getTag());
}

void GuardianAvatarSelectScene::decide() {
    if (avatarList.empty()) return;
    engine::log("-- AVATAR_DONE --");
    decideButton->setAnime(0, 3, 1);
    Kob_SoundManager::PlaySound(kButtonSound);
    // The record is changed before the return, because the customisation draws from this same
    // record when it is refreshed below.
    if (Player* p = player())
        p->playerParam.guardianUnits[static_cast<size_t>(unit)].avatarCategoryId = selectedCategory;
    PlayerManager::getInstance()->isWorldRefresh = true;
    // The server gets an item id, not the category stored above, so the id is looked up in the
    // list first.
    ServerApiCalls::getInstance()->serverApi_ChangeCustomizeGiant(
        CostumeGrid::itemIdOf(avatarList, selectedCategory), unit);
    SceneManager* scenes = SceneManager::getInstance();
    // After the pop only the local pointer and constants are used, no member of this layer, which
    // is leaving the screen.
    scenes->changeScene(0, SceneManager::POP);
    // The customisation below shows the new appearance before the reply comes; it is there only when
    // this scene was opened from it.
    if (MultiResolutionLayer* below = scenes->getScene(kCustomizeSceneId);
        below && scenes->currentSceneId == kCustomizeSceneId)
        below->refreshScene();
}

/*
 * Runs the costume screen as a local choice that is sent only on decide. The pair costumeCategory
 * and gender holds that choice; taps change it and applyPreview redraws the avatar from it. In
 * init the customisation is requested and the screen is built from the data already held, then
 * update waits for each reply, merges it, rebuilds the grid and selects the chosen category again.
 * The decide button writes the pair to the dungeon avatar, sends it and pops the scene, while
 * renaming runs separately through a popup and its own request.
 */
#include "menus/PlayerCustomizeScene.h"

#include <algorithm>

#include "Util/CustomScrollNode.h"
#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "Util/StringManager.h"
#include "anime/AnimeManager.h"
#include "anime/AnimeSprite.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "dungeon/avatar/CharacterManager.h"
#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "menus/CostumeGrid.h"
#include "menus/MenuRecord.h"
#include "net/ServerApiCalls.h"
#include "social/InputProfileLayer.h"
#include "ui/BaseUI.h"

namespace {

using menus::player;

// Reads the player record afresh on each call and gives an empty string while there is no player.
std::string playerName() {
    Player* p = player();
    return p ? engine::valueOf(p->playerParam.user_info, "name").asString() : "";
}

}  // namespace

engine::Scene* PlayerCustomizeScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) return nullptr;
    if (PlayerCustomizeScene* layer = engine::createAutoreleased<PlayerCustomizeScene>())
        scene->addChild(layer);
    return scene;
}

PlayerCustomizeScene::~PlayerCustomizeScene() {
    engine::log("PlayerCustomizeScene destructor");
    // The sprite was made through AnimeManager, so it is taken out there as well before this
    // scene's pointer to it goes away.
    if (preview) AnimeManager::getInstance()->removeSprite(preview);
    cells.clear();
}

// Each of the three touch callbacks plays its own animation, but only the third runs onTap, after
// starting animation 3. The button pointer is captured raw, which works because the callbacks are
// stored on that same button.
BaseUI* PlayerCustomizeScene::makeButton(int screen, const std::function<void()>& onTap) {
    BaseUI* button = BaseUI::create();
    button->setData(screen, 0);
    button->setTouchCallback(
        0, [button](engine::Ref*) { button->setAnime(0, 1, 1); },
        [button](engine::Ref*) { button->setAnime(0, 2, 1); },
        [button, onTap](engine::Ref*) {
            button->setAnime(0, 3, 1);
            onTap();
        },
        0.0f, -1);
    return button;
}

// The base init comes first, so a failure there leaves before any request is sent. The loading
// display goes up with the request and stays until update sees the server idle.
bool PlayerCustomizeScene::init() {
    engine::log("-- PlayerCustomizeScene init --");
    if (!WorldSceneLayer::init(kFooterTab, false)) return false;
    setIsLoading(true, 0);
    ServerApiCalls::getInstance()->serverApi_GetCustomizeUser();
    createHeadLine(kTitleRow, 0, 0);

    frameUi = CostumeGrid::buildFrame(this, kBackgroundScreen, kFrameScreen, kFrameRow, kScreenZ, kNameTitle,
                                      playerName());

    nameButton = makeButton(kNameButtonScreen, [this] {
        Kob_SoundManager::PlaySound(kButtonSound);
        showEditName();
    });
    frameUi->setNode(0, nameButton);
    // Pops without calling decide, so a costume or gender picked here is neither stored nor sent.
    switchButton = makeButton(kSwitchScreen, [] {
        Kob_SoundManager::PlaySound(kButtonSound);
        SceneManager::getInstance()->changeScene(0, SceneManager::POP);
    });
    switchButton->setIsImageVisible(0, false);
    switchButton->setPartsCell(0, kSwitchCell);
    frameUi->setNode(1, switchButton);

    BaseUI* previewFrame = BaseUI::create();
    previewFrame->setData(kPreviewScreen, 0);
    previewFrame->setIsImageVisible(0, false);
    preview = AnimeManager::getInstance()->createAnime(kPreviewAnime, 0);
    previewFrame->setNode(0, preview);
    frameUi->setNode(2, previewFrame);
    textsUi = BaseUI::create();
    textsUi->setData(kTextsScreen, 0);
    // Placeholder texts, replaced by the costume's name and descriptions once updateAvatar selects
    // an entry.
    textsUi->setText(std::vector<std::string>{"name", "text1", "text2", "text3"});
    textsUi->setImageFile(0, kTextsIcon);
    frameUi->setNode(2, textsUi);
    genderButton = makeButton(kGenderScreen, [this] {
        Kob_SoundManager::PlaySound(kButtonSound);
        sexCallback();
    });
    genderButton->setIsImageVisible(0, false);
    textsUi->setNode(0, genderButton);
    decideButton = makeButton(kDecideScreen, [this] {
        Kob_SoundManager::PlaySound(kDecideSound);
        decide();
    });
    decideButton->setIsImageVisible(0, false);
    textsUi->setNode(1, decideButton);

    // Starts from what the avatar wears now, or from gender 0 and category 0 without an avatar. No
    // cell is marked yet; that happens in update after the first reply.
    CharacterManager* characters = CharacterManager::getInstance();
    gender = characters->avatar ? characters->avatar->gender : 0;
    costumeCategory = characters->avatar ? characters->getAvatarId() : 0;
    applyPreview();
    updateAvatarList();
    scheduleUpdate();
    return true;
}

// The order matters: the reply is merged into the player data first, then the avatar and an open
// popup take it over, then the list is rebuilt, and only then is the selection looked up in the
// new list.
void PlayerCustomizeScene::update(float dt) {
    WorldSceneLayer::update(dt);
    frameUi->setText(1, playerName());
    ServerApiCalls* api = ServerApiCalls::getInstance();
    if (api->isWorking()) return;
    setIsLoading(false, 0);
    if (!api->isResultReady) return;
    PlayerManager* players = PlayerManager::getInstance();
    players->serverDataUpdate();
    players->updateUserItemData();
    players->updateCharcterDataFromPlayer(CharacterManager::getInstance()->avatar);
    // The pointer is kept after the popup closes, so having a parent is what tells an open popup
    // from a closed one.
    if (namePopUp && namePopUp->getParent()) namePopUp->onReplyMerged();
    updateAvatarList();
    // Looked up by category, not by old position: if a new costume with a lower id pushes the
    // chosen one from position 1 to 2, the same costume stays selected.
    updateAvatar(getAvatarNum(costumeCategory));
    setIsLoading(false, 0);
}

// Integer division picks the cell map: category 4 uses map 0 and category 12 uses map 2. Every
// part gets the same map and cell.
void PlayerCustomizeScene::applyPreview() {
    if (!preview) return;
    CharacterManager* characters = CharacterManager::getInstance();
    const int cell = characters->getAvatarCellNo(costumeCategory, gender);
    for (int part = 0; part < preview->getPartCount(); ++part)
        preview->setPartsCellSsce(part, costumeCategory / kCellMapSize, cell);
}

// Sorting by master id gives the grid a fixed order between replies. The grid must be refilled
// from this same sorted list, since selectAvatar uses a cell's tag as an index into it.
void PlayerCustomizeScene::updateAvatarList() {
    avatarList = CostumeGrid::heldLooks(kCostumeType);
    std::sort(avatarList.begin(), avatarList.end(),
              [](const itemParamPlayer& a, const itemParamPlayer& b) { return a.master.id < b.master.id; });
    CostumeGrid::refill(frameUi, kGridNode, grid, avatarList, cells,
                        [this](engine::Ref* cell) { selectAvatar(cell); });
}

// The range check also covers an empty list and a category that is no longer held; the choice,
// preview and texts then stay as they were.
void PlayerCustomizeScene::updateAvatar(int position) {
    if (position < 0 || position >= static_cast<int>(avatarList.size())) return;
    const itemParamPlayer& entry = avatarList[static_cast<size_t>(position)];
    costumeCategory = entry.master.category_id;
    applyPreview();
    textsUi->setText(std::vector<std::string>{entry.master.name, entry.master.description1,
                                              entry.master.description2, entry.master.description3});
    CostumeGrid::markSelection(cells, position);
}

int PlayerCustomizeScene::getAvatarNum(int categoryId) const {
    return CostumeGrid::positionOf(avatarList, categoryId);
}

void PlayerCustomizeScene::selectAvatar(engine::Ref* cell) {
    if (auto* item = dynamic_cast<engine::MenuItem*>(cell)) updateAvatar(item->getTag());
}

// Changes only the scene's own gender and the picture; the avatar and the player record keep the
// old value until decide.
void PlayerCustomizeScene::sexCallback() {
    if (gender == 0) {
        gender = 1;
        genderButton->setPartsCell(0, kFemaleCell);
    } else {
        gender = 0;
        genderButton->setPartsCell(0, kMaleCell);
    }
    applyPreview();
}

// Asks for a world refresh and records the gender in the player data, then leaves the sending and
// the pop to returnCallback.
void PlayerCustomizeScene::decide() {
    PlayerManager::getInstance()->isWorldRefresh = true;
    if (AnimeCharacter* avatar = CharacterManager::getInstance()->avatar) {
        avatar->avatarId = costumeCategory;
        avatar->gender = gender;
    }
    if (Player* p = player()) p->playerParam.user_info["gender"] = gender;
    returnCallback();
}

// Writes the avatar itself too, so it also works when called without decide. The request goes out
// before the scene is popped.
void PlayerCustomizeScene::returnCallback() {
    engine::log("return push");
    Kob_SoundManager::PlaySound(kButtonSound);
    if (AnimeCharacter* avatar = CharacterManager::getInstance()->avatar) {
        avatar->avatarId = costumeCategory;
        avatar->gender = gender;
    }
    // The id comes from the wearable list: a costume whose count fell to 0 is not worn.
    ServerApiCalls::getInstance()->serverApi_ChangeCustomizeUser(
        CostumeGrid::itemIdOf(avatarList, costumeCategory), gender);
    SceneManager::getInstance()->changeScene(0, SceneManager::POP);
}

void PlayerCustomizeScene::showEditName() {
    StringManager* strings = StringManager::getInstance();
    std::vector<std::string> texts = strings->getPopupText(kPopupRow);
    // Rows 0 and 2 are edited below, so a shorter text list is padded with empty strings first.
    if (texts.size() < 3) texts.resize(3);
    texts[0] = "10" + texts[0];
    texts[2] = kNameTitle + texts[2];
    InputProfileLayer* popup =
        InputProfileLayer::createEditName(playerName(), kNameTitle, texts, strings->getButtonName(kPopupRow),
                                          strings->getButtonCell(kPopupRow));
    if (!popup) return;
    // The reference held here lets rename read the typed name and update pass replies on to the
    // popup.
    namePopUp = popup;
    popup->_decideCallback = [this] { rename(); };
    addChildUi(popup);
}

void PlayerCustomizeScene::rename() {
    if (!namePopUp) return;
    const std::string name = namePopUp->getInputName();
    // Only a name whose own check came back clean is taken; the popup closes itself either way.
    if (!namePopUp->isNameCheckClean()) return;
    if (name != playerName()) {
        // The local record changes before the reply arrives, because update redraws the name from
        // it every frame and would otherwise put the old name back. An unchanged name sends
        // nothing.
        if (Player* p = player()) p->playerParam.user_info["name"] = name;
        ServerApiCalls::getInstance()->serverApi_ChangeUserName(name);
        frameUi->setText(1, name);
    }
    if (Player* p = player()) p->playerParam.filter_word.clear();
}

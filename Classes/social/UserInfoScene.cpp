/*
 * Builds the profile page once in init and fills it from the player record; after that the code
 * here rewrites only the two names. Taps pass through bindButton, whose callbacks share the
 * isTouch flag, to the tap handlers. A rename goes from onEditTap to showEditName, which opens the
 * name popup, and then from the popup's decide callback to rename, which sends the request.
 * Meanwhile update polls the server API, merges a finished reply into the record and then tells
 * the popup, so the popup hears of its check answer through this scene.
 */
#include "social/UserInfoScene.h"

#include <algorithm>
#include <cstdio>
#include "social/SocialCommon.h"

#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "Util/StringManager.h"
#include "data/AnimalManager.h"
#include "data/ItemManager.h"
#include "data/PlantManager.h"
#include "data/PlayerManager.h"
#include "dungeon/guardian/GuardianManager.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "net/ServerApiCalls.h"
#include "social/InputProfileLayer.h"
#include "ui/BaseUI.h"

namespace {

using social::format;
using social::player;

// Panel (screen 109) widgets.
constexpr int kGaugeNode = 0;
// Index 0 is the player's name and 1 the guardian's; editButtons, popupTitles and nameKey use the
// same index.
constexpr int kEditNodes[2] = {1, 2};
constexpr int kHistoryNode = 4;
constexpr int kPlayerNameText = 2;
constexpr int kGuardianNameText = 7;
constexpr int kAnimalIconImage = 1;
constexpr int kMagicIconImage = 2;

// The two-number partner of social::format. Text past 95 bytes is cut, and a Japanese character
// takes three bytes in UTF-8, so a long pattern fills the buffer sooner than it looks.
std::string format(const char* pattern, int a, int b) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

// Refers into the live record rather than to a copy, so each lookup sees the latest merged reply.
// Going through player() makes the record first when none exists yet.
const engine::VariantMap& userInfo() {
    return player()->playerParam.user_info;
}

int infoInt(const char* key) {
    return engine::valueOf(userInfo(), key).asInt();
}

std::string infoText(const char* key) {
    return engine::valueOf(userInfo(), key).asString();
}

// The popup's starting text and the comparison in rename both take their key from here, so they
// look at the same field. An index other than 0 means the guardian.
const char* nameKey(int index) {
    return index == 0 ? "name" : "giant_name";
}

}  // namespace

// The scene keeps the layer as its child. If the layer cannot be built, the caller gets a scene
// without content rather than null.
engine::Scene* UserInfoScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    UserInfoScene* layer = engine::createAutoreleased<UserInfoScene>();
    if (scene && layer) scene->addChild(layer);
    return scene;
}

UserInfoScene::~UserInfoScene() {
    engine::log("UserInfoScene destructor");
}

// The order matters: the panel must exist before anything is hung on its nodes, and the gauge and
// buttons are set up before they are attached. buildPanelTexts comes last because it writes
// straight into the panel.
bool UserInfoScene::init() {
    engine::log("-- UserInfoScene init --");
    if (!WorldSceneLayer::init(kFooterTab, false)) return false;
    isTouch = false;
    popupTitles = {"わたしの名前", "巨人の名前"};
    createHeadLine(kTitleRow, 0, 0);

    frame = BaseUI::create();
    frame->setData(kFrameScreen, 0);
    frame->setAnime(kFrameRow, 1, 1);
    // Step 0 stops the row at its trigger, which keeps the frame on its open pose.
    frame->setTriggerCallback(kFrameRow, 0, [this](engine::Ref*) { frame->setAnimeStep(kFrameRow, 0); });
    addChild(frame, kFrameZ);

    panel = BaseUI::create();
    panel->setData(kPanelScreen, 0);
    frame->setNode(0, panel);

    // The percentage also serves as a frame number below, so it is held within 0 to 100: a gauge
    // value of 130 shows frame 100 and the text "100%".
    const int percent = std::clamp(PlayerManager::getInstance()->getPlayerExpGage(), 0, 100);
    gauge = BaseUI::create();
    gauge->setData(kGaugeScreen, 0);
    gauge->setAnime(0, 0, 0);
    gauge->setAnimeFrame(0, 0, percent);
    gauge->setAnime(1, 2, 0);
    gauge->setBMFontText(0, format("%d%%", percent));
    gauge->setBMFontText(1, format("%d%%", percent));

    for (int i = 0; i < 2; ++i) {
        editButtons[i] = BaseUI::create();
        editButtons[i]->setData(kEditButtonScreen, 0);
        bindButton(editButtons[i], true, &UserInfoScene::onEditTap, i);
    }
    historyButton = BaseUI::create();
    historyButton->setData(kHistoryButtonScreen, 0);
    historyButton->setText(0, kHistoryLabel);
    // Only the first text widget is used, and the images are hidden, so the button shows the plain
    // label.
    historyButton->setIsTextVisible(std::vector<bool>{true, false, false});
    historyButton->setIsImageVisible(std::vector<bool>{false, false, false});
    bindButton(historyButton, true, &UserInfoScene::onHistoryTap, 0);

    panel->setNode(kGaugeNode, gauge);
    panel->setNode(kEditNodes[0], editButtons[0]);
    panel->setNode(kEditNodes[1], editButtons[1]);
    panel->setNode(kHistoryNode, historyButton);
    // The panel's own button 0 opens the animal list. It is bound without animation because row 0
    // here belongs to the whole panel, not to a small button.
    bindButton(panel, false, &UserInfoScene::onLibraryTap, 0);

    buildPanelTexts();
    scheduleUpdate();
    return true;
}

void UserInfoScene::buildPanelTexts() {
    panel->setText(kPlayerNameText, infoText("name"));
    panel->setText(3, format("Lv%d", infoInt("level")));
    panel->setText(5, format("%d/%d", infoInt("experience"),
                             PlayerManager::getInstance()->getPlayerNextExp(infoInt("level"))));
    panel->setText(kGuardianNameText, infoText("giant_name"));

    AnimalManager* animals = AnimalManager::getInstance();
    ItemManager* items = ItemManager::getInstance();
    const int favourite = infoInt("friend_animal_id");
    if (favourite != 0) {
        // One lookup of the magic type feeds both the magic's name and its icon, so the two agree.
        const int magic = animals->getAnimalDungeonMagicType(favourite);
        panel->setText(8, animals->getAnimalName(favourite));
        panel->setText(9, "使用マホウ：" + GuardianManager::getInstance()->getDungeonMagicName(magic));
        panel->setText(10, format("消費マナ：%d", animals->getDefalutMana(favourite)));
        panel->setImageFile(kAnimalIconImage, animals->getAnimalIconName(favourite));
        panel->setIsImageVisible(kMagicIconImage, true);
        panel->setImageFile(kMagicIconImage, items->getIconFileNameActive(
                                                 GuardianManager::getInstance()->getMagicIconId(magic)));
    } else {
        panel->setText(8, "お気に入りがいません。");
        panel->setText(9, "");
        panel->setText(10, "");
        panel->setImageFile(kAnimalIconImage, items->getIconFileNameActive(kNoFavouriteIcon));
        // Without a favourite there is no magic to picture, so the widget is hidden instead of
        // being given another file.
        panel->setIsImageVisible(kMagicIconImage, false);
    }

    const Player::PlayerParam& param = player()->playerParam;
    // One row of each table is left out of the totals: 51 plant rows show as "/50". The lower
    // bound of 0 keeps an empty table from showing "/-1".
    const int plantRows = static_cast<int>(PlantManager::getInstance()->plantDataList.size());
    const int animalRows = static_cast<int>(animals->animalDataList.size());
    panel->setText(12, format("みつけた植物：%d/%d", static_cast<int>(param.user_plant_info.size()),
                              std::max(plantRows - 1, 0)));
    panel->setText(13, format("みつけたどうぶつ：%d/%d", static_cast<int>(param.animalList.size()),
                              std::max(animalRows - 1, 0)));
    // At least one town is shown, even while the record still says 0.
    panel->setText(14, format("みつけたタウン：%d", std::max(player()->reachedTownNo, 1)));
    panel->setText(16, format("有償ダイヤ所持数：%d個", infoInt("payment_stone")));
    panel->setText(17, format("無償ダイヤ所持数：%d個", infoInt("free_stone")));
}

// Does nothing until init has made the panel. The record decides here: a name that rename wrote on
// the panel is replaced by whatever the record holds now.
void UserInfoScene::refreshScene() {
    if (!panel) return;
    panel->setText(kPlayerNameText, infoText("name"));
    panel->setText(kGuardianNameText, infoText("giant_name"));
}

void UserInfoScene::update(float dt) {
    WorldSceneLayer::update(dt);
    ServerApiCalls* api = ServerApiCalls::getInstance();
    // Waits until no call is running and a result is ready. The merge must come before
    // onReplyMerged, since the popup is told that the reply is already in the record. The parent
    // check is needed because namePopUp still holds a popup that has closed.
    if (api->isWorking() || !api->isResultReady) return;
    PlayerManager::getInstance()->serverDataUpdate();
    if (namePopUp && namePopUp->getParent()) namePopUp->onReplyMerged();
}

// --- Buttons ----------------------------------------------------------------------------------------

void UserInfoScene::bindButton(BaseUI* button, bool animated, void (UserInfoScene::*tap)(BaseUI*, int),
                               int index) {
    // isTouch is one flag for every button bound here: a press that begins while it is set is
    // ignored, and a release or cancel does nothing unless it is set. The release clears it before
    // calling the handler, so the flag is free again whatever the handler opens.
    button->setTouchCallback(
        0,
        [this, button, animated](engine::Ref*) {
            if (isTouch) return;
            isTouch = true;
            if (animated) button->setAnime(0, 1, 1);
        },
        [this, button, animated](engine::Ref*) {
            if (!isTouch) return;
            isTouch = false;
            if (animated) button->setAnime(0, 2, 1);
        },
        [this, button, tap, index](engine::Ref*) {
            if (!isTouch) return;
            isTouch = false;
            (this->*tap)(button, index);
        },
        0, -1);
}

// On row 0 of the buttons, animation 1 is the press, 2 the cancelled press and 3 the completed
// tap.
void UserInfoScene::onEditTap(BaseUI* button, int index) {
    button->setAnime(0, 3, 1);
    Kob_SoundManager::PlaySound(kButtonSound);
    showEditName(index);
}

void UserInfoScene::onHistoryTap(BaseUI* button, int) {
    button->setAnime(0, 3, 1);
    Kob_SoundManager::PlaySound(kButtonSound);
    SceneManager::getInstance()->changeScene(kHistoryScene, SceneManager::GO_TO);
}

void UserInfoScene::onLibraryTap(BaseUI*, int) {
    Kob_SoundManager::PlaySound(kButtonSound);
    // Set before the scene change, so the record already holds mode 0 when the list scene is made.
    player()->playerParam.libraryMode = 0;
    SceneManager::getInstance()->changeScene(kLibraryListScene, SceneManager::GO_TO);
}

// --- Renames ----------------------------------------------------------------------------------------

void UserInfoScene::showEditName(int index) {
    StringManager* strings = StringManager::getInstance();
    std::vector<std::string> texts = strings->getPopupText(kPopupRow);
    // The next lines index entries 0 and 2, so a shorter list from the string table is padded with
    // empty texts.
    if (texts.size() < 3) texts.resize(3);
    texts[0] = "10" + texts[0];
    texts[2] = popupTitles[static_cast<size_t>(index)] + texts[2];
    InputProfileLayer* popup = InputProfileLayer::createEditName(
        infoText(nameKey(index)), popupTitles[static_cast<size_t>(index)], texts,
        strings->getButtonName(kPopupRow), strings->getButtonCell(kPopupRow));
    if (!popup) return;
    // The reference is kept so that rename can still read the typed name and update can reach the
    // popup. The callback carries the index, which tells rename whose name was edited.
    namePopUp = popup;
    popup->_decideCallback = [this, index] { rename(index); };
    addChildUi(popup);
}

void UserInfoScene::rename(int index) {
    if (!namePopUp) return;
    const std::string name = namePopUp->getInputName();
    // Only a name whose own check came back clean is sent; the popup closes itself either way.
    if (!namePopUp->isNameCheckClean()) return;
    // An unchanged name costs no request.
    if (name == infoText(nameKey(index))) return;
    if (index == 0) {
        ServerApiCalls::getInstance()->serverApi_ChangeUserName(name);
        // The panel shows the new name at once, without waiting for the reply.
        panel->setText(kPlayerNameText, name);
    } else {
        ServerApiCalls::getInstance()->serverApi_ChangeGiantName(name);
        panel->setText(kGuardianNameText, name);
    }
}

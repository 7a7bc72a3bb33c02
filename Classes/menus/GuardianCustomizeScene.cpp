/*
 * Draws one of the guardian's units at a time from the player record and lets the player page
 * through them. init sends three requests, builds the screen from the data already held and leaves
 * the replies to update, which merges them and redraws. The drawing methods share _unitNum, so
 * pushArrow only has to move it and call refreshScene. The armour and slot buttons store the
 * current unit in the player record before they change the scene, which is how the next scene
 * learns what to edit.
 */
#include "menus/GuardianCustomizeScene.h"

#include <cstdio>
#include <vector>

#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "Util/StringManager.h"
#include "anime/AnimeManager.h"
#include "anime/AnimeSprite.h"
#include "data/Animal.h"
#include "data/AnimalManager.h"
#include "data/ItemManager.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "dungeon/guardian/GuardianManager.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "menus/MenuRecord.h"
#include "net/ServerApiCalls.h"
#include "social/InputProfileLayer.h"
#include "startup/FirstActionLayer.h"
#include "startup/TutorialManager.h"
#include "ui/BaseUI.h"
#include "ui/HeldButton.h"

namespace {

constexpr const char* kSheets[] = {"plist/animal_icon.plist", "plist/attribute_data.plist"};
constexpr const char* kSlotBadges[] = {"cus/icon_slot_01.png", "cus/icon_slot_02.png",
                                       "cus/icon_slot_03.png"};

using menus::player;

// Maps a slot number to the unit's three separate id fields. Anything but 0 or 1 reads the third,
// so callers must stay within 0 to 2.
int slotAnimal(const guardianUnit& unit, int slot) {
    return slot == 0 ? unit.animalId1 : slot == 1 ? unit.animalId2 : unit.animalId3;
}

// The unit's record, or an empty unit when there is no player record.
guardianUnit unitOf(int unit) {
    // The caller gets a copy, so a later change to the record is seen only by asking again.
    Player* p = player();
    if (p == nullptr || unit < 0 || unit >= Player::kGuardianUnitCount) return guardianUnit{};
    return p->playerParam.guardianUnits[static_cast<size_t>(unit)];
}

// The pattern must hold exactly one integer conversion. A result longer than 127 bytes is cut
// rather than written past the buffer.
std::string format(const char* pattern, int value) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Read from the record at each call, so rename compares against the name as it is then. Without a
// player record it is empty.
std::string giantName() {
    Player* p = player();
    return p ? engine::valueOf(p->playerParam.user_info, "giant_name").asString() : std::string();
}

}  // namespace

engine::Scene* GuardianCustomizeScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) return nullptr;
    if (GuardianCustomizeScene* layer = engine::createAutoreleased<GuardianCustomizeScene>())
        scene->addChild(layer);
    return scene;
}

GuardianCustomizeScene::~GuardianCustomizeScene() {
    // init can fail before the model is made, so there may be nothing to hand back.
    if (_model) AnimeManager::getInstance()->removeSprite(_model);
    engine::log("GuardianCustomizeScene destructor");
}

bool GuardianCustomizeScene::init() {
    if (!WorldSceneLayer::init(kFooterTab, false)) return false;
    // The cover goes up before the requests are sent and stays until update has applied the
    // replies.
    setIsLoading(true, 0);
    ServerApiCalls* api = ServerApiCalls::getInstance();
    api->serverApi_GetCustomizeGiant();
    api->serverApi_GetItemList();
    api->serverApi_GetUserAnimalPlant(1);
    for (const char* sheet : kSheets) engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);

    // This has to be false before the frame's trigger is set below, since update takes it as the
    // sign that the frame has opened.
    _isDispFix = false;
    _isPressed = false;
    _pressedIndex = -1;
    // The scene starts on the first unit, whatever selectUnit holds; that field is only written
    // here, for the scenes opened from this one.
    _unitNum = 0;
    createHeadLine(kTitleRow, 0, 0);
    _armorCategoryId = unitOf(_unitNum).avatarCategoryId;
    GuardianManager* guardians = GuardianManager::getInstance();
    PlayerManager::getInstance()->updateGurdianDataFromPlayer(guardians->guardian);

    BaseUI* background = BaseUI::create();
    background->setData(kBackgroundScreen, 0);
    addChild(background, kBackgroundZ);

    _frameUi = BaseUI::create();
    _frameUi->setData(kFrameScreen, 0);
    _frameUi->setAnime(kFrameRow, 1, 1);
    // This trigger is what lets update go on: until onDisplayReady has run, finished replies wait.
    _frameUi->setTriggerCallback(kFrameRow, 0, [this](engine::Ref*) { onDisplayReady(); });
    _frameUi->setText(0, kNameTitle);
    // Without a guardian the name comes straight from the player record.
    _frameUi->setText(1, guardians->guardian ? guardians->guardian->name : giantName());
    addChild(_frameUi, kFrameZ);

    _nameButton = BaseUI::create();
    _nameButton->setData(kNameButtonScreen, 0);
    // The name and avatar buttons share one pressed flag: only the one held takes the cancel and the tap.
    ui::bindHeldButton(_nameButton, _isPressed, _pressedIndex, 0, [this] {
        engine::log("-- NAME_EDIT_BUTTON --");
        Kob_SoundManager::PlaySound(kButtonSound);
        showEditName();
    });
    _frameUi->setNode(1, _nameButton);

    _avatarButton = BaseUI::create();
    _avatarButton->setData(kAvatarButtonScreen, 0);
    _avatarButton->setIsImageVisible(0, false);
    // Unlike the armour and slot buttons, this one stores no unit before it changes the scene.
    ui::bindHeldButton(_avatarButton, _isPressed, _pressedIndex, 1, [] {
        Kob_SoundManager::PlaySound(kButtonSound);
        SceneManager::getInstance()->changeScene(kAvatarScene, SceneManager::GO_TO);
    });
    _frameUi->setNode(2, _avatarButton);

    _unitPanel = BaseUI::create();
    _unitPanel->setData(kUnitPanelScreen, 0);
    _frameUi->setNode(0, _unitPanel);

    _modelFrame = BaseUI::create();
    _modelFrame->setData(kModelFrameScreen, 0);
    _modelFrame->setIsImageVisible(0, false);
    _model = AnimeManager::getInstance()->createAnime(kModelAnime, 0);
    _model->setScale(kModelScale);
    _modelFrame->setNode(0, _model);
    _unitPanel->setNode(0, _modelFrame);

    _armorTexts = BaseUI::create();
    _armorTexts->setData(kArmorTextScreen, 0);
    _armorTexts->setIsTextVisible(3, false);
    _armorTexts->setIsImageVisible(0, false);
    _armorTexts->setIsNodeVisible(std::vector<bool>{true, true, false});
    _unitPanel->setNode(0, _armorTexts);

    _armorButton = BaseUI::create();
    _armorButton->setData(kArmorButtonScreen, 0);
    _armorButton->setIsImageVisible(0, false);
    _armorButton->setText(0, kArmorButtonText);
    _armorButton->setTouchCallback(
        0, [this](engine::Ref*) { _armorButton->setAnime(0, 1, 1); },
        [this](engine::Ref*) { _armorButton->setAnime(0, 2, 1); },
        [this](engine::Ref*) {
            _armorButton->setAnime(0, 3, 1);
            engine::log("-- AVATAR_CHANGE --");
            Kob_SoundManager::PlaySound(kButtonSound);
            // The appearance choice reads selectUnit in its init to know which unit to dress, so
            // it must be stored before the scene changes.
            if (Player* p = player()) p->playerParam.selectUnit = _unitNum;
            SceneManager::getInstance()->changeScene(kArmorSelectScene, SceneManager::GO_TO);
        },
        0.0f, -1);
    _armorTexts->setNode(1, _armorButton);

    _slotHolder = BaseUI::create();
    _slotHolder->setData(kSlotHolderScreen, 0);
    _unitPanel->setNode(1, _slotHolder);
    const guardianUnit unit = unitOf(_unitNum);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        BaseUI* ui = BaseUI::create();
        ui->setData(kSlotScreen, 0);
        ui->setImageFile(3, kSlotBadges[slot]);
        // The slot number is captured by value because the loop is long over when a tap comes.
        // _unitNum is read through this, so the tap refers to the unit on show at that moment, not
        // to the one drawn at creation.
        ui->setTouchCallback(
            0, nullptr, nullptr,
            [this, slot](engine::Ref*) {
                engine::log("-- go to animal select --");
                engine::log("pos:%d unit:%d", slot, _unitNum);
                Kob_SoundManager::PlaySound(kButtonSound);
                if (Player* p = player()) {
                    p->playerParam.selectSlot = slot;
                    p->playerParam.selectUnit = _unitNum;
                }
                SceneManager::getInstance()->changeScene(kAnimalSelectScene, SceneManager::GO_TO);
            },
            0.0f, -1);
        _slots[static_cast<size_t>(slot)] = ui;
        _slotHolder->setNode(slot, ui);
        // Draws what the record holds now, before the replies, in the creation layout; the first
        // refresh moves the slot to the other layout.
        drawSlot(slot, slotAnimal(unit, slot), true);
    }

    // Direction 0 leads to the previous unit and 1 to the next. The arrows take nodes 2 and 3 of
    // the panel, as 0 and 1 hold the model with its texts and the slots.
    for (int direction = 0; direction < 2; ++direction) {
        BaseUI* arrow = BaseUI::create();
        arrow->setData(kArrowScreen, 0);
        arrow->setTouchCallback(
            0, nullptr, nullptr, [this, direction](engine::Ref*) { pushArrow(direction); }, 0.0f, -1);
        _arrows[static_cast<size_t>(direction)] = arrow;
        _unitPanel->setNode(2 + direction, arrow);
    }
    _arrows[1]->setAnime(0, 1, 0);
    // The first unit has none before it, so this arrow starts hidden, just as pushArrow leaves it
    // at unit 0.
    _arrows[0]->setVisible(false);

    // These write to the panel, the armour texts and the model, so they can run only once all of
    // those are built.
    drawUnitPanel();
    drawArmor();
    scheduleUpdate();
    return true;
}

// Opens the gate that update waits on, then shows the guide unless the tutorial manager already
// reports it as done.
void GuardianCustomizeScene::onDisplayReady() {
    engine::log("Disp Fix");
    _isDispFix = true;
    _frameUi->setAnimeStep(kFrameRow, 0);
    if (!TutorialManager::getInstance()->getFirstAction(kFirstAction)) showFirstAction(kFirstAction);
}

void GuardianCustomizeScene::update(float dt) {
    WorldSceneLayer::update(dt);
    ServerApiCalls* api = ServerApiCalls::getInstance();
    // All the conditions must hold at once: no request running, a result ready and the frame open.
    // If the replies arrive while the frame is still opening nothing is lost, because the test is
    // made again on the next call.
    if (api->isWorking() || !api->isResultReady || !_isDispFix) return;
    PlayerManager* players = PlayerManager::getInstance();
    // The replies are merged before anything is drawn, since refreshScene reads the player record.
    // The cover is lifted last, so the redraw is finished by the time it goes.
    players->serverDataUpdate();
    players->updateUserItemData();
    players->updateGurdianDataFromPlayer(GuardianManager::getInstance()->guardian);
    players->updateUserAnimalData();
    // _namePopUp keeps the popup alive after it has closed, so a missing parent is what tells that
    // it is no longer on screen.
    if (_namePopUp && _namePopUp->getParent()) _namePopUp->onReplyMerged();
    refreshScene();
    setIsLoading(false, 0);
}

void GuardianCustomizeScene::refreshScene() {
    // The appearance choice calls this from outside after a decision, so it does nothing as long
    // as the frame has not been built.
    if (!_frameUi) return;
    drawUnitPanel();
    drawArmor();
    const guardianUnit unit = unitOf(_unitNum);
    for (int slot = 0; slot < kSlotCount; ++slot) drawSlot(slot, slotAnimal(unit, slot), false);
}

void GuardianCustomizeScene::drawUnitPanel() {
    // Units count from 0 in the code and from 1 on screen: _unitNum 2 reads ユニット3, and the third
    // icon is the marked one.
    _unitPanel->setText(0, format(kUnitText, _unitNum + 1));
    for (int i = 0; i < kUnitCount; ++i)
        _unitPanel->setImageFile(i, i == _unitNum ? kCurrentUnitIcon : kUnitIcon);
}

void GuardianCustomizeScene::drawArmor() {
    _armorCategoryId = unitOf(_unitNum).avatarCategoryId;
    // The category is used directly as a position, so this relies on the list being in category
    // order from 0. With 5 entries, category 4 shows the last one and category 5 leads to the
    // empty texts.
    const std::vector<itemParamMaster> armors = ItemManager::getInstance()->getMasterList(kArmorType, 0);
    if (_armorCategoryId >= 0 && _armorCategoryId < static_cast<int>(armors.size())) {
        const itemParamMaster& armor = armors[static_cast<size_t>(_armorCategoryId)];
        _armorTexts->setText(std::vector<std::string>{armor.name, armor.description1, armor.description2});
    } else {
        // A category the armour list does not reach: empty texts rather than a read past the list.
        engine::log("-- GuardianCustomizeScene: armour %d of %d --", _armorCategoryId,
                    static_cast<int>(armors.size()));
        _armorTexts->setText(std::vector<std::string>{"", "", ""});
    }
    // Both branches reach this, so the model is given the category even when no texts were found
    // for it.
    for (int part = 0; part < _model->getPartCount(); ++part) _model->setPartsSSCE(part, _armorCategoryId);
}

// The two layouts use the texts differently. At creation text 0 is the cost and text 1 the name;
// on a refresh both are hidden, the name moves to text 4 and the magic line gains the level. An
// empty slot shows the hint in text 2 either way.
void GuardianCustomizeScene::drawSlot(int slot, int animalId, bool atCreation) {
    BaseUI* ui = _slots[static_cast<size_t>(slot)];
    AnimalManager* animals = AnimalManager::getInstance();
    GuardianManager* guardians = GuardianManager::getInstance();
    // These lookups run for an empty slot too, with id 0, although only a filled slot uses their
    // results.
    const int type = animals->getAnimalDungeonMagicType(animalId);
    const std::string magicIcon =
        ItemManager::getInstance()->getIconFileNameActive(guardians->getMagicIconId(type));
    const std::string mana = format("消費マナ:%d", animals->getDefalutMana(animalId));
    if (atCreation) {
        if (animalId != 0) {
            ui->setIsImageVisible(2, false);
            ui->setIsTextVisible(4, false);
            ui->setImageFile(0, animals->getAnimalIconName(animalId));
            ui->setImageFile(1, magicIcon);
            ui->setText(0, format("コスト%d", animals->getAnimalCost(animalId)));
            ui->setText(1, animals->getAnimalName(animalId));
            ui->setText(2, guardians->getDungeonMagicName(type));
            ui->setText(3, mana);
        } else {
            ui->setIsImageVisible(std::vector<bool>{false, false});
            // Text 4 stays visible but is not written here; a refresh is what fills it.
            ui->setIsTextVisible(std::vector<bool>{false, false, true, false, true});
            ui->setText(2, kSlotHint);
        }
        return;
    }
    Player* p = player();
    // A refresh needs the held animal itself, because the level is stored on it. Id 0 stands for
    // an empty slot and is not looked up.
    const Animal* held = p && animalId != 0 ? p->getAnimalfromId(animalId) : nullptr;
    if (held != nullptr) {
        // Both branches set the full lists of flags because the same slot object serves each unit
        // in turn: after a filled slot of one unit it may have to show an empty slot of the next,
        // and a flag left over would show the wrong parts.
        ui->setIsImageVisible(std::vector<bool>{true, true, false});
        ui->setIsTextVisible(std::vector<bool>{false, false, true, true, true});
        ui->setImageFile(0, animals->getAnimalIconName(animalId));
        ui->setImageFile(1, magicIcon);
        ui->setText(4, animals->getAnimalName(animalId));
        char line[256];
        // The level follows the magic name without a space, so a name X at level 3 gives XLv3. A
        // line over 255 bytes is cut.
        std::snprintf(line, sizeof line, "%sLv%d", guardians->getDungeonMagicName(type).c_str(), held->level);
        ui->setText(2, line);
        ui->setText(3, mana);
    } else {
        // An empty slot, or an animal the player no longer holds.
        ui->setIsImageVisible(std::vector<bool>{false, false, true});
        ui->setIsTextVisible(std::vector<bool>{false, false, true, false, true});
        ui->setText(4, kUnselected);
        ui->setText(2, kSlotHint);
    }
}

void GuardianCustomizeScene::pushArrow(int direction) {
    // The number may leave the range here and is brought back below. From unit 1, direction 1
    // gives 2, the last, so the next arrow is hidden and the previous one shown. From unit 0,
    // direction 0 gives -1, which the second check returns to 0.
    if (direction == 0) --_unitNum;
    if (direction == 1) ++_unitNum;
    engine::log("-- push arrow %d --", _unitNum);
    if (_unitNum >= kUnitCount - 1) {
        _unitNum = kUnitCount - 1;
        _arrows[1]->setVisible(false);
    } else {
        _arrows[1]->setVisible(true);
    }
    if (_unitNum <= 0) {
        _unitNum = 0;
        _arrows[0]->setVisible(false);
    } else {
        _arrows[0]->setVisible(true);
    }
    refreshScene();
}

void GuardianCustomizeScene::showEditName() {
    StringManager* strings = StringManager::getInstance();
    std::vector<std::string> texts = strings->getPopupText(kNamePopupRow);
    // Entries 0 and 2 are written below, so a shorter row is first padded with empty strings.
    if (texts.size() < 3) texts.resize(3);
    texts[0] = "10" + texts[0];
    texts[2] = kNameTitle + texts[2];
    InputProfileLayer* popup = InputProfileLayer::createEditName(giantName(), kNameTitle, texts,
                                                                 strings->getButtonName(kNamePopupRow),
                                                                 strings->getButtonCell(kNamePopupRow));
    if (!popup) return;
    // rename reads the input through this member, so it is set before the decide callback is
    // bound.
    _namePopUp = popup;
    popup->_decideCallback = [this] { rename(); };
    addChildUi(popup);
}

void GuardianCustomizeScene::rename() {
    if (!_namePopUp) return;
    const std::string name = _namePopUp->getInputName();
    // Only a name whose own check came back clean is sent; the popup closes itself after its decide.
    if (!_namePopUp->isNameCheckClean()) return;
    // An unchanged name costs no request. A new one goes on the frame at once, while the player
    // record is not touched here.
    if (name != giantName()) {
        ServerApiCalls::getInstance()->serverApi_ChangeGiantName(name);
        _frameUi->setText(1, name);
    }
    // Reached for any clean name, sent or not.
    if (Player* p = player()) p->playerParam.filter_word.clear();
}

void GuardianCustomizeScene::showFirstAction(int guide) {
    // One guide at a time: a call while one is open is ignored, and the guide's own closing
    // empties the member so that another can be shown.
    if (_firstActionLayer) return;
    _firstActionLayer = FirstActionLayer::showGuide(this, guide, [this] { _firstActionLayer.reset(); });
}

void GuardianCustomizeScene::closeFirstAction() {
    if (!_firstActionLayer) return;
    // The local reference keeps the layer alive until closeLayer has returned, though the member
    // has already given it up. The empty callback replaces the one from showFirstAction, so
    // closing no longer reaches back into this scene.
    engine::RefPtr<FirstActionLayer> layer = std::move(_firstActionLayer);
    layer->setCloseCallback([](engine::Ref*) {});
    layer->closeLayer();
}

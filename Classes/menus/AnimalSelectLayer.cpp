/*
 * Shows one held animal and switches its membership in a guardian unit. The player record is both
 * input and output: setData remembers the unit and the animal id, while entry and the selected
 * slot are read again when a button is tapped. Taps come in through bind, which drops them once
 * finished is set. Choosing and closing set that flag and start the fade out; the detail button
 * changes the scene instead and leaves the popup open to taps.
 */
#include "menus/AnimalSelectLayer.h"

#include "Util/CustomMenu.h"
#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "data/Animal.h"
#include "data/AnimalManager.h"
#include "data/PlayerManager.h"
#include "dungeon/guardian/GuardianManager.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/MenuItem.h"
#include "menus/MenuRecord.h"
#include "ui/BaseUI.h"

namespace {

// Indexed by the Button values, so the order must match that enum.
constexpr const char* kLabels[] = {"選択する", "詳細を見る", "閉じる"};

using menus::player;

// The pointer leads into the unit itself, so writing through it changes the record. A slot outside
// 0 to 2 gives nullptr.
int32_t* slotOf(guardianUnit& unit, int slot) {
    switch (slot) {
        case 0:
            return &unit.animalId1;
        case 1:
            return &unit.animalId2;
        case 2:
            return &unit.animalId3;
        default:
            return nullptr;
    }
}

}  // namespace

bool AnimalSelectLayer::init() {
    if (!ModalLayer::init()) return false;
    chosenCallback = nullptr;
    buttons.clear();
    finished = false;
    return true;
}

// The pointer goes into animalList and is good only until that list changes size, so callers look
// it up afresh instead of storing it.
Player::OwnedAnimal* AnimalSelectLayer::entry() {
    Player* p = player();
    if (!p) return nullptr;
    const int at = p->playerParam.selectAnimalIndex;
    auto& owned = p->playerParam.animalList;
    // The range tests stand before the entry is read; a position equal to the list's size is
    // already outside.
    if (at < 0 || static_cast<size_t>(at) >= owned.size() || !owned[static_cast<size_t>(at)].animal) {
        engine::log("-- AnimalSelectLayer: no held animal at position %d of %zu --", at, owned.size());
        return nullptr;
    }
    return &owned[static_cast<size_t>(at)];
}

void AnimalSelectLayer::setData(const ChosenCallback& chosen) {
    chosenCallback = chosen;
    Player* p = player();
    // Without a player or a held animal the popup is still built, with unit 0 or animal id 0.
    unit = p ? p->playerParam.selectUnit : 0;
    const Player::OwnedAnimal* held = entry();
    animalId = held ? held->animal->id : 0;

    BaseUI* back = BaseUI::create();
    back->setData(kBackScreen, 0);
    addChild(back, kBackZ);

    AnimalManager* animals = AnimalManager::getInstance();
    panel = BaseUI::create();
    panel->setData(kPanelScreen, 0);
    panel->setAnime(kPanelRow, 1, 1);
    // Holds the panel at its open pose by stopping the row when its trigger comes.
    panel->setTriggerCallback(kPanelRow, 0, [this](engine::Ref*) { panel->setAnimeStep(kPanelRow, 0); });
    panel->setText(0, animals->getAnimalName(animalId));
    panel->setImageFile(0, animals->getAnimalIconName(animalId));
    panel->setText(1, "1");
    panel->setText(2, "2");
    addChild(panel, kPanelZ);

    void (AnimalSelectLayer::*actions[])() = {&AnimalSelectLayer::yesCallback,
                                              &AnimalSelectLayer::infoCallback,
                                              &AnimalSelectLayer::returnCallback};
    CustomMenu* menu = CustomMenu::create();
    // The tag runs from 0 to 2 and picks the label and the action alike, so a new button needs an
    // entry in both tables.
    for (int tag = CHOOSE; tag <= CLOSE; ++tag) {
        engine::MenuItem* item = engine::MenuItem::create();
        item->setContentSize(engine::Size(kButtonWidth, kButtonHeight));
        item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        item->setTag(tag);
        BaseUI* button = BaseUI::create();
        button->setData(kButtonScreen, 0);
        button->setIsImageVisible(std::vector<bool>{false, false});
        button->setText(0, kLabels[tag]);
        button->setPosition(kButtonWidth * 0.5f, kButtonHeight * 0.5f);
        bind(button, actions[tag]);
        item->addChild(button);
        menu->addChild(item);
        buttons.push_back(button);
    }
    menu->alignItemsVerticallyWithPadding(kButtonGap);
    menu->setPosition(kMenuX, kMenuY);
    panel->setNode(0, menu);

    modalProcess();
    // The children have to follow the layer's opacity; otherwise the panel would be visible before
    // the fade in and stay so during the fade out.
    setCascadeOpacityEnabled(true);
    setOpacity(0);
}

void AnimalSelectLayer::bind(BaseUI* button, void (AnimalSelectLayer::*action)()) {
    button->setTouchCallback(
        0, nullptr, nullptr,
        [this, action](engine::Ref*) {
            // The buttons are still there while the popup fades, so a second tap could otherwise
            // switch the animal back.
            if (finished) return;
            engine::RefPtr<AnimalSelectLayer> keep(this);  // the owner's callback may let go of the popup
            Kob_SoundManager::PlaySound(kButtonSound);
            (this->*action)();
        },
        0.0f, -1);
}

void AnimalSelectLayer::yesCallback() {
    Player* p = player();
    Player::OwnedAnimal* held = entry();
    // The unit is checked before it indexes guardianUnits. If any of these tests fails the record
    // stays as it is, but the callback and the fade out still follow.
    if (p && held && unit >= 0 && unit < Player::kGuardianUnitCount) {
        guardianUnit& slots = p->playerParam.guardianUnits[static_cast<size_t>(unit)];
        // The entry's flag is the mark this chooser sets; the record's own mark counts as well.
        if (held->isSet || held->animal->selected) {
            // animalId dates from setData while held was looked up just now, so the selected
            // position must not change while the popup is open. Both marks are cleared because
            // either one alone would make the next choice a removal again.
            GuardianManager::getInstance()->deleteAnimal(unit, animalId);
            held->isSet = false;
            held->animal->selected = false;
        } else if (int32_t* slot = slotOf(slots, p->playerParam.selectSlot)) {
            *slot = animalId;
            held->isSet = true;
        }
    }
    finished = true;
    if (chosenCallback) {
        // The call runs on a copy, so the owner may replace chosenCallback, for instance through
        // setData, without destroying the function being executed.
        ChosenCallback callback = chosenCallback;
        callback(this);
    }
    setIsActive(false);
}

void AnimalSelectLayer::infoCallback() {
    if (Player* p = player()) {
        // The record carries the page's mode and animal id, so both are written before the scene
        // change.
        p->playerParam.libraryMode = kLibraryAnimal;
        p->playerParam.libraryId = animalId;
    }
    SceneManager::getInstance()->changeScene(kLibraryPageScene, SceneManager::GO_TO);
}

// chosenCallback is not run here, so the owner hears of a choice only.
void AnimalSelectLayer::returnCallback() {
    finished = true;
    setIsActive(false);
}

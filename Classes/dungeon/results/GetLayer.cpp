/*
 * Builds the capsule popup in one go and then reacts to its buttons. setData stores the handlers,
 * creates the screen, hangs the capsule sprite on it and puts the animal or plant sprite inside
 * the capsule, with the new mark beside it when needed. makeButton and bindButton then add the two
 * buttons, which share one pressed flag and call the stored handlers on release. update drives the
 * capsule sprite, and the destructor hands the sprites back to the anime manager.
 */
#include "dungeon/results/GetLayer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Util/Kob_SoundManager.h"
#include "Util/StringManager.h"
#include "anime/AnimeManager.h"
#include "anime/AnimeSprite.h"
#include "data/AnimalManager.h"
#include "data/ItemManager.h"
#include "data/PlantManager.h"
#include "dungeon/guardian/GuardianManager.h"
#include "engine/base/Log.h"
#include "ui/BaseUI.h"

// The new mark and the content hang on the capsule, so they are handed back before the sprite that
// carries them.
GetLayer::~GetLayer() {
    AnimeManager* animes = AnimeManager::getInstance();
    animes->removeSprite(newMarkSprite);
    animes->removeSprite(contentSprite);
    animes->removeSprite(capsuleSprite);
}

bool GetLayer::init() {
    return engine::Layer::init();
}

// 3 marks give "aaaa", and 0 or a negative count gives "a". The clamp also keeps a negative count
// from turning into a huge size_t length; 50 marks end at 11 letters.
std::string GetLayer::rarityText(int marks) {
    return std::string(static_cast<size_t>(std::clamp(marks, 0, kMaxMarks) + 1), 'a');
}

// Call it once per popup, since it creates and adds a new screen each time. The handlers are
// copied into members first because the buttons keep pointers to those members.
void GetLayer::setData(const treasureParam& param, const Handler& left, const Handler& right) {
    leftHandler = left;
    rightHandler = right;
    isButtonPressed = false;
    setBackGround(kBackGroundZ);

    popupScreen = BaseUI::create();
    popupScreen->setData(kScreen, 0);
    // Step 0 holds the frame row where the trigger fires, so the popup stays open instead of
    // playing on.
    popupScreen->setTriggerCallback(kFrameRow, 0,
                                    [this](engine::Ref*) { popupScreen->setAnimeStep(kFrameRow, 0); });
    addChild(popupScreen);

    AnimeManager* animes = AnimeManager::getInstance();
    capsuleSprite = animes->createAnime(kCapsuleAnime, 0);
    popupScreen->setNode(kCapsuleNode, capsuleSprite);

    const bool animal = param.kind == 0;
    // The animation number depends on kind and rarity: rare 2 gives 11 for an animal and 21 for a
    // plant. Any kind other than 0 takes the plant path.
    const int capsuleAnime = animal ? param.rare * 2 + 7 : param.rare * 2 + 17;
    capsuleSprite->setAnime(capsuleAnime, 1, false);
    std::string name;
    std::string magic;
    int attribute = 0;
    int marks = 0;
    if (animal) {
        AnimalManager* animals = AnimalManager::getInstance();
        contentSprite = animes->createAnime(kAnimalAnime, 0);
        // Animals are spaced 16 animations apart, so type 3 plays 53.
        contentSprite->setAnime(param.type * 16 + 5);
        name = animals->getAnimalName(param.type);
        char text[256];
        const std::string magicName = GuardianManager::getInstance()->getDungeonMagicName(
            animals->getAnimalDungeonMagicType(param.type));
        // The text is cut at 255 bytes plus the terminator, so a long magic name cannot overrun
        // the buffer.
        std::snprintf(text, sizeof text, kMagicFormat, magicName.c_str());
        magic = text;
        attribute = animals->getAnimalAttribute(param.type);
        marks = animals->getAnimalRare(param.type);
    } else {
        PlantManager* plants = PlantManager::getInstance();
        contentSprite = animes->createAnime(kPlantAnime, 0);
        // Plants are spaced 5 animations apart, so type 3 plays 29.
        contentSprite->setAnime(param.type * 5 + 14);
        name = plants->getName(param.type);
        marks = plants->getRare(param.type);
        attribute = plants->getAttribute(param.type);
        // A plant brings no magic, so the parts that would show it are hidden and magic stays
        // empty.
        popupScreen->setIsNodeVisible(kAnimalDecoNode, false);
        for (int i : {1, 2}) {
            popupScreen->setIsTextVisible(i, false);
            popupScreen->setIsImageVisible(i, false);
        }
    }
    capsuleSprite->addPartsChild("item", contentSprite);
    // A capsule opened earlier skips its opening and jumps ahead. This has to follow setAnime,
    // which selects the animation the frame belongs to.
    if (param.isOpened) capsuleSprite->setAnimeFrame(capsuleAnime, kOpenedFrame);
    popupScreen->setBMFontText(0, rarityText(marks));
    if (param.isNew) {
        newMarkSprite = animes->createAnime(kNewMarkAnime, 0);
        newMarkSprite->setAnime(0);
        capsuleSprite->addPartsChild("txt_new", newMarkSprite);
    }
    // The icon id is the attribute plus 29, so attribute 2 asks for item 31.
    popupScreen->setImageFile(
        0, ItemManager::getInstance()->getIconFileNameActive(attribute + kAttributeIconBase));
    popupScreen->setText(std::vector<std::string>{name, magic, ""});

    leftButton = makeButton(kLeftNode, kShareLabel, true);
    rightButton = makeButton(kRightNode, kCloseLabel, false);
    bindButton(leftButton, &leftHandler, "-- button tweet --");
    bindButton(rightButton, &rightHandler, nullptr);

    // A first opening gets its sounds; a capsule seen before runs the frame at step 3 instead,
    // without them.
    if (!param.isOpened) {
        for (int sound : kOpenSounds) Kob_SoundManager::PlaySound(sound);
    } else {
        popupScreen->setAnimeStep(kFrameRow, kOpenedSpeed);
    }
    // With cascading on, the children follow the layer's opacity, so the whole popup starts out
    // invisible.
    setCascadeOpacityEnabled(true);
    setOpacity(0);
}

// Needs popupScreen, because the button is hung on one of its nodes. No images and just the first
// text are shown; the share button also gets its own cell and text colours.
BaseUI* GetLayer::makeButton(int node, const std::string& label, bool share) {
    BaseUI* button = BaseUI::create();
    button->setData(kButtonScreen, 0);
    button->setIsImageVisible(std::vector<bool>{false, false, false});
    button->setIsTextVisible(std::vector<bool>{true, false, false});
    if (share) {
        StringManager* strings = StringManager::getInstance();
        button->setPartsCell(0, kShareCell);
        button->setTextColorSet(0, strings->getFontColorIn(kShareColorRow),
                                strings->getFontColorOut(kShareColorRow), kOutlineWidth);
    }
    button->setText(0, label);
    popupScreen->setNode(node, button);
    return button;
}

// The handler is passed by address and read at release, so it must live as long as the button;
// setData passes members of the popup. The callbacks are press, cancel and release. A press is
// ignored while the shared flag is up, and a cancel or release is ignored while it is down.
void GetLayer::bindButton(BaseUI* button, const Handler* handler, const char* logLine) {
    button->setTouchCallback(
        0,
        [this, button](engine::Ref*) {
            if (isButtonPressed) return;
            isButtonPressed = true;
            button->setAnime(0, 1, 1);
        },
        [this, button](engine::Ref*) {
            if (!isButtonPressed) return;
            isButtonPressed = false;
            button->setAnime(0, 2, 1);
        },
        [this, button, handler, logLine](engine::Ref*) {
            if (!isButtonPressed) return;
            isButtonPressed = false;
            button->setAnime(0, 3, 1);
            if (*handler) (*handler)(this);
            if (logLine) engine::log("%s", logLine);
        },
        0.0f, -1);
}

// Before setData there is no capsule, so an early call does nothing.
void GetLayer::update(float) {
    if (capsuleSprite) capsuleSprite->update();
}

// Unlike the release callback in bindButton, this path closes the popup itself, even when the
// handler is empty.
void GetLayer::leftCallback(engine::Ref*) {
    Kob_SoundManager::PlaySound(kButtonSound);
    if (leftHandler) leftHandler(this);
    menuCloseCallback(this);
}

void GetLayer::rightCallback(engine::Ref*) {
    Kob_SoundManager::PlaySound(kButtonSound);
    if (rightHandler) rightHandler(this);
    menuCloseCallback(this);
}

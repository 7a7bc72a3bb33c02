/*
 * Builds and closes the popup that presents one won animal or plant. setData does the building in
 * one pass: it stores the callbacks, makes the frame, hangs the prize and the new mark on the
 * frame sprite, looks up the texts by kind, adds the close button and leaves the layer at opacity
 * 0. The sprites come from AnimeManager, so the destructor has to hand them back. The popup holds
 * a reference to itself while a callback runs.
 */
#include "event/BingoCompleteGetLayer.h"

#include <cstdio>

#include "Util/Kob_SoundManager.h"
#include "anime/AnimeManager.h"
#include "anime/AnimeSprite.h"
#include "data/AnimalManager.h"
#include "data/ItemManager.h"
#include "data/PlantManager.h"
#include "dungeon/guardian/GuardianManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/RefPtr.h"
#include "ui/BaseUI.h"
#include "ui/HeldButton.h"

namespace {
// Frame widgets.
constexpr int kSpriteNode = 0;
constexpr int kCloseNode = 3;
constexpr int kAttributeImage = 0;
constexpr int kNoAttribute = -1;
}  // namespace

// Animals take 7, 9, 11 and so on, plants 17, 19, 21: variant 2 gives 11 for an animal and 21 for
// a plant. Animal variant 5 would give 17, the motion of plant variant 0, so animal variants have
// to stay below 5.
int BingoCompleteGetLayer::frameMotion(int kind, int variant) {
    if (kind == kAnimalKind) return 2 * variant + 7;
    if (kind == kPlantKind) return 2 * variant + 17;
    return -1;
}

// The two formulas index different anime projects, so their results may overlap: id 3 is motion 53
// for an animal and 29 for a plant.
int BingoCompleteGetLayer::prizeMotion(int kind, int id) {
    if (kind == kAnimalKind) return 16 * id + 5;
    if (kind == kPlantKind) return 5 * id + 14;
    return -1;
}

std::string BingoCompleteGetLayer::rarityText(int rarity) {
    return std::string(static_cast<size_t>(rarity < 0 ? 0 : rarity) + 1, 'a');
}

BingoCompleteGetLayer::~BingoCompleteGetLayer() {
    AnimeManager* animes = AnimeManager::getInstance();
    // The effect is registered like the others and would otherwise stay held by the registry.
    for (AnimeSprite* sprite : {newMark, prizeSprite, frameSprite, effect})
        if (sprite) animes->removeSprite(sprite);
    left = nullptr;
    right = nullptr;
}

bool BingoCompleteGetLayer::init() {
    return engine::Layer::init();
}

void BingoCompleteGetLayer::update(float) {
    if (frameSprite) frameSprite->update();
}

// Call it once: a second call would overwrite the sprite pointers, and the destructor could then
// no longer remove the first set from the registry.
void BingoCompleteGetLayer::setData(rewardParam reward, const PopupCallback& leftAction,
                                    const PopupCallback& rightAction) {
    left = leftAction;
    right = rightAction;
    isPressed = false;
    setBackGround(kBackGroundZ);

    frame = BaseUI::create();
    frame->setData(kFrameScreen, 0);
    frame->setTriggerCallback(kFrameRow, 0, [this](engine::Ref*) { frame->setAnimeStep(kFrameRow, 0); });
    addChild(frame);

    AnimeManager* animes = AnimeManager::getInstance();
    frameSprite = animes->createAnime(kFrameAnime, 0);
    frame->setNode(kSpriteNode, frameSprite);

    std::string name = "name";
    std::string magic;
    int attribute = kNoAttribute;
    int rarity = 0;
    const int motion = frameMotion(reward.kind, reward.variant);
    // For another kind the frame sprite gets no motion, prizeSprite stays null and the name keeps
    // its placeholder.
    if (reward.kind == kAnimalKind || reward.kind == kPlantKind) {
        frameSprite->setAnime(motion, 1, false);
        if (reward.fast) frameSprite->setAnimeFrame(kFastFrame);
        prizeSprite = animes->createAnime(reward.kind == kAnimalKind ? kAnimalAnime : kPlantAnime, 0);
        prizeSprite->setAnime(prizeMotion(reward.kind, reward.id), 0, false);
        frameSprite->addPartsChild("item", prizeSprite);
    }
    if (reward.kind == kAnimalKind) {
        const AnimalManager* animals = AnimalManager::getInstance();
        name = animals->getAnimalName(reward.id);
        char line[256];
        std::snprintf(line, sizeof line, kMagicFormat,
                      GuardianManager::getInstance()
                          ->getDungeonMagicName(animals->getAnimalDungeonMagicType(reward.id))
                          .c_str());
        magic = line;
        attribute = animals->getAnimalAttribute(reward.id);
        rarity = animals->getAnimalRare(reward.id);
    } else if (reward.kind == kPlantKind) {
        const PlantManager* plants = PlantManager::getInstance();
        name = plants->getName(reward.id);
        rarity = plants->getRare(reward.id);
        attribute = plants->getAttribute(reward.id);
    }
    if (reward.isNew) {
        newMark = animes->createAnime(kNewMarkAnime, 0);
        newMark->setAnime(0, 0, false);
        frameSprite->addPartsChild("txt_new", newMark);
    }
    // The icons follow each other from 29 on, so attribute 2 uses icon 31; -1 leaves the image
    // untouched.
    if (attribute != kNoAttribute)
        frame->setImageFile(kAttributeImage, ItemManager::getInstance()->getIconFileNameActive(
                                                 attribute + kAttributeIconFirst));
    frame->setText(std::vector<std::string>{name, magic, ""});
    frame->setBMFontText(0, rarityText(rarity));

    closeButton = BaseUI::create();
    closeButton->setData(kCloseScreen, 0);
    closeButton->setIsImageVisible(std::vector<bool>{false, false, false});
    closeButton->setIsTextVisible(std::vector<bool>{true, false, false});
    closeButton->setText(0, kCloseText);
    frame->setNode(kCloseNode, closeButton);
    bindClose();

    // A fast reward starts partway in: the sprite is already at frame 30, and the row runs at step
    // 3 without the two sounds until the trigger set above stops it.
    if (reward.fast) {
        frame->setAnimeStep(kFrameRow, kFastSpeed);
    } else {
        Kob_SoundManager::PlaySound(kOpenSoundA);
        Kob_SoundManager::PlaySound(kOpenSoundB);
    }

    effect = animes->createAnime(kEffectAnime, 0);
    effect->setAnime(kEffectMotion, 1, false);
    effect->setAnimeStep(0);
    effect->setVisible(false);
    effect->setPosition(kEffectX, kEffectY);
    addChild(effect);
    AnimeSprite* started = effect;
    // The effect is held still and hidden until the delay is over. The nullptr ends the argument
    // list of Sequence::create.
    frame->runAction(engine::Sequence::create(engine::DelayTime::create(kEffectDelaySeconds),
                                              engine::CallFunc::create([started] {
                                                  started->setAnimeStep(1);
                                                  started->setVisible(true);
                                              }),
                                              nullptr));
    setCascadeOpacityEnabled(true);
    setOpacity(0);
}

void BingoCompleteGetLayer::bindClose() {
    ui::bindHeldButton(closeButton, isPressed, [this] {
        // The callback may remove the popup from its parent; keep holds it alive until the lambda
        // ends, and the copy of right stays valid even if the member changes during the call. With
        // no callback the button closes nothing.
        engine::RefPtr<BingoCompleteGetLayer> keep(this);
        if (!right) return;
        PopupCallback action = right;
        action(this);
    });
}

// Closes the popup through menuCloseCallback even when no callback is set, unlike the bound close
// button, which leaves closing to its callback.
void BingoCompleteGetLayer::leftCallback(engine::Ref*) {
    Kob_SoundManager::PlaySound(kButtonSound);
    engine::RefPtr<BingoCompleteGetLayer> keep(this);
    if (left) {
        PopupCallback action = left;
        action(this);
    }
    menuCloseCallback(this);
}

void BingoCompleteGetLayer::rightCallback(engine::Ref*) {
    Kob_SoundManager::PlaySound(kButtonSound);
    engine::RefPtr<BingoCompleteGetLayer> keep(this);
    if (right) {
        PopupCallback action = right;
        action(this);
    }
    menuCloseCallback(this);
}

/*
 * Builds the giant's figure for a run and plays its poses, while the node itself carries the mana
 * and the magic's actions. The body is the root of the figure: animals and effects hang on its
 * named parts, and its play-end callback decides what follows a pose. The sprite fields are plain
 * pointers kept valid by the references in figureHold_, so figures are built and dropped as a
 * whole. Most pose methods do nothing until initSprite has run.
 */
#include "dungeon/guardian/Guardian.h"

#include <algorithm>

#include "Util/Kob_SoundManager.h"
#include "anime/AnimeManager.h"
#include "data/AnimalManager.h"
#include "data/PlayerManager.h"
#include "dungeon/guardian/GuardianWindow.h"
#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/scene/LayerColor.h"

namespace {

// The sky gradient behind the giant: start and end colours, red, green and blue.
constexpr float kDungeonSkyParams[] = {113.0f, 97.0f, 71.0f, 198.0f, 178.0f, 108.0f};
// The figure sits this far below the window's top edge.
constexpr float kBodyDrop = 600.0f;
constexpr int kVoiceTrigger = 2;
constexpr int kBreathTrigger = 5;
// The voice trigger picks an index with a modulo of 3, so the length of this array and that number
// have to change together.
constexpr int kVoiceSounds[] = {71, 72, 73};
constexpr int kBreathSound = 76;
// Effect animations.
constexpr int kEffectRest = 0;
constexpr int kChargeAnime = 1;
constexpr int kGroundAnime = 7;
constexpr int kBackgroundLoop = 3;
constexpr int kCastEffectBase = 2;
constexpr int kAuraBase = 10;
// Part animations of animal a: a * 16 + offset.
constexpr int kAnimalAnimes = 16;
// Each animal owns a block of 16 animations: animal 3 idles on 48, casts on 49, helps on 50 and
// rejoices on 51.
enum PartPose { PartIdle = 0, PartCaster = 1, PartHelper = 2, PartJoy = 3 };

// Limits the value before the cast, because converting a float outside the byte's range is
// undefined. The negated test also turns a NaN into 0, and fractions are cut off, so 97.9 becomes
// 97.
uint8_t colourByte(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 255.0f) return 255;
    return static_cast<uint8_t>(value);
}

// An effect that rests hidden on animation 0 after each play.
void restAfterPlay(AnimeSprite* sprite) {
    sprite->setPlayEndCallBack([](AnimeSprite* s) {
        s->setAnime(kEffectRest);
        s->stopAnime();
    });
}

}  // namespace

Guardian* Guardian::create() {
    Guardian* guardian = new Guardian();
    if (!guardian->init()) {
        delete guardian;
        return nullptr;
    }
    // The manager's reference: the node is never released by the tree alone.
    guardian->retain();
    // Of the two references held at this point the pool later drops one, which leaves the extra
    // one for the manager.
    guardian->autorelease();
    return guardian;
}

Guardian::~Guardian() {
    releaseFigure();
}

bool Guardian::init() {
    if (!engine::Node::init()) return false;
    // Makes a second init work as a reset: the old figure is given back before the fields return
    // to their defaults.
    releaseFigure();
    name = "default Name";
    avatarId = 0;
    partAnimalIds.fill(0);
    partPresent.fill(false);
    partAttributes.fill(0);
    mana = kStartMana;
    maxMana = kStartMana;
    return true;
}

void Guardian::releaseFigure() {
    AnimeManager* animes = AnimeManager::getInstance();
    const std::vector<AnimeSprite*>& registered = animes->getSpriteList();
    for (const engine::RefPtr<AnimeSprite>& sprite : figureHold_) {
        // The background sprite stays registered, as every window background does; a registry cleared
        // meanwhile has nothing left to give back.
        if (sprite.get() == backgroundSprite) continue;
        // Looks the sprite up anew for each entry, since removeSprite can change the list between
        // two turns of the loop.
        if (std::find(registered.begin(), registered.end(), sprite.get()) != registered.end())
            animes->removeSprite(sprite.get());
    }
    // Cleared only after the loop, because the comparisons above need the sprites and
    // backgroundSprite still in place. The pointers are then nulled, so that the checks in the
    // pose methods see that there is no figure.
    figureHold_.clear();
    bodySprite = chargeSprite = magicLeftSprite = magicRightSprite = auraSprite = groundSprite = nullptr;
    backgroundSprite = nullptr;
    partSprites.fill(nullptr);
}

AnimeSprite* Guardian::makeSprite(int project) {
    AnimeSprite* sprite = AnimeManager::getInstance()->createAnime(project, 0);
    // This reference keeps the raw pointer in the caller's field valid even if the window drops
    // its child.
    figureHold_.emplace_back(sprite);
    return sprite;
}

void Guardian::initSprite(GuardianWindow* window, int unit, int supportAnimalId) {
    // Must come first: it empties the old holds and nulls the part pointers, so a slot that stays
    // empty in the new unit does not show the last run's animal.
    releaseFigure();
    AnimalManager* animals = AnimalManager::getInstance();
    const Player* player = PlayerManager::getInstance()->player;
    guardianUnit slots;
    if (player && unit >= 0 && unit < Player::kGuardianUnitCount) {
        slots = player->playerParam.guardianUnits[static_cast<size_t>(unit)];
    } else {
        engine::log("-- Guardian: no guardian unit %d --", unit);
    }
    partAnimalIds = {slots.animalId1, slots.animalId2, slots.animalId3, supportAnimalId};
    for (int k = 0; k < kSlots - 1; ++k) partAttributes[k] = animals->getAnimalAttribute(partAnimalIds[k]);
    // The support slot is the last one and does not come from the unit. With no support animal its
    // attribute is 0 without a lookup.
    partAttributes[kSlots - 1] = supportAnimalId == 0 ? 0 : animals->getAnimalAttribute(supportAnimalId);
    avatarId = slots.avatarCategoryId;

    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const float* sky = kDungeonSkyParams;
    engine::LayerGradient* gradient = engine::LayerGradient::create(
        engine::Color4B(colourByte(sky[0]), colourByte(sky[1]), colourByte(sky[2]), 255),
        engine::Color4B(colourByte(sky[3]), colourByte(sky[4]), colourByte(sky[5]), 255));
    gradient->setContentSize(engine::Size(visible.width, visible.height + 100));
    gradient->setPosition(0, 0);
    if (window) window->setChildSprite(gradient);

    backgroundSprite = makeSprite(kBackgroundAnime);
    backgroundSprite->setAnime(kBackgroundLoop, 0, false);
    backgroundSprite->setPosition(visible.width * 0.5f, visible.height * 0.5f);
    if (window) window->setChildSprite(backgroundSprite);

    bodySprite = makeSprite(kBodyAnime);
    // On a screen 1334 points high the body sits at y = 734.
    bodySprite->setPosition(visible.width * 0.5f, visible.height - kBodyDrop);
    bodySprite->setAnime(PoseIdle, 0, false);
    bodySprite->setTriggerCallBack(kVoiceTrigger, [](AnimeSprite*) {
        Kob_SoundManager::PlaySound(kVoiceSounds[engine::Random::arc4random() % 3]);
    });
    bodySprite->setTriggerCallBack(kBreathTrigger,
                                   [](AnimeSprite*) { Kob_SoundManager::PlaySound(kBreathSound); });
    // Relies on avatarId having been taken from the unit above.
    for (int p = 0; p < bodySprite->getPartCount(); ++p) bodySprite->setPartsSSCE(p, avatarId);
    if (window) window->setChildSprite(bodySprite);

    for (int k = 0; k < kSlots; ++k) {
        // An animal id of 0 means an empty slot. Its sprite stays null, which is why later code
        // tests both the flag and the pointer.
        partPresent[k] = partAnimalIds[k] != 0;
        if (!partPresent[k]) continue;
        partSprites[k] = makeSprite(kPartAnime);
        partSprites[k]->setAnime(partAnimalIds[k] * kAnimalAnimes + PartIdle, 0, false);
        bodySprite->addPartsChild(kSlotParts[k], partSprites[k]);
    }

    struct Effect {
        AnimeSprite** sprite;
        const char* part;
    };
    // The table holds the addresses of the member fields, so one loop can create each sprite,
    // store it in its field and hang it on its body part.
    const Effect effects[] = {{&chargeSprite, "charge"},
                              {&magicLeftSprite, "effect_magic_L"},
                              {&magicRightSprite, "effect_magic_R"},
                              {&auraSprite, "effect_aura"}};
    for (const Effect& e : effects) {
        *e.sprite = makeSprite(kEffectAnime);
        bodySprite->addPartsChild(e.part, *e.sprite);
        (*e.sprite)->stopAnime();
        // These four play only on demand and return to rest after each play. The ground effect
        // below gets no such callback and starts its animation at once.
        restAfterPlay(*e.sprite);
    }
    groundSprite = makeSprite(kEffectAnime);
    groundSprite->setAnime(kGroundAnime, 0, false);
    bodySprite->addPartsChild("effect_ground", groundSprite);
}

// Uses the body without a null check, so it may only be called while a figure exists; its caller
// is the body's own play-end callback.
void Guardian::idlePose() {
    bodySprite->setAnime(PoseIdle, 0, false);
    for (int k = 0; k < kSlots; ++k)
        if (partPresent[k] && partSprites[k])
            partSprites[k]->setAnime(partAnimalIds[k] * kAnimalAnimes + PartIdle, 0, false);
}

void Guardian::animeMagic(int attribute, int casterSlot) {
    if (!bodySprite) return;
    bodySprite->setAnime(PoseCast, 1, false);
    for (int k = 0; k < kSlots; ++k) {
        if (!partPresent[k] || !partSprites[k]) continue;
        // A casterSlot that matches no occupied slot leaves the animals that are present in the
        // helper pose.
        const int pose = k == casterSlot ? PartCaster : PartHelper;
        partSprites[k]->setAnime(partAnimalIds[k] * kAnimalAnimes + pose, 0, false);
    }
    for (AnimeSprite* side : {magicLeftSprite, magicRightSprite}) {
        // Attribute 1 plays animation 3 on both sides and animation 11 as the aura. Each effect is
        // made visible again because it rests hidden between casts.
        side->setAnime(attribute + kCastEffectBase, 0, false);
        side->setVisible(true);
    }
    auraSprite->setAnime(attribute + kAuraBase, 1, false);
    auraSprite->setVisible(true);
    // The end of the body's cast pose ends the whole cast picture, so the side effects are put to
    // rest here even if they are still playing. The aura is left to the callback it got in
    // initSprite.
    bodySprite->setPlayEndCallBack([this](AnimeSprite*) {
        idlePose();
        for (AnimeSprite* side : {magicLeftSprite, magicRightSprite}) {
            side->setAnime(kEffectRest);
            side->stopAnime();
        }
    });
}

void Guardian::runMagic(int remainingMana, engine::FiniteTimeAction* sequence) {
    engine::log("--Guardian run Magic--");
    // The value is stored as given, with no clamp to maxMana, so the caller works out the
    // remainder. Without a sequence only the mana changes.
    mana = remainingMana;
    if (sequence) runAction(sequence);
}

void Guardian::actionJoy() {
    if (!bodySprite) return;
    bodySprite->setAnime(PoseJoy, 0, false);
    for (int k = 0; k < kSlots; ++k)
        if (partPresent[k] && partSprites[k])
            partSprites[k]->setAnime(partAnimalIds[k] * kAnimalAnimes + PartJoy, 0, false);
}

void Guardian::actionSad() {
    if (!bodySprite) return;
    bodySprite->setAnime(PoseSad, 1, false);
    // The empty callback replaces one left by a cast or a surprise, which would otherwise send the
    // body back to idle when this pose ends.
    bodySprite->setPlayEndCallBack([](AnimeSprite*) {});
}

void Guardian::actionSurprise() {
    if (!bodySprite) return;
    bodySprite->setAnime(PoseSurprise, 1, false);
    // Only the body needs to return to idle, since this pose leaves the animals' animations alone.
    bodySprite->setPlayEndCallBack([](AnimeSprite* body) { body->setAnime(PoseIdle, 0, false); });
}

void Guardian::actionCharge() {
    if (!chargeSprite) return;
    chargeSprite->setAnime(kChargeAnime, 1, false);
    chargeSprite->setVisible(true);
    // Hidden at its end, resting on animation 0 so that the next gain plays it from the start.
    restAfterPlay(chargeSprite);
}

void Guardian::setTriggerCallback(AnimeSprite::AnimeCallback callback) {
    // Slot 0 is separate from triggers 2 and 5, so the voice and breath sounds keep working. The
    // callback belongs to the current body: it is dropped when there is no figure, and has to be
    // set again after initSprite builds a new one.
    if (bodySprite) bodySprite->setTriggerCallBack(0, std::move(callback));
}

/*
 * Draws the avatar and its effects from the state that Character keeps. The base methods write
 * animState; update() compares it with appliedAnimState and, on a change, has bodyAnimeFor() pick
 * the body animation and setCharacterAnime() play it. The damage, healing and buff overrides run
 * the base rule first and then add a floating number or a buff effect. initialize() has to run
 * before there is anything to animate, since it creates the sprites; a later call hands the old
 * ones back first. isDigHit links a dig's result to the recover pose drawn after it.
 */
#include "dungeon/avatar/AnimeCharacter.h"

#include <algorithm>
#include <cstdio>

#include "Util/Kob_SoundManager.h"
#include "anime/AnimeManager.h"
#include "anime/AnimeSprite.h"
#include "anime/EffectManager.h"
#include "dungeon/avatar/CharacterManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Random.h"
#include "engine/scene/Label.h"

namespace {

// Buff effect animations: the start of each slot's three (start, loop, end), and its trigger sounds
// (-1 for none).
constexpr int kEffectStart[] = {4, 7, 13, 16, 25};
// Indexed by slot like kEffectStart: slot 2 plays animations 13, 14 and 15, with sound 45 on
// trigger 0 and 46 on trigger 1.
constexpr int kEffectSound0[] = {83, -1, 45, 88, 90};
constexpr int kEffectSound1[] = {84, -1, 46, 89, 91};

constexpr const char* kDamageFonts[] = {"res/font/font_14-export_b.fnt", "res/font/font_14-export_a.fnt"};
constexpr const char* kHealFonts[] = {"res/font/font_15-export_b.fnt", "res/font/font_15-export_a.fnt"};

// Hands a sprite back to the animation manager while it still tracks it (a run's set-up may have
// cleared the list already).
void handBack(AnimeSprite* sprite) {
    AnimeManager* manager = AnimeManager::getInstance();
    const auto& tracked = manager->getSpriteList();
    // The search compares pointer values only, so a sprite the manager has already dropped is not
    // dereferenced here.
    if (sprite && std::find(tracked.begin(), tracked.end(), sprite) != tracked.end())
        manager->removeSprite(sprite);
}

}  // namespace

// The result is autoreleased, so the caller has to retain it or add it to a parent to keep it.
// Null means the sprite frame could not be set up.
AnimeCharacter* AnimeCharacter::create(const std::string& frameName) {
    auto* character = new AnimeCharacter();
    if (character->initWithSpriteFrameName(frameName)) {
        character->autorelease();
        return character;
    }
    delete character;
    return nullptr;
}

AnimeCharacter::~AnimeCharacter() {
    releaseSprites();
}

// Sprites go back to the manager before they leave the avatar, and the pointers are cleared so
// that a second call finds nothing to hand back. Removing all children also drops damage and
// healing numbers still in flight.
void AnimeCharacter::releaseSprites() {
    handBack(bodyAnime);
    for (AnimeSprite*& effect : magicEffectAnimes) {
        handBack(effect);
        effect = nullptr;
    }
    handBack(continueAnime);
    bodyAnime = nullptr;
    continueAnime = nullptr;
    removeAllChildrenWithCleanup(true);
}

void AnimeCharacter::initialize(b2World* world) {
    Character::initialize(world);
    // The previous run's sprites go back to the animation manager and off the avatar.
    releaseSprites();
    AnimeManager* manager = AnimeManager::getInstance();

    bodyAnime = manager->createAnime(kBodyAnimeId, 0);
    bodyAnime->setAnime(0, 0, true);
    // avatarId and gender must be set before this point, as they pick the cells of each body part.
    // The integer division groups avatars by five: avatar 7 passes 1.
    const int cellNo = CharacterManager::getInstance()->getAvatarCellNo(avatarId, gender);
    for (int p = 0; p < bodyAnime->getPartCount(); ++p) bodyAnime->setPartsCellSsce(p, avatarId / 5, cellNo);
    bodyAnime->setPosition(64, 0);
    addChild(bodyAnime);
    // Matches the animState of 0 set by the base reset and the animation started above, so
    // update() leaves the body alone until the state changes.
    appliedAnimState = 0;
    currentBodyAnime = 0;
    isDigHit = false;

    for (int slot = 0; slot < kEffectSlots; ++slot) {
        AnimeSprite* effect = manager->createAnime(kMagicEffectAnimeId, 0);
        // Slot 1, the light buff, sits 64 points higher than the other slots. The effects stay
        // stopped and hidden until setMagicEffect() needs them.
        effect->setPosition(slot == 1 ? engine::Vec2(64, 64) : engine::Vec2(64, 0));
        addChild(effect);
        effect->stopAnime();
        effect->setVisible(false);
        magicEffectAnimes[static_cast<size_t>(slot)] = effect;
    }
    bodyAnime->setTriggerCallBack(0, [](AnimeSprite*) {
        Kob_SoundManager::PlaySound(engine::Random::arc4random() % 2 == 0 ? 77 : 78);
    });
    continueAnime = manager->createAnime(kContinueAnimeId, 0);
    continueAnime->stopAnime();
    continueAnime->setPosition(64, 64);
    continueAnime->setVisible(false);
    addChild(continueAnime);
    setOpacity(0);
}

// States 1 to 5 and 11 to 15 are the same walk facing right and left: mirrored is true for right.
// A state without an entry, such as 18, gives -1, and update() then keeps the running animation.
AnimeCharacter::BodyAnime AnimeCharacter::bodyAnimeFor(int state) const {
    const int walk = speedType == 1 ? 9 : 1;
    // States 31 to 34 have no separate numbers for left and right, so the facing decides the
    // mirroring.
    const bool byFacing = facing != 3;
    switch (state) {
        case 0:
            return {0, true, false};
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
            return {walk, true, false};
        case 6:
        case 39:
            return {5, true, false};
        case 7:
        case 40:
            return {5, false, false};
        case 8:
            return {7, true, false};
        case 9:
            return {7, false, false};
        case 10:
            return {0, false, false};
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return {walk, false, false};
        case 16:
        case 37:
            return {6, true, false};
        case 17:
        case 38:
            return {6, false, false};
        case 19:
        case 23:
            return {2, true, false};
        case 20:
        case 24:
            return {2, false, false};
        case 21:
            return {3, true, false};
        case 22:
            return {3, false, false};
        case 25:
            // Recover poses 25 to 30 depend on isDigHit: a side dig facing right (25) shows
            // animation 10 after a hit and 12 after a miss.
            return {isDigHit ? 10 : 12, true, false};
        case 29:
            return {isDigHit ? 10 : 11, true, false};
        case 26:
            return {isDigHit ? 10 : 12, false, false};
        case 30:
            return {isDigHit ? 10 : 11, false, false};
        case 27:
            return {isDigHit ? 13 : 14, true, false};
        case 28:
            return {isDigHit ? 13 : 14, false, false};
        case 31:
            return {15, byFacing, false};
        case 32:
            return {16, byFacing, false};
        case 33:
            return {4, byFacing, true};
        case 34:
            return {17, byFacing, false};
        case 35:
            return {8, true, false};
        case 36:
            return {8, false, false};
        default:
            return {-1, false, false};
    }
}

// The base call brings body and sprite together first. Because states are compared, writing the
// same animState again does not restart its animation, and a state set and replaced between two
// calls is not drawn.
void AnimeCharacter::update() {
    Character::update();
    if (animState != appliedAnimState && bodyAnime) {
        const BodyAnime choice = bodyAnimeFor(animState);
        if (choice.anim >= 0) {
            // A swing starts a new hit record; the recover pose that follows reads it.
            if (animState >= 19 && animState <= 24) isDigHit = false;
            setCharacterAnime(choice.anim, choice.once ? 1 : 0, choice.mirrored);
            // Inside the change check, so one cast starts the block effect once and not on each
            // update.
            if (animState == 33) EffectManager::getInstance()->setBlockEffect(21, getPosition());
        }
        // Recorded even when the state has no animation, so the lookup is not repeated on each
        // call.
        appliedAnimState = animState;
    }
    if (bodyAnime) bodyAnime->update();
}

// A different animation goes through animation 0 before the wanted one; asking for the current one
// again skips that step. update() passes loops 1 for a play-once choice and 0 otherwise.
void AnimeCharacter::setCharacterAnime(int anim, int loops, bool mirrored) {
    if (!bodyAnime) return;
    if (anim != currentBodyAnime) bodyAnime->setAnime(0, 0, mirrored);
    bodyAnime->setAnime(anim, loops, mirrored);
    bodyAnime->setVisible(true);
    currentBodyAnime = anim;
}

// Slots out of range and calls before initialize() are ignored. Each part's end callback starts
// the next part and installs that part's own callback; the last one clears the callback and hides
// the sprite for reuse.
void AnimeCharacter::setMagicEffect(int slot, int count) {
    if (slot < 0 || slot >= kEffectSlots) return;
    AnimeSprite* effect = magicEffectAnimes[static_cast<size_t>(slot)];
    if (!effect) return;
    const int start = kEffectStart[slot];
    // The buff overrides pass whole seconds: a 10 second buff loops 9 times, while counts of 0, 1
    // and 2 all loop once.
    const int loops = std::max(count - 1, 1);
    effect->setVisible(true);
    effect->setAnime(start, 1, false);
    // start and loops are captured by value because the callbacks run after this method has
    // returned.
    effect->setPlayEndCallBack([start, loops](AnimeSprite* s) {
        s->setAnime(start + 1, loops, false);
        s->setPlayEndCallBack([start](AnimeSprite* s2) {
            s2->setAnime(start + 2, 1, false);
            s2->setPlayEndCallBack([](AnimeSprite* s3) {
                s3->setPlayEndCallBack(nullptr);
                s3->stopAnime();
                s3->setVisible(false);
            });
        });
    });
    for (int trigger = 0; trigger < 2; ++trigger) {
        const int sound = trigger == 0 ? kEffectSound0[slot] : kEffectSound1[slot];
        if (sound < 0) continue;
        effect->setTriggerCallBack(trigger, [sound](AnimeSprite*) { Kob_SoundManager::PlaySound(sound); });
    }
}

// The longest text an int can give here has 12 characters, so the buffer holds it. A value of 25
// reads +25 for kind 1 and 25 for another kind.
void AnimeCharacter::setNumEffect(int kind, int value) {
    char text[32];
    std::snprintf(text, sizeof text, kind == 1 ? "+%d" : "%d", value);
    const char* const* fonts = kind == 1 ? kHealFonts : kDamageFonts;
    // The number is two labels at the same spot, one per font, moving together. A font that fails
    // to load costs only its own label.
    for (int i = 0; i < 2; ++i) {
        engine::Label* label = engine::Label::createWithBMFont(fonts[i], text);
        if (!label) continue;
        label->setPosition(64, 64);
        label->setScale(0.5f);
        addChild(label);
        // Rises 128 points in half a second, holds for another half and then removes itself, so no
        // pointer to the label is kept.
        label->runAction(
            engine::Sequence::create({engine::MoveBy::create(0.5f, engine::Vec2(0, 128)),
                                      engine::DelayTime::create(0.5f), engine::RemoveSelf::create(true)}));
    }
}

// The amount comes from lastDamage, which has to be written before this call. Clearing it
// afterwards keeps an old amount from being shown again.
void AnimeCharacter::damage() {
    Character::damage();
    setNumEffect(0, lastDamage);
    lastDamage = 0;
}

// The number shown is the amount asked for, whatever the weapon makes of it.
void AnimeCharacter::heel(int amount, float seconds) {
    Character::heel(amount, seconds);
    setNumEffect(1, amount);
}

// The base starts the timer that ends the buff; the effect runs on its own count and is not
// stopped by that timer. The cast drops the fraction, so 7.8 seconds gives a count of 7. The other
// buff overrides work the same way with their own slots.
void AnimeCharacter::powerUp(int tag, float duration, float value) {
    Character::powerUp(tag, duration, value);
    setMagicEffect(0, static_cast<int>(duration));
}

void AnimeCharacter::light(int tag, float duration, float value) {
    Character::light(tag, duration, value);
    setMagicEffect(1, static_cast<int>(duration));
}

void AnimeCharacter::barrier(int tag, float duration, float value) {
    Character::barrier(tag, duration, value);
    setMagicEffect(2, static_cast<int>(duration));
}

void AnimeCharacter::lifeGuard(int tag, float duration, float value) {
    Character::lifeGuard(tag, duration, value);
    setMagicEffect(3, static_cast<int>(duration));
}

void AnimeCharacter::goldUp(int tag, float duration, float value) {
    Character::goldUp(tag, duration, value);
    setMagicEffect(4, static_cast<int>(duration));
}

// The result has to be stored before the recover pose is applied, because bodyAnimeFor() reads it
// then. Until that pose the body returns to standing, state 10 facing left and 0 otherwise.
void AnimeCharacter::attackEnd(bool hit) {
    isDigHit = hit;
    animState = facing == 3 ? 10 : 0;
    if (!hit) Kob_SoundManager::PlaySound(64);
}

// Does nothing before initialize() has made the sprite. The end callback hides the sprite but
// leaves it attached, so a later call can play it again.
void AnimeCharacter::callContinue() {
    if (!continueAnime) return;
    continueAnime->setVisible(true);
    continueAnime->setAnime(0);
    continueAnime->setAnime(17, 1, false);
    continueAnime->setAnimeStep(1.0f);
    continueAnime->setPlayEndCallBack([](AnimeSprite* s) {
        s->stopAnime();
        s->setVisible(false);
    });
}

/*
 * Chooses, builds and drops a map chip's body animation and attribute overlay as its state
 * changes. initialize only picks animation ids and flags; setActive(true) builds the sprites from
 * them and setActive(false) takes them away, so code that runs at other times has to test
 * chipAnime and attributeAnime for null. A body plays only while hasAnime is set and the first
 * entry of animeIds is not 0, and the chip's own picture is then kept transparent behind it.
 * Breaking, drying or an ending monster animation puts the chip back to the bodiless state.
 */
#include "dungeon/map/AnimeMapChip.h"

#include "Util/Kob_SoundManager.h"
#include "anime/AnimeManager.h"
#include "anime/AnimeSprite.h"
#include "anime/EffectManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"

namespace {

// 63 is not in the set, so such a chip takes the block path with the ids the animation manager
// gives.
bool isMonsterKind(int id) {
    return id == 61 || id == 62 || id == 64 || id == 65 || id == 66;
}
// These ids never get a body at activation, whatever ids the manager lists for them; the attribute
// overlay is still built.
bool isStill(int id) {
    return (id >= 31 && id <= 34) || (id >= 52 && id <= 55);
}
// For these ids setActive adds the rarity to the listed animation id: a listed 5 with rarity 2
// plays 7.
bool isBoxOrCapsule(int id) {
    return id >= 11 && id <= 13;
}
bool isItem(int id) {
    return id >= 11 && id <= 30;
}

// Registers one callback per (trigger, sound) pair. The sound number is copied into each callback
// because the callback can run long after the loop variable is gone.
void playSounds(AnimeSprite* sprite, std::initializer_list<std::pair<int, int>> triggerSounds) {
    for (const auto& [trigger, sound] : triggerSounds)
        sprite->setTriggerCallBack(trigger,
                                   [sound = sound](AnimeSprite*) { Kob_SoundManager::PlaySound(sound); });
}

}  // namespace

// The chip comes back autoreleased, so the caller has to retain it or add it to a parent to keep
// it. On failure nobody else holds the object yet, hence the plain delete and the null result.
AnimeMapChip* AnimeMapChip::createWithTexture(engine::Texture2D* texture, const engine::Rect& rect,
                                              bool rotated) {
    auto* chip = new AnimeMapChip();
    if (chip->initWithTexture(texture, rect, rotated)) {
        chip->autorelease();
        return chip;
    }
    delete chip;
    return nullptr;
}

// Both sprites go back to the animation manager before the children are removed, while the
// pointers are still valid.
AnimeMapChip::~AnimeMapChip() {
    dropSprite(attributeAnime);
    dropSprite(chipAnime);
    removeAllChildren();
}

// Clears the member first, then holds an extra reference across both removals, since either one
// may give up the last reference to the sprite. A null sprite is accepted, so callers need not
// test.
void AnimeMapChip::dropSprite(AnimeSprite*& sprite) {
    if (!sprite) return;
    AnimeSprite* held = sprite;
    sprite = nullptr;
    held->retain();
    AnimeManager::getInstance()->removeSprite(held);
    held->removeFromParentAndCleanup(true);
    held->release();
}

// The sprite is stopped but stays a child and chipAnime keeps pointing at it. With hasAnime off
// and the list at {0}, a later activation builds no new body.
void AnimeMapChip::endBodyAnime() {
    if (chipAnime) chipAnime->stopAnime();
    hasAnime = false;
    animeIds = {0};
}

// Everything that depends on id stands after the base call, which takes in the record. No sprite
// is built here; that waits for setActive.
void AnimeMapChip::initialize(engine::VariantMap record, int index, int c, int r, b2World* world) {
    // A chip initialized again (an item laid, a monster released) starts without the old animations.
    dropSprite(chipAnime);
    dropSprite(attributeAnime);
    animeIds = {0};
    animeIndex = 0;
    hasAnime = true;
    isMonster = false;
    MapChip::initialize(std::move(record), index, c, r, world);
    // Undoes the transparency a former animated use of this chip may have left.
    setOpacity(255);
    animeIds = AnimeManager::getInstance()->getAnimeBlockId(id);
    // The list must never be empty: other methods read animeIds[0] unchecked and destroy takes a
    // remainder by its size.
    if (animeIds.empty()) animeIds = {0};
    if (isStill(id)) hasAnime = false;
    if (isMonsterKind(id)) {
        hasAnime = true;
        isMonster = true;
        // For setActive the 1 only says that there is a body; initMonster picks the real animation
        // by id.
        animeIds = {1};
    }
    if (animeIds[animeIndex] != 0 && hasAnime) setOpacity(0);
}

// Acts only on a change, so a repeated activation cannot build a second pair of sprites.
void AnimeMapChip::setActive(bool value) {
    if (value == active) {
        active = value;
        return;
    }
    if (value) {
        if (animeIds[0] != 0 && hasAnime) {
            if (isMonster) {
                initMonster();
            } else {
                chipAnime = AnimeManager::getInstance()->createAnime(kBlockAnime, 0);
                chipAnime->setGlobalZOrder(-1800.0f);
                chipAnime->setAnime(animeIds[animeIndex] + (isBoxOrCapsule(id) ? rarity : 0), 0, false);
                chipAnime->setPosition(64.0f, 64.0f);
                addChild(chipAnime);
                chipAnime->setGlobalZOrder(-1800.0f);
                chipAnime->setVisible(true);
            }
        }
        // The overlay is built for every activated chip, even one without a body. It is stopped
        // straight away and shows nothing of the attribute until setAnimeAttribute runs.
        attributeAnime = AnimeManager::getInstance()->createAnime(kEffectAnime, 0);
        attributeAnime->setVisible(true);
        attributeAnime->setAnime(1, 0, false);
        attributeAnime->setPosition(64.0f, 64.0f);
        addChild(attributeAnime);
        attributeAnime->stopAnime();
    } else {
        if (animeIds[0] != 0 && hasAnime) dropSprite(chipAnime);
        dropSprite(attributeAnime);
    }
    active = value;
}

// Level 0 hides the body; 1 and 2 show it untinted and keep the chip's own picture transparent.
// Other levels change nothing, and a chip without a body is left alone altogether.
void AnimeMapChip::hide(int level) {
    if (animeIds[0] == 0 || !hasAnime || !chipAnime) return;
    if (level == 0) {
        chipAnime->setVisible(false);
    } else if (level == 1 || level == 2) {
        chipAnime->setVisible(true);
        chipAnime->setAnimeColor(255, 255, 255);
        setOpacity(0);
    }
}

// The work is put off by myTime seconds as an action of this chip, so the world pointer has to
// stay valid until then. rebirth comes last so that nothing here stops an animation it may start.
void AnimeMapChip::dry(b2World* world) {
    engine::log("-- Dry Fountain Start --");
    isDrying = true;
    runAction(engine::Sequence::create(engine::DelayTime::create(myTime),
                                       engine::CallFunc::create([this, world] {
                                           engine::log("-- Dry Fountain Finish --");
                                           if (hasAnime) endBodyAnime();
                                           if (attributeAnime) attributeAnime->stopAnime();
                                           isArmed = false;
                                           rebirth(world);
                                       }),
                                       nullptr));
}

void AnimeMapChip::blow() {
    MapChip::blow();
    if (!chipAnime) return;
    // The last argument is false for attack direction 4 and true for any other.
    chipAnime->setAnime(15, 1, attackDirection != 4);
    // The monster state ends only when the attack animation has played out, so isMonster stays
    // true while it runs.
    chipAnime->setPlayEndCallBack([this](AnimeSprite*) {
        isMonster = false;
        endBodyAnime();
        // The attack ends the monster: its pending self-destruction lands next frame.
        if (isDoomed) doomTimer = 0.0f;
    });
}

// Only directions 4 and 2 have a bind animation, 4 with the flag false and 2 with it true;
// otherwise the present animation goes on.
void AnimeMapChip::bind() {
    MapChip::bind();
    if (chipAnime && (attackDirection == 4 || attackDirection == 2))
        chipAnime->setAnime(20, 1, attackDirection != 4);
}

// The base call goes first because initMonster chooses by id, which the new record may change.
void AnimeMapChip::changeMonster(engine::VariantMap record, b2World* world) {
    MapChip::changeMonster(std::move(record), world);
    initMonster();
}

void AnimeMapChip::update() {
    MapChip::update();
    if (active && attributeAnime) attributeAnime->update();
}

void AnimeMapChip::setAttribute(int value) {
    attribute = value;
    setAnimeAttribute();
}

// The base resets the attribute first; the overlay is then redrawn from the new value.
void AnimeMapChip::initAttribute() {
    MapChip::initAttribute();
    setAnimeAttribute();
}

// The attribute counts at once, while the overlay follows after animationDelay and the reset after
// duration. With 5 and 0.5 the overlay appears at half a second and initAttribute runs at five.
// The delayed callback reads the attribute when it fires, so it shows whatever value holds by
// then. The reset is tagged with the attribute value.
void AnimeMapChip::setAttribute(int value, float duration, float animationDelay) {
    attribute = value;
    isAttributeTimed = true;
    auto* reset = engine::Sequence::create(engine::DelayTime::create(duration),
                                           engine::CallFunc::create([this] { initAttribute(); }), nullptr);
    reset->setTag(value);
    runAction(reset);
    runAction(engine::Sequence::create(engine::DelayTime::create(animationDelay),
                                       engine::CallFunc::create([this] { setAnimeAttribute(); }), nullptr));
}

// Does nothing while the chip is inactive, as there is no overlay then. Values above 3, some of
// which destroy handles, leave the overlay as it is.
void AnimeMapChip::setAnimeAttribute() {
    if (!attributeAnime) return;
    switch (attribute) {
        case 0:
            attributeAnime->stopAnime();
            attributeAnime->setAnime(0);
            attributeAnime->setVisible(false);
            break;
        case 1:
            attributeAnime->setVisible(true);
            attributeAnime->setAnime(0);
            attributeAnime->setAnime(18, 0, false);
            break;
        case 2:
            attributeAnime->setVisible(true);
            attributeAnime->setAnime(0);
            attributeAnime->setAnime(26, 1, false);
            attributeAnime->setPlayEndCallBack([](AnimeSprite*) { engine::log("-- ice block end --"); });
            break;
        case 3:
            attributeAnime->setVisible(true);
            attributeAnime->setAnime(0);
            attributeAnime->setAnime(20, 0, false);
            break;
        default:
            break;
    }
}

// Any former body is dropped first, because changeMonster can call this while one exists. Kinds 64
// and 65 end as monsters when their animation has played; 61 and 66 get no such callback and keep
// their state until something else ends it.
void AnimeMapChip::initMonster() {
    dropSprite(chipAnime);
    chipAnime = AnimeManager::getInstance()->createAnime(kMonsterAnime, 0);
    chipAnime->setPosition(64.0f, 0.0f);
    addChild(chipAnime);
    const auto endsTheMonster = [this](AnimeSprite*) {
        isMonster = false;
        endBodyAnime();
    };
    switch (id) {
        case 61:
            chipAnime->setAnime(16, 1, false);
            playSounds(chipAnime, {{0, 39}, {1, 41}, {2, 38}});
            break;
        case 64:
            chipAnime->setAnime(17, 1, false);
            playSounds(chipAnime, {{0, 34}, {1, 36}});
            chipAnime->setPlayEndCallBack(endsTheMonster);
            break;
        case 65:
            chipAnime->setAnime(18, 1, false);
            chipAnime->setTriggerCallBack(0, [](AnimeSprite*) {
                Kob_SoundManager::PlaySound(34);
                engine::log("-- alram sound --");
            });
            playSounds(chipAnime, {{1, 38}});
            chipAnime->setPlayEndCallBack(endsTheMonster);
            break;
        case 66:
            chipAnime->setAnime(19, 0, false);
            playSounds(chipAnime, {{0, 40}, {1, 35}});
            break;
        default:
            break;
    }
}

// Returns the base's answer. On false the chip survived the hit and moves to the next animation of
// its list, wrapping round: with three ids the index goes 0, 1, 2, 0.
bool AnimeMapChip::destroy() {
    if (!MapChip::destroy()) {
        animeIndex = (animeIndex + 1) % static_cast<int>(animeIds.size());
        if (animeIds[animeIndex] > 0 && hasAnime && chipAnime)
            chipAnime->setAnime(animeIds[animeIndex], 0, false);
        return false;
    }
    const int a = animeIds[0];
    int breakSound = -1;
    if (a != 0 && isMonster) {
        // hasAnime falls at once, so hide no longer touches the sprite during the break animation;
        // the id list is cleared only when that has played.
        if (chipAnime && (id == 61 || id == 66)) {
            chipAnime->setAnime(id == 61 ? 23 : 24, 1, false);
            chipAnime->setPlayEndCallBack([this](AnimeSprite*) {
                if (chipAnime) chipAnime->stopAnime();
                animeIds = {0};
            });
            isMonster = false;
            hasAnime = false;
        }
    } else if (a != 0) {
        int effect = 0;
        // Attributes 1 and 4, 2 and 5, 3 and 6 break alike. Without an attribute the effect number
        // is the block's own first animation id.
        switch (attribute) {
            case 0:
                effect = a;
                breakSound = 68;
                break;
            case 1:
            case 4:
                effect = 12;
                breakSound = 61;
                break;
            case 2:
            case 5:
                effect = 13;
                breakSound = 62;
                break;
            case 3:
            case 6:
                Kob_SoundManager::PlaySound(18);
                effect = 14;
                breakSound = 60;
                break;
            default:
                break;
        }
        // A mana block ignores the attribute's effect and counts from animation id 11: 11 gives
        // effect 0, 14 gives 3, anything lower none. The attribute still decides the break sound.
        // Items without mana show no effect.
        if (manaType != 0) {
            if (a - 11 >= 0) EffectManager::getInstance()->setBlockEffect(a - 11, getPosition());
        } else if (!isItem(id)) {
            EffectManager::getInstance()->setBlockEffect(effect, getPosition());
        }
        if (hasAnime) endBodyAnime();
    }
    // Gold plays its own sound and replaces the break sound chosen above.
    if (goldType != 0) {
        Kob_SoundManager::PlaySound(17);
        breakSound = 59;
    }
    if (attributeAnime) attributeAnime->stopAnime();
    if (breakSound >= 0) Kob_SoundManager::PlaySound(breakSound);
    hitFeverType = 0;
    return true;
}

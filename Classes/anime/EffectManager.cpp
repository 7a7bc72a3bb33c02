/*
 * Turns animation ids into effect sprites and looks after their lives in two ways. Fresh sprites
 * come from createEffect, are placed, ordered and started, and leave through removeEffect, called
 * from their play-end callback or from the last step of an action sequence. Pool sprites are made
 * in init and stay on their layer; a play picks one and restarts it. Methods that use the stored
 * layers or the pools return without playing until init has run.
 */
#include "anime/EffectManager.h"

#include <cmath>
#include <iterator>
#include <vector>

#include "Util/Kob_SoundManager.h"
#include "anime/AnimeEffect.h"
#include "anime/AnimeManager.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"

using engine::Vec2;

namespace {

constexpr int kGameEffectZ = -1400;
constexpr int kUiEffectPoolZ = -1100;
constexpr float kUiEffectPoolPlayerZ = 10.0f;
constexpr int kOneShotZ = -1000;
// Standing and moving block effects are added with the same local order, kGameEffectZ, but get
// different global orders: -1000 here, -1400 for the moving ones.
constexpr float kBlockEffectGlobalZ = -1000.0f;
constexpr float kMovingBlockGlobalZ = -1400.0f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr int kTriggerSounds = 3;
constexpr int kNoSound = -1;

// Sounds the guardian's magic plays at its triggers 0, 1 and 2; other magics play none.
struct MagicSounds {
    int magic;
    // Indexed by trigger number. kNoSound marks a trigger that stays silent, so magic 6 sounds
    // only at trigger 0.
    int sounds[kTriggerSounds];
};
constexpr MagicSounds kMagicSounds[] = {
    {0, {48, 47, kNoSound}},
    {3, {85, 86, 87}},
    {6, {52, kNoSound, kNoSound}},
};

// The count-down overlay (screen effect animation 3) sounds its counts and its start.
constexpr int kCountDownAnime = 3;
// Indexed by trigger number: trigger 0 plays 81 and trigger 1 plays 82.
constexpr int kCountDownSounds[] = {81, 82};

// Gives an empty callback for kNoSound, so that handing the result to setTriggerCallBack also
// clears a sound left in the slot. The id is captured by value because the callback outlives this
// call.
AnimeSprite::AnimeCallback soundCallback(int id) {
    if (id == kNoSound) return {};
    return [id](AnimeSprite*) { Kob_SoundManager::PlaySound(id); };
}

}  // namespace

EffectManager* EffectManager::getInstance() {
    static EffectManager* instance = new EffectManager();
    return instance;
}

// Keeps the sprite only if the catalogue row produced an AnimeEffect. A sprite of another type is
// taken out of the manager's registry again, since the caller gets null and could not do it.
// Callers must test the result.
AnimeEffect* EffectManager::createEffect(int animeId) {
    AnimeManager* manager = AnimeManager::getInstance();
    AnimeSprite* sprite = manager->createAnime(animeId, 0);
    auto* effect = dynamic_cast<AnimeEffect*>(sprite);
    if (!effect && sprite) {
        engine::log("-- EffectManager: animation %d is not an effect --", animeId);
        manager->removeSprite(sprite);
    }
    return effect;
}

// Both the manager's registry and the parent node hold the sprite. The local reference keeps it
// alive until both have let go, which matters because this also runs inside the sprite's own
// play-end callback or its own action. The sprite must not be null.
void EffectManager::removeEffect(AnimeSprite* sprite) {
    engine::RefPtr<AnimeSprite> keep(sprite);
    AnimeManager::getInstance()->removeSprite(sprite);
    sprite->removeFromParentAndCleanup(true);
}

void EffectManager::init(engine::Node* game, engine::Node* ui, float offset) {
    engine::log("-- EffectManager init --");
    uiOffsetY = offset;
    gameLayer = game;
    uiEffectLayer = ui;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const Vec2 centre(visible.width * 0.5f, visible.height * 0.5f);

    for (auto& slot : gameEffects) {
        slot = createEffect(kGameEffectAnime);
        // A slot whose creation failed stays null; code that uses the pools has to skip it.
        if (!slot) continue;
        slot->setPosition(centre);
        slot->setVisible(false);
        if (gameLayer) gameLayer->addChild(slot.get(), kGameEffectZ);
        slot->setGlobalZOrder(static_cast<float>(kGameEffectZ));
    }
    for (int k = 0; k < kPoolSize; ++k) {
        auto& slot = uiEffects[static_cast<size_t>(k)];
        slot = createEffect(kScreenEffectAnime);
        if (!slot) continue;
        slot->setPosition(centre);
        slot->setTag(k);
        // Stops and hides the overlay until setScreenEffect shows it.
        slot->stopAnime();
        if (uiEffectLayer) uiEffectLayer->addChild(slot.get(), kUiEffectPoolZ);
        slot->setPlayerZOrder(kUiEffectPoolPlayerZ);
    }
}

// Null for an index outside 0 to 3 and also for a slot that init has not filled.
AnimeEffect* EffectManager::getGameEffect(int index) const {
    return index >= 0 && index < kPoolSize ? gameEffects[static_cast<size_t>(index)].get() : nullptr;
}

AnimeEffect* EffectManager::getUiEffect(int index) const {
    return index >= 0 && index < kPoolSize ? uiEffects[static_cast<size_t>(index)].get() : nullptr;
}

// --- One-shot and moving effects ----------------------------------------------------------------------

void EffectManager::playOneShot(int animeId, engine::Node* layer, int n, const Vec2& position, int localZ,
                                float globalZ, bool hiddenFirst) {
    if (!layer) {
        engine::log("-- EffectManager: effect %d of animation %d has no layer --", n, animeId);
        return;
    }
    AnimeEffect* effect = createEffect(animeId);
    if (!effect) return;
    if (hiddenFirst) effect->setVisible(false);
    layer->addChild(effect, localZ);
    effect->setGlobalZOrder(globalZ);
    effect->setPosition(position);
    effect->set(n, 0);
    // Removal hangs on the end of the play. The callback receives the sprite itself, so the
    // manager keeps no list of running one-shots.
    effect->setPlayEndCallBack(&EffectManager::removeEffect);
    // An effect the project lacks never ends; it would stay behind for the rest of the scene.
    if (!effect->isPlaying()) removeEffect(effect);
}

void EffectManager::setBlockEffect(int n, const Vec2& position) {
    playOneShot(kBlockEffectAnime, gameLayer, n, position, kGameEffectZ, kBlockEffectGlobalZ, false);
}

void EffectManager::setUiEffect(int n, const Vec2& position) {
    playOneShot(kUiEffectAnime, uiEffectLayer, n, position, kOneShotZ, static_cast<float>(kOneShotZ), true);
}

void EffectManager::setSystemEffect(engine::Node* layer, int n, const Vec2& position) {
    playOneShot(kUiEffectAnime, layer, n, position, kOneShotZ, static_cast<float>(kOneShotZ), true);
}

void EffectManager::setMoveBlockEffect(int n, const Vec2& from, const Vec2& to, float seconds,
                                       engine::FiniteTimeAction* action) {
    if (!gameLayer) return;
    AnimeEffect* effect = createEffect(kBlockEffectAnime);
    if (!effect) return;
    effect->setVisible(false);
    gameLayer->addChild(effect, kGameEffectZ);
    effect->setGlobalZOrder(kMovingBlockGlobalZ);
    effect->setPosition(from);
    effect->set(n, 0, 0);

    // The sprite goes first and the caller's action runs after it, so that action cannot ride on the
    // sprite's own (cleaned-up) sequence.
    engine::RefPtr<engine::FiniteTimeAction> then(action);
    // Runs as the last step of the sprite's own sequence. The extra reference keeps the sprite
    // usable after removeEffect, because the caller's action still needs it as its target.
    // update(1) takes that action straight to its end state, so its duration does not count here.
    auto* arrive = engine::CallFunc::create([effect, then] {
        engine::RefPtr<AnimeSprite> keep(effect);
        removeEffect(effect);
        if (then) {
            then->startWithTarget(effect);
            then->update(1.0f);
            then->stop();
        }
    });
    effect->runAction(engine::Sequence::create(
        {engine::Show::create(), engine::EaseIn::create(engine::MoveTo::create(seconds, to), 1.0f), arrive}));
    // atan2 measures from the x axis, and 90 minus the angle measures from the y axis. A move
    // along +y gives 90 and no rotation, one along +x gives 0 and a rotation of 90, one along -x
    // gives 180 and a rotation of -90.
    const float angle = std::atan2(to.y - from.y, to.x - from.x) * kDegreesPerRadian;
    effect->setRotation(90.0f - angle);
}

void EffectManager::setMoveUiEffect(int n, const Vec2& from, const Vec2& to, float delay,
                                    engine::FiniteTimeAction* action) {
    if (!gameLayer || !uiEffectLayer) return;
    AnimeEffect* effect = createEffect(kUiEffectAnime);
    if (!effect) return;
    effect->setVisible(false);
    uiEffectLayer->addChild(effect, kOneShotZ);
    effect->setGlobalZOrder(static_cast<float>(kOneShotZ));
    // The start point belongs to the game layer but the sprite hangs on the UI layer. The world
    // position is used as a UI-layer position directly, which fits as long as that layer is itself
    // neither moved nor scaled.
    effect->setPosition(gameLayer->convertToWorldSpace(from));
    effect->set(n, 0, 0);

    const Vec2 target(to.x, to.y + uiOffsetY);
    std::vector<engine::FiniteTimeAction*> steps = {
        engine::DelayTime::create(delay), engine::Show::create(),
        engine::EaseIn::create(engine::MoveTo::create(1.0f, target), 3.0f)};
    // Unlike in setMoveBlockEffect, the caller's action is a step of the sprite's sequence: it has
    // the sprite as target, takes its full time and holds back the removal until it is done.
    if (action) steps.push_back(action);
    steps.push_back(engine::CallFunc::create([effect] { removeEffect(effect); }));
    effect->runAction(engine::Sequence::create(steps));
}

// --- Pools --------------------------------------------------------------------------------------------

void EffectManager::setMagicEffect(int m, int l, const Vec2& base, const Vec2& tiles,
                                   engine::FiniteTimeAction* /*callback*/) {
    AnimeEffect* effect = nullptr;
    // The first slot that is not playing is taken. The play-end callback set below stops the
    // sprite, which frees its slot again.
    for (const auto& slot : gameEffects) {
        if (slot && !slot->isPlaying()) {
            effect = slot.get();
            break;
        }
    }
    if (!effect) return;  // all four are playing: dropped

    // Animation 0 first, so that it stays when the magic's own animation is missing.
    effect->set(0, 0);
    // Each magic has three consecutive animations, one per level, after animation 0. Magic 0 at
    // level 0 plays 1, magic 3 at level 2 plays 12.
    effect->set(3 * m + l + 1, 1);
    effect->setVisible(true);
    // At 106 pixels a tile, tiles (2, -1) shift the sprite by 212 in x and -106 in y from base.
    effect->setPosition(base.x + tiles.x * kTileSize, base.y + tiles.y * kTileSize);
    // A pool sprite is stopped and hidden, not removed, so that it can be used again. The downcast
    // holds because the pool is filled from createEffect, which returns nothing but AnimeEffect
    // objects.
    effect->setPlayEndCallBack([](AnimeSprite* sprite) {
        auto* magic = static_cast<AnimeEffect*>(sprite);
        magic->stopAnime();
        magic->setVisible(false);
        magic->playEnd();
        engine::log("--MAGIC_EFFECT_END--");
    });

    // Every slot is set, so that a pool sprite keeps no sound of the magic it played before.
    const MagicSounds* sounds = nullptr;
    for (const MagicSounds& row : kMagicSounds) {
        if (row.magic == m) sounds = &row;
    }
    // Magic 3 gets 85, 86 and 87; magic 1 has no row, so its three triggers are emptied.
    for (int t = 0; t < kTriggerSounds; ++t) {
        effect->setTriggerCallBack(t, soundCallback(sounds ? sounds->sounds[t] : kNoSound));
    }
}

void EffectManager::setScreenEffect(int k, float delay, int a, int c) {
    if (k < 0 || k >= kPoolSize) return;
    AnimeEffect* effect = uiEffects[static_cast<size_t>(k)].get();
    if (!effect) return;
    // The trigger sounds are set at once, ahead of the delayed play.
    if (a == kCountDownAnime) {
        for (int t = 0; t < static_cast<int>(std::size(kCountDownSounds)); ++t) {
            effect->setTriggerCallBack(t, soundCallback(kCountDownSounds[t]));
        }
    }
    effect->runAction(engine::Sequence::create(
        {engine::DelayTime::create(delay), engine::CallFunc::create([effect, a, c] {
             // Starting a play does not show a sprite that stopAnime has hidden, as init did with
             // this one.
             effect->setVisible(true);
             effect->setAnime(0);  // makes the next play a restart even when a was the last one
             effect->setAnime(a, c, false);
         })}));
}

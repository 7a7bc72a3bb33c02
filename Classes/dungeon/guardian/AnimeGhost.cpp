/*
 * Gives a Ghost its visible body, lamp and binding effect, and supplies the timed actions that
 * drive it. The two halves meet in the state field: the actions' callbacks write it, and update
 * compares it with shownState and switches the animations when they differ. The sprites are made
 * in initialize, so that has to run after create and before update or any of the actions.
 * AnimeManager also keeps the sprites in its list, which is why the destructor unregisters them.
 */
#include "dungeon/guardian/AnimeGhost.h"

#include <algorithm>
#include <cmath>

#include "Util/Kob_SoundManager.h"
#include "anime/AnimeManager.h"
#include "dungeon/avatar/CharacterManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/SpriteFrameCache.h"

namespace {

// Body animations by kind: idle, move, attach, vanish.
struct KindAnimes {
    int idle, move, attach, vanish;
};
// Row 1 serves kind 1, row 0 any other kind. Kind 1 uses animation 10 both for idling and for
// attaching.
constexpr KindAnimes kKindAnimes[] = {{8, 1, 2, 4}, {10, 9, 10, 12}};
constexpr int kStartAnime = 5;
constexpr int kLampWarn = 6;
constexpr int kLampChase = 7;
constexpr int kBindStart = 22;
constexpr int kBindHold = 23;
constexpr int kBindEnd = 24;
constexpr float kLampFast = 8.0f;
constexpr float kWaitHalf = 2.0f;
constexpr float kFuse = 2.5f;
constexpr float kBindFade = 0.25f;
constexpr float kRejectDelay = 3.0f;
// The position is the trigger slot on the binding sprite: slot 0 plays sound 50, slot 2 plays 92.
constexpr int kBindSounds[] = {50, 51, 92};

engine::FiniteTimeAction* call(std::function<void()> fn) {
    return engine::CallFunc::create(std::move(fn));
}

}  // namespace

// Returns null when the frame is unknown or the sprite fails to initialise, so callers must check.
// The result is autoreleased: add it to a parent or retain it to keep it.
AnimeGhost* AnimeGhost::create(const std::string& frameName) {
    if (!engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName)) {
        engine::log("-- AnimeGhost: no sprite frame %s --", frameName.c_str());
        return nullptr;
    }
    AnimeGhost* ghost = new AnimeGhost();
    if (!ghost->initWithSpriteFrameName(frameName)) {
        // Not autoreleased yet, so it has to be deleted by hand.
        delete ghost;
        return nullptr;
    }
    ghost->autorelease();
    return ghost;
}

// The sprite pointers are plain ones, so each is looked up in the manager's list by address before
// use; one that is null or no longer registered is skipped.
AnimeGhost::~AnimeGhost() {
    AnimeManager* animes = AnimeManager::getInstance();
    const std::vector<AnimeSprite*>& registered = animes->getSpriteList();
    for (AnimeSprite* sprite : {bodySprite, lampSprite, bindSprite})
        if (sprite && std::find(registered.begin(), registered.end(), sprite) != registered.end())
            animes->removeSprite(sprite);
}

void AnimeGhost::initialize(int kind) {
    Ghost::initialize(kind);
    const KindAnimes& animes = kKindAnimes[kind == 1 ? 1 : 0];
    idleAnime = animes.idle;
    moveAnime = animes.move;
    attachAnime = animes.attach;
    vanishAnime = animes.vanish;

    AnimeManager* manager = AnimeManager::getInstance();
    bodySprite = manager->createAnime(kFigureAnime, 0);
    bodySprite->setPosition(kCentre, kCentre);
    // The body is black until setBodyColor is called.
    bodySprite->setAnimeColor(0, 0, 0);
    bodySprite->setAnime(kStartAnime, 0, false);
    bodySprite->setAnime(idleAnime, 0, false);
    setOpacity(0);
    addChild(bodySprite);
    bodySprite->setTriggerCallBack(0, [](AnimeSprite* body) { body->stopAnime(); });
    // Matches the idle animation set above, so a first update in StatePlaced does not start it
    // again.
    shownState = StatePlaced;

    lampSprite = manager->createAnime(kFigureAnime, 0);
    lampSprite->setPosition(kCentre, kCentre);
    lampSprite->setAnime(kStartAnime, 0, false);
    addChild(lampSprite);

    bindSprite = manager->createAnime(kBindAnime, 0);
    // The binding effect stays stopped and hidden until bindAction shows it.
    bindSprite->stopAnime();
    bindSprite->setPosition(kCentre, kCentre);
    bindSprite->setVisible(false);
    addChild(bindSprite);
    for (int slot = 0; slot < static_cast<int>(std::size(kBindSounds)); ++slot) {
        // Copied per slot, since the callback runs long after the loop has ended.
        const int sound = kBindSounds[slot];
        bindSprite->setTriggerCallBack(slot, [sound](AnimeSprite*) { Kob_SoundManager::PlaySound(sound); });
    }
}

// The base runs first, so a state it changes is shown in the same call.
void AnimeGhost::update() {
    Ghost::update();
    if (state != shownState) showState();
    bodySprite->update();
}

// Runs only on a change, so the latch sound plays once per attachment. A state that is set and put
// back between two updates is not shown, and states without a case keep the current animations.
void AnimeGhost::showState() {
    shownState = state;
    switch (state) {
        case StatePlaced:
            bodySprite->setAnime(idleAnime);
            break;
        case StateHoming:
            bodySprite->setAnime(moveAnime);
            lampSprite->setAnime(kLampChase);
            break;
        case StateAttaching:
            bodySprite->setAnime(attachAnime);
            lampSprite->setAnime(kLampChase);
            Kob_SoundManager::PlaySound(kLatchSound);
            break;
        case StateGone:
            bodySprite->setAnime(vanishAnime);
            lampSprite->stopAnime();
            break;
        default:
            break;
    }
}

void AnimeGhost::setBodyColor(int r, int g, int b) {
    bodySprite->setAnimeColor(r, g, b);
}

void AnimeGhost::setLampColor(int r, int g, int b) {
    lampSprite->setAnimeColor(r, g, b);
}

// Moves one leg of fixed length kLeg towards target, not to the target itself, so a near target is
// passed. isMoving marks the leg as busy: a walk clears it when the move ends, a dash as soon as
// dashDelay is over.
void AnimeGhost::homing() {
    const engine::Vec2 from = getPosition();
    const engine::Vec2 leg = from + (target - from).getNormalized() * kLeg;
    auto clearMoving = [this] { isMoving = false; };
    if (homingMode == HomingWalk) {
        start(engine::Sequence::create({engine::MoveTo::create(homingTime, leg), call(clearMoving)}));
    } else if (homingMode == HomingDash) {
        // The next leg may start once dashDelay has passed, while this leg's move still runs.
        start(engine::Spawn::create(
            {engine::Sequence::create({engine::DelayTime::create(dashDelay), call(clearMoving)}),
             engine::MoveTo::create(homingTime, leg)}));
    }
    isMoving = true;
    const engine::Vec2 step = leg - from;
    // atan2 counts anticlockwise from the right, while the sprite's rotation counts clockwise from
    // up. A leg straight up gives 90 - 90 = 0, one to the right 90 - 0 = 90, one to the left 90 -
    // 180 = -90.
    bodySprite->setRotation(90.0f - std::atan2(step.y, step.x) * 180.0f / static_cast<float>(M_PI));
}

// The lamp warns after 2 seconds and the chase begins after 4; the next update then swaps in the
// moving body and chase lamp.
void AnimeGhost::wait() {
    start(engine::Sequence::create(
        {engine::DelayTime::create(kWaitHalf), call([this] { lampSprite->setAnime(kLampWarn); }),
         engine::DelayTime::create(kWaitHalf), call([this] { state = StateHoming; })}));
}

// The lamp speeds up for the 2.5 second fuse, then state, sound and damage come together. Hiding
// waits another kGoneHide, which leaves time for the vanish animation that update starts on
// StateGone.
void AnimeGhost::bomb() {
    lampSprite->setAnimeStep(kLampFast);
    start(engine::Sequence::create({engine::DelayTime::create(kFuse), call([this] {
                                        state = StateGone;
                                        Kob_SoundManager::PlaySound(kExplosionSound);
                                        CharacterManager::getInstance()->setDamage(damage);
                                    }),
                                    engine::DelayTime::create(kGoneHide),
                                    call([this] { setVisible(false); })}));
}

// Leaves after 3 seconds through the same StateGone as bomb, but deals no damage and does not hide
// the node.
void AnimeGhost::reject() {
    start(engine::Sequence::create(
        {engine::DelayTime::create(kRejectDelay), call([this] { state = StateGone; })}));
}

void AnimeGhost::bindAction() {
    // The lead is part of bindTime, so only the rest is held: a bindTime 1 second above kBindLead
    // holds for 1 second. The clamp prevents a negative delay, so a shorter bindTime still lasts
    // the full lead.
    const float hold = std::max(0.0f, bindTime - kBindLead);
    start(engine::Sequence::create({call([this] {
                                        engine::log("-- BIND_START --");
                                        bindSprite->setAnime(kBindStart, 1, false);
                                        bindSprite->setVisible(true);
                                    }),
                                    engine::DelayTime::create(kBindLead), call([this] {
                                        bindSprite->setAnime(kBindHold, 0, false);
                                        bindSprite->setVisible(true);
                                    }),
                                    engine::DelayTime::create(hold), call([this] {
                                        engine::log("-- BIND_END --");
                                        bindSprite->setAnime(kBindEnd, 1, false);
                                        bindSprite->setVisible(true);
                                        // The chase resumes as the end animation starts, not after
                                        // its 0.25 second fade. isMoving is cleared as well, so
                                        // that no earlier leg still counts as running.
                                        state = StateHoming;
                                        isMoving = false;
                                    }),
                                    engine::DelayTime::create(kBindFade), call([this] {
                                        engine::log("-- BIND_INVISIBLE --");
                                        bindSprite->setVisible(false);
                                        bindSprite->stopAnime();
                                    })}));
}

/*
 * Moves and animates the guardian on the world layer and lets him carry a rider. actionState_
 * decides which calls are accepted; the longer actions chain their steps through animation ends
 * and timed moves, then call back. update works out the walk home when he is free, plays the
 * requested animation if it changed, and adds the scroll and walk speeds to his position.
 */
#include "world/parts/WorldGuardian.h"

#include "Util/Kob_SoundManager.h"
#include "anime/AnimeSprite.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "world/parts/WorldPartSprite.h"

namespace {

constexpr int kFootstepTrigger = 1;
// Trigger slot and the sound it plays.
constexpr int kTriggerSounds[][2] = {{3, 70}, {4, 69}, {8, 97}, {9, 98}};
constexpr int kStompSounds[] = {42, 43, 44};
constexpr float kShakeStep = 0.0625f;
// The moves add up to 0, so the layer ends at the height it began: offsets 2, -2, 0, 2, -2, 0. Six
// steps of 0.0625 s take 0.375 s.
constexpr float kShakeMoves[] = {2.0f, -4.0f, 2.0f, 2.0f, -4.0f, 2.0f};
constexpr int kFigureStand = 7;
constexpr int kFigureNeckLeft = 8;
constexpr int kFigureCaught = 10;
constexpr int kFigureReleased = 11;
constexpr int kWalkerWalkRight = 2;
constexpr int kWalkerWalkLeft = 3;
constexpr float kReleaseX = 180.0f;
constexpr float kReleaseY = 10.0f;
constexpr float kMoveSeconds = 1.0f;

// These states play once and the rest loop. They are the ones whose end an onPlayEnd step waits
// for, so a new state used that way belongs in this list.
bool isOnceState(int state) {
    switch (state) {
        case WorldGuardian::kStop:
        case WorldGuardian::kStart:
        case WorldGuardian::kPickUp:
        case WorldGuardian::kPutDown:
        case WorldGuardian::kLeave:
        case WorldGuardian::kArrive:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The callbacks and the running actions capture this, so they are cut off before the object goes.
// The sprites and the sensor hang in the world layer, not under this node, and have to be removed
// by hand.
WorldGuardian::~WorldGuardian() {
    if (sprite_) {
        for (int slot = 0; slot < AnimeSprite::kTriggerSlots; ++slot)
            sprite_->setTriggerCallBack(slot, nullptr);
        sprite_->setPlayEndCallBack(nullptr);
    }
    for (const engine::RefPtr<engine::Node>& node : owned_) {
        node->stopAllActions();
        if (auto* sprite = dynamic_cast<AnimeSprite*>(node.get())) {
            // Moves run on the player nodes, or on a hand figure in vuzoRelease, so stopping the
            // outer node's actions alone would not reach them.
            WorldPartSprite::playerOf(sprite)->stopAllActions();
            for (AnimeSprite* figure : figures_)
                if (figure) figure->stopAllActions();
        }
        node->removeFromParentAndCleanup(true);
    }
}

// The player node inside the sprite carries his position and is what gets moved and hidden, not
// the sprite itself.
engine::Node* WorldGuardian::body() const {
    return WorldPartSprite::playerOf(sprite_);
}

float WorldGuardian::getX() const {
    return body() ? body()->getPositionX() : 0.0f;
}

void WorldGuardian::setX(float x) {
    if (body()) body()->setPositionX(x);
}

// Fails without a layer or the main sprite. A figure or walker that cannot be made is left null,
// and the later steps check for that.
bool WorldGuardian::init(engine::Node* worldLayer) {
    if (worldLayer == nullptr || !engine::Node::init()) return false;
    worldLayer_ = worldLayer;
    visible_ = engine::Director::getInstance()->getVisibleSize();
    const float c = visible_.width * 0.5f;

    sprite_ = WorldPartSprite::make(kAnimeId, nullptr);
    if (sprite_ == nullptr) return false;
    body()->setPosition(c + kOffsetX, visible_.height * 0.5f + kOffsetY);
    sprite_->setAnime(kStandAlone, false);
    worldLayer->addChild(sprite_, kSpriteZ);
    owned_.emplace_back(sprite_);

    // Index 0 is the figure in the hand, index 1 the one at the neck. Both stay hidden until
    // vuzoCatch shows them.
    const char* parts[2] = {kHandPart, kNeckPart};
    for (int i = 0; i < 2; ++i) {
        AnimeSprite* figure = WorldPartSprite::make(kFigureAnimeId, nullptr);
        if (figure == nullptr) continue;
        WorldPartSprite::playerOf(figure)->setPosition(0.0f, 0.0f);
        figure->setAnime(0, false);
        figure->setVisible(false);
        sprite_->addPartsChild(parts[i], figure);
        figures_[i] = figure;
    }
    if (figures_[1]) figures_[1]->setAnime(kFigureStand, false);
    lastFigureAnime_ = kFigureStand;

    // A third figure, placed on the layer itself, that walks the distance to the guardian before
    // the pick-up.
    walker_ = WorldPartSprite::make(kFigureAnimeId, nullptr);
    if (walker_) {
        WorldPartSprite::playerOf(walker_)->setPosition(0.0f, visible_.height * 0.5f + kWalkerY);
        walker_->setAnime(0, false);
        WorldPartSprite::playerOf(walker_)->setVisible(false);
        worldLayer->addChild(walker_, kWalkerZ);
        owned_.emplace_back(walker_);
    }

    carryingFlag_ = 0;
    sprite_->setTriggerCallBack(kFootstepTrigger, [this](AnimeSprite*) {
        if (stompInView_) stomp();
    });
    // The sound number is copied into each callback because the loop variables are gone by the
    // time a trigger fires.
    for (const auto& [slot, sound] : kTriggerSounds)
        sprite_->setTriggerCallBack(slot,
                                    [sound = sound](AnimeSprite*) { Kob_SoundManager::PlaySound(sound); });

    // An invisible box that follows his x. With its anchor in the middle, x = 600 covers 350 to
    // 850; its y stays 0, so it reaches from -1040 to 1040.
    bodySensor_ = engine::Node::create();
    bodySensor_->setContentSize(engine::Size(500.0f, 2080.0f));
    bodySensor_->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    bodySensor_->setOpacity(0);
    bodySensor_->setPositionX(getX());
    worldLayer->addChild(bodySensor_);
    owned_.emplace_back(bodySensor_);
    // Filled here as well, so the rectangle is valid before the first update.
    guardianRect_ = bodySensor_->getBoundingBox();
    return true;
}

// Shakes the sprite's parent, the whole world layer, rather than the guardian alone.
void WorldGuardian::stomp() {
    Kob_SoundManager::PlaySound(kStompSounds[engine::Random::lrand48() % 3]);
    engine::Node* world = sprite_->getParent();
    if (world == nullptr) return;
    std::vector<engine::FiniteTimeAction*> moves;
    for (float dy : kShakeMoves) moves.push_back(engine::MoveBy::create(kShakeStep, engine::Vec2(0.0f, dy)));
    world->runAction(engine::Sequence::create(moves));
}

void WorldGuardian::playState(int state) {
    if (sprite_ == nullptr) return;
    sprite_->setAnime(0, facingRight_);
    if (isOnceState(state))
        sprite_->setAnime(state, 1, facingRight_);
    else
        sprite_->setAnime(state, facingRight_);
    if (state == kStop && sprite_->getPlayer()) sprite_->getPlayer()->setStep(1.0f);
    if (state == kStart && sprite_->getPlayer()) sprite_->getPlayer()->setStep(-1.0f);
}

// There is a single slot, so a newer continuation replaces one still waiting. The return walk
// relies on this: its stop step takes over from its start step.
void WorldGuardian::onPlayEnd(std::function<void()> then) {
    if (sprite_ == nullptr) return;
    sprite_->setPlayEndCallBack([then = std::move(then)](AnimeSprite* sprite) {
        sprite->setPlayEndCallBack(nullptr);
        then();
    });
}

// A loops value of 0 repeats the animation without end; other values give the number of plays.
void WorldGuardian::playFigure(int figure, int loops, int anime, bool flip) {
    AnimeSprite* sprite = figures_[figure];
    if (sprite == nullptr || anime == lastFigureAnime_) return;
    sprite->setAnime(0, flip);
    if (loops == 0)
        sprite->setAnime(anime, flip);
    else
        sprite->setAnime(anime, loops, flip);
    lastFigureAnime_ = anime;
}

void WorldGuardian::playWalker(int anime, bool flip) {
    // Asking again for the running animation would restart it, so it is ignored, along with a
    // changed flip.
    if (walker_ == nullptr || anime == walkerAnime_) return;
    walker_->setAnime(anime, flip);
    walkerAnime_ = anime;
}

// The order matters: the frame time is stored first because the return walk scales its speed by
// it, and the position is moved last so that this frame's speeds count.
void WorldGuardian::update(float dt, const engine::Rect& viewRect) {
    frameTime_ = dt;
    carryingFlag_ = actionState_ == kBusy || actionState_ == kCarrying ? 1 : 0;
    if (sprite_ == nullptr) return;
    const engine::Vec2 at = body()->getParent()->convertToWorldSpace(body()->getPosition());
    // Read by the footstep trigger, so steps taken outside the view neither sound nor shake the
    // layer.
    stompInView_ = viewRect.containsPoint(at);
    if (actionState_ == kFree) {
        leftMoveUpdate();
        rightMoveUpdate();
        ChangeDirection();
    }
    if (requestedState_ != currentState_) {
        playState(requestedState_);
        currentState_ = requestedState_;
    }
    // Both speeds are already distances for one frame, multiplied by the frame time where they are
    // set.
    setX(getX() + scrollSpeed_ + walkSpeed_);
    if (bodySensor_) {
        bodySensor_->setPositionX(getX());
        guardianRect_ = bodySensor_->getBoundingBox();
    }
}

// Starts a return once he is kReturnDistance or more right of the centre, or further than that to
// the left. It runs after the two move updates, so the walk itself begins in the next frame.
void WorldGuardian::ChangeDirection() {
    if (isReturning()) return;
    const float x = getX();
    const float c = visible_.width * 0.5f;
    if (x >= c + kReturnDistance && !walking_)
        returningFromRight_ = true;
    else if (x < c - kReturnDistance && !walking_)
        returningFromLeft_ = true;
}

// Walks him back to the right in three phases: the start animation, whose end sets walking_; the
// walk; and the stop animation once he is within kReturnDistance of the centre.
void WorldGuardian::leftMoveUpdate() {
    if (!returningFromLeft_) return;
    const float x = getX();
    const float c = visible_.width * 0.5f;
    facingRight_ = true;
    if (walking_) {
        walkSpeed_ = frameTime_ * kWalkBackSpeed;
    } else {
        // Repeated each frame until the start animation has ended and set walking_.
        request(kStart);
        onPlayEnd([this] {
            walking_ = true;
            request(kWalkLeft);
        });
    }
    if (x > c - kReturnDistance) {
        // The return is over here, but walking_ stays true until the stop animation ends, which
        // keeps ChangeDirection and moveToCenter from starting anything meanwhile.
        returningFromLeft_ = false;
        walkSpeed_ = 0.0f;
        request(kStop);
        onPlayEnd([this] {
            walking_ = false;
            request(kStandAlone);
        });
    }
    // Far out he moves at the higher speed, and does so even while the start animation is still
    // playing.
    if (x < c - kFarDistance) walkSpeed_ = frameTime_ * kFarSpeed;
}

// Mirror of leftMoveUpdate: he faces left and the speeds are negative.
void WorldGuardian::rightMoveUpdate() {
    if (!returningFromRight_) return;
    const float x = getX();
    const float c = visible_.width * 0.5f;
    facingRight_ = false;
    if (walking_) {
        walkSpeed_ = frameTime_ * -kWalkBackSpeed;
    } else {
        request(kStart);
        onPlayEnd([this] {
            walking_ = true;
            request(kWalkRight);
        });
    }
    if (x < c + kReturnDistance) {
        returningFromRight_ = false;
        walkSpeed_ = 0.0f;
        request(kStop);
        onPlayEnd([this] {
            walking_ = false;
            request(kStandAlone);
        });
    }
    if (x > c + kFarDistance) walkSpeed_ = frameTime_ * -kFarSpeed;
}

// When free, he is shifted right as the view goes left, so he keeps his place in the world. When
// carrying, just facing and animation change. During other actions the call is ignored.
void WorldGuardian::controller_MoveToGroundLeft() {
    if (actionState_ == kFree) {
        scrollSpeed_ = frameTime_ * kScrollSpeed;
    } else if (actionState_ == kCarrying) {
        facingRight_ = false;
        walking_ = true;
        request(kWalkLeft);
        playFigure(1, 0, kFigureNeckLeft, facingRight_);
    }
}

void WorldGuardian::controller_MoveToGroundRight() {
    if (actionState_ == kFree) {
        scrollSpeed_ = frameTime_ * -kScrollSpeed;
    } else if (actionState_ == kCarrying) {
        facingRight_ = true;
        walking_ = true;
        request(kWalkRight);
        playFigure(1, 0, kFigureStand, facingRight_);
    }
}

void WorldGuardian::controller_Stop() {
    if (actionState_ == kFree) {
        scrollSpeed_ = 0.0f;
    } else if (actionState_ == kCarrying && walking_) {
        // Testing walking_ first keeps repeated stop calls from requesting the stand again.
        walking_ = false;
        request(kStandRider);
    }
}

// If he is walking, returning or not free, the call is dropped and the callback is not run. While
// kToCentre lasts, update leaves the return logic off.
void WorldGuardian::moveToCenter(const Callback& callback) {
    if (walking_ || isReturning()) return;
    engine::log("_state:%d", actionState_);
    if (actionState_ != kFree || sprite_ == nullptr) return;
    actionState_ = kToCentre;
    centreCallback_ = callback;
    const float x = getX();
    const float c = visible_.width * 0.5f;
    facingRight_ = x < c;
    request(x < c ? kWalkRight : kWalkLeft);
    auto arrive = [this, c] {
        setX(c);
        actionState_ = kFree;
        // The callback is copied because it may start another move that overwrites the stored one.
        // He is set free beforehand so that such a move is accepted.
        Callback done = centreCallback_;
        if (done) done(this);
    };
    // With the centre at 320, an x between 310 and 340 counts as there already. The callback then
    // runs before moveToCenter returns.
    if (c - 10.0f < x && x < c + 20.0f) {
        arrive();
        return;
    }
    body()->runAction(engine::Sequence::create(
        engine::MoveTo::create(kMoveSeconds, engine::Vec2(c, visible_.height * 0.5f + kOffsetY)),
        engine::CallFunc::create(arrive), nullptr));
}

// The walker goes from the guardian's place to the side he faces, the pick-up animation plays with
// the hand figure, then the neck figure takes over and he is carrying. Refused without a callback
// unless he is free, standing and without a rider.
void WorldGuardian::vuzoCatch(const Callback& callback) {
    if (walking_ || isReturning() || riderAboard_) return;
    engine::log("_state:%d", actionState_);
    if (actionState_ != kFree || sprite_ == nullptr) return;
    catchCallback_ = callback;
    for (AnimeSprite* figure : figures_)
        if (figure) figure->setVisible(false);
    actionState_ = kBusy;
    const float c = visible_.width * 0.5f;
    playWalker(0, facingRight_);
    float targetX = c - kPickUpDistance;
    if (walker_) {
        engine::Node* walker = WorldPartSprite::playerOf(walker_);
        walker->setVisible(true);
        // Starts the walker where update will put the guardian this frame.
        walker->setPositionX(getX() + scrollSpeed_ + walkSpeed_);
        if (facingRight_) {
            playWalker(kWalkerWalkRight, true);
            targetX = c + kPickUpDistance;
        } else {
            playWalker(kWalkerWalkLeft, false);
        }
    }
    request(kStandRider);
    auto pickedUp = [this] {
        request(kPickUp);
        if (figures_[0]) {
            playFigure(0, 1, kFigureCaught, false);
            figures_[0]->setVisible(true);
        }
        playWalker(0, facingRight_);
        if (walker_) WorldPartSprite::playerOf(walker_)->setVisible(false);
        onPlayEnd([this] {
            playFigure(0, 0, kFigureStand, facingRight_);
            if (figures_[0]) figures_[0]->setVisible(false);
            if (figures_[1]) figures_[1]->setVisible(true);
            actionState_ = kCarrying;
            request(kStandRider);
            // Set at the end of the pick-up, and vuzoRelease requires it, so a rider cannot be put
            // down halfway through being lifted.
            riderAboard_ = true;
            Callback done = catchCallback_;
            if (done) done(this);
        });
    };
    // pickedUp hangs at the end of this move, so the sequence needs a node to run on even without
    // a walker.
    engine::Node* mover = walker_ ? WorldPartSprite::playerOf(walker_) : static_cast<engine::Node*>(sprite_);
    mover->runAction(engine::Sequence::create(
        engine::MoveTo::create(kMoveSeconds, engine::Vec2(targetX, visible_.height * 0.5f + kWalkerY)),
        engine::CallFunc::create(pickedUp), nullptr));
}

// Needs a rider and the carrying state. The hand figure replaces the neck figure, the put-down
// animation plays, and the figure then walks off for one second before he is free again.
void WorldGuardian::vuzoRelease(const Callback& callback) {
    if (isReturning() || !riderAboard_ || actionState_ != kCarrying || sprite_ == nullptr) return;
    releaseCallback_ = callback;
    if (figures_[0]) {
        playFigure(0, 1, kFigureReleased, false);
        figures_[0]->setVisible(true);
    }
    if (figures_[1]) figures_[1]->setVisible(false);
    actionState_ = kBusy;
    request(kPutDown);
    onPlayEnd([this] {
        auto putDown = [this] {
            request(kStandAlone);
            if (figures_[0]) figures_[0]->setVisible(false);
            actionState_ = kFree;
            riderAboard_ = false;
            Callback done = releaseCallback_;
            if (done) done(this);
            // Undoes the walk to (180, 10), so the next catch shows the figure in the hand again.
            if (figures_[0]) figures_[0]->setPosition(0.0f, 0.0f);
            walking_ = false;
        };
        // With no figure to walk off, the release finishes at once.
        if (figures_[0] == nullptr) {
            putDown();
            return;
        }
        playFigure(0, 0, facingRight_ ? kWalkerWalkRight : kWalkerWalkLeft, facingRight_);
        figures_[0]->runAction(
            engine::Sequence::create(engine::MoveTo::create(kMoveSeconds, engine::Vec2(kReleaseX, kReleaseY)),
                                     engine::CallFunc::create(putDown), nullptr));
    });
}

void WorldGuardian::towerMoveStart(const Callback& callback) {
    if (walking_ || isReturning() || (actionState_ != kFree && actionState_ != kCarrying) ||
        sprite_ == nullptr)
        return;
    towerStartCallback_ = callback;
    request(kLeave);
    // Stays busy until towerMoveEnd, so moveToCenter, vuzoCatch and vuzoRelease are refused while
    // he is away.
    actionState_ = kBusy;
    onPlayEnd([this] {
        body()->setVisible(false);
        towerHidden_ = true;
        Callback done = towerStartCallback_;
        if (done) done(this);
    });
}

void WorldGuardian::towerMoveEnd(const Callback& callback) {
    // towerHidden_ is set when the leave animation ends, so a call before that does nothing and
    // its callback is not run.
    if (isReturning() || !towerHidden_ || actionState_ != kBusy || sprite_ == nullptr) return;
    towerEndCallback_ = callback;
    body()->setVisible(true);
    request(kArrive);
    onPlayEnd([this] {
        actionState_ = kCarrying;
        towerHidden_ = false;
        Callback done = towerEndCallback_;
        if (done) done(this);
    });
}

void WorldGuardian::setAvatorId(int guardianAvatarId) {
    if (sprite_ == nullptr) return;
    for (int i = 0; i < sprite_->getPartCount(); ++i) sprite_->setPartsSSCE(i, guardianAvatarId);
}

void WorldGuardian::setShoulderVuzoAvatorId(int costumeId, int cell) {
    for (AnimeSprite* figure : figures_) {
        if (figure == nullptr) continue;
        // Integer division puts five consecutive costumes on one sheet number: 10 to 14 all give
        // 2. The cell is passed on unchanged.
        for (int i = 0; i < figure->getPartCount(); ++i) figure->setPartsCellSsce(i, costumeId / 5, cell);
    }
}

// The walker is not among figures_, so it needs this call of its own; with other values the rider
// would change looks between walking and being carried.
void WorldGuardian::setSubVuzoAvatorId(int costumeId, int cell) {
    if (walker_ == nullptr) return;
    for (int i = 0; i < walker_->getPartCount(); ++i) walker_->setPartsCellSsce(i, costumeId / 5, cell);
}

/*
 * Runs one animal as a loop of actions that end by themselves. After initialize, instant and
 * initSound, update starts an action whenever nextAction_ differs from startedAction_; the end of
 * the animation or walk calls actionEnded, which draws the next one and reopens that gate. An
 * action under way is therefore not interrupted, not even by the guardian.
 */
#include "world/parts/WorldAnimal.h"

#include <algorithm>

#include "Util/Kob_SoundManager.h"
#include "anime/AnimeSprite.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "world/parts/WorldPartSprite.h"

using engine::valueOf;

WorldAnimal::~WorldAnimal() {
    engine::log("WorldAnimal destructor");
    WorldPartSprite::giveBack(sprite_);
}

bool WorldAnimal::initialize(const engine::VariantMap& animalRow, int block, int homeBlock) {
    animalId_ = valueOf(animalRow, "id").asInt();
    walkDuration_ = valueOf(animalRow, "move_duration").asInt();
    block_ = block;
    homeBlock_ = homeBlock;
    nextAction_ = kIdle;
    reacted_ = false;
    // Matches no action, so the first update starts the idle.
    startedAction_ = -1;
    return true;
}

bool WorldAnimal::instant() {
    engine::Node* inner = engine::Node::create();
    addChild(inner);
    sprite_ = WorldPartSprite::make(kAnimeId, inner);
    return sprite_ != nullptr;
}

// The list index is the trigger slot, and skipped entries keep their number: {70, -1, 69} binds
// slots 0 and 2. A count beyond the list is cut to its size.
bool WorldAnimal::initSound(const engine::VariantList& sounds, int count) {
    if (sprite_ == nullptr) return true;
    const int bound = std::min(count, static_cast<int>(sounds.size()));
    for (int n = 0; n < bound; ++n) {
        const int sound = sounds[static_cast<size_t>(n)].asInt();
        if (sound == -1) continue;
        sprite_->setTriggerCallBack(n, [sound](AnimeSprite*) { Kob_SoundManager::PlaySound(sound); });
    }
    return true;
}

// Gives 0 or 1, that is kIdle or kWalk; a reaction is never drawn at random.
int WorldAnimal::randomBit() {
    return static_cast<int>(engine::Random::lrand48() % 2);
}

// Resetting startedAction_ lets the same action run twice in a row. A reaction ends without
// clearing reacted_, so one idle or walk must finish before the animal can react again.
void WorldAnimal::actionEnded(bool clearsReaction) {
    nextAction_ = randomBit();
    startedAction_ = -1;
    if (clearsReaction) reacted_ = false;
}

void WorldAnimal::playOnce(int offset, bool clearsReaction) {
    if (sprite_ == nullptr) return;
    sprite_->setAnime(0, false);
    // Each animal owns a run of 16 animations: animal 3 idles with 3 * 16 + 6 = 54. It plays once,
    // because the play end is what moves the state on.
    sprite_->setAnime(animalId_ * kAnimesPerAnimal + offset, 1, false);
    sprite_->setPlayEndCallBack([this, clearsReaction](AnimeSprite*) { actionEnded(clearsReaction); });
}

// The animation loops here, and the end of the move finishes the action. block_ changes only then,
// so it names the block the walk began from until the animal arrives.
void WorldAnimal::walk(int offset, float dx, int dBlock) {
    if (sprite_ == nullptr) return;
    sprite_->setAnime(0, false);
    sprite_->setAnime(animalId_ * kAnimesPerAnimal + offset, false);
    sprite_->runAction(engine::Sequence::create(
        engine::MoveBy::create(static_cast<float>(walkDuration_), engine::Vec2(dx, 0.0f)),
        engine::CallFunc::create([this, dBlock] {
            block_ += dBlock;
            actionEnded(true);
        }),
        nullptr));
}

void WorldAnimal::wait() {
    playOnce(kIdleOffset, true);
}

void WorldAnimal::action1() {
    playOnce(kReactionOffset, false);
}

void WorldAnimal::leftMove() {
    walk(kLeftOffset, -kWalkDistance, -1);
}

void WorldAnimal::rightMove() {
    walk(kRightOffset, kWalkDistance, 1);
}

void WorldAnimal::update(float /*dt*/, const engine::Rect& guardianRect) {
    if (nextAction_ == startedAction_ || sprite_ == nullptr) return;
    engine::Node* player = WorldPartSprite::playerOf(sprite_);
    const engine::Vec2 at = player->getParent()->convertToWorldSpace(player->getPosition());
    if (guardianRect.containsPoint(at) && !reacted_) {
        nextAction_ = kReaction;
        reacted_ = true;
        action1();
        startedAction_ = kReaction;
        return;
    }
    switch (nextAction_) {
        case kWalk:
            // With home at 10, block 7 walks right, 13 walks left, and 8 to 12 go either way. An
            // animal without a walk duration waits instead.
            if (walkDuration_ <= 0)
                wait();
            else if (block_ < homeBlock_ - 2)
                rightMove();
            else if (block_ > homeBlock_ + 2)
                leftMove();
            else if (randomBit() == 1)
                rightMove();
            else
                leftMove();
            break;
        case kReaction:
            action1();
            break;
        default:
            wait();
            break;
    }
    startedAction_ = nextAction_;
}

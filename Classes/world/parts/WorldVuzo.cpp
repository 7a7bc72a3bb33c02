/*
 * Turns ground movement into a block count and an animation. The move methods test a block mark
 * against a cached sensor rectangle, step ringSlot and block, and only note the wanted animation;
 * update hands it to the sprite when it differs from the current one. initialize builds the nodes
 * both steps rely on, so it comes first, and it starts the count again at kStartSlot.
 */
#include "world/parts/WorldVuzo.h"

#include "Util/Kob_SoundManager.h"
#include "anime/AnimeSprite.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "world/parts/WorldPartSprite.h"

namespace {

// An invisible rectangle of that size at x, centred on its position.
engine::Node* sensor(engine::Node* layer, float width, float height, float x) {
    engine::Node* node = engine::Node::create();
    node->setContentSize(engine::Size(width, height));
    node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    node->setOpacity(0);
    node->setPositionX(x);
    layer->addChild(node);
    return node;
}

}  // namespace

bool WorldVuzo::initialize(engine::Node* worldLayer) {
    if (worldLayer == nullptr) return false;
    visible_ = engine::Director::getInstance()->getVisibleSize();
    flip_ = false;
    walking_ = false;
    currentAnime_ = 0;
    requestedAnime_ = 0;
    free_ = true;
    ringSlot = kStartSlot;
    block = kStartSlot;

    base_ = engine::Node::create();
    base_->setPosition(visible_.width * 0.5f, visible_.height * 0.5f + kBaseY);
    worldLayer->addChild(base_, kBaseZ);
    sprite_ = WorldPartSprite::make(kAnimeId, base_);
    if (sprite_) {
        sprite_->setAnime(kStanding, false);
        sprite_->setTriggerCallBack(0, [](AnimeSprite*) {
            Kob_SoundManager::PlaySound(engine::Random::lrand48() % 2 == 0 ? kFootstepA : kFootstepB);
        });
    }
    blockSensor_ = sensor(worldLayer, kSensorBand, 2080.0f, visible_.width * 0.5f);
    viewSensor_ = sensor(worldLayer, 3800.0f, 1080.0f, visible_.width * 0.5f);
    blockSensorRect_ = blockSensor_->getBoundingBox();
    viewRect_ = viewSensor_->getBoundingBox();
    return true;
}

void WorldVuzo::placeBlockSensor(float x) {
    if (blockSensor_ == nullptr) return;
    blockSensor_->setPositionX(x);
    blockSensorRect_ = blockSensor_->getBoundingBox();
}

int WorldVuzo::moveToGroundLeft(const engine::Vec2& point, int openBlocks) {
    if (blockSensorRect_.containsPoint(point)) {
        // Slots wrap over 0 to 6 and blocks over the open ones: with 5 open, going left from slot
        // 0 and block 0 gives slot 6 and block 4.
        ringSlot = ringSlot - 1 < 0 ? 6 : ringSlot - 1;
        block = block - 1 < 0 ? openBlocks - 1 : block - 1;
    }
    // Moved after the test, so the point was checked against the band the previous call left.
    // Walking left, the band runs from the centre to 200 right of it; walking right, it is
    // mirrored.
    placeBlockSensor(visible_.width * 0.5f + kSensorBand * 0.5f);
    if (free_) {
        walking_ = true;
        requestedAnime_ = kWalkLeft;
        flip_ = false;
    }
    return block;
}

int WorldVuzo::moveToGroundRight(const engine::Vec2& point, int openBlocks) {
    if (blockSensorRect_.containsPoint(point)) {
        ringSlot = ringSlot + 1 > 6 ? 0 : ringSlot + 1;
        block = block + 1 >= openBlocks ? 0 : block + 1;
    }
    placeBlockSensor(visible_.width * 0.5f - kSensorBand * 0.5f);
    if (free_) {
        walking_ = true;
        requestedAnime_ = kWalkRight;
        flip_ = true;
    }
    return block;
}

void WorldVuzo::moveToGroundStop() {
    if (!free_ || !walking_) return;
    requestedAnime_ = kStanding;
    walking_ = false;
}

void WorldVuzo::setCharacterAnime(int anime, bool flip) {
    if (sprite_ == nullptr) return;
    sprite_->setAnime(0, flip);
    sprite_->setAnime(anime, flip);
}

void WorldVuzo::update(int carryingMode) {
    // flip_ reaches the sprite only with a changed animation. A stop leaves it alone, so the
    // avatar stands with the flip of its last walk.
    if (requestedAnime_ != currentAnime_ && requestedAnime_ >= kStanding && requestedAnime_ <= kWalkRight) {
        setCharacterAnime(requestedAnime_, flip_);
        currentAnime_ = requestedAnime_;
    }
    if (sprite_) WorldPartSprite::playerOf(sprite_)->setVisible(carryingMode != 1);
    // Set after the request is applied: carrying holds back animation requests from the next move
    // on, while blocks are still counted.
    free_ = carryingMode != 1;
}

void WorldVuzo::setAvatorId(int costumeId, int cell) {
    if (sprite_ == nullptr) return;
    // Integer division: costume ids 10 to 14 all pass 2.
    for (int i = 0; i < sprite_->getPartCount(); ++i) sprite_->setPartsCellSsce(i, costumeId / 5, cell);
}

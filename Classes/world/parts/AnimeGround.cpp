/*
 * Slides a fixed row of ground sprites and a rotating set of anchor groups by the same step each
 * frame, so the ground looks endless. After init has built the nodes, a move call turns the last
 * frame time into speed_, and update adds that step to blocks and anchors and records the first
 * block's x. The next move call compares that x with a limit and, once it is reached, has rotate
 * put the row one block back. Moves and updates must therefore alternate, each using what the
 * other left.
 */
#include "world/parts/AnimeGround.h"

#include <algorithm>
#include <cmath>

#include "anime/AnimeManager.h"
#include "anime/AnimeSprite.h"
#include "data/MasterDataManager.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"

using engine::valueOf;

AnimeGround* AnimeGround::create() {
    AnimeGround* ground = new AnimeGround();
    // The qualified call is needed because init(engine::Node*) hides the base init. The returned
    // ring is autoreleased and still empty: the caller must retain it and then init it.
    if (!ground->Node::init()) {
        delete ground;
        return nullptr;
    }
    ground->autorelease();
    return ground;
}

engine::Node* AnimeGround::playerNode(AnimeSprite* sprite) {
    if (sprite == nullptr) return nullptr;
    return sprite->getPlayer() ? static_cast<engine::Node*>(sprite->getPlayer()) : sprite;
}

void AnimeGround::readNullParts() {
    for (const engine::Variant& row : MasterDataManager::getInstance()->getMasterTable(kNullPartsTable)) {
        const engine::VariantMap& r = row.asVariantMap();
        nullParts_.push_back(
            {valueOf(r, "pos_x").asInt(), valueOf(r, "pos_y").asInt(), valueOf(r, "priority").asInt()});
    }
}

bool AnimeGround::init(engine::Node* worldLayer) {
    if (worldLayer == nullptr) return false;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    worldLayer_ = worldLayer;
    firstBlockX_ = kRestX;
    speed_ = 0.0f;
    halfWidth_ = visible.width * 0.5f;

    groundBase_ = engine::Node::create();
    groundBase_->setPosition(visible.width * 0.5f, visible.height * 0.5f + kGroundY);
    worldLayer_->addChild(groundBase_, kGroundZ);

    nullParts_.clear();
    readNullParts();
    if (nullParts_.size() < kAnchors)
        engine::log("-- AnimeGround: null_parts has %zu rows, %d needed --", nullParts_.size(), kAnchors);

    for (int i = 0; i < kBlocks; ++i) {
        AnimeSprite* block = AnimeManager::getInstance()->createAnime(kGroundAnime, 0);
        block->setAnime(0, true);
        engine::Node* player = playerNode(block);
        player->setPositionX(kRestX + kBlockWidth * static_cast<float>(i));
        groundBase_->addChild(block);
        engine::Node* mark = engine::Node::create();
        mark->setPosition(kMarkX, player->getPositionY() + kMarkY);
        player->addChild(mark);
        blocks_[static_cast<size_t>(i)] = block;
        marks_[static_cast<size_t>(i)] = mark;
        blockOrder_[static_cast<size_t>(i)] = i;
        groupOrder_[static_cast<size_t>(i)] = i;
    }
    for (int k = 0; k < kBlocks; ++k) {
        // Anchors hang from the world layer, not from groundBase_, so they carry half the screen
        // width in their own x and can use the row's priority as z order. Missing rows give a zero
        // NullPart, so every anchor still exists.
        for (int n = 0; n < kAnchors; ++n) {
            const NullPart part =
                static_cast<size_t>(n) < nullParts_.size() ? nullParts_[static_cast<size_t>(n)] : NullPart{};
            engine::Node* anchor = engine::Node::create();
            anchor->setPosition(visible.width * 0.5f + kRestX + kBlockWidth * static_cast<float>(k),
                                visible.height * 0.5f + kGroundY);
            worldLayer_->addChild(anchor, part.priority);
            engine::Node* pivot = engine::Node::create();
            anchor->addChild(pivot);
            engine::Node* partAnchor = engine::Node::create();
            // Heights add up: the anchor lies at -3310 and this child at 3125 + pos_y, so a row
            // with pos_y 0 stands 185 below mid-height.
            partAnchor->setPosition(static_cast<float>(part.posX), static_cast<float>(part.posY) + kAnchorY);
            pivot->addChild(partAnchor);
            anchorNodes_[static_cast<size_t>(k)][static_cast<size_t>(n)] = anchor;
            partAnchors_[static_cast<size_t>(k)][static_cast<size_t>(n)] = partAnchor;
        }
    }
    for (int i = 0; i < kBlocks; ++i)
        markPositions_[static_cast<size_t>(i)] =
            marks_[static_cast<size_t>(i)]->getParent()->convertToWorldSpace(
                marks_[static_cast<size_t>(i)]->getPosition());
    return true;
}

void AnimeGround::update(float dt, int carryingMode) {
    frameTime_ = dt;
    carryingMode_ = carryingMode;
    if (worldLayer_ == nullptr) return;
    for (AnimeSprite* block : blocks_) {
        engine::Node* player = playerNode(block);
        // speed_ is already a distance per frame, so dt is not applied again; it keeps acting on
        // each update until a move call or stop changes it.
        player->setPositionX(player->getPositionX() + speed_);
    }
    firstBlockX_ = playerNode(blocks_[0])->getPositionX();
    for (auto& group : anchorNodes_)
        for (engine::Node* anchor : group) anchor->setPositionX(anchor->getPositionX() + speed_);
    for (size_t i = 0; i < marks_.size(); ++i)
        markPositions_[i] = marks_[i]->getParent()->convertToWorldSpace(marks_[i]->getPosition());
}

// blockOrder_ maps a group to its position and groupOrder_ a position to its group, so they turn
// in opposite ways to stay inverses. One left turn from the initial order gives groupOrder_
// 6,0,1,2,3,4,5 and blockOrder_ 1,2,3,4,5,6,0: group 6 jumps to the left end. The sprites in
// blocks_ keep their places.
void AnimeGround::rotate(bool left, float baseX) {
    if (left) {
        std::rotate(blockOrder_.begin(), blockOrder_.begin() + 1, blockOrder_.end());
        std::rotate(groupOrder_.rbegin(), groupOrder_.rbegin() + 1, groupOrder_.rend());
    } else {
        std::rotate(blockOrder_.rbegin(), blockOrder_.rbegin() + 1, blockOrder_.rend());
        std::rotate(groupOrder_.begin(), groupOrder_.begin() + 1, groupOrder_.end());
    }
    if (worldLayer_ == nullptr) return;
    for (int i = 0; i < kBlocks; ++i) {
        const float x = baseX + kBlockWidth * static_cast<float>(i);
        playerNode(blocks_[static_cast<size_t>(i)])->setPositionX(x);
        for (engine::Node* anchor : anchorNodes_[static_cast<size_t>(groupOrder_[static_cast<size_t>(i)])])
            anchor->setPositionX(std::trunc(halfWidth_) + x);
    }
}

void AnimeGround::moveToLeft() {
    if (carryingMode_ == 0) speed_ = frameTime_ * kWalkSpeed;
    if (carryingMode_ == 1) speed_ = frameTime_ * kCarrySpeed;
    // At -1200 the first block is half a block right of rest. Restarting the row at -1680, exactly
    // 480 less, leaves the group that was first at -1200, now in second place.
    if (firstBlockX_ >= kRightLimit) rotate(true, kLeftLimit);
}

void AnimeGround::moveToRight() {
    if (carryingMode_ == 0) speed_ = frameTime_ * -kWalkSpeed;
    if (carryingMode_ == 1) speed_ = frameTime_ * -kCarrySpeed;
    if (firstBlockX_ <= kLeftLimit) rotate(false, kRightLimit);
}

void AnimeGround::Left() {
    rotate(true, kRestX);
}

void AnimeGround::Right() {
    rotate(false, kRestX);
}

// The anchors themselves stay, ready for new parts; raw pointers kept to the removed parts must be
// dropped along with this call.
void AnimeGround::nullPartsDestroy() {
    for (auto& group : partAnchors_)
        for (engine::Node* anchor : group)
            if (anchor) anchor->removeAllChildrenWithCleanup(true);
    engine::log("nullPartsDestroy destroy");
}

bool AnimeGround::createNullParts() {
    // Appended rows do not reach the anchors, which init built from the first 16; init clears the
    // list before reading.
    readNullParts();
    return true;
}

engine::Node* AnimeGround::getPartAnchor(int group, int anchor) const {
    if (group < 0 || group >= kBlocks || anchor < 0 || anchor >= kAnchors) return nullptr;
    return partAnchors_[static_cast<size_t>(group)][static_cast<size_t>(anchor)];
}

engine::Node* AnimeGround::getAnchorNode(int group, int anchor) const {
    if (group < 0 || group >= kBlocks || anchor < 0 || anchor >= kAnchors) return nullptr;
    return anchorNodes_[static_cast<size_t>(group)][static_cast<size_t>(anchor)];
}

AnimeSprite* AnimeGround::getBlockSprite(int position) const {
    if (position < 0 || position >= kBlocks) return nullptr;
    return blocks_[static_cast<size_t>(position)];
}

/*
 * Grows a plant through timed pictures until its fruit appear. The calls must run in order:
 * initialize stores the timings, picture numbers and fruit slots, instant makes the sprite, and
 * evolution queues one sequence of delays and picture changes on that sprite. The last step of the
 * sequence hangs the fruit and marks the plant ripe.
 */
#include "world/parts/WorldPlant.h"

#include <algorithm>
#include <string>

#include "anime/AnimeSprite.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "world/parts/WorldPartSprite.h"

using engine::valueOf;

WorldPlant::~WorldPlant() {
    engine::log("WorldPlant destructor");
    // The fruit list holds plain pointers and owns nothing; each fruit is unregistered here before
    // the plant sprite it hangs on.
    for (AnimeSprite* fruit : fruitSprites_) WorldPartSprite::giveBack(fruit);
    WorldPartSprite::giveBack(sprite_);
}

bool WorldPlant::initialize(const engine::VariantMap& plantRow, const userPlantParam& param,
                            const engine::VariantList& fruitPositionRows,
                            const std::vector<int>& fruitAnimeStarts, const engine::VariantList& fruitIds) {
    growth_ = param.growth;
    next_ = param.next;
    fruitPositions_ = fruitPositionRows;
    rowId_ = valueOf(plantRow, "id").asInt();
    halfPicture_ = valueOf(plantRow, "half_anim_no").asInt();
    completePicture_ = valueOf(plantRow, "comp_anim_no").asInt();
    growthTime_ = valueOf(plantRow, "evolution_time").asFloat();
    ripeningTime_ = valueOf(plantRow, "fruit_evolution_time").asFloat();
    fruitCount_ = valueOf(plantRow, "fruit_max_num").asInt();
    fruitAnimeStarts_ = fruitAnimeStarts;
    // Must follow the assignment of fruitCount_, because an empty id list makes that many slots of
    // kind 1.
    setFruitsFromIds(fruitIds);
    return true;
}

void WorldPlant::setFruitsFromIds(const engine::VariantList& fruitIds) {
    fruits_.clear();
    engine::log("fruitIds.size():%d", static_cast<int>(fruitIds.size()));
    if (!fruitIds.empty()) {
        for (const engine::Variant& id : fruitIds) fruits_.push_back({id.asInt()});
        return;
    }
    for (int i = 0; i < fruitCount_; ++i) fruits_.push_back({1});
}

bool WorldPlant::instant() {
    sprite_ = WorldPartSprite::make(kPlantAnimeId, this);
    return sprite_ != nullptr;
}

void WorldPlant::evolution(int kind) {
    switch (kind) {
        case kFlower:
        case kFlower2:
            flowerEvolution();
            break;
        case kTree:
            treeEvolution();
            break;
        default:
            break;
    }
}

// With fromStart the sprite passes through animation 0 before the wanted one; the tree stages ask
// for this, the flower stage does not.
void WorldPlant::showPicture(int anime, bool fromStart) {
    if (sprite_ == nullptr) return;
    if (fromStart) sprite_->setAnime(0, false);
    sprite_->setAnime(anime, false);
}

// The time left, next_, replaces the delay of the current stage, and stages already passed get
// zero. With next_ 30 and ripeningTime_ 60, growth 0 shows the half picture at 30 s and fruit at
// 90 s; growth 1 shows the half picture at once and fruit at 30 s. From growth 2 on, both delays
// are zero.
void WorldPlant::flowerEvolution() {
    if (sprite_ == nullptr) return;
    const float d1 = growth_ == 0 ? next_ : 0.0f;
    const float d2 = growth_ == 0 ? ripeningTime_ : growth_ == 1 ? next_ : 0.0f;
    const int half = halfPicture_ * 5 + 1;
    sprite_->runAction(engine::Sequence::create(
        engine::DelayTime::create(d1), engine::CallFunc::create([this, half] { showPicture(half, false); }),
        engine::DelayTime::create(d2), engine::CallFunc::create([this] { instantFruitEvolution(); }),
        nullptr));
}

// Works like the flower schedule with one more stage. At growth 1 with next_ 20 and ripeningTime_
// 60, the half picture comes at once, the complete one at 20 s and the fruit at 80 s; growthTime_
// counts only from growth 0. Any growth outside 0 to 2 leaves all three delays zero.
void WorldPlant::treeEvolution() {
    if (sprite_ == nullptr) return;
    float d1 = 0.0f, d2 = 0.0f, d3 = 0.0f;
    if (growth_ == 0) {
        d1 = next_;
        d2 = growthTime_;
        d3 = ripeningTime_;
    } else if (growth_ == 1) {
        d2 = next_;
        d3 = ripeningTime_;
    } else if (growth_ == 2) {
        d3 = next_;
    }
    // Picture numbers advance in steps of five, with the half-grown one offset by 1: number 2
    // gives animation 11 here, but 10 as a complete picture.
    const int half = halfPicture_ * 5 + 1;
    const int complete = completePicture_ * 5;
    sprite_->runAction(engine::Sequence::create(
        engine::DelayTime::create(d1), engine::CallFunc::create([this, half] { showPicture(half, true); }),
        engine::DelayTime::create(d2),
        engine::CallFunc::create([this, complete] { showPicture(complete, true); }),
        engine::DelayTime::create(d3), engine::CallFunc::create([this] { instantFruitEvolution(); }),
        nullptr));
}

// Kinds count from 1 while starts is indexed from 0: with starts {10, 20}, kind 2 and offset 3
// give 23, and kind 0 or 3 gives -1.
int WorldPlant::getFruitAnime(int kind, const std::vector<int>& starts, AnimeManager::AnimeFruit offset) {
    if (kind < 1 || static_cast<size_t>(kind) > starts.size()) return -1;
    return starts[static_cast<size_t>(kind - 1)] + offset;
}

int WorldPlant::setFruitAnime(int slot, AnimeManager::AnimeFruit offset) const {
    if (slot < 0 || static_cast<size_t>(slot) >= fruits_.size()) return -1;
    return getFruitAnime(fruits_[static_cast<size_t>(slot)].id, fruitAnimeStarts_, offset);
}

// The plant's row id is used directly as a zero-based index into the position rows, while the keys
// count from 1, so slot 0 reads nullpos_x1 and nullpos_y1.
bool WorldPlant::fruitPosition(int slot, engine::Vec2& position) const {
    if (rowId_ < 0 || static_cast<size_t>(rowId_) >= fruitPositions_.size()) return false;
    const engine::VariantMap& row = fruitPositions_[static_cast<size_t>(rowId_)].asVariantMap();
    const auto x = row.find("nullpos_x" + std::to_string(slot + 1));
    const auto y = row.find("nullpos_y" + std::to_string(slot + 1));
    if (x == row.end() || y == row.end()) return false;
    position = engine::Vec2(x->second.asFloat(), y->second.asFloat());
    return true;
}

void WorldPlant::instantFruitEvolution() {
    // One slot and one position pair per fruit: a fruit the data cannot place is left off, not guessed.
    const int shown = std::min(fruitCount_, static_cast<int>(fruits_.size()));
    if (shown < fruitCount_)
        engine::log("-- WorldPlant %d: %d fruit slots for %d fruit --", rowId_,
                    static_cast<int>(fruits_.size()), fruitCount_);
    // Surplus slots are ignored: five ids with a fruit count of 3 show three fruit.
    for (int i = 0; i < shown; ++i) {
        const int anime = setFruitAnime(i, AnimeManager::AnimeFruitHang);
        engine::Vec2 position;
        if (anime < 0 || !fruitPosition(i, position)) {
            engine::log("-- WorldPlant %d: fruit %d (kind %d) has no animation or position --", rowId_, i + 1,
                        fruits_[static_cast<size_t>(i)].id);
            continue;
        }
        // Made without an owner because the fruit goes under the plant's player, where its
        // position applies, and not under this node.
        AnimeSprite* fruit = WorldPartSprite::make(kFruitAnimeId, nullptr);
        if (fruit == nullptr) continue;
        fruit->setAnime(anime, false);
        WorldPartSprite::playerOf(fruit)->setPosition(position);
        WorldPartSprite::playerOf(sprite_)->addChild(fruit, kFruitZ);
        fruitSprites_.push_back(fruit);
    }
    // Set even when some or all fruit were skipped, so ripe does not imply that getFruitSprites
    // has entries.
    ripe_ = true;
}

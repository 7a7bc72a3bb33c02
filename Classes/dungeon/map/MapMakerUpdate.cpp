// The map maker's frame update: falling chips move from cell to cell, pending hits land, broken chips
// pay their rewards once and queue their effects.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "Util/Kob_SoundManager.h"
#include "anime/EffectManager.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "dungeon/avatar/Character.h"
#include "dungeon/avatar/CharacterManager.h"
#include "dungeon/guardian/GuardianManager.h"
#include "dungeon/map/MapChip.h"
#include "dungeon/map/MapFilter.h"
#include "dungeon/map/MapMaker.h"
#include "engine/actions/ActionInstant.h"
#include "engine/base/Log.h"

namespace {

// Where the reward icons fly to on the header.
const engine::Vec2 kBoxTarget(472.0f, 1004.0f);
const engine::Vec2 kCapsuleTarget(350.0f, 1004.0f);
const engine::Vec2 kGoldTarget(586.0f, 1004.0f);
constexpr float kRewardDelay = 0.25f;

// The hit effect of a block that survives, by chip id; -1 for none.
int hitEffectOf(int id) {
    switch (id) {
        case 32:
            return 22;
        case 33:
            return 23;
        case 36:
            return 28;
        case 37:
            return 27;
        case 49:
            return 29;
        default:
            return -1;
    }
}

// Does nothing while there is no avatar. Both callers run it after the map info has been
// rewritten, so the refresh works on the new cells.
void refreshFogAroundAvatar(MapMaker* maker) {
    const Character* avatar = CharacterManager::getInstance()->avatar;
    if (avatar) maker->updateMapChipHide(avatar->column, avatar->row, avatar->lightRange);
}

}  // namespace

// Null entries in mapChips are skipped. Falling chips settle into their cells before broken ones
// are taken out, and the light comes last so that it follows both the moves and the breaks of this
// frame.
void MapMaker::update(engine::Node* layer, float dt) {
    for (MapChip* chip : mapChips)
        if (chip) chip->update();
    updateDynamicBlock();
    updateMonsterBlock();
    updateTouchRange(layer);
    updateDeathBlock(dt);
    updateMapChipLight();
}

// Works in two passes: the loop clears the cells that chips have left, then
// updateDynamicBlockMapInfo marks the cells they stand in now. Frames in which no chip changes
// cell skip the second pass and the fog refresh.
void MapMaker::updateDynamicBlock() {
    bool moved = false;
    for (int n : dynamicChipIds) {
        MapChip* chip = chipAt(n);
        if (!chip) continue;
        // Falling chips move straight down only.
        chip->setPositionX(chip->originX);
        // The body gets the sprite's position back with angle zero, so a sideways push or a spin
        // from the physics cannot part the two. Box2D refuses SetTransform while the world is
        // stepping, so this has to run outside the step.
        if (chip->body)
            chip->body->SetTransform(
                b2Vec2(chip->originX / MapChip::kPtmRatio, chip->getPositionY() / MapChip::kPtmRatio), 0.0f);
        const int oldColumn = chip->column;
        const int oldRow = chip->row;
        const MapFilter* cell = filterAt(getContainCoordinateDataId(chip->getPosition()));
        // A position without a cell leaves the chip's last column and row in place, and its old
        // cell stays marked.
        if (!cell) continue;
        chip->column = cell->column;
        chip->row = cell->row;
        if (chip->column != oldColumn || chip->row != oldRow) {
            updateMapInfo(oldColumn, oldRow, 0);
            engine::log("num:%d nowX:%d nowY:%d X:%d Y:%d", n, oldColumn, oldRow, chip->column, chip->row);
            moved = true;
        }
    }
    if (moved) {
        // Marking has to wait until the old cells are cleared. If one chip drops from row 5 to 6
        // while the chip below drops from 6 to 7, clearing the second one's old row 6 would
        // otherwise wipe out the first.
        updateDynamicBlockMapInfo();
        refreshFogAroundAvatar(this);
    }
}

void MapMaker::updateDynamicBlockMapInfo() {
    for (int n : dynamicChipIds)
        if (const MapChip* chip = chipAt(n)) updateMapInfo(chip->column, chip->row, 1);
}

// An id that is not in the list is ignored, so breakChip can call this for fixed chips too. The
// erase invalidates iterators, so it must not be called from inside a loop over dynamicChipIds.
void MapMaker::deleteDynamicMapChip(int n) {
    const auto at = std::find(dynamicChipIds.begin(), dynamicChipIds.end(), n);
    if (at != dynamicChipIds.end()) dynamicChipIds.erase(at);
}

// Needs an existing chip; updateDeathBlock has checked that before calling. The id is copied
// first, and the rewards read rarity, position, gold and mana before the chip can be reborn at the
// end.
void MapMaker::breakChip(int n) {
    MapChip* chip = chipAt(n);
    const int id = chip->id;
    lastDestroyedChipId = id;
    updateMapInfo(chip->column, chip->row, 0);
    addDestroyEffectBlock(n);
    CharacterManager::getInstance()->getFeverTime(n);
    PlayerManager* players = PlayerManager::getInstance();
    players->getGameItem(id, 1, chip->rarity);
    players->aggregateDestroyMapChip(id);

    EffectManager* effects = EffectManager::getInstance();
    // Ids 11 to 30 share the pickup sound, but just 11, 12 and 13 send an icon to the header. The
    // icon number is the rarity plus an offset: rarity 3 gives 5, 15 and 10 respectively.
    if (id >= 11 && id <= 30) {
        Kob_SoundManager::PlaySound(21);
        if (id == 11)
            effects->setMoveUiEffect(chip->rarity + 2, chip->getPosition(), kBoxTarget, kRewardDelay,
                                     nullptr);
        if (id == 12)
            effects->setMoveUiEffect(chip->rarity + 12, chip->getPosition(), kCapsuleTarget, kRewardDelay,
                                     nullptr);
        if (id == 13)
            effects->setMoveUiEffect(chip->rarity + 7, chip->getPosition(), kCapsuleTarget, kRewardDelay,
                                     nullptr);
    }
    if (chip->goldType != 0) {
        const Character* avatar = CharacterManager::getInstance()->avatar;
        // The rate counts in whole steps: it is truncated before the multiplication (1.5 pays as 1).
        const float rate = avatar ? std::trunc(avatar->goldRate) : 1.0f;
        // A goldValue of 30 at rate 2.9 pays 60; a rate below 1 pays nothing.
        const int amount = static_cast<int>(static_cast<float>(chip->goldValue) * rate);
        // The amount is captured by value because the callback may run after the chip has been
        // reborn. The player is looked up at the time of payment, and without one the gold is
        // dropped.
        const auto pay = [amount] {
            if (Player* player = PlayerManager::getInstance()->player) player->gameGold += amount;
        };
        // The gold arrives with its icon; without an effect layer to fly on it is paid at once.
        if (effects->hasLayers())
            effects->setMoveUiEffect(1, chip->getPosition(), kGoldTarget, kRewardDelay,
                                     engine::CallFunc::create(pay));
        else
            pay();
    }
    if (chip->manaType != 0) {
        GuardianManager::getInstance()->setAddMana(chip->manaValue);
        Kob_SoundManager::PlaySound(26);
    }
    deleteDynamicMapChip(n);
    deleteMonsterMapChip(n);
    // The chip is reborn in the physics world only if appearMonster returns false. The id has
    // already left the dynamic and monster lists by then, so neither list carries the broken
    // chip's entry over.
    if (!appearMonster(n)) chip->rebirth(world);
    updateCoordinateData(n);
}

// Entries whose chip is missing or not yet doomed stay in the list and are looked at again next
// frame.
void MapMaker::updateDeathBlock(float dt) {
    bool broke = false;
    size_t i = 0;
    while (i < destroyedChipIds.size()) {
        const int n = destroyedChipIds[i];
        MapChip* chip = chipAt(n);
        if (!chip || !chip->isDoomed) {
            ++i;
            continue;
        }
        // The hit lands on the frame the timer reaches zero or less: 0.05 s at 0.016 s a frame
        // lands on the fourth update.
        chip->doomTimer -= dt;
        if (chip->doomTimer > 0) {
            ++i;
            continue;
        }
        if (!chip->destroy()) {
            updateMapChipCrack(n);
            if (const int effect = hitEffectOf(chip->id); effect >= 0)
                EffectManager::getInstance()->setBlockEffect(effect, chip->getPosition());
        } else {
            breakChip(n);
            broke = true;
        }
        // The erase moves the next entry to index i, so i is not advanced here; doing so would
        // skip that entry for a frame.
        destroyedChipIds.erase(destroyedChipIds.begin() + static_cast<long>(i));
    }
    // Done once after the loop, so several chips breaking in one frame share a single effect pass
    // and fog refresh.
    if (broke) {
        procEffectBlock();
        refreshFogAroundAvatar(this);
    }
}

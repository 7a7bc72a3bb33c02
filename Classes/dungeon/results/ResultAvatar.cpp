/*
 * Reads the current player and character state each time it is asked and keeps nothing itself.
 * guardianArmour and unitAnimal both go through selectedUnit, which turns a missing player or bad
 * unit index into null, and they turn that into 0.
 */
#include "dungeon/results/ResultAvatar.h"

#include "anime/AnimeSprite.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "dungeon/avatar/AnimeCharacter.h"
#include "dungeon/avatar/CharacterManager.h"

namespace {

// The pointer leads into the player's own data, so use it at once and do not store it.
const guardianUnit* selectedUnit() {
    const Player* player = PlayerManager::getInstance()->player;
    if (player == nullptr) return nullptr;
    const int unit = player->selectedUnit;
    if (unit < 0 || unit >= Player::kGuardianUnitCount) return nullptr;
    return &player->playerParam.guardianUnits[static_cast<size_t>(unit)];
}

}  // namespace

void ResultAvatar::dress(AnimeSprite* avatar) {
    if (avatar == nullptr) return;
    CharacterManager* characters = CharacterManager::getInstance();
    const int avatarId = characters->getAvatarId();
    const int gender = characters->avatar ? characters->avatar->gender : 0;
    // Without a live avatar, gender 0 is used.
    const int cell = characters->getAvatarCellNo(avatarId, gender);
    // Five consecutive ids share a cell map: 10 to 14 all give 2.
    for (int i = 0; i < avatar->getPartCount(); ++i) avatar->setPartsCellSsce(i, avatarId / 5, cell);
}

int ResultAvatar::guardianArmour() {
    const guardianUnit* unit = selectedUnit();
    return unit ? unit->avatarCategoryId : 0;
}

int ResultAvatar::unitAnimal(int slot) {
    const guardianUnit* unit = selectedUnit();
    if (unit == nullptr) return 0;
    switch (slot) {
        case 0:
            return unit->animalId1;
        case 1:
            return unit->animalId2;
        case 2:
            return unit->animalId3;
        default:
            return 0;
    }
}

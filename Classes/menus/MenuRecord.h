#pragma once
// The player record as the menu screens reach it: none before a login has made it. Main thread only.
#include "data/Player.h"
#include "data/PlayerManager.h"

namespace menus {

inline Player* player() {
    return PlayerManager::getInstance()->player;
}

}  // namespace menus

/*
 * Works out what a town row displays from the player record and the stage data. Title and icon
 * both rest on isCleared, so they change together when the last floor of a stage is cleared. The
 * town number indexes the floor record directly, without subtracting 1, and nothing is cached, so
 * each call reads the current record.
 */
#include "world/town/TownInfo.h"

#include <algorithm>

#include "Util/StringManager.h"
#include "data/ItemManager.h"
#include "data/PlayerManager.h"
#include "data/StageManager.h"
#include "ui/BaseUI.h"
#include "ui/UI_Part.h"

int TownInfo::townCount() {
    Player* player = PlayerManager::getInstance()->player;
    const int opened = player ? player->playerParam.openTownCount : 1;
    return std::clamp(opened, 1, Player::kTownCount);
}

int TownInfo::clearedFloors(int town) {
    Player* player = PlayerManager::getInstance()->player;
    if (player == nullptr || town < 0) return 0;
    const std::vector<int32_t>& floors = player->playerParam.stageClearFloor;
    return static_cast<size_t>(town) < floors.size() ? floors[static_cast<size_t>(town)] : 0;
}

// A stage whose floor number is 0 counts as cleared even with no floor played.
bool TownInfo::isCleared(int town) {
    return clearedFloors(town) >= StageManager::getInstance()->getFloorNum(town);
}

std::string TownInfo::title(int town) {
    StageManager* stages = StageManager::getInstance();
    return isCleared(town) ? stages->getTownName(town) : stages->getZoneName(town);
}

// The check for no cleared floor comes first, so such a town gets 48 whatever its floor number.
// Town 3 gives 54 in progress and 53 once cleared.
int TownInfo::iconId(int town) {
    if (clearedFloors(town) < 1) return kNewIcon;
    return isCleared(town) ? 47 + 2 * town : 48 + 2 * town;
}

std::string TownInfo::iconFile(int town) {
    return ItemManager::getInstance()->getIconFileNameActive(iconId(town));
}

BaseUI* TownInfo::makeRowButton(const std::string& name, int cell) {
    constexpr int kButtonScreen = 3;
    constexpr int kCellOffset = 4;
    constexpr int kOutlineWidth = 3;
    StringManager* strings = StringManager::getInstance();
    BaseUI* button = BaseUI::create();
    button->setData(kButtonScreen, 0);
    button->setIsBMFontVisble(std::vector<bool>{false, false});
    button->setIsImageVisible(0, false);
    button->setText(0, name);
    button->setPartsCell(0, cell + kCellOffset);
    button->setTextColorSet(0, strings->getFontColorIn(cell), strings->getFontColorOut(cell), kOutlineWidth);
    return button;
}

// Each side is limited separately, and a holder side of 0 sets no limit: 612 x 874 wanted in a
// holder of 0 x 700 becomes 612 x 700.
engine::Size TownInfo::fitList(const BaseUI* screen, int node, engine::Size wanted) {
    const engine::Node* holder = screen ? screen->getWidget(PartNode, node) : nullptr;
    if (holder == nullptr) return wanted;
    const engine::Size room = holder->getContentSize();
    if (room.width > 0.0f) wanted.width = std::min(wanted.width, room.width);
    if (room.height > 0.0f) wanted.height = std::min(wanted.height, room.height);
    return wanted;
}

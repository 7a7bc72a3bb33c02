#pragma once
// What the town screens show of a town from the player record: how many towns are listed, a town's title
// (the zone name until every floor of its stage is cleared, then the town name), its progress icon and
// the row button of the town lists.
// Towns are numbered from 1. Stateless; main thread only.
#include <string>

#include "engine/base/Geometry.h"

class BaseUI;

class TownInfo {
public:
    static constexpr int kNewIcon = 48;
    static constexpr int kPlantLimit = 45;
    static constexpr int kAnimalLimit = 15;

    // The opened towns, at least 1 and never more than the record holds towns for.
    static int townCount();
    // Floors cleared of stage `town`; 0 outside the record.
    static int clearedFloors(int town);
    static bool isCleared(int town);
    static std::string title(int town);
    // 48 before the first floor, 48 + 2t while in progress, 47 + 2t once cleared.
    static int iconId(int town);
    static std::string iconFile(int town);
    // The row button of the town lists (screen 3): label, body cell (cell + 4) and label colours of the
    // list-text cell; touches are the caller's.
    static BaseUI* makeRowButton(const std::string& name, int cell);
    // The view of a list placed into node widget `node` of `screen`: the wanted size, but never past a
    // holder that has a size of its own, whose clipping would otherwise hide the list's top rows.
    static engine::Size fitList(const BaseUI* screen, int node, engine::Size wanted);
};

#pragma once
// Small helpers the friends, mail and profile screens share. Main thread only.
#include <cstdio>
#include <string>
#include <vector>

#include "data/AnimalManager.h"
#include "data/MasterTable.h"
#include "data/PlayerManager.h"

namespace social {

// The player record; the manager makes it first when a screen opens before any login has.
inline Player* player() {
    PlayerManager* players = PlayerManager::getInstance();
    if (!players->player) players->init();
    return players->player;
}

// One number put into a printf pattern ("Lv%d").
inline std::string format(const char* pattern, int value) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// list[i], or an empty value past the end: the server's lists may be shorter than the screen's rows.
template <typename T>
T entry(const std::vector<T>& list, size_t i) {
    return i < list.size() ? list[i] : T{};
}

// Whether a partner animal id names a row of the animal table. An id of 0 is no partner, and an id the
// tables do not hold has no name, icon or magic to show: both are shown as no partner, never with the
// table's first row.
inline bool knownPartner(int animal) {
    return animal > 0 && MasterTable::rowAt(AnimalManager::getInstance()->animalDataList, animal,
                                            "knownPartner") != nullptr;
}

}  // namespace social

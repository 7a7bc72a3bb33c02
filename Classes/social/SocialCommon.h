#pragma once
// Small helpers the friends, mail and profile screens share. Main thread only.
#include <cstdio>
#include <string>
#include <vector>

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

}  // namespace social

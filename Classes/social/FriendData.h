#pragma once
// One row of the friend list: a friend or a friend request as the server listed it, with the partner
// animal's name, magic, magic level and mana looked up when the row is read. A plain value.
#include <cstdint>
#include <string>

struct FriendData {
    int32_t id = 0;
    int32_t user_id = 0;
    int32_t user_level = 0;
    int32_t friend_animal_id = 0;
    int32_t mana_cost = 0;
    int32_t magic_level = 0;
    std::string user_name;
    std::string animal_name;
    std::string magic_name;
};

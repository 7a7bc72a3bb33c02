#pragma once
// The master record of one item, one row of master table 7 "item". A plain value copied freely; any
// thread may hold copies, the item catalogue fills them on the main thread.
#include <cstdint>
#include <string>

struct itemParamMaster {
    // -1 in the record given for an id the item table lacks.
    int32_t id = 0;
    // The look an avatar costume or guardian avatar stands for; screens and characters work with it,
    // server commands with the item id.
    int32_t category_id = 0;
    int32_t icon_id = 0;
    int32_t type = 0;
    int32_t buy_flag = 0;
    int32_t price = 0;
    // Non-zero: the item cannot be sold.
    int32_t sell_flag = 0;
    int32_t sell = 0;
    int32_t sort1 = 0;
    int32_t sort2 = 0;
    int32_t sort3 = 0;
    // For boost items param1 is the start-life bonus (taken when param2 is 0).
    int32_t param1 = 0;
    int32_t param2 = 0;
    int32_t param3 = 0;
    int32_t rare = 0;
    // 1 when the item is available; the player's item list by type keeps only these.
    int32_t unlock_flag = 0;
    std::string name{};
    std::string description1{};
    std::string description2{};
    std::string description3{};

    bool operator==(const itemParamMaster&) const = default;
};

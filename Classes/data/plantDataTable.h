#pragma once
// One plant kind at one growth stage in the storehouse, with the count held. A plain value; the
// storehouse keeps a list of them (main thread).
#include <cstdint>
#include <string>

struct plantDataTable {
    int32_t id = 0;
    std::string iconFileName;
    std::string name;
    int32_t count = 0;
    int32_t growth = 0;
    // Carried with the record; the storehouse neither sets nor reads it.
    int32_t reserved = 0;
};

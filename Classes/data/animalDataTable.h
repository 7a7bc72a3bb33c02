#pragma once
// One animal kind in the storehouse: its id, pictures and name from the package table, and the count held.
// A plain value; the storehouse keeps a list of them (main thread).
#include <cstdint>
#include <string>

struct animalDataTable {
    int32_t id = 0;
    std::string iconFileName;
    std::string name;
    int32_t count = 0;
};

#pragma once
// One record of the animation catalogue: the project an animation id plays, its animation names by
// index and its part and cell lists. A value type; each sprite gets its own copy.
#include <string>
#include <vector>

struct anime_data {
    int id = 0;
    // 1 makes an effect sprite; 0 and 2 a plain animated sprite.
    int type = 0;
    // The project's base name: its key in the player's resource manager.
    std::string dataKey;
    std::string ssbpPath;
    std::vector<std::string> animeNames;
    int animeCount = 0;
    // Parallel by part index where filled; which of them a record fills depends on its cell list's form.
    std::vector<std::string> partNames;
    std::vector<std::string> partSsce;
    std::vector<std::string> partCell;
    std::vector<std::vector<std::string>> cellLists;
    std::vector<std::vector<std::string>> ssceLists;
};

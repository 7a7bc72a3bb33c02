#pragma once
// The catalogue of animation projects by animation id, read from the four animation list files at
// start, and the registry of the sprites made from it (one reference held on each until it is given
// back). Also the block animation id lists of the dungeon's map chips. A singleton created on first use
// and never destroyed; main thread only.
#include <string>
#include <vector>

#include "anime/anime_data.h"
#include "engine/base/Variant.h"

class AnimeSprite;

class AnimeManager {
public:
    // Offset of one animation inside a fruit kind's block of animations in the fruit project.
    enum AnimeFruit {
        AnimeFruitHang = 0,  // the fruit hanging on its plant
    };

    // The list files in load order; animation ids follow them.
    static constexpr const char* kListFiles[] = {"csv/ssbpListGlobal.csv", "csv/ssbpList.csv",
                                                 "csv/ssbpListDungeon.csv", "csv/ssbpListMovie.csv"};
    static constexpr const char* kBlockAnimeIdFile = "json/blockAnimeId.json";

    static AnimeManager* getInstance();

    // Builds the catalogue: effect buffer, search path "res", the four list files, the block lists.
    void init();
    // Appends the rows of one animation list file.
    void loadSSBP(const std::string& listPath);
    // Undoes loadSSBP of the list file loaded last: drops its projects no other row uses and its records.
    void destroySSBP(const std::string& listPath);

    // A new registered sprite playing record animeId, without a parent; noPause 1 exempts it from
    // setPause(bool). An id outside the catalogue gives an empty sprite (and a log line).
    AnimeSprite* createAnime(int animeId, int noPause);
    void setPause(bool pause);
    void setPause(int index, bool pause);
    void clearSprite();
    void removeSprite(AnimeSprite* sprite);
    // The block animation ids of block type n; {0} for a type without a list.
    std::vector<int> getAnimeBlockId(int n) const;

    const std::vector<anime_data>& getAnimeDataList() const { return animeDataList; }
    const std::vector<AnimeSprite*>& getSpriteList() const { return spriteList; }
    int getSpriteCount() const { return spriteCount; }
    // How many records registered the project named by a list row's "file"; 0 when none.
    int getSsbpUseCount(const std::string& file) const;
    size_t getAnimeBlockListCount() const { return blockAnimeIdList.size(); }

    // Back to the state before init, releasing every registered sprite (tests).
    void resetForTesting();

private:
    AnimeManager() = default;

    anime_data readRow(const engine::VariantMap& row, int id, int position);
    void readAnimeNames(anime_data& data, int kind, const std::string& file, int position);
    void readCellList(anime_data& data, const std::string& path, int kind, int position);
    void releaseSprites();

    std::vector<anime_data> animeDataList;
    std::vector<AnimeSprite*> spriteList;
    std::vector<std::vector<int>> blockAnimeIdList;
    int spriteCount = 0;
    engine::VariantMap ssbpUseCount;
};

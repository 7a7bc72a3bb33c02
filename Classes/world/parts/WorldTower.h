#pragma once
// A town's tower: stands in the first animation of its list and plays the second once while it is being
// built. Made by PartsManager and owned by the part anchor it stands on; main thread only.
#include <vector>

#include "engine/scene/Node.h"

class AnimeSprite;

class WorldTower : public engine::Node {
public:
    static constexpr int kAnimeId = 4;

    ~WorldTower() override;
    // Element 0 is the standing animation, element 1 the building one; an empty list stands on nothing.
    bool instant(const std::vector<int>& animeList);
    // Plays the building animation once, then stands again; needs two elements (else logged, nothing).
    void actionBuilding();
    AnimeSprite* getSprite() const { return sprite_; }
    const std::vector<int>& getAnimeList() const { return animeList_; }
    std::string getDescription() const override { return "WorldTower"; }

private:
    AnimeSprite* sprite_ = nullptr;
    std::vector<int> animeList_;
};

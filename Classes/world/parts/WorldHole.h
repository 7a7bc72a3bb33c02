#pragma once
// The hole that leads into a town's dungeon: one looping animation of the world's part project. Made by
// PartsManager and owned by the part anchor it stands on; main thread only.
#include "engine/scene/Node.h"

class AnimeSprite;

class WorldHole : public engine::Node {
public:
    static constexpr int kAnimeId = 4;
    static constexpr int kAnime = 8;

    ~WorldHole() override;
    bool instant();
    AnimeSprite* getSprite() const { return sprite_; }
    std::string getDescription() const override { return "WorldHole"; }

private:
    AnimeSprite* sprite_ = nullptr;
};

#pragma once
// The arrow that points the way to a town not yet cleared: one looping animation of the world's part project.
// Made by PartsManager and owned by the part anchor it stands on; main thread only.
#include "engine/scene/Node.h"

class AnimeSprite;

class WorldArrow : public engine::Node {
public:
    static constexpr int kAnimeId = 4;
    static constexpr int kAnime = 1;

    ~WorldArrow() override;
    bool instant();
    AnimeSprite* getSprite() const { return sprite_; }
    std::string getDescription() const override { return "WorldArrow"; }

private:
    AnimeSprite* sprite_ = nullptr;
};

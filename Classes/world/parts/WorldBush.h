#pragma once
// A bush on a planted ground block; its animation shows the block's grade. Made by PartsManager and
// owned by the part anchor it stands on; main thread only.
#include "engine/scene/Node.h"

class AnimeSprite;

class WorldBush : public engine::Node {
public:
    static constexpr int kAnimeId = 4;
    static constexpr int kFirstAnime = 9;

    ~WorldBush() override;
    bool instant();
    // Loops animation n, restarting only when it differs from the one playing.
    void setAnime(int n);
    AnimeSprite* getSprite() const { return sprite_; }
    std::string getDescription() const override { return "WorldBush"; }

private:
    AnimeSprite* sprite_ = nullptr;
};

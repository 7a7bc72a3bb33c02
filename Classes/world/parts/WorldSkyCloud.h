#pragma once
// One cloud layer of the world's sky: a looping animation drawn behind everything but the sky's
// gradient, whose alpha the sky sets. Held by WorldSkyManager; its sprite belongs to the world layer.
// Main thread only.
#include "engine/scene/Node.h"

class AnimeSprite;

class WorldSkyCloud : public engine::Node {
public:
    static constexpr int kAnimeId = 5;
    static constexpr int kZ = -1800;

    bool init(engine::Node* worldLayer, int anime);
    void setAlpha(int alpha);
    int getAlpha() const;
    AnimeSprite* getSprite() const { return sprite_; }

private:
    AnimeSprite* sprite_ = nullptr;
};

#pragma once
// What lies behind a floor's chips: two copies of the floor's background picture that leapfrog each
// other as the camera moves down, a shadow multiplied over the view and held still on the screen, and the
// floor's two animated background objects, the second carrying the goal animation.
// Ownership: a plain singleton created on first use and never destroyed. The sprites belong to the run's
// map layer once parentAdd added them; the manager keeps references until the next init replaces them.
// Main thread only.
#include <array>

#include "engine/base/RefPtr.h"
#include "engine/base/Variant.h"

namespace engine {
class Node;
class TMXObjectGroup;
}  // namespace engine

class AnimeBackGround;
class BackGround;

class BackGroundManager {
public:
    static constexpr int kBackGroundTable = 25;
    static constexpr const char* kShadowFile = "texture/dungeonScene/background/back_shadow.png";
    static constexpr float kTopEdge = 1034.0f;
    static constexpr int kTileZ = -1900;
    static constexpr int kAnimeZ = -1890;
    static constexpr int kShadowZ = -1820;

    static BackGroundManager* getInstance();

    // Builds the pictures of background row backGroundId and the group's objects. A group without its two
    // objects, or a row outside the table, builds what it can (logged): the floor still plays.
    bool init(const engine::TMXObjectGroup* group, int rowCount, int backGroundId);
    void parentAdd(engine::Node* gameLayer, engine::Node* mapLayer);
    // Each run frame: the leapfrog and the shadow.
    void update(engine::Node* gameLayer);
    void playVictoryAnime();
    // Back to the first-use state (tests).
    void resetForTesting();

    engine::VariantList backGroundRows;
    engine::RefPtr<BackGround> upperTile;
    engine::RefPtr<BackGround> lowerTile;
    engine::RefPtr<BackGround> shadow;
    std::array<engine::RefPtr<AnimeBackGround>, 2> animeBackGrounds;
    float layerY = 0.0f;
    float prevLayerY = 0.0f;

private:
    BackGroundManager() = default;
};

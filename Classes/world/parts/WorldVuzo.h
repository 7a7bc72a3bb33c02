#pragma once
// The player's avatar on the world map. It stays at the screen centre while the ground ring slides
// under it, plays standing and walking animations with footsteps, and counts the block boundaries that
// slide through a sensor band beside the centre, which gives the world map its current block. Owned by
// WorldCharaManager; its nodes belong to the world layer given to initialize. Main thread only.
#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"

class AnimeSprite;

class WorldVuzo : public engine::Node {
public:
    static constexpr int kAnimeId = 0;
    static constexpr int kStanding = 1;
    static constexpr int kWalkLeft = 2;
    static constexpr int kWalkRight = 3;
    static constexpr int kBaseZ = -700;
    static constexpr float kBaseY = -340.0f;
    static constexpr int kStartSlot = 3;
    static constexpr int kFootstepA = 77;
    static constexpr int kFootstepB = 78;
    static constexpr float kSensorBand = 200.0f;

    bool initialize(engine::Node* worldLayer);
    // The point is the world position of the block mark (left edge) the avatar may cross; returns the
    // current block.
    int moveToGroundLeft(const engine::Vec2& point, int openBlocks);
    int moveToGroundRight(const engine::Vec2& point, int openBlocks);
    void moveToGroundStop();
    void update(int carryingMode);
    void setAvatorId(int costumeId, int cell);

    engine::Rect getViewRect() const { return viewRect_; }
    engine::Rect getBlockSensorRect() const { return blockSensorRect_; }
    AnimeSprite* getSprite() const { return sprite_; }
    bool isWalking() const { return walking_; }
    bool isFree() const { return free_; }
    int getCurrentAnime() const { return currentAnime_; }
    int getRequestedAnime() const { return requestedAnime_; }
    std::string getDescription() const override { return "WorldVuzo"; }

    // Written by the world map when it moves the ring at once.
    int ringSlot = kStartSlot;
    int block = kStartSlot;

private:
    void setCharacterAnime(int anime, bool flip);
    void placeBlockSensor(float x);

    engine::Size visible_;
    engine::Node* base_ = nullptr;
    AnimeSprite* sprite_ = nullptr;
    engine::Node* blockSensor_ = nullptr;
    engine::Node* viewSensor_ = nullptr;
    engine::Rect blockSensorRect_;
    engine::Rect viewRect_;
    bool flip_ = false;
    bool walking_ = false;
    bool free_ = true;
    int currentAnime_ = 0;
    int requestedAnime_ = 0;
};

#pragma once
// One of the player's animals grazing on the world map. A small state machine driven once per frame:
// it idles, walks one block left or right (always back towards home from more than two blocks away),
// or reacts once when the guardian's rectangle covers it, and draws its next action at random after each
// one ends. Made by PartsManager and owned by the part anchor it stands on. Main thread only; the
// actions end from the sprite's play-end and the walk's move action.
#include "engine/base/Geometry.h"
#include "engine/base/Variant.h"
#include "engine/scene/Node.h"

class AnimeSprite;

class WorldAnimal : public engine::Node {
public:
    static constexpr int kAnimeId = 2;
    static constexpr int kAnimesPerAnimal = 16;
    static constexpr int kIdleOffset = 6;
    static constexpr int kLeftOffset = 8;
    static constexpr int kRightOffset = 9;
    static constexpr int kReactionOffset = 10;
    static constexpr float kWalkDistance = 480.0f;
    enum Action { kIdle = 0, kWalk = 1, kReaction = 2 };

    ~WorldAnimal() override;

    bool initialize(const engine::VariantMap& animalRow, int block, int homeBlock);
    bool instant();
    // Trigger n of the sprite plays the n-th sound of the list (entries of -1 bind nothing).
    bool initSound(const engine::VariantList& sounds, int count);
    void update(float dt, const engine::Rect& guardianRect);

    void wait();
    void action1();
    void leftMove();
    void rightMove();

    int getNextAction() const { return nextAction_; }
    int getStartedAction() const { return startedAction_; }
    int getBlock() const { return block_; }
    int getHomeBlock() const { return homeBlock_; }
    bool hasReacted() const { return reacted_; }
    AnimeSprite* getSprite() const { return sprite_; }
    std::string getDescription() const override { return "WorldAnimal"; }

private:
    void playOnce(int offset, bool clearsReaction);
    void walk(int offset, float dx, int dBlock);
    void actionEnded(bool clearsReaction);
    static int randomBit();

    AnimeSprite* sprite_ = nullptr;
    int nextAction_ = kIdle;
    int startedAction_ = -1;
    int block_ = 0;
    int homeBlock_ = 0;
    int animalId_ = 0;
    int walkDuration_ = 0;
    bool reacted_ = false;
};

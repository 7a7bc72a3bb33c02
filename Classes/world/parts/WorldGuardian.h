#pragma once
// The player's giant on the world map. Left alone it drifts with the scrolling ground and walks back to
// the screen centre; it picks the avatar up onto its neck and carries it (the ground then scrolls slowly
// under it), puts it down again, and leaves and arrives for the big jump between towns. Its footsteps
// shake the world and stomp while it is in the avatar's view. Each accepted request calls its callback
// exactly once, when it ends; a refused one changes nothing and never calls back. Owned by
// WorldGuardianManager; its sprites belong to the world layer given to init. Main thread only; the
// requests end from the sprite's play-end (raised by the animation's frame update) and from move actions.
#include <functional>

#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

class AnimeSprite;

class WorldGuardian : public engine::Node {
public:
    using Callback = std::function<void(engine::Ref*)>;

    static constexpr int kAnimeId = 1;
    static constexpr int kFigureAnimeId = 0;
    static constexpr int kSpriteZ = -800;
    static constexpr int kWalkerZ = -700;
    static constexpr float kOffsetX = -300.0f;
    static constexpr float kOffsetY = -300.0f;
    static constexpr float kWalkerY = -320.0f;
    static constexpr float kReturnDistance = 300.0f;
    static constexpr float kFarDistance = 1200.0f;
    static constexpr float kWalkBackSpeed = 200.0f;
    static constexpr float kFarSpeed = 700.0f;
    static constexpr float kScrollSpeed = 700.0f;
    static constexpr float kPickUpDistance = 160.0f;
    static constexpr const char* kHandPart = "tree_or_animal_1";
    static constexpr const char* kNeckPart = "animal_neck";
    static constexpr const char* kHeadPart = "animal_head";

    // Animation states (= animation index of the guardian project).
    enum State {
        kStandRider = 1,
        kWalkLeft = 2,
        kWalkRight = 3,
        kStop = 4,
        kStart = 5,
        kPickUp = 16,
        kPutDown = 17,
        kStandAlone = 19,
        kLeave = 21,
        kArrive = 22,
    };
    enum Action { kFree = 0, kBusy = 1, kCarrying = 2, kToCentre = 4 };

    // Takes its sprites out of the world with their callbacks and actions, so nothing calls a guardian
    // that is gone.
    ~WorldGuardian() override;
    bool init(engine::Node* worldLayer);
    void update(float dt, const engine::Rect& viewRect);

    void controller_MoveToGroundLeft();
    void controller_MoveToGroundRight();
    void controller_Stop();
    void moveToCenter(const Callback& callback);
    void vuzoCatch(const Callback& callback);
    void vuzoRelease(const Callback& callback);
    void towerMoveStart(const Callback& callback);
    void towerMoveEnd(const Callback& callback);

    void setAvatorId(int guardianAvatarId);
    void setShoulderVuzoAvatorId(int costumeId, int cell);
    void setSubVuzoAvatorId(int costumeId, int cell);

    AnimeSprite* getSprite() const { return sprite_; }
    AnimeSprite* getFigure(int i) const { return figures_[i == 0 ? 0 : 1]; }
    AnimeSprite* getWalker() const { return walker_; }
    engine::Rect getGuardianRect() const { return guardianRect_; }
    bool isWalking() const { return walking_; }
    bool isReturning() const { return returningFromLeft_ || returningFromRight_; }
    bool isRiderAboard() const { return riderAboard_; }
    bool isTowerHidden() const { return towerHidden_; }
    bool isFacingRight() const { return facingRight_; }
    int getActionState() const { return actionState_; }
    int getCarryingFlag() const { return carryingFlag_; }
    int getCurrentState() const { return currentState_; }
    int getRequestedState() const { return requestedState_; }
    float getX() const;
    std::string getDescription() const override { return "WorldGuardian"; }

private:
    engine::Node* body() const;
    void setX(float x);
    void request(int state) { requestedState_ = state; }
    void playState(int state);
    // Runs once at the end of the next finite play of the guardian.
    void onPlayEnd(std::function<void()> then);
    void playFigure(int figure, int loops, int anime, bool flip);
    void playWalker(int anime, bool flip);
    void stomp();
    void leftMoveUpdate();
    void rightMoveUpdate();
    void ChangeDirection();

    engine::Size visible_;
    engine::Node* worldLayer_ = nullptr;
    // Held so the destructor can detach them whether or not the world layer is still there.
    std::vector<engine::RefPtr<engine::Node>> owned_;
    AnimeSprite* sprite_ = nullptr;
    AnimeSprite* figures_[2] = {nullptr, nullptr};
    AnimeSprite* walker_ = nullptr;
    engine::Node* bodySensor_ = nullptr;
    engine::Rect guardianRect_;
    Callback catchCallback_, releaseCallback_, towerStartCallback_, towerEndCallback_, centreCallback_;
    int currentState_ = 0;
    int requestedState_ = 0;
    int lastFigureAnime_ = 0;
    int walkerAnime_ = 0;
    bool facingRight_ = false;
    bool walking_ = false;
    bool returningFromRight_ = false;
    bool returningFromLeft_ = false;
    bool riderAboard_ = false;
    bool towerHidden_ = false;
    bool stompInView_ = false;
    int actionState_ = kFree;
    float scrollSpeed_ = 0.0f;
    float frameTime_ = 0.0f;
    float walkSpeed_ = 0.0f;
    int carryingFlag_ = 0;
};

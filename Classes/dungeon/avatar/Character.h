#pragma once
// The player's avatar in the dungeon: a sprite with a Box2D body, a pickaxe and the action sequences
// that walk it along a route, dig, recover, pick items up, cast, celebrate and time its buffs. It keeps
// the avatar's state words and flags, which the character manager and the floor's rules read and
// write; it decides nothing about the map: the manager tells it what to do and hands it the callbacks
// that run when its actions end. Only the animated avatar (AnimeCharacter) is created in a run.
// Ownership: the avatar belongs to the layer it is added to and is retained by the character manager;
// it retains its pickaxe. The body lives in the run's world and goes with it. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "dungeon/avatar/Weapon.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Variant.h"
#include "engine/scene/Sprite.h"

class b2Body;
class b2World;

namespace engine {
class ActionInterval;
class FiniteTimeAction;
}  // namespace engine

class Character : public engine::Sprite {
public:
    // Points per metre of the run's world.
    static constexpr float kPtmRatio = 32.0f;
    // The contact listener recognises the avatar's node by this tag.
    static constexpr int kAvatarTag = 2;
    // Buff timers are tagged with their magic type; the walk has its own tag so a cancel stops it alone.
    enum BuffTag {
        PowerUpTag = 1,
        LightTag = 2,
        BarrierTag = 4,
        LifeGuardTag = 5,
        BindTag = 7,
        GoldUpTag = 8
    };
    static constexpr int kWalkTag = 100;
    static constexpr int kDigTag = 101;
    static constexpr float kSwingSeconds = 0.07f;
    static constexpr float kRecoverSeconds = 0.1f;
    // Step-time factors by the run's avatar speed (0 to 3).
    static constexpr float kSpeedFactors[] = {1.0f, 0.75f, 0.5f, 0.3f};

    using Callback = std::function<void()>;

    static Character* create(const std::string& frameName);
    std::string getDescription() const override { return "Character"; }

    // Per-run reset: state words, a new pickaxe, a new body in `world` (none when null).
    virtual void initialize(b2World* world);
    virtual void initializeWorldParam();
    void setStartWeapon(int life);
    // Body and sprite follow each other: the body the sprite while walking, else the sprite the body.
    virtual void update();

    // --- The walk -----------------------------------------------------------------------------------
    void move(const std::string& route, const std::vector<int>& groundInfo,
              const std::vector<int>& conditionInfo, const engine::VariantList& animationRows,
              const engine::VariantList& actionRows, const engine::VariantList& speedRows,
              const std::string& side);
    static int getMoveState(int n, int length);
    static int getAnimationType(const engine::VariantList& animationRows, int kind, int moveState);
    static int getActionType(const engine::VariantList& actionRows, int kind, int moveState);
    static int getMoveX(const engine::VariantList& speedRows, int anim);
    static int getMoveY(const engine::VariantList& speedRows, int anim);
    static float getMoveSpeed(const engine::VariantList& speedRows, int anim, int speedType);
    // The timed movement of an action type; an unknown type stands still for the duration.
    static engine::ActionInterval* getMoveAction(int actionType, float duration, int x, int y);
    void getPathMoveAction(std::vector<engine::FiniteTimeAction*>& steps,
                           const engine::VariantList& animationRows, const engine::VariantList& actionRows,
                           const engine::VariantList& speedRows, int kind, int speedType, int moveState,
                           int facing, char digit);
    void setAnimationType(int anim, int facing, char digit, int speedType);

    // --- The dig cycle ------------------------------------------------------------------------------
    virtual void attack();
    void recover();
    void stay(const std::string& side);
    void cancel();
    void itemGet();
    void coordinateUpdate(float x, float y);
    void landing();
    virtual void attackEnd(bool hit);
    virtual void callContinue();

    // --- Long press and magic -----------------------------------------------------------------------
    void charge();
    void specialAttack();
    void magic(float duration);

    // --- Buffs (tag, seconds, value) ----------------------------------------------------------------
    virtual void powerUp(int tag, float duration, float value);
    virtual void light(int tag, float duration, float value);
    virtual void barrier(int tag, float duration, float value);
    virtual void lifeGuard(int tag, float duration, float value);
    virtual void goldUp(int tag, float duration, float value);
    void bind(int tag, float duration, float value);

    virtual void damage();
    virtual void heel(int amount, float seconds);

    // --- Closing sequence ---------------------------------------------------------------------------
    void lastRun(float x, float y, int direction);
    void victory();

    Weapon* getWeapon() const { return weapon.get(); }
    b2Body* getBody() const { return body; }

    // --- State, read and written by the manager and the floor's rules --------------------------------
    int gender = 0;
    int avatarId = 0;
    int bodyWidth = 32;
    int bodyHeight = 50;
    int column = -1;
    int row = -1;
    // The avatar's cell index; -1 before it stands on the floor.
    int cellIndex = -1;
    int animState = 0;
    // Closing sequence 0 to 7 after the goal block.
    int actionState = 0;
    bool isCoolDown = false;
    bool isVictoryPending = false;
    // 1 right, 3 left.
    int facing = 1;
    // From the avatar's cell to the dig target: 0 up, 1 right, 2 down, 3 left, -1 the same cell.
    int digDirection = 1;
    // Route digit of the step being walked.
    char stepDirection = '0';
    bool isMoving = false;
    bool isDigPending = false;
    bool isRecovering = false;
    bool isCharging = false;
    bool isSpecialAttacking = false;
    bool isInAir = true;
    bool isItemPending = false;
    int lastFountainCell = -1;
    float healTimer = 0.0f;
    bool isHealing = false;
    int speedType = 0;
    int feverType = 0;
    float feverTime = 0.0f;
    int lastDamage = 0;
    bool isFever = false;
    bool isDamaged = false;
    bool isDead = false;
    bool isCasting = false;
    int power = 1;
    // Half-width of the square a light buff clears; 0 without the buff.
    int lightRange = 0;
    // Multiplies the gold of broken blocks.
    float goldRate = 1.0f;
    bool isPoweredUp = false;
    bool isLit = false;
    bool hasBarrier = false;
    bool isBound = false;
    bool isGoldUp = false;

    Callback moveFinishCallback;
    Callback attackFinishCallback;
    Callback itemGetCallback;
    Callback stepCallback;
    Callback specialAttackFinishCallback;
    Callback recoverFinishCallback;
    Callback magicFinishCallback;
    Callback victoryFinishCallback;

protected:
    Character() = default;
    static void run(const Callback& callback) {
        if (callback) callback();
    }
    // Runs a tagged timer: after `duration` the buff's end.
    void startBuff(int tag, bool wasOn, float duration, std::function<void()> end);
    // The move end: the move-finish callback, then the swing or the pick-up that waits for it.
    void arrive();
    void swingEnd();

    b2Body* body = nullptr;
    engine::RefPtr<Weapon> weapon;
};

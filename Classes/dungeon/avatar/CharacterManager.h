#pragma once
// The avatar's brain: turns a tap the map maker has resolved into a walk along a grid route followed by
// a dig or a pick-up, supplies the callbacks the avatar runs when its actions end, runs the avatar's
// per-frame rules (its cell, fountains and mines, idle and falling poses, the closing run after the goal
// block), listens to the run's Box2D world for the avatar's contacts, applies damage to the pickaxe and
// answers appearance look-ups. It also classifies route steps by the ground and the chips beside them.
// Ownership: a plain singleton created on first use and never destroyed; it retains the one avatar for
// the life of the program; the world is the run's and not owned. Main thread only (the world calls the
// contact hooks during its step on the same thread).
#include <box2d/box2d.h>

#include <string>
#include <vector>

#include "dungeon/avatar/AnimeCharacter.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Variant.h"

namespace engine {
class Node;
class TMXObjectGroup;
}  // namespace engine

class CharacterManager : public b2ContactListener {
public:
    // Master tables copied by the manager.
    static constexpr int kAvatarTable = 13;
    static constexpr int kMoveSpeedTable = 26;
    static constexpr int kAnimationTypeTable = 27;
    static constexpr int kActionTypeTable = 28;
    static constexpr int kAvatarZ = -1600;
    // The chip that hurts by falling onto the avatar.
    static constexpr int kFallMonsterId = 62;
    // A cell is this many points square.
    static constexpr int kCell = 106;

    static CharacterManager* getInstance();

    // --- Set-up -------------------------------------------------------------------------------------
    // Once at login: the avatar's sprite frames, the avatar table and the avatar.
    int init();
    // Once per run: this manager listens to `world`; the avatar is reset with a new body in it.
    int gameInit(b2World* world);
    void getPositionData(int columnCount, int rowCount, const engine::TMXObjectGroup* group);
    void initStartPosition();
    void initStartPickel(int life);
    void parentAdd(engine::Node* layer);

    // --- Taps and actions ---------------------------------------------------------------------------
    // Acts on the tap the map maker resolved; false when nothing was done.
    bool characterAction();
    void longTapAction();
    void longTapBeganAction();
    void setNextActionType(int tileType);

    // --- Per frame ----------------------------------------------------------------------------------
    void update(float dt);
    void updateCharacterCoordinate();
    void updateCharacterHeel(float dt);
    void updateCharacterPhysicsBody();
    void updateCoolDownAction();
    // Counts the fever down (not part of the frame: a fever lasts the run).
    void updateCharacterFever(float dt);

    bool checkCharacterDie() const;
    bool checkCharacterDamage() const;
    bool getCoolDown() const;
    // Damage to the pickaxe; it kills when it empties the pickaxe outside the closing phase.
    void setDamage(int amount);
    // The fever of the chip in that cell starts on the avatar.
    void getFeverTime(int cell);
    void characterMagic(float duration);
    void magicDoping(int type, int param, float duration, float value);
    // A continue: alive again with `life`, held to the pickaxe's maximum.
    void procReborn(int life);
    int showFirstAction(int itemId);

    // --- Route step classification ------------------------------------------------------------------
    void setGroundInfo(const std::string& route, std::vector<int>& groundInfo);
    void setConditionInfo(const std::string& route, std::vector<int>& conditionInfo);
    int checkOnGround(int x, int y) const;
    int checkCliff(int x, int y) const;
    int getAroundCondition(int x, int y) const;
    void updateTopGroundInfo(char digit, int count, std::vector<int>& groundInfo) const;
    void updateAttackGroundInfo(int length, std::vector<int>& groundInfo) const;
    // From a cell to the tap's target chip: 0 up, 1 right, 2 down, 3 left, -1 the same cell.
    int getTargetDirection(int column, int row) const;
    bool checkIsMoveNextPath(int cellIndex, char digit) const;
    bool checkIsMoveNextPath(const engine::Rect& rect) const;

    // --- Appearance look-ups (a row or element the table lacks answers 0 or empty) ------------------
    int getAvatarId() const;
    int getAvatarSexFlag(int row) const;
    int getAvatarCellNo(int row, int element) const;
    std::string getIconName(int row) const;
    std::string getAvatarName() const;
    std::string getProgressIconName() const;
    std::vector<std::string> getAvatarTextureList() const;

    // --- Contacts -----------------------------------------------------------------------------------
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;

    // Back to the first-use state with a fresh avatar (tests).
    void resetForTesting();

    // --- State --------------------------------------------------------------------------------------
    b2World* world = nullptr;
    // The avatar; retained by the manager.
    AnimeCharacter* avatar = nullptr;
    // Written by the map maker's tap resolution; -1 for none.
    int touchedCellId = -1;
    int targetChipId = -1;
    int touchedDynamicChipId = -1;
    int moveCellId = -1;
    int startX = 0, startY = 0, endX = 0, endY = 0;
    int startTileX = 0, startTileY = 0, endTileX = 0, endTileY = 0;
    engine::VariantList moveSpeedTable;
    engine::VariantList animationTypeTable;
    engine::VariantList actionTypeTable;
    engine::VariantList avatarTable;

private:
    CharacterManager();
    // The avatar's callbacks, installed every frame.
    void installCallbacks();
    void onMoveFinish();
    void onStep();
    void onAttackFinish();
    void onItemGet();
    void onSpecialAttackFinish();
    void onRecoverFinish();
    void onMagicFinish();
    void onVictoryFinish();
    // Element `element` of list column `column` of avatar row `row`; Null when missing.
    const engine::Variant& avatarElement(int row, const char* column, int element) const;
    // Whether the avatar is in the contact; then the other body's node and whether the normal from it to
    // the avatar points straight up (+1: the avatar rests on it), straight down (-1) or neither (0).
    bool avatarContact(b2Contact* contact, int& side, engine::Node*& other) const;

    engine::RefPtr<AnimeCharacter> avatarHold;
};

#pragma once
// The content of one floor cell: a sprite cut from the floor's tileset, the chip record its tile's
// properties carry ("id", "tileType", "life", ...), an optional Box2D body, and the hit, attribute,
// crack, border-piece and conversion mechanics. Digging and effects change a chip in place; the cell
// keeps the same node for the whole run. The animated map chip derives from it.
// Owned by the game layer once the map maker attaches it (the map maker's grid holds it too); its body
// belongs to the run's physics world, with the chip as the body's user data. Main thread only.
#include <array>
#include <functional>
#include <string>

#include "engine/base/Variant.h"
#include "engine/scene/Sprite.h"

class b2Body;
class b2World;

class MapChip : public engine::Sprite {
public:
    // Points per metre of the physics world.
    static constexpr float kPtmRatio = 32.0f;
    // Chip kinds the generic code tells apart.
    enum TileType { TileRoad = 0, TileItem = 1, TileBlock = 2, TileMonster = 3 };
    enum Side { SideTop = 0, SideRight = 1, SideBottom = 2, SideLeft = 3 };
    static constexpr const char* kRoadFrame = "chip_00_path";

    static MapChip* createWithTexture(engine::Texture2D* texture, const engine::Rect& rect, bool rotated);
    ~MapChip() override;
    std::string getDescription() const override { return "MapChip"; }

    // --- Virtual operations ------------------------------------------------------------------------
    // Reads the chip record, resets every state field and makes the body in `world` (none when null).
    virtual void initialize(engine::VariantMap record, int cellIndex, int column, int row, b2World* world);
    // Lands the pending hit; true when the chip breaks.
    virtual bool destroy();
    virtual void transform();
    virtual void returnTransform();
    virtual void hide(int level);
    // The fountain dries up myTime seconds later and becomes a road cell.
    virtual void dry(b2World* world);
    virtual void blow();
    virtual void explosion();
    virtual void call();
    virtual void fall();
    virtual void bind();
    // Re-initializes the chip in place as the monster of `record`.
    virtual void changeMonster(engine::VariantMap record, b2World* world);
    // Each frame: a falling chip follows its body.
    using engine::Sprite::update;
    virtual void update();
    virtual void setAttribute(int attribute);
    virtual void setActive(bool active);
    virtual void initAttribute();
    // A timed attribute: back to none after `duration` seconds.
    virtual void setAttribute(int attribute, float duration, float animationDelay);

    // --- Hits ----------------------------------------------------------------------------------------
    // Schedules a hit of `damage` order x step seconds from now.
    bool doom(float step, int order, int damage, int hitFeverType, int nextAttribute);
    void vanish();
    void mine();

    // --- Body ------------------------------------------------------------------------------------------
    b2Body* getPhysicsBody() const { return body; }
    void destroyPhysicsBody(b2World* world);

    // --- Conversions -----------------------------------------------------------------------------------
    void rareChange(int rarity, const std::string& fileName);
    // False (and nothing changes) for kind 0.
    bool changeItem(int kind, engine::VariantMap record, b2World* world);
    // An invisible, passable, indestructible road cell; id, secretType, isDynamic and position stay.
    void rebirth(b2World* world);

    // --- Border pieces and crack ----------------------------------------------------------------------
    void initFin();
    void createFin(int side, int cellIndex, float x, float y, const std::string& frameName);
    void destroyWing(int cellIndex);
    static int finTag(int cellIndex, int side) { return (cellIndex + 25) * 4 + side; }
    void initCrack();
    void updateCrack(const std::string& frameName);
    void destroyCrack();

    // --- Touch -----------------------------------------------------------------------------------------
    // A touch ending on the chip: sets isTouched, and isTargeted on a block. No listener is installed
    // for it; floor taps go through the map maker.
    void touchEvent();

    // --- Fields (read and written by the map maker's rules) --------------------------------------------
    b2Body* body = nullptr;
    int id = 0;
    int tileType = 0;
    std::string fileName;
    int manaValue = 0;
    int manaType = 0;
    int goldValue = 0;
    int goldType = 0;
    int monsterTileId = 0;
    int monsterType = 0;
    int secretType = 0;
    int rarity = 0;
    bool isTouched = false;
    bool isTargeted = false;
    int cellIndex = 0;
    float originX = 0.0f;
    float originY = 0.0f;
    int column = 0;
    int row = 0;
    int life = 0;
    float sendTime = 0.0f;
    float myTime = 0.0f;
    float doomTimer = 0.0f;
    int tranceId = 0;
    int hitFeverType = 0;
    int doomOrder = 0;
    int attackDirection = 0;
    bool isDoomed = false;
    bool isAttack = false;
    bool isVanishing = false;
    int attribute = 0;
    int nextAttribute = 0;
    int condition = 0;
    int anti = 0;
    int state = 0;
    int feverType = 0;
    int damage = 0;
    int power = 0;
    int totalDamage = 0;
    float transformTime = 0.0f;
    bool isTransforming = false;
    bool isAttributeTimed = false;
    bool isPass = false;
    bool isDestroy = false;
    bool isMagicDestroy = false;
    bool physicsBody = false;
    bool isDynamic = false;
    bool isArmed = false;
    bool isDrying = false;
    bool inTouchRange = true;
    bool active = false;
    std::array<engine::Sprite*, 4> fins{};
    std::array<bool, 4> finShown{};
    engine::Sprite* crackSprite = nullptr;
    std::function<void()> blowFinishCallback;
    // The physics world the chip's body lives in (null: none).
    b2World* bodyWorld = nullptr;

protected:
    MapChip() = default;
    // Creates the body of the record's flags in `world`.
    void initPhysicsBody(b2World* world);
    // Shows the cached frame name + ".png" (texture and rectangle); an unknown frame keeps the picture.
    void showFrame(const std::string& name);

private:
    bool finInitialised = false;
};

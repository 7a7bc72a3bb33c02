#pragma once
// The model of everything that stands on the world map's ground: the towns' towers, holes, signboards
// and arrows, the bushes, the placed plants with their fruit and the grazing animals. It knows the towns
// and blocks of the tower table, which blocks are open, where each plant and animal stands and how green
// each stretch is; each frame it makes the sprites of the parts that came into view around the current
// block, on the ground ring's part anchors, and removes those that left it. Rows from the server that
// name no open town, block, position, plant or animal are skipped with a log line. One instance for the
// program (getInstance), never destroyed; each world map scene init()s it and destroy()s it. It holds no
// reference on the sprites it makes: the ground ring's anchors own them. Main thread only.
#include <array>
#include <bitset>
#include <functional>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Variant.h"
#include "world/parts/partsParam.h"

namespace engine {
class Node;
class Ref;
}  // namespace engine
class AnimeGround;

class PartsManager {
public:
    static constexpr int GROUND_BLOCK = 7;
    static constexpr int kAnchorGroups = 7;
    static constexpr int kAnchors = 16;
    static constexpr int kCentreBlock = 3;
    static constexpr int kViewBlocks = 3;
    static constexpr int kPlantPositions = 7;
    static constexpr int kAnimalSlots = 3;
    static constexpr int kAnimalsPerPass = 7;
    static constexpr int kAnimalPasses = 3;
    static constexpr int kHoleAnchor = 7;
    static constexpr int kSignBoardAnchor = 8;
    static constexpr int kArrowAnchor = 9;
    static constexpr int kBushAnchor = 10;
    static constexpr int kTowerAnchor = 11;
    static constexpr int kFirstAnimalAnchor = 13;
    static constexpr int kBushGrades = 5;
    static constexpr int kMaxClearedFloors = 10;
    static constexpr float kTapWidth = 400.0f;
    static constexpr float kTapHeight = 500.0f;
    static constexpr int kPlantTable = 17;
    static constexpr int kAnimalTable = 12;
    static constexpr int kBushTable = 36;
    static constexpr const char* kTowerTablePath = "json/towerTable.json";
    static constexpr const char* kFruitPositionPath = "csv/fluitNullposTable.csv";
    static constexpr const char* kFruitAnimePath = "res/csv/ssbpAnime/worldMap/animeWorldFruit.csv";

    using TapCallback = std::function<void(engine::Ref*)>;

    static PartsManager* getInstance();
    static int numberDivision(int a, int b);

    // --- Building (once per world build) ------------------------------------------------------------
    bool init(AnimeGround* ground);
    void destroy();
    // Opens the first n towns (never more than the tower table holds).
    bool stageOpen(int n);
    void putoutPlantsFromPlayerManager(const engine::VariantList& rows);
    void putoutAnimalsFromPlayerManager(const engine::VariantList& rows);
    // Places one plant; false (logged) for a town, block, position or plant outside the model.
    bool createPlant(int town, int blockInTown, int position, int zero, int plantId, int growth, int next,
                     const engine::VariantList& fruits);
    void createBush(int town, int worldBlock);
    bool insertBushData(int town, int bushNo, int worldBlock);
    // Places one animal in an open town that is not full; false when nothing was placed.
    bool createAnimal(int town, int animalId, int unit, int spare);
    bool createAnimal(int town, int centreBlock, int unit, int animalId, int spare);

    // --- Look-ups ---------------------------------------------------------------------------------
    // The town whose centre block is within 3 blocks of `block` (plain numbers), or 0.
    int isAdmissionTown(int block) const;
    // Centre block of town n; 0 (logged) for a town the table does not hold.
    int getTowerBlockNo(int n) const;
    int getBushRate(int block) const;
    int getTownCount() const;
    bool isTownCleared(int town) const;

    // --- Per frame and the tower-building show -------------------------------------------------------
    void update(float dt, int currentBlock, const engine::Rect& guardianRect);
    void setIsTowerVisible(int block, bool visible);
    void setTowerAnime(int block, int ignored);
    void setIsSignBoardVisible(int block, bool visible);
    void setSignBoardAnime(int block, int kind);

    // --- State read by the scene and the tests ---------------------------------------------------------
    const std::vector<plantPartsParam>& getPlants(int town) const;
    const std::vector<userPlantParam>& getUserPlants(int town) const;
    const std::vector<animalPartsParam>& getAnimals(int town) const;
    const std::vector<bushPartsParam>& getBushes(int town) const;
    const std::vector<int>& getBlockPlantCount() const { return blockPlantCount_; }
    int getTownAnimalCount(int town) const;
    int getTownAnimalPass(int town) const;
    // The part of this model standing on anchor k of group g now; nullptr when none.
    engine::Node* getPartSprite(int group, int anchor) const;
    AnimeGround* getGround() const { return ground_.get(); }
    const std::vector<int>& getFruitAnimeStarts() const { return fruitAnimeStarts_; }

    int _worldBlock = 0;
    TapCallback towerTapCallback;
    bool isTowerBuilding = false;
    int buildingTowerNo = 0;

private:
    struct BlockFlags {
        std::array<bool, kAnimalSlots> animalSlot{};
        std::bitset<kPlantPositions> plant;
        std::bitset<kAnchors> animal;
        bool tower = false;
        bool hole = false;
        bool signBoard = false;
        bool arrow = false;
        bool bush = false;
    };

    PartsManager() = default;
    bool isTown(int town) const { return town >= 1 && town < static_cast<int>(towerTable_.size()); }
    bool isOpenTown(int town) const { return isTown(town) && GROUND_BLOCK * town <= _worldBlock; }
    BlockFlags* flagsOf(int block);
    engine::Node* anchorOf(int block, int anchor) const;
    engine::Node*& refOf(int block, int anchor);
    bool ringNear(int block, int current) const;
    static bool near(int block, int current);
    std::vector<int> towerAnimes(int town) const;
    // Adds a part to its anchor (tag = block) and records it.
    void attach(engine::Node* part, int block, int anchor);
    void release(int block, int anchor);
    void addTapTarget(int town, int block, int anchor);

    void updatePartsPlant(int town, int current);
    void createPartsPlant(int block, int position, int plantId, const engine::VariantList& fruits,
                          const userPlantParam& param);
    void releasePartsPlant(int block, int position);
    void updatePartsAnimal(int town, float dt, int current, int centre, const engine::Rect& guardianRect);
    void createPartsAnimal(int block, int anchor, int animalId, int centre);
    void releasePartsAnimal(int block, int anchor);
    void updatePartsTower(int town, int current, int centre);
    void createPartsTower(int town, int centre);
    void releasePartsTower(int centre);
    void changeTowerVisible(int town, int centre);
    void updatePartsHole(int current, int centre);
    void updatePartsSignBoard(int town, int current, int centre);
    void changeSignBoardVisible(int town, int centre);
    void updatePartsArrow(int town, int current, int centre);
    void changeArrowVisible(int town, int centre);
    void updatePartsBush(int town, int current);
    void createPartsBush(int block, int anime);
    void bushChangeAnimation(int block, int anime);

    engine::RefPtr<AnimeGround> ground_;
    engine::VariantList towerTable_;
    engine::VariantList plantMaster_;
    engine::VariantList animalMaster_;
    engine::VariantList bushMaster_;
    engine::VariantList fruitPositions_;
    std::vector<int> fruitAnimeStarts_;
    // Bush animation of each grade (master_bush "anim_no").
    std::array<int, kBushGrades + 1> bushAnimes_{};
    std::vector<std::vector<plantPartsParam>> plants_;
    std::vector<std::vector<userPlantParam>> userPlants_;
    std::vector<std::vector<animalPartsParam>> animals_;
    std::vector<std::vector<bushPartsParam>> bushes_;
    std::vector<std::vector<int>> bushRates_;
    std::vector<int> townAnimalCount_;
    std::vector<int> townAnimalPass_;
    std::vector<int> blockPlantCount_;
    std::vector<BlockFlags> blocks_;
    std::array<std::array<engine::Node*, kAnchors>, kAnchorGroups> refs_{};
};

#pragma once
// One planted flower or tree on the world map. From the moment it enters the scene it runs its growth
// schedule by itself from the growth stage and the seconds left that the server last reported: first
// picture, half-grown picture, (trees) complete picture, then its fruit hang on it and it is ripe. Made by
// PartsManager and owned by the part anchor it stands on, which removes it with its fruit when its block
// leaves the view. Main thread only; the schedule runs as actions on the plant sprite.
#include <vector>

#include "anime/AnimeManager.h"
#include "engine/base/Variant.h"
#include "engine/scene/Node.h"
#include "world/parts/partsParam.h"

class AnimeSprite;

class WorldPlant : public engine::Node {
public:
    static constexpr int kPlantAnimeId = 8;
    static constexpr int kFruitAnimeId = 9;
    static constexpr int kFruitZ = 20;
    enum Kind { kFlower = 0, kTree = 1, kFlower2 = 2 };

    // One fruit the plant bears: its fruit kind, counted from 1.
    struct fruitTable {
        int id = 0;
    };

    ~WorldPlant() override;

    bool initialize(const engine::VariantMap& plantRow, const userPlantParam& param,
                    const engine::VariantList& fruitPositionRows, const std::vector<int>& fruitAnimeStarts,
                    const engine::VariantList& fruitIds);
    // One slot per id in order; no ids: the plant's fruit count of kind 1.
    void setFruitsFromIds(const engine::VariantList& fruitIds);
    bool instant();
    // 0 and 2 grow a flower, 1 a tree; any other kind keeps the first picture and never ripens.
    void evolution(int kind);
    // The animation of the fruit in a slot at that offset; -1 for a slot or fruit kind without one.
    int setFruitAnime(int slot, AnimeManager::AnimeFruit offset) const;
    static int getFruitAnime(int kind, const std::vector<int>& starts, AnimeManager::AnimeFruit offset);
    void destroyFruitTable() {}

    bool isRipe() const { return ripe_; }
    AnimeSprite* getPlantSprite() const { return sprite_; }
    const std::vector<AnimeSprite*>& getFruitSprites() const { return fruitSprites_; }
    const std::vector<fruitTable>& getFruitSlots() const { return fruits_; }
    std::string getDescription() const override { return "WorldPlant"; }

private:
    void flowerEvolution();
    void treeEvolution();
    void showPicture(int anime, bool fromStart);
    void instantFruitEvolution();
    // Where fruit slot i hangs; false when the position table has no such row or keys.
    bool fruitPosition(int slot, engine::Vec2& position) const;

    AnimeSprite* sprite_ = nullptr;
    int growth_ = 0;
    float next_ = 0.0f;
    std::vector<fruitTable> fruits_;
    engine::VariantList fruitPositions_;
    std::vector<int> fruitAnimeStarts_;
    int rowId_ = 0;
    int halfPicture_ = 0;
    int completePicture_ = 0;
    int fruitCount_ = 0;
    float growthTime_ = 0.0f;
    float ripeningTime_ = 0.0f;
    bool ripe_ = false;
    std::vector<AnimeSprite*> fruitSprites_;
};

/*
 * Builds and moves the scenery behind a floor's chips. init makes the sprites and chooses the goal
 * animation, parentAdd puts them into the map layer and notes the game layer's height, and update
 * then works each frame from that height. The three belong in that order, since update measures
 * the shadow's shift from prevLayerY, which init leaves as it was. The sprite references may be
 * empty, so the later steps check for null.
 */
#include "dungeon/run/BackGroundManager.h"

#include "data/MasterDataManager.h"
#include "data/PlayerManager.h"
#include "data/StageManager.h"
#include "dungeon/run/AnimeBackGround.h"
#include "engine/base/Log.h"
#include "engine/scene/BlendFunc.h"
#include "engine/tilemap/TMXObjectGroup.h"

namespace {

// The result is the colour below times the picture's colour: 0.5 drawn over 0.8 gives 0.4, and
// white changes nothing.
constexpr engine::BlendFunc kMultiply{engine::BlendFactor::ZERO, engine::BlendFactor::SRC_COLOR};
constexpr int kMapPixelsPerRow = 128;
constexpr float kRowHeight = 106.0f;
constexpr float kObjectBase = 1140.0f;

void addWithZ(engine::Node* layer, engine::Node* node, int z) {
    if (!node) return;
    layer->addChild(node, z);
    node->setGlobalZOrder(static_cast<float>(z));
}

}  // namespace

BackGroundManager* BackGroundManager::getInstance() {
    static BackGroundManager* instance = new BackGroundManager();
    return instance;
}

bool BackGroundManager::init(const engine::TMXObjectGroup* group, int rowCount, int backGroundId) {
    engine::log("-- BackGroundManager init --");
    backGroundRows = MasterDataManager::getInstance()->getMasterTable(kBackGroundTable);
    std::string file;
    if (backGroundId >= 0 && backGroundId < static_cast<int>(backGroundRows.size()))
        file = engine::valueOf(backGroundRows[static_cast<size_t>(backGroundId)].asVariantMap(), "file_name")
                   .asString();
    else
        engine::log("-- BackGroundManager: background %d is not in the table --", backGroundId);
    const std::string path = std::string(BackGround::kFolder) + file;
    upperTile = BackGround::create(path);
    upperTile->setAnchorPoint(engine::Vec2(0, 1));
    upperTile->setPosition(engine::Vec2(0, kTopEdge));
    lowerTile = BackGround::create(path);
    lowerTile->setAnchorPoint(engine::Vec2(0, 1));
    // Hung by its top edge right under the upper tile: with a picture 1400 high it starts at 1034
    // - 1400 = -366.
    lowerTile->setPosition(engine::Vec2(0, kTopEdge - upperTile->getContentSize().height));
    shadow = BackGround::create(kShadowFile);
    shadow->setAnchorPoint(engine::Vec2(0, 1));
    shadow->setPosition(engine::Vec2(0, kTopEdge));
    shadow->setBlendFunc(kMultiply);

    for (auto& object : animeBackGrounds) object = nullptr;
    size_t i = 0;
    if (group) {
        for (const engine::Variant& object : group->getObjects()) {
            if (i >= animeBackGrounds.size()) {
                engine::log("-- BackGroundManager: more than two background objects, the rest left out --");
                break;
            }
            // An entry that is not a map is passed over without using up a slot, so slot 1 is the
            // second usable object.
            if (object.getType() != engine::Variant::Type::MAP) continue;
            const engine::VariantMap& map = object.asVariantMap();
            AnimeBackGround* sprite = AnimeBackGround::create(std::string(BackGround::kFolder) +
                                                              engine::valueOf(map, "fileName").asString());
            if (i == 1) sprite->initialize();
            sprite->setAnchorPoint(engine::Vec2(0, 1));
            // Whole rows only: y 300 gives row 2, and with rowCount 10 the top edge lands at 212 -
            // 1060 + 1140 = 292.
            const int row = engine::valueOf(map, "y").asInt() / kMapPixelsPerRow;
            sprite->setPosition(engine::Vec2(0, static_cast<float>(row) * kRowHeight -
                                                    static_cast<float>(rowCount) * kRowHeight + kObjectBase));
            if (i == 0) sprite->setBlendFunc(kMultiply);
            animeBackGrounds[i++] = sprite;
        }
    }
    if (i < animeBackGrounds.size())
        engine::log("-- BackGroundManager: %d background objects, two expected --", static_cast<int>(i));

    if (animeBackGrounds[1]) {
        StageManager* stages = StageManager::getInstance();
        const int stage = stages->selectStage;
        const int floor = stages->selectFloor;
        int cleared = 0;
        // Without a player, or with a stage outside the list, cleared stays 0. A count of 3 makes
        // floors 0 to 2 cleared and floor 3 not.
        if (Player* player = PlayerManager::getInstance()->player;
            player && stage >= 0 && stage < static_cast<int>(player->clearedFloorCounts.size()))
            cleared = player->clearedFloorCounts[static_cast<size_t>(stage)];
        animeBackGrounds[1]->setParam(floor < cleared, floor + 1 == stages->getSelectFloorNum(), stage, floor,
                                      0);
    }
    return true;
}

void BackGroundManager::parentAdd(engine::Node* gameLayer, engine::Node* mapLayer) {
    addWithZ(mapLayer, upperTile.get(), kTileZ);
    addWithZ(mapLayer, animeBackGrounds[0].get(), kAnimeZ);
    addWithZ(mapLayer, lowerTile.get(), kTileZ);
    addWithZ(mapLayer, animeBackGrounds[1].get(), kAnimeZ);
    addWithZ(mapLayer, shadow.get(), kShadowZ);
    prevLayerY = gameLayer->getPositionY();
}

void BackGroundManager::update(engine::Node* gameLayer) {
    if (!upperTile || !lowerTile) return;
    const engine::Vec2 lower = gameLayer->convertToWorldSpace(lowerTile->getPosition());
    if (lower.y >= kTopEdge) {
        // One swap a call. With height 1400, once the layer has risen 1400 from 0 the lower tile's
        // top is back at 1034; the other tile then moves from 1034 to -366 - 1400 = -1766 and
        // takes over the lower role.
        upperTile->setPositionY(lowerTile->getPositionY() - upperTile->getContentSize().height);
        std::swap(upperTile, lowerTile);
    }
    layerY = gameLayer->getPositionY();
    // Only a rise is made up for, by lowering the shadow as much. prevLayerY keeps the highest
    // point, so a layer that drops and comes back does not shift the shadow twice.
    if (layerY > prevLayerY) {
        if (shadow) shadow->setPositionY(shadow->getPositionY() - (layerY - prevLayerY));
        prevLayerY = layerY;
    }
}

void BackGroundManager::playVictoryAnime() {
    if (animeBackGrounds[1]) animeBackGrounds[1]->victory();
}

void BackGroundManager::resetForTesting() {
    backGroundRows.clear();
    upperTile = lowerTile = shadow = nullptr;
    for (auto& object : animeBackGrounds) object = nullptr;
    layerY = prevLayerY = 0.0f;
}

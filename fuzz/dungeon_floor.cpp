// Builds a dungeon floor from arbitrary bytes: the text before a "\n--tables--\n" line is the floor's
// tile map, the text after it a JSON object of stage tables ("random", "maze_path", "maze_block",
// "pattern", "item", "item_type", "treasure_box_rare", "animal_capsule_rare", "plant_capsule_rare") and
// master tables ("secret_block", "secret_block_type", "dungeon_mana", "dungeon_gold",
// "dungeon_monster", "rare", "map_chip_detail"); a "\n--pattern--\n" line starts the pattern map
// "mapData/p.tmx" that pattern rows may name. Then it runs the build, border pieces, path searches, the
// block rules and frame updates that land the hits.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "ScratchFolder.h"
#include "Util/JsonConverter.h"
#include "data/MasterDataManager.h"
#include "data/StageManager.h"
#include "dungeon/map/MapMaker.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/scene/TextureCache.h"
#include "engine/system/FileUtils.h"

namespace {

const std::filesystem::path& packageRoot() {
    static const std::filesystem::path root = [] {
        // The two map files are written again for every input: in memory where the system allows.
        const std::filesystem::path& made = fuzzRunFolder();
        std::filesystem::create_directories(made / "mapData");
        engine::FileUtils::getInstance()->setPackageRoot(made.string());
        return made;
    }();
    return root;
}

void writeFile(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::setLogQuiet(true), true);
    (void)quiet;
    const std::filesystem::path& root = packageRoot();
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t tablesAt = input.find("\n--tables--\n");
    std::string_view map = input.substr(0, tablesAt);
    std::string_view rest =
        tablesAt == std::string_view::npos ? std::string_view() : input.substr(tablesAt + 12);
    const size_t patternAt = rest.find("\n--pattern--\n");
    std::string tables(rest.substr(0, patternAt));
    std::string_view pattern =
        patternAt == std::string_view::npos ? std::string_view() : rest.substr(patternAt + 13);
    writeFile(root / "mapData" / "floor.tmx", map);
    writeFile(root / "mapData" / "p.tmx", pattern);

    MasterDataManager* master = MasterDataManager::getInstance();
    master->init();
    const engine::VariantMap given = JsonConverter::getInstance()->convertToValueMap(tables.c_str());
    const auto tableOf = [&given](const char* name) { return engine::valueOf(given, name).asVariantList(); };
    for (const char* suffix : {"pattern", "random", "maze_block", "maze_path", "item", "item_type",
                               "treasure_box_rare", "animal_capsule_rare", "plant_capsule_rare"}) {
        const std::string name = std::string("stage1_") + suffix;
        for (size_t i = 0; i < master->masterDungeonDataNames.size(); ++i)
            if (master->masterDungeonDataNames[i] == name)
                master->setMasterDungeonData(static_cast<int>(i), tableOf(suffix));
    }
    const std::pair<int, const char*> masters[] = {
        {9, "map_chip_detail"}, {10, "rare"},         {20, "secret_block"},   {21, "secret_block_type"},
        {22, "dungeon_mana"},   {23, "dungeon_gold"}, {24, "dungeon_monster"}};
    for (const auto& [number, name] : masters) master->setMasterData(number, tableOf(name));
    StageManager::getInstance()->selectStage = 1;
    StageManager::getInstance()->selectFloor = static_cast<int>(size % 4);

    engine::Random::seedForTests(size);
    MapMaker* maker = MapMaker::getInstance();
    maker->init(nullptr);
    maker->loadMap("floor");
    const int cells = maker->getMapSize();
    for (int n = 0; n < cells; ++n) maker->makeWing(n);
    for (int n = 0; n < cells; n += 5) {
        maker->appearMonster(n);
        (void)maker->getMapPass(3, 0, n % 7, n / 7);
        (void)maker->getMapPassAround(3, 0, n % 7, n / 7);
    }
    // A few moments of play on whatever was built: patterns, a dig, frames that land the hits.
    engine::RefPtr<engine::Node> layer = engine::Node::create();
    maker->parentAdd(layer.get());
    for (int n = 0; n < cells && n < 70; n += 9) {
        const int x = 106 * (n % 7) + 59;
        const int y = 976 - 106 * (n / 7);
        maker->magicDestroyBlock(n % 7, n % 3, x, y, 1, 0);
        maker->thunderDestroyBlock(x, y, 3, 1, 0);
        maker->rollingDestroyBlock(x, y, 1, 0);
        maker->destroyBlock(n, 0.0f, 0, 1, 0, 0);
        maker->mapTouchedProc(engine::Vec2(static_cast<float>(x), static_cast<float>(y)));
        maker->isTouchProcessing = false;
    }
    for (int frame = 0; frame < 40 && cells > 0; ++frame) maker->update(layer.get(), 1.0f / 60);
    if (cells > 0) maker->updateMapChipHide(3, 0, 1);
    maker->resetForTesting();
    engine::Random::resetSources();
    engine::AutoreleasePool::getInstance().clear();
    engine::TextureCache::getInstance()->removeAllTextures();
    return 0;
}

/*
 * Builds complete little floors as TMX text, puts them on disk and loads them through the game's
 * own singletons. A test makes a FloorPackage, composes a map with floorTmx from gids, tile
 * records and regions, saves it with writeFloor, fills the tables it needs, and calls build with
 * the same name. Since the state lives in singletons, FloorPackage clears it both on construction
 * and on destruction. That reset also drops the random sources, so a ScriptedRandom has to be made
 * after the package, not before it.
 */
#pragma once
// Small floors for the dungeon tests: a throw-away package folder (the engine's package root) with
// floor files written from a tile table and a list of regions, master and stage tables installed in
// the master-data manager, and scripted random sources. Everything set here is reset around each test.
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Util/Kob_SoundManager.h"
#include "anime/AnimeManager.h"
#include "anime/EffectManager.h"
#include "data/MasterDataManager.h"
#include "data/PlayerManager.h"
#include "data/StageManager.h"
#include "dungeon/avatar/CharacterManager.h"
#include "dungeon/guardian/GhostManager.h"
#include "dungeon/guardian/GuardianManager.h"
#include "dungeon/map/MapMaker.h"
#include "engine/anim/ResourceManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "engine/system/FileUtils.h"

namespace floortest {

using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

// Random sources that hand out listed values first and then `fallback`, counting the draws.
class ScriptedRandom {
public:
    // Both sources capture this object's address and read its members at each draw, so a test can
    // refill the lists or change a fallback at any time. With arc4 holding 5 and 7, three draws
    // give 5, 7 and the fallback 0, and arc4Draws ends at 3.
    ScriptedRandom() {
        engine::Random::setArc4Source([this] {
            ++arc4Draws;
            if (arc4.empty()) return arc4Fallback;
            const uint32_t v = arc4.front();
            arc4.pop_front();
            return v;
        });
        engine::Random::setLrand48Source([this] {
            ++lrandDraws;
            if (lrand.empty()) return lrandFallback;
            const long v = lrand.front();
            lrand.pop_front();
            return v;
        });
    }
    // The installed sources point into this object and must go before its members do. The reset
    // covers both kinds at once, whichever object installed them, so two of these should not
    // overlap.
    ~ScriptedRandom() { engine::Random::resetSources(); }
    // A copy would have its own lists, while the sources would go on reading the first object's.
    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;

    std::deque<uint32_t> arc4;
    std::deque<long> lrand;
    // Handed out once the list is empty, so a test that scripts nothing draws 0 each time.
    uint32_t arc4Fallback = 0;
    long lrandFallback = 0;
    // Counts each draw, listed or fallback, so a test can check how many draws the code under test
    // made.
    int arc4Draws = 0;
    int lrandDraws = 0;
};

using Record = std::map<std::string, std::string>;

// The tiles of the test floors, by gid.
inline std::map<int, Record> standardTiles() {
    // The key is the gid used in the floor's tile list; the "id" property is a separate number, so
    // gid 5 carries id 11. A property left out here is left out of the file too. The map is
    // returned by value, so a test can alter a tile for its own floor.
    return {
        {1, {{"id", "0"}, {"tileType", "0"}, {"isPass", "1"}, {"fileName", "chip_00_path"}}},
        {2,
         {{"id", "1"},
          {"tileType", "2"},
          {"isDestroy", "1"},
          {"life", "1"},
          {"physicsBody", "1"},
          {"fileName", "blk_1"}}},
        {3,
         {{"id", "2"},
          {"tileType", "2"},
          {"isDestroy", "1"},
          {"life", "3"},
          {"physicsBody", "1"},
          {"fileName", "blk_2"}}},
        {4, {{"id", "4"}, {"tileType", "2"}, {"isDestroy", "1"}, {"life", "2"}, {"fileName", "blk_4"}}},
        {5, {{"id", "11"}, {"tileType", "1"}, {"isDestroy", "1"}, {"life", "1"}, {"fileName", "box"}}},
        {6, {{"id", "12"}, {"tileType", "1"}, {"isDestroy", "1"}, {"life", "1"}, {"fileName", "plant"}}},
        {7, {{"id", "13"}, {"tileType", "1"}, {"isDestroy", "1"}, {"life", "1"}, {"fileName", "animal"}}},
        {8,
         {{"id", "7"},
          {"tileType", "2"},
          {"isDestroy", "1"},
          {"life", "1"},
          {"secretType", "1"},
          {"manaType", "1"},
          {"fileName", "secret"}}},
        {9,
         {{"id", "61"},
          {"tileType", "3"},
          {"isDestroy", "1"},
          {"life", "1"},
          {"power", "1"},
          {"mytime", "3"},
          {"fileName", "monster_61"}}},
        {10,
         {{"id", "39"},
          {"tileType", "2"},
          {"isDestroy", "1"},
          {"life", "1"},
          {"physicsBody", "1"},
          {"isDynamic", "1"},
          {"fileName", "falling"}}},
        {11, {{"id", "52"}, {"tileType", "2"}, {"isDestroy", "1"}, {"life", "99"}, {"fileName", "goal"}}},
        {12, {{"id", "14"}, {"tileType", "1"}, {"isDestroy", "1"}, {"life", "1"}, {"fileName", "item_14"}}},
        {13, {{"id", "150"}, {"tileType", "2"}, {"isDestroy", "1"}, {"life", "1"}, {"fileName", "blk_150"}}},
        {14, {{"id", "38"}, {"tileType", "2"}, {"isDestroy", "1"}, {"life", "1"}, {"fileName", "chain"}}},
        {15, {{"id", "41"}, {"tileType", "2"}, {"isDestroy", "1"}, {"life", "1"}, {"fileName", "ice"}}},
        {16, {{"id", "44"}, {"tileType", "2"}, {"isDestroy", "1"}, {"life", "1"}, {"fileName", "electro"}}},
        {17,
         {{"id", "64"},
          {"tileType", "3"},
          {"isDestroy", "1"},
          {"life", "1"},
          {"power", "1"},
          {"mytime", "2"},
          {"fileName", "monster_64"}}},
        {18,
         {{"id", "9"},
          {"tileType", "2"},
          {"isDestroy", "1"},
          {"isMagicDestroy", "1"},
          {"life", "1"},
          {"fileName", "rock"}}},
        {19,
         {{"id", "63"},
          {"tileType", "3"},
          {"isDestroy", "1"},
          {"isPass", "1"},
          {"life", "1"},
          {"power", "1"},
          {"mytime", "1.5"},
          {"fileName", "monster_63"}}},
        {20,
         {{"id", "65"},
          {"tileType", "3"},
          {"isDestroy", "1"},
          {"life", "1"},
          {"power", "1"},
          {"mytime", "2"},
          {"fileName", "monster_65"}}},
        {21,
         {{"id", "66"},
          {"tileType", "3"},
          {"isDestroy", "1"},
          {"life", "2"},
          {"power", "1"},
          {"mytime", "4"},
          {"fileName", "monster_66"}}},
        {22,
         {{"id", "62"},
          {"tileType", "3"},
          {"isDestroy", "1"},
          {"life", "1"},
          {"power", "1"},
          {"mytime", "3"},
          {"fileName", "monster_62"}}},
        {23, {{"id", "32"}, {"tileType", "2"}, {"isDestroy", "1"}, {"life", "3"}, {"fileName", "hit_32"}}},
        {24,
         {{"id", "5"},
          {"tileType", "2"},
          {"isDestroy", "1"},
          {"life", "1"},
          {"goldType", "1"},
          {"fileName", "gold"}}},
        {25,
         {{"id", "6"},
          {"tileType", "2"},
          {"isDestroy", "1"},
          {"life", "1"},
          {"manaType", "1"},
          {"fileName", "mana"}}},
        {26,
         {{"id", "8"},
          {"tileType", "2"},
          {"isDestroy", "1"},
          {"life", "5"},
          {"attribute", "2"},
          {"fileName", "frozen"}}},
    };
}

// Measured in cells, with rows counted from the top; floorTmx turns them into points at 128 to a
// cell. With firstRow 2 and rows 3 the object gets y 256 and height 384. The column defaults span
// the whole width of a seven-column floor.
struct Region {
    std::string name;
    int type;
    int firstRow;
    int rows;
    int firstColumn = 0;
    int columns = 7;
};

// Names and values go into the XML unescaped, so they must not contain quotes, ampersands or angle
// brackets.
inline std::string tilesetXml(const std::map<int, Record>& tiles) {
    std::string out =
        " <tileset firstgid=\"1\" name=\"chips\" tilewidth=\"128\" tileheight=\"128\" tilecount=\"64\" "
        "columns=\"8\">\n";
    // Tile ids in a tileset count from 0 while firstgid is 1, so gid 5 is written as tile id 4.
    for (const auto& [gid, record] : tiles) {
        out += "  <tile id=\"" + std::to_string(gid - 1) + "\">\n   <properties>\n";
        for (const auto& [key, value] : record)
            out += "    <property name=\"" + key + "\" value=\"" + value + "\"/>\n";
        out += "   </properties>\n  </tile>\n";
    }
    return out + " </tileset>\n";
}

// A floor of 7 columns; `gids` row by row from the top. Regions give the "randomDungeon" rectangles in
// rows from the top; `extraGroups` is appended as it is.
inline std::string floorTmx(int rows, const std::vector<int>& gids, const std::vector<Region>& regions,
                            const std::map<int, Record>& tiles = standardTiles(), int columns = 7,
                            const std::string& extraGroups = "") {
    // The list is written as given and its length is not checked: it must hold rows times columns
    // gids, or the layer will not match the size declared for it.
    std::string csv;
    for (size_t i = 0; i < gids.size(); ++i) csv += (i ? "," : "") + std::to_string(gids[i]);
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" "
        "width=\"" +
        std::to_string(columns) + "\" height=\"" + std::to_string(rows) +
        "\" tilewidth=\"128\" tileheight=\"128\">\n" + tilesetXml(tiles) +
        " <layer id=\"1\" name=\"tileLayer\" width=\"" + std::to_string(columns) + "\" height=\"" +
        std::to_string(rows) + "\">\n  <data encoding=\"csv\">" + csv + "</data>\n </layer>\n";
    // Written even when there are no regions, so the group is present in each floor.
    out += " <objectgroup id=\"2\" name=\"randomDungeon\">\n";
    int id = 1;
    for (const Region& r : regions) {
        out += "  <object id=\"" + std::to_string(id++) + "\" name=\"" + r.name + "\" type=\"" +
               std::to_string(r.type) + "\" x=\"" + std::to_string(r.firstColumn * 128) + "\" y=\"" +
               std::to_string(r.firstRow * 128) + "\" width=\"" + std::to_string(r.columns * 128) +
               "\" height=\"" + std::to_string(r.rows * 128) + "\"/>\n";
    }
    out += " </objectgroup>\n";
    // Tests may swap one of these empty groups for a filled one by searching for its exact text,
    // as the road digger's test does with characterPosition. A change in the spelling or spacing
    // here would make that search fail.
    out +=
        " <objectgroup id=\"3\" name=\"backGround\"/>\n <objectgroup id=\"4\" name=\"characterPosition\"/>\n"
        " <objectgroup id=\"5\" name=\"enemy\"/>\n";
    // Goes in just before the closing map tag, so extraGroups must be whole elements.
    return out + extraGroups + "</map>\n";
}

// `rows` rows of the same gid.
inline std::vector<int> filled(int rows, int gid) {
    // Always seven columns, so filled(2, 1) gives 14 ones. A floor with another column count needs
    // its own list.
    return std::vector<int>(static_cast<size_t>(rows) * 7, gid);
}

// A lottery row: ratio%d / type%d for k = 1..count from pairs, the rest 0, plus extra members.
inline VariantMap lotteryRow(int count, const std::vector<std::pair<int, int>>& pairs,
                             VariantMap extra = {}) {
    // The extra members go in first, so a ratio or type key among them is overwritten when its
    // number lies within count.
    VariantMap row = std::move(extra);
    for (int k = 1; k <= count; ++k) {
        // Pairs hold the ratio first and the type second. Count 3 with pairs {70, 1} and {30, 2}
        // gives ratio1 70, type1 1, ratio2 30, type2 2, and 0 for ratio3 and type3. Pairs beyond
        // count are left out.
        const bool given = static_cast<size_t>(k) <= pairs.size();
        row["ratio" + std::to_string(k)] = Variant(given ? pairs[k - 1].first : 0);
        row["type" + std::to_string(k)] = Variant(given ? pairs[k - 1].second : 0);
    }
    return row;
}

inline VariantList rowsOf(std::initializer_list<VariantMap> rows) {
    VariantList list;
    // Elements of an initializer list are const, so each row is copied rather than moved.
    for (const VariantMap& r : rows) list.emplace_back(r);
    return list;
}

// The package folder, the tables and the singletons the floor touches, reset before and after.
class FloorPackage {
public:
    FloorPackage() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvessa-floor-XXXXXX").string();
        // mkdtemp replaces the X's in place and creates the folder, hence the writable buffer;
        // each package gets a folder of its own.
        root_ = mkdtemp(pattern.data());
        // Has to come before the package root and the stage tables are set, because it resets both
        // FileUtils and the master-data manager.
        resetAll();
        engine::FileUtils::getInstance()->setPackageRoot(root_);
        // Every stage table of stage 1 exists, so a floor builds without "not found" fallbacks.
        for (const char* suffix : {"_pattern", "_random", "_maze_block", "_maze_path", "_item", "_item_type",
                                   "_treasure_box_rare", "_animal_capsule_rare", "_plant_capsule_rare"})
            setStageTable(std::string("stage1") + suffix, {});
    }
    // The singletons are reset before the folder they were pointed at disappears.
    ~FloorPackage() {
        resetAll();
        // The overload taking an error code reports a failed removal there instead of throwing,
        // which would end the program from inside a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    // Two copies would share one folder, and the first to go would delete it under the other.
    FloorPackage(const FloorPackage&) = delete;
    FloorPackage& operator=(const FloorPackage&) = delete;

    // The path must be relative: joined to an absolute one, root_ would be dropped. Missing
    // folders are created and an existing file is replaced. The stream is a temporary, closed at
    // the end of its statement, so the file can be read straight after the call.
    void write(const std::string& relative, const std::string& text) const {
        const std::filesystem::path path = std::filesystem::path(root_) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // The name goes without folder or extension, in the same form that build takes.
    void writeFloor(const std::string& name, const std::string& tmx) const {
        write("mapData/" + name + ".tmx", tmx);
    }

    static void setMaster(int number, VariantList rows) {
        MasterDataManager::getInstance()->setMasterData(number, std::move(rows));
    }
    // Finds the table's number by its name in the manager's list; a name not in that list sets
    // nothing. Names are taken to be unique, since the rows are moved out at the first match while
    // the loop runs on.
    static void setStageTable(const std::string& name, VariantList rows) {
        MasterDataManager* m = MasterDataManager::getInstance();
        for (size_t i = 0; i < m->masterDungeonDataNames.size(); ++i)
            if (m->masterDungeonDataNames[i] == name)
                m->setMasterDungeonData(static_cast<int>(i), std::move(rows));
    }
    // The reset leaves both at 0, so a test that depends on the stage or floor selects them after
    // making the package.
    static void select(int stage, int floor) {
        StageManager::getInstance()->selectStage = stage;
        StageManager::getInstance()->selectFloor = floor;
    }
    // init and loadMap of the named floor.
    static MapMaker* build(const std::string& name, b2World* world = nullptr) {
        // The maker is a singleton, so the caller does not own the returned pointer, and a second
        // build works on the same object.
        MapMaker* maker = MapMaker::getInstance();
        maker->init(world);
        maker->loadMap(name);
        return maker;
    }
    const std::string& root() const { return root_; }
    // The fixture package's animation catalogue (blocks, effects, monsters) behind the floor files.
    static void useAnimations() {
        // Call this after the package is made, since its constructor resets FileUtils and the
        // anime manager. The search paths go in before init, so that the catalogue can be found
        // through them.
        engine::FileUtils::getInstance()->addSearchPath(std::string(TARVESSA_ASSETS_DIR) + "/res");
        engine::FileUtils::getInstance()->addSearchPath(TARVESSA_ASSETS_DIR);
        AnimeManager::getInstance()->init();
    }
    // The sound effects played since the last reset, by id.
    static std::vector<int> sounds() {
        // The audio journal records file paths, not ids, so each played path is matched back
        // against the paths of the known effects. The result keeps the order of play, and an
        // effect played twice appears twice.
        std::vector<int> ids;
        for (const auto& call : engine::AudioEngine::getInstance()->getJournal()) {
            if (call.op != engine::AudioEngine::Op::PLAY_EFFECT) continue;
            // A match means the played path ends with the effect's path, whatever folder stands
            // before it. Effects without a path are skipped, since an empty ending would match any
            // call. The size check keeps the subtraction from wrapping below zero.
            for (int id = 0; id < Kob_SoundManager::kEffectCount; ++id)
                if (const std::string path = Kob_SoundManager::getEffectPath(id);
                    !path.empty() && call.path.size() >= path.size() &&
                    call.path.compare(call.path.size() - path.size(), path.size(), path) == 0) {
                    ids.push_back(id);
                    // One id per call: if two effects share a file, the lower id is reported.
                    break;
                }
        }
        return ids;
    }

private:
    // Runs at both ends of a package's life, so a test neither inherits state from one that made
    // no package nor leaves its own behind.
    static void resetAll() {
        MapMaker::getInstance()->resetForTesting();
        // Floors built outside a frame wait in the autorelease pool; let them go with the test.
        engine::AutoreleasePool::getInstance().clear();
        // Two tests may write different images under the same name, so nothing cached for one may
        // remain for the next.
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::FileUtils::getInstance()->resetForTesting();
        MasterDataManager::getInstance()->init();
        // Goes through the same fields as a test's own selection, so an earlier choice of stage
        // does not linger.
        select(0, 0);
        CharacterManager::getInstance()->resetForTesting();
        GuardianManager::getInstance()->resetForTesting();
        GhostManager::getInstance()->resetForTesting();
        // Also removes the sources of a ScriptedRandom that is still alive; its lists would then
        // no longer be read.
        engine::Random::resetSources();
        AnimeManager::getInstance()->resetForTesting();
        ss::ResourceManager::getInstance()->removeAllData();
        EffectManager::getInstance()->init(nullptr, nullptr, 0.0f);
        // Empties the journal that sounds() reads, so a test hears only its own effects.
        engine::AudioEngine::getInstance()->reset();
        Kob_SoundManager::ResetSoundEffectsNum();
        // Only a player that already exists is set up again; the reset does not call init for
        // tests that never had one.
        if (PlayerManager::getInstance()->player) PlayerManager::getInstance()->init();
    }
    // Absolute path of the temporary folder, fixed in the constructor and deleted with everything
    // in it by the destructor.
    std::string root_;
};

}  // namespace floortest

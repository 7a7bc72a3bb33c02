/*
 * Turns the list files into animation records and makes sprites from them. init() loads each list
 * through loadSSBP(), where readRow() fills a record from its row, its animation name file and its
 * optional cell list; a record's index in animeDataList is its animation id. createAnime() copies
 * a record into a new sprite and keeps a reference in spriteList until the sprite is removed or
 * the list is released. Use counts per project let destroySSBP() drop a project once its last
 * record goes. Lists must be unloaded in the reverse order of loading, since records are cut from
 * the end.
 */
#include "anime/AnimeManager.h"

#include <algorithm>
#include <cstdio>

#include "Util/CsvLoader.h"
#include "Util/JsonConverter.h"
#include "anime/AnimeEffect.h"
#include "anime/AnimeSprite.h"
#include "engine/anim/ResourceManager.h"
#include "engine/anim/SS5Manager.h"
#include "engine/base/Log.h"
#include "engine/system/FileUtils.h"

using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

namespace {

constexpr const char* kCellListFormat = "res/csv/ssbpCellList/%s";
constexpr const char* kJsonNameListFormat = "res/json/ssbpAnime/%s";
constexpr const char* kCsvNameListFormat = "res/csv/ssbpAnime/%s";
constexpr const char* kProjectFormat = "res/ssbp/%s.ssbp";

// Kinds of animation name list (list column "anime_type").
enum NameListKind {
    // Also the kind of a row without an "anime_type" column, since number() then gives 0.
    kNamesOnePerRow = 0,
    kNamesJson = 1,
    kNamesDungeonFloors = 2,
    kNamesFruits = 3,
    kNamesButton = 4,
    kNamesPlants = 5,
};

// Columns of the five-name kinds, in name order.
constexpr const char* kFruitColumns[] = {"normal", "half", "library", "icon_list", "icon_get"};
// The order fixes the animation indexes: row r, column c becomes name r * 5 + c, so "harvest"
// (column 3) of row 2 is animation 13.
constexpr const char* kPlantColumns[] = {"wait", "shake_01", "shake_02", "harvest", "bear"};
// Suffixes of a button's four animations: idle, pressed, cancelled, tapped.
constexpr const char* kButtonAnimes[] = {"/anime_1", "/tap_hold", "/tap_cancel", "/tap_fin"};
// Rows of a button list file begin at this position of the animation list.
constexpr int kFirstButtonPosition = 5;
constexpr int kDungeonFloors = 10;

// Positions of a list file whose rows read their cell list in the choice forms.
constexpr int kChoicePositions[] = {0, 37};
// Positions start again at 0 in each list file, unlike animation ids, so these choices apply to
// the same rows of every list.
constexpr int kCellMapChoicePositions[] = {1, 2};

// The pattern must hold exactly one %s. The extra 64 bytes cover its fixed text and the
// terminator; the longest pattern here adds 21 characters. A longer one would be cut by snprintf,
// not overrun the buffer.
std::string format(const char* pattern, const std::string& value) {
    std::vector<char> out(value.size() + 64);
    std::snprintf(out.data(), out.size(), pattern, value.c_str());
    return out.data();
}

// A missing column reads as an empty string, so callers cannot tell it from an empty cell.
std::string text(const VariantMap& row, const std::string& key) {
    auto found = row.find(key);
    return found == row.end() ? std::string() : found->second.asString();
}

int number(const VariantMap& row, const std::string& key) {
    auto found = row.find(key);
    return found == row.end() ? 0 : found->second.asInt();
}

// Columns prefix1 .. prefixN of a cell-list row; a count of 0 or less gives an empty list. A column the
// row lacks ends the list, so a wild count cannot run away.
std::vector<std::string> numberedColumns(const VariantMap& row, const std::string& prefix, int count,
                                         const std::string& path) {
    // Stopping at the first gap keeps index m on column m + 1: with a count of 3 but only ssce1
    // and ssce3 present, the result holds ssce1 alone.
    std::vector<std::string> values;
    for (int k = 1; k <= count; ++k) {
        auto found = row.find(prefix + std::to_string(k));
        if (found == row.end()) {
            engine::log("-- AnimeManager: %s lacks column %s%d --", path.c_str(), prefix.c_str(), k);
            break;
        }
        values.push_back(found->second.asString());
    }
    return values;
}

template <size_t N>
bool contains(const int (&positions)[N], int position) {
    return std::find(std::begin(positions), std::end(positions), position) != std::end(positions);
}

// Appends row by row. A missing column still adds an empty name, which keeps the later indexes in
// step; AnimeSprite::validAnime() refuses to play an empty name.
template <size_t N>
void appendColumns(std::vector<std::string>& names, const VariantList& rows,
                   const char* const (&columns)[N]) {
    for (const Variant& row : rows) {
        for (const char* column : columns) names.push_back(text(row.asVariantMap(), column));
    }
}

}  // namespace

AnimeManager* AnimeManager::getInstance() {
    static AnimeManager* instance = new AnimeManager();
    return instance;
}

void AnimeManager::init() {
    engine::log("-- Anime Manager Init -- ");
    ss::SS5Manager::getInstance()->createEffectBuffer(1024);
    engine::FileUtils::getInstance()->addSearchPath("res");
    // Swapping with a temporary frees the storage as well as the records. The catalogue must be
    // empty before the first loadSSBP(), which numbers its rows from the current size.
    std::vector<anime_data>().swap(animeDataList);
    std::vector<std::vector<int>>().swap(blockAnimeIdList);
    for (const char* list : kListFiles) loadSSBP(list);

    for (const Variant& element : JsonConverter::getInstance()->loadLocalJsonDataVV(kBlockAnimeIdFile)) {
        std::vector<int> ids;
        auto found = element.asVariantMap().find("anime_id");
        // An element with no "anime_id", or an empty one, still takes its place as {0}, so element
        // n of the file stays block type n.
        if (found != element.asVariantMap().end()) {
            for (const Variant& id : found->second.asVariantList()) ids.push_back(id.asInt());
        }
        if (ids.empty()) ids.push_back(0);  // the chips read the first entry of every list
        blockAnimeIdList.push_back(std::move(ids));
    }
    spriteCount = 0;
}

// --- Lists --------------------------------------------------------------------------------------------

void AnimeManager::loadSSBP(const std::string& listPath) {
    const VariantList rows = CsvLoader::getInstance()->load(listPath);
    engine::log("test_effect size %d", static_cast<int>(rows.size()));
    // Ids carry on from the lists already loaded: after a first file of 40 rows, row 0 of the next
    // gets id 40 while its position is 0. Every row must add exactly one record, or the ids after
    // it would shift.
    const int base = static_cast<int>(animeDataList.size());
    for (size_t p = 0; p < rows.size(); ++p) {
        const int position = static_cast<int>(p);
        anime_data data = readRow(rows[p].asVariantMap(), base + position, position);
        const std::string file = data.dataKey;
        // A non-empty result starts the project's count at 1; an empty one adds a use to the count
        // already held. destroySSBP() counts the same numbers down, one for each row.
        if (!ss::ResourceManager::getInstance()->addData(data.ssbpPath).empty()) {
            ssbpUseCount[file] = Variant(1);
        } else {
            ssbpUseCount[file] = Variant(ssbpUseCount[file].asInt() + 1);
        }
        animeDataList.push_back(std::move(data));
    }
}

anime_data AnimeManager::readRow(const VariantMap& row, int id, int position) {
    // The row's "name" column is a label nothing reads.
    const std::string file = text(row, "file");
    const std::string cell = text(row, "cell");
    // With "none" the path stays empty and no cell list is read, so the record's part lists stay
    // empty and the sprite's cell swaps return at once.
    const std::string cellPath = cell == "none" ? std::string() : format(kCellListFormat, cell);

    anime_data data;
    data.id = id;
    data.dataKey = file;
    data.ssbpPath = format(kProjectFormat, file);
    data.type = number(row, "type");

    const int kind = number(row, "anime_type");
    readAnimeNames(data, kind, text(row, "anime"), position);
    // Taken from the names really read, so a name file that yields nothing gives 0 and no index
    // passes validAnime().
    data.animeCount = static_cast<int>(data.animeNames.size());
    if (!cellPath.empty()) readCellList(data, cellPath, kind, position);
    return data;
}

// Appends the names in the order that gives them their animation index. The JSON kind is handled
// first and returns, because the other kinds all read a CSV file of the same base name from
// another folder.
void AnimeManager::readAnimeNames(anime_data& data, int kind, const std::string& file, int position) {
    std::vector<std::string>& names = data.animeNames;
    if (kind == kNamesJson) {
        for (const Variant& element :
             JsonConverter::getInstance()->loadLocalJsonDataVV(format(kJsonNameListFormat, file))) {
            const VariantMap& object = element.asVariantMap();
            const std::string ssae = text(object, "ssae");
            auto found = object.find("anime_name");
            // An object without names adds nothing, so the next object's names move up to follow
            // the previous ones directly.
            if (found == object.end()) continue;
            for (const Variant& name : found->second.asVariantList())
                names.push_back(ssae + "/" + name.asString());
        }
        return;
    }

    const VariantList rows = CsvLoader::getInstance()->load(format(kCsvNameListFormat, file));
    switch (kind) {
        case kNamesOnePerRow:
            for (const Variant& row : rows) names.push_back(text(row.asVariantMap(), "anime_name"));
            break;
        // Each row adds 20 names: ten floors, then their ten cleared forms. Floor k of row r is at
        // r * 20 + k - 1 and its cleared form ten further on, so floor 5 of row 1 is 24 and
        // cleared 34.
        case kNamesDungeonFloors:
            for (const Variant& value : rows) {
                const VariantMap& row = value.asVariantMap();
                const std::string pack = text(row, "dungeon_ssae");
                const int floors = number(row, "num");
                char column[32];
                for (int k = 1; k <= kDungeonFloors; ++k) {
                    std::snprintf(column, sizeof column, "floor%02d", k);
                    // Only the floor equal to "num" takes the "goal" pack: with num 5, floor05
                    // becomes "goal/..." and the other nine keep the row's pack. A num outside 1
                    // to 10 gives no goal floor.
                    names.push_back((k == floors ? std::string("goal") : pack) + "/" + text(row, column));
                }
                for (int k = 1; k <= kDungeonFloors; ++k) {
                    std::snprintf(column, sizeof column, "floor%02d_clear", k);
                    names.push_back((k == floors ? std::string("goal") : std::string("dungeon_2")) + "/" +
                                    text(row, column));
                }
            }
            break;
        case kNamesFruits:
            appendColumns(names, rows, kFruitColumns);
            break;
        case kNamesButton: {
            // Each button record takes one row of the shared file, chosen by its place in the list
            // file: position 7 reads row 2. The bounds check below leaves a record without names
            // when no row matches.
            const int row = position - kFirstButtonPosition;
            if (row < 0 || row >= static_cast<int>(rows.size())) {
                engine::log("-- AnimeManager: button animation %d has no row in %s --", data.id,
                            file.c_str());
                break;
            }
            const std::string pack = text(rows[static_cast<size_t>(row)].asVariantMap(), "name");
            for (const char* suffix : kButtonAnimes) names.push_back(pack + suffix);
            break;
        }
        case kNamesPlants:
            appendColumns(names, rows, kPlantColumns);
            break;
        // An unknown kind leaves the names empty, but the record is still added, so later ids do
        // not move.
        default:
            break;
    }
}

// The form chosen decides which lists get filled, and so which AnimeSprite call works. Plain rows
// and buttons fill one map and one cell per part for setChangeCell(); the choice form fills lists
// of both for setPartsCellSsce(); the cell map form fills a list of maps and one cell for
// setPartsSSCE(). The lists run parallel to partNames, so each row must push to every list of its
// form.
void AnimeManager::readCellList(anime_data& data, const std::string& path, int kind, int position) {
    for (const Variant& value : CsvLoader::getInstance()->load(path)) {
        const VariantMap& row = value.asVariantMap();
        // Tested before the positions, so a button row keeps this form wherever it stands in its
        // list.
        if (kind == kNamesButton) {
            data.partNames.emplace_back("button_01");
            data.partSsce.emplace_back("ui_button");
            data.partCell.push_back(text(row, "name"));
        } else if (contains(kChoicePositions, position)) {
            data.partNames.push_back(text(row, "parts"));
            data.ssceLists.push_back(numberedColumns(row, "ssce", number(row, "ssceNum"), path));
            data.cellLists.push_back(numberedColumns(row, "cell", number(row, "cellNum"), path));
        } else if (contains(kCellMapChoicePositions, position)) {
            data.partNames.push_back(text(row, "parts"));
            data.partCell.push_back(text(row, "cell"));
            data.ssceLists.push_back(numberedColumns(row, "ssce", number(row, "ssceNum"), path));
        } else {
            data.partNames.push_back(text(row, "parts"));
            data.partSsce.push_back(text(row, "ssce"));
            data.partCell.push_back(text(row, "cell"));
        }
    }
}

// Reads the list again only to learn its project names and its row count. The file must therefore
// still have the rows it had when loaded, and be the last one loaded, or the wrong records are
// cut.
void AnimeManager::destroySSBP(const std::string& listPath) {
    const VariantList rows = CsvLoader::getInstance()->load(listPath);
    for (const Variant& value : rows) {
        const std::string file = text(value.asVariantMap(), "file");
        const int uses = ssbpUseCount[file].asInt();
        // Only the last use removes the project. With a count of 2, the first row naming it leaves
        // 1 and the second removes it.
        if (uses == 1) {
            ss::ResourceManager::getInstance()->removeData(file);
            ssbpUseCount[file] = Variant(0);
        } else if (uses > 1) {
            ssbpUseCount[file] = Variant(uses - 1);
        }
    }
    // Limits the cut to the records present, since stepping back past the beginning of the vector
    // would be undefined.
    const size_t erased = std::min(rows.size(), animeDataList.size());
    animeDataList.erase(animeDataList.end() - static_cast<std::ptrdiff_t>(erased), animeDataList.end());
    animeDataList.shrink_to_fit();
}

int AnimeManager::getSsbpUseCount(const std::string& file) const {
    auto found = ssbpUseCount.find(file);
    return found == ssbpUseCount.end() ? 0 : found->second.asInt();
}

// --- Sprites ------------------------------------------------------------------------------------------

AnimeSprite* AnimeManager::createAnime(int animeId, int noPause) {
    anime_data data;
    if (animeId >= 0 && animeId < static_cast<int>(animeDataList.size())) {
        data = animeDataList[static_cast<size_t>(animeId)];
    } else {
        engine::log("-- AnimeManager::createAnime: no animation %d --", animeId);
        // Keeps the requested id, so that the sprite's own log line about missing names can show
        // it.
        data.id = animeId;
    }
    AnimeSprite* sprite = data.type == 1 ? AnimeEffect::create() : AnimeSprite::create();
    if (!sprite) return nullptr;
    sprite->setData(std::move(data));
    sprite->setTag(spriteCount);
    sprite->setNoPause(noPause);
    spriteList.push_back(sprite);
    // create() hands over an autoreleased sprite, so this reference keeps it alive while it has no
    // parent. removeSprite() and releaseSprites() give it back.
    sprite->retain();
    ++spriteCount;
    return sprite;
}

void AnimeManager::setPause(bool pause) {
    for (AnimeSprite* sprite : spriteList) {
        if (sprite->getNoPause() != 1) sprite->setPause(pause);
    }
}

// The index is a place in spriteList, so it shifts when an earlier sprite is removed. Unlike the
// form for all sprites, this one ignores the noPause flag.
void AnimeManager::setPause(int index, bool pause) {
    if (index < 0 || index >= static_cast<int>(spriteList.size())) {
        engine::log("-- AnimeManager::setPause: no sprite %d --", index);
        return;
    }
    spriteList[static_cast<size_t>(index)]->setPause(pause);
}

// Because the list is swapped out first, a removeSprite() made during a release finds nothing in
// the registry, so it neither disturbs this loop nor gives a reference back twice.
void AnimeManager::releaseSprites() {
    std::vector<AnimeSprite*> released;
    released.swap(spriteList);  // a sprite's destruction may reach the registry again
    for (AnimeSprite* sprite : released) sprite->release();
}

void AnimeManager::clearSprite() {
    releaseSprites();
    // Set after the releases, so that any change to the count made during them is overwritten.
    spriteCount = 0;
}

// Gives back one reference for each time the sprite is listed, and none for a sprite that is not.
// The entries go first because the last release may destroy the sprite; callers without a
// reference of their own must not use it afterwards.
void AnimeManager::removeSprite(AnimeSprite* sprite) {
    if (!sprite) return;
    const auto occurrences = std::count(spriteList.begin(), spriteList.end(), sprite);
    spriteList.erase(std::remove(spriteList.begin(), spriteList.end(), sprite), spriteList.end());
    for (std::ptrdiff_t i = 0; i < occurrences; ++i) sprite->release();
    --spriteCount;
}

std::vector<int> AnimeManager::getAnimeBlockId(int n) const {
    // A negative type gets the same fallback. As init() stores no empty list, callers can read the
    // first element for any n.
    if (n < 0 || n >= static_cast<int>(blockAnimeIdList.size())) return {0};
    return blockAnimeIdList[static_cast<size_t>(n)];
}

void AnimeManager::resetForTesting() {
    releaseSprites();
    animeDataList.clear();
    blockAnimeIdList.clear();
    ssbpUseCount.clear();
    spriteCount = 0;
}

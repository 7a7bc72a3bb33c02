// The parts model: tables, building from the player record, look-ups.
#include "world/parts/PartsManager.h"

#include <algorithm>
#include <cmath>

#include "Util/CsvLoader.h"
#include "Util/JsonConverter.h"
#include "data/MasterDataManager.h"
#include "data/PlayerManager.h"
#include "data/StageManager.h"
#include "engine/base/Log.h"
#include "world/parts/AnimeGround.h"

using engine::valueOf;
using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

namespace {

// Bush grade by the block's plant count (index count - 1).
constexpr int kCentreGrades[] = {1, 3, 5};
// Grade 3 comes only from a centre block with two plants; elsewhere the grade goes from 2 at four
// plants to 4 at five.
constexpr int kOtherGrades[] = {1, 1, 2, 2, 4, 4, 5};
constexpr float kRatePerGrade = 2.857143f;

int intOf(const VariantMap& row, const char* key) {
    return valueOf(row, key).asInt();
}

// Ids serve as row indexes, so the bounds and the type are both checked before a caller uses
// asVariantMap.
bool hasRow(const VariantList& table, int row) {
    return row >= 0 && static_cast<size_t>(row) < table.size() &&
           table[static_cast<size_t>(row)].getType() == Variant::Type::MAP;
}

const std::vector<plantPartsParam> kNoPlants;
const std::vector<userPlantParam> kNoUserPlants;
const std::vector<animalPartsParam> kNoAnimals;
const std::vector<bushPartsParam> kNoBushes;

template <class T>
const T& townEntry(const std::vector<T>& lists, int town, const T& none) {
    return town >= 0 && static_cast<size_t>(town) < lists.size() ? lists[static_cast<size_t>(town)] : none;
}

}  // namespace

PartsManager* PartsManager::getInstance() {
    static PartsManager* instance = new PartsManager();
    return instance;
}

// Wraps a into 0 to b - 1 for positive b. C++ keeps the sign of the dividend, so -1 % 7 is -1 and
// needs the added 7 to become 6.
int PartsManager::numberDivision(int a, int b) {
    if (b == 0) return 0;
    return ((a % b) + b) % b;
}

// Sizes the model from the tower table. Row 0 is no town, so 6 rows give 5 towns and 35 blocks,
// while the per-town lists keep 6 entries and are indexed by town number directly. The order of
// use is init, stageOpen, plants and animals, and finally destroy.
bool PartsManager::init(AnimeGround* ground) {
    ground_ = ground;
    towerTable_ = JsonConverter::getInstance()->loadLocalJsonDataVV(kTowerTablePath);
    MasterDataManager* master = MasterDataManager::getInstance();
    plantMaster_ = master->getMasterTable(kPlantTable);
    animalMaster_ = master->getMasterTable(kAnimalTable);
    bushMaster_ = master->getMasterTable(kBushTable);
    for (int grade = 0; grade <= kBushGrades; ++grade) {
        if (!hasRow(bushMaster_, grade)) {
            if (grade > 0) engine::log("-- PartsManager: master_bush has no row %d --", grade);
            bushAnimes_[static_cast<size_t>(grade)] = 0;
            continue;
        }
        bushAnimes_[static_cast<size_t>(grade)] =
            intOf(bushMaster_[static_cast<size_t>(grade)].asVariantMap(), "anim_no");
    }
    fruitPositions_ = CsvLoader::getInstance()->load(kFruitPositionPath);

    const int rows = static_cast<int>(towerTable_.size());
    const int towns = std::max(rows - 1, 0);
    _worldBlock = GROUND_BLOCK * towns;
    blocks_.assign(static_cast<size_t>(_worldBlock), BlockFlags{});
    // Both counters are appended to, not reassigned, so they start from zero only if destroy
    // emptied them after the previous init.
    townAnimalCount_.insert(townAnimalCount_.end(), static_cast<size_t>(rows), 0);
    townAnimalPass_.insert(townAnimalPass_.end(), static_cast<size_t>(rows), 0);
    plants_.assign(static_cast<size_t>(rows), {});
    userPlants_.assign(static_cast<size_t>(rows), {});
    animals_.assign(static_cast<size_t>(rows), {});
    bushes_.assign(static_cast<size_t>(rows), {});
    bushRates_.assign(static_cast<size_t>(rows), std::vector<int>(GROUND_BLOCK, 0));
    for (auto& group : refs_) group.fill(nullptr);

    fruitAnimeStarts_.clear();
    for (const Variant& row : CsvLoader::getInstance()->load(kFruitAnimePath))
        fruitAnimeStarts_.push_back(intOf(row.asVariantMap(), "start_id"));
    isTowerBuilding = false;
    buildingTowerNo = 0;
    if (rows < 2) engine::log("-- PartsManager: %s holds no town --", kTowerTablePath);
    return true;
}

// Swapping with an empty vector gives the memory back, which clear would not promise. _worldBlock
// keeps its value, so isOpenTown can still say yes while the per-town counters are gone: place
// nothing until the next init.
void PartsManager::destroy() {
    std::vector<int>().swap(townAnimalCount_);
    std::vector<int>().swap(townAnimalPass_);
    std::vector<int>().swap(blockPlantCount_);
    std::vector<BlockFlags>().swap(blocks_);
    std::vector<std::vector<plantPartsParam>>().swap(plants_);
    std::vector<std::vector<userPlantParam>>().swap(userPlants_);
    std::vector<std::vector<animalPartsParam>>().swap(animals_);
    std::vector<std::vector<bushPartsParam>>().swap(bushes_);
    std::vector<std::vector<int>>().swap(bushRates_);
    for (auto& group : refs_) group.fill(nullptr);
    engine::log("PartsManager destroy");
}

// Zeroes the plant counts, so it must come before the plants are placed; blocks_ already covers
// all towns since init. With 5 towns in the table, n = 3 gives 21 blocks and n = 6 gives 35.
bool PartsManager::stageOpen(int n) {
    engine::log("stageOpen:%d", n);
    // The per-block bookkeeping covers the table's towns; an opened-town count past them (the record
    // counts one town beyond the last after the bingo stage) opens all of them.
    const int towns = std::clamp(n, 0, getTownCount());
    _worldBlock = GROUND_BLOCK * towns;
    engine::log("_worldBlock:%d", _worldBlock);
    blockPlantCount_.assign(static_cast<size_t>(_worldBlock), 0);
    return true;
}

int PartsManager::getTownCount() const {
    return std::max(static_cast<int>(towerTable_.size()) - 1, 0);
}

void PartsManager::putoutPlantsFromPlayerManager(const VariantList& rows) {
    PlayerManager::getInstance()->updateWorldMap();
    for (const Variant& row : rows) {
        if (row.getType() != Variant::Type::MAP) {
            engine::log("-- PartsManager: a world plant row is not a map --");
            continue;
        }
        const VariantMap& r = row.asVariantMap();
        createPlant(intOf(r, "stage"), intOf(r, "block_no"), intOf(r, "position"), 0, intOf(r, "plant_id"),
                    intOf(r, "growth"), intOf(r, "next"), valueOf(r, "fruit").asVariantList());
    }
}

bool PartsManager::createPlant(int town, int k, int position, int zero, int plantId, int growth, int next,
                               const VariantList& fruits) {
    engine::log("createPlant:%d %d %d %d %d %d", town, k, position, zero, plantId,
                static_cast<int>(blockPlantCount_.size()));
    // Town 2, block 3 gives 14 + 3 - 7 = 10. The 64-bit type keeps a huge town number in a row
    // from overflowing before the checks below reject it.
    const int64_t block = int64_t{GROUND_BLOCK} * town + k - GROUND_BLOCK;
    if (!isOpenTown(town) || k < 0 || k >= GROUND_BLOCK ||
        block >= static_cast<int64_t>(blockPlantCount_.size()) || position < 0 ||
        position >= kPlantPositions || !hasRow(plantMaster_, plantId) || plantId == 0) {
        engine::log("-- PartsManager: plant %d at town %d block %d position %d skipped --", plantId, town, k,
                    position);
        return false;
    }
    const int b = static_cast<int>(block);
    int& count = blockPlantCount_[static_cast<size_t>(b)];
    // The cap matches the grade table createBush will use: three entries for the centre block,
    // seven elsewhere.
    count = std::min(count + 1, k == kCentreBlock ? 3 : GROUND_BLOCK);
    const int growthMax = intOf(plantMaster_[static_cast<size_t>(plantId)].asVariantMap(), "growth_max_num");
    // Both lists grow together, so entry i of plants_ and entry i of userPlants_ describe the same
    // plant.
    plants_[static_cast<size_t>(town)].push_back(
        {growthMax == 3 ? 1 : 0, plantId, b, position, growth, next, 0, fruits});
    userPlants_[static_cast<size_t>(town)].push_back({plantId, growth, static_cast<float>(next)});
    createBush(town, b);
    return true;
}

void PartsManager::createBush(int town, int b) {
    if (!isTown(town) || b < 0 || static_cast<size_t>(b) >= blockPlantCount_.size()) return;
    const int centre = getTowerBlockNo(town);
    const int count = blockPlantCount_[static_cast<size_t>(b)];
    if (count < 1) return;
    // Five plants off centre give index 4 and grade 4. The centre comes from the tower table here
    // but from kCentreBlock in createPlant; the two agree when block_no of town n is 7 * (n - 1) +
    // 3, and min keeps the index in range either way.
    const int grade =
        b == centre ? kCentreGrades[std::min(count, 3) - 1] : kOtherGrades[std::min(count, 7) - 1];
    insertBushData(town, grade, b);
}

// One bush per block: a further plant only changes its grade and leaves its index alone, which
// getBushRate uses to pair it with bushRates_. False for a known block means nothing was added,
// not a failure.
bool PartsManager::insertBushData(int town, int grade, int b) {
    if (!isTown(town)) return false;
    for (bushPartsParam& bush : bushes_[static_cast<size_t>(town)]) {
        if (bush.blockNo == b) {
            bush.bushNo = grade;
            return false;
        }
    }
    bushes_[static_cast<size_t>(town)].push_back({grade, b});
    return true;
}

void PartsManager::putoutAnimalsFromPlayerManager(const VariantList& rows) {
    for (const Variant& row : rows) {
        if (row.getType() != Variant::Type::MAP) {
            engine::log("-- PartsManager: a world animal row is not a map --");
            continue;
        }
        const VariantMap& r = row.asVariantMap();
        const int town = intOf(r, "stage");
        const int animalId = intOf(r, "animal_id");
        const int count = intOf(r, "count");
        if (!isOpenTown(town) || !hasRow(animalMaster_, animalId) || animalId == 0) {
            engine::log("-- PartsManager: animal %d of town %d skipped --", animalId, town);
            continue;
        }
        // A full town takes no more; the rest of the count would only be refused one by one.
        for (int i = 0; i < count && createAnimal(town, animalId, 1, 1); ++i) {
        }
    }
}

// Caps a town at 3 passes of 7, or 21 animals: at pass 2 and count 6 the next call raises pass to
// 3, and later ones are refused. The overloads take animalId in different places and all
// parameters are int, so a mix-up would compile.
bool PartsManager::createAnimal(int town, int animalId, int unit, int spare) {
    if (!isOpenTown(town)) return false;
    const int centre = getTowerBlockNo(town);
    int& pass = townAnimalPass_[static_cast<size_t>(town)];
    if (pass >= kAnimalPasses) return false;
    createAnimal(town, centre, unit, animalId, spare);
    int& count = townAnimalCount_[static_cast<size_t>(town)];
    if (++count >= kAnimalsPerPass) {
        count = 0;
        ++pass;
    }
    return true;
}

// Steps block and slot together; as 7 and 3 share no factor, 21 tries meet every pair once. Around
// centre 10, animals go to block/anchor 10/13, 9/14, 11/15, 8/13, 12/14, 7/15, 13/13, then 10/14,
// so they spread over the town before doubling up.
bool PartsManager::createAnimal(int town, int centre, int unit, int animalId, int /*spare*/) {
    static constexpr int kWalk[GROUND_BLOCK] = {0, -1, 1, -2, 2, -3, 3};
    int slot = 0;
    int attempt = 0;
    // 7 blocks x 3 slots; the town cap keeps one free, the bound keeps a bad centre from looping.
    for (int tries = 0; tries < GROUND_BLOCK * kAnimalSlots * 2; ++tries) {
        const int block = centre + kWalk[attempt];
        BlockFlags* flags = flagsOf(block);
        if (flags && !flags->animalSlot[static_cast<size_t>(slot)]) {
            flags->animalSlot[static_cast<size_t>(slot)] = true;
            engine::log("blockNo:%d", block);
            engine::log("nullPartsNo:%d", slot + kFirstAnimalAnchor);
            animals_[static_cast<size_t>(town)].push_back({unit, animalId, block, slot + kFirstAnimalAnchor});
            return true;
        }
        slot = (slot + 1) % kAnimalSlots;
        attempt = attempt + 1 > GROUND_BLOCK - 1 ? 0 : attempt + 1;
    }
    engine::log("-- PartsManager: no free animal slot around block %d --", centre);
    return false;
}

// Walks up from town 1, so the lowest number wins where ranges overlap; a centre of 10 covers
// blocks 7 to 13.
int PartsManager::isAdmissionTown(int block) const {
    if (towerTable_.size() < 2) return 0;
    for (int n = 1; n < static_cast<int>(towerTable_.size()); ++n) {
        const int centre = getTowerBlockNo(n);
        if (centre - kViewBlocks <= block && block <= centre + kViewBlocks) return n;
    }
    return 0;
}

// 0 is also a valid block number, so the result cannot reveal a missing town; check the town
// number first.
int PartsManager::getTowerBlockNo(int n) const {
    if (!hasRow(towerTable_, n)) {
        engine::log("-- PartsManager: no town %d in the tower table --", n);
        return 0;
    }
    return intOf(towerTable_[static_cast<size_t>(n)].asVariantMap(), "block_no");
}

// Sums the rates of bushes up to three blocks away, finding each by its bush's index, and drops
// the fraction: two rates of 5 make 28.57 and return 28.
int PartsManager::getBushRate(int block) const {
    if (towerTable_.size() < 2) return 0;
    float sum = 0.0f;
    for (size_t n = 1; n < bushes_.size() && n < towerTable_.size(); ++n) {
        const std::vector<bushPartsParam>& bushes = bushes_[n];
        const std::vector<int>& rates = bushRates_[n];
        for (size_t i = 0; i < bushes.size() && i < rates.size(); ++i) {
            const int b = bushes[i].blockNo;
            if (b - kViewBlocks <= block && block <= b + kViewBlocks)
                sum += static_cast<float>(rates[i]) * kRatePerGrade;
        }
    }
    if (sum >= 100.0f) return 100;
    if (sum <= 0.0f) return 0;
    return static_cast<int>(std::trunc(sum));
}

// No player, or no entry for the town, counts as 0 floors cleared. The need is capped at 10, so a
// town of 12 floors is cleared at 10, and one with 0 floors counts as cleared at once.
bool PartsManager::isTownCleared(int town) const {
    const PlayerManager* players = PlayerManager::getInstance();
    int cleared = 0;
    if (players->player != nullptr) {
        const std::vector<int32_t>& floors = players->player->playerParam.stageClearFloor;
        if (town >= 0 && static_cast<size_t>(town) < floors.size())
            cleared = floors[static_cast<size_t>(town)];
    }
    const int floors = std::min(StageManager::getInstance()->getFloorNum(town), kMaxClearedFloors);
    return cleared >= floors;
}

const std::vector<plantPartsParam>& PartsManager::getPlants(int town) const {
    return townEntry(plants_, town, kNoPlants);
}

const std::vector<userPlantParam>& PartsManager::getUserPlants(int town) const {
    return townEntry(userPlants_, town, kNoUserPlants);
}

const std::vector<animalPartsParam>& PartsManager::getAnimals(int town) const {
    return townEntry(animals_, town, kNoAnimals);
}

const std::vector<bushPartsParam>& PartsManager::getBushes(int town) const {
    return townEntry(bushes_, town, kNoBushes);
}

// Counts within the current pass only; the total is 7 * pass + count, so nine animals read as pass
// 1, count 2.
int PartsManager::getTownAnimalCount(int town) const {
    return town >= 0 && static_cast<size_t>(town) < townAnimalCount_.size()
               ? townAnimalCount_[static_cast<size_t>(town)]
               : 0;
}

int PartsManager::getTownAnimalPass(int town) const {
    return town >= 0 && static_cast<size_t>(town) < townAnimalPass_.size()
               ? townAnimalPass_[static_cast<size_t>(town)]
               : 0;
}

// Covers all towns of the table, open or not. The pointer goes stale when init or destroy replaces
// the contents of blocks_.
PartsManager::BlockFlags* PartsManager::flagsOf(int block) {
    if (block < 0 || static_cast<size_t>(block) >= blocks_.size()) return nullptr;
    return &blocks_[static_cast<size_t>(block)];
}

/*
 * Keeps the storehouse counts in two lists, seeded from the package tables and then overwritten by
 * rows of held counts. init must come before the row loaders: it empties both lists, so counts
 * loaded earlier would be lost, and it loads the rows that later supply names. Animals are changed
 * by list position, plants by id and growth stage together. A plant kind can therefore have
 * several records, one for each stage that has been set.
 */
#include "data/StorageManager.h"

#include "Util/CsvLoader.h"
#include "data/MasterTable.h"
#include "engine/base/Log.h"

using engine::VariantList;
using engine::VariantMap;

namespace {
constexpr const char* kAnimalTablePath = "csv/animalDataTable.csv";
constexpr const char* kPlantTablePath = "csv/plantDataTable.csv";

int intOf(const VariantMap& row, const char* key) {
    return engine::valueOf(row, key).asInt();
}
}  // namespace

StorageManager* StorageManager::getInstance() {
    static StorageManager* instance = new StorageManager();
    return instance;
}

void StorageManager::init() {
    engine::log("-- Storage Manager Init --");
    animals_.clear();
    plants_.clear();
    animalRows_ = CsvLoader::getInstance()->load(kAnimalTablePath);
    plantRows_ = CsvLoader::getInstance()->load(kPlantTablePath);
    // List order follows the package rows, and the animal position getters depend on it. Records
    // added later go to the end, so existing positions stay the same until the next init.
    for (const engine::Variant& value : animalRows_) {
        const VariantMap& row = value.asVariantMap();
        animals_.push_back({intOf(row, "id"), engine::valueOf(row, "iconFileName").asString(),
                            engine::valueOf(row, "name").asString(), 0});
    }
    for (const engine::Variant& value : plantRows_) {
        const VariantMap& row = value.asVariantMap();
        plants_.push_back({intOf(row, "id"), engine::valueOf(row, "iconFileName").asString(),
                           engine::valueOf(row, "name").asString(), 0, 0, 0});
    }
}

bool StorageManager::storageAnimalInit(const VariantList& rows) {
    // Rows overwrite counts, they do not add to them: if an id occurs twice, the later row wins.
    // Kinds that no row mentions keep the count they had.
    for (const engine::Variant& value : rows) {
        const VariantMap& row = value.asVariantMap();
        setStorageAnimal(intOf(row, "id"), intOf(row, "count"));
    }
    return true;
}

bool StorageManager::storagePlantInit(const VariantList& rows) {
    for (const engine::Variant& value : rows) {
        const VariantMap& row = value.asVariantMap();
        // The growth stage is part of the key here. After init a plant has a record for stage 0,
        // so a row with id 3, growth 2 and count 5 appends a second record for id 3 and leaves the
        // stage 0 count alone.
        setStoragePlant(intOf(row, "id"), intOf(row, "count"), intOf(row, "growth"));
    }
    return true;
}

void StorageManager::nameFrom(const VariantList& rows, int id, std::string& icon, std::string& name,
                              const char* reader) const {
    // The id serves as a row position here, whereas init reads ids from the "id" column, so the
    // two agree where each package row stands at the position equal to its id.
    icon = MasterTable::asString(rows, id, "iconFileName", reader);
    name = MasterTable::asString(rows, id, "name", reader);
}

void StorageManager::setStorageAnimal(int id, int count) {
    for (animalDataTable& record : animals_) {
        if (record.id == id) {
            record.count = count;
            return;
        }
    }
    animalDataTable record{id, {}, {}, count};
    // The names are filled in before the record is moved into the list, since its strings must not
    // be relied on after the move.
    nameFrom(animalRows_, id, record.iconFileName, record.name, __func__);
    animals_.push_back(std::move(record));
}

void StorageManager::setStoragePlant(int id, int count) {
    // This overload ignores the growth stage and changes the first record with the id. For a plant
    // from the package table that is the stage 0 record made by init, because other stages are
    // appended behind it.
    for (plantDataTable& record : plants_) {
        if (record.id == id) {
            record.count = count;
            return;
        }
    }
    // A record appended without a growth stage holds stage 0.
    plantDataTable record{id, {}, {}, count, 0, 0};
    nameFrom(plantRows_, id, record.iconFileName, record.name, __func__);
    plants_.push_back(std::move(record));
}

void StorageManager::setStoragePlant(int id, int count, int growth) {
    // Id and stage must both match for an update; otherwise a record for that stage is appended,
    // with the same name and icon lookup as for any other stage of the plant.
    if (const int i = plantIndex(id, growth); i >= 0) {
        plants_[static_cast<size_t>(i)].count = count;
        return;
    }
    plantDataTable record{id, {}, {}, count, growth, 0};
    nameFrom(plantRows_, id, record.iconFileName, record.name, __func__);
    plants_.push_back(std::move(record));
}

bool StorageManager::hasAnimalAt(int position, const char* reader) const {
    // The position is an index into the list, not an animal id. The check comes before each access
    // because vector indexing does not check bounds itself.
    if (position >= 0 && static_cast<size_t>(position) < animals_.size()) return true;
    engine::log("-- %s: storehouse position %d outside %zu animals --", reader, position, animals_.size());
    return false;
}

int StorageManager::getAnimalStorageValue(int position) const {
    return hasAnimalAt(position, __func__) ? animals_[static_cast<size_t>(position)].count : 0;
}

void StorageManager::addAnimalStorageValue(int position, int amount) {
    if (hasAnimalAt(position, __func__)) animals_[static_cast<size_t>(position)].count += amount;
}

void StorageManager::subAnimalStorageValue(int position, int amount) {
    if (hasAnimalAt(position, __func__)) animals_[static_cast<size_t>(position)].count -= amount;
}

// A linear scan that returns the first match. The index stays valid while records are only
// appended, but not across init, which rebuilds the list.
int StorageManager::plantIndex(int id, int growth) const {
    for (size_t i = 0; i < plants_.size(); ++i) {
        if (plants_[i].id == id && plants_[i].growth == growth) return static_cast<int>(i);
    }
    return -1;
}

int StorageManager::getPlantStorageValue(int id, int growth) const {
    const int i = plantIndex(id, growth);
    return i < 0 ? 0 : plants_[static_cast<size_t>(i)].count;
}

void StorageManager::addPlantStorageValue(int id, int growth, int amount) {
    const int i = plantIndex(id, growth);
    // Unlike the animal version, a missing record is passed over without a log line and none is
    // created. A stage not held before must first be set through setStoragePlant, or the amount is
    // not counted.
    if (i >= 0) plants_[static_cast<size_t>(i)].count += amount;
}

void StorageManager::subPlantStorageValue(int id, int growth, int amount) {
    const int i = plantIndex(id, growth);
    if (i >= 0) plants_[static_cast<size_t>(i)].count -= amount;
}

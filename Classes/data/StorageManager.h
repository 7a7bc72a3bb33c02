#pragma once
// The storehouse: how many of every animal kind, and of every plant kind per growth stage, the player
// holds there. Kinds, names and icons come from the package tables "csv/animalDataTable.csv" and
// "csv/plantDataTable.csv"; counts from row lists. Kept in memory only.
// A singleton created on first use and never destroyed; main thread only.
#include <vector>

#include "data/animalDataTable.h"
#include "data/plantDataTable.h"
#include "engine/base/Variant.h"

class StorageManager {
public:
    static StorageManager* getInstance();

    // Logs, then rebuilds both lists from the package tables with every count (and growth stage) 0.
    void init();

    // Each row's "id" and "count" (and "growth" for plants) through the setters below; true.
    bool storageAnimalInit(const engine::VariantList& rows);
    bool storagePlantInit(const engine::VariantList& rows);

    // The count of the first record of that id (and growth stage); a new record is appended when there is
    // none, named after the package row at position id (empty names, logged, past the package table).
    void setStorageAnimal(int id, int count);
    void setStoragePlant(int id, int count);
    void setStoragePlant(int id, int count, int growth);

    // Animal counts by list position. A position outside the list reads 0 and changes nothing (logged).
    int getAnimalStorageValue(int position) const;
    void addAnimalStorageValue(int position, int amount);
    void subAnimalStorageValue(int position, int amount);

    // Plant counts by id and growth stage; 0, or nothing done, when no record has them.
    int getPlantStorageValue(int id, int growth) const;
    void addPlantStorageValue(int id, int growth, int amount);
    void subPlantStorageValue(int id, int growth, int amount);

    std::vector<animalDataTable> getAnimalStorage() const { return animals_; }
    std::vector<plantDataTable> getPlantStorage() const { return plants_; }

private:
    StorageManager() = default;
    // Whether the animal list has that position; logs when not.
    bool hasAnimalAt(int position, const char* reader) const;
    // Position of the first plant record of that id and growth stage, or -1.
    int plantIndex(int id, int growth) const;
    // Icon file name and name of the package row at position id.
    void nameFrom(const engine::VariantList& rows, int id, std::string& icon, std::string& name,
                  const char* reader) const;

    std::vector<animalDataTable> animals_;
    std::vector<plantDataTable> plants_;
    engine::VariantList animalRows_;
    engine::VariantList plantRows_;
};

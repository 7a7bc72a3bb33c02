#pragma once
// Kinds of animals (master table 12 "animal_data", row = animal id, row 0 the empty kind) and the
// counters of the animals the player owns (the player record's animalList). A singleton created on first
// use and never destroyed; main thread only. Table getters given an id outside the table, or a row
// without the column, answer 0, 0.0 or "" and log.
#include <string>

#include "data/Animal.h"
#include "engine/base/Variant.h"

class AnimalManager {
public:
    static constexpr int kAnimalTable = 12;

    static AnimalManager* getInstance();

    // Logs and copies the animal table; the attribute-frame rows are the same table's rows.
    void init();

    std::string getAnimalName(int id) const;
    std::string getAnimalIconName(int id) const;
    std::string getAnimalDetailName(int id) const;
    std::string getAnimalRaceName(int id) const;
    int getAnimalAttribute(int id) const;
    int getAnimalCost(int id) const;
    int getAnimalDungeonMagicType(int id) const;
    int getAnimalWorldMagicType(int id) const;
    int getAnimalRare(int id) const;
    int getAnimalPopulation(int id) const;
    int getEvolutionId(int id) const;
    int getEvolutionItemId(int id) const;
    int getDefalutMana(int id) const;
    int getLibraryId(int id) const;
    float getLibraryScale(int id) const;
    // Picture names of an attribute-frame row (the caller passes an attribute as the row).
    std::string getAnimalCostFileName(int row) const;
    std::string getAttributeFrameName(int row) const;
    std::string getDetailCostFileName(int row) const;
    std::string getAttributeDetailFrameName(int row) const;

    // 2 from "level2" held on, else 1 from "level1" on, else 0 (the "level2" test comes first).
    int getMagicLevel(int id, int count) const;
    // The threshold column "level<level + 1>"; 0 (logged) when the row has no such column.
    int getNextMagicLevelNum(int id, int level) const;
    int getSoundMax(int id) const;
    // Entry `index` of the kind's "sound" list; 0 (logged) outside it.
    int getSoundId(int id, int index) const;

    // A new record of that kind (count 1, level 1) with the kind's rarity, attribute and magic type;
    // the caller takes it.
    Animal* createAnimal(int id) const;
    // Position of the kind in the owned-animal list, or -1.
    int getAnimalDataNumId(int id) const;
    // Adds num to the owned count of that kind, capped at its "population": the new count, or 0 when
    // nothing changed (a negative num, a kind not owned, a total of 0 or less).
    int addToAnimalNum(const Animal& animal, int num);
    int addToAnimalOne(const Animal& animal);
    void levelUp(int id, int levels);
    // The first level of a call costs 200 experience, each further one 300.
    void expUp(int id, int exp);
    // Adds the kind this one evolves into to the owned animals, unless it is owned or there is none.
    void evolutionAnimal(int id);
    // "mana_cost" less the count of the owned entry at the position of the kind's "evolution_id" (the
    // plain "mana_cost" when there is no such entry).
    int getNeedUseMana(int id) const;

    engine::VariantList animalDataList;
    engine::VariantList attributeFrameList;

private:
    AnimalManager() = default;
    // The owned record of that kind, or nullptr.
    Animal* ownedAnimal(int id) const;
};

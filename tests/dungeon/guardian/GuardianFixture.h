#pragma once
// The guardian's tests on a built test floor with the run's avatar (the avatar fixture): the guardian,
// animal and magic tables installed, the magics' parameter files written into the package, a recording
// guardian window and a game layer stand-in that pauses the map layer as the run's does.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/AnimalManager.h"
#include "dungeon/avatar/AvatarFixture.h"
#include "dungeon/guardian/GamePauseTarget.h"
#include "dungeon/guardian/GhostManager.h"
#include "dungeon/guardian/GuardianManager.h"
#include "dungeon/guardian/GuardianWindow.h"
#include "engine/scene/Node.h"

namespace guardiantest {

using namespace avatartest;

// A window that keeps what the guardian puts into it and each state it is set to.
class RecordingWindow : public engine::Node, public GuardianWindow {
public:
    static RecordingWindow* create() {
        auto* window = new RecordingWindow();
        window->init();
        window->autorelease();
        return window;
    }
    void setChildSprite(engine::Node* sprite) override { addChild(sprite); }
    void setClipState(int state) override { states.push_back(state); }
    std::vector<int> states;
};

// Pauses the map layer and its children, as the run's game layer does, and records each call.
class PausingLayer : public GamePauseTarget {
public:
    explicit PausingLayer(engine::Node* map) : map_(map) {}
    void setPause(bool pause) override {
        calls.push_back(pause);
        for (engine::Node* node : {map_}) pause ? node->pause() : node->resume();
        for (engine::Node* child : map_->getChildren()) pause ? child->pause() : child->resume();
    }
    std::vector<bool> calls;

private:
    engine::Node* map_;
};

// One magic's table row and its parameter file.
struct MagicSpec {
    std::string file;  // written under res/csv/magicEffect/
    std::string csv;   // the whole file; empty for none
    int manaCost = 0;
    int attribute = 0;
};

// The header line every parameter file starts with.
inline std::string magicCsv(const std::vector<std::string>& rows) {
    std::string text = "id,iValue1,iValue2,iValue3,iValue4,iValue5,fValue1,fValue2\n";
    for (const std::string& row : rows) text += row + "\n";
    return text;
}

// Animal a (1 to 9) casts magic a - 1 at mana cost 10 * a; its attribute is a % 4.
constexpr int kAnimals = 9;
inline int animalOf(int magicType) {
    return magicType + 1;
}

class GuardianTest : public AvatarTest {
protected:
    void SetUp() override {
        AvatarTest::SetUp();
        window = RecordingWindow::create();
        uiLayer->addChild(window);
        pausing = std::make_unique<PausingLayer>(mapLayer);
    }
    void TearDown() override {
        GuardianManager::getInstance()->resetForTesting();
        GhostManager::getInstance()->resetForTesting();
        AvatarTest::TearDown();
        MasterDataManager::getInstance()->init();
        AnimalManager::getInstance()->init();
    }

    // Installs the tables and files for `magics` (magic type = position) and runs the manager's init.
    Guardian* install(const std::vector<MagicSpec>& magics) {
        VariantList magicRows, animalRows, levelRows, avatarRows;
        for (size_t m = 0; m < magics.size(); ++m) {
            if (!magics[m].csv.empty()) package.write("res/csv/magicEffect/" + magics[m].file, magics[m].csv);
            magicRows.emplace_back(VariantMap{{"id", Variant(static_cast<int>(m))},
                                              {"effect_file", Variant(magics[m].file)},
                                              {"mana_cost", Variant(magics[m].manaCost)},
                                              {"attribute", Variant(magics[m].attribute)},
                                              {"magic_name", Variant("magic " + std::to_string(m))},
                                              {"ui_icon_id", Variant(100 + static_cast<int>(m))}});
        }
        animalRows.emplace_back(VariantMap{{"dungeon_magic_type", Variant(0)}, {"mana_cost", Variant(0)}});
        for (int a = 1; a <= kAnimals; ++a)
            animalRows.emplace_back(VariantMap{{"dungeon_magic_type", Variant(a - 1)},
                                               {"mana_cost", Variant(10 * a)},
                                               {"attribute", Variant(a % 4)}});
        const char* values[] = {"fire", "power", "light", "snowstorm", "bubble",
                                "life", "tree",  "bind",  "_double"};
        const char* infos[] = {"fire_info", "power_info", "light_info", "snowstorm_info", "bubble_info",
                               "life_info", "tree_info",  "bind_info",  "double_info"};
        for (int level = 0; level < 3; ++level) {
            VariantMap row;
            for (int k = 0; k < 9; ++k) {
                row[values[k]] = Variant((level + 1) * (k + 2));
                row[infos[k]] = Variant("level " + std::to_string(level) + " of " + std::to_string(k));
            }
            levelRows.emplace_back(row);
        }
        for (int k = 0; k < 3; ++k)
            avatarRows.emplace_back(
                VariantMap{{"name", Variant("giant " + std::to_string(k))},
                           {"avatar_texture", Variant("giant_" + std::to_string(k) + ".png")}});
        FloorPackage::setMaster(GuardianManager::kDungeonMagicTable, magicRows);
        FloorPackage::setMaster(AnimalManager::kAnimalTable, animalRows);
        FloorPackage::setMaster(GuardianManager::kMagicLevelTable, levelRows);
        FloorPackage::setMaster(GuardianManager::kGuardianAvatarTable, avatarRows);
        AnimalManager::getInstance()->init();
        return GuardianManager::getInstance()->init();
    }

    // The run's set-up of the guardian with guardian unit 0 holding `animals` and a support animal.
    void setUpRun(const std::vector<int>& animals, int support = 0, int mana = 100) {
        PlayerManager::getInstance()->init();
        guardianUnit& unit = PlayerManager::getInstance()->player->playerParam.guardianUnits[0];
        unit.animalId1 = animals.size() > 0 ? animals[0] : 0;
        unit.animalId2 = animals.size() > 1 ? animals[1] : 0;
        unit.animalId3 = animals.size() > 2 ? animals[2] : 0;
        unit.avatarCategoryId = 2;
        GuardianManager::getInstance()->initPiku(window, uiLayer, pausing.get(), 0, support);
        guardian()->maxMana = mana;
        guardian()->mana = mana;
    }

    static GuardianManager* manager() { return GuardianManager::getInstance(); }
    static Guardian* guardian() { return GuardianManager::getInstance()->guardian; }

    // Casts with callbacks that count into `starts` and `ends`.
    void cast(int animal, int level = 0) {
        manager()->triggerOnMagic(
            animal, level, [this] { ++starts; }, [this] { ++ends; });
    }

    RecordingWindow* window = nullptr;
    std::unique_ptr<PausingLayer> pausing;
    int starts = 0;
    int ends = 0;
};

}  // namespace guardiantest

#pragma once
// The animal detail sheet, scene id 15 (no screen opens it): for the owned animal at the position the
// player record's selected slot names, its picture in an attribute frame, name, race, cost marks, rarity
// stars, population and the dungeon magic it brings with its effect and three lines of description, all
// placed around the centre of the visible area. A position outside the owned animals shows the sheet
// without an animal. Sends no command. Made only by createScene and owned by its engine scene; main
// thread only.
#include <string>
#include <vector>

#include "ui/WorldSceneLayer.h"

namespace engine {
class Label;
class MenuItemImage;
class Scene;
class Sprite;
}  // namespace engine

class AnimalDetailScene : public WorldSceneLayer {
public:
    static constexpr int kSceneId = 15;
    static constexpr int kFooterTab = 0;
    static constexpr int kStars = 5;
    static constexpr const char* kDetailSheet = "plist/animal_detail.plist";
    static constexpr const char* kAttributeSheet = "plist/attribute_data.plist";
    static constexpr const char* kBackground = "texture/otherScene/animalDetail/animal_detail_background.png";
    static constexpr const char* kReturnPressed = "texture/stageDetail/stage_detail_return_off.png";
    static constexpr const char* kIconBack = "texture/otherScene/animalDetail/animal_detail_icon_back.png";
    static constexpr const char* kStar = "texture/otherScene/animalDetail/animal_detail_star.png";

    // The sheet's labels, in placing order.
    enum LabelIndex { kName, kRace, kPopulation, kMagicTitle, kMagicName, kEffect, kInfo1, kInfo2, kInfo3 };

    static engine::Scene* createScene();
    ~AnimalDetailScene() override;
    bool init() override;
    void update(float dt) override;
    std::string getDescription() const override { return "AnimalDetailScene"; }

    // Pops the scene.
    void returnCallback();

    // The animal shown; 0 when the selected position is outside the owned animals.
    int getAnimalId() const { return animalId; }
    const std::vector<engine::Label*>& getLabels() const { return labels; }
    const std::vector<engine::Sprite*>& getCostMarks() const { return costMarks; }
    const std::vector<engine::Sprite*>& getStars() const { return stars; }
    engine::MenuItemImage* getReturnButton() const { return returnButton; }

private:
    void placeAnimal();

    int animalId = 0;
    std::vector<engine::Label*> labels;
    std::vector<engine::Sprite*> costMarks;
    std::vector<engine::Sprite*> stars;
    engine::MenuItemImage* returnButton = nullptr;
};

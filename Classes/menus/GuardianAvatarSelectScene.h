#pragma once
// The guardian appearance choice, scene id 13 (opened from the guardian customisation for the unit it
// stored): the appearances the player holds in a grid, in the order they were first held, the guardian
// model in the selected one, and the decide button that stores it in the unit, sends it, returns and has
// the customisation redraw at once. It sends nothing on opening. With no appearance held there is nothing
// to select and no decide button. Made only by createScene and owned by its engine scene; main thread only.
#include <string>
#include <vector>

#include "data/itemParamPlayer.h"
#include "ui/WorldSceneLayer.h"

namespace engine {
class Scene;
}
class AnimeSprite;
class BaseUI;
class CustomScrollNode;

class GuardianAvatarSelectScene : public WorldSceneLayer {
public:
    static constexpr int kSceneId = 13;
    static constexpr int kCustomizeSceneId = 12;
    static constexpr int kFooterTab = 1;
    static constexpr int kTitleRow = 5;
    static constexpr int kAppearanceType = 11;
    static constexpr int kBackgroundScreen = 28;
    static constexpr int kFrameScreen = 12;
    static constexpr int kNameScreen = 19;
    static constexpr int kSwitchScreen = 30;
    static constexpr int kModelScreen = 14;
    static constexpr int kTextsScreen = 15;
    static constexpr int kDecideScreen = 20;
    static constexpr int kModelAnime = 19;
    static constexpr float kModelScale = 0.5f;
    static constexpr int kFrameRow = 1;
    static constexpr int kScreenZ = -400;
    static constexpr int kGridNode = 3;
    static constexpr int kNameCell = 34;
    static constexpr int kSwitchCell = 27;
    static constexpr int kButtonSound = 56;
    static constexpr int kUnitCount = 3;
    static constexpr const char* kSheet = "plist/ui_tex_wm_01.plist";
    static constexpr const char* kNameTitle = "巨人の名前";

    static engine::Scene* createScene();
    ~GuardianAvatarSelectScene() override;
    bool init() override;
    void update(float dt) override;
    std::string getDescription() const override { return "GuardianAvatarSelectScene"; }

    void updateAvatarList();
    // Selects the entry at that position; a position outside the list selects nothing.
    void updateAvatar(int position);
    int getAvatarNum(int categoryId) const;
    void selectAvatar(engine::Ref* cell);

    int getUnit() const { return unit; }
    int getSelectedCategory() const { return selectedCategory; }
    int getSelectedPosition() const { return selectedPosition; }
    const std::vector<itemParamPlayer>& getAvatarList() const { return avatarList; }
    const std::vector<BaseUI*>& getCells() const { return cells; }
    BaseUI* getFrame() const { return frameUi; }
    BaseUI* getTexts() const { return textsUi; }
    BaseUI* getDecideButton() const { return decideButton; }
    AnimeSprite* getModel() const { return model; }
    CustomScrollNode* getGrid() const { return grid; }

private:
    void decide();

    int unit = 0;
    int selectedCategory = 0;
    int selectedPosition = -1;
    std::vector<itemParamPlayer> avatarList;
    std::vector<BaseUI*> cells;
    CustomScrollNode* grid = nullptr;
    AnimeSprite* model = nullptr;
    BaseUI* frameUi = nullptr;
    BaseUI* textsUi = nullptr;
    BaseUI* decideButton = nullptr;
};

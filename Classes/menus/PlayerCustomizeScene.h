#pragma once
// The avatar customisation, scene id 11 (opened from the guardian customisation): the costumes the player
// holds in a grid, the avatar in the chosen costume and gender on a preview, the gender switch, the
// rename of the player, and the decide button that stores the choice in the dungeon avatar, sends it and
// returns. It asks the server for the customisation on opening and rebuilds the grid from every reply.
// With no costume held the grid is empty and nothing is selected; the preview keeps the current avatar.
// Made only by createScene and owned by its engine scene; main thread only.
#include <string>
#include <vector>

#include "data/itemParamPlayer.h"
#include "engine/base/RefPtr.h"
#include "ui/WorldSceneLayer.h"

namespace engine {
class Scene;
}
class AnimeSprite;
class BaseUI;
class CustomScrollNode;
class InputProfileLayer;

class PlayerCustomizeScene : public WorldSceneLayer {
public:
    static constexpr int kSceneId = 11;
    static constexpr int kFooterTab = 1;
    static constexpr int kTitleRow = 7;
    static constexpr int kCostumeType = 10;
    static constexpr int kBackgroundScreen = 28;
    static constexpr int kFrameScreen = 12;
    static constexpr int kNameButtonScreen = 19;
    static constexpr int kSwitchScreen = 30;
    static constexpr int kPreviewScreen = 14;
    static constexpr int kTextsScreen = 15;
    static constexpr int kGenderScreen = 32;
    static constexpr int kDecideScreen = 20;
    static constexpr int kPreviewAnime = 54;
    static constexpr int kFrameRow = 1;
    static constexpr int kScreenZ = -400;
    static constexpr int kGridNode = 3;
    static constexpr int kSwitchCell = 28;
    static constexpr int kMaleCell = 23;
    static constexpr int kFemaleCell = 24;
    static constexpr int kCellMapSize = 5;
    static constexpr int kPopupRow = 3;
    static constexpr int kButtonSound = 56;
    static constexpr int kDecideSound = 57;
    static constexpr const char* kNameTitle = "わたしの名前";
    static constexpr const char* kTextsIcon = "cus/icon_content_03.png";

    static engine::Scene* createScene();
    ~PlayerCustomizeScene() override;
    bool init() override;
    void update(float dt) override;
    std::string getDescription() const override { return "PlayerCustomizeScene"; }

    void updateAvatarList();
    // Selects the entry at that position; a position outside the list selects nothing.
    void updateAvatar(int position);
    int getAvatarNum(int categoryId) const;
    void selectAvatar(engine::Ref* cell);
    void sexCallback();
    void showEditName();
    // Stores the choice in the avatar, sends it and pops the scene.
    void returnCallback();

    // What the preview shows for category c and gender g on every part: cell map c / 5, the cell of
    // the avatar row c for g.
    void applyPreview();

    int getCostumeCategory() const { return costumeCategory; }
    int getGender() const { return gender; }
    const std::vector<itemParamPlayer>& getAvatarList() const { return avatarList; }
    const std::vector<BaseUI*>& getCells() const { return cells; }
    BaseUI* getFrame() const { return frameUi; }
    BaseUI* getTexts() const { return textsUi; }
    BaseUI* getNameButton() const { return nameButton; }
    BaseUI* getSwitchButton() const { return switchButton; }
    BaseUI* getGenderButton() const { return genderButton; }
    BaseUI* getDecideButton() const { return decideButton; }
    AnimeSprite* getPreview() const { return preview; }
    CustomScrollNode* getGrid() const { return grid; }
    InputProfileLayer* getNamePopUp() const { return namePopUp.get(); }

private:
    BaseUI* makeButton(int screen, const std::function<void()>& onTap);
    void decide();
    void rename();

    int costumeCategory = 0;
    int gender = 0;
    std::vector<itemParamPlayer> avatarList;
    std::vector<BaseUI*> cells;
    CustomScrollNode* grid = nullptr;
    AnimeSprite* preview = nullptr;
    BaseUI* frameUi = nullptr;
    BaseUI* textsUi = nullptr;
    BaseUI* nameButton = nullptr;
    BaseUI* switchButton = nullptr;
    BaseUI* genderButton = nullptr;
    BaseUI* decideButton = nullptr;
    engine::RefPtr<InputProfileLayer> namePopUp;
};

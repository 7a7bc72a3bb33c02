#pragma once
// Scene 30, the list of the opened towns: one row per town with its title, progress icon and its plant
// and animal counts against the town limits; a row's button opens the town detail (scene 31) for that
// town. Reads the player record and sends nothing. Made only by createScene and owned by its engine
// scene; main thread only.
#include <string>
#include <vector>

#include "ui/WorldSceneLayer.h"

class BaseUI;
class CustomScrollNode;

namespace engine {
class Scene;
}

class TownListScene : public WorldSceneLayer {
public:
    static constexpr int kSceneId = 30;
    static constexpr int kFooterTab = 2;
    static constexpr int kTitleRow = 30;
    static constexpr int kBackScreen = 28;
    static constexpr int kFrameScreen = 33;
    static constexpr int kRowScreen = 89;
    static constexpr int kRowBaseScreen = 90;
    static constexpr int kWindowRow = 2;
    static constexpr int kListTextRow = 4;
    static constexpr int kFrameZ = -600;
    static constexpr int kButtonSound = 56;
    static constexpr int kTownDetailScene = 31;

    TownListScene() = default;
    ~TownListScene() override;
    // The engine scene with the list layer; without the layer when its set-up fails.
    static engine::Scene* createScene();
    bool init() override;
    void update(float dt) override;
    std::string getDescription() const override { return "TownListScene"; }

    // Built once, at set-up.
    void showTownList();
    // The town detail of the selected row, on its plant page.
    void onTouchItem();

    BaseUI* getFrame() const { return frame; }
    const std::vector<BaseUI*>& getRows() const { return rows; }
    const std::vector<BaseUI*>& getRowButtons() const { return rowButtons; }
    int getSelectedRow() const { return selectedRow; }
    bool getIsOpened() const { return opened; }

private:
    BaseUI* frame = nullptr;
    std::vector<BaseUI*> rowButtons;
    std::vector<BaseUI*> rows;
    CustomScrollNode* list = nullptr;
    int selectedRow = 0;
    bool opened = false;
};

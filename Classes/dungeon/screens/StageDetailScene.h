#pragma once
// The floor list of one dungeon: one row per open floor of the selected stage, deepest first, with the
// floor's name, stamina cost, current mark and cleared mark. Tapping a row's button selects that floor in
// the stage manager, moves the current mark on when it was the current floor, and calls the owner back;
// the owner opens the dungeon setting screen. Registered as scene 6 but used as a layer: the owner
// creates it, calls init, installs the headline and callbacks, calls showStage and adds it as a child,
// which owns it. On its first appearance guide 25 explains the list. Main thread only.
#include <functional>
#include <string>

#include "engine/scene/Scene.h"
#include "ui/WorldSceneLayer.h"

class FirstActionLayer;

class StageDetailScene : public WorldSceneLayer {
public:
    static constexpr int kFrameScreen = 33;
    static constexpr int kRowScreen = 34;
    static constexpr int kFrameRow = 2;
    static constexpr int kFrameZ = -300;
    static constexpr int kListTextRow = 0;
    static constexpr int kGuide = 25;
    static constexpr int kGuideZ = 100;
    static constexpr int kButtonSound = 56;
    static constexpr float kRowWidth = 612.0f;
    static constexpr float kRowHeight = 132.0f;
    static constexpr float kListWidth = 612.0f;
    static constexpr float kListHeight = 874.0f;
    // Frame widgets: node 0 the background, node 2 the list.
    static constexpr int kBackGroundNode = 0;
    static constexpr int kListNode = 2;

    // The factory of scene id 6: a new scene holding one initialised layer with no list.
    static engine::Scene* createScene();

    StageDetailScene() = default;
    ~StageDetailScene() override;
    std::string getDescription() const override { return "StageDetailScene"; }

    using WorldSceneLayer::init;
    // Only the tap-effect base: no header, footer or frame of its own.
    bool init() override;
    void update(float dt) override;

    // Builds the list; the flag shows the frame's background (the world map shows it, the bingo event's
    // floor choice does not).
    void showStage(bool showBackGround);
    // The sender is a row button; its tag is the floor index.
    void floorCallback(engine::Ref* sender);
    // Moves the current mark on when the floor was the current one, then calls onFloorSelected.
    void drawConfirmDialog(int floor);
    void showFirstAction(int guide);

    BaseUI* getFrame() const { return frameUi; }
    FirstActionLayer* getFirstActionLayer() const { return firstActionLayer.get(); }
    // Row screens top to bottom, and their buttons.
    const std::vector<BaseUI*>& getRows() const { return rows; }
    const std::vector<BaseUI*>& getRowButtons() const { return rowButtons; }

    // Set by the owner; gets this layer.
    Callback onFloorSelected;

private:
    void bindRowButton(BaseUI* button, int position);

    BaseUI* frameUi = nullptr;
    bool isRowPressed = false;
    int pressedRow = 0;
    engine::RefPtr<FirstActionLayer> firstActionLayer;
    std::vector<BaseUI*> rows;
    std::vector<BaseUI*> rowButtons;
};

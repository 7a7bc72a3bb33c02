#pragma once
// The chooser of the friend support for the next run: the candidates the setting screen loaded, one row
// each with level, name, partner animal, its dungeon magic with level and its mana cost. Tapping a
// candidate's button chooses it (copying its record into the player record) or, on the chosen one, removes
// the choice, and closes the chooser; onClose runs when the frame has closed. The headline's return button
// removes it without a choice. Created by the dungeon setting screen as its child, which owns it. Main
// thread only.
#include <string>
#include <vector>

#include "ui/WorldSceneLayer.h"

class SupportSelectLayer : public WorldSceneLayer {
public:
    static constexpr int kFrameScreen = 33;
    static constexpr int kRowScreen = 40;
    static constexpr int kFrameRow = 2;
    static constexpr int kFrameZ = -300;
    static constexpr int kListTextRow = 2;
    static constexpr int kHeadLineRow = 3;
    static constexpr int kListNode = 2;
    static constexpr int kButtonSound = 56;
    static constexpr float kRowWidth = 612.0f;
    static constexpr float kRowHeight = 166.0f;
    static constexpr float kListWidth = 612.0f;
    static constexpr float kListHeight = 874.0f;

    SupportSelectLayer() = default;
    ~SupportSelectLayer() override;
    std::string getDescription() const override { return "SupportSelectLayer"; }

    using WorldSceneLayer::init;
    bool init() override;
    void update(float dt) override;

    void showSupportSelect();
    // The sender is a row button; its tag is the candidate's 1-based index.
    void supportSelect(engine::Ref* sender);

    BaseUI* getFrame() const { return frameUi; }
    const std::vector<BaseUI*>& getRows() const { return rows; }
    const std::vector<BaseUI*>& getRowButtons() const { return rowButtons; }

    // Set by the owner; gets this layer once the frame has closed after a choice.
    Callback onClose;

private:
    BaseUI* frameUi = nullptr;
    std::vector<BaseUI*> rows;
    std::vector<BaseUI*> rowButtons;
};

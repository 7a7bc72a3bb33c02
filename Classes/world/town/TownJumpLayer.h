#pragma once
// The popup in which the player picks the town the guardian jumps to: the opened towns, one row each with
// its title, progress icon and a button. Releasing a row's button runs the jump callback with the row's
// town index (town number − 1); the owner starts the jump and closes the popup. A world-scene layer for its
// headline, without header and footer. Made with engine::createAutoreleased and owned by the scene layer
// it is added to; main thread only.
#include <functional>
#include <string>
#include <vector>

#include "ui/WorldSceneLayer.h"

class BaseUI;
class CustomScrollNode;

class TownJumpLayer : public WorldSceneLayer {
public:
    static constexpr int kFrameScreen = 33;
    static constexpr int kRowScreen = 110;
    static constexpr int kRowBaseScreen = 90;
    static constexpr int kWindowRow = 2;
    static constexpr int kListTextRow = 3;
    static constexpr int kFrameZ = -300;

    TownJumpLayer() = default;
    ~TownJumpLayer() override;
    // The tap-effect base, the frame and its opening, the list; false when the base fails.
    bool init() override;
    void update(float dt) override;
    std::string getDescription() const override { return "TownJumpLayer"; }

    void setCallback(const std::function<void(int townIndex)>& callback) { jumpCallback = callback; }
    // Built once, at set-up.
    void refreshList();
    // Runs the jump callback with the chosen town, when one is stored.
    void touchJump();
    // The frame plays on to its end; then the popup removes itself.
    void closePopUp();

    BaseUI* getFrame() const { return frame; }
    const std::vector<BaseUI*>& getRowButtons() const { return rowButtons; }
    int getChosenTown() const { return chosenTown; }

    std::function<void(int townIndex)> jumpCallback;

private:
    BaseUI* frame = nullptr;
    std::vector<BaseUI*> rowButtons;
    CustomScrollNode* scroll = nullptr;
    int chosenTown = 0;
};

#pragma once
// The world map's small command popup: a frame (screen 141) with a headline and a scrolling column of
// labelled buttons (screen 27 on row screen 142), each running the owner's callback; it plays its opening,
// holds open, and on closeCommand plays its closing and removes itself; its destruction runs the close
// callback. Made with engine::createAutoreleased<CommandLayer>() and added to the world map's layer, which
// owns it. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "ui/WorldSceneLayer.h"

class BaseUI;

class CommandLayer : public WorldSceneLayer {
public:
    using Action = std::function<void()>;
    static constexpr int kFrameScreen = 141;
    static constexpr int kRowScreen = 142;
    static constexpr int kButtonScreen = 27;
    static constexpr int kFrameZ = -300;
    static constexpr float kRowWidth = 750.0f;
    static constexpr float kRowHeight = 108.0f;
    static constexpr float kViewHeight = 648.0f;
    static constexpr int kWindowRow = 3;
    static constexpr int kOpenFrame = 13;
    static constexpr int kButtonSound = 56;

    ~CommandLayer() override;
    bool init() override;
    void update(float dt) override;
    std::string getDescription() const override { return "CommandLayer"; }

    void setInfo3(const std::vector<std::string>& labels, const std::vector<Action>& callbacks);
    void closeCommand();

    BaseUI* getFrame() const { return frame; }
    const std::vector<BaseUI*>& getButtons() const { return buttons; }
    int getChosenIndex() const { return chosenIndex; }

    // Set by the owner; runs when the popup is destroyed.
    Action closeCallback;

private:
    BaseUI* frame = nullptr;
    std::vector<BaseUI*> buttons;
    std::vector<Action> callbacks;
    int chosenIndex = -1;
    bool pressed = false;
};

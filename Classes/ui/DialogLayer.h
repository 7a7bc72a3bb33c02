#pragma once
// The message dialog: a window (screen 10) that opens with its animation, shows a title, four text lines
// and one to three buttons, each with its label, look, sound and callback, and closes with its animation,
// after which it runs closeCallback and removes itself. The owner makes it with
// engine::createAutoreleased<DialogLayer>(), fills it with setData once and adds it to a layer, which then
// owns it. Main thread only.
#include <string>
#include <vector>

#include "ui/ModalLayer.h"

class DialogLayer : public ModalLayer {
public:
    static constexpr int kFrameScreen = 10;
    static constexpr int kWideButtonScreen = 8;
    static constexpr int kNarrowButtonScreen = 48;
    static constexpr int kWindowRow = 3;
    static constexpr int kTextLines = 4;
    static constexpr int kMaxButtons = 3;
    static constexpr int kWideCellOffset = 9;
    static constexpr int kNarrowCellOffset = 20;
    static constexpr int kButtonSoundBase = 56;
    static constexpr int kOutlineWidth = 3;
    static constexpr float kCloseRetrySeconds = 0.5f;

    DialogLayer() = default;
    ~DialogLayer() override;
    // The engine layer's set-up; no button held.
    bool init() override;
    std::string getDescription() const override { return "DialogLayer"; }

    // Builds the dialog. A cell or callback missing for a button reads as cell 0 or no callback; names
    // beyond the third are not shown (the window has anchors for three).
    void setData(std::string title, std::vector<std::string> texts, std::vector<std::string> buttonNames,
                 std::vector<int> buttonCells, std::vector<Callback> buttonCallbacks);
    // The same with cell 0 for every button.
    void setData(std::string title, std::vector<std::string> texts, std::vector<std::string> buttonNames,
                 std::vector<Callback> buttonCallbacks);

    // Buttons dead, the window plays its closing part, the close sound. The end of that animation runs
    // closeCallback and removes the dialog. Once closing, the window's open pose no longer holds it.
    void closeDialog();
    // 0 or 1: which of the two backgrounds shows (1 after setData); any other value changes nothing.
    void setBackGround(int background);
    // One flag per button: a flagged button shows its image 0 and takes no touches.
    void setIsButtonImage(const std::vector<bool>& flags);
    // One cell per button: its body's cell set and its label colours.
    void setButtonCell(const std::vector<int>& cells);

    void leftCallback(engine::Ref* sender);
    void rightCallback(engine::Ref* sender);

    BaseUI* getFrame() const { return frame; }
    const std::vector<BaseUI*>& getButtons() const { return buttons; }

    Callback leftButtonCallback;
    Callback rightButtonCallback;

private:
    void buildButton(int i, int n);
    void onButtonBegan(int i);
    void onButtonCancelled(int i);
    void onButtonEnded(int i);
    int cellOf(int i) const;
    int cellOffset() const;

    bool isButtonHeld = false;
    int heldButton = 0;
    BaseUI* frame = nullptr;
    // Children of frame's anchors; frame owns them.
    std::vector<BaseUI*> buttons;
    std::vector<int> buttonCells;
    std::vector<Callback> buttonCallbacks;
};

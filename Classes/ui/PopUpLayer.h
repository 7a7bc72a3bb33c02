#pragma once
// The generic confirmation and notice popup: a window (screen 49) that opens with its animation and shows
// a title, two body lines, up to four numbers beside item icons in the groups of one of seven layout types,
// and one to three buttons that each run the owner's callback; it closes with its animation, runs
// closeCallback and removes itself. The owner makes it with engine::createAutoreleased<PopUpLayer>(),
// fills it with setData once and adds it to one of its layers, which then owns it. Main thread only.
#include <array>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "ui/ModalLayer.h"

class PopUpLayer : public ModalLayer {
public:
    static constexpr int kFrameScreen = 49;
    static constexpr int kWideButtonScreen = 8;
    static constexpr int kNarrowButtonScreen = 48;
    static constexpr int kWindowRow = 3;
    static constexpr int kMaxButtons = 3;
    static constexpr int kButtonSoundBase = 56;
    static constexpr int kOutlineWidth = 3;
    static constexpr float kCloseRetrySeconds = 0.5f;
    // Widget offsets of the second window panel against the first.
    static constexpr int kSecondPanelNodes = 10;
    static constexpr int kSecondPanelTexts = 3;
    static constexpr int kSecondPanelWidgets = 7;

    PopUpLayer() = default;
    ~PopUpLayer() override;
    // The engine layer's set-up; no button held, no close callback.
    bool init() override;
    std::string getDescription() const override { return "PopUpLayer"; }

    // Builds the popup of layout type 0 to 6 (any other value: one button on the first panel). texts[0] is
    // the title, texts[1] and [2] the body; numbers[0] to [3] are shown in decimal; iconIds are icon rows
    // (-1 in type 3 hides that icon and its number). Contents missing from a list read as "", 0, no icon,
    // cell 0 or no callback.
    void setData(int type, const std::vector<std::string>& texts, const std::vector<int>& iconIds,
                 const std::vector<int>& numbers, const std::vector<int>& buttonCells,
                 const std::vector<std::string>& buttonLabels, const std::vector<Callback>& buttonCallbacks);
    // Colours the seven number labels of the panel in use: label 0 colors[0], labels 1 to 3 and 4 to 6
    // colors[1] to [3].
    void setValueColor(const std::vector<engine::Color3B>& colors);
    // A disabled button shows its image 0 and takes no touches.
    void setButtonEnable(int index, bool enable);
    // Buttons dead, the window plays its closing part, the close sound; the end of that animation runs
    // closeCallback and removes the popup. Once closing, the window's open pose no longer holds it.
    void closePopUp();

    bool getIsSecondPanel() const { return isSecondPanel != 0; }
    BaseUI* getFrame() const { return frame; }
    BaseUI* getButton(int i) const { return i >= 0 && i < kMaxButtons ? buttons[i] : nullptr; }
    int getButtonCount() const { return buttonCount; }

private:
    void fillFirstPanel(int layout, const std::vector<std::string>& texts, const std::vector<int>& iconIds,
                        const std::vector<std::string>& numbers);
    void fillSecondPanel(int layout, const std::vector<std::string>& texts, const std::vector<int>& iconIds,
                         const std::vector<std::string>& numbers);
    // Texts first..first+2 and the seven labels from `label` on.
    void fillTextsAndNumbers(int firstText, int firstLabel, const std::vector<std::string>& texts,
                             const std::vector<std::string>& numbers);
    void setIcon(int image, int iconId);
    void buildButton(int i, int n, const std::vector<int>& cells, const std::vector<std::string>& labels);
    void onButtonBegan(int i, bool single);
    void onButtonCancelled(int i, bool single);
    void onButtonEnded(int i, bool single);
    int cellOf(int i) const;

    bool isButtonHeld = false;
    int heldButton = 0;
    std::vector<Callback> buttonCallbacks;
    BaseUI* frame = nullptr;
    // Children of frame's anchors; frame owns them. Empty slots stay null.
    std::array<BaseUI*, kMaxButtons> buttons{};
    int buttonCount = 0;
    std::vector<int> buttonCells;
    int isSecondPanel = 0;
};

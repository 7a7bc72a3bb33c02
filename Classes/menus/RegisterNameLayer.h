#pragma once
// A name-entry dialog no screen opens: the message dialog with a text field of at most ten characters
// above its buttons, whose second button is held as an image that takes no touch while the last
// forbidden-word check rejected the text (looked at again every second while the dialog lives). Made by
// its owner with engine::createAutoreleased, filled with setData once and added to a layer, which then
// owns it. Main thread only.
#include <string>
#include <vector>

#include "ui/DialogLayer.h"

class InputKeybordDataBox;

class RegisterNameLayer : public DialogLayer {
public:
    static constexpr int kTextLines = 5;
    static constexpr int kPlaceholderLine = 4;
    static constexpr float kBoxDy = 70.0f;
    static constexpr int kBoxZ = 5;
    static constexpr float kFontSize = 32.0f;
    static constexpr int kMaxLength = 10;
    static constexpr float kRefreshSeconds = 1.0f;

    ~RegisterNameLayer() override;
    std::string getDescription() const override { return "RegisterNameLayer"; }
    void update(float dt) override {}

    // Lines past the given ones read as empty: the fifth is the field's placeholder.
    void setData(std::string title, std::vector<std::string> texts, std::vector<std::string> buttonNames,
                 std::vector<Callback> buttonCallbacks);
    void refreshLayer();
    // The text entered, with the checked word put in when the check replaced it.
    std::string getKeybordData();

    InputKeybordDataBox* getInputBox() const { return inputBox; }

private:
    InputKeybordDataBox* inputBox = nullptr;
};

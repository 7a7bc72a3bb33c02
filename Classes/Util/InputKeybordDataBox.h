#pragma once
// The game's one text field: a layer owning an engine edit box, keeping the text typed so far, reporting
// editing to the screen that owns it through three callback slots, and sending the text to the server's
// forbidden-word check. wordReflesh swaps in the server's filtered word once the check's reply is in the
// player record. Owned by the popup that adds it; main thread only.
#include <functional>
#include <string>

#include "engine/scene/Layer.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/EditBoxDelegate.h"

class InputKeybordDataBox : public engine::Layer, public engine::ui::EditBoxDelegate {
public:
    using Callback = std::function<void(InputKeybordDataBox* box)>;
    using CheckCallback = std::function<void(InputKeybordDataBox* box, const std::string& text)>;

    static constexpr float kDefaultWidth = 290.0f;
    static constexpr float kDefaultHeight = 60.0f;
    static constexpr int kDefaultMaxLength = 10;
    static constexpr float kFontSize = 26.0f;
    static constexpr const char* kFontName = "arial";
    static constexpr const char* kPlaceholder = "ここに入力してね";

    static InputKeybordDataBox* create();
    bool init() override;
    // Initialises the layer and adds it to parent.
    bool init(engine::Node* parent);
    ~InputKeybordDataBox() override;
    std::string getDescription() const override { return "InputKeybordDataBox"; }

    // The edit box with the defaults (done key, "arial" 26 in black, the placeholder, one line of at most
    // 10 characters, empty), added to the box; the text and the forbidden flag are cleared.
    engine::ui::EditBox* createInputBox(const engine::Size& size, const std::string& background);
    engine::ui::EditBox* createInputBox(const engine::Size& size);
    engine::ui::EditBox* createInputBox();
    // Makes the box the edit box's delegate again unless it already is.
    void setDelegateEditBox();

    // Sends the kept text to the forbidden-word check when it is not empty.
    void initNgWordCheck();
    // After the check's reply is merged: true (and the kept text becomes the filtered word) when the
    // server replaced the text.
    bool wordReflesh();

    void editBoxEditingDidBegin(engine::ui::EditBox* editBox) override;
    void editBoxTextChanged(engine::ui::EditBox* editBox, const std::string& text) override;
    void editBoxEditingDidEnd(engine::ui::EditBox* editBox) override;
    void editBoxReturn(engine::ui::EditBox* editBox) override;

    std::string _inputStringData;
    engine::ui::EditBox* _editBox = nullptr;
    Callback _beginCallback;
    Callback _endCallback;
    Callback _changeCallback;
    // When set, each forbidden-word check the box would send is handed to it with the text instead, so
    // that the owner can send the checks one at a time and tell which text an answer belongs to.
    CheckCallback _checkCallback;
    bool _isNgWord = false;

private:
    void sendCheck();
};

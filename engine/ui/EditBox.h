#pragma once
// A one-field text input. Headless, its keyboard is driven by calls: a tap on the box (or
// openKeyboard) opens it, typeText and deleteBackward edit the text as a player would (input mode and
// maximum length apply), pressReturn closes it with the return key and closeKeyboard without. One
// keyboard is open at a time; getEditingBox() names its box, so a driver can type into whatever box
// the screen opened. setText is the program's own change: no filter, no limit, no event. Owned by its
// parent. Main thread only.
#include <string>

#include "engine/ui/EditBoxDelegate.h"
#include "engine/ui/Widget.h"
#include "engine/ui/WidgetPicture.h"

namespace engine::ui {

class EditBox : public Widget {
public:
    enum class InputMode { ANY, EMAIL_ADDRESS, NUMERIC, PHONE_NUMBER, URL, DECIMAL, SINGLE_LINE };
    enum class KeyboardReturnType { DEFAULT, DONE, SEND, SEARCH, GO, NEXT };

    EditBox() = default;
    ~EditBox() override;
    static EditBox* create(const Size& size, const std::string& background = "",
                           TextureResType type = TextureResType::LOCAL);
    using Widget::init;
    bool init(const Size& size, const std::string& background, TextureResType type);
    std::string getDescription() const override { return "EditBox"; }
    // What the box shows: the text, or the placeholder while the text is empty.
    std::string describeText() const override { return text_.empty() ? placeholder_ : text_; }

    void setText(const std::string& text) { text_ = text; }
    const std::string& getText() const { return text_; }
    void setFont(const std::string& name, float size);
    void setFontName(const std::string& name) { fontName_ = name; }
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float size) { fontSize_ = size; }
    float getFontSize() const { return fontSize_; }
    void setFontColor(const Color3B& color) { fontColor_ = Color4B(color); }
    void setFontColor(const Color4B& color) { fontColor_ = color; }
    const Color4B& getFontColor() const { return fontColor_; }

    void setPlaceHolder(const std::string& text) { placeholder_ = text; }
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setPlaceholderFont(const std::string& name, float size);
    void setPlaceholderFontName(const std::string& name) { placeholderFontName_ = name; }
    const std::string& getPlaceholderFontName() const { return placeholderFontName_; }
    void setPlaceholderFontSize(float size) { placeholderFontSize_ = size; }
    float getPlaceholderFontSize() const { return placeholderFontSize_; }
    void setPlaceholderFontColor(const Color3B& color) { placeholderFontColor_ = Color4B(color); }
    void setPlaceholderFontColor(const Color4B& color) { placeholderFontColor_ = color; }
    const Color4B& getPlaceholderFontColor() const { return placeholderFontColor_; }

    // Characters (UTF-8 code points) the player may type; 0 or less: no limit.
    void setMaxLength(int length) { maxLength_ = length; }
    int getMaxLength() const { return maxLength_; }
    void setInputMode(InputMode mode) { inputMode_ = mode; }
    InputMode getInputMode() const { return inputMode_; }
    void setReturnType(KeyboardReturnType type) { returnType_ = type; }
    KeyboardReturnType getReturnType() const { return returnType_; }
    void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
    EditBoxDelegate* getDelegate() const { return delegate_; }
    const WidgetPicture& getBackgroundPicture() const { return background_; }

    // --- The headless keyboard ----------------------------------------------------------------------
    // Opens the keyboard (began), closing another box's first; nothing when already open.
    void openKeyboard();
    // Appends what the mode accepts, up to the maximum length, opening the keyboard first when needed;
    // text changed once when anything was added. Numeric mode takes digits only, decimal digits and
    // ".", phone digits and "+*#"; every mode but ANY drops line breaks.
    void typeText(const std::string& text);
    // Removes the last character (text changed) while the keyboard is open.
    void deleteBackward();
    // Closes the keyboard with the return key: ended, then return. Nothing when it is not open.
    void pressReturn();
    // Closes the keyboard without the return key: ended.
    void closeKeyboard();
    bool isEditing() const { return editing_; }
    // The box whose keyboard is open, or nullptr.
    static EditBox* getEditingBox();

protected:
    void handleRelease(Touch* touch, bool tapped) override;

private:
    bool accepts(char32_t c) const;
    void finishEditing(bool returnKey);

    std::string text_;
    std::string fontName_;
    float fontSize_ = 20.0f;
    Color4B fontColor_ = Color4B::WHITE;
    std::string placeholder_;
    std::string placeholderFontName_;
    float placeholderFontSize_ = 20.0f;
    Color4B placeholderFontColor_{166, 166, 166, 255};
    int maxLength_ = 0;
    InputMode inputMode_ = InputMode::ANY;
    KeyboardReturnType returnType_ = KeyboardReturnType::DEFAULT;
    EditBoxDelegate* delegate_ = nullptr;
    WidgetPicture background_;
    bool editing_ = false;
};

}  // namespace engine::ui

/*
 * Holds a button's state: three pictures, and a title kept as plain text, font, size and colour
 * fields. The title setters only store their value and the getters hand it back unchanged. Two
 * overrides tell the base class which picture gives the size and which text describes the button.
 */
#pragma once
// A push button: normal, pressed and disabled pictures and an optional title. Touch-enabled from the
// start; its size follows the normal picture (see Widget::ignoreContentAdaptWithSize). Owned by its
// parent. Main thread only.
#include "engine/ui/Widget.h"
#include "engine/ui/WidgetPicture.h"

namespace engine::ui {

class Button : public Widget {
public:
    Button() = default;
    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "", TextureResType type = TextureResType::LOCAL);
    bool init() override;
    bool init(const std::string& normal, const std::string& pressed, const std::string& disabled,
              TextureResType type);
    std::string getDescription() const override { return "Button"; }
    std::string describeText() const override { return titleText_; }

    // One type covers all three names; pictures from different sources need the single loads
    // below.
    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType type = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL);
    // These getters return references to members, so a reference lasts only as long as the button
    // and shows later loads into that picture.
    const WidgetPicture& getNormalPicture() const { return normal_; }
    const WidgetPicture& getPressedPicture() const { return pressed_; }
    const WidgetPicture& getDisabledPicture() const { return disabled_; }
    // The picture shown now: disabled when disabled, pressed while highlighted, otherwise normal.
    const WidgetPicture& getCurrentPicture() const;

    // Stores the text and leaves the size alone, so a long title does not widen the button.
    void setTitleText(const std::string& text) { titleText_ = text; }
    const std::string& getTitleText() const { return titleText_; }
    void setTitleFontName(const std::string& name) { titleFontName_ = name; }
    const std::string& getTitleFontName() const { return titleFontName_; }
    void setTitleFontSize(float size) { titleFontSize_ = size; }
    float getTitleFontSize() const { return titleFontSize_; }
    void setTitleColor(const Color3B& color) { titleColor_ = color; }
    const Color3B& getTitleColor() const { return titleColor_; }

protected:
    // Points at the member itself, so the pointer stays good while the button lives. Pressed and
    // disabled pictures of another size have no say here.
    const WidgetPicture* getSizingPicture() const override { return &normal_; }

private:
    WidgetPicture normal_;
    WidgetPicture pressed_;
    WidgetPicture disabled_;
    std::string titleText_;
    std::string titleFontName_;
    float titleFontSize_ = 24.0f;
    Color3B titleColor_ = Color3B::WHITE;
};

}  // namespace engine::ui

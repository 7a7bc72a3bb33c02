/*
 * Keeps three pictures, for the normal, pressed and disabled states, and picks the one to show
 * from the widget's current state each time it is asked. The pressed and disabled ones are
 * optional, with the normal one as fallback.
 */
#include "engine/ui/Button.h"

namespace engine::ui {

Button* Button::create() {
    return createAutoreleased<Button>();
}

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                       TextureResType type) {
    return createAutoreleased<Button>(normal, pressed, disabled, type);
}

bool Button::init() {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    return true;
}

bool Button::init(const std::string& normal, const std::string& pressed, const std::string& disabled,
                  TextureResType type) {
    // The base setup and touch enabling come first, so pictures are loaded only into an
    // initialized widget.
    if (!init()) return false;
    loadTextures(normal, pressed, disabled, type);
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type) {
    loadTextureNormal(normal, type);
    loadTexturePressed(pressed, type);
    loadTextureDisabled(disabled, type);
}

void Button::loadTextureNormal(const std::string& name, TextureResType type) {
    normal_.load(name, type);
    // Only the normal picture leads to this call; loading a pressed or disabled one leaves the
    // size alone.
    adaptSizeToPicture();
}

void Button::loadTexturePressed(const std::string& name, TextureResType type) {
    pressed_.load(name, type);
}

void Button::loadTextureDisabled(const std::string& name, TextureResType type) {
    disabled_.load(name, type);
}

const WidgetPicture& Button::getCurrentPicture() const {
    // Disabled is tested before highlighted, so it wins when both hold. Without a disabled
    // picture, a disabled button falls through to the tests below.
    if (!isEnabled() && !disabled_.isEmpty()) return disabled_;
    if (isHighlighted() && !pressed_.isEmpty()) return pressed_;
    return normal_;
}

}  // namespace engine::ui

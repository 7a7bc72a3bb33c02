/*
 * Keeps the content size of a text in step with what it shows. The setters that affect layout
 * store their value and end in updateSize, which measures afresh; the text colour does not pass
 * through it. Both init methods measure once, so a text has its size from the start.
 */
#include "engine/ui/Text.h"

#include "engine/base/TextMetrics.h"

namespace engine::ui {

Text* Text::create() {
    return createAutoreleased<Text>();
}

Text* Text::create(const std::string& text, const std::string& fontName, float fontSize) {
    return createAutoreleased<Text>(text, fontName, fontSize);
}

bool Text::init() {
    if (!Widget::init()) return false;
    updateSize();
    return true;
}

bool Text::init(const std::string& text, const std::string& fontName, float fontSize) {
    if (!Widget::init()) return false;
    text_ = text;
    fontName_ = fontName;
    fontSize_ = fontSize;
    updateSize();
    return true;
}

void Text::setString(const std::string& text) {
    text_ = text;
    updateSize();
}

size_t Text::getStringLength() const {
    return TextMetrics::decodeUtf8(text_).size();
}

void Text::setFontSize(float size) {
    fontSize_ = size;
    updateSize();
}

void Text::enableOutline(const Color4B& color, int size) {
    outlineColor_ = color;
    // A negative size counts as 0, which isOutlineEnabled reports as off.
    outlineSize_ = size > 0 ? size : 0;
    updateSize();
}

void Text::disableEffect() {
    outlineSize_ = 0;
    updateSize();
}

void Text::updateSize() {
    setContentSize(TextMetrics::measure(text_, fontSize_, static_cast<float>(outlineSize_), fontName_));
}

}  // namespace engine::ui

#include "engine/ui/TextBMFont.h"

#include "engine/base/TextMetrics.h"

namespace engine::ui {

TextBMFont* TextBMFont::create() { return createAutoreleased<TextBMFont>(); }

TextBMFont* TextBMFont::create(const std::string& text, const std::string& fntFile) {
    return createAutoreleased<TextBMFont>(text, fntFile);
}

bool TextBMFont::init() { return init("", ""); }

bool TextBMFont::init(const std::string& text, const std::string& fntFile) {
    if (!Widget::init()) return false;
    fntFile_ = fntFile;
    setString(text);
    return true;
}

void TextBMFont::setString(const std::string& text) {
    text_ = text;
    setContentSize(TextMetrics::measure(text_, kEmSize));
}

}  // namespace engine::ui

/*
 * Sizes bitmap-font text through a label that serves as a measure. Both setters end in updateSize,
 * which asks the label when a font file is named and the shared text metrics otherwise. The label
 * has to exist before the first setFntFile, so init creates it early.
 */
#include "engine/ui/TextBMFont.h"

#include "engine/base/TextMetrics.h"

namespace engine::ui {

TextBMFont* TextBMFont::create() {
    return createAutoreleased<TextBMFont>();
}

TextBMFont* TextBMFont::create(const std::string& text, const std::string& fntFile) {
    return createAutoreleased<TextBMFont>(text, fntFile);
}

bool TextBMFont::init() {
    return init("", "");
}

bool TextBMFont::init(const std::string& text, const std::string& fntFile) {
    if (!Widget::init()) return false;
    metrics_ = Label::create();
    if (!metrics_) return false;
    text_ = text;
    setFntFile(fntFile);
    return true;
}

void TextBMFont::setString(const std::string& text) {
    text_ = text;
    updateSize();
}

void TextBMFont::setFntFile(const std::string& fntFile) {
    fntFile_ = fntFile;
    // With an empty name the label keeps its old font, but updateSize no longer asks it.
    if (!fntFile.empty()) metrics_->setBMFontFilePath(fntFile);
    updateSize();
}

void TextBMFont::updateSize() {
    if (fntFile_.empty()) {
        setContentSize(TextMetrics::measure(text_, Label::kDefaultBMFontSize));
        return;
    }
    metrics_->setString(text_);
    setContentSize(metrics_->getContentSize());
}

}  // namespace engine::ui

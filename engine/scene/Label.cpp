/*
 * Measures text and breaks it into lines, so that a label's content size follows its string, font,
 * outline and limits. Setters that affect the size store their value and then call
 * updateContent(), which takes the broken lines from getLines() and derives the line count and
 * content size. Metrics come from the bitmap font or TextMetrics, by type and loaded
 * configuration. Lines are not cached, so each getLines() call decodes and breaks the text again.
 */
#include "engine/scene/Label.h"

#include <algorithm>
#include <cstdint>

#include "engine/base/TextMetrics.h"

namespace engine {

Label* Label::create() {
    auto* label = new Label();
    label->init();
    label->autorelease();
    return label;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment,
                                   TextVAlignment vAlignment) {
    // create() has already measured an empty label; the fields are then written directly so that
    // the single updateContent() below measures the final state.
    Label* label = create();
    label->type_ = LabelType::SYSTEM_FONT;
    label->fontName_ = font;
    label->fontSize_ = fontSize;
    label->hAlignment_ = hAlignment;
    label->vAlignment_ = vAlignment;
    label->dimensions_ = dimensions;
    label->text_ = text;
    label->updateContent();
    return label;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    Label* label = createWithSystemFont(text, fontFile, fontSize, dimensions, hAlignment, vAlignment);
    // The type can change after measuring, because system-font and TrueType labels take the same
    // TextMetrics path with the font name and size.
    label->type_ = LabelType::TTF;
    return label;
}

Label* Label::createWithBMFont(const std::string& bmfontFile, const std::string& text,
                               TextHAlignment hAlignment, int maxLineWidth) {
    Label* label = create();
    label->hAlignment_ = hAlignment;
    label->maxLineWidth_ = static_cast<float>(std::max(0, maxLineWidth));
    label->text_ = text;
    // Goes last because it sets the type, loads the configuration and measures with the text and
    // width limit already stored.
    label->setBMFontFilePath(bmfontFile);
    return label;
}

bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setCascadeOpacityEnabled(true);
    updateContent();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    updateContent();
}

void Label::setSystemFontName(const std::string& font) {
    if (type_ == LabelType::BMFONT) {
        type_ = LabelType::SYSTEM_FONT;
        bmConfig_.reset();
    }
    fontName_ = font;
    updateContent();
}

void Label::setSystemFontSize(float fontSize) {
    fontSize_ = std::max(0.0f, fontSize);
    updateContent();
}

void Label::setBMFontFilePath(const std::string& bmfontFile) {
    type_ = LabelType::BMFONT;
    fontName_ = bmfontFile;
    bmConfig_ = BMFontConfiguration::load(bmfontFile);
    updateContent();
}

float Label::getLineHeight() const {
    if (usesBitmapMetrics()) return static_cast<float>(bmConfig_->lineHeight);
    if (type_ == LabelType::BMFONT) return TextMetrics::lineHeight(kDefaultBMFontSize);
    return TextMetrics::lineHeight(fontSize_, fontName_);
}

void Label::enableOutline(const Color4B& color, int width) {
    outlineColor_ = color;
    outlineSize_ = std::max(0, width);
    updateContent();
}

void Label::disableEffect() {
    outlineSize_ = 0;
    updateContent();
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    hAlignment_ = hAlignment;
    vAlignment_ = vAlignment;
}

void Label::setDimensions(float width, float height) {
    dimensions_ = {std::max(0.0f, width), std::max(0.0f, height)};
    updateContent();
}

void Label::setMaxLineWidth(float maxLineWidth) {
    maxLineWidth_ = std::max(0.0f, maxLineWidth);
    updateContent();
}

float Label::glyphWidth(char32_t codePoint) const {
    if (usesBitmapMetrics()) return static_cast<float>(bmConfig_->advanceOf(codePoint));
    if (type_ == LabelType::BMFONT) return TextMetrics::advance(codePoint, kDefaultBMFontSize);
    return TextMetrics::advance(codePoint, fontSize_, fontName_);
}

std::vector<Label::Line> Label::getLines() const {
    // A set width takes precedence over the maximum line width; 0 for both means no wrapping, just
    // breaks at newlines.
    const float limit = dimensions_.width > 0.0f ? dimensions_.width : maxLineWidth_;
    std::vector<Line> lines;
    std::vector<char32_t> chars = TextMetrics::decodeUtf8(text_);
    chars.push_back(U'\n');       // closes the last line
    Line line;                    // the current line
    std::vector<float> advances;  // of the current line's characters
    size_t lastSpace = SIZE_MAX;  // index in the line of the last space
    for (char32_t c : chars) {
        if (c == U'\n') {
            lines.push_back(std::move(line));
            // Moving leaves the float width as it was, so the line is reset explicitly.
            line = {};
            advances.clear();
            lastSpace = SIZE_MAX;
            continue;
        }
        float w = glyphWidth(c);
        // With a limit of 50 and advances of 10, the second b of "aaa bbb" would make 60, so "aaa"
        // (30) is emitted and "b" (10) stays as the new line. The loop repeats in case the
        // remainder is still too wide, and the check for an empty line lets a character wider than
        // the limit stand alone.
        while (limit > 0.0f && !advances.empty() && line.width + w > limit) {
            Line head;
            // A space at index 0 is not used, since breaking there would emit an empty line.
            if (lastSpace != SIZE_MAX && lastSpace > 0) {
                // Break at the space: it ends the line unseen; what follows it starts the next line.
                head.chars = line.chars.substr(0, lastSpace);
                for (size_t i = 0; i < lastSpace; ++i) head.width += advances[i];
                line.chars.erase(0, lastSpace + 1);
                advances.erase(advances.begin(), advances.begin() + static_cast<long>(lastSpace) + 1);
                line.width = 0.0f;
                for (float rest : advances) line.width += rest;
            } else {
                head = std::move(line);
                line = {};
                advances.clear();
            }
            lines.push_back(std::move(head));
            lastSpace = SIZE_MAX;
        }
        if (c == U' ') lastSpace = advances.size();
        line.chars.push_back(c);
        advances.push_back(w);
        line.width += w;
    }
    return lines;
}

void Label::updateContent() {
    std::vector<Line> lines = getLines();
    // Empty text still yields one line of width 0, so the label keeps one line height.
    lineCount_ = static_cast<int>(lines.size());
    float widest = 0.0f;
    for (const Line& line : lines) widest = std::max(widest, line.width);
    // The outline adds its width on both sides, so a size of 2 adds 4 to each measured axis.
    // Bitmap fonts take none, and a set dimension replaces the measured value together with this
    // padding.
    float pad = type_ == LabelType::BMFONT ? 0.0f : 2.0f * static_cast<float>(outlineSize_);
    Size measured{widest + pad, static_cast<float>(lineCount_) * getLineHeight() + pad};
    setContentSize({dimensions_.width > 0.0f ? dimensions_.width : measured.width,
                    dimensions_.height > 0.0f ? dimensions_.height : measured.height});
}

}  // namespace engine

#pragma once
// A line (or lines) of system-font text. Its content size follows the text, font size and outline
// (engine/base/TextMetrics.h). The text colour is its own RGBA, apart from the node colour. Owned by
// its parent. Main thread only.
#include "engine/ui/Widget.h"

namespace engine::ui {

class Text : public Widget {
public:
    Text() = default;
    static Text* create();
    static Text* create(const std::string& text, const std::string& fontName, float fontSize);
    bool init() override;
    bool init(const std::string& text, const std::string& fontName, float fontSize);
    std::string getDescription() const override { return "Text"; }
    std::string describeText() const override { return text_; }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // Length in characters (UTF-8 code points).
    size_t getStringLength() const;
    void setFontName(const std::string& name) {
        fontName_ = name;
        updateSize();
    }
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    void setTextColor(const Color4B& color) { textColor_ = color; }
    const Color4B& getTextColor() const { return textColor_; }
    // An outline of `size` points around the glyphs; size 0 switches it off.
    void enableOutline(const Color4B& color, int size = 1);
    void disableEffect();
    bool isOutlineEnabled() const { return outlineSize_ > 0; }
    const Color4B& getOutlineColor() const { return outlineColor_; }
    int getOutlineSize() const { return outlineSize_; }

private:
    void updateSize();

    std::string text_;
    std::string fontName_;
    float fontSize_ = 20.0f;
    Color4B textColor_ = Color4B::WHITE;
    Color4B outlineColor_ = Color4B::BLACK;
    int outlineSize_ = 0;
};

}  // namespace engine::ui

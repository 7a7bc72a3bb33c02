#pragma once
// A text node: system font, TrueType file or bitmap font. The content size is what the renderer draws
// (engine/render/Renderer.h):
//   system font and TrueType: TextMetrics (the installed text face's advances and line height, or the
//     guessed metrics where none is installed), plus the outline width on every side;
//   bitmap font: the ".fnt" file's character advances and line height; when the file is missing or
//     malformed, TextMetrics at kDefaultBMFontSize (one log line per font file).
// Lines break at "\n" and, when a width is set (dimensions or max line width), before the character
// that would pass it (after the last space on the line when there is one). A set dimension replaces
// the measured size on its axis. Owned by its parent. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/BMFontConfiguration.h"
#include "engine/scene/Node.h"
#include "engine/scene/TextAlignment.h"

namespace engine {

class Label : public Node {
public:
    enum class LabelType { SYSTEM_FONT, TTF, BMFONT };

    static constexpr float kDefaultFontSize = 12.0f;
    static constexpr float kDefaultBMFontSize = 24.0f;

    static Label* create();
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithBMFont(const std::string& bmfontFile, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);

    bool init() override;
    std::string getDescription() const override { return "Label"; }
    std::string describeText() const override { return text_; }

    virtual void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // Lines after breaking.
    int getStringNumLines() const { return lineCount_; }

    LabelType getLabelType() const { return type_; }
    // The system font name, or the TrueType or ".fnt" file.
    const std::string& getFontName() const { return fontName_; }
    void setSystemFontName(const std::string& font);
    const std::string& getSystemFontName() const { return fontName_; }
    // The point size of system-font and TrueType labels.
    void setSystemFontSize(float fontSize);
    float getSystemFontSize() const { return fontSize_; }
    // Switches to a bitmap font.
    void setBMFontFilePath(const std::string& bmfontFile);
    const std::string& getBMFontFilePath() const { return type_ == LabelType::BMFONT ? fontName_ : empty_; }
    // Height of one line in points.
    float getLineHeight() const;
    // The lines after breaking, with their widths in points (what the renderer lays out).
    struct Line {
        std::u32string chars;
        float width = 0.0f;
    };
    std::vector<Line> getLines() const;
    // The bitmap font's configuration; nullptr for other labels or a font that could not be read.
    const BMFontConfiguration* getBMFontConfiguration() const { return bmConfig_.get(); }

    void setTextColor(const Color4B& color) { textColor_ = color; }
    const Color4B& getTextColor() const { return textColor_; }
    // An outline of `width` points (0 or less: none) on system-font and TrueType labels.
    void enableOutline(const Color4B& color, int width = -1);
    void disableEffect();
    const Color4B& getOutlineColor() const { return outlineColor_; }
    int getOutlineSize() const { return outlineSize_; }

    void setAlignment(TextHAlignment hAlignment) { hAlignment_ = hAlignment; }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment hAlignment) { hAlignment_ = hAlignment; }
    void setVerticalAlignment(TextVAlignment vAlignment) { vAlignment_ = vAlignment; }
    TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
    TextVAlignment getVerticalAlignment() const { return vAlignment_; }

    // 0 on an axis: measured.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return dimensions_; }
    void setWidth(float width) { setDimensions(width, dimensions_.height); }
    void setHeight(float height) { setDimensions(dimensions_.width, height); }
    void setMaxLineWidth(float maxLineWidth);
    float getMaxLineWidth() const { return maxLineWidth_; }

protected:
    Label() = default;

private:
    // Recomputes the line count and the content size.
    void updateContent();
    float glyphWidth(char32_t codePoint) const;
    bool usesBitmapMetrics() const { return type_ == LabelType::BMFONT && bmConfig_ != nullptr; }

    LabelType type_ = LabelType::SYSTEM_FONT;
    std::string text_;
    std::string fontName_;
    float fontSize_ = kDefaultFontSize;
    std::shared_ptr<const BMFontConfiguration> bmConfig_;
    Color4B textColor_ = Color4B::WHITE;
    Color4B outlineColor_ = Color4B::BLACK;
    int outlineSize_ = 0;
    TextHAlignment hAlignment_ = TextHAlignment::LEFT;
    TextVAlignment vAlignment_ = TextVAlignment::TOP;
    Size dimensions_;
    float maxLineWidth_ = 0.0f;
    int lineCount_ = 1;
    static inline const std::string empty_;
};

}  // namespace engine

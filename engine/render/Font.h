#pragma once
// The text face labels are measured and drawn with: a CJK sans-serif face found through fontconfig
// (Noto Sans CJK when installed), or the face of a TrueType file a label names when that file is in the
// package. Advances are read unhinted in font units and cached per character, so a label's measured
// width is the sum the renderer lays its glyphs out by. When no CJK face is installed there is no
// font: defaultFont() is nullptr (logged once), text is measured by the guessed metrics
// (engine/base/TextMetrics.h) and not drawn. Faces live for the process. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

typedef struct _cairo_font_face cairo_font_face_t;

namespace engine::render {

class Font {
public:
    struct Glyph {
        uint32_t index = 0;      // in the face; 0 is the face's missing-glyph box
        float advanceEm = 0.0f;  // horizontal advance over the em size
    };

    // The installed CJK face, or nullptr when there is none (or setNoFontForTesting(true)).
    static Font* defaultFont();
    // The face of `fontName` when it names a TrueType/OpenType file found through the search paths,
    // else the default face; nullptr when neither exists.
    static Font* forName(const std::string& fontName);
    // Tests of the guessed metrics switch the installed face off (and on again).
    static void setNoFontForTesting(bool none);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const Glyph& glyph(char32_t codePoint);
    // Above and below the baseline, and the distance between baselines, over the em size.
    float ascenderEm() const { return ascender_; }
    float descenderEm() const { return descender_; }
    float lineHeightEm() const { return lineHeight_; }
    const std::string& getFile() const { return file_; }
    // For drawing; owned by the font.
    cairo_font_face_t* cairoFace();

private:
    Font() = default;
    static std::unique_ptr<Font> open(const std::string& file, int faceIndex);

    struct Faces;
    std::unique_ptr<Faces> faces_;
    std::string file_;
    float ascender_ = 0.0f;
    float descender_ = 0.0f;
    float lineHeight_ = 0.0f;
    std::unordered_map<char32_t, Glyph> glyphs_;
};

}  // namespace engine::render

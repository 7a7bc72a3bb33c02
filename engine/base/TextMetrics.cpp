/*
 * Measures text by decoding UTF-8 to code points and summing their advances line by line. Each
 * metric comes from the face looked up by name, or from a guess when the lookup gives null.
 * measure() builds on lineWidth() and lineHeight(), which both scale em values by the font size.
 */
#include "engine/base/TextMetrics.h"

#include <algorithm>

#include "engine/render/Font.h"

namespace engine {

std::vector<char32_t> TextMetrics::decodeUtf8(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        size_t length = byte < 0x80           ? 1
                        : (byte >> 5) == 0x6  ? 2
                        : (byte >> 4) == 0xe  ? 3
                        : (byte >> 3) == 0x1e ? 4
                                              : 0;
        // Catches a byte that cannot start a sequence and a sequence cut off by the end of the
        // text, so the loop below never reads past it.
        if (length == 0 || i + length > text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Strips the length marker from the lead byte. For E2 82 AC the length is 3, the mask 0x0f
        // and the start value 2; two rounds of six bits then give 0x20AC.
        char32_t cp = length == 1 ? byte : byte & (0xff >> (length + 1));
        bool valid = true;
        for (size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (next & 0x3f);
        }
        if (!valid) {
            out.push_back(0xFFFD);
            // Steps over the lead byte alone, so the byte that broke the sequence is decoded
            // afresh and may start a valid character.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += length;
    }
    return out;
}

bool TextMetrics::isWide(char32_t cp) {
    return cp >= 0x1100 && !(cp >= 0xFF61 && cp <= 0xFFDC) && cp != 0xFFFD;
}

bool TextMetrics::hasFont(const std::string& fontName) {
    return render::Font::forName(fontName) != nullptr;
}

float TextMetrics::advance(char32_t codePoint, float fontSize, const std::string& fontName) {
    if (render::Font* font = render::Font::forName(fontName))
        return font->glyph(codePoint).advanceEm * fontSize;
    return (isWide(codePoint) ? 1.0f : 0.5f) * fontSize;
}

float TextMetrics::lineHeight(float fontSize, const std::string& fontName) {
    render::Font* font = render::Font::forName(fontName);
    return (font ? font->lineHeightEm() : kGuessedLineHeightEm) * fontSize;
}

float TextMetrics::lineWidth(std::string_view line, float fontSize, const std::string& fontName) {
    float width = 0.0f;
    for (char32_t cp : decodeUtf8(line)) width += advance(cp, fontSize, fontName);
    return width;
}

Size TextMetrics::measure(std::string_view text, float fontSize, float outlineWidth,
                          const std::string& fontName) {
    float widest = 0.0f;
    // Text without a newline still counts as one line, and a trailing newline adds an empty one.
    int lines = 1;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        widest = std::max(widest, lineWidth(line, fontSize, fontName));
        if (end == std::string_view::npos) break;
        ++lines;
        start = end + 1;
    }
    float pad = 2.0f * std::max(0.0f, outlineWidth);
    // With guessed metrics, "ab\nc" at size 20 and outline 1 measures 20 + 2 = 22 wide and 2 * 25
    // + 2 = 52 high.
    return {widest + pad, static_cast<float>(lines) * lineHeight(fontSize, fontName) + pad};
}

}  // namespace engine

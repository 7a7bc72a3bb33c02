#pragma once
// Text metrics shared by every label and text widget, so that what is measured is what is drawn:
// advances and the line height come from the installed text face (engine/render/Font.h), unhinted, at
// the font size. Where no such face is installed they are guessed: a CJK or other wide character
// (U+1100 and above, except the half-width forms U+FF61..U+FFDC and U+FFFD) is one em wide, any other
// character half an em, and a line is 1.25 em high. "\n" starts a new line. An outline adds its width on
// every side. Invalid UTF-8 bytes count as U+FFFD each.
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

struct TextMetrics {
    static constexpr float kGuessedLineHeightEm = 1.25f;

    // Whether a face is installed (else the guessed metrics apply).
    static bool hasFont(const std::string& fontName = "");
    // Advance of one character at `fontSize` points in the face `fontName` names (the default face for a
    // system font name).
    static float advance(char32_t codePoint, float fontSize, const std::string& fontName = "");
    // Distance between baselines at `fontSize` points.
    static float lineHeight(float fontSize, const std::string& fontName = "");
    // Width of one line (no newline inside).
    static float lineWidth(std::string_view line, float fontSize, const std::string& fontName = "");
    // Content size of `text` at `fontSize` points, with an optional outline width.
    static Size measure(std::string_view text, float fontSize, float outlineWidth = 0.0f,
                        const std::string& fontName = "");
    // Code points of UTF-8 text; each invalid byte becomes U+FFFD.
    static std::vector<char32_t> decodeUtf8(std::string_view text);
    static bool isWide(char32_t codePoint);
};

}  // namespace engine

#pragma once
// Deterministic text metrics shared by every label and text widget, since nothing is rendered:
// a CJK or other wide character (U+1100 and above, except the half-width forms U+FF61..U+FFDC and U+FFFD) is
// one em wide, any other character half an em; a line is 1.25 em high; "\n" starts a new line. An outline
// adds its width on every side. Invalid UTF-8 bytes count as one narrow character each.
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {

struct TextMetrics {
    static constexpr float kLineHeightEm = 1.25f;

    // Width in ems of one line (no newline inside).
    static float lineWidthEm(std::string_view line);
    // Content size of `text` at `fontSize` points, with an optional outline width.
    static Size measure(std::string_view text, float fontSize, float outlineWidth = 0.0f);
    // Code points of UTF-8 text; each invalid byte becomes U+FFFD.
    static std::vector<char32_t> decodeUtf8(std::string_view text);
    static bool isWide(char32_t codePoint);
};

}  // namespace engine

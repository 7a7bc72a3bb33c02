#include "Util/VisibleText.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace visibletext {

namespace {

// The braille pattern blank is a symbol whose glyph is empty; no property marks it as blank.
constexpr UChar32 kBrailleBlank = 0x2800;

bool showsNothing(UChar32 c) {
    if (c == kBrailleBlank || u_isUWhiteSpace(c) ||
        u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
        return true;
    switch (u_charType(c)) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_NON_SPACING_MARK:
        case U_SPACE_SEPARATOR:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool hasVisibleCharacter(std::string_view utf8) {
    const auto* text = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    if (static_cast<size_t>(length) != utf8.size()) return false;
    bool visible = false;
    for (int32_t at = 0; at < length;) {
        UChar32 c = 0;
        U8_NEXT(text, at, length, c);
        if (c < 0) return false;  // malformed: not a name
        visible = visible || !showsNothing(c);
    }
    return visible;
}

}  // namespace visibletext

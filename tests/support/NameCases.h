#pragma once
// Names that show nothing and real names, for the name popup and the loopback server alike: both must
// refuse the first kind and take the second. Every name fits the popup's ten characters.
#include <string>
#include <vector>

namespace testsupport {

struct NameCase {
    const char* what;
    std::string name;
    bool shows;
};

inline const std::vector<NameCase>& nameCases() {
    static const std::vector<NameCase> cases = {
        {"empty", "", false},
        {"ASCII spaces", "   ", false},
        {"a tab", "\t", false},
        {"no-break space", "\u00A0", false},
        {"ideographic space", "\u3000\u3000", false},
        {"em and thin spaces", "\u2003\u2009", false},
        {"braille blank", "\u2800", false},
        {"hangul filler", "\u3164", false},
        {"hangul choseong filler", "\u115F", false},
        {"halfwidth hangul filler", "\uFFA0", false},
        {"khmer inherent vowel", "\u17B5", false},
        {"mongolian variation selector", "\u180B", false},
        {"zero-width space", "\u200B", false},
        {"byte-order mark", "\uFEFF", false},
        {"a lone combining mark", "\u0301", false},
        {"a lone combining dakuten", "\u3099", false},
        {"blanks of several kinds", " \u200B\u3164\u2800\u3000", false},
        {"a direction mark and a space", "\u200F ", false},
        {"Japanese", "ゆうき", true},
        {"Japanese with a combining dakuten", "か\u3099ん", true},
        {"Korean", "민준", true},
        {"Thai with its marks", "น้ำใส", true},
        {"Devanagari", "देवी", true},
        {"Latin with combining accents", "Zoe\u0308 Jose\u0301", true},
        {"Latin", "Alex", true},
        {"emoji", "🐱", true},
        {"an emoji sequence", "👩\u200D🚀", true},
        {"a letter between blanks", "\u3164a\u200B", true},
    };
    return cases;
}

// The name as a JSON string's contents: quotes, backslashes and control characters escaped.
inline std::string jsonEscaped(const std::string& text) {
    std::string out;
    for (char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (byte < 0x20) {
            static const char* kHex = "0123456789abcdef";
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace testsupport

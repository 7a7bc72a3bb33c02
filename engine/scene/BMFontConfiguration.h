#pragma once
// The metrics of a bitmap font read from its text ".fnt" file: the line height and each character's
// advance ("common lineHeight=..." and "char id=... xadvance=..." lines), and for drawing each
// character's rectangle on its page and the page pictures ("char ... x= y= width= height= xoffset=
// yoffset= page=", "page id= file="); other lines are ignored.
// Loaded configurations are cached by resolved path for the process. Main thread only (the cache);
// parse() is stateless.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class BMFontConfiguration {
public:
    static constexpr size_t kMaxBytes = size_t{4} << 20;
    static constexpr size_t kMaxChars = 65536;

    int lineHeight = 0;
    int base = 0;
    std::string atlasName;
    std::unordered_map<char32_t, int> advances;
    // Where a character's picture lies on its page (pixels, top-left origin) and where it is drawn from
    // the pen (xoffset right, yoffset down from the line's top).
    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0, xoffset = 0, yoffset = 0, page = 0;
    };
    std::unordered_map<char32_t, Glyph> glyphs;
    // Page pictures by id, as the file names them (relative to the file's folder); kMaxPages at most.
    static constexpr int kMaxPages = 16;
    std::vector<std::string> pages;
    // The folder of the file it was loaded from ("" after parse()).
    std::string directory;

    // Advance of a character in pixels; 0 when the font lacks it.
    int advanceOf(char32_t codePoint) const;

    // False, with the reason in `error`, when the text is not a ".fnt" text file with a positive line
    // height within the limits.
    static bool parse(std::string_view text, BMFontConfiguration& out, std::string& error);
    // The configuration of the font file (looked up through the search paths), read once; nullptr
    // when the file is missing or malformed (logged the first time it is asked for).
    static std::shared_ptr<const BMFontConfiguration> load(const std::string& fntFile);
    static void clearCache();
};

}  // namespace engine

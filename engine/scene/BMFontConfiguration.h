#pragma once
// The metrics of a bitmap font read from its text ".fnt" file: the line height and each character's
// advance ("common lineHeight=..." and "char id=... xadvance=..." lines); other lines are ignored.
// Loaded configurations are cached by resolved path for the process. Main thread only (the cache);
// parse() is stateless.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

class BMFontConfiguration {
public:
    static constexpr size_t kMaxBytes = size_t{4} << 20;
    static constexpr size_t kMaxChars = 65536;

    int lineHeight = 0;
    int base = 0;
    std::string atlasName;
    std::unordered_map<char32_t, int> advances;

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

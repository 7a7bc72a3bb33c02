#include "engine/base/TextMetrics.h"

#include <gtest/gtest.h>

#include "engine/render/Font.h"

using engine::TextMetrics;

// Where no face is installed the metrics are guessed.
TEST(TextMetricsTest, WithoutAFaceWideAndNarrowCharactersAndLinesAreGuessed) {
    engine::render::Font::setNoFontForTesting(true);
    EXPECT_FALSE(TextMetrics::hasFont());
    struct Case {
        const char* text;
        float width;
        float height;
    } cases[] = {
        {"", 0.0f, 25.0f},
        {"ab", 20.0f, 25.0f},
        {"\xE3\x81\x82\xE3\x81\x84", 40.0f, 25.0f},        // two hiragana: one em each
        {"a\n\xE3\x81\x82\xE3\x81\x84\nb", 40.0f, 75.0f},  // widest of three lines
        {"\xEF\xBD\xB1", 10.0f, 25.0f},                    // half-width katakana stays narrow
        {"\xE3\x81", 20.0f, 25.0f},                        // truncated sequence: two replacement chars
    };
    for (const auto& c : cases) {
        engine::Size size = TextMetrics::measure(c.text, 20.0f);
        EXPECT_FLOAT_EQ(size.width, c.width) << c.text;
        EXPECT_FLOAT_EQ(size.height, c.height) << c.text;
    }
    EXPECT_FLOAT_EQ(TextMetrics::measure("ab", 20.0f, 2.0f).width, 24.0f);
    engine::render::Font::setNoFontForTesting(false);
}

TEST(TextMetricsTest, WithTheInstalledFaceAdvancesAndLinesAreTheFaces) {
    engine::render::Font* font = engine::render::Font::defaultFont();
    if (!font) GTEST_SKIP() << "no CJK font installed";
    EXPECT_TRUE(TextMetrics::hasFont());
    const float line = font->lineHeightEm() * 20.0f;
    struct Case {
        const char* text;
        float width;
        float height;
    } cases[] = {
        {"", 0.0f, line},
        {"\xE3\x81\x82\xE3\x81\x84", 40.0f, line},            // two hiragana: one em each
        {"a\n\xE3\x81\x82\xE3\x81\x84\nb", 40.0f, 3 * line},  // widest of three lines
    };
    for (const auto& c : cases) {
        engine::Size size = TextMetrics::measure(c.text, 20.0f);
        EXPECT_FLOAT_EQ(size.width, c.width) << c.text;
        EXPECT_FLOAT_EQ(size.height, c.height) << c.text;
    }
    // Half-width katakana is narrower than a full-width one; an outline pads both sides.
    EXPECT_LT(TextMetrics::measure("\xEF\xBD\xB1", 20.0f).width,
              TextMetrics::measure("\xE3\x82\xA2", 20.0f).width);
    EXPECT_FLOAT_EQ(TextMetrics::measure("ab", 20.0f, 2.0f).width,
                    TextMetrics::measure("ab", 20.0f).width + 4.0f);
    // A TrueType file that is not in the package measures with the installed face.
    EXPECT_FLOAT_EQ(TextMetrics::advance(U'a', 20.0f, "res/font/none.ttf"),
                    TextMetrics::advance(U'a', 20.0f));
}

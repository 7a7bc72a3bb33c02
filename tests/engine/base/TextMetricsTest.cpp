#include "engine/base/TextMetrics.h"

#include <gtest/gtest.h>

using engine::TextMetrics;

TEST(TextMetricsTest, WideAndNarrowCharactersAndLines) {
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
}

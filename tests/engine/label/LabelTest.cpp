/*
 * Checks how large a text label says it is, from three sources of metrics: the estimate used
 * without a text face, the advances of a bitmap font, and the installed face. Labels are created
 * or changed, then their content size and line count are compared with worked numbers or with the
 * metrics themselves. The log is examined too, since a usable font must stay silent and an
 * unusable one must be reported once. File lookup, the font cache and the no-face switch are
 * process-wide state, so the fixtures set and restore them around each test. The last test feeds
 * font descriptions straight to the parser.
 */
#include "engine/scene/Label.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/TextMetrics.h"
#include "engine/render/Font.h"
#include "engine/scene/BMFontConfiguration.h"
#include "engine/system/FileUtils.h"
#include "engine/testing/Driver.h"

using engine::Color4B;
using engine::Label;
using engine::RefPtr;
using engine::Size;

namespace {

class LabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::getInstance()->resetForTesting();
        // The macro must expand to a string literal, because it is joined to "/label" by literal
        // concatenation.
        engine::FileUtils::getInstance()->setPackageRoot(TARVESSA_FIXTURES_DIR "/label");
        // Results for font files are remembered, failures included. A leftover entry would
        // suppress the log line that the fallback test counts.
        engine::BMFontConfiguration::clearCache();
    }
    void TearDown() override {
        engine::BMFontConfiguration::clearCache();
        engine::FileUtils::getInstance()->resetForTesting();
    }

    // Copies the lines before clearing, so each call returns just what was logged since the
    // previous one.
    std::vector<std::string> takeLog() {
        std::vector<std::string> lines = driver_.getLogLines();
        driver_.clearLog();
        return lines;
    }

    engine::testing::Driver driver_;
};

// The guessed metrics, as where no text face is installed: round numbers that show the breaking rules.
class GuessedLabelTest : public LabelTest {
protected:
    void SetUp() override {
        LabelTest::SetUp();
        // This switch is static and would outlast the test, so the teardown has to turn it off
        // before tests that use the real face.
        engine::render::Font::setNoFontForTesting(true);
    }
    void TearDown() override {
        engine::render::Font::setNoFontForTesting(false);
        LabelTest::TearDown();
    }
};

// Hands back the same label so that it can be configured inside a table initialiser; the row's
// reference then keeps it alive.
Label* withOutline(Label* label, int width) {
    label->enableOutline(Color4B::BLACK, width);
    return label;
}

Label* withMaxLineWidth(Label* label, float width) {
    label->setMaxLineWidth(width);
    return label;
}

TEST_F(GuessedLabelTest, WithoutAFaceSystemAndTrueTypeSizesFollowTheGuessedMetrics) {
    struct Case {
        const char* what;
        RefPtr<Label> label;
        // Expected size in points, outline included: a width of 3 adds 6 both ways, so 20 x 25
        // becomes 26 x 31. A zero in the dimensions passed to a label leaves that side to be
        // measured.
        Size size;
        int lines;
    } cases[] = {
        {"narrow", Label::createWithSystemFont("ab", "arial", 20), {20, 25}, 1},
        {"mixed wide and narrow", Label::createWithSystemFont("魔法石x1 必要", "arial", 48), {312, 60}, 1},
        {"lines, the last one empty", Label::createWithTTF("a\nbb\n", "res/font/x.ttf", 10), {10, 37.5f}, 3},
        {"empty text keeps one line", Label::createWithSystemFont("", "arial", 20), {0, 25}, 1},
        {"outline on every side",
         withOutline(Label::createWithSystemFont("ab", "arial", 20), 3),
         {26, 31},
         1},
        {"fixed box", Label::createWithSystemFont("ab", "arial", 20, Size(200, 100)), {200, 100}, 1},
        {"wraps after the last space",
         Label::createWithSystemFont("aaaa bbbb cccc", "arial", 20, Size(100, 0)),
         {100, 50},
         2},
        {"wraps wide text per character",
         withMaxLineWidth(Label::createWithSystemFont("あいうえお", "arial", 20), 50),
         {40, 75},
         3},
        {"a word longer than the width",
         Label::createWithSystemFont("aaaaaaaaaaaa", "arial", 20, Size(50, 0)),
         {50, 75},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(c.label->getContentSize().width, c.size.width);
        EXPECT_FLOAT_EQ(c.label->getContentSize().height, c.size.height);
        EXPECT_EQ(c.label->getStringNumLines(), c.lines);
    }
    // Index 2 is the row made with createWithTTF; a row inserted above it would shift these checks
    // to another label.
    EXPECT_EQ(cases[2].label->getLabelType(), Label::LabelType::TTF);
    EXPECT_EQ(cases[2].label->getFontName(), "res/font/x.ttf");
    EXPECT_TRUE(takeLog().empty());
}

// Every change must take effect on the next size query. The changes accumulate, so each
// expectation depends on the ones before it.
TEST_F(GuessedLabelTest, ChangesRemeasure) {
    RefPtr<Label> label = Label::createWithSystemFont("ab", "arial", 20);
    label->setString("abcd");
    EXPECT_EQ(label->getContentSize(), Size(40, 25));
    label->setString("ab\ncd\nef");
    EXPECT_EQ(label->getContentSize(), Size(20, 75));
    label->setSystemFontSize(40);
    // Doubling the size doubles both sides: two characters of 20 make 40, and three lines of 50
    // make 150.
    EXPECT_EQ(label->getContentSize(), Size(40, 150));
    label->enableOutline(Color4B(255, 0, 0, 255), 3);
    EXPECT_EQ(label->getContentSize(), Size(46, 156));
    EXPECT_EQ(label->getOutlineColor(), Color4B(255, 0, 0, 255));
    label->disableEffect();
    EXPECT_EQ(label->getContentSize(), Size(40, 150));
    label->setDimensions(30, 0);  // "ab" at 40 points no longer fits on one line
    EXPECT_EQ(label->getStringNumLines(), 6);
    // Only one 20-point character fits in 30, so three lines of two become six lines of 50. The
    // width reported is that of the box, not the 20 the text takes.
    EXPECT_EQ(label->getContentSize(), Size(30, 300));

    label->setTextColor(Color4B(255, 64, 64, 255));
    EXPECT_EQ(label->getTextColor(), Color4B(255, 64, 64, 255));
    label->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::BOTTOM);
    EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
    EXPECT_EQ(label->getVerticalAlignment(), engine::TextVAlignment::BOTTOM);
}

// The first row gives 14 for "+", 10 for "1" and 16 for "0". That leaves 20 for "%" in the second
// row, whose wider line is 10 + 16 + 20 = 46.
TEST_F(LabelTest, BitmapFontsMeasureWithTheirOwnAdvances) {
    struct Case {
        const char* text;
        Size size;
    } cases[] = {
        {"+10", {40, 30}},     // 14 + 10 + 16
        {"10%\n1", {46, 60}},  // two lines of the font's line height
        {"1x1", {20, 30}},     // a character the font lacks takes no room
    };
    for (const Case& c : cases) {
        RefPtr<Label> label = Label::createWithBMFont("res/font/digits.fnt", c.text);
        label->enableOutline(Color4B::BLACK, 3);  // no outline on bitmap fonts
        EXPECT_EQ(label->getContentSize(), c.size) << c.text;
        EXPECT_EQ(label->getLabelType(), Label::LabelType::BMFONT);
        EXPECT_EQ(label->getBMFontFilePath(), "res/font/digits.fnt");
    }
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(LabelTest, MissingOrBrokenFontFilesFallBackToTextMetricsWithOneLogLine) {
    for (const char* font : {"res/font/none.fnt", "res/font/broken.fnt"}) {
        SCOPED_TRACE(font);
        // The second round asks for a font that has already failed; it must still get the fallback
        // size but add no log line.
        for (int i = 0; i < 2; ++i) {
            RefPtr<Label> label = Label::createWithBMFont(font, "12");
            EXPECT_EQ(label->getContentSize(), engine::TextMetrics::measure("12", Label::kDefaultBMFontSize));
        }
        std::vector<std::string> lines = takeLog();
        ASSERT_EQ(lines.size(), 1u);  // the font is looked at once
        EXPECT_NE(lines[0].find(font), std::string::npos);
    }
}

// The face differs between machines, so sizes are compared with the font's own numbers and with
// each other, and the test is skipped where no face is installed.
TEST_F(LabelTest, WithTheInstalledFaceSizesComeFromItsAdvancesAndLineHeight) {
    engine::render::Font* font = engine::render::Font::defaultFont();
    if (!font) GTEST_SKIP() << "no CJK font installed";
    const float line = font->lineHeightEm() * 20.0f;
    EXPECT_GT(font->lineHeightEm(), 1.0f);  // a face's lines are taller than its em
    auto width = [](const char* text) {
        // The temporary reference lasts until the end of the full expression, so the width is read
        // before the label is let go.
        return RefPtr<Label>(Label::createWithSystemFont(text, "arial", 20))->getContentSize().width;
    };
    // Kana and kanji are one em; Latin letters narrower and not all alike; widths add up.
    EXPECT_FLOAT_EQ(width("あい漢"), 60.0f);
    EXPECT_LT(width("i"), width("m"));
    EXPECT_LT(width("m"), 20.0f);
    // The plain sum means that no kerning is applied between the two letters.
    EXPECT_FLOAT_EQ(width("im"), width("i") + width("m"));
    EXPECT_FLOAT_EQ(width("im"), engine::TextMetrics::measure("im", 20.0f).width);

    RefPtr<Label> lines = Label::createWithSystemFont("ab\nc\n", "arial", 20);
    EXPECT_EQ(lines->getStringNumLines(), 3);
    // The trailing newline opens a third, empty line, which counts in the height but not in the
    // width.
    EXPECT_FLOAT_EQ(lines->getContentSize().height, 3 * line);
    EXPECT_FLOAT_EQ(lines->getContentSize().width, width("ab"));
    lines->enableOutline(Color4B::BLACK, 2);
    EXPECT_FLOAT_EQ(lines->getContentSize().width, width("ab") + 4);
    EXPECT_FLOAT_EQ(lines->getContentSize().height, 3 * line + 4);

    // Breaking follows the face's widths: a box as wide as "aaaa bbbb " holds that and breaks before "cccc".
    RefPtr<Label> wrapped =
        Label::createWithSystemFont("aaaa bbbb cccc", "arial", 20, Size(width("aaaa bbbb "), 0));
    EXPECT_EQ(wrapped->getStringNumLines(), 2);
    ASSERT_EQ(wrapped->getLines().size(), 2u);
    // The space at the break counted towards the fit but is dropped from the stored line.
    EXPECT_EQ(wrapped->getLines()[0].chars, U"aaaa bbbb");
    EXPECT_EQ(wrapped->getLines()[1].chars, U"cccc");
    EXPECT_FLOAT_EQ(wrapped->getContentSize().height, 2 * line);
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(LabelTest, TheDriverReadsALabelsText) {
    RefPtr<Label> label = Label::createWithSystemFont("ver.S.1.2.2", "arial", 24);
    label->setName("version");
    EXPECT_EQ(engine::testing::Driver::textOf(label.get()), "ver.S.1.2.2");
    // Uses multi-byte text to show that a changed string comes back unaltered, both on its own and
    // in the tree dump.
    label->setString("ユニット1");
    EXPECT_EQ(engine::testing::Driver::textOf(label.get()), "ユニット1");
    EXPECT_NE(engine::testing::Driver::dumpTree(label.get()).find("ユニット1"), std::string::npos);
    EXPECT_EQ(label->getDescription(), "Label");
}

// Parses text from memory, so neither the fixture folder nor the cache is involved. Both line
// endings are accepted; a missing, zero or huge line height, a negative character id and a
// non-numeric advance are refused.
TEST(BMFontConfigurationTest, MalformedFilesAreRefused) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"common lineHeight=30\nchar id=49 xadvance=10\n", true},
        {"common lineHeight=30\r\nchar id=49 xadvance=10\r\n", true},
        {"char id=49 xadvance=10\n", false},  // no line height
        {"common lineHeight=0\n", false},
        {"common lineHeight=30\nchar id=-1 xadvance=10\n", false},
        {"common lineHeight=30\nchar id=49 xadvance=ten\n", false},
        {"common lineHeight=99999999\n", false},
        {"common lineHeight=\"30\nchar", false},  // an unclosed quote
        {"", false},
    };
    for (const Case& c : cases) {
        // A new configuration for each row keeps values parsed from one text out of the next.
        engine::BMFontConfiguration config;
        std::string error;
        EXPECT_EQ(engine::BMFontConfiguration::parse(c.text, config, error), c.ok) << c.text << " " << error;
    }
}

}  // namespace

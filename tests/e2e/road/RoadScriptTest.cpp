// The road file's grammar: each step kind with what it carries, and the lines that are not steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/RoadScript.h"

namespace {

using Kind = RoadScript::Kind;

TEST(RoadScriptTest, EachStepCarriesWhatItsLineSays) {
    struct Case {
        const char* line;
        Kind kind;
        const char* path;
        long value;
    };
    const Case cases[] = {
        {"scene 7", Kind::SCENE, "", 7},
        {"wait 120", Kind::WAIT, "", 120},
        {"wait 100000", Kind::WAIT, "", RoadScript::kMaxWaitFrames},
        {"tap DialogLayer/Widget_06/Button_01", Kind::TAP, "DialogLayer/Widget_06/Button_01", 0},
        {"tap GameLayer/AnimeMapChip[38]", Kind::TAP, "GameLayer/AnimeMapChip[38]", 0},
        {"tap InputProfileLayer/EditBox[1]/x", Kind::TAP, "InputProfileLayer/EditBox[1]/x", 0},
        {"tap-until 24 res_07/button_08_font/Button_01", Kind::TAP_UNTIL, "res_07/button_08_font/Button_01",
         24},
        // Other nodes to tap, tried in order: the paths are kept as written.
        {"tap-until 8 res_07/Button_01|pop_09/Button_01[2]", Kind::TAP_UNTIL,
         "res_07/Button_01|pop_09/Button_01[2]", 8},
        {"dig win", Kind::DIG, "", 1},
        {"dig lose", Kind::DIG, "", 0},
        {"dig start", Kind::DIG, "", 2},
        // The text is the rest of the line, inner blanks kept, a comment cut off.
        {"type Tarou", Kind::TYPE, "Tarou", 0},
        {"type  Ta rou   # the name", Kind::TYPE, "Ta rou", 0},
        {"type 1990", Kind::TYPE, "1990", 0},
        {"delete 5", Kind::ERASE, "", 5},
        {"delete 1  # one key", Kind::ERASE, "", 1},
        {"return", Kind::RETURN, "", 0},
        {"  return  # the key", Kind::RETURN, "", 0},
    };
    for (const Case& c : cases) {
        RoadScript road;
        std::string error;
        ASSERT_TRUE(road.parse(std::string("# a road\n\n") + c.line + "\n", error))
            << c.line << ": " << error;
        ASSERT_EQ(road.getSteps().size(), 1u) << c.line;
        const RoadScript::Step& step = road.getSteps()[0];
        EXPECT_EQ(step.kind, c.kind) << c.line;
        EXPECT_EQ(step.line, 3) << c.line;
        EXPECT_EQ(step.path, c.path) << c.line;
        EXPECT_EQ(step.value, c.value) << c.line;
    }
}

TEST(RoadScriptTest, ALineThatIsNoStepIsNamedAndNothingIsKept) {
    const char* lines[] = {
        "dig",
        "dig win now",
        "dig maybe",
        "type",
        "type   # only a comment",
        "return now",
        "tap a[",
        "tap a[]",
        "tap a[x]",
        "tap [3]",
        "tap a/[3]",
        "tap a[1]b",
        "tap a]",
        "tap a[1",
        "tap a[1234567]",
        "tap a[-1]",
        "tap /a",
        "tap a//b",
        "scene 0",
        "wait -3",
        // A wait is bounded like every other: past the bound the road is refused, not run for hours.
        "wait 100001",
        "tap-at 1",
        "jump 3",
        "delete",
        "delete 0",
        "delete x",
        "delete 2 3",
        "delete 1001",
        // Only tap-until takes other paths, and none of them may be empty or malformed.
        "tap a|b",
        "tap-until 8 a|",
        "tap-until 8 |a",
        "tap-until 8 a||b",
        "tap-until 8 a|b//c",
        "tap-until 8 a|b[x]",
        "tap-until a|b",
    };
    for (const char* line : lines) {
        RoadScript road;
        std::string error;
        ASSERT_TRUE(road.parse("scene 1\n", error));
        EXPECT_FALSE(road.parse(std::string("scene 2\n") + line + "\n", error)) << line;
        // The message quotes the line as read: without its comment and outer blanks.
        std::string read = line;
        read = read.substr(0, read.find('#'));
        read.erase(read.find_last_not_of(' ') + 1);
        EXPECT_EQ(error, "line 2: not a road step: " + read) << line;
        // The road parsed before stays as it was.
        ASSERT_EQ(road.getSteps().size(), 1u) << line;
        EXPECT_EQ(road.getSteps()[0].value, 1) << line;
    }
}

TEST(RoadScriptTest, TheOtherPathsOfATapUntilAreSplitInTheOrderWritten) {
    struct Case {
        const char* paths;
        std::vector<std::string> split;
    };
    const Case cases[] = {
        {"a/b", {"a/b"}},
        {"a/b|c", {"a/b", "c"}},
        {"x[1]|y/z|w", {"x[1]", "y/z", "w"}},
    };
    for (const Case& c : cases) EXPECT_EQ(RoadScript::alternatives(c.paths), c.split) << c.paths;
}

}  // namespace

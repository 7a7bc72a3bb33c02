/*
 * Checks that each log call reaches a capture hook as one complete line, whatever its length, and
 * that quiet mode leaves the hook working.
 */
#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/LogCapture.h"

namespace {

TEST(LogTest, LinesOfAnyLengthArriveWholeAndOnce) {
    testsupport::LogCapture capture;
    // The brackets below add two characters, so length 510 also gives a 512-character line.
    const size_t lengths[] = {0, 1, 510, 511, 512, 513, 4096};
    for (size_t length : lengths) {
        SCOPED_TRACE(length);
        capture.clear();
        const std::string text(length, 'x');
        engine::log("%s", text.c_str());
        engine::log("[%s]\n\n", text.c_str());  // trailing line ends are dropped
        // Comparing the whole list catches split, cut or repeated lines; length 0 must still
        // deliver an empty line, then "[]".
        EXPECT_EQ(capture.lines(), (std::vector<std::string>{text, "[" + text + "]"}));
    }
}

TEST(LogTest, AHookAloneStillGetsLinesWhenQuiet) {
    std::vector<std::string> lines;
    engine::setLogQuiet(true);
    engine::setLogCapture([&lines](const std::string& line) { lines.push_back(line); });
    engine::log("n = %d", 7);
    engine::setLogCapture({});
    engine::log("nobody takes this");  // no sink at all: dropped without harm
    engine::setLogCapture([&lines](const std::string& line) { lines.push_back(line); });
    engine::log("back %s", "again");
    // The hook refers to the local `lines`, so it must be gone before the test returns.
    engine::setLogCapture({});
    engine::setLogQuiet(false);
    EXPECT_EQ(lines, (std::vector<std::string>{"n = 7", "back again"}));
}

}  // namespace

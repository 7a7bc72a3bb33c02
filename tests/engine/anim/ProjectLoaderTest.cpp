/*
 * Checks how ProjectLoader turns JSON text into ProjectData, and how it refuses text that breaks
 * its rules. Sample tests read a project from the fixtures folder, parse it, then query parts,
 * cell maps, animations and interpolated poses. Refusal tests build small documents in memory,
 * expect a null project and look for a telling fragment in the error string. The helpers share no
 * state, so the tests can run in any order.
 */
#include "engine/anim/ProjectLoader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using ss::ProjectData;
using ss::ProjectLoader;

namespace {

// Binary mode hands the parser the file's bytes unchanged. A file that can't be opened yields an
// empty string here, so the problem only shows up when the caller parses the text.
std::string readFixture(const std::string& relative) {
    std::ifstream in(std::string(TARVESSA_FIXTURES_DIR) + "/anim/" + relative, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// EXPECT is used because the ASSERT macros need a function returning void. A refused project
// therefore comes back as null after the failure is recorded, and callers must ASSERT_TRUE on the
// result before using it.
std::shared_ptr<const ProjectData> parseOrFail(const std::string& text) {
    std::string error;
    auto project = ProjectLoader::parse(text, &error);
    EXPECT_TRUE(project) << error;
    return project;
}

// A valid project with one part "p" and one 10-frame animation "a/b" whose keys are `keys`.
std::string withKeys(const std::string& keys, const std::string& userData = "[]") {
    // Both arguments are spliced in as raw JSON: `keys` becomes the value of "p" and `userData`
    // the whole array. The trailing "}]}" closes the animation, the animation list and the
    // project. Frames 0 to 9 are in range, and map "m" holds just "c0" and "c1", which the refusal
    // rows step outside on purpose.
    return R"({"version":1,"cellMaps":{"m":["c0","c1"]},"parts":[{"name":"p","parent":-1}],)"
           R"("animations":[{"name":"a/b","frameCount":10,"fps":30,"keys":{"p":)" +
           keys + R"(},"userData":)" + userData + "}]}";
}

}  // namespace

TEST(ProjectLoaderTest, SampleProjectReadsPartsCellMapsAndAnimations) {
    auto project = parseOrFail(readFixture("res/ssbp/sample.ssbp"));
    ASSERT_TRUE(project);
    ASSERT_EQ(project->parts.size(), 5u);
    EXPECT_EQ(project->findPart("item"), 2);
    EXPECT_EQ(project->parts[2].parent, 1);
    EXPECT_EQ(project->parts[4].parent, -1);
    EXPECT_EQ(project->parts[3].cell, (ss::CellRef{"ui_button", "button_red"}));
    EXPECT_EQ(project->findPart("missing"), -1);

    const ss::CellMap* buttons = project->findCellMap("ui_button");
    ASSERT_NE(buttons, nullptr);
    // Lookup goes by name first shown here, then by decimal index. "2" resolves and "3" doesn't,
    // so the map has three cells; a negative or empty string gives -1 like an unknown name.
    EXPECT_EQ(buttons->find("button_blue"), 1);
    EXPECT_EQ(buttons->find("2"), 2) << "a decimal index stands for the cell at that index";
    EXPECT_EQ(buttons->find("3"), -1);
    EXPECT_EQ(buttons->find("-1"), -1);
    EXPECT_EQ(buttons->find(""), -1);

    const ss::AnimationData* walk = project->findAnimation("sample/walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->frameCount, 10);
    EXPECT_FLOAT_EQ(walk->fps, 30.0f);
    // The lookup wants the full name, so the part before the slash finds nothing.
    EXPECT_EQ(project->findAnimation("sample"), nullptr);

    // User data sorted by frame, file order kept within a frame, integer and text each optional.
    auto at4 = walk->userDataAt(4);
    // The size must be asserted first, because the lines below index both entries.
    ASSERT_EQ(at4.size(), 2u);
    EXPECT_EQ(at4[0].text, "trigger");
    EXPECT_EQ(at4[0].integer, 1);
    EXPECT_FALSE(at4[1].hasText);
    EXPECT_TRUE(at4[1].hasInteger);
    EXPECT_EQ(at4[1].integer, 99);
    EXPECT_EQ(walk->userData.front().frame, 0);
    EXPECT_TRUE(walk->userDataAt(5).empty());
}

TEST(ProjectLoaderTest, PosesInterpolateNumbersAndHoldVisibilityAndCells) {
    auto project = parseOrFail(readFixture("res/ssbp/sample.ssbp"));
    ASSERT_TRUE(project);
    // This reference points into the project, so `project` has to stay alive for as long as `walk`
    // and the lambda below are used.
    const ss::AnimationData& walk = *project->findAnimation("sample/walk");
    // poseAt takes the part itself as well as its index, so the lambda resolves the name once and
    // passes both.
    auto pose = [&](const char* part, int frame) {
        int index = project->findPart(part);
        return walk.poseAt(project->parts[index], index, frame);
    };
    // One expected pose per row. `cell` is compared with the cell name alone, so the map of the
    // pose's cell isn't checked.
    struct Case {
        const char* part;
        int frame;
        float x, y, scaleX, scaleY, rotation;
        int opacity;
        bool visible;
        const char* cell;
    };
    // Body gains 10 in x, -5 in y and 10 in rotation per frame, giving 30, -15 and 30 at frame 3.
    // Item's opacity climbs 51 per frame: 0, 51 at frame 1, 204 at frame 4, then 255. Its scale
    // goes from (1, 1) at frame 2 to (2, 3) at frame 6, so frame 4 is (4 - 2) / (6 - 2) = 0.5 of
    // the way, or (1.5, 2).
    const Case cases[] = {
        {"body", 0, 0, 0, 1, 1, 0, 255, true, "face_a"},      // a track's first key holds before it
        {"body", 3, 30, -15, 1, 1, 30, 255, true, "face_a"},  // linear between keys
        {"body", 5, 50, -25, 1, 1, 50, 255, true, "face_b"},  // the next cell key takes over at its frame
        {"body", 9, 90, -45, 1, 1, 90, 255, true, "face_b"},
        {"item", 0, 10, 20, 1, 1, 0, 0, false, ""},      // before the first scale key: that key's value
        {"item", 1, 10, 20, 1, 1, 0, 51, false, ""},     // visibility held until the next key
        {"item", 4, 10, 20, 1.5f, 2, 0, 204, true, ""},  // scale halfway from frame 2 to 6
        {"item", 8, 10, 20, 2, 3, 0, 255, true, ""},     // after the last key: held
        {"root", 4, 0, 0, 1, 1, 0, 255, true, ""},       // no keys: rest pose
        {"button_01", 4, 0, 0, 1, 1, 0, 255, true, "button_red"},  // no cell track: the part's own cell
    };
    for (const Case& c : cases) {
        ss::PartPose p = pose(c.part, c.frame);
        // Every check below carries this label, since a bare number mismatch wouldn't tell which
        // row of the table failed.
        std::string what = std::string(c.part) + " at frame " + std::to_string(c.frame);
        EXPECT_FLOAT_EQ(p.position.x, c.x) << what;
        EXPECT_FLOAT_EQ(p.position.y, c.y) << what;
        EXPECT_FLOAT_EQ(p.scale.x, c.scaleX) << what;
        EXPECT_FLOAT_EQ(p.scale.y, c.scaleY) << what;
        EXPECT_FLOAT_EQ(p.rotation, c.rotation) << what;
        EXPECT_EQ(p.opacity, c.opacity) << what;
        EXPECT_EQ(p.visible, c.visible) << what;
        EXPECT_EQ(p.cell.cell, c.cell) << what;
    }
}

TEST(ProjectLoaderTest, RefusesBrokenProjectsWithAReasonNamingTheMember) {
    // `text` is a std::string rather than a char pointer because some rows are assembled at run
    // time and the table must own the result.
    struct Case {
        const char* what;
        std::string text;
        const char* reason;  // fragment of the error
    };
    // One character over the limit, so the length is the reason for refusal.
    const std::string tooLong(ProjectLoader::kMaxNameLength + 1, 'n');
    // Several rows sit just past a limit: frame 10 in a 10-frame animation, opacity 256, and
    // 4294967296, which is 2^32. Two keys at frame 4 show that frames must strictly increase, and
    // a part's parent must have a smaller index than the part. The byte 0xff can't occur in UTF-8.
    // The 100000 nested brackets must end in an ordinary error, not exhaust the stack.
    const Case cases[] = {
        {"not JSON", "{\"version\":1,", "not JSON"},
        {"trailing text", R"({"version":1,"parts":[],"animations":[]} x)", "not JSON"},
        {"not an object", "[]", "project: expected an object"},
        {"other version", R"({"version":2,"parts":[],"animations":[]})", "version"},
        {"no parts", R"({"version":1,"animations":[]})", "parts: missing"},
        {"cell sheet not a name", R"({"version":1,"cellSheet":3,"parts":[],"animations":[]})",
         "cellSheet: expected a string"},
        {"empty cell sheet", R"({"version":1,"cellSheet":"","parts":[],"animations":[]})",
         "cellSheet: empty name"},
        {"parent after child",
         R"({"version":1,"parts":[{"name":"a","parent":1},{"name":"b","parent":0}],"animations":[]})",
         "parts[0].parent"},
        {"parent of itself", R"({"version":1,"parts":[{"name":"a","parent":0}],"animations":[]})",
         "parts[0].parent"},
        {"duplicate part",
         R"({"version":1,"parts":[{"name":"a","parent":-1},{"name":"a","parent":-1}],"animations":[]})",
         "duplicate part"},
        {"empty part name", R"({"version":1,"parts":[{"name":"","parent":-1}],"animations":[]})",
         "empty name"},
        {"long part name",
         R"({"version":1,"parts":[{"name":")" + tooLong + R"(","parent":-1}],"animations":[]})",
         "name too long"},
        {"duplicate animation",
         R"({"version":1,"parts":[],"animations":[{"name":"a/b","frameCount":1,"fps":30},{"name":"a/b","frameCount":1,"fps":30}]})",
         "duplicate animation"},
        {"no frames", R"({"version":1,"parts":[],"animations":[{"name":"a/b","frameCount":0,"fps":30}]})",
         "animations[0].frameCount"},
        {"zero fps", R"({"version":1,"parts":[],"animations":[{"name":"a/b","frameCount":1,"fps":0}]})",
         "animations[0].fps"},
        {"duplicate cell map", R"({"version":1,"cellMaps":{"m":[],"m":[]},"parts":[],"animations":[]})",
         "duplicate name"},
        {"duplicate cell", R"({"version":1,"cellMaps":{"m":["c","c"]},"parts":[],"animations":[]})",
         "duplicate cell"},
        {"part cell in no map",
         R"({"version":1,"parts":[{"name":"a","parent":-1,"cell":{"map":"x","cell":"c"}}],"animations":[]})",
         "no cell map"},
        {"key outside the animation", withKeys(R"({"position":[{"frame":10,"x":0,"y":0}]})"),
         "keys.p.position[0].frame"},
        {"keys out of order", withKeys(R"({"rotation":[{"frame":4,"angle":0},{"frame":4,"angle":1}]})"),
         "frames must increase"},
        {"keys for a missing part",
         R"({"version":1,"parts":[],"animations":[{"name":"a/b","frameCount":2,"fps":30,"keys":{"q":{}}}]})",
         "no part \"q\""},
        {"opacity above 255", withKeys(R"({"opacity":[{"frame":0,"value":256}]})"), "opacity[0].value"},
        {"visible not a boolean", withKeys(R"({"visible":[{"frame":0,"value":1}]})"),
         "expected true or false"},
        {"cell not in its map", withKeys(R"({"cell":[{"frame":0,"map":"m","cell":"c9"}]})"),
         "no cell \"c9\""},
        {"huge coordinate", withKeys(R"({"position":[{"frame":0,"x":1e300,"y":0}]})"), "position[0].x"},
        {"user data after the last frame", withKeys("{}", R"([{"frame":10,"integer":1}])"),
         "userData[0].frame"},
        {"user data integer too wide", withKeys("{}", R"([{"frame":0,"integer":4294967296}])"),
         "32-bit integer"},
        {"user data fraction", withKeys("{}", R"([{"frame":0,"integer":1.5}])"), "32-bit integer"},
        {"user data text not a string", withKeys("{}", R"([{"frame":0,"text":3}])"), "userData[0].text"},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']'), "project: expected an object"},
        {"invalid UTF-8", "{\"version\":1,\"parts\":[{\"name\":\"\xff\",\"parent\":-1}],\"animations\":[]}",
         "not JSON"},
    };
    for (const Case& c : cases) {
        // A fresh string for each row keeps an earlier message from satisfying the search below.
        std::string error;
        EXPECT_EQ(ProjectLoader::parse(c.text, &error), nullptr) << c.what;
        // Matching a fragment leaves the rest of the wording free to change, while still proving
        // that the intended rule did the refusing.
        EXPECT_NE(error.find(c.reason), std::string::npos)
            << c.what << ": expected \"" << c.reason << "\" in \"" << error << "\"";
    }
}

TEST(ProjectLoaderTest, RefusesFilesAboveTheSizeLimitBeforeParsing) {
    std::string text = withKeys("{}");
    // Whitespace after a JSON document is legal, so this text would parse if it were shorter.
    // Appending kMaxBytes spaces to a non-empty document puts it over the limit whatever the
    // document's own length.
    text.append(ProjectLoader::kMaxBytes, ' ');
    std::string error;
    EXPECT_EQ(ProjectLoader::parse(text, &error), nullptr);
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
}

TEST(ProjectLoaderTest, IgnoresUnknownMembersAndAcceptsEmptyOptionalLists) {
    // Unknown members appear at three levels: "comment" in the project, "note" in a part and
    // "extra" among a part's tracks. "cellMaps" is left out entirely and "userData" is an empty
    // list; neither may cause a refusal.
    auto project = parseOrFail(
        R"({"version":1,"comment":"x","parts":[{"name":"p","parent":-1,"note":1}],)"
        R"("animations":[{"name":"a/b","frameCount":3,"fps":12.5,"keys":{"p":{"extra":[]}},"userData":[]}]})");
    ASSERT_TRUE(project);
    EXPECT_TRUE(project->cellMaps.empty());
    // A fractional rate must survive, so fps can't be read as an integer.
    EXPECT_FLOAT_EQ(project->animations[0].fps, 12.5f);
}

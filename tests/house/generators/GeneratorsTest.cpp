// Every generator under tools/ speaks one command line and what it makes is what is committed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Generator {
    const char* script;     // relative to the source tree
    const char* committed;  // the folder its default output is, relative to the source tree
    const char* sample;     // one file it makes, relative to that folder
};

constexpr Generator kGenerators[] = {
    {"tools/anim_fixtures/make_anim_fixtures.py", "assets", "json/blockAnimeId.json"},
    {"tools/layout_fixtures/generate.py", "assets/csb", "common_bg_02.csb"},
    {"tools/magic_fixtures/generate.py", "assets/res/csv/magicEffect", "magic00.csv"},
    {"tools/map_fixtures/generate.py", "assets", "mapData/chip_00.tsx"},
    {"tools/master_fixture/generate.py", "assets", "master/item.json"},
    {"tools/sound_fixtures/generate.py", "assets/res/audio", "se/jingle_gameclear.wav"},
    {"tools/widget_paths/generate.py", "Classes/ui/tables", "PhoneWidgetPathData.cpp"},
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (fs::temp_directory_path() / "tarvessa-gen-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The exit status of the generator run with args from the folder cwd, its output kept off the log.
int run(const Generator& g, const std::string& args, const fs::path& cwd) {
    const std::string command = "cd '" + cwd.string() + "' && python3 -B '" + TARVESSA_SOURCE_DIR + "/" +
                                g.script + "' " + args + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool isEmpty(const fs::path& folder) {
    return fs::is_empty(folder);
}

class GeneratorsTest : public ::testing::TestWithParam<Generator> {};

TEST_P(GeneratorsTest, MatchesWhatIsCommittedAndSpeaksTheSharedCommandLine) {
    const Generator& g = GetParam();
    {
        const fs::path committed = fs::path(TARVESSA_SOURCE_DIR) / g.committed;
        TemporaryFolder cwd, out;
        ASSERT_FALSE(cwd.path().empty());
        ASSERT_FALSE(out.path().empty());

        EXPECT_EQ(run(g, "--check", cwd.path()), 0) << "committed files are stale: run " << g.script;
        EXPECT_EQ(run(g, "--no-such-option", cwd.path()), 2) << "an unknown argument was taken";

        // --output writes there, and nothing lands in the folder it was started from.
        ASSERT_EQ(run(g, "--output '" + out.path().string() + "'", cwd.path()), 0);
        EXPECT_TRUE(isEmpty(cwd.path())) << "wrote into the current folder";
        const fs::path sample = out.path() / g.sample;
        ASSERT_TRUE(fs::is_regular_file(sample)) << g.sample << " was not made";
        EXPECT_TRUE(readFile(sample) == readFile(committed / g.sample)) << g.sample << " differs";

        // --check against that folder sees a changed file and a missing one.
        EXPECT_EQ(run(g, "--check --output '" + out.path().string() + "'", cwd.path()), 0);
        std::ofstream(sample, std::ios::app) << "changed";
        EXPECT_EQ(run(g, "--check --output '" + out.path().string() + "'", cwd.path()), 1);
        fs::remove(sample);
        EXPECT_EQ(run(g, "--check --output '" + out.path().string() + "'", cwd.path()), 1);
        EXPECT_FALSE(fs::exists(sample)) << "--check wrote";
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, GeneratorsTest, ::testing::ValuesIn(kGenerators),
                         [](const ::testing::TestParamInfo<Generator>& info) {
                             return fs::path(info.param.script).parent_path().filename().string();
                         });

TEST(GeneratorListTest, EveryGeneratorUnderToolsHasARow) {
    // A generator is a script that runs the shared command line.
    std::set<std::string> listed;
    for (const Generator& g : kGenerators) listed.insert(g.script);
    const fs::path tools = fs::path(TARVESSA_SOURCE_DIR) / "tools";
    for (const auto& entry : fs::recursive_directory_iterator(tools)) {
        if (entry.path().extension() != ".py") continue;
        if (readFile(entry.path()).find("generator_cli.run(") == std::string::npos) continue;
        const std::string script = fs::relative(entry.path(), TARVESSA_SOURCE_DIR).string();
        EXPECT_EQ(listed.count(script), 1u) << script << " has no row in kGenerators";
    }
}

}  // namespace

// The animation catalogue of the fixture package (assets/, written by tools/anim_fixtures): every
// record loads, names only what its project holds, and carries what the screens and the layout table
// rely on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "anime/AnimTestPackage.h"
#include "anime/AnimeManager.h"
#include "engine/anim/ProjectData.h"
#include "engine/anim/ResourceManager.h"
#include "engine/testing/Driver.h"
#include "ui/UiManager.h"

namespace {

constexpr int kCatalogueSize = 102;

class FixturePackageTest : public ::testing::Test {
protected:
    void SetUp() override { AnimeManager::getInstance()->init(); }

    const anime_data& record(int id) const {
        return AnimeManager::getInstance()->getAnimeDataList().at(static_cast<size_t>(id));
    }
    std::shared_ptr<const ss::ProjectData> project(int id) const {
        return ss::ResourceManager::getInstance()->getProject(record(id).dataKey);
    }
    static bool hasCell(const ss::ProjectData& project, const std::string& map, const std::string& cell) {
        const ss::CellMap* found = project.findCellMap(map);
        return found && found->find(cell) >= 0;
    }
    // The user data of animation `index` of record `id`.
    std::vector<ss::UserData> userData(int id, int index) const {
        const ss::AnimationData* animation =
            project(id)->findAnimation(record(id).animeNames.at(static_cast<size_t>(index)));
        return animation ? animation->userData : std::vector<ss::UserData>{};
    }

    engine::testing::Driver driver_;
    animtest::AssetsPackage package_;
};

TEST_F(FixturePackageTest, EveryRecordLoadsAndNamesOnlyWhatItsProjectHolds) {
    const auto& records = AnimeManager::getInstance()->getAnimeDataList();
    ASSERT_EQ(records.size(), static_cast<size_t>(kCatalogueSize));
    for (const std::string& line : driver_.getLogLines()) {
        EXPECT_EQ(line.find("refused"), std::string::npos) << line;
        EXPECT_EQ(line.find("lacks column"), std::string::npos) << line;
    }
    for (int id = 0; id < kCatalogueSize; ++id) {
        SCOPED_TRACE("animation id " + std::to_string(id) + " (" + record(id).dataKey + ")");
        const anime_data& data = record(id);
        auto loaded = project(id);
        ASSERT_NE(loaded, nullptr);
        ASSERT_GT(data.animeCount, 0);
        for (const std::string& name : data.animeNames)
            EXPECT_NE(loaded->findAnimation(name), nullptr) << name;
        for (int ray = 1; ray <= 9; ++ray)
            EXPECT_GE(loaded->findPart("ray_0" + std::to_string(ray)), 0) << ray;
        for (size_t p = 0; p < data.partNames.size(); ++p) {
            SCOPED_TRACE("part " + data.partNames[p]);
            EXPECT_GE(loaded->findPart(data.partNames[p]), 0);
            if (!data.partSsce.empty()) {
                EXPECT_TRUE(hasCell(*loaded, data.partSsce[p], data.partCell[p]));
            }
            for (size_t m = 0; !data.ssceLists.empty() && m < data.ssceLists[p].size(); ++m) {
                const std::string& map = data.ssceLists[p][m];
                if (data.cellLists.empty()) {
                    EXPECT_TRUE(hasCell(*loaded, map, data.partCell[p])) << map;
                } else {
                    for (const std::string& cell : data.cellLists[p])
                        EXPECT_TRUE(hasCell(*loaded, map, cell)) << map;
                }
            }
        }
    }
}

TEST_F(FixturePackageTest, TheRowsOtherSubsystemsRelyOn) {
    // The effect manager's projects make effect sprites.
    for (int id : {20, 82, 84, 85}) EXPECT_EQ(record(id).type, 1) << id;
    // Button bodies: idle, pressed, cancelled and tapped, and the faces up to cell-swap entry 50.
    for (int id = 22; id <= 48; ++id) {
        SCOPED_TRACE("button " + std::to_string(id));
        ASSERT_EQ(record(id).animeCount, 4);
        EXPECT_EQ(record(id).animeNames[3], record(id).dataKey + "/tap_fin");
        EXPECT_GE(record(id).partCell.size(), 51u);
        EXPECT_EQ(record(id).partNames.front(), "button_01");
    }
    // Popup windows open up to trigger 0 and close after it.
    for (int id : {49, 56, 57, 60, 61, 69, 74, 78, 81}) {
        SCOPED_TRACE("window " + std::to_string(id));
        const auto data = userData(id, 1);
        ASSERT_FALSE(data.empty());
        EXPECT_EQ(data.front().text, "trigger");
        EXPECT_EQ(data.front().integer, 0);
        const ss::AnimationData* opening = project(id)->findAnimation(record(id).animeNames[1]);
        EXPECT_GT(opening->frameCount, data.front().frame + 1);
    }
    // Gauges are held on the frame equal to a percentage, 0 to 100.
    EXPECT_GE(project(53)->findAnimation(record(53).animeNames[0])->frameCount, 101);
    // Cell-swap entries of the footer (18), the gauges (4) and the dungeon's counter icons (3).
    EXPECT_EQ(record(50).partNames.size(), 18u);
    EXPECT_EQ(record(53).partNames.size(), 4u);
    EXPECT_EQ(record(95).partNames.size(), 3u);
    // Customisation: avatars choose cell maps and cells per part, guardians cell maps.
    for (int id : {0, 54}) EXPECT_EQ(record(id).cellLists.size(), record(id).partNames.size()) << id;
    for (int id : {1, 19}) EXPECT_EQ(record(id).ssceLists.size(), record(id).partNames.size()) << id;
    // Shared projects are registered once and counted per row.
    EXPECT_EQ(AnimeManager::getInstance()->getSsbpUseCount("navi"), 4);
    EXPECT_EQ(AnimeManager::getInstance()->getSsbpUseCount("vuzo"), 2);
    EXPECT_EQ(AnimeManager::getInstance()->getSsbpUseCount("temp_anime_01"), 2);
    // Block lists: multi-hit blocks cycle, boxes add their rarity, unknown chips read {0}.
    EXPECT_EQ(AnimeManager::getInstance()->getAnimeBlockId(36), (std::vector<int>{20, 21, 22}));
    EXPECT_EQ(AnimeManager::getInstance()->getAnimeBlockId(101), std::vector<int>{0});
}

TEST_F(FixturePackageTest, EveryLayoutRowFindsItsAnimationAndItsPart) {
    UiManager::getInstance()->init();
    int animationRows = 0;
    for (int screen = 0; screen < UiManager::kPhoneScreenCount; ++screen) {
        const UI_Screen entry = UiManager::getInstance()->getUiInfo(screen, 0);
        for (size_t row = 0; row < entry.states.size(); ++row) {
            SCOPED_TRACE("screen " + std::to_string(screen) + " row " + std::to_string(row));
            const UI_State& state = entry.states[row];
            if (state.type == StateAnime) {
                ++animationRows;
                ASSERT_GE(state.animeId, 0);
                ASSERT_LT(state.animeId, kCatalogueSize);
            }
            if (state.parent < 0) continue;
            const UI_State& parent = entry.states.at(static_cast<size_t>(state.parent));
            ASSERT_EQ(parent.type, StateAnime);
            EXPECT_GE(project(parent.animeId)->findPart(state.partName), 0) << state.partName;
        }
    }
    EXPECT_EQ(animationRows, 218);
}

TEST(AnimationFixtureGeneratorTest, CommittedFilesAreWhatTheGeneratorWrites) {
    const std::string command =
        "python3 " TARVESSA_SOURCE_DIR "/tools/anim_fixtures/make_anim_fixtures.py --check";
    EXPECT_EQ(std::system(command.c_str()), 0) << command << " reports stale files (run it without --check)";
}

}  // namespace

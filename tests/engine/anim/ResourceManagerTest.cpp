/*
 * Exercises ResourceManager's registry of projects by key, along with the single effect buffer of
 * SS5Manager. Most tests write or pick a project file, pass its path to addData, then look the key
 * up again and compare the captured log. File lookup, logging, sprite frames and textures are
 * process-wide, so the fixture and the tests put them back afterwards. Projects come from the
 * fixtures folder or from files written to the temporary directory.
 */
#include "engine/anim/ResourceManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/anim/Player.h"
#include "engine/anim/SS5Manager.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/Image.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "engine/system/FileUtils.h"
#include "support/FrameSheet.h"

using ss::ResourceManager;

namespace {

class ResourceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::getInstance()->resetForTesting();
        engine::FileUtils::getInstance()->setPackageRoot(std::string(TARVESSA_FIXTURES_DIR) + "/anim");
        engine::setLogQuiet(true);
        // The capture holds `this` and appends to log_, so it must not stay installed once the
        // fixture is gone.
        engine::setLogCapture([this](const std::string& line) { log_.push_back(line); });
    }
    void TearDown() override {
        // An empty function uninstalls the capture while log_ still exists.
        engine::setLogCapture({});
        engine::setLogQuiet(false);
        engine::FileUtils::getInstance()->resetForTesting();
    }

    // Writes a project without parts and with one 3-frame animation, and returns its full path.
    // The unnamed stream is closed at the end of its statement, so the file is complete on return.
    // Reusing a name overwrites the earlier file.
    static std::string writeProject(const std::string& name, const std::string& animation) {
        std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "anim-resources";
        std::filesystem::create_directories(dir);
        std::filesystem::path path = dir / name;
        std::ofstream(path) << R"({"version":1,"parts":[],"animations":[{"name":")" << animation
                            << R"(","frameCount":3,"fps":30}]})";
        return path.string();
    }

    // GoogleTest builds a new fixture object for each test, so each one starts with no keys
    // registered.
    ResourceManager resources_;
    std::vector<std::string> log_;
};

TEST_F(ResourceManagerTest, DataKeyIsTheBaseNameWithoutExtension) {
    // Only what follows the last slash counts, so the dot in "b.c" is ignored, and only the last
    // extension goes, so "v1.2.ssbp" keeps "v1.2". A path ending in a slash has an empty key.
    const std::pair<const char*, const char*> cases[] = {
        {"res/ssbp/town_01.ssbp", "town_01"}, {"town_01.ssbp", "town_01"}, {"a/b.c/name", "name"},
        {"res/ssbp/v1.2.ssbp", "v1.2"},       {"res/ssbp/", ""},
    };
    for (const auto& [path, key] : cases) EXPECT_EQ(ResourceManager::dataKeyOf(path), key) << path;
}

TEST_F(ResourceManagerTest, AKeyIsRegisteredOnceAndNotReadAgainUntilRemoved) {
    std::string path = writeProject("twice.ssbp", "a/first");
    EXPECT_EQ(resources_.addData(path), "twice");
    // The same name gives the same path and key, but the file now holds "a/second". Which
    // animation is found afterwards tells whether the file was read again.
    std::string samePathOtherContent = writeProject("twice.ssbp", "a/second");
    EXPECT_EQ(resources_.addData(samePathOtherContent), "") << "already registered";
    ASSERT_TRUE(resources_.getProject("twice"));
    EXPECT_TRUE(resources_.getProject("twice")->findAnimation("a/first")) << "the file was read again";

    // A player keeps showing the project it has after the key is dropped.
    ss::Player* player = ss::Player::create(&resources_);
    player->setData("twice");
    // Dropping the key before play() means the player can't be looking the project up by name at
    // that point.
    resources_.removeData("twice");
    EXPECT_FALSE(resources_.isDataKeyExists("twice"));
    player->play("a/first", 0, 1);
    // The 3 is the frameCount that writeProject puts in each file.
    EXPECT_EQ(player->getMaxFrame(), 3);
    // The player isn't touched after this, because clearing the pool may release it.
    engine::AutoreleasePool::getInstance().clear();

    // With the key gone, the same path is accepted again and this time the rewritten content is
    // loaded.
    EXPECT_EQ(resources_.addData(path), "twice");
    EXPECT_TRUE(resources_.getProject("twice")->findAnimation("a/second"));
    resources_.removeData("unknown");
    // Covers the whole test: neither the repeated addData nor removing an unknown key writes a log
    // line.
    EXPECT_TRUE(log_.empty());
}

TEST_F(ResourceManagerTest, MissingAndRefusedFilesLogOnceAndKeepTheirKey) {
    struct Case {
        const char* path;
        const char* key;
        const char* line;
    };
    const Case cases[] = {
        {"res/ssbp/absent.ssbp", "absent", "ss::ResourceManager: no project file \"res/ssbp/absent.ssbp\""},
        {"res/ssbp/broken.ssbp", "broken",
         "ss::ResourceManager: project \"res/ssbp/broken.ssbp\" refused: version: 2 outside 1..1"},
    };
    for (const Case& c : cases) {
        log_.clear();
        // The key is returned and registered even though loading fails. getProject then gives
        // null, and the second addData returns an empty string as for any known key.
        EXPECT_EQ(resources_.addData(c.path), c.key);
        EXPECT_TRUE(resources_.isDataKeyExists(c.key));
        EXPECT_FALSE(resources_.getProject(c.key));
        EXPECT_EQ(resources_.addData(c.path), "");
        // Comparing the whole vector shows that the second addData added no line of its own.
        EXPECT_EQ(log_, std::vector<std::string>{c.line});
    }
}

TEST_F(ResourceManagerTest, ProjectsResolveThroughTheSearchPaths) {
    // With "res" searched, "ssbp/sample.ssbp" leads to res/ssbp/sample.ssbp under the package
    // root.
    engine::FileUtils::getInstance()->addSearchPath("res");
    EXPECT_EQ(resources_.addData("ssbp/sample.ssbp"), "sample");
    ASSERT_TRUE(resources_.getProject("sample"));
    EXPECT_EQ(resources_.getProject("sample")->parts.size(), 5u);
}

TEST_F(ResourceManagerTest, ACellSheetComesIntoTheSpriteFrameCacheWithItsProject) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "anim-cell-sheet";
    std::filesystem::create_directories(dir);
    engine::render::Image picture;
    picture.width = picture.height = 2;
    // 2 x 2 pixels at 4 bytes each make 16 bytes.
    picture.rgba.assign(16, 255);
    ASSERT_TRUE(picture.writePng((dir / "cells.png").string()));
    // The frame is named "m/c" after map "m" and cell "c" of the project written below.
    std::ofstream(dir / "cells.plist") << testsupport::oneFrameSheet("m/c", 2, "cells.png");
    const std::string sheet = (dir / "cells.plist").string();
    std::ofstream(dir / "dressed.ssbp") << R"({"version":1,"cellSheet":")" << sheet
                                        << R"(","cellMaps":{"m":["c"]},"parts":[],"animations":[]})";
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // The cache is shared by the whole process, so it is emptied first; finding "m/c" later then
    // proves that addData loaded the sheet.
    frames->removeSpriteFrames();
    EXPECT_EQ(resources_.addData((dir / "dressed.ssbp").string()), "dressed");
    ASSERT_TRUE(resources_.getProject("dressed"));
    EXPECT_EQ(resources_.getProject("dressed")->cellSheet, sheet);
    EXPECT_TRUE(frames->getSpriteFrameByName("m/c"));

    // A sheet that is not there leaves the project usable.
    std::ofstream(dir / "bare.ssbp")
        << R"({"version":1,"cellSheet":"no/such.plist","parts":[],"animations":[]})";
    EXPECT_EQ(resources_.addData((dir / "bare.ssbp").string()), "bare");
    EXPECT_TRUE(resources_.getProject("bare"));
    // Frames and textures would otherwise stay in the shared caches for later tests.
    frames->removeSpriteFrames();
    engine::TextureCache::getInstance()->removeAllTextures();
}

TEST(SS5ManagerTest, TheEffectBufferIsCreatedOnce) {
    ss::SS5Manager* manager = ss::SS5Manager::getInstance();
    EXPECT_EQ(manager, ss::SS5Manager::getInstance());
    // The manager is a singleton and this test leaves its buffer in place, so this holds only if
    // nothing earlier in the process created one.
    ASSERT_FALSE(manager->hasEffectBuffer());
    // A refused size of 0 doesn't use up the one creation; the later call with 1024 still
    // succeeds.
    EXPECT_FALSE(manager->createEffectBuffer(0));
    EXPECT_FALSE(manager->hasEffectBuffer());
    EXPECT_TRUE(manager->createEffectBuffer(1024));
    // The second request fails and leaves the size at 1024 instead of shrinking it to 16.
    EXPECT_FALSE(manager->createEffectBuffer(16));
    EXPECT_EQ(manager->getEffectBufferSize(), 1024);
}

}  // namespace

/*
 * Checks that a screen capture reports back after a frame has been drawn, and that the PNG it
 * writes shows that frame. Each fixture test starts with an empty folder as the writable path and
 * a running scene that has been stepped once. capture() then files a request, steps the driver
 * until the callback fires and returns what was reported. The tests compare those reports with the
 * file on disk, first through its PNG header and later through decoded pixels. The encoder test at
 * the end uses neither the fixture nor the disk.
 */
#include "engine/scene/ScreenCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <cairo.h>

#include "engine/director/Director.h"
#include "engine/render/TextureStore.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/PngHeader.h"
#include "engine/scene/Scene.h"
#include "engine/system/FileUtils.h"
#include "engine/testing/Driver.h"

namespace {

// One callback report. The thread id is kept so that a test can tell whether the callback ran on
// the thread that steps the driver.
struct Outcome {
    bool succeeded = false;
    std::string path;
    std::thread::id thread;
};

class ScreenCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Seed and test name keep the folders of different tests apart. A rerun can arrive at the
        // same name, so the folder is emptied before it is created.
        folder_ = std::filesystem::path(::testing::TempDir()) /
                  ("capture-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        engine::FileUtils::getInstance()->resetForTesting();
        engine::FileUtils::getInstance()->setWritablePath(folder_.string());
        // The pixel test fetches this scene with getRunningScene(), so it must be running before a
        // test body starts.
        driver_.runScene(engine::Scene::create());
        driver_.step();
    }
    void TearDown() override {
        engine::FileUtils::getInstance()->resetForTesting();
        std::filesystem::remove_all(folder_);
    }

    // Asks for a capture and steps frames until it reports (at most three).
    std::vector<Outcome> capture(const std::string& filename) {
        std::vector<Outcome> outcomes;
        engine::utils::captureScreen(
            [&outcomes](bool ok, const std::string& path) {
                outcomes.push_back({ok, path, std::this_thread::get_id()});
            },
            filename);
        // The request may only be noted here; a callback that ran inside captureScreen() would
        // come before there was a new frame to save.
        EXPECT_TRUE(outcomes.empty()) << "reported before the frame was drawn";
        // The loop can also end with no report at all, so callers assert the number of outcomes
        // before they index into them.
        for (int i = 0; i < 3 && outcomes.empty(); ++i) driver_.step();
        return outcomes;
    }

    std::filesystem::path folder_;
    engine::testing::Driver driver_;
};

TEST_F(ScreenCaptureTest, RelativeNamesLandInTheWritableFolderAsAPictureOfTheVisibleSize) {
    std::vector<Outcome> outcomes = capture("screenshot.png");
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].succeeded);
    EXPECT_EQ(outcomes[0].thread, std::this_thread::get_id());
    // The name is joined without a separator, so getWritablePath() is expected to end in one
    // although SetUp() passes the folder without it.
    std::string expected = engine::FileUtils::getInstance()->getWritablePath() + "screenshot.png";
    EXPECT_EQ(outcomes[0].path, expected);

    std::optional<engine::PngHeader::Info> header = engine::PngHeader::readFile(expected);
    ASSERT_TRUE(header);
    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    EXPECT_EQ(header->width, static_cast<uint32_t>(visible.width));
    EXPECT_EQ(header->height, static_cast<uint32_t>(visible.height));
    driver_.step(3);
    EXPECT_EQ(outcomes.size(), 1u);  // reported once
}

TEST_F(ScreenCaptureTest, AbsolutePathsAreTakenAsGiven) {
    std::string inside = (folder_ / "absolute.png").string();
    std::vector<Outcome> written = capture(inside);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(written[0].succeeded);
    EXPECT_EQ(written[0].path, inside);
    EXPECT_TRUE(std::filesystem::exists(inside));

    // A device folder the desktop lacks: a clean failure with the path tried, and a log line.
    driver_.clearLog();
    // SetUp() creates only folder_ itself, so the parent folders of this path do not exist and the
    // capture is expected not to create them.
    std::string device = (folder_ / "mnt" / "sdcard" / "screenshot.png").string();
    std::vector<Outcome> failed = capture(device);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_FALSE(failed[0].succeeded);
    EXPECT_EQ(failed[0].path, device);
    EXPECT_FALSE(std::filesystem::exists(device));
    EXPECT_FALSE(driver_.getLogLines().empty());
}

TEST_F(ScreenCaptureTest, ThePictureIsTheDrawnScreen) {
    // A red square on the right half of the screen, lower part; black elsewhere.
    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    auto* square = engine::LayerColor::create(engine::Color4B::RED, 100.0f, 100.0f);
    // The square spans x from width - 150 to width - 50 and y from 50 to 150, counted up from the
    // bottom.
    square->setPosition(visible.width - 150.0f, 50.0f);
    engine::Director::getInstance()->getRunningScene()->addChild(square);
    std::vector<Outcome> outcomes = capture("drawn.png");
    ASSERT_EQ(outcomes.size(), 1u);
    ASSERT_TRUE(outcomes[0].succeeded);
    std::string error;
    cairo_surface_t* picture = engine::render::TextureStore::decodePng(
        engine::FileUtils::getInstance()->getStringFromFile(outcomes[0].path), error);
    ASSERT_NE(picture, nullptr) << error;
    auto pixel = [&](int x, int y) {  // 0xAARRGGBB, y down from the top
        // Rows are stepped by the stride because cairo may pad them beyond four bytes per pixel.
        const unsigned char* row =
            cairo_image_surface_get_data(picture) + y * cairo_image_surface_get_stride(picture);
        return reinterpret_cast<const uint32_t*>(row)[x];
    };
    const int height = static_cast<int>(visible.height);
    // Picture rows count down from the top, so height - 100 lies 100 above the bottom, the middle
    // of the square. The last sample, at height - 160, lies 10 above its upper edge and must be
    // black again.
    EXPECT_EQ(pixel(static_cast<int>(visible.width) - 100, height - 100), 0xFFFF0000u);
    EXPECT_EQ(pixel(10, 10), 0xFF000000u);
    EXPECT_EQ(pixel(static_cast<int>(visible.width) - 100, height - 160), 0xFF000000u);
    // After the null check only EXPECT lines follow, so the surface is released even when a pixel
    // is wrong.
    cairo_surface_destroy(picture);
}

TEST(ScreenCaptureEncodeTest, PlainPictureOfTheAskedSize) {
    std::string png;
    ASSERT_TRUE(engine::ScreenCapture::encodePlainPng(3, 2, png));
    auto info = engine::PngHeader::parse(reinterpret_cast<const unsigned char*>(png.data()), png.size());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width, 3u);
    EXPECT_EQ(info->height, 2u);
    // Widths just outside the limits, zero and one past kMaxSide, are refused through the return
    // value.
    EXPECT_FALSE(engine::ScreenCapture::encodePlainPng(0, 2, png));
    EXPECT_FALSE(engine::ScreenCapture::encodePlainPng(engine::ScreenCapture::kMaxSide + 1, 2, png));
}

}  // namespace

#pragma once
// Shared set-up for the picture tests: a driver (clean engine, captured log), the sprite fixtures as
// the package root, and empty texture and sprite-frame caches before and after each test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "engine/system/FileUtils.h"
#include "engine/testing/Driver.h"

class PictureFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::getInstance()->resetForTesting();
        engine::FileUtils::getInstance()->setPackageRoot(TARVESSA_FIXTURES_DIR "/sprite");
        clearCaches();
    }
    void TearDown() override {
        clearCaches();
        engine::FileUtils::getInstance()->resetForTesting();
    }

    static void clearCaches() {
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextureCache::getInstance()->removeAllTextures();
    }

    // Lines logged since the last call.
    std::vector<std::string> takeLog() {
        std::vector<std::string> lines = driver_.getLogLines();
        driver_.clearLog();
        return lines;
    }

    engine::testing::Driver driver_;
};

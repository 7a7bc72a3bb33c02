// The world sky: the gradient and clouds follow the bush rate one point a frame.
#include "engine/scene/LayerColor.h"
#include "world/support/WorldTestSupport.h"

namespace worldtest {
namespace {

// Runs the shared sky manager under the fixture's world at a fixed bush rate and reads back level,
// gradient colours and cloud alphas. Each update moves the level one point towards the rate, and
// colours and clouds move by a hundredth of their span. The rate is therefore the level at which
// the sky comes to rest, and a longer run must leave it there.
class SkyTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        sky_ = WorldSkyManager::getInstance();
        ASSERT_TRUE(sky_->init(world_));
    }
    void frames(int n, int rate) {
        for (int i = 0; i < n; ++i) {
            sky_->update(kFrame, rate);
            EXPECT_FALSE(sky_->isRising() && sky_->isFalling());
        }
    }
    // The colours shown, as the gradient has them.
    std::vector<int> shown() const {
        const engine::Color3B top = sky_->getGradient()->getStartColor();
        const engine::Color3B bottom = sky_->getGradient()->getEndColor();
        return {top.r, top.g, top.b, bottom.r, bottom.g, bottom.b};
    }
    // The palette `share` of the way from the base to the target, truncated as the gradient shows it.
    static std::vector<int> between(float share) {
        std::vector<int> colours;
        for (size_t i = 0; i < 6; ++i) {
            const float from = WorldSkyManager::kBase[i], to = WorldSkyManager::kTarget[i];
            // The cast cuts off the fraction, so the expected values are whole numbers like the
            // gradient's own components.
            colours.push_back(static_cast<int>(from + (to - from) * share));
        }
        return colours;
    }
    WorldSkyManager* sky_ = nullptr;
};

TEST_F(SkyTest, StartsDustyWithTheSecondCloudLayerOnly) {
    frames(30, 0);
    EXPECT_EQ(shown(), between(0.0f));
    EXPECT_EQ(sky_->getCloud(1)->getAlpha(), 0);
    EXPECT_EQ(sky_->getCloud(2)->getAlpha(), 255);
    EXPECT_EQ(sky_->getGradient()->getContentSize(), engine::Size(visible_.width, visible_.height + 100.0f));
}

TEST_F(SkyTest, ReachesTheDayPaletteExactlyAfterAHundredFrames) {
    // One frame short of a hundred the palette must still differ, and the 50 extra frames further
    // down must not carry it past the end.
    frames(99, 100);
    EXPECT_NE(shown(), between(1.0f));
    frames(1, 100);
    EXPECT_EQ(shown(), (std::vector<int>{0, 114, 236, 255, 255, 255}));
    EXPECT_EQ(sky_->getCloud(1)->getAlpha(), 255);
    EXPECT_EQ(sky_->getCloud(2)->getAlpha(), 0);
    frames(50, 100);
    EXPECT_EQ(shown(), (std::vector<int>{0, 114, 236, 255, 255, 255}));
    EXPECT_FLOAT_EQ(sky_->getLevel(), 100.0f);
}

TEST_F(SkyTest, GoesUpAndBackDownByTheChangeOfTheRate) {
    frames(60, 40);
    EXPECT_FLOAT_EQ(sky_->getLevel(), 40.0f);
    // Forty small float steps can end just under a whole number, and truncation then loses one,
    // hence the tolerance of 1.
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(shown()[i], between(0.4f)[i], 1) << "component " << i;
    EXPECT_NEAR(sky_->getCloudAlpha(1), 102.0f, 0.1f);
    frames(60, 20);
    EXPECT_FLOAT_EQ(sky_->getLevel(), 20.0f);
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(shown()[i], between(0.2f)[i], 1) << "component " << i;
    // At level 20 the first cloud has 0.2 * 255 = 51, and the second has the remaining 204.
    EXPECT_NEAR(sky_->getCloudAlpha(2), 255.0f - 51.0f, 0.1f);
}

TEST_F(SkyTest, StepsAHundredthOfTheSpanWithoutPassingTheEnd) {
    const struct {
        float x;
        int from, to;
        // The step is 255 / 100 = 2.55. It stops at the end value, so 254 becomes 255 and 1 going
        // down becomes 0. Equal ends give no step, and 50 stays 50.
        float result;
    } cases[] = {{0, 0, 255, 2.55f}, {254, 0, 255, 255}, {10, 255, 0, 7.45f}, {1, 255, 0, 0}, {50, 7, 7, 50}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(WorldSkyManager::numParthUpDown(c.x, c.from, c.to), c.result)
            << c.x << " " << c.from << "->" << c.to;
}

}  // namespace
}  // namespace worldtest

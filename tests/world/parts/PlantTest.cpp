// The world plant: its growth schedule from the server's stage and seconds left, and its fruit.
#include "Util/CsvLoader.h"
#include "anime/AnimeSprite.h"
#include "world/parts/WorldPlant.h"
#include "world/support/WorldTestSupport.h"

namespace worldtest {
namespace {

// Creates one plant from hand-made table data, steps the driver through its schedule and checks
// picture, ripeness and fruit. A growing flower goes from picture 0 to the half picture and then
// ripens, while a tree passes through the complete picture first. The server's seconds time the
// current stage, and ripening time from the plant data follows the last picture. The fruit is hung
// on the plant's own player once it is ripe.
constexpr int kHalf = 4, kComplete = 7;
// With the values above this is 4 * 5 + 1 = 21, and the complete picture is 7 * 5 = 35.
const int kHalfPicture = kHalf * 5 + 1;
const int kCompletePicture = kComplete * 5;

class PlantTest : public WorldTest {
protected:
    static VariantMap plantData(int id, int fruitCount, float growthTime = 40, float ripening = 60) {
        return VariantMap{{"id", id},
                          {"half_anim_no", kHalf},
                          {"comp_anim_no", kComplete},
                          {"evolution_time", growthTime},
                          {"fruit_evolution_time", ripening},
                          {"fruit_max_num", fruitCount}};
    }
    WorldPlant* plant(int kind, int growth, float next, const std::vector<int>& fruitIds = {},
                      int fruitCount = 3, int rowId = 2) {
        auto* p = engine::createAutoreleased<WorldPlant>();
        p->initialize(plantData(rowId, fruitCount), userPlantParam{1, growth, next},
                      CsvLoader::getInstance()->load(PartsManager::kFruitPositionPath), starts_,
                      intList(fruitIds));
        // The plant gets its data first, then instant and evolution run in this order before it
        // joins the world. The kind is passed only to evolution, so the table data has no say in
        // which schedule is used.
        p->instant();
        p->evolution(kind);
        world_->addChild(p);
        return p;
    }
    // Time is turned into frames at 60 a second. Adding 0.5 rounds to the nearest frame, so 29.9 s
    // is 1794 frames even if the float product falls just short.
    void seconds(float s) { driver_.step(static_cast<int>(s * 60.0f + 0.5f)); }
    static int picture(const WorldPlant* p) { return p->getPlantSprite()->getAnimeIndex(); }

    std::vector<int> starts_ = {0, 5, 10, 15, 20};
};

TEST_F(PlantTest, AFlowerShowsItsPicturesForTheSecondsTheServerReported) {
    // The reported 30 s replace the table's 40 for the running stage, and 60 s of ripening follow,
    // so the plant is ripe at 90 s. The checks fall at 29.9, 30.1, 89.8 and 90.1 s, just either
    // side of each change.
    WorldPlant* p = plant(WorldPlant::kFlower, 0, 30.0f);
    seconds(29.9f);
    EXPECT_EQ(picture(p), 0);
    seconds(0.2f);
    EXPECT_EQ(picture(p), kHalfPicture);
    seconds(59.7f);
    EXPECT_FALSE(p->isRipe());
    EXPECT_TRUE(p->getFruitSprites().empty());
    seconds(0.3f);
    EXPECT_TRUE(p->isRipe()) << "ripe at 90 s";
    EXPECT_EQ(p->getFruitSprites().size(), 3u);
}

TEST_F(PlantTest, APlantPastItsLastStageRipensAtOnce) {
    const struct {
        int kind;
        int growth;
        int picture;
    } cases[] = {{WorldPlant::kFlower, 2, kHalfPicture},
                 {WorldPlant::kFlower2, 5, kHalfPicture},
                 {WorldPlant::kFlower, -1, kHalfPicture},
                 {WorldPlant::kTree, 3, kCompletePicture},
                 {WorldPlant::kFlower, 1, kHalfPicture}};
    for (const auto& c : cases) {
        // Stages outside the schedule, -1 included, must ignore the 500 s. Stage 1 of a flower is
        // a real stage and ripens at once only because no seconds are left.
        WorldPlant* p = plant(c.kind, c.growth, c.growth == 1 ? 0.0f : 500.0f);
        driver_.step(5);
        EXPECT_EQ(picture(p), c.picture) << "kind " << c.kind << " stage " << c.growth;
        EXPECT_TRUE(p->isRipe()) << "kind " << c.kind << " stage " << c.growth;
    }
}

TEST_F(PlantTest, ATreeGrowsThroughItsCompletePicture) {
    // Stage 1 has 20 s left and ripening takes 60 more, so the tree is ripe at 80 s. The two
    // frames stepped first add only about 0.03 s.
    WorldPlant* p = plant(WorldPlant::kTree, 1, 20.0f);
    driver_.step(2);
    EXPECT_EQ(picture(p), kHalfPicture);
    seconds(19.8f);
    EXPECT_EQ(picture(p), kHalfPicture);
    seconds(0.3f);
    EXPECT_EQ(picture(p), kCompletePicture);
    seconds(59.7f);
    EXPECT_FALSE(p->isRipe());
    seconds(0.3f);
    EXPECT_TRUE(p->isRipe());
}

TEST_F(PlantTest, APlantOfAnotherKindNeverGrows) {
    // The wait of 200 s is far longer than the 1 s reported plus both times in the plant data, 40
    // and 60.
    WorldPlant* p = plant(3, 0, 1.0f);
    seconds(200.0f);
    EXPECT_EQ(picture(p), 0);
    EXPECT_FALSE(p->isRipe());
}

TEST_F(PlantTest, HangsTheFruitKindsTheServerNamesAtTheirPositions) {
    const VariantList positions = CsvLoader::getInstance()->load(PartsManager::kFruitPositionPath);
    // The helper's default row id is 2, and the position table is indexed by that id.
    const VariantMap& row = positions[2].asVariantMap();
    const struct {
        const char* what;
        std::vector<int> ids;
        int count;
        std::vector<int> kinds;
    } cases[] = {
        {"no ids: the plant's count of kind 1", {}, 3, {1, 1, 1}},
        {"ids 4, 2, 4", {4, 2, 4}, 3, {4, 2, 4}},
        {"fruit count 0", {}, 0, {}},
        // What the data cannot show is left off: kinds without an animation, slots beyond the ids.
        {"unknown kinds 99 and 0", {99, 2, 0}, 3, {2}},
        {"fewer ids than fruit", {3}, 3, {3}},
        {"more ids than fruit", {3, 3, 3, 3, 3}, 2, {3, 3}},
    };
    for (const auto& c : cases) {
        WorldPlant* p = plant(WorldPlant::kFlower, 2, 0.0f, c.ids, c.count);
        driver_.step(3);
        ASSERT_TRUE(p->isRipe()) << c.what;
        const auto& fruit = p->getFruitSprites();
        ASSERT_EQ(fruit.size(), c.kinds.size()) << c.what;
        size_t shown = 0;
        for (size_t slot = 0; slot < p->getFruitSlots().size() && shown < fruit.size(); ++slot) {
            const int kind = p->getFruitSlots()[slot].id;
            // Only kinds 1 to 5 have an entry in starts_. A skipped slot does not advance the
            // fruit index: with ids 99, 2, 0 the first fruit belongs to slot 1 and takes its
            // position from nullpos_x2 and nullpos_y2.
            if (kind < 1 || kind > 5) continue;
            // Kinds count from 1 and the table from 0, so kind 4 must show animation starts_[3] =
            // 15.
            EXPECT_EQ(fruit[shown]->getAnimeIndex(), starts_[static_cast<size_t>(kind - 1)]) << c.what;
            const std::string n = std::to_string(slot + 1);
            EXPECT_EQ(fruit[shown]->getPlayer()->getPosition(),
                      engine::Vec2(valueOf(row, "nullpos_x" + n).asFloat(),
                                   valueOf(row, "nullpos_y" + n).asFloat()))
                << c.what << " slot " << slot;
            // The positions are relative to the plant, because the fruit hangs under its player.
            EXPECT_EQ(fruit[shown]->getParent(), p->getPlantSprite()->getPlayer());
            ++shown;
        }
        std::vector<int> kinds;
        for (size_t slot = 0; slot < p->getFruitSlots().size() && kinds.size() < fruit.size(); ++slot) {
            const int kind = p->getFruitSlots()[slot].id;
            if (kind >= 1 && kind <= 5) kinds.push_back(kind);
        }
        EXPECT_EQ(kinds, c.kinds) << c.what;
    }
}

TEST_F(PlantTest, RipensWithoutFruitWhenThePositionTableHasNoRowForThePlant) {
    // Row 500 has no positions, so no fruit can be hung, but ripeness must not depend on that.
    WorldPlant* p = plant(WorldPlant::kFlower, 2, 0.0f, {1, 1}, 2, 500);
    driver_.step(3);
    EXPECT_TRUE(p->isRipe());
    EXPECT_TRUE(p->getFruitSprites().empty());
    EXPECT_EQ(p->setFruitAnime(7, AnimeManager::AnimeFruitHang), -1) << "a slot the plant does not have";
}

}  // namespace
}  // namespace worldtest

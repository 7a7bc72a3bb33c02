// The animal detail sheet through the driver: the owned animal at the selected position with its labels,
// cost marks and rarity stars, and the sheet without an animal for a position outside the owned list.
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "menus/AnimalDetailScene.h"
#include "menus/support/LibraryTestSupport.h"

namespace librarytest {
namespace {

// Drives the animal detail sheet from a world scene and compares what it displays with fixed
// expectations. SetUp registers the sprite frames and the sheet's layer before it shows the world
// scene. Each case writes a slot into the shared player parameters and then changes scene, so the
// sheet learns its position from the player and not from an argument. The headline's button leads
// back to the world scene, which lets one test run several slots in a row.
class AnimalDetailSceneTest : public LibraryServerTest {
protected:
    static constexpr int kBelowId = 12;

    void SetUp() override {
        LibraryServerTest::SetUp();
        // The sheets' frames, as the package's sprite sheets hold them.
        engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
        // Six numbers times three prefixes give eighteen names, and each frame is the same 20 by
        // 20 cut of sheet.png.
        for (int n = 1; n <= 6; ++n) {
            for (const std::string& name :
                 {"animal_detail_" + std::to_string(n) + ".png", "cost_" + std::to_string(n) + ".png",
                  "frame_" + std::to_string(n) + ".png"}) {
                frames->addSpriteFrame(engine::SpriteFrame::create("sheet.png", engine::Rect(0, 0, 20, 20)),
                                       name);
            }
        }
        putLayer<AnimalDetailScene>(AnimalDetailScene::kSceneId);
        showWorld(1, false, kBelowId);
    }
    void TearDown() override {
        // The frame cache is a singleton that outlives the fixture, so the frames would otherwise
        // stay registered for the tests that run afterwards.
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        LibraryServerTest::TearDown();
    }
    // The slot has to be stored before the scene change, because nothing else tells the sheet
    // which animal to take. The ten steps let it run before a test reads it.
    AnimalDetailScene* open(int slot) {
        player()->playerParam.selectSlot = slot;
        changeScene(AnimalDetailScene::kSceneId, SceneManager::GO_TO);
        driver().step(10);
        return currentAs<AnimalDetailScene>();
    }
    static Strings texts(const AnimalDetailScene* sheet) {
        Strings out;
        // A missing label still takes its place in the list, so the comparison fails at that
        // position instead of dereferencing null.
        for (const engine::Label* label : sheet->getLabels())
            out.push_back(label ? label->getString() : "(none)");
        return out;
    }
    static int visibleStars(const AnimalDetailScene* sheet) {
        int n = 0;
        // Visibility is counted because the sheet keeps five star sprites whatever the rarity; the
        // size of the list alone says nothing about the rating.
        for (const engine::Sprite* star : sheet->getStars()) n += star->isVisible() ? 1 : 0;
        return n;
    }
};

TEST_F(AnimalDetailSceneTest, TheSheetShowsTheAnimalAtTheSelectedPositionWithCostMarksAndStars) {
    holdAnimal(1, 1);  // rarity 0, cost 0
    holdAnimal(2, 1);  // rarity 4, cost 3
    holdAnimal(5, 1);  // rarity 6, cost 1
    struct Case {
        int slot;
        int id;
        size_t marks;
        int stars;
        Strings labels;
    };
    // Slots count through the held animals 1, 2 and 5, so slot 2 gives id 5 and not id 2. Stars
    // are one more than the rarity and stop at five: rarity 0 shows 1, rarity 4 shows 5, and
    // rarity 6 also shows 5. The marks equal the cost: 0, 3 and 1.
    const Case cases[] = {
        {0,
         1,
         0,
         1,
         {"どうぶつ1", "しゅぞく1", "生息数:101", "使用魔法", "ほのお", "てきをもやす", "ほのお1", "ほのお2",
          "ほのお3"}},
        {1,
         2,
         3,
         5,
         {"どうぶつ2", "しゅぞく2", "生息数:102", "使用魔法", "ちから", "ちからがでる", "ちから1", "ちから2",
          "ちから3"}},
        {2,
         5,
         1,
         5,
         {"どうぶつ5", "しゅぞく5", "生息数:105", "使用魔法", "ほのお", "てきをもやす", "ほのお1", "ほのお2",
          "ほのお3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        AnimalDetailScene* sheet = open(c.slot);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->getAnimalId(), c.id);
        EXPECT_EQ(texts(sheet), c.labels);
        EXPECT_EQ(sheet->getCostMarks().size(), c.marks);
        EXPECT_EQ(sheet->getStars().size(), 5u);
        EXPECT_EQ(visibleStars(sheet), c.stars);
        EXPECT_EQ(textOf(sheet->getHeadLine(), PartText, 0), "動物詳細");
        // The sheet has to be left before the next case, so that each slot is opened afresh from
        // the world scene.
        tapButton(sheet->getHeadLine(), 0);
        driver().step(40);
        EXPECT_EQ(currentId(), kBelowId);
    }
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(commands().empty());
}

TEST_F(AnimalDetailSceneTest, APositionOutsideTheOwnedAnimalsShowsTheSheetWithoutAnAnimal) {
    holdAnimal(3, 2);
    // Two heads of one kind fill a single position, so only slot 0 is valid here. Slot 1 is the
    // first past the end, 5 lies well beyond it, and -1 lies below the start.
    for (int slot : {1, 5, -1}) {
        SCOPED_TRACE(slot);
        AnimalDetailScene* sheet = open(slot);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->getAnimalId(), 0);
        // Without an animal the sheet holds no labels or stars at all, unlike the low rarity case,
        // where surplus stars exist but are hidden.
        EXPECT_TRUE(sheet->getLabels().empty());
        EXPECT_TRUE(sheet->getStars().empty());
        EXPECT_TRUE(driver().hasLogLine("-- AnimalDetailScene: no owned animal at position " +
                                        std::to_string(slot) + " --"));
        tapButton(sheet->getHeadLine(), 0);
        driver().step(40);
        EXPECT_EQ(currentId(), kBelowId);
    }
}

}  // namespace
}  // namespace librarytest

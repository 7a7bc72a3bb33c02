// The encyclopedia page through the driver against the loopback server: an animal's texts, magic lines
// and the heads still needed for its next level, the favourite button and its one command; a plant's
// fruits and yield sentence; the town's plant page.
#include "Util/CustomScrollNode.h"
#include "anime/AnimeSprite.h"
#include "menus/LibraryDetailScene.h"
#include "menus/support/LibraryTestSupport.h"

namespace librarytest {
namespace {

// Opens encyclopedia pages from a world scene and compares their texts, pictures and model scale
// with the master tables and the held animals or plants. A page takes its kind and id from the
// player parameters, so these are written before each scene change, and holdings must be set up
// earlier still. Reading a page sends nothing; only the favourite button reaches the loopback
// server, and its test checks the local record, the command and the stored account in that order.
// The headline's button returns to the world scene between cases.
class LibraryDetailSceneTest : public LibraryServerTest {
protected:
    static constexpr int kBelowId = 27;

    void SetUp() override {
        LibraryServerTest::SetUp();
        putLayer<LibraryDetailScene>(LibraryDetailScene::kSceneId);
        showWorld(6, false, kBelowId);
    }
    // Types 0 and 2 open an animal page and types 1 and 3 a plant page. Type 2 is the one used for
    // the favourite button, and type 3 differs from type 1 in the footer tab. The id counts within
    // its own kind, so animal 1 and plant 1 share a number.
    LibraryDetailScene* openPage(int type, int id) {
        player()->playerParam.libraryMode = type;
        player()->playerParam.libraryId = id;
        changeScene(LibraryDetailScene::kSceneId, SceneManager::GO_TO);
        auto* page = currentAs<LibraryDetailScene>();
        driver().step(30);
        return page;
    }
    void leave(LibraryDetailScene* page) {
        tapButton(page->getHeadLine(), 0);
        driver().step(40);
    }
    static Strings libraryLines(const LibraryDetailScene* page) {
        Strings out;
        // The library text occupies text parts 1 to 8 of the detail layout; parts 10 to 13 hold
        // the magic or harvest lines and are checked separately.
        for (int line = 1; line <= 8; ++line) out.push_back(textOf(page->getDetail(), PartText, line));
        return out;
    }
    // Takes the id of the library text, which for a plant is not the plant's own id: plant 2 uses
    // text 12, so its first line is "図鑑12-1".
    static Strings expectedLines(int libraryId) {
        Strings out;
        for (int line = 1; line <= 8; ++line)
            out.push_back("図鑑" + std::to_string(libraryId) + "-" + std::to_string(line));
        return out;
    }
};

TEST_F(LibraryDetailSceneTest, AnAnimalPageShowsItsMagicAndTheHeadsStillNeededForTheNextLevel) {
    struct Case {
        int id;
        int heads;
        int level;
        const char* magicLine;
        const char* nextLine;  // nullptr: hidden at the top level
        const char* levelText;
        const char* marks;
        const char* magicIcon;
        const char* attributeIcon;
    };
    // Levels are stored from 0 but the magic line shows them from 1, so level 0 reads Lv1 and the
    // next line names Lv2. The count in that line is the threshold minus the heads: 5 - 3 = 2 for
    // animal 1, 8 - 5 = 3 for animal 2. The marks are one "a" more than the rarity and are not
    // capped at five: animal 5 with rarity 6 has seven.
    const Case cases[] = {
        // level1 5: three heads are level 0, two more reach the second level of the magic line
        {1, 3, 0, "使用マホウ:ほのお Lv1", "あと2匹放牧するとLv2になるよ", "power_info L0", "a",
         "icon_36.png", "icon_23.png"},
        // level1 4, level2 8: five heads are level 1, three more reach the third
        {2, 5, 1, "使用マホウ:ちから Lv2", "あと3匹放牧するとLv3になるよ", "light_info L1", "aaaaa",
         "icon_37.png", "icon_24.png"},
        // level2 6: six heads are the top level
        {3, 6, 2, "使用マホウ:ほのお Lv3", nullptr, "power_info L2", "aaa", "icon_36.png", "icon_23.png"},
        // one head short of level 1
        {5, 1, 0, "使用マホウ:ほのお Lv1", "あと1匹放牧するとLv2になるよ", "power_info L0", "aaaaaaa",
         "icon_36.png", "icon_23.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        holdAnimal(c.id, c.heads, c.level);
        LibraryDetailScene* page = openPage(0, c.id);
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(page->isPlantPage());
        EXPECT_EQ(textOf(page->getFrame(), PartText, 0), "No." + std::to_string(c.id));
        EXPECT_EQ(textOf(page->getInfo(), PartText, 0), "どうぶつ" + std::to_string(c.id));
        EXPECT_EQ(textOf(page->getInfo(), PartText, 2), std::to_string(c.heads) + "匹");
        EXPECT_EQ(textOf(page->getInfo(), PartBMFont, 0), c.marks);
        EXPECT_EQ(textOf(page->getDetail(), PartText, 10), c.magicLine);
        // The mana cost is ten times the id in the test table, so animal 5 reads 50 and a page
        // that shows another animal's cost is noticed.
        EXPECT_EQ(textOf(page->getDetail(), PartText, 11), "消費マナ:" + std::to_string(10 * c.id));
        EXPECT_EQ(textOf(page->getDetail(), PartText, 13), c.levelText);
        EXPECT_EQ(shown(page->getDetail(), PartText, 12), c.nextLine != nullptr);
        // At the top level the expected text is nullptr, which must not be compared as a string;
        // there the check on visibility is the whole test.
        if (c.nextLine) {
            EXPECT_EQ(textOf(page->getDetail(), PartText, 12), c.nextLine);
        }
        EXPECT_EQ(pictureOf(page->getDetail(), 1), c.magicIcon);
        EXPECT_EQ(pictureOf(page->getDetail(), 0), c.attributeIcon);
        EXPECT_EQ(libraryLines(page), expectedLines(c.id));
        // The scale also depends on the id, for example 0.8 for animal 3. The comparison tolerates
        // rounding, since tenths have no exact float form.
        EXPECT_FLOAT_EQ(page->getModel()->getScale(), 0.5f + 0.1f * static_cast<float>(c.id));
        leave(page);
        EXPECT_EQ(currentId(), kBelowId);
    }
    // Waiting first gives a command that is still under way the time to arrive, so that the empty
    // list means something.
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(commands().empty()) << "a page alone sends nothing";
}

TEST_F(LibraryDetailSceneTest, TheFavouriteButtonSendsItsChoiceOnceAndThenShowsTheMarkAndReactsToNothing) {
    // The server's account and the local record are given the same two animals, so both sides know
    // animal 2 when it is chosen.
    serverAnimals({{1, 2}, {2, 2}});
    holdAnimal(1, 2);
    holdAnimal(2, 2);
    // The favourite starts as animal 1, so the page of animal 2 opens with the button still on
    // offer and its mark hidden.
    setInfo({{"friend_animal_id", 1}});
    LibraryDetailScene* page = openPage(2, 2);
    ASSERT_NE(page, nullptr);
    BaseUI* favorite = page->getFavoriteButton();
    ASSERT_NE(favorite, nullptr);
    EXPECT_EQ(textOf(favorite, PartText, 0), "お気に入りにする");
    EXPECT_FALSE(shown(favorite, PartImage, 0));
    clearSounds();
    tapButton(favorite);
    // The record, the text and the mark are checked before the wait for the server, because the
    // page changes them on the tap and not on the reply.
    EXPECT_EQ(engine::valueOf(info(), "friend_animal_id").asInt(), 2) << "the record has it at once";
    EXPECT_EQ(textOf(favorite, PartText, 0), "設定中");
    EXPECT_TRUE(shown(favorite, PartImage, 0));
    EXPECT_EQ(playCount(LibraryDetailScene::kButtonSound), 1);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(count("SetFriendAnimal"), 1);
    EXPECT_EQ(engine::valueOf(lastData("SetFriendAnimal"), "animal_id").asInt(), 2);
    // Starting from 0 makes an empty account store fail against the expected 2. With several
    // accounts the last one visited would count.
    int kept = 0;
    server_->withAccounts([&kept](loopback::AccountStore& store) {
        for (loopback::Account* a : store.accounts()) kept = a->friendAnimalId;
        return 0;
    });
    EXPECT_EQ(kept, 2);

    // Neither counter was reset after the first tap, so both must still stand at one: a second
    // command or a second sound would raise them to two.
    tapButton(favorite);
    driver().step(2);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(count("SetFriendAnimal"), 1) << "the favourite cannot be chosen again or cleared here";
    EXPECT_EQ(playCount(LibraryDetailScene::kButtonSound), 1);
    EXPECT_EQ(animeOf(favorite, 0), 3) << "no press animation on the favourite's own page";
}

TEST_F(LibraryDetailSceneTest, APageForAnAnimalTheRecordDoesNotHoldReadsNoHeadsAtTheFirstLevel) {
    // Nothing is held here, and the page must treat the missing animal as zero heads at level 0.
    // The full threshold then remains: 5 - 0 = 5 heads to Lv2.
    LibraryDetailScene* page = openPage(0, 4);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(textOf(page->getInfo(), PartText, 2), "0匹");
    EXPECT_EQ(textOf(page->getDetail(), PartText, 10), "使用マホウ:ちから Lv1");
    EXPECT_EQ(textOf(page->getDetail(), PartText, 12), "あと5匹放牧するとLv2になるよ");
}

TEST_F(LibraryDetailSceneTest, APlantPageShowsItsFruitsAndHowOftenAndHowManyItYields) {
    struct Case {
        int id;
        int held;
        const char* schedule;
        Strings fruits;
        const char* marks;
    };
    // The hours are left out below one hour, as in "30分", but zero minutes are kept, as in
    // "1時間0分". One fruit reads "この実" and several read "どれかの実". The number of fruit pictures is
    // independent of the yield: plant 1 has one kind of fruit and yields three.
    const Case cases[] = {
        {1, 2, "1時間30分に1回、この実が3個収穫できるよ！", {"fruit_2.png"}, "a"},
        {2, 0, "30分に1回、どれかの実が2個収穫できるよ！", {"fruit_1.png", "fruit_3.png"}, "aa"},
        {3, 5, "1時間0分に1回、この実が1個収穫できるよ！", {"fruit_3.png"}, "aaa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Plant 2 is not put into the record at all, so its page also covers a plant that is not
        // held, which must read "0本".
        if (c.held > 0) holdPlant(c.id, c.held);
        LibraryDetailScene* page = openPage(1, c.id);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->isPlantPage());
        EXPECT_EQ(page->getFavoriteButton(), nullptr);
        EXPECT_EQ(textOf(page->getInfo(), PartText, 0), "しょくぶつ" + std::to_string(c.id));
        EXPECT_EQ(textOf(page->getInfo(), PartText, 2), std::to_string(c.held) + "本");
        EXPECT_EQ(textOf(page->getInfo(), PartBMFont, 0), c.marks);
        EXPECT_EQ(textOf(page->getDetail(), PartText, 10), c.schedule);
        EXPECT_EQ(libraryLines(page), expectedLines(10 + c.id));
        Strings fruits;
        // A lambda cannot name itself, so it receives itself as its first argument to recurse. It
        // stops at the first BaseUI on each branch, which counts as one fruit cell, and thus
        // collects the pictures in child order; the comparison depends on that order.
        const auto walk = [&](auto&& self, engine::Node* node) -> void {
            if (auto* cell = dynamic_cast<BaseUI*>(node)) {
                fruits.push_back(pictureOf(cell, 0));
                return;
            }
            for (engine::Node* child : node->getChildren()) self(self, child);
        };
        // The walk dereferences its node straight away, so a page without a fruit scroll has to
        // end the test here.
        ASSERT_NE(page->getFruitScroll(), nullptr);
        walk(walk, page->getFruitScroll());
        EXPECT_EQ(fruits, c.fruits);
        leave(page);
    }
}

TEST_F(LibraryDetailSceneTest, ATownsPlantPageMarksTheLockedFooterAndItsBackButtonReturns) {
    struct Case {
        int type;
        int tab;
        bool plant;
    };
    // Only type 3 selects tab 7; the other three types share tab 6, whether they show a plant or
    // an animal. Id 1 exists in both kinds, so the type alone decides which page appears.
    const Case cases[] = {{3, 7, true}, {1, 6, true}, {0, 6, false}, {2, 6, false}};
    holdAnimal(1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        LibraryDetailScene* page = openPage(c.type, 1);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->headerFooter, nullptr);
        EXPECT_EQ(page->headerFooter->getTab(), c.tab);
        EXPECT_EQ(page->isPlantPage(), c.plant);
        leave(page);
        EXPECT_EQ(currentId(), kBelowId);
    }
}

}  // namespace
}  // namespace librarytest

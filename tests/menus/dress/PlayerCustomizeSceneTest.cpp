// The avatar customisation through the driver against the loopback server: the costume grid from the
// reply, the selection, the gender switch, the decision with ChangeCustomizeUser, leaving without
// storing, an empty wardrobe and the rename.
#include "Util/InputKeybordDataBox.h"
#include "engine/scene/MenuItem.h"
#include "engine/ui/EditBox.h"
#include "menus/PlayerCustomizeScene.h"
#include "menus/support/DressTestSupport.h"
#include "social/InputProfileLayer.h"

namespace dresstest {
namespace {

// The tests enter the customisation above a probe scene after setting what is held and worn.
// Selection and gender live in the scene until the decision, which writes them to the avatar
// record and sends them; the tests check the record, the command and the server's account
// separately.
class PlayerCustomizeSceneTest : public DressServerTest {
protected:
    static constexpr int kBelowId = 12;

    void SetUp() override {
        DressServerTest::SetUp();
        putLayer<PlayerCustomizeScene>(PlayerCustomizeScene::kSceneId);
        below = showWorld(1, false, kBelowId);
    }
    // The record's avatar and the server's account both wear `item` (category `category`) with `gender`.
    void wear(int item, int category, int gender) {
        // Account and record are set alike, because the scene shows the record's values first and
        // then receives the server's reply. The category is the item id less 20, so item 23 goes
        // with category 3.
        account([&](loopback::Account& a) {
            a.costumeId = item;
            a.gender = gender;
        });
        AnimeCharacter* avatar = CharacterManager::getInstance()->avatar;
        avatar->avatarId = category;
        avatar->gender = gender;
    }
    // Returns after the reply has been handled, so the grid is ready to tap. The first test enters
    // by hand because it has to look before the reply.
    PlayerCustomizeScene* open() {
        changeScene(PlayerCustomizeScene::kSceneId, SceneManager::GO_TO);
        auto* scene = currentAs<PlayerCustomizeScene>();
        settle();
        return scene;
    }
    // Seven wearable costumes (one more with count 0, one locked).
    void wardrobe() {
        // Nine entries give seven costumes: 20 has count 0 and 28 is locked. They are held out of
        // order so that the sorting by id can be seen.
        hold({{27, 1}, {21, 2}, {25, 1}, {20, 0}, {23, 1}, {22, 1}, {26, 1}, {24, 1}, {28, 3}});
    }
    void tapCell(PlayerCustomizeScene* scene, size_t position) {
        ASSERT_LT(position, scene->getCells().size());
        tap(scene->getCells()[position]->getParent());
    }
    uitest::WorldProbe* below = nullptr;
};

TEST_F(PlayerCustomizeSceneTest, TheGridHoldsTheWearableCostumesByIdAndSelectsTheOneWornAfterTheReply) {
    wardrobe();
    wear(23, 3, 1);
    fault("GetCustomizeUser:delay=400,times=1");  // the cover stays while the reply is on its way
    changeScene(PlayerCustomizeScene::kSceneId, SceneManager::GO_TO);
    auto* scene = currentAs<PlayerCustomizeScene>();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(shown(scene->getLoadingPlainUi()));
    // Checked while the cover is still up, so these values come from the avatar record and not
    // from the reply.
    EXPECT_EQ(scene->getCostumeCategory(), 3);
    EXPECT_EQ(scene->getGender(), 1);
    settle();
    EXPECT_EQ(commands(), Strings{"GetCustomizeUser"});
    EXPECT_FALSE(shown(scene->getLoadingPlainUi()));
    EXPECT_EQ(ids(scene->getAvatarList()), (std::vector<int>{21, 22, 23, 24, 25, 26, 27}));
    EXPECT_EQ(places(scene->getGrid()), (std::pair<int, int>{10, 3}))
        << "two rows: five cells, two and three empty";
    // Item 23 is third among 21 to 27, hence position 2.
    EXPECT_EQ(marked(scene->getCells()), (std::vector<int>{2}));
    EXPECT_EQ(textOf(scene->getTexts(), PartText, 0), name(23));
    EXPECT_EQ(textOf(scene->getTexts(), PartText, 3), name(23) + "の説明3");
    EXPECT_EQ(textOf(scene->getFrame(), PartText, 0), "わたしの名前");
    EXPECT_EQ(textOf(scene->getFrame(), PartText, 1), "ゆうしゃ");
    EXPECT_FALSE(shown(scene->getFrame(), PartText, 2));
}

TEST_F(PlayerCustomizeSceneTest, ADecisionStoresTheSelectionAndTheGenderAndSendsThemAndReturns) {
    wardrobe();
    wear(21, 1, 0);
    PlayerCustomizeScene* scene = open();
    ASSERT_NE(scene, nullptr);
    // Position 5 in the order 21, 22, 23, 24, 25, 26, 27 is item 26, category 6.
    tapCell(scene, 5);  // item 26
    EXPECT_EQ(scene->getCostumeCategory(), 6);
    EXPECT_EQ(marked(scene->getCells()), (std::vector<int>{5}));
    EXPECT_EQ(textOf(scene->getTexts(), PartText, 1), name(26) + "の説明1");
    tapButton(scene->getGenderButton());
    EXPECT_EQ(scene->getGender(), 1);
    tapButton(scene->getGenderButton());
    tapButton(scene->getGenderButton());
    // Three taps from 0 give 1, 0, 1; ending on 1 leaves a gender that differs from the one worn,
    // so the store below is visible.
    EXPECT_EQ(scene->getGender(), 1) << "each tap switches";
    AnimeCharacter* avatar = CharacterManager::getInstance()->avatar;
    EXPECT_EQ(avatar->avatarId, 1) << "nothing stored before the decision";
    // Removes the request made on entering, so the list later holds just the decision's command.
    server_->clearRequests();
    clearSounds();
    PlayerManager::getInstance()->isWorldRefresh = false;
    tapButton(scene->getDecideButton());
    driver().step(2);
    EXPECT_EQ(currentId(), kBelowId);
    // The record takes the category, 6; the command further down carries the item id, 26.
    EXPECT_EQ(avatar->avatarId, 6);
    EXPECT_EQ(avatar->gender, 1);
    EXPECT_EQ(engine::valueOf(info(), "gender").asInt(), 1);
    EXPECT_TRUE(PlayerManager::getInstance()->isWorldRefresh);
    // The list is in playing order: the decision's own sound comes before the button's.
    EXPECT_EQ(effectsPlayed(),
              (std::vector<int>{PlayerCustomizeScene::kDecideSound, PlayerCustomizeScene::kButtonSound}));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(commands(), Strings{"ChangeCustomizeUser"});
    const VariantMap data = lastData("ChangeCustomizeUser");
    EXPECT_EQ(engine::valueOf(data, "avatar_id").asInt(), 26);
    EXPECT_EQ(engine::valueOf(data, "user_gender").asInt(), 1);
    int costume = 0;
    account([&costume](loopback::Account& a) { costume = a.costumeId; });
    EXPECT_EQ(costume, 26);
}

TEST_F(PlayerCustomizeSceneTest, TheSwitchButtonReturnsWithoutStoringOrSending) {
    wardrobe();
    wear(22, 2, 0);
    PlayerCustomizeScene* scene = open();
    ASSERT_NE(scene, nullptr);
    // Both choices differ from what is worn: position 0 is item 21 against 22, and the gender goes
    // from 0 to 1. Anything stored on leaving would therefore show.
    tapCell(scene, 0);
    tapButton(scene->getGenderButton());
    server_->clearRequests();
    tapButton(scene->getSwitchButton());
    driver().step(2);
    EXPECT_EQ(currentId(), kBelowId);
    AnimeCharacter* avatar = CharacterManager::getInstance()->avatar;
    EXPECT_EQ(avatar->avatarId, 2);
    EXPECT_EQ(avatar->gender, 0);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(commands().empty());
}

TEST_F(PlayerCustomizeSceneTest, AnEmptyWardrobeShowsItsTextSelectsNothingAndStillDecidesTheGender) {
    hold({{20, 0}, {28, 2}, {30, 1}});  // count 0, locked, not a costume
    wear(0, 0, 0);
    PlayerCustomizeScene* scene = open();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->getAvatarList().empty());
    EXPECT_EQ(scene->getGrid(), nullptr);
    EXPECT_TRUE(scene->getCells().empty());
    EXPECT_TRUE(shown(scene->getFrame(), PartText, 2));
    EXPECT_TRUE(shown(scene->getFrame(), PartText, 3));
    EXPECT_EQ(scene->getAvatarNum(0), 0);
    scene->updateAvatar(0);
    // The text still reads "name" because no costume has been written over it, even after the call
    // for position 0.
    EXPECT_EQ(textOf(scene->getTexts(), PartText, 0), "name") << "nothing selected";
    tapButton(scene->getGenderButton());
    server_->clearRequests();
    tapButton(scene->getDecideButton());
    driver().step(2);
    EXPECT_EQ(currentId(), kBelowId);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(commands(), Strings{"ChangeCustomizeUser"});
    // With nothing to wear the command still goes out, with 0 as the costume and the switched
    // gender.
    EXPECT_EQ(engine::valueOf(lastData("ChangeCustomizeUser"), "avatar_id").asInt(), 0);
    EXPECT_EQ(engine::valueOf(lastData("ChangeCustomizeUser"), "user_gender").asInt(), 1);
}

TEST_F(PlayerCustomizeSceneTest, ARenameShowsTheNewNameAtOnceAndSendsIt) {
    wardrobe();
    PlayerCustomizeScene* scene = open();
    ASSERT_NE(scene, nullptr);
    tapButton(scene->getNameButton());
    InputProfileLayer* popup = scene->getNamePopUp();
    ASSERT_NE(popup, nullptr);
    // The popup leaves its parent once the rename is done, and the wait below still calls
    // getParent on it; this reference keeps the object alive until the test ends.
    engine::RefPtr<InputProfileLayer> keep(popup);
    ASSERT_TRUE(waitIdle());
    driver().step(30);
    EXPECT_EQ(popup->getInputName(), "ゆうしゃ");
    popup->getNameBox()->_editBox->openKeyboard();
    // Removes the small ゃ; typing the full-size や turns ゆうしゃ into ゆうしや, a name of the same length
    // that differs in one character.
    popup->getNameBox()->_editBox->deleteBackward();
    popup->getNameBox()->_editBox->typeText("や");
    driver().step();
    popup->getNameBox()->_editBox->closeKeyboard();
    driver().step();
    ASSERT_TRUE(waitUntil([&] { return popup->isDecideAvailable(); }));
    server_->clearRequests();
    tapButton(popup->getDecideButton());
    // Read before waiting for the server, so both the label and the player's info must change
    // without the reply.
    EXPECT_EQ(textOf(scene->getFrame(), PartText, 1), "ゆうしや");
    EXPECT_EQ(engine::valueOf(info(), "name").asString(), "ゆうしや");
    EXPECT_TRUE(player()->playerParam.filter_word.empty());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(commands(), Strings{"ChangeUserName"});
    EXPECT_TRUE(waitUntil([&] { return popup->getParent() == nullptr; }));
    driver().step(5);
    EXPECT_EQ(textOf(scene->getFrame(), PartText, 1), "ゆうしや") << "the reply keeps it";
    EXPECT_EQ(ids(scene->getAvatarList()).size(), 7u) << "the grid rebuilt from the reply";
}

}  // namespace
}  // namespace dresstest

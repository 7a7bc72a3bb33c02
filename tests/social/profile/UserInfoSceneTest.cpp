// The profile against the loopback server: the panel read from the player record (names, level and
// experience with its clamped gauge, the favourite animal or its absence, the collection counts and the
// diamonds), the renames through the name popup with the forbidden-word check (a changed clean name is sent
// and shown, an unchanged one is not, a flagged one is refused), and the buttons to the history and the
// encyclopedia.
#include "social/UserInfoScene.h"

#include "social/InputProfileLayer.h"
#include "social/support/SocialTestSupport.h"

namespace socialtest {
namespace {

// Drives the profile scene through its own buttons and reads back its panel, gauge and name popup,
// with the loopback server answering. SetUp registers the scene and logs an account in; a test
// then shapes the player record with setInfo, opens the scene with show and, for a rename, gets
// the popup from rename. The record is set before show, so the panel is checked as it stands on
// opening. The decide tests clear the server's request log just before the tap, so that only what
// the tap sends is counted.
constexpr int kScene = 34;

class UserInfoSceneTest : public SocialTest {
protected:
    // The base SetUp comes first because it starts the server that login and setNgWords use. login
    // makes the account with the names ゆうしゃ and 巨人, from which the rename tests start.
    void SetUp() override {
        SocialTest::SetUp();
        putLayer<UserInfoScene>(kScene);
        login();
        server_->setNgWords({"ばか"});
    }
    // Gives null when the scene does not become current, so callers assert on it first. The 40
    // further steps let the opening settle before anything is read or tapped.
    UserInfoScene* show() {
        UserInfoScene* scene = open<UserInfoScene>(kScene);
        if (scene) driver().step(40);
        return scene;
    }
    // Index 0 edits the player's name and 1 the guardian's. The popup is read straight after the
    // tap, without a wait, and null means that none was up.
    InputProfileLayer* rename(UserInfoScene* scene, int index) {
        tapButton(scene->getEditButton(index));
        InputProfileLayer* popup = scene->getNamePopUp();
        if (!popup) return nullptr;
        waitIdle();
        driver().step(30);
        return popup;
    }
};

TEST_F(UserInfoSceneTest, ThePanelShowsTheRecordWithoutAFavourite) {
    setInfo({{"name", "ゆうしゃ"},
             {"giant_name", "きょじん"},
             {"level", 3},
             {"experience", 25},
             {"payment_stone", 12},
             {"free_stone", 34},
             {"friend_animal_id", 0}});
    // The town text counts one above this number, so 0 has to read as 1.
    PlayerManager::getInstance()->player->reachedTownNo = 0;
    UserInfoScene* scene = show();
    ASSERT_NE(scene, nullptr);
    BaseUI* panel = scene->getPanel();
    const int next = PlayerManager::getInstance()->getPlayerNextExp(3);
    // The plant and animal totals are one less than the size of their lists. The two diamond
    // counts differ, so texts 16 and 17 cannot pass if they are swapped.
    const std::pair<int, std::string> texts[] = {
        {2, "ゆうしゃ"},
        {3, "Lv3"},
        {5, "25/" + std::to_string(next)},
        {7, "きょじん"},
        {8, "お気に入りがいません。"},
        {9, ""},
        {10, ""},
        {12, "みつけた植物：0/" + std::to_string(PlantManager::getInstance()->plantDataList.size() - 1)},
        {13,
         "みつけたどうぶつ：0/" + std::to_string(AnimalManager::getInstance()->animalDataList.size() - 1)},
        {14, "みつけたタウン：1"},
        {16, "有償ダイヤ所持数：12個"},
        {17, "無償ダイヤ所持数：34個"},
    };
    for (const auto& [i, expected] : texts) EXPECT_EQ(text(panel, i), expected) << "panel text " << i;
    EXPECT_FALSE(shown(panel, PartImage, 2));
}

TEST_F(UserInfoSceneTest, AFavouriteShowsItsNameMagicAndMana) {
    setInfo({{"friend_animal_id", 2}});
    UserInfoScene* scene = show();
    ASSERT_NE(scene, nullptr);
    AnimalManager* animals = AnimalManager::getInstance();
    EXPECT_EQ(text(scene->getPanel(), 8), animals->getAnimalName(2));
    EXPECT_EQ(text(scene->getPanel(), 9),
              "使用マホウ：" +
                  GuardianManager::getInstance()->getDungeonMagicName(animals->getAnimalDungeonMagicType(2)));
    EXPECT_EQ(text(scene->getPanel(), 10), "消費マナ：" + std::to_string(animals->getDefalutMana(2)));
    EXPECT_TRUE(shown(scene->getPanel(), PartImage, 2));
}

TEST_F(UserInfoSceneTest, TheGaugeIsClampedToZeroToAHundred) {
    // The gauge of level 2 runs from the threshold of level 1 to that of level 2. An experience 50
    // under the lower one would be negative and reads 0%, 500 over the upper one reads 100%, and
    // the lower one itself is 0% without clamping.
    const int top = PlayerManager::getInstance()->getPlayerNextExp(2);
    const int bottom = PlayerManager::getInstance()->getPlayerNextExp(1);
    const struct {
        int experience;
        std::string shown;
    } cases[] = {{bottom - 50, "0%"}, {top + 500, "100%"}, {bottom, "0%"}};
    for (const auto& c : cases) {
        setInfo({{"level", 2}, {"experience", c.experience}});
        UserInfoScene* scene = show();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(textOf(scene->getGauge(), PartBMFont, 0), c.shown) << c.experience;
        EXPECT_EQ(textOf(scene->getGauge(), PartBMFont, 1), c.shown);
        // Leaves the scene before the next round; otherwise open could be satisfied at once by the
        // old scene, still showing the previous record.
        changeScene(1, SceneManager::REPLACE);
    }
}

TEST_F(UserInfoSceneTest, AChangedCleanNameIsSentAndShownAndTheRecordFollowsTheReply) {
    UserInfoScene* scene = show();
    ASSERT_NE(scene, nullptr);
    InputProfileLayer* popup = rename(scene, 0);
    ASSERT_NE(popup, nullptr);
    // Keeps the popup alive after it leaves the scene, since the last check still asks for its
    // parent.
    engine::RefPtr<InputProfileLayer> keep(popup);
    EXPECT_EQ(popup->getInputName(), "ゆうしゃ");
    popup->getNameBox()->_editBox->openKeyboard();
    popup->getNameBox()->_editBox->deleteBackward();
    // The small ゃ was deleted and a full-size や takes its place, so the new name is as long as the
    // old one and differs in one character.
    type(popup->getNameBox(), "や");
    endEditing(popup->getNameBox());
    ASSERT_TRUE(waitUntil([&] { return popup->isDecideAvailable(); }));
    server_->clearRequests();
    tapButton(popup->getDecideButton());
    // Read before waiting for the reply: the panel takes the new name at once, while the record
    // changes only when the reply is merged.
    EXPECT_EQ(text(scene->getPanel(), 2), "ゆうしや");
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(commands(), Strings{"ChangeUserName"});

    ASSERT_TRUE(waitUntil([&] { return engine::valueOf(info(), "name").asString() == "ゆうしや"; }))
        << "the scene merges the reply";
    EXPECT_TRUE(waitUntil([&] { return popup->getParent() == nullptr; }));
}

TEST_F(UserInfoSceneTest, TheGuardiansUnchangedNameSendsNothing) {
    setInfo({{"giant_name", "巨人"}});
    UserInfoScene* scene = show();
    ASSERT_NE(scene, nullptr);
    InputProfileLayer* popup = rename(scene, 1);
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(waitUntil([&] { return popup->isDecideAvailable(); }));
    server_->clearRequests();
    tapButton(popup->getDecideButton());
    // Gives a request set off by the tap time to appear, since waitIdle alone could return before
    // anything was sent.
    driver().step(5);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(text(scene->getPanel(), 7), "巨人");
}

TEST_F(UserInfoSceneTest, AFlaggedNameIsReplacedAndCannotBeDecided) {
    UserInfoScene* scene = show();
    ASSERT_NE(scene, nullptr);
    InputProfileLayer* popup = rename(scene, 0);
    ASSERT_NE(popup, nullptr);
    popup->getNameBox()->_editBox->openKeyboard();
    // Four deletions empty the box, one for each character of ゆうしゃ.
    for (int i = 0; i < 4; ++i) popup->getNameBox()->_editBox->deleteBackward();
    type(popup->getNameBox(), "ばか");
    endEditing(popup->getNameBox());
    // The two characters of the forbidden word come back as two asterisks, some frames after
    // editing ends.
    ASSERT_TRUE(waitUntil([&] { return popup->getInputName() == "**"; })) << popup->getInputName();
    EXPECT_FALSE(popup->isDecideAvailable());
}

TEST_F(UserInfoSceneTest, TheHistoryAndThePanelButtonsLeadOn) {
    // Probe scenes stand under the two target ids, so the test needs neither the real history nor
    // the real encyclopedia.
    putLayer<uitest::ProbeScene>(33);
    putLayer<uitest::ProbeScene>(27);
    UserInfoScene* scene = show();
    ASSERT_NE(scene, nullptr);
    tapButton(scene->getHistoryButton());
    ASSERT_TRUE(waitUntil([] { return currentId() == 33; }));
    // The pop has to bring back the same scene object, because its panel is tapped through the old
    // pointer below.
    changeScene(0, SceneManager::POP);
    ASSERT_EQ(currentId(), kScene);
    // Starts from a value other than 0, so that the final check proves the panel button sets the
    // mode.
    PlayerManager::getInstance()->player->playerParam.libraryMode = 2;
    tapButton(scene->getPanel());
    ASSERT_TRUE(waitUntil([] { return currentId() == 27; }));
    EXPECT_EQ(PlayerManager::getInstance()->player->playerParam.libraryMode, 0);
}

}  // namespace
}  // namespace socialtest

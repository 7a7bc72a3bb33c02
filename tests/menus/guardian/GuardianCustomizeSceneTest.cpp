// The guardian customisation through the driver against the loopback server: the three units with their
// armour and animal slots as the server holds them, the arrows between the units, the slot, armour and
// avatar buttons with the selection they leave, the shared pressed flag of the name and avatar buttons,
// the guardian's rename with the forbidden-word check, and the first-run guide.
#include <algorithm>
#include "Util/InputKeybordDataBox.h"

#include "anime/AnimeSprite.h"
#include "engine/ui/ImageView.h"
#include "menus/AnimalSelectScene.h"
#include "menus/GuardianCustomizeScene.h"
#include "menus/ItemPopLayer.h"
#include "menus/support/MenuTestSupport.h"
#include "social/InputProfileLayer.h"
#include "startup/FirstActionLayer.h"
#include "ui/SortPopUpLayer.h"

namespace menutest {
namespace {

// Armour items: id, category (their position among the armour items).
constexpr std::pair<int, int> kArmors[] = {{60, 0}, {61, 1}, {62, 2}};
// Read by the same index as kArmors in SetUp, so an armour added to one array needs its entry at
// the same place in the other. The loop there is bounded by kArmors alone.
const char* const kArmorNames[] = {"きほんのよろい", "ほのおのよろい", "こおりのよろい"};

// Seeds both sides of the menu before a test runs: the client's item table and held armours, and
// the loopback account with its units, animals and name. The tests then call open() and compare
// what the scene draws, what the player's record holds and what the server was sent or ended up
// with. A test that needs other data must change it before open(), because the scene asks for its
// data as it opens.
class GuardianCustomizeSceneTest : public MenuServerTest {
protected:
    void SetUp() override {
        MenuServerTest::SetUp();
        // The menus' items without their armour, then three armours whose categories are their positions.
        VariantList items;
        // The shared rows' own armours are left out, so the three added below are the only armours
        // that can answer for a category.
        for (const MenuItemRow& r : menuItems())
            if (r.type != GuardianCustomizeScene::kArmorType) items.emplace_back(itemMaster(r));
        for (size_t n = 0; n < std::size(kArmors); ++n) {
            VariantMap row =
                itemMaster({kArmors[n].first, GuardianCustomizeScene::kArmorType, 0, 1, 0, kArmorNames[n]});
            // Written over the finished row, because the category is not among the values handed
            // to itemMaster. Item 62, the third armour, gets category 2 this way.
            row["category_id"] = kArmors[n].second;
            items.emplace_back(row);
        }
        // The table has to be in place before init() on the next line, so that the item manager is
        // set up from these rows and not from the ones it had.
        MasterDataManager::getInstance()->setMasterData(ItemManager::kItemTable, items);
        ItemManager::getInstance()->init();
        putLayer<GuardianCustomizeScene>(GuardianCustomizeScene::kSceneId);
        // The real animal list is registered because the slot test goes through it and back. The
        // armour and avatar scenes are plain probes, since for them only the arrival at the right
        // scene id is checked.
        putLayer<AnimalSelectScene>(AnimalSelectScene::kSceneId);
        for (int id : {GuardianCustomizeScene::kArmorSelectScene, GuardianCustomizeScene::kAvatarScene})
            putLayer<uitest::ProbeScene>(id);
        // The armours are held (a unit's armour is known by the category of a held item), and the login
        // gave the guardian's name.
        for (const auto& [id, category] : kArmors) PlayerManager::getInstance()->setGameItemListAll(id, 1);
        // The client's name and the server's giantName below have to agree: the rename test counts
        // a retyped きょじん as unchanged and expects no request for it.
        setInfo({{"giant_name", "きょじん"}});
        // Units 1 and 2 wear armours 62 and 61, so the unit number differs from the armour's
        // category (unit 1 has category 2, unit 2 has category 1) and a mix-up of the two shows.
        // Animals are id and head count. Unit 2 names animal 7, which the account does not hold,
        // to cover a slot whose animal is missing.
        account([](loopback::Account& a) {
            for (const auto& [id, category] : kArmors) a.items[id] = 1;
            a.giantName = "きょじん";
            a.animals = {{1, 2}, {2, 1}};
            a.guardianUnits[0] = {60, {1, 0, 2}};
            a.guardianUnits[1] = {62, {0, 0, 0}};
            a.guardianUnits[2] = {61, {2, 7, 0}};
        });
    }
    // Returns the scene after its replies are in and 60 further frames have run, so that the
    // opening of the frame has played. The result is null when another scene is current, which is
    // why callers assert on it first.
    GuardianCustomizeScene* open() {
        changeScene(GuardianCustomizeScene::kSceneId, SceneManager::GO_TO);
        GuardianCustomizeScene* scene = currentAs<GuardianCustomizeScene>();
        settle();
        driver().step(60);
        return scene;
    }
    // A reference into the live player record, not a copy: a read after a tap sees what the scene
    // has just written there.
    static Player::PlayerParam& record() { return PlayerManager::getInstance()->player->playerParam; }
    static std::string text(const BaseUI* ui, int i) { return textOf(ui, PartText, i); }
    // A missing or differently typed widget gives "(none)" instead of a null access. Two such
    // results would compare equal, so a caller that compares two pictures should also check one
    // against a known file name.
    static std::string picture(const BaseUI* ui, int i) {
        auto* image = dynamic_cast<engine::ui::ImageView*>(ui->getWidget(PartImage, i));
        return image ? image->getPicture().getName() : "(none)";
    }
};

TEST_F(GuardianCustomizeSceneTest, TheFirstUnitIsDrawnFromTheServersRecordOnceTheFrameHasOpened) {
    // Forgets the requests made before the scene, so that commands() below lists only those the
    // opening causes.
    server_->clearRequests();
    GuardianCustomizeScene* scene = open();
    ASSERT_NE(scene, nullptr);
    // Sent in that order; the replies come in any order.
    Strings sent = commands();
    // Sorting makes the comparison independent of order. It still proves which commands went out
    // and that none was sent twice, as a repeat would lengthen the list.
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (Strings{"GetCustomizeGiant", "GetItemList", "GetUserAnimalPlant"}));
    EXPECT_EQ(engine::valueOf(lastData("GetUserAnimalPlant"), "type").asInt(), 1);
    EXPECT_TRUE(scene->getIsDispFix());
    EXPECT_FALSE(scene->getLoadingPlainUi()->isVisible());
    EXPECT_EQ(text(scene->getFrame(), 0), "巨人の名前");
    EXPECT_EQ(text(scene->getFrame(), 1), "きょじん");
    EXPECT_EQ(text(scene->getUnitPanel(), 0), "ユニット1");
    // Unit 0 wears item 60, whose category is 0. The scene keeps the category and not the item id.
    EXPECT_EQ(scene->getArmorCategoryId(), 0);
    EXPECT_EQ(text(scene->getArmorTexts(), 0), "きほんのよろい");
    EXPECT_EQ(text(scene->getArmorTexts(), 1), "きほんのよろいの説明1");
    EXPECT_EQ(text(scene->getArmorButton(), 0), "アバター変更");

    // Slot 0: a held cat; slot 1: empty; slot 2: a held rabbit at the level the reply gave.
    const auto& slots = scene->getSlots();
    EXPECT_EQ(text(slots[0], 4), "ねこ");
    // Images 0 and 2 take turns: 0 is shown for a filled slot and 2 for an empty one. Both are
    // checked on slots 0 and 1, so a redraw that only shows one and forgets to hide the other
    // fails.
    EXPECT_TRUE(shown(slots[0], PartImage, 0));
    EXPECT_FALSE(shown(slots[0], PartImage, 2));
    EXPECT_EQ(text(slots[0], 3), "消費マナ:25");
    EXPECT_EQ(text(slots[1], 4), "未選択");
    EXPECT_EQ(text(slots[1], 2), "タップで動物を選択できます。");
    EXPECT_FALSE(shown(slots[1], PartImage, 0));
    EXPECT_TRUE(shown(slots[1], PartImage, 2));
    // The mana line of an empty slot is hidden, not merely blanked, so its text is not compared
    // here.
    EXPECT_FALSE(shown(slots[1], PartText, 3));
    EXPECT_EQ(text(slots[2], 4), "うさぎ");
    // The expected level is taken from the player's record after the reply, which ties the drawn
    // text to the record and not to a number fixed in the test.
    const Animal* rabbit = PlayerManager::getInstance()->player->getAnimalfromId(2);
    ASSERT_NE(rabbit, nullptr);
    EXPECT_EQ(text(slots[2], 2), "ちからLv" + std::to_string(rabbit->level));
    EXPECT_EQ(text(slots[2], 3), "消費マナ:40");
}

// Kinds the player has never held before show the magic level of their head count from the first
// draw, as kinds already held do after a refresh.
TEST_F(GuardianCustomizeSceneTest, NewlyHeldAnimalsShowTheMagicLevelOfTheirHeadCount) {
    // The blank first row fills index 0, so that a row's index equals its animal id and the loop
    // can start at 1.
    VariantList animals{VariantMap{{"name", ""}}};
    for (int id = 1; id <= 3; ++id) {
        animals.emplace_back(VariantMap{{"name", "どうぶつ" + std::to_string(id)},
                                        {"icon_file_name", "animal_" + std::to_string(id) + ".png"},
                                        {"dungeon_magic_type", 2},
                                        {"mana_cost", 10},
                                        {"level1", 3},
                                        {"level2", 6}});
    }
    // As with the items, the table goes in before init(), and both come before open(), so that the
    // levels are worked out with these thresholds.
    MasterDataManager::getInstance()->setMasterData(AnimalManager::kAnimalTable, animals);
    AnimalManager::getInstance()->init();
    // With level1 at 3 and level2 at 6, 1 head gives level 0, 4 heads give level 1 and 7 heads
    // give level 2.
    const std::pair<int, int> heads[] = {{1, 1}, {2, 4}, {3, 7}};  // animal, heads: below, at and past
    account([&](loopback::Account& a) {
        // The fixture's own head counts go first; the three kinds below are then the whole holding
        // that the first reply brings.
        a.animals.clear();
        for (const auto& [id, count] : heads) a.animals[id] = count;
        // Slot n holds animal n + 1, and the heads are chosen so that its level is n. The loop
        // below can therefore use the slot number as the expected level.
        a.guardianUnits[0] = {60, {1, 2, 3}};
    });
    GuardianCustomizeScene* scene = open();
    ASSERT_NE(scene, nullptr);
    const auto& slots = scene->getSlots();
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(text(slots[static_cast<size_t>(slot)], 2), "ちからLv" + std::to_string(slot));
        const Animal* held = PlayerManager::getInstance()->player->getAnimalfromId(slot + 1);
        ASSERT_NE(held, nullptr);
        // The record is checked beside the drawn text: a right label over a wrong stored level
        // would otherwise pass.
        EXPECT_EQ(held->level, slot);
    }
}

// A slot's magic icon at creation is the one every later redraw shows.
TEST_F(GuardianCustomizeSceneTest, ASlotsMagicIconIsTheSameFromCreationOn) {
    // The record already holds the cat in slot 0 when the scene is made.
    changeScene(GuardianCustomizeScene::kSceneId, SceneManager::GO_TO);
    // This first visit is there only to let the replies fill the player's record. The scene is
    // then popped, so that the next visit makes a new one over a filled record.
    settle();
    changeScene(0, SceneManager::POP);
    settle();
    changeScene(GuardianCustomizeScene::kSceneId, SceneManager::GO_TO);
    auto* scene = currentAs<GuardianCustomizeScene>();
    ASSERT_NE(scene, nullptr);
    // Must be read before settle(): afterwards the replies have redrawn the slot and the picture
    // from creation can no longer be seen.
    const std::string atCreation = picture(scene->getSlots()[0], 1);
    settle();
    driver().step(60);
    const std::string afterRefresh = picture(scene->getSlots()[0], 1);
    GuardianManager* guardians = GuardianManager::getInstance();
    // The expected file name follows the chain from animal 1 to its magic type, from there to the
    // magic's icon item and then to that item's active icon. It also rules out that both pictures
    // are equal only because both are missing.
    EXPECT_EQ(afterRefresh, ItemManager::getInstance()->getIconFileNameActive(guardians->getMagicIconId(
                                AnimalManager::getInstance()->getAnimalDungeonMagicType(1))));
    EXPECT_EQ(atCreation, afterRefresh);
}

// One table drives the walk, and each step starts from the unit the step before it left, so the
// rows cannot be reordered on their own.
TEST_F(GuardianCustomizeSceneTest, TheArrowsStepThroughTheThreeUnitsAndStopAtEitherEnd) {
    GuardianCustomizeScene* scene = open();
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(shown(scene->getPreviousArrow()));
    EXPECT_TRUE(shown(scene->getNextArrow()));
    struct Step {
        // 0 asks for the previous unit and 1 for the next. The other fields describe the state
        // after the step.
        int direction;
        int unit;
        bool previous;
        bool next;
        const char* armor;
        const char* slot1;
    };
    // From unit 0 the walk goes 1, 2, 2, 1, 0, 0. The third and sixth steps push past an end and
    // must change nothing, neither the unit nor the arrows nor the texts.
    const Step steps[] = {
        {1, 1, true, true, "こおりのよろい", "未選択"},  {1, 2, true, false, "ほのおのよろい", "未選択"},
        {1, 2, true, false, "ほのおのよろい", "未選択"}, {0, 1, true, true, "こおりのよろい", "未選択"},
        {0, 0, false, true, "きほんのよろい", "未選択"}, {0, 0, false, true, "きほんのよろい", "未選択"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.direction << " to " << s.unit);
        BaseUI* arrow = s.direction == 0 ? scene->getPreviousArrow() : scene->getNextArrow();
        if (shown(arrow)) {
            tapButton(arrow);
        } else {
            // No finger reaches the hidden arrow; its step, asked for all the same, clamps.
            EXPECT_FALSE(driver().whyUnreachable(button(arrow)).empty());
            // Called directly because tapButton needs a button that can be reached. At unit 2, a
            // step in direction 1 stays at 2.
            scene->pushArrow(s.direction);
        }
        EXPECT_EQ(scene->getUnitNum(), s.unit);
        EXPECT_EQ(shown(scene->getPreviousArrow()), s.previous);
        EXPECT_EQ(shown(scene->getNextArrow()), s.next);
        // Units count from 0 in the code and from 1 on the screen.
        EXPECT_EQ(text(scene->getUnitPanel(), 0), "ユニット" + std::to_string(s.unit + 1));
        EXPECT_EQ(text(scene->getArmorTexts(), 0), s.armor);
        EXPECT_EQ(text(scene->getSlots()[1], 4), s.slot1);
    }
    // Unit 3 holds an animal the player does not hold in slot 1: it reads like an empty slot.
    tapButton(scene->getNextArrow());
    // The table ended on unit 0, so the second tap reaches unit 2, whose slot 1 names animal 7.
    tapButton(scene->getNextArrow());
    ASSERT_EQ(scene->getUnitNum(), 2);
    EXPECT_EQ(text(scene->getSlots()[0], 4), "うさぎ");
    EXPECT_EQ(text(scene->getSlots()[1], 4), "未選択");
    EXPECT_EQ(text(scene->getSlots()[1], 2), "タップで動物を選択できます。");
}

TEST_F(GuardianCustomizeSceneTest, ASlotTapOpensTheAnimalListForThatUnitAndSlotAndTheChoiceComesBackDrawn) {
    GuardianCustomizeScene* scene = open();
    ASSERT_NE(scene, nullptr);
    // Unit 2 is used because a mistake that falls back to unit 0 would go unseen if the test
    // stayed on the unit shown first.
    tapButton(scene->getNextArrow());
    tapButton(scene->getNextArrow());
    ASSERT_EQ(scene->getUnitNum(), 2);
    tapButton(scene->getSlots()[2]);
    // The choice travels through the player's record: the scene writes unit and slot there, and
    // the animal list has to find them there to change the right place.
    EXPECT_EQ(record().selectUnit, 2);
    EXPECT_EQ(record().selectSlot, 2);
    ASSERT_TRUE(waitUntil([] { return currentId() == AnimalSelectScene::kSceneId; }));
    auto* list = currentAs<AnimalSelectScene>();
    ASSERT_NE(list, nullptr);
    driver().step(testsupport::kPopupOpenFrames);
    // The cat (the first animal under the first sort) into slot 3 of unit 3.
    size_t cat = 0;
    // Cells run one ahead of the animals, with cell 0 standing for none of them, so animal i sits
    // in cell i + 1. That also leaves 0 free to mean that the cat was not found.
    for (size_t i = 0; i < list->getAnimalList().size(); ++i)
        if (list->getAnimalList()[i].id == 1) cat = i + 1;
    ASSERT_GT(cat, 0u);
    // The tap goes to the cell's parent, the menu item around it, which is the node that takes
    // touches.
    tap(list->getCells()[cat]->getParent());
    driver().step(testsupport::kPopupOpenFrames);
    ASSERT_NE(list->getItemPopUp(), nullptr);
    tapButton(list->getItemPopUp()->getButtons()[0]);
    ASSERT_TRUE(waitUntil([] { return currentId() == GuardianCustomizeScene::kSceneId; }));
    // The pointer from before the visit is still good because the list was stacked on top and the
    // scene below it was kept.
    EXPECT_EQ(scene->getUnitNum(), 2) << "the same scene, still on unit 3";
    EXPECT_EQ(text(scene->getSlots()[2], 4), "ねこ");
    // The save has to reach the server before the account is read; without the wait the old slots
    // could still be there.
    ASSERT_TRUE(waitIdle());
    std::array<int, 3> server{};
    account([&server](loopback::Account& a) { server = a.guardianUnits[2].animals; });
    // Only slot 2 changed, from 0 to 1. The 7 in slot 1 stays although the player does not hold
    // that animal, so drawing a slot as empty must not clear it in what is saved.
    EXPECT_EQ(server, (std::array<int, 3>{2, 7, 1}));
}

TEST_F(GuardianCustomizeSceneTest, TheArmourAndAvatarButtonsLeadOnAndTheArmourChoiceTakesTheUnitShown) {
    GuardianCustomizeScene* scene = open();
    ASSERT_NE(scene, nullptr);
    tapButton(scene->getNextArrow());
    tapButton(scene->getArmorButton());
    // The armour button leaves the unit on show in the record, here 1 after one step to the right,
    // before the scene changes.
    EXPECT_EQ(record().selectUnit, 1);
    ASSERT_TRUE(waitUntil([] { return currentId() == GuardianCustomizeScene::kArmorSelectScene; }));
    // The probe has no back button, so the test pops it itself and lands on the kept scene again.
    changeScene(0, SceneManager::POP);
    ASSERT_EQ(currentId(), GuardianCustomizeScene::kSceneId);
    tapButton(scene->getAvatarButton());
    ASSERT_TRUE(waitUntil([] { return currentId() == GuardianCustomizeScene::kAvatarScene; }));
}

TEST_F(GuardianCustomizeSceneTest, WhileOneOfTheNameAndAvatarButtonsIsHeldTheOtherTakesNoPress) {
    GuardianCustomizeScene* scene = open();
    ASSERT_NE(scene, nullptr);
    // Both orders are tried, since the block has to work whichever of the two buttons is pressed
    // first.
    const std::pair<BaseUI*, BaseUI*> pairs[] = {{scene->getNameButton(), scene->getAvatarButton()},
                                                 {scene->getAvatarButton(), scene->getNameButton()}};
    for (const auto& [held, other] : pairs) {
        // The look before the press is the yardstick, so the test does not depend on which
        // animation a resting button plays.
        const int look = animeOf(other, 0);
        driver().pressNode(button(held), 0);
        EXPECT_EQ(animeOf(held, 0), 1) << "the held button's pressed look";
        // A second finger, touch id 1, while finger 0 stays down on the held button.
        driver().pressNode(button(other), 1);
        EXPECT_EQ(animeOf(other, 0), look) << "no pressed look";
        // Lifted right on the other button, where an accepted press would count as a tap. That
        // neither the avatar scene nor the name popup opens shows that the press was not taken.
        driver().release(engine::testing::Driver::centreOf(button(other)), 1);
        driver().step(2);
        EXPECT_EQ(currentId(), GuardianCustomizeScene::kSceneId);
        EXPECT_EQ(scene->getNamePopUp(), nullptr);
        // Finger 0 slides off before it lifts, so the held button does not fire. The release still
        // ends the press, which the second pair needs in order to start with neither button held.
        driver().move(engine::Vec2(5.0f, 5.0f), 0);
        driver().release(engine::Vec2(5.0f, 5.0f), 0);
        driver().step(2);
    }
}

TEST_F(GuardianCustomizeSceneTest, ARenameSendsOnlyAChangedCleanNameAndTheReplyUpdatesTheRecord) {
    GuardianCustomizeScene* scene = open();
    ASSERT_NE(scene, nullptr);
    struct Case {
        // How many characters to delete from the end. With 0 the keyboard is not opened at all and
        // typed is not used.
        int erase;
        const char* typed;
        bool sent;
        const char* shownName;
    };
    // The first case leaves the text alone, and the second deletes the last character and types it
    // again, so the name is compared by its final text and not by whether it was edited. The third
    // deletes the four characters of きょじん and is the only one to send a request.
    const Case cases[] = {
        {0, "", false, "きょじん"}, {1, "ん", false, "きょじん"}, {4, "たいたん", true, "たいたん"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        tapButton(scene->getNameButton());
        InputProfileLayer* popup = scene->getNamePopUp();
        ASSERT_NE(popup, nullptr);
        // Keeps the popup alive past its removal from the scene; getParent() is still called on it
        // near the end of the loop.
        engine::RefPtr<InputProfileLayer> keep(popup);
        ASSERT_TRUE(waitIdle());
        driver().step(30);
        if (c.erase > 0) {
            popup->getNameBox()->_editBox->openKeyboard();
            for (int i = 0; i < c.erase; ++i) popup->getNameBox()->_editBox->deleteBackward();
            popup->getNameBox()->_editBox->typeText(c.typed);
            driver().step();
            popup->getNameBox()->_editBox->closeKeyboard();
            driver().step();
        }
        // The answer of the check of the text as it now stands.
        ASSERT_TRUE(waitUntil([&] {
            // Each poll moves seven frames on, because the check only gets ahead while frames run.
            // Deciding before its answer is in would test a button that is not yet available.
            driver().step(7);
            return !popup->isCheckWaiting() && popup->isDecideAvailable();
        }));
        // Cleared after the word check has been answered, so the count below covers only what the
        // decision sends.
        server_->clearRequests();
        tapButton(popup->getDecideButton());
        EXPECT_EQ(text(scene->getFrame(), 1), c.shownName);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(count("ChangeGiantName"), c.sent ? 1 : 0);
        EXPECT_TRUE(record().filter_word.empty()) << "the check word is cleared";
        // The popup must be gone before the next case, or its closing could overlap with the next
        // opening.
        ASSERT_TRUE(waitUntil([&] { return popup->getParent() == nullptr; }));
        settle();
    }
    // The record and the server are compared separately: the first shows that the client took the
    // accepted name over, the second that the name was really stored.
    EXPECT_EQ(engine::valueOf(record().user_info, "giant_name").asString(), "たいたん");
    std::string server;
    account([&server](loopback::Account& a) { server = a.giantName; });
    EXPECT_EQ(server, "たいたん");
}

TEST_F(GuardianCustomizeSceneTest, TheFirstVisitOpensGuideFiveAtTheReadyPointAndItsTapEndsIt) {
    // Has to come before open(), since the scene decides at its ready point whether to show the
    // guide.
    TutorialManager::getInstance()->setIsFirstAction(GuardianCustomizeScene::kFirstAction, false);
    GuardianCustomizeScene* scene = open();
    ASSERT_NE(scene, nullptr);
    FirstActionLayer* guide = scene->getFirstActionLayer();
    ASSERT_NE(guide, nullptr);
    driver().step(testsupport::kPopupOpenFrames);
    tapButton(guide->getLayout());
    EXPECT_TRUE(TutorialManager::getInstance()->getFirstAction(GuardianCustomizeScene::kFirstAction));
    // The scene drops its pointer with the tap, while the layer itself is still playing its
    // closing. That is why its removal from the UI layer is waited for separately below.
    EXPECT_EQ(scene->getFirstActionLayer(), nullptr);
    ASSERT_TRUE(waitIdle());
    // Finishing the guide is reported to the server once.
    EXPECT_EQ(count("SetWordTutorial"), 1);
    EXPECT_TRUE(waitUntil([&] {
        return driver().findFirst<FirstActionLayer>(scene->getUiLayer()) == nullptr;
    })) << "the guide leaves once it has closed";
}

}  // namespace
}  // namespace menutest

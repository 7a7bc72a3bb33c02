// The animal list through the driver against the loopback server: the held animals under each sort and
// the order toggle, the grid with its first cell, the in-unit marks, and the slot changes with the
// protect-animal commands they send (one per slot that changed), the hard press and the detail page.
#include <algorithm>

#include "Util/CustomScrollNode.h"
#include "engine/scene/MenuItem.h"
#include "menus/AnimalSelectScene.h"
#include "menus/ItemPopLayer.h"
#include "menus/support/MenuTestSupport.h"
#include "ui/SortPopUpLayer.h"

namespace menutest {
namespace {

// Animal kinds: id, attribute, magic type, rare.
struct Kind {
    int id, attribute, magic, rare;
};
// Values repeat under each key, so the sorts need their tie-break by id: attribute 1 belongs to
// animals 2 and 4, attribute 2 to 3 and 6, and the rare and magic values each come in pairs.
constexpr Kind kKinds[] = {{1, 3, 2, 0}, {2, 1, 1, 2}, {3, 2, 2, 1},
                           {4, 1, 0, 1}, {5, 0, 1, 0}, {6, 2, 0, 2}};

// Keeps the client's record and the loopback account in step: hold() and unit() write the same
// state to both, a test acts on the scene, and slotsOf() and serverSlots() then read the two sides
// separately.
class AnimalSelectSceneTest : public MenuServerTest {
protected:
    void SetUp() override {
        MenuServerTest::SetUp();
        // A nameless row fills index 0, so the row of animal n stands at index n.
        VariantList animals{VariantMap{{"name", ""}}};
        for (const Kind& k : kKinds) {
            animals.emplace_back(VariantMap{{"name", "どうぶつ" + std::to_string(k.id)},
                                            {"icon_file_name", "animal_" + std::to_string(k.id) + ".png"},
                                            {"attribute", k.attribute},
                                            {"dungeon_magic_type", k.magic},
                                            {"rare", k.rare},
                                            {"mana_cost", 10 * k.id}});
        }
        MasterDataManager::getInstance()->setMasterData(AnimalManager::kAnimalTable, animals);
        // Has to follow the table's replacement, so that the manager is set up from the rows
        // above.
        AnimalManager::getInstance()->init();
        putLayer<AnimalSelectScene>(AnimalSelectScene::kSceneId);
        // The guardian customisation stands below, counting its refreshes.
        changeScene(AnimalSelectScene::kCustomizeScene, 0);
        // Kept for the whole test: the list opens over this scene and returns to it, so its
        // refresh count carries on from one case to the next.
        below_ = currentAs<uitest::ProbeScene>();
        ASSERT_NE(below_, nullptr);
    }
    static Player::PlayerParam& record() { return PlayerManager::getInstance()->player->playerParam; }
    // Held on both sides: count and level by animal id.
    void hold(const std::vector<std::array<int, 3>>& animals) {
        for (const auto& [id, count, level] : animals) {
            Animal* animal = AnimalManager::getInstance()->createAnimal(id);
            animal->count = count;
            animal->level = level;
            PlayerManager::getInstance()->player->addAnimalList(animal);
        }
        // The account gets at least 1 of an animal, even where the record holds it with a head
        // count of 0.
        account([&animals](loopback::Account& a) {
            for (const auto& [id, count, level] : animals) a.animals[id] = std::max(count, 1);
        });
    }
    // Unit `unit` as both sides hold it.
    void unit(int u, std::array<int, 3> slots) {
        // Slots are 0-based here and 0 stands for an empty one; the commands number the same slots
        // from 1.
        guardianUnit& g = record().guardianUnits[static_cast<size_t>(u)];
        g.animalId1 = slots[0];
        g.animalId2 = slots[1];
        g.animalId3 = slots[2];
        account(
            [u, slots](loopback::Account& a) { a.guardianUnits[static_cast<size_t>(u)].animals = slots; });
    }
    // The unit and slot go into the record before the scene change, because the scene takes no
    // arguments. Requests are cleared last, so what a test reads afterwards was sent by its own
    // taps and not by the opening.
    AnimalSelectScene* open(int u, int slot) {
        record().selectUnit = u;
        record().selectSlot = slot;
        changeScene(AnimalSelectScene::kSceneId, SceneManager::GO_TO);
        AnimalSelectScene* scene = currentAs<AnimalSelectScene>();
        driver().step(testsupport::kPopupOpenFrames);
        server_->clearRequests();
        return scene;
    }
    // Gives the scene's own list in display order, which does not include the grid's first cell.
    static std::vector<int> ids(const AnimalSelectScene* scene) {
        std::vector<int> out;
        for (const auto& row : scene->getAnimalList()) out.push_back(row.id);
        return out;
    }
    // Taps go to the cell's parent node. A cell past the end gives null, as when no animal is
    // held.
    static engine::Node* target(const AnimalSelectScene* scene, size_t cell) {
        return cell < scene->getCells().size() ? scene->getCells()[cell]->getParent() : nullptr;
    }
    // Cell 0 empties the slot, so animals begin at cell 1. The frames stepped here let the popup
    // finish opening before its buttons are tapped.
    ItemPopLayer* popupFor(AnimalSelectScene* scene, size_t cell) {
        tap(target(scene, cell));
        driver().step(testsupport::kPopupOpenFrames);
        return scene->getItemPopUp();
    }
    std::array<int, 3> slotsOf(int u) const {
        const guardianUnit& g =
            PlayerManager::getInstance()->player->playerParam.guardianUnits[static_cast<size_t>(u)];
        return {g.animalId1, g.animalId2, g.animalId3};
    }
    std::array<int, 3> serverSlots(int u) {
        std::array<int, 3> slots{};
        account([&](loopback::Account& a) { slots = a.guardianUnits[static_cast<size_t>(u)].animals; });
        return slots;
    }
    // The (slot_no, user_animal_id) of every protect-animal command sent, in slot order.
    std::vector<std::pair<int, int>> protects(int u) {
        std::vector<std::pair<int, int>> out;
        // Must be read before the next open(), which clears the requests.
        for (const auto& request : server_->requests()) {
            if (request.command != "SendProtectAnimal") continue;
            const VariantMap data =
                engine::valueOf(JsonConverter::getInstance()->convertToValueMap(request.json.c_str()), "data")
                    .asVariantMap();
            // The unit is checked here for each command, so the returned pairs need to carry just
            // the slot and the animal.
            EXPECT_EQ(engine::valueOf(data, "pattern_no").asInt(), u);
            out.emplace_back(engine::valueOf(data, "slot_no").asInt(),
                             engine::valueOf(data, "user_animal_id").asInt());
        }
        // Sorting frees the expected lists from the order in which the scene sends its commands.
        std::sort(out.begin(), out.end());
        return out;
    }

    uitest::ProbeScene* below_ = nullptr;
};

TEST_F(AnimalSelectSceneTest, EachSortOrdersByItsKeyThenIdAndTheDescendingOrderSurvivesASortChange) {
    // Levels and head counts have ties too. Animal 5 has a head count of 0 and stays out of the
    // list, so five ids are expected from six entries.
    hold({{1, 3, 1}, {2, 1, 2}, {3, 2, 0}, {4, 5, 1}, {5, 0, 1}, {6, 2, 2}});
    AnimalSelectScene* scene = open(0, 0);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(ids(scene), (std::vector<int>{2, 4, 3, 6, 1})) << "by attribute; 5 has a head count of 0";
    struct Case {
        int option;
        std::vector<int> ascending;
    };
    // By level, for example, animal 3 has 0, animals 1 and 4 have 1, and animals 2 and 6 have 2,
    // which gives 3, 1, 4, 2, 6. Attribute comes last so that the final check can compare with the
    // opening order.
    const Case cases[] = {
        {1, {1, 3, 4, 2, 6}},  // rare
        {2, {3, 1, 4, 2, 6}},  // level
        {3, {2, 3, 6, 1, 4}},  // head count
        {4, {4, 6, 2, 1, 3}},  // magic
        {0, {2, 4, 3, 6, 1}},  // attribute
    };
    // Tapped once before the loop and not again inside it, so a sort change that reset the
    // direction would fail in the first case.
    tapButton(scene->getOrderButton());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        tapButton(scene->getSortButton());
        SortPopUpLayer* chooser = scene->getSortPopUp();
        ASSERT_NE(chooser, nullptr);
        driver().step(testsupport::kPopupOpenFrames);
        tapButton(chooser->getOptionButtons().at(static_cast<size_t>(c.option)));
        // Picking an option is not enough; the sort is read after the decide button has been
        // tapped and the chooser has had its frames to close.
        tapButton(chooser->getDecideButton());
        driver().step(testsupport::kPopupCloseFrames);
        EXPECT_EQ(scene->getSortIndex(), c.option);
        // Descending is the exact reverse, ties included: by level it is 6, 2, 4, 1, 3, with the
        // higher id first among equals.
        std::vector<int> descending(c.ascending.rbegin(), c.ascending.rend());
        EXPECT_EQ(ids(scene), descending);
        EXPECT_EQ(textOf(scene->getSortButton(), PartText, 0),
                  "並び" + std::to_string(AnimalSelectScene::sortIds()[static_cast<size_t>(c.option)]));
    }
    // The second tap turns the order back to ascending while the sort is still by attribute, so
    // the opening list returns.
    tapButton(scene->getOrderButton());
    EXPECT_EQ(ids(scene), (std::vector<int>{2, 4, 3, 6, 1}));
    EXPECT_TRUE(commands().empty()) << "sorting never asks the server";
}

TEST_F(AnimalSelectSceneTest, TheGridHasAFirstCellThenOneCellPerAnimalFiveToARowAndMarksTheUnitsAnimals) {
    struct Case {
        int held;
        int rows;
    };
    // The first cell counts towards the five in a row: 4 animals make 5 cells and one row, 5
    // animals make 6 cells and two rows. With no animals there is no first cell either, and the
    // frame's text 2 shows instead.
    const Case cases[] = {{4, 1}, {5, 2}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        // The record owns its animals.
        auto& held = PlayerManager::getInstance()->player->playerParam.animalList;
        for (Player::OwnedAnimal& entry : held) delete entry.animal;
        held.clear();
        std::vector<std::array<int, 3>> animals;
        for (int id = 1; id <= c.held; ++id) animals.push_back({id, 1, 1});
        hold(animals);
        // The empty middle slot is the selected one, so the marks on animals 2 and 3 come from the
        // unit as a whole and not from the selected slot.
        unit(1, {2, 0, 3});
        AnimalSelectScene* scene = open(1, 1);
        EXPECT_EQ(scene->getRowCount(), c.rows);
        EXPECT_EQ(scene->getCells().size(), c.held == 0 ? 0u : static_cast<size_t>(c.held + 1));
        EXPECT_EQ(shown(scene->getFrame(), PartText, 2), c.held == 0);
        // Starts past the first cell, which has no animal; cell i shows entry i - 1 of the list.
        for (size_t i = 1; i < scene->getCells().size(); ++i) {
            const int id = scene->getAnimalList()[i - 1].id;
            EXPECT_EQ(shown(scene->getCells()[i], PartImage, 1), id == 2 || id == 3) << id;
        }
        // Back to the customisation, so that the next case opens a new list over it with the
        // animals then held.
        changeScene(0, SceneManager::POP);
    }
}

TEST_F(AnimalSelectSceneTest, TheFirstCellEmptiesTheSlotEvenWhenEmptyAndReturnsToARefreshedCustomisation) {
    hold({{1, 1, 1}, {2, 1, 1}});
    struct Case {
        std::array<int, 3> before;
        int slot;
        std::array<int, 3> after;
    };
    // The first case takes animal 2 out of slot 1 and sends slot_no 2 with animal 0. In the
    // second, slot 2 is already empty: the unit stays the same, yet slot_no 3 with animal 0 is
    // still sent.
    const Case cases[] = {{{1, 2, 0}, 1, {1, 0, 0}}, {{1, 0, 0}, 2, {1, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        unit(0, c.before);
        const int refreshes = below_->refreshes;
        AnimalSelectScene* scene = open(0, c.slot);
        tap(target(scene, 0));
        driver().step(2);
        // The command's answer has to be in before the server's slots are compared.
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(currentId(), AnimalSelectScene::kCustomizeScene);
        EXPECT_EQ(below_->refreshes, refreshes + 1);
        EXPECT_EQ(slotsOf(0), c.after);
        EXPECT_EQ(protects(0), (std::vector<std::pair<int, int>>{{c.slot + 1, 0}}));
        EXPECT_EQ(serverSlots(0), c.after);
    }
}

TEST_F(AnimalSelectSceneTest, SettingAndTakingOutSendOneCommandPerChangedSlotSoBothSidesAgree) {
    hold({{1, 1, 1}, {2, 1, 1}, {3, 1, 1}});
    struct Case {
        const char* what;
        std::array<int, 3> before;
        int slot;
        int animal;
        std::string label;
        std::array<int, 3> after;
        std::vector<std::pair<int, int>> sent;
    };
    // The label is the take-out one when the tapped animal sits in the selected slot itself. For
    // an animal in another slot of the unit, both slots end up empty: with 1, 2, 3, slot 2
    // selected and animal 1 chosen, the result is 0, 2, 0, and two commands go out, for slot_no 1
    // and 3.
    const Case cases[] = {
        {"into an empty slot", {1, 0, 0}, 1, 2, "選択する", {1, 2, 0}, {{2, 2}}},
        {"over another animal", {1, 2, 0}, 1, 3, "選択する", {1, 3, 0}, {{2, 3}}},
        {"out of the selected slot", {1, 2, 0}, 1, 2, "外す", {1, 0, 0}, {{2, 0}}},
        {"out of another slot", {1, 2, 3}, 2, 1, "選択する", {0, 2, 0}, {{1, 0}, {3, 0}}},
        {"into the last slot", {0, 0, 0}, 2, 3, "選択する", {0, 0, 3}, {{3, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unit(2, c.before);
        AnimalSelectScene* scene = open(2, c.slot);
        const std::vector<int> order = ids(scene);
        // The list is sorted by attribute, so the cell is looked up by id: the order is 2, 3, 1,
        // and animal 1 is at index 2, which is cell 3 after adding the first cell.
        const size_t cell =
            static_cast<size_t>(std::find(order.begin(), order.end(), c.animal) - order.begin()) + 1;
        ItemPopLayer* popup = popupFor(scene, cell);
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(scene->getIsTouch());
        EXPECT_EQ(textOf(popup->getContent(), PartText, 0), "どうぶつ" + std::to_string(c.animal));
        ASSERT_EQ(popup->getButtons().size(), 3u);
        EXPECT_EQ(textOf(popup->getButtons()[0], PartText, 0), c.label);
        tapButton(popup->getButtons()[0]);
        driver().step(2);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(currentId(), AnimalSelectScene::kCustomizeScene);
        EXPECT_EQ(slotsOf(2), c.after);
        EXPECT_EQ(protects(2), c.sent);
        EXPECT_EQ(serverSlots(2), c.after) << "the server holds what the record holds";
    }
}

TEST_F(AnimalSelectSceneTest, CloseReenablesTapsAndTheDetailButtonAndAHardPressOpenTheEncyclopediaPage) {
    hold({{1, 1, 1}, {3, 1, 1}});
    AnimalSelectScene* scene = open(0, 0);
    ItemPopLayer* popup = popupFor(scene, 2);  // animal 1 (attribute 3 after animal 3's 2)
    ASSERT_NE(popup, nullptr);
    // Calls the handler directly, so it is the scene's own check that has to ignore the touch,
    // whatever the open popup does with taps.
    scene->onTouchItem(target(scene, 1));
    EXPECT_EQ(scene->getItemPopUp(), popup) << "taps are ignored while the popup is open";
    tapButton(popup->getButtons()[2]);
    driver().step(testsupport::kPopupCloseFrames);
    EXPECT_FALSE(scene->getIsTouch());
    EXPECT_EQ(scene->getItemPopUp(), nullptr);

    popup = popupFor(scene, 1);  // animal 3
    ASSERT_NE(popup, nullptr);
    // Animal 3 was added second but sorts first, so the index is its place in the sorted list, one
    // less than its cell.
    EXPECT_EQ(record().selectAnimalIndex, 0);
    tapButton(popup->getButtons()[1]);
    driver().step(2);
    EXPECT_EQ(currentId(), AnimalSelectScene::kLibraryPageScene);
    EXPECT_EQ(record().libraryMode, AnimalSelectScene::kLibraryAnimal);
    EXPECT_EQ(record().libraryId, 3);
    // The page was opened over the list, so popping it brings back the same scene object and the
    // pointers held here stay usable.
    changeScene(0, SceneManager::POP);
    EXPECT_EQ(scene->getItemPopUp(), popup) << "the popup is found again on return";
    tapButton(popup->getButtons()[2]);
    driver().step(testsupport::kPopupCloseFrames);

    // A press harder than the menu's threshold activates the cell at once: no popup.
    const engine::Vec2 at = engine::testing::Driver::centreOf(target(scene, 2));
    // The finger stays on one point while its force rises from 0.5 to 4.0, so the force is all
    // that changes. Frames run before the release, giving the hard press time to act while the
    // finger is still down.
    driver().press(at, 0, 0.5f);
    driver().move(at, 0, 4.0f);
    driver().step(2);
    driver().release(at);
    driver().step(2);
    EXPECT_EQ(currentId(), AnimalSelectScene::kLibraryPageScene);
    EXPECT_EQ(record().libraryId, 1);
    EXPECT_FALSE(scene->getIsTouch()) << "later taps stay enabled";
    EXPECT_EQ(scene->getItemPopUp(), nullptr);
    EXPECT_TRUE(commands().empty());
}

}  // namespace
}  // namespace menutest

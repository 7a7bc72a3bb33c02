// The item list through the driver against the loopback server: the held items after the reply, the sort,
// the order toggle, the category chooser, the empty list, the return from a stacked scene, the detail
// popup for an item with its sale, and the first-action guide.
#include <algorithm>

#include "Util/CustomScrollNode.h"
#include "engine/scene/MenuItem.h"
#include "menus/ItemPopLayer.h"
#include "menus/ItemScene.h"
#include "menus/support/MenuTestSupport.h"
#include "startup/FirstActionLayer.h"
#include "ui/DialogLayer.h"
#include "ui/PopUpLayer.h"
#include "ui/SelectNumPopLayer.h"
#include "ui/SortPopUpLayer.h"

namespace menutest {
namespace {

// Runs the item list from the server's reply to the drawn cells and back again through sorting,
// filtering and selling. The tests stock the loopback account with serverItems(), call open() and
// then compare ids() with countLabels(), that is, the scene's list with what its cells show.
// Choosers and detail popups go through choose() and openDetail(), which also let the opening and
// closing frames pass so that the next tap lands. Tests that loop over several stocks leave the
// scene and clear the local items after each round, since the player's record outlives the scene.
class ItemSceneTest : public MenuServerTest {
protected:
    void SetUp() override {
        MenuServerTest::SetUp();
        putLayer<ItemScene>(ItemScene::kSceneId);
    }
    // Returns with the reply already worked in. A test that wants the state before the reply has
    // to call changeScene itself, as the first one does.
    ItemScene* open() {
        changeScene(ItemScene::kSceneId, 0);
        ItemScene* scene = currentAs<ItemScene>();
        settle();
        return scene;
    }
    // Keeps the order of the scene's list, so comparisons check the sorting as well as the
    // contents.
    static std::vector<int> ids(const ItemScene* scene) {
        std::vector<int> out;
        for (const itemParamPlayer& item : scene->getItemList()) out.push_back(item.itemId);
        return out;
    }
    // Read from the drawn cells and not from the list, which catches a list that was sorted while
    // its cells were not rebuilt.
    static std::vector<std::string> countLabels(const ItemScene* scene) {
        std::vector<std::string> out;
        for (const BaseUI* cell : scene->getCells()) out.push_back(textOf(cell, PartBMFont, 0));
        return out;
    }
    // The menu item that takes a cell's tap.
    static engine::Node* cellTarget(const ItemScene* scene, size_t i) {
        // Gives null for an index past the last cell instead of reading beyond the vector.
        return i < scene->getCells().size() ? scene->getCells()[i]->getParent() : nullptr;
    }
    // Opens a chooser with its header button, marks option `option` and decides.
    void choose(ItemScene* scene, BaseUI* headerButton, int option) {
        // ASSERT_NE needs a void function, and a failure leaves only this helper, not the test
        // that called it. The option is an index into the chooser's buttons, and at() throws if it
        // is out of range.
        tapButton(headerButton);
        SortPopUpLayer* chooser = scene->getSortPopUp();
        ASSERT_NE(chooser, nullptr);
        driver().step(testsupport::kPopupOpenFrames);
        tapButton(chooser->getOptionButtons().at(static_cast<size_t>(option)));
        tapButton(chooser->getDecideButton());
        driver().step(testsupport::kPopupCloseFrames);
    }
    ItemPopLayer* openDetail(ItemScene* scene, size_t cell) {
        tap(cellTarget(scene, cell));
        ItemPopLayer* popup = scene->getItemPopUp();
        // Not an ASSERT, because the function returns a value. A null popup is passed back, so
        // callers that go on to use it should assert on it.
        EXPECT_NE(popup, nullptr);
        driver().step(testsupport::kPopupOpenFrames);
        return popup;
    }
};

TEST_F(ItemSceneTest, ShowsTheHeldItemsOfTheReplyByCountThenIdAndNeverOneWithCountZero) {
    // Count sorts first, ascending, and the id breaks ties: 9 with one, then 2 and 5 with three
    // each. Item 20 has a count of 0 and is dropped.
    serverItems({{5, 3}, {2, 3}, {9, 1}, {20, 0}});
    changeScene(ItemScene::kSceneId, 0);
    ItemScene* scene = currentAs<ItemScene>();
    ASSERT_NE(scene, nullptr);
    // Nothing has settled yet, so the list is still empty, and the message and the loading picture
    // are both up. The same two are checked again after the reply to see them go.
    EXPECT_TRUE(ids(scene).empty()) << "the list of the record as it stood at creation";
    EXPECT_TRUE(shown(scene->getFrame(), PartText, 0));
    EXPECT_TRUE(shown(scene->getLoadingPlainUi()));
    settle();
    EXPECT_EQ(commands(), Strings{"GetItemList"});
    EXPECT_TRUE(scene->getIsSceneReady());
    EXPECT_EQ(ids(scene), (std::vector<int>{9, 2, 5}));
    EXPECT_EQ(countLabels(scene), (Strings{"x1", "x3", "x3"}));
    EXPECT_FALSE(shown(scene->getFrame(), PartText, 0)) << "no empty-list message over a list";
    EXPECT_FALSE(shown(scene->getLoadingPlainUi()));
    EXPECT_EQ(textOf(scene->getSortButton(), PartText, 0), "並び2");
    EXPECT_EQ(textOf(scene->getCategoryButton(), PartText, 0), "並び23");
}

TEST_F(ItemSceneTest, RowsOfFiveWithEmptyPlacesOnlyInTheLastRow) {
    struct Case {
        int held;
        int cells;
        int emptyPlaces;
    };
    // Cells and empty places add up to a multiple of five: 7 items take two rows with 3 places
    // over, 10 fill two rows exactly without adding a third, and 1 leaves 4.
    const Case cases[] = {{7, 7, 3}, {10, 10, 0}, {1, 1, 4}};
    const int pool[] = {2, 5, 9, 20, 21, 22, 30, 40, 41, 42, 43};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        std::vector<std::pair<int, int>> held;
        // Rising counts give the items a definite order, though only the number of places is
        // checked here.
        for (int i = 0; i < c.held; ++i) held.emplace_back(pool[i], i + 1);
        serverItems(held);
        ItemScene* scene = open();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(static_cast<int>(scene->getCells().size()), c.cells);
        // Every row menu holds five places; the places past the items have no cell.
        int places = 0;
        int inert = 0;
        // A lambda cannot call itself by name, so it is handed to itself as self. Inside this loop
        // the name count hides the fixture's count() of requests.
        const auto count = [&](auto&& self, engine::Node* node) -> void {
            // A place is recognised by the width of its menu item. The walk does not go down into
            // a place it has counted, so nothing inside a cell can be counted again.
            if (auto* item = dynamic_cast<engine::MenuItem*>(node);
                item && item->getContentSize().width == ItemScene::kCellWidth) {
                ++places;
                // An empty place is still a menu item of full width, only without a child; that
                // keeps the last row aligned.
                inert += item->getChildren().empty() ? 1 : 0;
                return;
            }
            for (engine::Node* child : node->getChildren()) self(self, child);
        };
        count(count, scene->getListNode());
        EXPECT_EQ(places, c.cells + c.emptyPlaces);
        EXPECT_EQ(inert, c.emptyPlaces);
        // Without leaving the scene and clearing the local record, the items of this case would
        // still be there when the next one starts.
        changeScene(1, 0);
        clearLocalItems();
    }
}

TEST_F(ItemSceneTest, TheOrderToggleReversesTheListAndTwoTogglesRestoreItAndTheAscendingFace) {
    serverItems({{5, 3}, {2, 3}, {9, 1}});
    ItemScene* scene = open();
    // Taken before the first toggle, as the face that two toggles must bring back.
    const std::string ascendingFace = cellOf(scene->getOrderButton(), 0, "button_01");
    tapButton(scene->getOrderButton());
    EXPECT_TRUE(scene->getIsReverse());
    // An exact mirror of {9, 2, 5}, ties included. Sorting by descending count with ids still
    // ascending would give {2, 5, 9}, which is not what is expected.
    EXPECT_EQ(ids(scene), (std::vector<int>{5, 2, 9}));
    EXPECT_EQ(countLabels(scene), (Strings{"x3", "x3", "x1"})) << "the cells follow the list";
    EXPECT_NE(cellOf(scene->getOrderButton(), 0, "button_01"), ascendingFace);
    tapButton(scene->getOrderButton());
    EXPECT_FALSE(scene->getIsReverse());
    EXPECT_EQ(ids(scene), (std::vector<int>{9, 2, 5}));
    EXPECT_EQ(cellOf(scene->getOrderButton(), 0, "button_01"), ascendingFace);
    EXPECT_EQ(count("GetItemList"), 1) << "sorting never asks the server";
}

TEST_F(ItemSceneTest, ACategoryKeepsOnlyItsTypeUnderTheActiveSortAndDirection) {
    // Item 12 belongs to none of the four single categories below and appears only under option 0,
    // so the full list is seen to be more than their sum.
    serverItems({{2, 1}, {20, 4}, {21, 5}, {22, 6}, {30, 1}, {40, 9}, {12, 2}});
    ItemScene* scene = open();
    choose(scene, scene->getSortButton(), 1);  // by sell price
    EXPECT_EQ(scene->getSortIndex(), 1);
    EXPECT_EQ(textOf(scene->getSortButton(), PartText, 0), "並び9");
    // Set once, before the loop: the direction and the sell price sort have to survive every
    // change of category that follows.
    tapButton(scene->getOrderButton());
    struct Case {
        int option;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {2, {20, 22, 21}},                 // costumes by sell price, descending
        {1, {2}},                          // shop items
        {3, {30}},                         // guardian appearances
        {4, {40}},                         // type 3
        {0, {30, 20, 22, 21, 2, 40, 12}},  // everything
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        choose(scene, scene->getCategoryButton(), c.option);
        EXPECT_EQ(scene->getCategoryIndex(), c.option);
        // The list for option 0 comes last, after four filters, and is complete again. A filter
        // must therefore start from the held items and not from the list already narrowed.
        EXPECT_EQ(ids(scene), c.ids);
        EXPECT_TRUE(scene->getIsReverse());
    }
    EXPECT_EQ(textOf(scene->getCategoryButton(), PartText, 0), "並び23");
    EXPECT_EQ(count("GetItemList"), 1);
}

TEST_F(ItemSceneTest, AnEmptyCategoryShowsTheMessageAndASecondChooserCannotOpen) {
    // Item 2 is a shop item, so the costume category chosen below has nothing to show.
    serverItems({{2, 1}});
    ItemScene* scene = open();
    tapButton(scene->getCategoryButton());
    SortPopUpLayer* first = scene->getSortPopUp();
    ASSERT_NE(first, nullptr);
    driver().step(testsupport::kPopupOpenFrames);
    // Called directly, since the open chooser lies over the header. The pointer must stay the
    // same, or the first chooser would be left on screen without an owner.
    scene->showSort();
    EXPECT_EQ(scene->getSortPopUp(), first) << "one chooser at a time";
    tapButton(first->getOptionButtons().at(2));
    tapButton(first->getDecideButton());
    driver().step(testsupport::kPopupCloseFrames);
    EXPECT_TRUE(ids(scene).empty());
    EXPECT_TRUE(shown(scene->getFrame(), PartText, 0));
    EXPECT_EQ(textOf(scene->getFrame(), PartText, 0), ItemScene::kEmptyText);
    // With no items there is no list node at all, so code that uses getListNode() has to expect
    // null.
    EXPECT_EQ(scene->getListNode(), nullptr);
}

TEST_F(ItemSceneTest, AReturnFromAStackedSceneRebuildsWithTheActiveCategorySortAndDirection) {
    serverItems({{20, 4}, {21, 5}, {2, 1}});
    ItemScene* scene = open();
    choose(scene, scene->getCategoryButton(), 2);
    tapButton(scene->getOrderButton());
    EXPECT_EQ(ids(scene), (std::vector<int>{21, 20}));
    // Added after the scene has built its list, so it can only appear if the list is built again
    // on the return.
    giveItem(22, 7);
    changeScene(17, SceneManager::GO_TO);
    changeScene(ItemScene::kSceneId, SceneManager::GO_TO);
    ASSERT_EQ(currentAs<ItemScene>(), scene);
    // Checked without settle(), so the new item has to come from the player's record and not from
    // a later reply. The sort is by count, descending: 7, 5, 4. Item 2 stays out because the
    // costume category is still active.
    EXPECT_EQ(ids(scene), (std::vector<int>{22, 21, 20})) << "re-read from the record, still descending";
}

TEST_F(ItemSceneTest, TheDetailPopupOfAnItemShowsItsRecordAndTheListIgnoresTapsWhileItIsOpen) {
    struct Case {
        int id;
        std::string sellLabel;
        bool unsellableMark;
    };
    const Case cases[] = {{2, "売却する", false}, {9, "売却不可です", true}, {5, "売却する", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        serverItems({{c.id, 4}});
        ItemScene* scene = open();
        ItemPopLayer* popup = openDetail(scene, 0);
        ASSERT_NE(popup, nullptr);
        // The iterator is used without a check, so an id added to the cases must also exist in
        // menuItems().
        const MenuItemRow& row = *std::find_if(menuItems().begin(), menuItems().end(),
                                               [&c](const MenuItemRow& r) { return r.id == c.id; });
        BaseUI* content = popup->getContent();
        EXPECT_EQ(textOf(content, PartText, 0), row.name);
        EXPECT_EQ(textOf(content, PartText, 2), std::string(row.name) + "の説明1");
        EXPECT_EQ(textOf(content, PartText, 3), std::string(row.name) + "の説明2");
        EXPECT_EQ(textOf(content, PartBMFont, 2), std::to_string(row.sell));
        // Node 0 belongs to the animal form of the popup and has to stay hidden for an item.
        EXPECT_FALSE(shown(content, PartNode, 0));
        ASSERT_EQ(popup->getButtons().size(), 2u);
        EXPECT_EQ(textOf(popup->getButtons()[0], PartText, 0), c.sellLabel);
        EXPECT_EQ(shown(popup->getButtons()[0], PartImage, 0), c.unsellableMark);
        EXPECT_TRUE(scene->getIsShowItemPop());
        // Goes past the touch handling and calls the handler itself, so the scene's own guard is
        // tested and not just the popup covering the list.
        scene->onTouchItem(cellTarget(scene, 0));
        EXPECT_EQ(scene->getItemPopUp(), popup) << "no second popup while one is open";
        // The sell button of an unsellable item only animates and sounds.
        clearSounds();
        tapButton(popup->getButtons()[0]);
        EXPECT_EQ(playCount(ItemPopLayer::kButtonSound), 1);
        // Only a sellable item gets the number chooser. The button sounds in both cases, so the
        // sound does not tell whether a sale can start.
        EXPECT_EQ(popup->getSelectNumPopLayer() != nullptr, !c.unsellableMark);
        if (SelectNumPopLayer* chooser = popup->getSelectNumPopLayer()) {
            driver().step(testsupport::kPopupOpenFrames);
            tapButton(chooser->getCloseButton());
            driver().step(testsupport::kPopupCloseFrames);
        }
        EXPECT_EQ(scene->getItemPopUp(), popup) << "a chooser closed without a sale leaves the popup open";
        // The second button is the popup's own close; the scene must then drop its pointer and its
        // open flag, or the next tap on a cell would be ignored.
        tapButton(popup->getButtons()[1]);
        driver().step(testsupport::kPopupCloseFrames);
        EXPECT_FALSE(scene->getIsShowItemPop());
        EXPECT_EQ(scene->getItemPopUp(), nullptr);
        changeScene(1, 0);
        clearLocalItems();
    }
}

TEST_F(ItemSceneTest, SellingFromTheDetailPopupSendsTheSaleRefetchesTheListAndClosesBoth) {
    serverItems({{2, 4}, {20, 1}});
    ItemScene* scene = open();
    ItemPopLayer* popup = openDetail(scene, 1);  // item 2: x4 after item 20's x1
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->getItemParam().itemId, 2);
    int ends = 0;
    // The scene's own callback is copied into previous before the assignment replaces it, and it
    // is called on. Without that call the scene would not learn of the sale, and the refetch
    // checked below would not happen.
    popup->_endCallback = [&ends, previous = popup->_endCallback](engine::Ref* sender) {
        ++ends;
        previous(sender);
    };
    tapButton(popup->getButtons()[0]);
    SelectNumPopLayer* chooser = popup->getSelectNumPopLayer();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->getKeepNum(), 4) << "the chooser sells from the owned count";
    driver().step(testsupport::kPopupOpenFrames);
    // The number starts at 0, so two taps choose 2 of the 4 held.
    tapButton(chooser->getPlusButton());
    tapButton(chooser->getPlusButton());
    tapButton(chooser->getBuyButton());
    ASSERT_NE(chooser->getPopUpLayer(), nullptr);
    driver().step(testsupport::kPopupOpenFrames);
    tapButton(chooser->getPopUpLayer()->getButton(1));
    // The completion dialog appears only after the server's answer, so it is waited for and not
    // expected right after the tap.
    ASSERT_TRUE(waitUntil([chooser] { return chooser->getDialogLayer() != nullptr; }));
    ASSERT_TRUE(waitIdle());
    driver().step(testsupport::kPopupOpenFrames);
    tapButton(chooser->getDialogLayer()->getButtons().at(0));
    // The sale ends for the popup when the completion dialog is confirmed, and it does so once.
    EXPECT_EQ(ends, 1);
    settle();
    driver().step(testsupport::kPopupCloseFrames);
    EXPECT_EQ(scene->getItemPopUp(), nullptr);
    EXPECT_FALSE(scene->getIsShowItemPop());
    EXPECT_EQ(count("SellItem"), 1);
    EXPECT_EQ(count("GetItemList"), 2) << "the list is fetched again after the sale";
    EXPECT_EQ(engine::valueOf(lastData("SellItem"), "sell_count").asInt(), 2);
    account([](loopback::Account& a) { EXPECT_EQ(a.itemCount(2), 2); });
    // Two of four sold leaves x2. Item 20 with x1 still comes first, as the list is sorted again
    // from the new counts.
    EXPECT_EQ(countLabels(scene), (Strings{"x1", "x2"}));
}

TEST_F(ItemSceneTest, ARefusedSaleIsNeverShownAsSoldAndTheDetailStaysToClose) {
    serverItems({{2, 4}, {20, 1}});
    ItemScene* scene = open();
    ItemPopLayer* popup = openDetail(scene, 1);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->getItemParam().itemId, 2);
    tapButton(popup->getButtons()[0]);
    SelectNumPopLayer* chooser = popup->getSelectNumPopLayer();
    ASSERT_NE(chooser, nullptr);
    // The chooser leaves the scene near the end of the test, and getParent() is asked of it after
    // that.
    engine::RefPtr<SelectNumPopLayer> keep(chooser);
    driver().step(testsupport::kPopupOpenFrames);
    tapButton(chooser->getPlusButton());
    tapButton(chooser->getBuyButton());
    ASSERT_NE(chooser->getPopUpLayer(), nullptr);
    driver().step(testsupport::kPopupOpenFrames);
    // Set just before the confirming tap and for one answer only, so the refusal meets this sale
    // and no other request.
    fault("SellItem:result=35,times=1");
    tapButton(chooser->getPopUpLayer()->getButton(1));
    // Waiting for the completion dialog would time out here, since a refused sale has none. The
    // trade flag is what drops in this case.
    ASSERT_TRUE(waitUntil([chooser] { return !chooser->isTradeUnderWay(); }));
    ASSERT_TRUE(waitIdle());
    driver().step(testsupport::kPopupOpenFrames);
    EXPECT_EQ(chooser->getDialogLayer(), nullptr) << "no completion for a refused sale";
    // The client must not take the items off in advance: both counts stay at 4 after the refusal.
    EXPECT_EQ(ItemManager::getInstance()->getPlayerItemParam(2).count, 4) << "4 held, as on the server";
    account([](loopback::Account& a) { EXPECT_EQ(a.itemCount(2), 4); });
    ASSERT_TRUE(scene->getIsAlertShown()) << "the refusal is shown";
    // Searched from the scene's parent, because the alert is not reached through the chooser or
    // the popup.
    DialogLayer* alert = driver().findFirst<DialogLayer>(scene->getParent());
    ASSERT_NE(alert, nullptr);
    // The alert lies on top and has to go first; only then can the chooser's close button be
    // tapped.
    tapButton(alert->getButtons().at(0));
    driver().step(testsupport::kPopupCloseFrames);
    tapButton(chooser->getCloseButton());
    driver().step(testsupport::kPopupCloseFrames);
    EXPECT_EQ(chooser->getParent(), nullptr) << "the chooser closes";
    EXPECT_EQ(scene->getItemPopUp(), popup) << "the detail stays, with its own close";
    // The refused request is not sent a second time by itself.
    EXPECT_EQ(count("SellItem"), 1);
}

TEST_F(ItemSceneTest, TheFirstVisitOpensGuideElevenAtTheReadyPointAndItsTapEndsIt) {
    // Set before open(), because whether the guide opens is settled at the scene's ready point.
    TutorialManager::getInstance()->setIsFirstAction(ItemScene::kFirstAction, false);
    ItemScene* scene = open();
    FirstActionLayer* guide = scene->getFirstActionLayer();
    ASSERT_NE(guide, nullptr);
    driver().step(testsupport::kPopupOpenFrames);
    tapButton(guide->getLayout());
    EXPECT_TRUE(TutorialManager::getInstance()->getFirstAction(ItemScene::kFirstAction));
    // The scene lets go of the guide at the tap, ahead of the layer's closing animation; the wait
    // below covers its actual removal.
    EXPECT_EQ(scene->getFirstActionLayer(), nullptr);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(count("SetWordTutorial"), 1);
    EXPECT_TRUE(waitUntil([&] {
        return driver().findFirst<FirstActionLayer>(scene->getUiLayer()) == nullptr;
    })) << "the guide leaves once it has closed";
    // Done: a new item scene opens no guide.
    changeScene(1, 0);
    // The flag set by the tap has to hold for a scene made afterwards, not only for the one that
    // showed the guide.
    EXPECT_EQ(open()->getFirstActionLayer(), nullptr);
}

}  // namespace
}  // namespace menutest

/*
 * Drives a three-item menu with injected touches and checks which item is selected after each step
 * and which callback runs. The fixture builds the menu, and its items append to two shared
 * vectors, so a test reads the activations and sender tags once the touch is over. A press or a
 * move only changes the selection; the callback runs on release, for the item then selected. The
 * last test swaps the plain items for a picture item and follows which picture is visible.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/director/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Sprite.h"
#include "engine/system/FileUtils.h"

namespace {

using engine::Menu;
using engine::MenuItem;
using engine::Vec2;

class MenuTest : public ::testing::Test {
protected:
    // Three 200 x 100 items stacked at the centre of the 750 x 1334 view, 10 apart: item 0 spans
    // y 727 to 827, item 1 617 to 717, item 2 507 to 607, all x 275 to 475.
    Menu* makeMenu() {
        for (int i = 0; i < 3; ++i) {
            // The index is captured by value because the callback runs long after the loop has
            // ended; the fixture is captured by pointer so that the items write into its vectors.
            MenuItem* item = MenuItem::create([this, i](engine::Ref* sender) {
                activated.push_back(i);
                senderTags.push_back(dynamic_cast<MenuItem*>(sender)->getTag());
            });
            item->setContentSize({200, 100});
            // The tag differs from the index, so a tap on item 1 leaves 1 in activated and 11 in
            // senderTags, which shows that the sender is the item itself.
            item->setTag(10 + i);
            items.push_back(item);
        }
        Menu* menu = Menu::createWithArray(items);
        menu->alignItemsVerticallyWithPadding(10);
        ui.root()->addChild(menu);
        return menu;
    }

    tarvessa_test::UiTestScene ui;
    std::vector<MenuItem*> items;
    std::vector<int> activated;
    std::vector<int> senderTags;
};

TEST_F(MenuTest, ItemsTakeTheirIndexAsZOrderAndAlignAroundTheMenuOrigin) {
    Menu* menu = makeMenu();
    EXPECT_EQ(menu->getPosition(), Vec2(375, 667));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(items[i]->getLocalZOrder(), i);
    // Positions are item centres relative to the menu. Height 100 plus padding 10 makes a step of
    // 110, so item 0 is centred at screen y 667 + 110 = 777 and spans 727 to 827.
    EXPECT_EQ(items[0]->getPosition(), Vec2(0, 110));
    EXPECT_EQ(items[1]->getPosition(), Vec2(0, 0));
    EXPECT_EQ(items[2]->getPosition(), Vec2(0, -110));
    menu->alignItemsHorizontallyWithPadding(0);
    // With no padding the step is the item width, 200, and item 0 becomes the leftmost.
    EXPECT_EQ(items[0]->getPosition(), Vec2(-200, 0));
    EXPECT_EQ(items[2]->getPosition(), Vec2(200, 0));
}

TEST_F(MenuTest, ATapActivatesTheItemAndTheCallbackSeesItsTag) {
    Menu* menu = makeMenu();
    ui.driver.press({375, 650});
    EXPECT_EQ(menu->getState(), Menu::State::TRACKING_TOUCH);
    EXPECT_EQ(menu->getSelectedItem(), items[1]);
    EXPECT_TRUE(items[1]->isSelected());
    ui.driver.release({375, 650});
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
    EXPECT_FALSE(items[1]->isSelected());
    EXPECT_EQ(activated, std::vector<int>{1});
    EXPECT_EQ(senderTags, std::vector<int>{11});
}

TEST_F(MenuTest, MovingSelectsTheItemUnderTheTouchAndTheReleaseActivatesThatOne) {
    Menu* menu = makeMenu();
    ui.driver.press({375, 760});
    ui.driver.move({375, 722});  // between items 0 and 1: none
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    EXPECT_FALSE(items[0]->isSelected());
    ui.driver.move({375, 550});
    EXPECT_EQ(menu->getSelectedItem(), items[2]);
    ui.driver.release({375, 550});
    EXPECT_EQ(activated, std::vector<int>{2});

    // The second gesture starts on item 0 but ends at x 600, past the items' right edge at 475, so
    // the release finds no selection and the list keeps its single 2.
    ui.driver.press({375, 760});
    ui.driver.move({600, 760});
    ui.driver.release({600, 760});
    EXPECT_EQ(activated, std::vector<int>{2});
}

TEST_F(MenuTest, ACancelOnlyUnselectsAndDisabledOrHiddenItemsTakeNoTouch) {
    Menu* menu = makeMenu();
    ui.driver.press({375, 760});
    ui.driver.cancel();
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
    EXPECT_FALSE(items[0]->isSelected());

    items[0]->setEnabled(false);
    items[1]->setVisible(false);
    // Each tap lands where an item would otherwise react: 760 on the disabled item 0, 650 on the
    // hidden item 1, and 550 on item 2 once the whole menu is disabled.
    ui.driver.tap({375, 760});
    ui.driver.tap({375, 650});
    menu->setEnabled(false);
    ui.driver.tap({375, 550});
    EXPECT_EQ(activated, std::vector<int>{});
    EXPECT_EQ(menu->getState(), Menu::State::WAITING);
}

TEST_F(MenuTest, AnItemCallbackMayRemoveTheMenu) {
    Menu* menu = makeMenu();
    menu->setName("menu");
    // The menu leaves the tree while it is still handling the release that ran this callback; the
    // extra step then runs a frame without it.
    items[1]->setCallback([menu](engine::Ref*) { menu->removeFromParent(); });
    ui.driver.tap({375, 650});
    ui.driver.step();
    EXPECT_EQ(ui.root()->getChildByName("menu"), nullptr);
}

TEST_F(MenuTest, AnImageItemShowsItsSelectedPictureWhileTouchedAndTakesTheNormalPicturesSize) {
    // FileUtils is a singleton, so this root would carry over into other tests; the reset at the
    // end of the test undoes it.
    engine::FileUtils::getInstance()->setPackageRoot(TARVESSA_FIXTURES_DIR "/ui");
    auto* item = engine::MenuItemImage::create("pictures/button_96x48.png", "pictures/pressed_40x20.png",
                                               [this](engine::Ref*) { activated.push_back(7); });
    EXPECT_EQ(item->getContentSize(), engine::Size(96, 48));
    Menu* menu = Menu::createWithItem(item);
    ui.root()->addChild(menu);
    ui.driver.press({375, 667});
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    ui.driver.release({375, 667});
    EXPECT_TRUE(item->getNormalImage()->isVisible());
    EXPECT_FALSE(item->getSelectedImage()->isVisible());
    EXPECT_EQ(activated, std::vector<int>{7});

    // A picture swapped in later keeps the item working and shows while not pressed.
    item->setNormalImage(engine::Sprite::create("pictures/pressed_40x20.png"));
    EXPECT_EQ(item->getContentSize(), engine::Size(40, 20));
    // The item was created without a picture for the disabled state, so the normal one stays
    // visible.
    item->setEnabled(false);
    EXPECT_TRUE(item->getNormalImage()->isVisible());
    engine::FileUtils::getInstance()->resetForTesting();
}

}  // namespace

// The two minor screens outside the scene table through the driver: the stand-in map choice screen and
// the name-entry dialog with its field and the second button that the forbidden-word check holds.
#include "Util/InputKeybordDataBox.h"
#include "engine/scene/Label.h"
#include "engine/ui/EditBox.h"
#include "menus/MapSelectScene.h"
#include "menus/RegisterNameLayer.h"
#include "ui/WorldHeaderFooter.h"
#include "ui/support/UiTestSupport.h"

namespace {

using engine::Vec2;

// Fixture for screens that need no server, so it builds on UiTest and just launches the app.
class MinorLayersTest : public uitest::UiTest {
protected:
    // An id for this test to register the map screen under, so that the normal scene change can
    // reach it.
    static constexpr int kStandInId = 30;

    void SetUp() override {
        UiTest::SetUp();
        launch();
    }
    // The flag sits on the shared player, so a test that fails halfway would otherwise leave the
    // next dialog's button held.
    void TearDown() override {
        PlayerManager::getInstance()->player->playerParam.replaced = false;
        UiTest::TearDown();
    }
};

TEST_F(MinorLayersTest, TheMapChoiceStandInShowsItsNameUnderTheCentreAndTheBarWithNoTabMarked) {
    putLayer<MapSelectScene>(kStandInId);
    changeScene(kStandInId, SceneManager::REPLACE);
    auto* scene = currentAs<MapSelectScene>();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(driver().hasLogLine("-- MapSelectScene init --"));
    engine::Label* title = scene->getTitle();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "MapSelectScene Scene");
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    EXPECT_FLOAT_EQ(title->getPositionX(), visible.width / 2.0f);
    // The title's height is taken off the middle, so its position is one label height below the
    // centre, whatever the font measures.
    EXPECT_FLOAT_EQ(title->getPositionY(), visible.height / 2.0f - title->getContentSize().height);
    ASSERT_NE(scene->getHeaderFooter(), nullptr);
    EXPECT_EQ(scene->getHeaderFooter()->getTab(), 0);
    driver().tap(Vec2(375.0f, 667.0f));
    // Gives a touch handler time to act before the scene is checked.
    driver().step(2);
    EXPECT_EQ(currentId(), kStandInId) << "a touch does nothing";
}

TEST_F(MinorLayersTest, TheNameDialogsFieldTakesTheFifthLineAsPlaceholderAndTheCheckHoldsTheSecondButton) {
    uitest::WorldProbe* probe = showWorld(1, false, 18);
    ASSERT_NE(probe, nullptr);
    int decided = 0;
    auto* dialog = engine::createAutoreleased<RegisterNameLayer>();
    ASSERT_NE(dialog, nullptr);
    // Four lines and no fifth, so the placeholder has nothing to take. The first button has no
    // callback, and the second raises a counter by reference, which therefore has to outlive the
    // dialog.
    dialog->setData("なまえ", {"一", "二", "三", "四"}, {"やめる", "けってい"},
                    {nullptr, [&decided](engine::Ref*) { ++decided; }});
    ASSERT_NE(dialog->getInputBox(), nullptr);
    engine::ui::EditBox* field = dialog->getInputBox()->_editBox;
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getPlaceHolder(), "") << "missing lines read as empty";
    EXPECT_EQ(field->getMaxLength(), 10);
    EXPECT_FLOAT_EQ(field->getFontSize(), 32.0f);
    EXPECT_FLOAT_EQ(field->getPlaceholderFontSize(), 32.0f);
    EXPECT_EQ(field->getPlaceholderFontColor().r, 200);

    auto* named = engine::createAutoreleased<RegisterNameLayer>();
    named->setData("なまえ", {"一", "二", "三", "四", "なまえを入れてね"}, {"やめる", "けってい"},
                   {nullptr, [&decided](engine::Ref*) { ++decided; }});
    // The placeholder is the line at index 4.
    EXPECT_EQ(named->getInputBox()->_editBox->getPlaceHolder(), "なまえを入れてね");

    // Set before the dialog joins the world, so its very first check already finds a rejected
    // text.
    PlayerManager::getInstance()->player->playerParam.replaced = true;
    probe->addChildUi(named);
    // Long enough for at least one of the checks that run each second. The same wait after the
    // flag is lowered lets the next check release the button.
    driver().step(70);
    BaseUI* second = named->getButtons().at(1);
    EXPECT_TRUE(shown(second, PartImage, 0)) << "held while the check rejected the text";
    PlayerManager::getInstance()->player->playerParam.replaced = false;
    driver().step(70);
    EXPECT_FALSE(shown(second, PartImage, 0)) << "looked at again every second";

    // The text is typed while the keyboard is open and read back from the dialog once it has
    // closed, with a frame after each step for the field to pass it on.
    named->getInputBox()->_editBox->openKeyboard();
    named->getInputBox()->_editBox->typeText("たろう");
    driver().step();
    named->getInputBox()->_editBox->closeKeyboard();
    driver().step();
    EXPECT_EQ(named->getKeybordData(), "たろう");
    // Both dialogs write the same destructor line. The first never got a parent and may already
    // have gone, so the log is emptied here to keep its line from ending the wait below.
    driver().clearLog();
    tapButton(second);
    driver().step(2);
    // Both dialogs share this counter, but the first was never shown, so the 1 comes from the tap
    // above.
    EXPECT_EQ(decided, 1);
    named->closeDialog();
    // The line appears once nothing holds the dialog any more. From here on, the pointers to it
    // and to its button must not be used.
    EXPECT_TRUE(waitUntil([&] { return driver().hasLogLine("registerName destructor"); }));
}

}  // namespace

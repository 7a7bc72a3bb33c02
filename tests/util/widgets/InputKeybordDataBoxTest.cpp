/*
 * Types into an InputKeybordDataBox through its edit field and checks three things: the text the
 * box keeps, the callbacks it runs and when it sends that text for a forbidden-word check. Which
 * of the optional callback slots are filled decides when a check goes out, so most tests begin by
 * choosing them with listen(). Sent checks are counted from the log, since no server answers, and
 * the answer itself is played by writing the player's data directly.
 */
#include "Util/InputKeybordDataBox.h"

#include <chrono>
#include <thread>

#include "data/PlayerManager.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "net/GameServerSettings.h"
#include "net/ServerApiCalls.h"
#include "net/ServerCommunication.h"
#include "util/support/FrameTestSupport.h"

using engine::ui::EditBox;

namespace {

// A popup's layer holding one box; the forbidden-word checks go to a port where nothing listens, so each
// ends quickly as a failed exchange.
class InputKeybordDataBoxTest : public frametest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // Host and key are in place before the box exists, so no check can go out with other
        // settings.
        GameServerSettings::getInstance().setGameServerHost("127.0.0.1:9");
        GameServerSettings::getInstance().setGameServerKey("k3y0f16charsABCD");
        // Called before any object is created, because it empties the autorelease pool.
        driver();
        engine::Scene* scene = engine::Scene::create();
        layer_ = engine::Layer::create();
        scene->addChild(layer_);
        driver_->runScene(scene);
        box_ = InputKeybordDataBox::create();
        layer_->addChild(box_);
        edit_ = box_->createInputBox();
        // The box follows its field only while it is the field's delegate; without that, typing
        // would not reach _inputStringData.
        box_->setDelegateEditBox();
        edit_->setPosition(375.0f, 667.0f);
        driver_->step();
    }

    void TearDown() override {
        // Every check sent ends before the client goes.
        driver_->runUntil(
            [] {
                // Gives the client's own threads time to finish between two frames.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return !ServerApiCalls::getInstance()->isWorking() &&
                       ServerCommunication::getInstance()->getDownLoadQueNum() == 0;
            },
            100000, std::chrono::seconds(20));
        ServerApiCalls::destroyInstance();
        ServerCommunication::destroyInstance();
        FrameTest::TearDown();
    }

    // Counts attempts, not answers: the line is logged even though the exchange then fails.
    int checksSent() const { return logCount("NGword:"); }
    std::vector<std::string> events;
    // Fills just the chosen slots and leaves the others empty. The change slot also records the
    // text, which shows that the box has stored the new text before it calls back.
    void listen(bool begin, bool change, bool end) {
        if (begin) box_->_beginCallback = [this](InputKeybordDataBox*) { events.push_back("begin"); };
        if (change) {
            box_->_changeCallback = [this](InputKeybordDataBox* box) {
                events.push_back("change " + box->_inputStringData);
            };
        }
        if (end) box_->_endCallback = [this](InputKeybordDataBox*) { events.push_back("end"); };
    }

    engine::Layer* layer_ = nullptr;
    InputKeybordDataBox* box_ = nullptr;
    EditBox* edit_ = nullptr;
};

TEST_F(InputKeybordDataBoxTest, ANewBoxHasTheGamesDefaults) {
    EXPECT_EQ(edit_->getParent(), box_);
    EXPECT_EQ(edit_->getContentSize(), engine::Size(290.0f, 60.0f));
    EXPECT_EQ(edit_->getPlaceHolder(), "ここに入力してね");
    EXPECT_EQ(edit_->getMaxLength(), 10);
    EXPECT_EQ(edit_->getReturnType(), EditBox::KeyboardReturnType::DONE);
    EXPECT_EQ(edit_->getInputMode(), EditBox::InputMode::SINGLE_LINE);
    EXPECT_EQ(edit_->getFontName(), "arial");
    EXPECT_EQ(edit_->getFontSize(), 26.0f);
    EXPECT_EQ(edit_->getFontColor(), engine::Color4B::BLACK);
    EXPECT_EQ(edit_->getPlaceholderFontName(), "arial");
    EXPECT_EQ(edit_->getPlaceholderFontSize(), 26.0f);
    EXPECT_EQ(edit_->getPlaceholderFontColor(), engine::Color4B::BLACK);
    EXPECT_EQ(edit_->getText(), "");
    EXPECT_EQ(edit_->getDelegate(), box_);
    // With no text the screen shows the placeholder, although getText() stays empty.
    EXPECT_EQ(driver_->textOf(edit_), "ここに入力してね");

    // The player types at most ten characters, on one line.
    edit_->typeText("あいうえおかきくけこさし\nx");
    EXPECT_EQ(edit_->getText(), "あいうえおかきくけこ");
    EXPECT_EQ(box_->_inputStringData, "あいうえおかきくけこ");
    EXPECT_TRUE(driver_->hasLogLine("_inputStringData:あいうえおかきくけこ"));

    // Boxes of other sizes, and one made through init(parent).
    EXPECT_EQ(box_->createInputBox(engine::Size(290.0f, 120.0f))->getContentSize(),
              engine::Size(290.0f, 120.0f));
    // The new field starts empty, and the text kept from the old one is dropped with it.
    EXPECT_TRUE(box_->_inputStringData.empty());
    // Made by hand because init(parent) is called directly. It adds the box to the parent itself,
    // as the check below shows.
    auto* other = new InputKeybordDataBox();
    ASSERT_TRUE(other->init(layer_));
    other->autorelease();
    EXPECT_EQ(other->getParent(), layer_);
}

TEST_F(InputKeybordDataBoxTest, WithOnlyTheEndSlotNothingIsSentUntilTheReturnKey) {
    listen(false, false, true);
    driver_->tapNode(edit_);
    ASSERT_TRUE(edit_->isEditing());
    edit_->typeText("ゆうしゃ");
    // Four characters less one leaves the three that are sent later.
    edit_->deleteBackward();
    EXPECT_EQ(checksSent(), 0);
    EXPECT_EQ(box_->_inputStringData, "ゆうし");
    edit_->pressReturn();
    // The end of editing runs the slot, and the return key sends the text and runs it again.
    EXPECT_EQ(events, (std::vector<std::string>{"end", "end"}));
    // The slot ran twice, but the text went out once.
    EXPECT_EQ(checksSent(), 1);
    EXPECT_TRUE(driver_->hasLogLine("NGword:ゆうし"));
}

TEST_F(InputKeybordDataBoxTest, TheReturnKeyWithEmptyTextRunsTheSlotWithoutSending) {
    listen(true, false, true);
    edit_->openKeyboard();
    edit_->pressReturn();
    // The end slot runs twice here as well, so a caller hears of the return key even when there is
    // nothing to check.
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "end", "end"}));
    EXPECT_EQ(checksSent(), 0);
}

TEST_F(InputKeybordDataBoxTest, WithTheChangeSlotEveryNonEmptyChangeIsSent) {
    listen(false, true, false);
    edit_->openKeyboard();
    edit_->typeText("a");
    edit_->typeText("b");
    edit_->deleteBackward();
    edit_->deleteBackward();
    EXPECT_EQ(events, (std::vector<std::string>{"change a", "change ab", "change a", "change "}));
    // The text emptied by the last change is not sent.
    EXPECT_EQ(checksSent(), 3);
    // Without an end slot the return key sends nothing.
    edit_->pressReturn();
    EXPECT_EQ(checksSent(), 3);
}

TEST_F(InputKeybordDataBoxTest, WithoutSlotsTypingOnlyKeepsTheText) {
    edit_->typeText("name");
    edit_->pressReturn();
    EXPECT_EQ(box_->_inputStringData, "name");
    EXPECT_EQ(checksSent(), 0);
    // Asked for directly, the check needs no slot.
    box_->initNgWordCheck();
    EXPECT_EQ(checksSent(), 1);
    box_->createInputBox();
    // The new field has emptied the text, so this call sends nothing and the count stays at 1.
    box_->initNgWordCheck();
    EXPECT_EQ(checksSent(), 1);
}

TEST_F(InputKeybordDataBoxTest, WordRefleshTakesTheServersWordOnlyWhenItReplacedTheText) {
    PlayerManager::getInstance()->init();
    // A reference to the live player data, so the values written below are what wordReflesh()
    // reads, as if the server had answered.
    Player::PlayerParam& param = PlayerManager::getInstance()->player->playerParam;
    edit_->typeText("ばかもの");

    param.replaced = false;
    // A word is present, but with replaced false it must be left alone.
    param.filter_word = "ignored";
    EXPECT_FALSE(box_->wordReflesh());
    EXPECT_FALSE(box_->_isNgWord);
    EXPECT_EQ(box_->_inputStringData, "ばかもの");

    param.replaced = true;
    param.filter_word = "＊＊もの";
    EXPECT_TRUE(box_->wordReflesh());
    EXPECT_TRUE(box_->_isNgWord);
    EXPECT_EQ(box_->_inputStringData, "＊＊もの");
    EXPECT_TRUE(driver_->hasLogLine("NG"));
    EXPECT_TRUE(driver_->hasLogLine("_inputStringData:＊＊もの"));

    // A new field clears the mark; only wordReflesh sets it again.
    box_->createInputBox();
    EXPECT_FALSE(box_->_isNgWord);
}

TEST_F(InputKeybordDataBoxTest, SetDelegateTakesTheFieldBackFromAnotherReceiver) {
    struct Other : engine::ui::EditBoxDelegate {
        void editBoxReturn(EditBox*) override {}
    } other;
    // The receiver is a local object. The field is handed back to the box below, before the object
    // goes out of scope.
    edit_->setDelegate(&other);
    edit_->typeText("x");
    EXPECT_EQ(box_->_inputStringData, "");
    box_->setDelegateEditBox();
    EXPECT_EQ(edit_->getDelegate(), box_);
    edit_->typeText("y");
    // The box takes over the field's whole text at the next change, so the x it missed is there as
    // well.
    EXPECT_EQ(box_->_inputStringData, "xy");
}

}  // namespace

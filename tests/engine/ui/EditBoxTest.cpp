/*
 * Drives edit boxes through taps, typed text and the return key, and compares the delegate calls,
 * logged as lines in a journal, with the expected order. One box at most is being edited, and
 * getEditingBox gives it or null. The tests separate typed text, which is filtered, limited and
 * reported, from text set by the program, which is not.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/ui/EditBox.h"

namespace {

using engine::ui::EditBox;

// Writes every delegate call as a line.
class Journal : public engine::ui::EditBoxDelegate {
public:
    void editBoxEditingDidBegin(EditBox*) override { lines.push_back("began"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override {
        lines.push_back("changed " + text);
    }
    void editBoxEditingDidEnd(EditBox*) override { lines.push_back("ended"); }
    // Reads the text from the box itself, so the line also shows that the box already holds the
    // typed text when return is reported.
    void editBoxReturn(EditBox* box) override { lines.push_back("return " + box->getText()); }
    std::vector<std::string> lines;
};

class EditBoxTest : public ::testing::Test {
protected:
    // A 290 x 60 box centred on (375, 667).
    EditBox* makeBox() {
        EditBox* box = EditBox::create({290, 60});
        box->setPosition(375, 667);
        box->setDelegate(&journal);
        ui.root()->addChild(box);
        return box;
    }

    tarvessa_test::UiTestScene ui;
    Journal journal;
};

TEST_F(EditBoxTest, ATapOpensTheKeyboardAndTheDriverTypesAndPressesReturnWithEventsInOrder) {
    EditBox* box = makeBox();
    box->setMaxLength(10);
    box->setPlaceHolder("ここに入力してね");
    EXPECT_EQ(engine::testing::Driver::textOf(box), "ここに入力してね");

    ui.driver.tap({375, 667});
    ASSERT_EQ(EditBox::getEditingBox(), box);
    // One typeText call gives one change event with the whole text so far, however many characters
    // it adds.
    EditBox::getEditingBox()->typeText("ひよこ");
    EditBox::getEditingBox()->typeText("2");
    EditBox::getEditingBox()->pressReturn();
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"began", "changed ひよこ", "changed ひよこ2", "ended",
                                                       "return ひよこ2"}));
    EXPECT_EQ(EditBox::getEditingBox(), nullptr);
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(engine::testing::Driver::textOf(box), "ひよこ2");

    // A closed keyboard takes no return key.
    box->pressReturn();
    EXPECT_EQ(journal.lines.size(), 5u);
}

TEST_F(EditBoxTest, TypingKeepsToTheInputModeAndTheMaximumLength) {
    struct Case {
        EditBox::InputMode mode;
        int maxLength;
        std::string typed;
        std::string expected;
    };
    // The limit counts characters, not bytes: twelve kana with a limit of 10 keep the first ten.
    // Zero means no limit. Filtering comes before the limit: "12a3４5678901" loses the letter and
    // the full-width digit, leaving 1235678901, and is then cut to eight digits. Cutting first
    // would leave only 123567.
    const std::vector<Case> cases = {
        {EditBox::InputMode::SINGLE_LINE, 10, "あいうえおかきくけこさし", "あいうえおかきくけこ"},
        {EditBox::InputMode::SINGLE_LINE, 0, "two\nlines", "twolines"},
        {EditBox::InputMode::ANY, 0, "two\nlines", "two\nlines"},
        {EditBox::InputMode::NUMERIC, 8, "12a3４5678901", "12356789"},
        {EditBox::InputMode::DECIMAL, 0, "1.5e3", "1.53"},
        {EditBox::InputMode::PHONE_NUMBER, 0, "+81 (3) #9", "+813#9"},
    };
    for (const Case& c : cases) {
        EditBox* box = makeBox();
        box->setInputMode(c.mode);
        box->setMaxLength(c.maxLength);
        box->typeText(c.typed);
        EXPECT_EQ(box->getText(), c.expected) << c.typed;
        // Ends the editing that typeText began, so the next box starts with no other box open.
        box->closeKeyboard();
        box->removeFromParent();
    }
}

TEST_F(EditBoxTest, ProgramTextIsNeitherFilteredNorReportedAndAFullBoxReportsNoChange) {
    EditBox* box = makeBox();
    box->setInputMode(EditBox::InputMode::NUMERIC);
    box->setMaxLength(8);
    box->setText("ここに入力してね。");  // nine characters, none a digit
    EXPECT_EQ(box->getText(), "ここに入力してね。");
    EXPECT_EQ(journal.lines, std::vector<std::string>{});

    box->typeText("5");  // already past the limit: nothing added
    // Typing opened the box by itself, hence "began", but no "changed" follows because the text
    // stayed the same.
    EXPECT_EQ(journal.lines, std::vector<std::string>{"began"});
    // Deleting works even above the limit and ignores the input mode. Each call takes one whole
    // character, first the full stop and then the last kana, though each is three bytes in UTF-8.
    box->deleteBackward();
    box->deleteBackward();
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"began", "changed ここに入力してね", "changed ここに入力して"}));
}

TEST_F(EditBoxTest, OpeningASecondBoxEndsTheFirst) {
    EditBox* first = makeBox();
    Journal second;
    EditBox* other = EditBox::create({290, 60});
    other->setDelegate(&second);
    ui.root()->addChild(other);
    first->openKeyboard();
    other->openKeyboard();
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(second.lines, std::vector<std::string>{"began"});
    EXPECT_EQ(EditBox::getEditingBox(), other);
    // Taking the edited box out of the tree must also end its hold on the keyboard, or
    // getEditingBox would still give a box that has left the scene.
    other->removeFromParent();
    ui.driver.step();
    EXPECT_EQ(EditBox::getEditingBox(), nullptr);
}

}  // namespace

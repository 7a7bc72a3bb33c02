// The animal and plant form of the detail popup as its owners fill it: the held animal's magic, level and
// mana, rarity marks, the caller's buttons with their faces and colours, the callbacks that receive the
// popup, an animal the player does not hold, and lists of unequal length.
#include "engine/ui/Text.h"
#include "menus/ItemPopLayer.h"
#include "menus/support/MenuTestSupport.h"

namespace menutest {
namespace {

// Drives the detail popup on its own, without an item or animal scene around it. A test puts
// animals into the player's record with hold(), fills a popup through setParamData() and hangs it
// under the shared probe, then reads its texts, nodes and buttons once the opening frames have
// run. The order matters: the animal must be held before the popup is filled, because the level
// comes from the record. Tests that show several popups close each one and let the closing frames
// pass before the next.
class ItemPopLayerTest : public MenuServerTest {
protected:
    void SetUp() override {
        MenuServerTest::SetUp();
        probe_ = showWorld();
        ASSERT_NE(probe_, nullptr);
    }
    // Puts an animal straight into the player's record, with no server involved. The level is set
    // by hand here, so it does not depend on a head count.
    static void hold(int animalId, int level) {
        Animal* animal = AnimalManager::getInstance()->createAnimal(animalId);
        animal->level = level;
        PlayerManager::getInstance()->player->addAnimalList(animal);
    }
    // Expects a popup that setParamData has already filled, and hands the same pointer back once
    // the opening has played and its buttons can be tapped.
    ItemPopLayer* add(ItemPopLayer* popup) {
        probe_->addChildUi(popup);
        driver().step(testsupport::kPopupOpenFrames);
        return popup;
    }
    // The three lists belong together by position: label n, cell n and callback n make button n.
    ItemPopLayer* animal(int id, const Strings& labels, const std::vector<int>& cells,
                         const std::vector<ModalLayer::Callback>& callbacks) {
        ItemPopLayer* popup = engine::createAutoreleased<ItemPopLayer>();
        popup->setParamData(ItemPopLayer::kAnimal, id, labels, cells, callbacks);
        return add(popup);
    }
    // The face a button row shows for a cell, read off a button of the same screen.
    static std::string faceOf(int cell) {
        // A bare button of the same screen is set to the cell and its face read back, so the tests
        // need not name the picture files.
        BaseUI* reference = BaseUI::create();
        reference->setData(ItemPopLayer::kButtonScreen, 0);
        reference->setPartsCell(0, cell);
        return cellOf(reference, 0, "button_01");
    }
    static engine::Color4B colourOf(const BaseUI* button) {
        auto* text = dynamic_cast<engine::ui::Text*>(widget(button, PartText, 0));
        // A button without a text widget gives a default colour, which shows up as a failed
        // comparison and not as a crash.
        return text ? text->getTextColor() : engine::Color4B();
    }

    uitest::WorldProbe* probe_ = nullptr;
};

TEST_F(ItemPopLayerTest, AHeldAnimalShowsItsMagicAtItsLevelItsManaAndRarityMarks) {
    struct Case {
        int id;
        int level;
        std::string name, magicLine, levelText, mana, marks;
    };
    // The level in both lines is the one given to hold(), while names, mana and rarity come from
    // the animal's master row. Rarity is a run of the letter a, one for the cat and three for the
    // rabbit.
    const Case cases[] = {
        {1, 1, "ねこ", "ほのお Lv1", "power_info L1", "25", "a"},
        {2, 2, "うさぎ", "ちから Lv2", "light_info L2", "40", "aaa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        hold(c.id, c.level);
        ItemPopLayer* popup = animal(c.id, {"とじる"}, {0}, {nullptr});
        BaseUI* content = popup->getContent();
        EXPECT_EQ(textOf(content, PartText, 0), c.name);
        EXPECT_EQ(textOf(content, PartText, 1), c.magicLine);
        EXPECT_EQ(textOf(content, PartText, 2), c.levelText);
        EXPECT_EQ(textOf(content, PartText, 3), "");
        EXPECT_EQ(textOf(content, PartBMFont, 0), c.mana);
        // The mana figure is written into two labels, 0 and 1, and both must follow the animal.
        EXPECT_EQ(textOf(content, PartBMFont, 1), c.mana);
        EXPECT_EQ(textOf(content, PartBMFont, 4), c.marks);
        EXPECT_TRUE(shown(content, PartNode, 0));
        EXPECT_TRUE(shown(content, PartNode, 1));
        // Nodes 0 and 1 carry the parts an animal needs; node 2 stays hidden for it.
        EXPECT_FALSE(shown(content, PartNode, 2));
        EXPECT_EQ(popup->getFrame()->getPositionY(), ItemPopLayer::kParamFrameY);
        popup->closePop();
        driver().step(testsupport::kPopupCloseFrames);
    }
}

TEST_F(ItemPopLayerTest, AnAnimalThePlayerDoesNotHoldShowsLevelZeroInsteadOfReadingAMissingRecord) {
    // No hold() comes first, so the lookup in the player's record finds nothing. The magic's name
    // still appears because it comes from the master data; only the level falls back to 0.
    ItemPopLayer* popup = animal(2, {"とじる"}, {0}, {nullptr});
    EXPECT_EQ(textOf(popup->getContent(), PartText, 1), "ちから Lv0");
    EXPECT_EQ(textOf(popup->getContent(), PartText, 2), "light_info L0");
    // Logged once for the popup, although the missing level is used in two texts.
    EXPECT_EQ(logCount("-- ItemPopLayer: animal 2 is not held --"), 1);
}

TEST_F(ItemPopLayerTest, APlantShowsItsNameMarksAndEmptyTextsWithNoMagicOrMana) {
    ItemPopLayer* popup = engine::createAutoreleased<ItemPopLayer>();
    popup->setParamData(ItemPopLayer::kPlant, 1, {"とじる"}, {0}, {nullptr});
    add(popup);
    BaseUI* content = popup->getContent();
    EXPECT_EQ(textOf(content, PartText, 0), "ひまわり");
    EXPECT_EQ(textOf(content, PartText, 2), "");
    EXPECT_EQ(textOf(content, PartText, 3), "");
    // A plant's marks stand in label 2, where an animal has them in label 4.
    EXPECT_EQ(textOf(content, PartBMFont, 2), "aa");
    for (int node = 0; node < 3; ++node) EXPECT_FALSE(shown(content, PartNode, node)) << node;
}

TEST_F(ItemPopLayerTest, ButtonsTakeTheirFacesAndColoursFromTheirCellsAndHandTheirCallbacksThePopup) {
    hold(1, 1);
    std::vector<std::pair<int, engine::Ref*>> calls;
    ItemPopLayer* popup = nullptr;
    // The cells {1, 0, 0} give the first button the marked look and the others the plain one. The
    // callbacks note their own number and the sender, so both a wrong button and a wrong sender
    // show up.
    popup = animal(1, {"セット", "はずす", "とじる"}, {1, 0, 0},
                   {[&calls](engine::Ref* sender) { calls.emplace_back(0, sender); },
                    [&calls](engine::Ref* sender) { calls.emplace_back(1, sender); },
                    [&calls](engine::Ref* sender) {
                        calls.emplace_back(2, sender);
                        // The cast holds because the sender is the popup itself and not the tapped
                        // button. Closing is left to the callback; the popup does not close merely
                        // because a button was tapped.
                        static_cast<ItemPopLayer*>(sender)->closePop();
                    }});
    ASSERT_EQ(popup->getButtons().size(), 3u);
    StringManager* strings = StringManager::getInstance();
    const struct {
        size_t row;
        int cell;
        int fontRow;
    } rows[] = {{0, 1, ItemPopLayer::kMarkedFontRow}, {1, 0, ItemPopLayer::kPlainFontRow}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        BaseUI* button = popup->getButtons()[r.row];
        // The cell from the caller is an offset: the face drawn is that cell plus kFaceCellBase.
        EXPECT_EQ(cellOf(button, 0, "button_01"), faceOf(r.cell + ItemPopLayer::kFaceCellBase));
        const engine::Color4B want = strings->getFontColorIn(r.fontRow);
        const engine::Color4B got = colourOf(button);
        // Compared as ints so that a failure prints numbers. Alpha is left out of the comparison.
        EXPECT_EQ(std::vector<int>({got.r, got.g, got.b}), std::vector<int>({want.r, want.g, want.b}));
    }
    EXPECT_NE(faceOf(18), faceOf(19)) << "the two faces must be told apart for the check above";
    EXPECT_EQ(textOf(popup->getButtons()[1], PartText, 0), "はずす");

    int ends = 0;
    int closes = 0;
    popup->_endCallback = [&ends](engine::Ref*) { ++ends; };
    // closeCallback runs for a plain close, and _endCallback is reserved for the end of a sale, so
    // the two are counted apart.
    popup->closeCallback = [&closes, popup](engine::Ref* sender) {
        EXPECT_EQ(sender, popup);
        ++closes;
    };
    tapButton(popup->getButtons()[1]);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_pair(1, static_cast<engine::Ref*>(popup)));
    // Closing takes the popup out of its parent, which may hold the last reference. This one keeps
    // it valid for the getParent() check.
    engine::RefPtr<ItemPopLayer> keep(popup);
    tapButton(popup->getButtons()[2]);
    EXPECT_EQ(calls.size(), 2u);
    driver().step(testsupport::kPopupCloseFrames);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(ends, 0) << "a close is not a sale";
    EXPECT_EQ(keep->getParent(), nullptr) << "the popup leaves once its closing has played";
}

TEST_F(ItemPopLayerTest, ListsOfUnequalLengthGetButtonsOnlyWhereLabelCellAndCallbackAllExist) {
    hold(1, 1);
    struct Case {
        Strings labels;
        std::vector<int> cells;
        size_t callbacks;
        size_t buttons;
    };
    // The shortest list decides: min(3, 3, 1), min(2, 1, 2) and min(1, 2, 2) are all 1, with a
    // different list being the short one each time.
    const Case cases[] = {{{"a", "b", "c"}, {0, 0, 0}, 1, 1}, {{"a", "b"}, {0}, 2, 1}, {{"a"}, {1, 1}, 2, 1}};
    for (const Case& c : cases) {
        std::vector<ModalLayer::Callback> callbacks(c.callbacks, [](engine::Ref*) {});
        ItemPopLayer* popup = animal(1, c.labels, c.cells, callbacks);
        EXPECT_EQ(popup->getButtons().size(), c.buttons);
        // Tapping shows that a button that was made also has a callback that can be called.
        for (BaseUI* button : popup->getButtons()) tapButton(button);
        popup->closePop();
        driver().step(testsupport::kPopupCloseFrames);
    }
}

}  // namespace
}  // namespace menutest

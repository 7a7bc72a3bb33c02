// The generic popup on the fixture package: what each of its seven layout types shows (panel, groups,
// icons, numbers, buttons), the button protocol, the number colours, disabled buttons and the close.
#include "ui/PopUpLayer.h"

#include "engine/ui/ImageView.h"
#include "engine/ui/Widget.h"
#include "support/PopupTiming.h"
#include "ui/support/UiTestSupport.h"

namespace uitest {
namespace {

// Buttons are tapped only after this many steps, once the popup has reached its open pose.
constexpr int kOpenFrames = testsupport::kPopupOpenFrames;
constexpr int kCloseFrames = testsupport::kPopupCloseFrames;
// The ids all differ, so a picture's name tells which entry it came from: icon_12.png can only be
// the third.
const std::vector<int> kIcons = {10, 11, 12, 13, 14};
const std::vector<int> kNumbers = {100, 101, 102, 103};

// Builds popups from one fixed set of contents, so the tests differ mainly in the layout type and
// the callbacks.
class PopUpLayerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        launch();
    }

    // Attaches the popup without stepping a frame, so a test can look at it before it opens. The
    // cells {2, 1, 0} run against the button order, which gives every button its own picture and
    // sound and shows up any mix-up between index and cell.
    engine::RefPtr<PopUpLayer> open(int type, std::vector<ModalLayer::Callback> callbacks = {},
                                    const std::vector<int>& icons = kIcons,
                                    const std::vector<int>& cells = {2, 1, 0}) {
        engine::RefPtr<PopUpLayer> popup = engine::createAutoreleased<PopUpLayer>();
        popup->setData(type, {"題名", "本文一", "本文二"}, icons, kNumbers, cells, {"いいえ", "はい", "ほか"},
                       std::move(callbacks));
        current()->addChildUi(popup.get());
        return popup;
    }
    // A widget that is not an image gives "(none)", so the comparison fails with a readable text
    // instead of a null access.
    static std::string picture(const BaseUI* ui, int image) {
        auto* view = dynamic_cast<engine::ui::ImageView*>(widget(ui, PartImage, image));
        return view ? view->getPicture().getName() : "(none)";
    }
    static std::string icon(int id) { return "icon_" + std::to_string(id) + ".png"; }
    static engine::ui::Widget* buttonWidget(const PopUpLayer* popup, int i) {
        return static_cast<engine::ui::Widget*>(button(popup->getButton(i)));
    }
};

TEST_F(PopUpLayerTest, EachLayoutTypeShowsItsPanelGroupsIconsNumbersAndButtons) {
    // What one layout type must show. Lists of hidden and shown parts name only those worth
    // checking; a part in neither list is not tested.
    struct Case {
        int type;
        bool second;
        std::vector<bool> nodes;                 // first panel: nodes 0 to 5; second panel: nodes 13 to 15
        std::vector<std::pair<int, int>> icons;  // image, icon id
        std::vector<int> hiddenImages;
        std::vector<int> shownImages;
        std::vector<int> hiddenLabels;
        std::vector<int> anchors;
        const char* buttonLayout;
        int cellOffset;
    };
    // Types 1 and 5 use the second panel. Type 3 alone has three buttons, with their own layout
    // and cell offset. The last row, 9, lies outside 0 to 6 and must still give a usable popup
    // with one button.
    const Case cases[] = {
        {0,
         false,
         {false, true, true, false, true, false},
         {{2, 10}},
         {},
         {3},
         {},
         {7, 8},
         "button_05_font",
         9},
        {1, true, {false, true, false}, {{9, 10}}, {}, {}, {}, {17, 18}, "button_05_font", 9},
        {2,
         false,
         {false, true, true, true, true, false},
         {{0, 10}, {2, 11}},
         {1, 3},
         {},
         {1, 3},
         {6},
         "button_05_font",
         9},
        {3,
         false,
         {true, false, true, true, false, true},
         {{0, 10}, {4, 11}, {5, 12}, {6, 13}},
         {1},
         {},
         {1},
         {9, 10, 11},
         "button_09",
         20},
        {4,
         false,
         {true, false, true, true, true, false},
         {{0, 10}, {2, 12}},
         {},
         {1, 3},
         {},
         {7, 8},
         "button_05_font",
         9},
        {5, true, {true, true, false}, {{7, 10}, {9, 12}}, {}, {8, 10}, {}, {17, 18}, "button_05_font", 9},
        {6,
         false,
         {true, false, true, true, true, false},
         {{0, 10}, {2, 11}},
         {1},
         {},
         {1},
         {6},
         "button_05_font",
         9},
        {9,
         false,
         {true, false, true, true, false, false},
         {{0, 10}, {1, 11}},
         {},
         {},
         {},
         {6},
         "button_05_font",
         9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        engine::RefPtr<PopUpLayer> popup = open(c.type);
        BaseUI* frame = popup->getFrame();
        EXPECT_EQ(popup->getIsSecondPanel(), c.second);
        EXPECT_EQ(shown(frame, PartNode, 2), !c.second);
        EXPECT_EQ(shown(frame, PartNode, 12), c.second);
        // The second panel's expectations start at node 13, so entry 2 of its list stands for node
        // 15.
        const int firstNode = c.second ? 13 : 0;
        for (size_t n = 0; n < c.nodes.size(); ++n) {
            EXPECT_EQ(shown(frame, PartNode, firstNode + static_cast<int>(n)), c.nodes[n])
                << "node " << firstNode + n;
        }
        for (const auto& [image, id] : c.icons)
            EXPECT_EQ(picture(frame, image), icon(id)) << "image " << image;
        for (int image : c.hiddenImages) EXPECT_FALSE(shown(frame, PartImage, image)) << "image " << image;
        for (int image : c.shownImages) EXPECT_TRUE(shown(frame, PartImage, image)) << "image " << image;
        for (int label : c.hiddenLabels) EXPECT_FALSE(shown(frame, PartBMFont, label)) << "label " << label;

        // Texts and the seven number labels of the panel in use: numbers 1 to 3 twice.
        const int texts = c.second ? 3 : 0;
        const int labels = c.second ? 7 : 0;
        EXPECT_EQ(textOf(frame, PartText, texts), "題名");
        EXPECT_EQ(textOf(frame, PartText, texts + 2), "本文二");
        // Four numbers fill seven labels: labels 0 to 3 take them in order, and labels 4 to 6
        // repeat the last three. Hidden labels are filled too; type 2 hides label 1, yet it must
        // read 101.
        const Strings numbers = {"100", "101", "102", "103", "101", "102", "103"};
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(textOf(frame, PartBMFont, labels + i), numbers[i]) << "label " << i;

        // The layout type sets the number of buttons, not the labels passed in: type 2 has one
        // button though open() hands over three texts. This must hold before the loop below asks
        // for each button.
        ASSERT_EQ(popup->getButtonCount(), static_cast<int>(c.anchors.size()));
        const std::vector<int> cells = {2, 1, 0};
        for (size_t i = 0; i < c.anchors.size(); ++i) {
            BaseUI* b = popup->getButton(static_cast<int>(i));
            EXPECT_EQ(b->getParent(), frame->getWidget(PartNode, c.anchors[i])) << "button " << i;
            EXPECT_EQ(button(b)->getParent()->getParent()->getName(), c.buttonLayout);
            char cell[16];
            // The picture is the button's cell plus the layout's offset. For the first button,
            // type 0 gives 2 + 9 = button_11 and type 3 gives 2 + 20 = button_22.
            std::snprintf(cell, sizeof cell, "button_%02d", cells[i] + c.cellOffset);
            EXPECT_EQ(cellOf(b, 0, "button_01"), cell);
            EXPECT_EQ(textOf(b, PartText, 0), (Strings{"いいえ", "はい", "ほか"}[i]));
        }
        // No frame has run since open(), so the popup is still fully transparent, but it already
        // has its listener.
        EXPECT_EQ(popup->getOpacity(), 0);
        EXPECT_NE(popup->getModalListener(), nullptr);
        popup->removeFromParent();
    }
}

TEST_F(PopUpLayerTest, TypeThreeHidesTheGroupThreeSlotsOfMissingIconsAndTypeFourIgnoresTheSecondId) {
    // In type 3 the icon entries 1 to 3 go to images 4 to 6. An entry of -1 hides both the image
    // and the number label of the same index, so 4 and 6 go and 5 stays.
    engine::RefPtr<PopUpLayer> three = open(3, {}, {10, -1, 12, -1});
    BaseUI* frame = three->getFrame();
    EXPECT_FALSE(shown(frame, PartImage, 4));
    EXPECT_FALSE(shown(frame, PartBMFont, 4));
    EXPECT_TRUE(shown(frame, PartImage, 5));
    EXPECT_EQ(picture(frame, 5), icon(12));
    EXPECT_FALSE(shown(frame, PartImage, 6));
    EXPECT_FALSE(shown(frame, PartBMFont, 6));

    // Type 4 takes its second picture from entry 2, so the odd id in entry 1 must leave no trace.
    engine::RefPtr<PopUpLayer> four = open(4, {}, {10, 999999, 12});
    EXPECT_EQ(picture(four->getFrame(), 2), icon(12));
}

TEST_F(PopUpLayerTest, AReleaseSoundsBeforeItsCallbackAndACancelDoesNeither) {
    std::vector<std::string> order;
    engine::Ref* sender = nullptr;
    engine::RefPtr<PopUpLayer> popup = open(0, {nullptr, [&](engine::Ref* s) {
                                                    sender = s;
                                                    // Records how often the button's sound, 56 + cell 1
                                                    // = 57, had played when the callback ran. "cb:1"
                                                    // therefore means that the sound came first.
                                                    order.push_back("cb:" + std::to_string(playCount(57)));
                                                }});
    driver().step(kOpenFrames);
    // Drops the sounds made while opening, so the lists below hold button sounds only.
    clearSounds();
    // A touch that leaves the button leaves animation 2 behind, while a completed tap leaves 3.
    slideOff(buttonWidget(popup.get(), 1));
    EXPECT_EQ(animeOf(popup->getButton(1), 0), 2);
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(effectsPlayed().empty());

    tapButton(popup->getButton(1));
    EXPECT_EQ(order, Strings{"cb:1"});
    // The callback receives the popup, not the button that was tapped.
    EXPECT_EQ(sender, popup.get());
    EXPECT_EQ(animeOf(popup->getButton(1), 0), 3);
    // The empty callback: the decided look and the sound (56 + cell 2) only.
    tapButton(popup->getButton(0));
    EXPECT_EQ(effectsPlayed(), (std::vector<int>{57, 58}));
    EXPECT_EQ(animeOf(popup->getButton(0), 0), 3);
}

TEST_F(PopUpLayerTest, WhileOneButtonIsHeldTheOthersNeitherAnimateNorRun) {
    int runs = 0;
    // Type 3 is used because it has three buttons; all of them raise the same counter.
    engine::RefPtr<PopUpLayer> popup = open(
        3, {[&](engine::Ref*) { ++runs; }, [&](engine::Ref*) { ++runs; }, [&](engine::Ref*) { ++runs; }});
    driver().step(kOpenFrames);
    press(buttonWidget(popup.get(), 0));
    // A second finger, touch 1, presses and releases another button while the first finger still
    // holds button 0.
    driver().pressNode(buttonWidget(popup.get(), 2), 1);
    driver().release(centre(buttonWidget(popup.get(), 2)), 1);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(animeOf(popup->getButton(2), 0), 0) << "never pressed";
    driver().release(centre(buttonWidget(popup.get(), 0)));
    EXPECT_EQ(runs, 1);
    // Once the held button is released, the others must work again.
    tapButton(popup->getButton(2));
    EXPECT_EQ(runs, 2);
}

TEST_F(PopUpLayerTest, ValueColoursGoToTheLabelsOfThePanelInUse) {
    const std::vector<engine::Color3B> colours = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    // One type for each panel: the labels of type 5 start at 7, those of type 0 at 0.
    for (int type : {0, 5}) {
        engine::RefPtr<PopUpLayer> popup = open(type);
        popup->setValueColor(colours);
        const int first = type == 5 ? 7 : 0;
        // The red parts serve as markers. Labels 4 to 6 repeat the colours of entries 1 to 3, just
        // as they repeat the numbers, which gives 2, 3, 4 again.
        const int expected[7] = {1, 2, 3, 4, 2, 3, 4};
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(widget(popup->getFrame(), PartBMFont, first + i)->getColor().r, expected[i])
                << "type " << type << " label " << i;
        }
        popup->removeFromParent();
    }
}

TEST_F(PopUpLayerTest, ADisabledButtonShowsItsImageAndTakesNoTouch) {
    int runs = 0;
    engine::RefPtr<PopUpLayer> popup = open(4, {nullptr, [&](engine::Ref*) { ++runs; }});
    driver().step(kOpenFrames);
    popup->setButtonEnable(1, false);
    EXPECT_TRUE(shown(popup->getButton(1), PartImage, 0));
    tapButton(popup->getButton(1));
    EXPECT_EQ(runs, 0);
    // Enabling it again shows that the missing run above was due to the disabled state and not to
    // a missing callback.
    popup->setButtonEnable(1, true);
    EXPECT_FALSE(shown(popup->getButton(1), PartImage, 0));
    tapButton(popup->getButton(1));
    EXPECT_EQ(runs, 1);
    popup->setButtonEnable(7, false);  // no such button
}

TEST_F(PopUpLayerTest, AfterClosingNoButtonReactsAndTheCloseCallbackRunsOnceBeforeTheRemoval) {
    int runs = 0;
    int closes = 0;
    bool attached = false;
    // The popup is closed from inside its own button callback, while that button's release is
    // still being handled.
    engine::RefPtr<PopUpLayer> popup = open(2, {[&](engine::Ref* sender) {
                                                ++runs;
                                                static_cast<PopUpLayer*>(sender)->closePopUp();
                                            }});
    popup->closeCallback = [&](engine::Ref* sender) {
        ++closes;
        // Evaluated while the callback runs, since the parent is already gone by the time the test
        // can look.
        attached = sender == popup.get() && popup->getParent() != nullptr;
    };
    driver().step(kOpenFrames);
    EXPECT_EQ(playCount(ModalLayer::kOpenSound), 1);
    tapButton(popup->getButton(0));
    EXPECT_EQ(playCount(ModalLayer::kCloseSound), 1);
    driver().step(2);
    tapButton(popup->getButton(0));  // within the 0.5 s: dead already
    EXPECT_EQ(runs, 1);
    driver().step(kCloseFrames);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(attached);
    EXPECT_EQ(popup->getParent(), nullptr);
}

TEST_F(PopUpLayerTest, WithoutACloseCallbackThePopupSimplyLeaves) {
    // closeCallback is left unset here, so closing must cope with an empty one.
    engine::RefPtr<PopUpLayer> popup = open(6);
    driver().step(kOpenFrames);
    popup->closePopUp();
    driver().step(kCloseFrames);
    EXPECT_EQ(popup->getParent(), nullptr);
}

TEST_F(PopUpLayerTest, ACloseBegunBeforeTheOpenPoseIsNotUndoneByIt) {
    engine::RefPtr<PopUpLayer> popup = open(0);
    driver().step(2);
    AnimeSprite* window = popup->getFrame()->getAnimeSprite(PopUpLayer::kWindowRow);
    // Pausing the window two steps after opening holds back its open pose, so that the close
    // begins first.
    window->setPause(true);
    popup->closePopUp();
    driver().step(60);
    // Only now can the window go on towards its open pose, long after closePopUp() was called. The
    // popup must still finish closing and leave its parent.
    window->setPause(false);
    driver().step(kOpenFrames + kCloseFrames);
    EXPECT_EQ(popup->getParent(), nullptr) << "the window must not stay held open with dead buttons";
}

TEST_F(PopUpLayerTest, ShortListsOfContentsReadAsEmptyAndDoNotCrash) {
    engine::RefPtr<PopUpLayer> popup = engine::createAutoreleased<PopUpLayer>();
    // Type 3 asks for the most buttons and icons, yet gets one text, one number and nothing else.
    // A missing text reads as "", and a missing number as 0.
    popup->setData(3, {"題名"}, {}, {7}, {}, {}, {});
    current()->addChildUi(popup.get());
    driver().step(kOpenFrames);
    EXPECT_EQ(textOf(popup->getFrame(), PartText, 1), "");
    EXPECT_EQ(textOf(popup->getFrame(), PartBMFont, 0), "7");
    EXPECT_EQ(textOf(popup->getFrame(), PartBMFont, 1), "0");
    clearSounds();
    // The third button exists although no label, cell or callback was given for it. Its missing
    // cell counts as 0, so the sound is 56 + 0 = 56.
    tapButton(popup->getButton(2));
    EXPECT_EQ(effectsPlayed(), std::vector<int>{56});
}

}  // namespace
}  // namespace uitest

/*
 * Checks the screen checker by building small scenes and comparing the findings it returns with an
 * expected list. Helper functions place buttons, texts, panels and scrolling lists at known
 * coordinates, and each row of one table pairs such a scene with the rule and path of its
 * findings. A single parameterised test runs the rows: it builds the nodes, runs the scene for a
 * frame through the driver and passes it to the checker. Many rows come in pairs that differ in
 * one detail, so that a rule is tested both where it applies and where it must stay silent. A
 * separate test pins down the wording of a finding.
 */
#include "engine/testing/ScreenCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Driver.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "support/DriverFailures.h"

using namespace engine;
using engine::testing::Driver;
using engine::testing::ScreenCheck;

namespace {

// Small scenes on a 750 x 1334 view, each node placed by its lower left corner.
ui::Button* button(Node* parent, const std::string& name, const Rect& box) {
    ui::Button* b = ui::Button::create();
    b->setName(name);
    // Keeps the size given below instead of one taken from the button's content, so the
    // coordinates in the table hold exactly.
    b->ignoreContentAdaptWithSize(false);
    b->setAnchorPoint(Vec2::ZERO);
    b->setContentSize(box.size);
    b->setPosition(box.origin);
    parent->addChild(b);
    return b;
}

// A text whose centre is `centre`.
ui::Text* text(Node* parent, const std::string& name, const std::string& words, const Vec2& centre) {
    ui::Text* t = ui::Text::create(words, "", 24.0f);
    t->setName(name);
    t->setAnchorPoint(Vec2(0.5f, 0.5f));
    t->setPosition(centre);
    parent->addChild(t);
    return t;
}

// A panel neither clips nor takes touches unless a scene asks for it. Clipping decides what part
// of its children can be seen, while touch decides whether it counts as covering the nodes
// beneath.
ui::Layout* panel(Node* parent, const std::string& name, const Rect& box, bool clipping = false) {
    ui::Layout* p = ui::Layout::create();
    p->setName(name);
    p->setAnchorPoint(Vec2::ZERO);
    p->setContentSize(box.size);
    p->setPosition(box.origin);
    p->setClippingEnabled(clipping);
    parent->addChild(p);
    return p;
}

// A button 200 x 80 with its label.
ui::Button* labelled(Node* parent, const std::string& name, const Vec2& corner,
                     const std::string& words = "OK") {
    // The label is a sibling of the button, not its child, so the checker has to match the two by
    // where they stand. Its centre is that of the 200 x 80 box, 100 across and 40 up from the
    // corner.
    ui::Button* b = button(parent, name, Rect(corner.x, corner.y, 200, 80));
    text(parent, name + "_label", words, Vec2(corner.x + 100, corner.y + 40));
    return b;
}

// A vertical list 400 x 300 at (100, 500) whose content is `content` high (the top in view).
ui::ScrollView* list(Node* parent, float content) {
    ui::ScrollView* view = ui::ScrollView::create();
    view->setName("List");
    view->setAnchorPoint(Vec2::ZERO);
    view->setPosition(Vec2(100, 500));
    view->setContentSize(Size(400, 300));
    view->setDirection(ui::ScrollView::Direction::VERTICAL);
    // Rows are placed in content coordinates with y = 0 at the bottom. With a content height of
    // 900 the 300 high view starts on 600 to 900, and lower rows appear only after scrolling.
    view->setInnerContainerSize(Size(400, content));
    parent->addChild(view);
    return view;
}

// One scene and the findings it must give. An empty list is a check too: it says that nothing at
// all may be reported.
struct Case {
    const char* what;
    std::function<void(Node* root)> build;
    // "rule path" of each finding, in order.
    std::vector<std::string> expected;
};

// GoogleTest finds this function by argument lookup and uses it to name the parameter in failures,
// where it would otherwise print raw bytes.
void PrintTo(const Case& scene, std::ostream* out) {
    *out << scene.what;
}

class ScreenCheckTest : public ::testing::TestWithParam<Case> {};

TEST_P(ScreenCheckTest, FindsWhatAPlayerWouldSee) {
    Driver driver;
    Scene* scene = Scene::create();
    Node* root = Node::create();
    // The scene itself is left out of the paths, so this name becomes the first part of every path
    // expected in the table.
    root->setName("Screen");
    scene->addChild(root);
    GetParam().build(root);
    driver.runScene(scene);
    driver.step();
    std::vector<std::string> got;
    std::string all;
    for (const ScreenCheck::Finding& finding : ScreenCheck::run(driver.getScene())) {
        got.push_back(finding.rule + " " + finding.path);
        // The full texts are gathered only for the failure message. The comparison uses the rule
        // and path, so a change of wording doesn't break the table.
        all += "\n  " + finding.text();
    }
    // Comparing whole vectors makes order, duplicates and extra findings count, not just the
    // presence of the expected ones.
    EXPECT_EQ(got, GetParam().expected) << GetParam().what << ":" << all;
}

// Coordinates are chosen against a view of 750 x 1334. A button at x = 590 ends at 790, 40 past
// the edge, and is reported. One at 551 ends at 751 and is tolerated, while one at 800 lies wholly
// outside and counts as parked there.
const Case kCases[] = {
    {"a labelled button and a headline, apart, all in view",
     [](Node* root) {
         labelled(root, "Go", Vec2(100, 100));
         text(root, "Title", "Welcome", Vec2(375, 1200));
     },
     {}},
    {"a button reaching 40 points past the right edge",
     [](Node* root) { labelled(root, "Go", Vec2(590, 100), "Go"); },
     {"reach Screen/Go"}},
    {"a button a point past the edge, within the tolerance",
     [](Node* root) { labelled(root, "Go", Vec2(551, 100)); },
     {}},
    {"a button and its label parked wholly off the screen",
     [](Node* root) { labelled(root, "Go", Vec2(800, 100)); },
     {}},
    {"a text wider than its button",
     [](Node* root) {
         // The text is centred on the button at (330, 140), so it is its width alone that makes it
         // stick out on both sides of the 60 point box.
         button(root, "Go", Rect(300, 100, 60, 80));
         text(root, "Caption", "A caption far wider than the button", Vec2(330, 140));
     },
     {"label Screen/Caption"}},
    {"a text partly off the top of the screen",
     [](Node* root) { text(root, "Headline", "Headline", Vec2(375, 1330)); },
     {"clip Screen/Headline"}},
    {"two texts over one another",
     [](Node* root) {
         text(root, "Name", "Sword of the deep", Vec2(300, 600));
         text(root, "Price", "150 coins", Vec2(330, 605));
     },
     {"overlap Screen/Price"}},
    {"one figure drawn twice at one place",
     [](Node* root) {
         // Equal words at an equal place are still an overlap. The later text is the one named,
         // here the copy under another parent.
         text(root, "Stamina", "12/20", Vec2(300, 690));
         Node* again = Node::create();
         again->setName("Again");
         root->addChild(again);
         text(again, "Stamina", "12/20", Vec2(300, 690));
     },
     {"overlap Screen/Again/Stamina"}},
    // A figure drawn in two layers: NAME_a, its edge, a point or two down and right of NAME_b, its face.
    {"the two layers of one figure at one place",
     [](Node* root) {
         text(root, "Level_a", "3", Vec2(302, 688));
         text(root, "Level_b", "3", Vec2(300, 690));
     },
     {}},
    {"the two layers of one figure side by side",
     [](Node* root) {
         // The names and strings form a pair, but the centres are 100 points apart. That gives the
         // layers rule and not the overlap rule, as the texts don't touch.
         text(root, "Level_a", "3", Vec2(250, 690));
         text(root, "Level_b", "3", Vec2(350, 690));
     },
     {"layers Screen/Level_b"}},
    {"the two layers of one figure a little further apart than an edge's offset",
     [](Node* root) {
         // 8 points apart the two still lie over one another, yet the finding is layers: for a
         // pair with the same string, the distance is what is wrong.
         text(root, "Level_a", "17%", Vec2(308, 690));
         text(root, "Level_b", "17%", Vec2(300, 690));
     },
     {"layers Screen/Level_b"}},
    {"the two layers of one figure showing two strings at one place",
     [](Node* root) {
         // Close enough for a pair, but the strings differ, so the two are judged like unrelated
         // texts.
         text(root, "Level_a", "3", Vec2(302, 688));
         text(root, "Level_b", "4", Vec2(300, 690));
     },
     {"overlap Screen/Level_b"}},
    {"two unrelated texts with one string at one place",
     [](Node* root) {
         text(root, "Count", "x1", Vec2(300, 690));
         text(root, "Price", "x1", Vec2(300, 690));
     },
     {"overlap Screen/Price"}},
    {"a and b texts of two layouts with one string at one place",
     [](Node* root) {
         // The _a and _b names pair up only under the same parent. Here the second text has
         // another one, so the ordinary overlap rule applies.
         text(root, "Level_a", "3", Vec2(300, 690));
         Node* other = Node::create();
         other->setName("Other");
         root->addChild(other);
         text(other, "Level_b", "3", Vec2(300, 690));
     },
     {"overlap Screen/Other/Level_b"}},
    {"texts side by side and touching",
     [](Node* root) {
         const float left = text(root, "Left", "Left", Vec2(300, 600))->getContentSize().width;
         ui::Text* right = text(root, "Right", "Right", Vec2(0, 600));
         // Placed only now because the width is known once the text exists. The centres are half
         // of both widths apart, so the right text begins exactly where the left one ends, and
         // touching edges must not count as overlap.
         right->setPositionX(300 + (left + right->getContentSize().width) / 2);
     },
     {}},
    {"a button whose caption was left blank",
     [](Node* root) {
         // The blank text sits at (140, 140), the centre of the button's box (100, 100)-(180,
         // 180). The finding names the button, as that is what the player sees without words.
         button(root, "Close", Rect(100, 100, 80, 80));
         text(root, "Caption", "", Vec2(140, 140));
     },
     {"words Screen/Close"}},
    {"a blank caption on a button that takes no tap",
     [](Node* root) {
         button(root, "Frame", Rect(100, 100, 80, 80))->setTouchEnabled(false);
         text(root, "Caption", "", Vec2(140, 140));
     },
     {}},
    {"a blank caption on a button with a title of its own",
     [](Node* root) {
         button(root, "Close", Rect(100, 100, 80, 80))->setTitleText("X");
         text(root, "Caption", "", Vec2(140, 140));
     },
     {}},
    {"a blank text of another layout over a picture button",
     [](Node* root) {
         button(root, "Home", Rect(100, 100, 80, 80));
         Node* other = Node::create();
         other->setName("Other");
         root->addChild(other);
         // Same place as a blank caption, but under another parent, so it isn't taken for this
         // button's caption.
         text(other, "Caption", "", Vec2(140, 140));
     },
     {}},
    {"a picture button: no caption slot on it",
     [](Node* root) { button(root, "Home", Rect(100, 100, 80, 80)); },
     {}},
    {"a control cut by its clipping panel",
     [](Node* root) {
         ui::Layout* clip = panel(root, "Window", Rect(100, 100, 400, 300), true);
         // Child coordinates are relative to the panel at x = 100: the button spans 350 to 550,
         // while the panel cuts at 500. In the next scene it starts at 550 and is wholly hidden,
         // which is no finding.
         labelled(clip, "Go", Vec2(250, 100));
     },
     {"reach Screen/Window/Go"}},
    {"a control wholly outside its clipping panel (a page turned away)",
     [](Node* root) {
         ui::Layout* clip = panel(root, "Window", Rect(100, 100, 400, 300), true);
         labelled(clip, "Go", Vec2(450, 100));
     },
     {}},
    {"a list row below the view that scrolling brings up",
     [](Node* root) {
         ui::ScrollView* view = list(root, 900);
         // The row spans 20 to 100 in the content, below the part first shown, and must not be
         // reported because scrolling can bring it into view.
         labelled(view, "Row", Vec2(100, 20));
         labelled(view, "Top", Vec2(100, 800));
     },
     {}},
    {"a list row beyond the end of the list, which no scrolling reaches",
     [](Node* root) {
         ui::ScrollView* view = list(root, 300);
         // The content is as high as the view, so there is nothing to scroll. The button ends at
         // 280 + 80 = 360, past 300, and its label is centred at 320, so both are reported.
         labelled(view, "Row", Vec2(100, 280));
     },
     {"reach Screen/List/Row", "clip Screen/List/Row_label"}},
    {"a hidden button, and one at opacity 0",
     [](Node* root) {
         // Both buttons end at x = 800, past the view, and would be reported if they could be
         // seen.
         button(root, "Hidden", Rect(600, 100, 200, 80))->setVisible(false);
         button(root, "Clear", Rect(600, 300, 200, 80))->setOpacity(0);
     },
     {}},
    {"texts and buttons under a popup's full-screen panel; the popup's own are checked",
     [](Node* root) {
         button(root, "Behind", Rect(100, 100, 80, 80));
         text(root, "Under", "Under", Vec2(375, 600));
         ui::Layout* cover = panel(root, "Popup", Rect(0, 0, 750, 1334));
         // Taking touches is what makes the full-screen panel a cover. The two texts at (375, 600)
         // then don't overlap, and the blank caption is matched with the popup's button instead of
         // the one behind.
         cover->setTouchEnabled(true);
         text(cover, "Over", "Over", Vec2(375, 600));
         button(cover, "Close", Rect(100, 100, 80, 80));
         text(cover, "Caption", "", Vec2(140, 140));
     },
     {"words Screen/Popup/Close"}},
    {"a popup's background short of the view's lower edge: what lies under it is not its texts' button",
     [](Node* root) {
         button(root, "Behind", Rect(340, 500, 70, 80));
         text(root, "Under", "Under", Vec2(375, 700));
         // The popup's own nodes stand on its panel, 108 up.
         ui::Layout* cover = panel(root, "Popup", Rect(0, 108, 750, 1226));
         cover->setTouchEnabled(true);
         button(cover, "Sell", Rect(125, 392, 500, 96));
         // In the scene this label is centred at (375, 432 + 108 = 540), above both the popup's
         // button and the narrower one behind it. Matching it with the one behind would wrongly
         // report a text wider than its button.
         text(cover, "Sell_label", "Sell them all", Vec2(375, 432));
         text(cover, "Over", "Over", Vec2(375, 592));
     },
     {}},
    {"below the edge of a popup's background, the screen under it is still checked",
     [](Node* root) {
         // Spans 10 to 90 in height, wholly below the popup's edge at 108, so the cover doesn't
         // hide its overhang on the right.
         labelled(root, "Go", Vec2(590, 10));
         ui::Layout* cover = panel(root, "Popup", Rect(0, 108, 750, 1226));
         cover->setTouchEnabled(true);
     },
     {"reach Screen/Go"}},
    {"a list takes touches but hides nothing drawn before it",
     [](Node* root) {
         text(root, "Name", "Sword of the deep", Vec2(300, 600));
         text(root, "Price", "150 coins", Vec2(330, 605));
         // The list is added last and its box (100, 500)-(500, 800) contains both text centres,
         // yet their overlap must still be found.
         list(root, 300);
     },
     {"overlap Screen/Price"}},
    {"a popup drawn above by its global z covers what comes after it in the tree",
     [](Node* root) {
         ui::Layout* cover = panel(root, "Guide", Rect(0, 0, 750, 1334));
         cover->setTouchEnabled(true);
         // The panel comes first in the tree, so without this order the button added next would be
         // drawn above it and reported.
         cover->setGlobalZOrder(100.0f);
         labelled(root, "Go", Vec2(590, 100));
     },
     {}},
};

// Makes one test out of each row, so a new scene needs only a new entry in kCases.
INSTANTIATE_TEST_SUITE_P(Scenes, ScreenCheckTest, ::testing::ValuesIn(kCases));

TEST(ScreenCheckFindings, NameTheNodeRectanglesAndWhatIsWrong) {
    Driver driver;
    Scene* scene = Scene::create();
    // Added straight to the scene, which is why the path in the message is just "Go". The
    // rectangle is given by its lower left and upper right corners: 590 + 200 = 790 and 100 + 80 =
    // 180.
    labelled(scene, "Go", Vec2(590, 100), "Go");
    driver.runScene(scene);
    driver.step();
    const std::vector<ScreenCheck::Finding> findings = ScreenCheck::run(driver.getScene());
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].text(),
              "reach Go: the control (590, 100)-(790, 180) reaches out of the view "
              "(0, 0)-(750, 1334)");
}

}  // namespace

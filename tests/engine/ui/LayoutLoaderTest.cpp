/*
 * Loads JSON layouts, from fixture files by path or from strings built in place, and checks the
 * node tree that results. A good layout gives a fresh tree with the file's values and no "layout:
 * " log line; a bad one gives a childless node and exactly one such line, never null. Log checks
 * read the driver's log, so tests that count lines over several loads clear it first. The last
 * test puts a loaded tree into the scene and taps it, to show that its touch settings take effect.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/base/TextMetrics.h"
#include "engine/system/FileUtils.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/LayoutParser.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"

namespace {

using engine::Node;
using engine::Size;
using engine::Vec2;
using engine::ui::LayoutLoader;
namespace ui = engine::ui;

class LayoutLoaderTest : public ::testing::Test {
protected:
    // The package root is set on the shared FileUtils instance, so it outlives this fixture unless
    // the destructor resets it. The scene member is built before this body runs, and is destroyed
    // after the destructor's body has reset the root.
    LayoutLoaderTest() { engine::FileUtils::getInstance()->setPackageRoot(TARVESSA_FIXTURES_DIR "/ui"); }
    ~LayoutLoaderTest() override { engine::FileUtils::getInstance()->resetForTesting(); }

    // A missing child and a child of another type both end as null, since dynamic_cast passes null
    // through. The failure is only recorded, because gtest's ASSERT macros need a function
    // returning void; a test that must stop at once adds its own ASSERT, as is done for Panel_01.
    template <typename T>
    static T* child(Node* parent, const std::string& name) {
        T* found = dynamic_cast<T*>(parent->getChildByName(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Adds the node before its children, so the list holds the root and every descendant.
    static void collect(Node* node, std::vector<Node*>& out) {
        out.push_back(node);
        for (Node* c : node->getChildren()) collect(c, out);
    }

    std::vector<std::string> layoutLogLines() const {
        std::vector<std::string> lines;
        for (const std::string& line : scene.driver.getLogLines()) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test. Other log lines are left out.
            if (line.rfind("layout: ", 0) == 0) lines.push_back(line);
        }
        return lines;
    }

    tarvessa_test::UiTestScene scene;
};

TEST_F(LayoutLoaderTest, EveryTypeIsBuiltWithTheMembersTheFileGives) {
    Node* root = LayoutLoader::load("csb/every_type.csb");
    EXPECT_EQ(root->getName(), "Layer");
    EXPECT_EQ(root->getDescription(), "Node");
    EXPECT_EQ(root->getContentSize(), Size(750, 1334));
    auto* panel = child<ui::Layout>(root, "Panel_01");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isTouchEnabled());
    EXPECT_EQ(panel->getAnchorPoint(), Vec2::ANCHOR_BOTTOM_LEFT);

    auto* button = child<ui::Button>(panel, "Button_01");
    EXPECT_EQ(button->getTag(), 7);
    EXPECT_EQ(button->getPosition(), Vec2(375, 200));
    EXPECT_EQ(button->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    EXPECT_TRUE(button->isTouchEnabled());
    EXPECT_EQ(button->getContentSize(), Size(200, 80));  // its own size, not the picture's 96 x 48
    EXPECT_EQ(button->getNormalPicture().getName(), "pictures/button_96x48.png");
    EXPECT_FALSE(button->getNormalPicture().isMissing());
    EXPECT_EQ(engine::testing::Driver::textOf(button), "OK");

    auto* text = child<ui::Text>(panel, "SysFont_01");
    EXPECT_EQ(text->getString(), "ひよこ");
    EXPECT_EQ(text->getFontName(), "arial");
    EXPECT_EQ(text->getFontSize(), 26.0f);
    EXPECT_EQ(text->getTextColor(), engine::Color4B(110, 58, 37, 255));
    EXPECT_EQ(text->getOutlineColor(), engine::Color4B(255, 255, 255, 128));
    EXPECT_EQ(text->getOutlineSize(), 2);
    EXPECT_EQ(text->getLocalZOrder(), 3);
    // Three one-em kana on one line of the text face, and the outline on every side.
    EXPECT_EQ(text->getContentSize(), Size(26 * 3 + 4, engine::TextMetrics::lineHeight(26) + 4));
    EXPECT_FALSE(text->isTouchEnabled());

    auto* label = child<ui::TextBMFont>(panel, "BMFont_01_a");
    EXPECT_EQ(label->getString(), "1,234");
    EXPECT_EQ(label->getFntFile(), "font/number.fnt");
    EXPECT_EQ(label->getColor(), engine::Color3B(255, 200, 0));
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0, 0.5f));

    auto* sized = child<ui::ImageView>(panel, "Image_01");
    EXPECT_FALSE(sized->isVisible());
    EXPECT_EQ(sized->getContentSize(), Size(96, 96));
    auto* natural = child<ui::ImageView>(panel, "Image_02");
    EXPECT_EQ(natural->getContentSize(), Size(40, 20));  // the picture's size

    auto* bar = child<ui::LoadingBar>(panel, "LoadingBar_01");
    EXPECT_EQ(bar->getPercent(), 62.5f);
    EXPECT_EQ(bar->getDirection(), ui::LoadingBar::Direction::RIGHT);

    auto* slider = child<ui::Slider>(panel, "Slider_01");
    EXPECT_EQ(slider->getMaxPercent(), 10);
    // The value is counted against the slider's own maximum of 10, not in hundredths.
    EXPECT_EQ(slider->getPercent(), 3);
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_EQ(slider->getContentSize(), Size(500, 40));

    auto* view = child<ui::ScrollView>(panel, "ScrollView_01");
    EXPECT_EQ(view->getContentSize(), Size(612, 425));
    EXPECT_EQ(view->getInnerContainerSize(), Size(612, 1200));
    // The position is that of the container's bottom edge: -775 plus its height of 1200 reaches
    // 425, the top of the view.
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 425 - 1200));  // showing its top
    EXPECT_TRUE(view->isBounceEnabled());
    EXPECT_FALSE(view->isScrollBarEnabled());
    // Children given to a scroll view in the file land in its inner container, so the lookup has
    // to go through that.
    EXPECT_NE(view->getInnerContainer()->getChildByName("Widget_01"), nullptr);
    EXPECT_EQ(layoutLogLines(), std::vector<std::string>{});
}

TEST_F(LayoutLoaderTest, EachLoadGivesANewTreeThatSharesNothingWithTheOthers) {
    Node* first = LayoutLoader::load("csb/every_type.csb");
    Node* second = LayoutLoader::load("csb/every_type.csb");
    std::vector<Node*> a, b;
    collect(first, a);
    collect(second, b);
    EXPECT_EQ(a.size(), b.size());
    // Two failed loads would also give trees of equal size, one node each. This bound makes sure
    // that real trees are compared.
    EXPECT_GT(a.size(), 10u);
    // Both trees exist at the same time, so an address found in both would mean a node that is
    // truly shared.
    std::set<Node*> shared(a.begin(), a.end());
    for (Node* node : b) EXPECT_EQ(shared.count(node), 0u) << node->getName();

    auto* text = dynamic_cast<ui::Text*>(first->getChildByName("Panel_01")->getChildByName("SysFont_01"));
    // Changes and then detaches a node in the first tree. The second tree must keep both its node
    // and its text, which would fail if loads handed out parts of a cached tree.
    text->setString("changed");
    text->removeFromParent();
    auto* other = dynamic_cast<ui::Text*>(second->getChildByName("Panel_01")->getChildByName("SysFont_01"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->getString(), "ひよこ");
}

TEST_F(LayoutLoaderTest, LookupSearchesDirectChildrenOnlyByExactName) {
    Node* root = LayoutLoader::load("csb/nested_names.csb");
    Node* outer = root->getChildByName("Panel_01");
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(engine::testing::Driver::textOf(outer->getChildByName("SysFont_01")), "outer");
    EXPECT_EQ(outer->getChildByName("SysFont_09"), nullptr);  // only inside Panel_02
    // SysFont_01 exists inside Panel_01, but a search from the root doesn't go down to it.
    EXPECT_EQ(root->getChildByName("SysFont_01"), nullptr);
    // Names that differ only in case belong to two separate children, so a lookup that ignored
    // case would give "outer" or this one by chance of order.
    EXPECT_EQ(engine::testing::Driver::textOf(outer->getChildByName("sysfont_01")), "other case");
    Node* inner = outer->getChildByName("Panel_02");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(engine::testing::Driver::textOf(inner->getChildByName("SysFont_01")), "inner");
    EXPECT_EQ(engine::testing::Driver::textOf(inner->getChildByName("SysFont_09")), "deep only");
}

TEST_F(LayoutLoaderTest, TheFirstOfTwoSameNamedChildrenInFileOrderIsFoundWhateverTheirZOrders) {
    Node* root = LayoutLoader::load("csb/file_order.csb");
    // Two orders are at work: lookup by name follows the file, while getChildren follows the
    // z-order. The twin with z-order -5 comes second in the file but first in getChildren, so a
    // lookup that took the first match from that list would return the wrong one.
    EXPECT_EQ(engine::testing::Driver::textOf(root->getChildByName("Twin")), "first in file");
    EXPECT_EQ(root->getChildren().front()->getName(), "Twin");  // z-order -5 draws first
    EXPECT_EQ(engine::testing::Driver::textOf(root->getChildren().front()), "second in file");
}

TEST_F(LayoutLoaderTest, AMissingOrMalformedFileGivesAnEmptyNodeAndOneLogLine) {
    // The depth counts the root: nested(1) is a bare node, and each pass of the loop wraps one
    // more parent around it.
    auto nested = [](int depth) {
        std::string node = R"({"type":"Node"})";
        for (int i = 1; i < depth; ++i) node = R"({"type":"Node","children":[)" + node + "]}";
        return R"({"version":1,"root":)" + node + "}";
    };
    // The count includes the root, so wide(4097) has 4096 children. They are all siblings, which
    // keeps the depth at 2 and leaves the node limit as the only one broken.
    auto wide = [](int nodes) {
        std::string children;
        for (int i = 1; i < nodes; ++i) children += std::string(i > 1 ? "," : "") + R"({"type":"Node"})";
        return R"({"version":1,"root":{"type":"Node","children":[)" + children + "]}}";
    };
    // The reason is a part of the expected log line, not the whole of it.
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    // Each text breaks one rule, and most reasons also name the place. The path is made from node
    // names below "root": in the bad child case the first child is valid and the second, named
    // Panel_01, has a number as its type, which gives "root/Panel_01". Values lie just outside
    // their range where there is one, such as 256 for a colour, 11 for a slider with a maximum of
    // 10, or 4294967296, which is 2 to the 32nd, for a tag. The 100000 open brackets must be
    // refused without exhausting the stack.
    const std::vector<Case> cases = {
        {"empty", "", "not JSON"},
        {"not JSON", "{\"version\":1,", "not JSON"},
        {"trailing garbage", R"({"version":1,"root":{"type":"Node"}} x)", "not JSON"},
        {"raw nesting", std::string(100000, '['), "not JSON"},
        {"invalid UTF-8", "{\"version\":1,\"root\":{\"type\":\"Node\",\"name\":\"\xff\"}}", "not JSON"},
        {"array", "[]", "one object"},
        {"no version", R"({"root":{"type":"Node"}})", "\"version\""},
        {"version 2", R"({"version":2,"root":{"type":"Node"}})", "\"version\""},
        {"no root", R"({"version":1})", "no \"root\""},
        {"unknown type", R"({"version":1,"root":{"type":"Sprite3D"}})", "root: unknown \"type\""},
        {"no type", R"({"version":1,"root":{"name":"x"}})", "root: \"type\""},
        {"name not a string", R"({"version":1,"root":{"type":"Node","name":3}})", "root: \"name\""},
        {"negative size", R"({"version":1,"root":{"type":"Panel","size":[-1,3]}})", "root: \"size\""},
        {"short position", R"({"version":1,"root":{"type":"Panel","position":[1]}})", "root: \"position\""},
        {"colour out of range", R"({"version":1,"root":{"type":"Text","textColor":[0,0,256,0]}})",
         "root: \"textColor\""},
        {"percent over 100", R"({"version":1,"root":{"type":"LoadingBar","percent":100.5}})",
         "root: \"percent\""},
        {"slider over its maximum", R"({"version":1,"root":{"type":"Slider","maxPercent":10,"percent":11}})",
         "root: \"percent\""},
        {"unknown direction", R"({"version":1,"root":{"type":"ScrollView","direction":"diagonal"}})",
         "root: \"direction\""},
        {"tag too big", R"({"version":1,"root":{"type":"Node","tag":4294967296}})", "root: \"tag\""},
        {"bad child",
         R"({"version":1,"root":{"type":"Node","children":[{"type":"Node"},{"name":"Panel_01","type":7}]}})",
         "root/Panel_01: \"type\""},
        {"children not an array", R"({"version":1,"root":{"type":"Node","children":{}}})",
         "root: \"children\""},
        {"too deep", nested(33), "deeper than 32"},
        {"too many nodes", wide(4097), "more than 4096 nodes"},
        {"too large",
         R"({"version":1,"root":{"type":"Node","name":")" + std::string(1024 * 1024, 'a') + "\"}}",
         "larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        // Without this the lines of earlier cases would add up and break the count of one below.
        scene.driver.clearLog();
        Node* node = LayoutLoader::loadFromString(c.text, "csb/case.csb");
        ASSERT_NE(node, nullptr) << c.what;
        EXPECT_EQ(node->getDescription(), "Node") << c.what;
        EXPECT_EQ(node->getChildrenCount(), 0u) << c.what;
        std::vector<std::string> lines = layoutLogLines();
        ASSERT_EQ(lines.size(), 1u) << c.what;
        // The second argument of loadFromString serves as the file name in the message.
        EXPECT_EQ(lines[0].rfind("layout: cannot load csb/case.csb: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << c.what << ": " << lines[0];
    }
    // The limits themselves are fine.
    scene.driver.clearLog();
    // At depth 32 the root still holds its one child, and with 4096 nodes it holds 4095. A
    // fallback node would have none, so these counts show that the trees were really built.
    EXPECT_EQ(LayoutLoader::loadFromString(nested(32), "deep")->getChildrenCount(), 1u);
    EXPECT_EQ(LayoutLoader::loadFromString(wide(4096), "wide")->getChildrenCount(), 4095u);
    EXPECT_EQ(layoutLogLines(), std::vector<std::string>{});

    scene.driver.clearLog();
    Node* missing = LayoutLoader::load("csb/not_there.csb");
    EXPECT_EQ(missing->getChildrenCount(), 0u);
    // Compares the whole log, not just the layout lines, so a missing file must not cause a second
    // message from elsewhere.
    EXPECT_EQ(scene.driver.getLogLines(),
              std::vector<std::string>{"layout: cannot load csb/not_there.csb: file not found"});
}

TEST_F(LayoutLoaderTest, ALoadedTouchEnabledPanelBlocksTouchesAndItsButtonTakesThem) {
    std::vector<std::string> below, own;
    auto* underneath = ui::Button::create();
    tarvessa_test::placed(underneath, scene.root(), {300, 150}, {150, 100});
    underneath->addTouchEventListener(tarvessa_test::recordTouches(below));
    Node* layout = LayoutLoader::load("csb/every_type.csb");
    // The layout goes in above the plain button, so a touch must get past the panel before it
    // could reach that button.
    scene.root()->addChild(layout, 1);
    auto* button = dynamic_cast<ui::Button*>(layout->getChildByName("Panel_01")->getChildByName("Button_01"));
    ASSERT_NE(button, nullptr);
    button->addTouchEventListener(tarvessa_test::recordTouches(own));
    // The loaded button spans 275 to 475 across and 160 to 240 up, so y = 155 misses it by 5 and
    // lands on the bare panel.
    scene.driver.tap({320, 155});  // under the panel, below the 200 x 80 button centred on (375, 200)
    scene.driver.tap({375, 200});
    // Neither tap got through to the button beneath. The single pair of events in the other list
    // comes from the second tap alone.
    EXPECT_EQ(below, std::vector<std::string>{});
    EXPECT_EQ(own, (std::vector<std::string>{"began", "ended"}));
}

}  // namespace

/*
 * Checks the scene tree's nodes through their public interface: child order and lookup,
 * transforms, cascading opacity and colour, visibility, and the order in which a tree enters,
 * exits, is cleaned up and is destroyed. The life-cycle tests hang nodes on a scene that the
 * driver has set running, clear the shared journal once set-up is done, then compare the whole
 * journal with an exact sequence, so a missing, doubled or misplaced call fails. Stepping the
 * driver also empties the autorelease pool, which decides when a node no longer in the tree is
 * destroyed.
 */
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/director/Director.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Driver.h"

using namespace engine;

namespace {

std::vector<std::string> childNames(const Node* node) {
    std::vector<std::string> names;
    for (const Node* child : node->getChildren()) names.push_back(child->getName());
    return names;
}

// The test gets no reference of its own: the node must join a parent or be retained before the
// next driver step.
Node* named(const std::string& name) {
    Node* node = Node::create();
    node->setName(name);
    return node;
}

// Records its life-cycle calls into a shared journal.
class JournalNode : public Node {
public:
    // The journal is handed over after construction, so no line can be written while the node is
    // being built.
    static JournalNode* create(const std::string& name, std::vector<std::string>* journal) {
        auto* node = createAutoreleased<JournalNode>();
        node->setName(name);
        node->journal_ = journal;
        return node;
    }
    // Each override writes its line before calling Node, so whatever the base call sets off is
    // journalled after it.
    void onEnter() override {
        journal_->push_back("enter " + getName());
        Node::onEnter();
    }
    void onExit() override {
        journal_->push_back("exit " + getName());
        Node::onExit();
    }
    void cleanup() override {
        journal_->push_back("cleanup " + getName());
        Node::cleanup();
    }
    // The name is still readable here because the Node part is destroyed after this body has run.
    // For the same reason a parent's line comes before those of the children it lets go. The
    // pointer is null in a node made without create().
    ~JournalNode() override {
        if (journal_) journal_->push_back("destroyed " + getName());
    }

private:
    // Not owned; the vector has to outlive the node, whose destructor writes to it.
    std::vector<std::string>* journal_ = nullptr;
};

// Takes another node off its parent as it exits.
struct Remover : Node {
    // Plain pointer without a reference, to be set before this node exits.
    Node* victim = nullptr;
    // Finishes its own exit first, then changes the sibling list while the parent's exit is still
    // under way.
    void onExit() override {
        Node::onExit();
        victim->removeFromParent();
    }
};

// GoogleTest builds a new fixture for each test, so every test starts with an empty journal and
// its own driver.
class NodeTest : public ::testing::Test {
protected:
    // A running scene to hang nodes on.
    Scene* startScene() {
        // Nodes enter on addChild only if the parent is already running, so the life-cycle tests
        // need this before they build their trees.
        Scene* scene = Scene::create();
        driver.runScene(scene);
        driver.step();
        return scene;
    }

    // Declared before the driver: nodes still alive at the driver's reset write into it.
    std::vector<std::string> journal;
    // Members are destroyed in reverse order of declaration, so this goes first, while the journal
    // still exists.
    engine::testing::Driver driver;
};

}  // namespace

TEST_F(NodeTest, ChildrenSortByLocalZThenArrivalAndReorderGoesLast) {
    Node* parent = Node::create();
    parent->addChild(named("a"), 0);
    parent->addChild(named("b"), -1);
    parent->addChild(named("c"), 0);
    parent->addChild(named("d"), 2);
    parent->addChild(named("e"), -1);
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"b", "e", "a", "c", "d"}));

    // A child moved to an existing z-order becomes the last of it.
    parent->getChildByName("a")->setLocalZOrder(2);
    // "a" lands behind "d" although it was added earlier: a change of z-order counts as a new
    // arrival.
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"b", "e", "c", "d", "a"}));
    // Setting the same z-order keeps the place.
    parent->getChildByName("b")->setLocalZOrder(-1);
    // Had the unchanged value counted as a new arrival, "b" would now stand behind "e".
    EXPECT_EQ(childNames(parent), (std::vector<std::string>{"b", "e", "c", "d", "a"}));
}

TEST_F(NodeTest, ChildLookupIsDirectExactAndFirstInArrivalOrder) {
    Node* parent = Node::create();
    Node* inner = named("Panel");
    parent->addChild(inner, 0);
    inner->addChild(named("Button_01"));  // grandchild: not found from parent
    Node* late = named("Button_01");
    Node* early = named("Button_01");
    // Same name and same tag, but z-orders 5 and -5, so drawing order is the opposite of arrival
    // order and a lookup shows which of the two it follows.
    parent->addChild(late, 5, 7);
    parent->addChild(early, -5, 7);

    EXPECT_EQ(parent->getChildren().front(), early);       // drawn first ...
    EXPECT_EQ(parent->getChildByName("Button_01"), late);  // ... but added later, so not the one found
    EXPECT_EQ(parent->getChildByName("button_01"), nullptr);
    EXPECT_EQ(parent->getChildByName("Button_0"), nullptr);
    EXPECT_EQ(parent->getChildByTag(7), late);
    EXPECT_EQ(inner->getChildByName("Button_01")->getParent(), inner);

    // Takes off just one of the two matches, the first to arrive. With the panel gone as well, one
    // of three children is left.
    parent->removeChildByTag(7);
    EXPECT_EQ(parent->getChildByTag(7), early);
    parent->removeChildByName("Panel");
    EXPECT_EQ(parent->getChildrenCount(), 1u);
}

TEST_F(NodeTest, TransformsPlaceAnchorScaleAndRotateAsExpected) {
    struct Case {
        const char* what;
        Vec2 position;
        Vec2 anchor;
        bool ignoreAnchor;
        float scale;
        float rotation;
        Vec2 local;
        Vec2 world;
    };
    // Every node is 40 by 40, so a centred anchor lies at (20, 20). At scale 1 the corner lands at
    // 100 - 20 = 80 and 50 - 20 = 30; at scale 2 its distance from the anchor doubles, giving 100
    // - 40 = 60 and 50 - 40 = 10. The last case fixes the direction of rotation: with y pointing
    // up, a positive quarter turn takes (10, 0) to (0, -10).
    const Case cases[] = {
        {"anchor at origin", {100, 50}, {0, 0}, false, 1, 0, {10, 20}, {110, 70}},
        {"centred anchor", {100, 50}, {0.5f, 0.5f}, false, 1, 0, {0, 0}, {80, 30}},
        {"ignored anchor places the corner", {100, 50}, {0.5f, 0.5f}, true, 1, 0, {0, 0}, {100, 50}},
        {"scale about the anchor", {100, 50}, {0.5f, 0.5f}, false, 2, 0, {20, 20}, {100, 50}},
        {"scale about the anchor, corner", {100, 50}, {0.5f, 0.5f}, false, 2, 0, {0, 0}, {60, 10}},
        {"clockwise rotation", {0, 0}, {0, 0}, false, 1, 90, {10, 0}, {0, -10}},
    };
    // Left untransformed, so world space equals parent space and the expected values depend on the
    // node alone.
    Node* parent = Node::create();
    for (const Case& c : cases) {
        Node* node = Node::create();
        node->setContentSize(Size(40, 40));
        node->setAnchorPoint(c.anchor);
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        node->setScale(c.scale);
        node->setRotation(c.rotation);
        node->setPosition(c.position);
        parent->addChild(node);
        Vec2 world = node->convertToWorldSpace(c.local);
        EXPECT_NEAR(world.x, c.world.x, 1e-3) << c.what;
        EXPECT_NEAR(world.y, c.world.y, 1e-3) << c.what;
        // Converts the computed point rather than the expected one, so this checks that the two
        // conversions are inverses of each other.
        Vec2 back = node->convertToNodeSpace(world);
        EXPECT_NEAR(back.x, c.local.x, 1e-3) << c.what;
        EXPECT_NEAR(back.y, c.local.y, 1e-3) << c.what;
    }
}

TEST_F(NodeTest, WorldSpaceComposesTheParentChainAndBoundingBoxIsInParentSpace) {
    Node* outer = Node::create();
    outer->setPosition(100, 200);
    outer->setScale(2.0f);
    Node* inner = Node::create();
    inner->setContentSize(Size(30, 10));
    inner->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    inner->setPosition(10, 10);
    inner->setRotation(90);
    outer->addChild(inner);

    // Measured from the anchor, so zero is the anchor itself, and the inner size and rotation drop
    // out: 100 + 2 * 10 = 120 and 200 + 2 * 10 = 220.
    Vec2 centre = inner->convertToWorldSpaceAR(Vec2::ZERO);
    EXPECT_NEAR(centre.x, 120, 1e-3);
    EXPECT_NEAR(centre.y, 220, 1e-3);
    // The outer scale stays out of it: the origin is (10 - 5, 10 - 15), and the size is not
    // doubled.
    Rect box = inner->getBoundingBox();  // rotated a quarter turn: 10 wide, 30 high around (10, 10)
    EXPECT_NEAR(box.origin.x, 5, 1e-3);
    EXPECT_NEAR(box.origin.y, -5, 1e-3);
    EXPECT_NEAR(box.size.width, 10, 1e-3);
    EXPECT_NEAR(box.size.height, 30, 1e-3);
}

TEST_F(NodeTest, OpacityCascadesOnlyFromAParentThatCascades) {
    Node* popup = Node::create();
    Node* screen = Node::create();
    Node* label = Node::create();
    popup->addChild(screen);
    screen->addChild(label);
    screen->setOpacity(128);

    popup->setOpacity(0);  // a popup faded out that does not cascade still shows its screens
    EXPECT_EQ(popup->getDisplayedOpacity(), 0);
    EXPECT_EQ(screen->getDisplayedOpacity(), 128);
    EXPECT_EQ(label->getDisplayedOpacity(), 255);

    // Switching the cascade on takes effect at once, without another setOpacity: 128 * 0 / 255 =
    // 0.
    popup->setCascadeOpacityEnabled(true);
    EXPECT_EQ(screen->getDisplayedOpacity(), 0);
    EXPECT_EQ(label->getDisplayedOpacity(), 255);  // the screen itself does not cascade

    popup->setOpacity(255);
    // The label's own 255 is now scaled by the screen: 255 * 128 / 255 = 128.
    screen->setCascadeOpacityEnabled(true);
    EXPECT_EQ(screen->getDisplayedOpacity(), 128);
    EXPECT_EQ(label->getDisplayedOpacity(), 128);

    popup->setOpacity(128);  // 128 * 128 / 255 = 64
    EXPECT_EQ(screen->getDisplayedOpacity(), 64);
    // The label follows the screen's displayed 64, not its own setting of 128, so the factors
    // multiply down the chain.
    EXPECT_EQ(label->getDisplayedOpacity(), 64);

    // A child added later picks the cascade up; taken out, it shows its own opacity again.
    Node* late = Node::create();
    screen->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 64);
    late->removeFromParent();
    EXPECT_EQ(late->getDisplayedOpacity(), 255);

    // The screen falls back to its own 128, and the label keeps following it because the screen
    // still cascades.
    popup->setCascadeOpacityEnabled(false);
    EXPECT_EQ(screen->getDisplayedOpacity(), 128);
    EXPECT_EQ(label->getDisplayedOpacity(), 128);
}

TEST_F(NodeTest, ColourCascadesPerChannelLikeOpacity) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setColor(Color3B(255, 128, 0));
    child->setColor(Color3B(128, 255, 255));
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 255, 255));
    parent->setCascadeColorEnabled(true);
    // Per channel: 128 * 255 / 255 = 128, 255 * 128 / 255 = 128, 255 * 0 / 255 = 0. The child's
    // own colour is left alone.
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 128, 0));
    EXPECT_EQ(child->getColor(), Color3B(128, 255, 255));
}

TEST_F(NodeTest, EnterAndExitFollowTheRunningTree) {
    Scene* scene = startScene();
    JournalNode* parent = JournalNode::create("parent", &journal);
    JournalNode* child = JournalNode::create("child", &journal);
    parent->addChild(child);
    EXPECT_TRUE(journal.empty());  // not in a running scene yet
    scene->addChild(parent);
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(child->isRunning());
    EXPECT_EQ(journal, (std::vector<std::string>{"enter parent", "enter child"}));

    journal.clear();
    // Keeps the parent alive on the test's own account while it is out of the tree; released once
    // the scene holds it again.
    parent->retain();
    parent->removeFromParentAndCleanup(false);
    EXPECT_EQ(journal, (std::vector<std::string>{"exit parent", "exit child"}));
    EXPECT_FALSE(child->isRunning());

    journal.clear();
    scene->addChild(parent);
    parent->release();
    parent->removeFromParent();
    // Removal makes two passes: the whole tree exits before any of it is cleaned up.
    EXPECT_EQ(journal, (std::vector<std::string>{"enter parent", "enter child", "exit parent", "exit child",
                                                 "cleanup parent", "cleanup child"}));
    journal.clear();
    driver.step();  // the pool released the last references
    EXPECT_EQ(journal, (std::vector<std::string>{"destroyed parent", "destroyed child"}));
}

TEST_F(NodeTest, RemovalWithCleanupStopsActionsAndSchedulesButWithoutCleanupTheyResume) {
    Scene* scene = startScene();
    Node* kept = Node::create();
    Node* cleaned = Node::create();
    scene->addChild(kept);
    scene->addChild(cleaned);
    int keptTicks = 0;
    int cleanedTicks = 0;
    for (Node* node : {kept, cleaned}) {
        int* ticks = node == kept ? &keptTicks : &cleanedTicks;
        // The lambda copies the pointer, so each node goes on counting into its own counter after
        // the loop variable is gone.
        node->schedule([ticks](float) { ++*ticks; }, "tick");
        node->runAction(RepeatForever::create(MoveBy::create(1.0f, Vec2(60, 0))));
    }
    driver.step(2);
    kept->retain();
    cleaned->retain();
    kept->removeFromParentAndCleanup(false);
    cleaned->removeFromParentAndCleanup(true);
    EXPECT_EQ(cleaned->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(cleaned->isScheduled("tick"));
    cleaned->release();
    // A paused action still counts as running here.
    EXPECT_EQ(kept->getNumberOfRunningActions(), 1u);

    int keptBefore = keptTicks;
    float keptX = kept->getPositionX();
    driver.step(3);  // off the tree: paused, not stopped
    EXPECT_EQ(keptTicks, keptBefore);
    EXPECT_EQ(kept->getPositionX(), keptX);
    scene->addChild(kept);
    kept->release();
    driver.step(3);
    // One tick for each step since the return; the three steps spent off the tree are not made up
    // for.
    EXPECT_EQ(keptTicks, keptBefore + 3);
    EXPECT_GT(kept->getPositionX(), keptX);
}

TEST_F(NodeTest, RemoveAllChildrenExitsAndReleasesEveryChild) {
    Scene* scene = startScene();
    Node* holder = Node::create();
    scene->addChild(holder);
    holder->addChild(JournalNode::create("one", &journal));
    holder->addChild(JournalNode::create("two", &journal));
    // Empties the pool, leaving the holder with the last references. Otherwise the children would
    // outlive the removal and the "destroyed" lines would be missing.
    driver.step();
    journal.clear();
    holder->removeAllChildren();
    EXPECT_EQ(holder->getChildrenCount(), 0u);
    // Unlike the removal of a tree, each child exits and is cleaned up before the next one's turn,
    // and destruction waits until both are done.
    EXPECT_EQ(journal, (std::vector<std::string>{"exit one", "cleanup one", "exit two", "cleanup two",
                                                 "destroyed one", "destroyed two"}));
}

TEST_F(NodeTest, SceneHasTheCameraFirstSoTheMainLayerIsChildOne) {
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    // Stops the test on a mismatch, because the lines below index into the children.
    ASSERT_EQ(scene->getChildrenCount(), 2u);
    EXPECT_NE(dynamic_cast<Camera*>(scene->getChildren()[0]), nullptr);
    EXPECT_EQ(scene->getChildren()[1], layer);
    EXPECT_EQ(scene->getDefaultCamera(), scene->getChildren()[0]);
    EXPECT_EQ(layer->getContentSize(), Director::getInstance()->getWinSize());
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(layer->getScene(), scene);
}

TEST_F(NodeTest, ColourLayersCarryTheirColourAsNodeColourAndOpacity) {
    LayerColor* color = LayerColor::create(Color4B(10, 20, 30, 40), 100, 50);
    EXPECT_EQ(color->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(color->getOpacity(), 40);
    EXPECT_EQ(color->getContentSize(), Size(100, 50));
    LayerGradient* gradient = LayerGradient::create(Color4B(255, 0, 0, 200), Color4B(0, 0, 255, 100));
    EXPECT_EQ(gradient->getStartColor(), Color3B(255, 0, 0));
    EXPECT_EQ(gradient->getEndColor(), Color3B(0, 0, 255));
    EXPECT_EQ(gradient->getStartOpacity(), 200);
    EXPECT_EQ(gradient->getEndOpacity(), 100);
    // The gradient's two alphas stay apart from the node's opacity, whereas the plain colour
    // layer's alpha becomes it.
    EXPECT_EQ(gradient->getOpacity(), 255);
    EXPECT_EQ(gradient->getDescription(), "LayerGradient");
}

TEST_F(NodeTest, VisibilityInTreeAndVisitSkipHiddenBranches) {
    struct Counting : Node {
        int* draws = nullptr;
        void draw() override { ++*draws; }
    };
    int draws = 0;
    Scene* scene = startScene();
    auto* parent = createAutoreleased<Counting>();
    auto* child = createAutoreleased<Counting>();
    parent->draws = child->draws = &draws;
    parent->addChild(child);
    scene->addChild(parent);
    driver.step();
    // One step draws each of the two nodes once.
    EXPECT_EQ(draws, 2);
    parent->setVisible(false);
    // The child's own flag stays true; only the hidden ancestor makes the difference.
    EXPECT_FALSE(child->isVisibleInTree());
    EXPECT_TRUE(child->isVisible());
    draws = 0;
    driver.step();
    EXPECT_EQ(draws, 0);
}

TEST_F(NodeTest, ASiblingRemovedDuringTheTreesExitExitsOnce) {
    Scene* scene = startScene();
    Node* holder = Node::create();
    scene->addChild(holder);
    JournalNode* first = JournalNode::create("first", &journal);
    JournalNode* second = JournalNode::create("second", &journal);
    holder->addChild(first);
    holder->addChild(second);
    auto* remover = createAutoreleased<Remover>();
    remover->victim = second;
    holder->addChild(remover, -1);  // exits before its siblings
    journal.clear();
    holder->removeFromParent();
    // "second" exits and is cleaned up inside the remover's exit, hence ahead of "first", and the
    // walk must not reach it again.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"exit second", "cleanup second", "exit first", "cleanup first"}));
}

TEST_F(NodeTest, ANodeLetGoAtTheEndOfAWalkMayTakeAnotherTreeDownInItsDestructor) {
    Scene* scene = startScene();
    // A popup on the scene with children of its own, taken down by the node that opened it.
    JournalNode* popup = JournalNode::create("popup", &journal);
    popup->addChild(JournalNode::create("button", &journal));
    popup->addChild(JournalNode::create("text", &journal));
    scene->addChild(popup);
    struct Opener : Node {
        Node* popup = nullptr;
        // Runs a complete removal from within a destructor; the popup is still alive then because
        // the scene holds it.
        ~Opener() override { popup->removeFromParent(); }
    };
    auto* opener = createAutoreleased<Opener>();
    opener->setName("opener");
    opener->popup = popup;
    auto* remover = createAutoreleased<Remover>();
    remover->victim = opener;
    Node* holder = Node::create();
    scene->addChild(holder);
    holder->addChild(remover, -1);  // exits before its siblings
    holder->addChild(opener);
    holder->addChild(JournalNode::create("last", &journal));
    // Without this step the pool would still hold the opener, and its destructor would not run
    // during the removal below.
    driver.step();
    journal.clear();
    holder->removeFromParent();
    // The opener goes once the exit walk has passed every sibling; the popup's tree exits, cleans up
    // and goes inside that, before the clean-up walk.
    EXPECT_EQ(journal, (std::vector<std::string>{"exit last", "exit popup", "exit button", "exit text",
                                                 "cleanup popup", "cleanup button", "cleanup text",
                                                 "destroyed popup", "destroyed button", "destroyed text",
                                                 "cleanup last", "destroyed last"}));
    EXPECT_EQ(scene->getChildrenCount(), 1u);  // the camera
}

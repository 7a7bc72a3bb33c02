// The world scene base: its frame (world UI layer, common frame, refresh one second after the start), the
// footer's item button replaced by alert 11, the headline's button sets and return modes, and the diamond
// shop from the header with the header's guard.
#include "ui/WorldSceneLayer.h"

#include "shop/ShopDiamondLayer.h"
#include "ui/DialogLayer.h"
#include "ui/PopUpLayer.h"
#include "ui/support/UiTestSupport.h"

namespace uitest {
namespace {

constexpr int kReturnFrames = 32;  // the 0.5 s after the release, and a frame

// A layer the world map shows over itself: the tap-effect base only, no bar.
class OverLayer : public WorldSceneLayer {
public:
    // Calls the init of ScreenEffectLayer directly and so skips the one of WorldSceneLayer. That
    // leaves headerFooter null, and the bar() helper below must not be used on this layer.
    bool init() override { return ScreenEffectLayer::init(); }
};

class WorldSceneLayerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        launch();
    }
    std::vector<int> stackIds() const {
        std::vector<int> ids;
        for (engine::Scene* scene : SceneManager::getInstance()->sceneStack) ids.push_back(scene->getTag());
        return ids;
    }
    // Looks at the direct children of the scene layer, where the alerts are placed. A dialog
    // deeper in the tree would not be counted.
    static std::vector<DialogLayer*> alerts(MultiResolutionLayer* scene) {
        std::vector<DialogLayer*> found;
        for (engine::Node* child : scene->getChildren()) {
            if (auto* dialog = dynamic_cast<DialogLayer*>(child)) found.push_back(dialog);
        }
        return found;
    }
    // Collects the direct children of the UI layer that are a T or derived from it, in child
    // order.
    template <typename T>
    static std::vector<T*> onUi(MultiResolutionLayer* scene) {
        std::vector<T*> found;
        for (engine::Node* child : scene->getUiLayer()->getChildren()) {
            if (auto* layer = dynamic_cast<T*>(child)) found.push_back(layer);
        }
        return found;
    }
    static BaseUI* bar(WorldSceneLayer* scene) { return scene->headerFooter->getHeaderFooterUi(); }
    void tapHeadLine(WorldSceneLayer* scene, int i) { tapButton(scene->getHeadLine(), i); }
    void slideOffHeadLine(WorldSceneLayer* scene, int i) { slideOff(button(scene->getHeadLine(), i)); }
};

TEST_F(WorldSceneLayerTest, TheFrameHasItsLayersAndRefreshesOneSecondAfterTheSceneStarts) {
    WorldProbe* scene = showWorld();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getWorldUiLayer()->getParent(), scene->getUiLayer());
    EXPECT_EQ(scene->getWorldUiLayer()->getLocalZOrder(), WorldSceneLayer::kWorldUiZ);
    const std::vector<BaseUI*> screens = onUi<BaseUI>(scene);
    // The common frame is the one screen directly on the UI layer. The header and footer bar is a
    // screen as well, but it hangs on the world UI layer and is not found here.
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0]->getLocalZOrder(), WorldSceneLayer::kCommonFrameZ);
    EXPECT_EQ(screens[0]->getChildren().at(0)->getName(), "common_frame");
    EXPECT_EQ(scene->getHeadLine(), nullptr);
    EXPECT_EQ(scene->refreshes, 0);
    // The 56 steps end just before the second is up, and the 6 after them pass it.
    driver().step(56);
    EXPECT_EQ(scene->refreshes, 0);
    driver().step(6);
    EXPECT_EQ(scene->refreshes, 1);
    // Two more seconds without another refresh show that this is a single delayed call, unlike the
    // header's own repeating update.
    driver().step(120);
    EXPECT_EQ(scene->refreshes, 1) << "once";
}

TEST_F(WorldSceneLayerTest, TheFooterItemButtonShowsAlertElevenInsteadOfChangingTheScene) {
    WorldProbe* scene = showWorld();
    tapButton(bar(scene), WorldSceneLayer::kItemFooterButton);
    // Two steps are enough for a footer go-to to change the scene, so an unchanged id afterwards
    // means that none was started.
    driver().step(2);
    EXPECT_EQ(currentId(), 19);
    ASSERT_EQ(alerts(scene).size(), 1u);
    EXPECT_EQ(textOf(alerts(scene)[0]->getFrame(), PartText, 0),
              StringManager::getInstance()->getAlertTitle(11));
    // The dialog needs these frames to open before its button is tapped, and the 20 after the tap
    // let it close and leave the scene.
    driver().step(14);
    tapButton(alerts(scene)[0]->getButtons().at(0));
    driver().step(20);
    EXPECT_TRUE(alerts(scene).empty()) << "its button only closes it";
    EXPECT_EQ(currentId(), 19);
}

TEST_F(WorldSceneLayerTest, TheHeadlineBindsTheButtonsOfItsSetAndHidesTheOthers) {
    WorldProbe* scene = showWorld();
    // Set 0 binds both buttons, 2 only back, 3 only home, and 1 and 4 neither.
    const struct {
        int set;
        bool back;
        bool home;
    } cases[] = {{0, true, true}, {1, false, false}, {2, true, false}, {3, false, true}, {4, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        // In mode 2 a return takes the layer itself off its parent. A return left over from a
        // replaced headline would therefore show in the parent check after the loop.
        scene->createHeadLine("ショップ", "買い物", c.set, 2);
        BaseUI* headLine = scene->getHeadLine();
        EXPECT_EQ(headLine->getParent(), scene->getContentLayer());
        EXPECT_EQ(headLine->getLocalZOrder(), WorldSceneLayer::kHeadLineZ);
        EXPECT_EQ(cellOf(headLine, 2, "button_01"), c.back ? "button_00" : "button_02");
        EXPECT_EQ(cellOf(headLine, 3, "button_01"), c.home ? "button_00" : "button_03");
        clearSounds();
        tapHeadLine(scene, 0);
        tapHeadLine(scene, 1);
        // Animation 3 plays when a bound button is released, so a tap on an unbound one must not
        // start it.
        EXPECT_EQ(animeOf(headLine, 2) == 3, c.back);
        EXPECT_EQ(animeOf(headLine, 3) == 3, c.home);
        EXPECT_EQ(playCount(57), (c.back ? 1 : 0) + (c.home ? 1 : 0));
        // Let no return run: the next headline replaces this one and its pending return with it.
    }
    // The last case, set 4, binds no button and so has no return of its own pending. Whatever
    // fired in these frames would belong to the sets before it.
    driver().step(kReturnFrames);
    EXPECT_NE(scene->getParent(), nullptr) << "the replaced headlines' returns were dropped";
}

TEST_F(WorldSceneLayerTest, ASecondHeadlineReplacesTheFirstAndRowTextsComeFromTheTitleTable) {
    WorldProbe* scene = showWorld();
    scene->createHeadLine("一", "二", 0, 0);
    // The reference keeps the first headline alive after its replacement, so that its parent can
    // still be asked for.
    engine::RefPtr<BaseUI> first = scene->getHeadLine();
    // With numbers in place of the texts, both lines are looked up in the title table. The mixed
    // call further down gives the first text directly and looks up just the second.
    scene->createHeadLine(1, 2, 0);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(textOf(scene->getHeadLine(), PartText, 0), "メニュー");
    EXPECT_EQ(textOf(scene->getHeadLine(), PartText, 1), "いろいろな設定");
    scene->createHeadLine("おみせ", 0, 3, 0);
    EXPECT_EQ(textOf(scene->getHeadLine(), PartText, 0), "おみせ");
    EXPECT_EQ(textOf(scene->getHeadLine(), PartText, 1), "アイテムを買おう");
    EXPECT_EQ(scene->getHeadLineMode(), 0);
}

TEST_F(WorldSceneLayerTest, InModeZeroBackPopsTheSceneAndHomePopsToTheRootWithTheTextureLine) {
    putLayer<WorldProbe>(10);
    putLayer<WorldProbe>(16);
    showWorld(3, false, 19);
    // Mode 3 pushes, so each change adds a scene on top of the root 19.
    changeScene(10, 3);
    changeScene(16, 3);
    ASSERT_EQ(stackIds(), (std::vector<int>{19, 10, 16}));
    auto* items = currentAs<WorldProbe>();
    items->createHeadLine("アイテム", "もちもの", 0, 0);
    tapHeadLine(items, 0);
    // The return waits half a second, about 30 frames, after the release. Ten steps are well
    // inside that wait.
    driver().step(10);
    EXPECT_EQ(stackIds(), (std::vector<int>{19, 10, 16})) << "not before 0.5 s";
    driver().step(kReturnFrames);
    EXPECT_EQ(stackIds(), (std::vector<int>{19, 10}));

    auto* menu = currentAs<WorldProbe>();
    menu->createHeadLine("メニュー", "", 0, 0);
    // Sliding off ends in animation 2 instead of 3 and must not start the wait at all.
    slideOffHeadLine(menu, 0);
    EXPECT_EQ(animeOf(menu->getHeadLine(), 2), 2);
    driver().step(kReturnFrames);
    EXPECT_EQ(stackIds(), (std::vector<int>{19, 10})) << "a cancelled press does not return";

    tapHeadLine(menu, 1);
    driver().step(kReturnFrames);
    EXPECT_EQ(stackIds(), std::vector<int>{19});
    // With one scene above the root, back and home would leave the same stack. The texture line
    // tells them apart: it appears once, for home, although back has already run in this test.
    int lines = 0;
    for (const std::string& line : driver().getLogLines())
        lines += line.rfind("textureCache: ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(lines, 1);

    // Home on the root: nothing to pop, the line still comes.
    auto* root = currentAs<WorldProbe>();
    root->createHeadLine("ショップ", "", 3, 0);
    tapHeadLine(root, 1);
    driver().step(kReturnFrames);
    EXPECT_EQ(stackIds(), std::vector<int>{19});
    // The log is not cleared in between, so the line from the first home is counted again and the
    // total is 2.
    lines = 0;
    for (const std::string& line : driver().getLogLines())
        lines += line.rfind("textureCache: ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(lines, 2);
}

TEST_F(WorldSceneLayerTest, InModeOneTheCallbacksRunAndTheLayerLeavesAndInOtherModesItJustLeaves) {
    WorldProbe* scene = showWorld();
    // Mode 1 runs the callback of the tapped button, and must also cope with none being set. Mode
    // 5 stands for the other modes: its callbacks are set but must not run.
    const struct {
        int mode;
        int button;
        bool withCallbacks;
        Strings ran;
    } cases[] = {
        {1, 0, true, {"back"}},
        {1, 1, true, {"home"}},
        {1, 0, false, {}},
        {5, 1, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " button " + std::to_string(c.button));
        // Each case needs a fresh layer because the return removes it. The reference held here
        // keeps it valid for the parent check after the removal.
        engine::RefPtr<OverLayer> over = engine::createAutoreleased<OverLayer>();
        ASSERT_NE(over.get(), nullptr);
        EXPECT_EQ(over->headerFooter, nullptr);
        scene->addChildUi(over.get());
        Strings ran;
        if (c.withCallbacks) {
            over->headLineBackCallback = [&] { ran.push_back("back"); };
            over->headLineHomeCallback = [&] { ran.push_back("home"); };
        }
        over->createHeadLine("ステージ", "", 0, c.mode);
        driver().step();
        tapHeadLine(over.get(), c.button);
        driver().step(kReturnFrames);
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(over->getParent(), nullptr);
        // The return concerns the layer alone; the scene beneath it stays current.
        EXPECT_EQ(currentId(), 19);
    }
}

TEST_F(WorldSceneLayerTest, TheHeaderDiamondButtonOpensTheShopAndItsCloseFreesTheHeaderAndRefreshes) {
    setInfo({{"year", 1990}, {"month", 1}});  // an adult: no spending-limit notice over the shop
    WorldProbe* scene = showWorld();
    // Lets the scene's own refresh, due one second after the start, pass before the count is read.
    // Otherwise it could be mistaken for the refresh that closing the shop causes.
    driver().step(62);
    const int refreshes = scene->refreshes;
    tapButton(bar(scene), WorldHeaderFooter::kDiamondButton);
    ASSERT_EQ(onUi<ShopDiamondLayer>(scene).size(), 1u);
    EXPECT_TRUE(scene->getIsHeaderPopUpOpen());
    ShopDiamondLayer* shop = onUi<ShopDiamondLayer>(scene)[0];
    // The open shop covers the header: a tap on the stamina button reaches the shop, not the header.
    clearSounds();
    tapCoveredButton(bar(scene), WorldHeaderFooter::kStaminaButton);
    EXPECT_EQ(playCount(56), 0);
    EXPECT_TRUE(onUi<PopUpLayer>(scene).empty());

    driver().step(14);
    tapButton(shop->getCloseButton());
    // The guard is released by the tap itself, while the shop is still closing; the layer is gone
    // only after the steps below.
    EXPECT_FALSE(scene->getIsHeaderPopUpOpen());
    EXPECT_EQ(scene->refreshes, refreshes + 1);
    driver().step(20);
    EXPECT_TRUE(onUi<ShopDiamondLayer>(scene).empty());
    // The stamina popup opens only if the guard was really released, so this checks the effect and
    // not just the flag.
    tapButton(bar(scene), WorldHeaderFooter::kStaminaButton);
    EXPECT_EQ(onUi<PopUpLayer>(scene).size(), 1u) << "the header works again";
}

TEST_F(WorldSceneLayerTest, AShopOpenedFromElsewhereAlsoClearsTheHeadersGuard) {
    setInfo({{"year", 1990}, {"month", 1}});  // an adult: no spending-limit notice over the shop
    WorldProbe* scene = showWorld();
    // Opens the shop without a tap on the header, so closing it must also work when the header did
    // not start it.
    scene->showDiamondShop();
    ASSERT_NE(scene->getDiamondShop(), nullptr);
    driver().step(14);
    tapButton(dynamic_cast<ShopDiamondLayer*>(scene->getDiamondShop())->getCloseButton());
    EXPECT_FALSE(scene->getIsHeaderPopUpOpen());
    // The scene forgets the shop at the tap, without any further step.
    EXPECT_EQ(scene->getDiamondShop(), nullptr);
}

}  // namespace
}  // namespace uitest

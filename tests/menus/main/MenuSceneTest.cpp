// The main menu through the driver against the loopback server: the list of entries, the reloads applied
// once the frame has opened, each entry's action (scenes, platform screens, web pages through the web
// view's journal, back to the title), the contact address with every value percent-encoded, and the
// guards on presses.
#include <algorithm>

#include "Util/SimpleWebView.h"
#include "Util/WebViewLayer.h"
#include "engine/scene/MenuItem.h"
#include "menus/ConfigPopLayer.h"
#include "menus/MenuScene.h"
#include "menus/support/MenuTestSupport.h"
#include "startup/platform/ServerSession.h"

namespace menutest {
namespace {

// Icon rows: row n shows "icon_n.png", for every icon id the menu names.
VariantList wideIconTable() {
    VariantList table;
    // Rows are looked up by icon id, so the table has to reach past the largest id in use. The
    // highest one the tests expect is 167, and 170 rows give ids 0 to 169.
    for (int n = 0; n < 170; ++n)
        table.emplace_back(VariantMap{{"activate", "icon_" + std::to_string(n) + ".png"},
                                      {"deactivate", "icon_off_" + std::to_string(n) + ".png"}});
    return table;
}

// Fixture for the main menu. SetUp() swaps in the wide icon table and registers the scene; open()
// brings the menu up with its first reloads finished, and entry() and page() then find a cell or a
// web page inside it.
class MenuSceneTest : public MenuServerTest {
protected:
    void SetUp() override {
        MenuServerTest::SetUp();
        // The table goes in before init() runs, so that an init() reading the master data finds
        // the new rows.
        MasterDataManager::getInstance()->setMasterData(ItemManager::kIconTable, wideIconTable());
        ItemManager::getInstance()->init();
        putLayer<MenuScene>(MenuScene::kSceneId);
    }
    // The scene pointer is taken straight after the change, before settle() runs the frames in
    // which the frame opens and the reloads come in. It is null when the current layer is not a
    // MenuScene. A test that needs to see the state before those frames has to change the scene
    // itself.
    MenuScene* open() {
        changeScene(MenuScene::kSceneId, 0);
        MenuScene* scene = currentAs<MenuScene>();
        settle();
        return scene;
    }
    // The id list and the button list run in parallel, so the position of an id is also the
    // position of its button. An id the menu does not list gives nullptr, and a button list
    // shorter than the id list makes at() throw.
    BaseUI* entry(const MenuScene* scene, int id) {
        const std::vector<int>& ids = scene->getMenuIdList();
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == id) return scene->getMenuButtons().at(i);
        return nullptr;
    }
    // Goes from the scene to its web layer, then to the view, then to the inner view that records
    // the loads. The layer and the view can each be missing, and then the result is nullptr, so
    // callers check it before reading loads.
    static engine::ui::WebView* page(const MenuScene* scene) {
        WebViewLayer* layer = scene->getWebView();
        SimpleWebView* view = layer ? layer->getWebView() : nullptr;
        return view ? view->getInnerView() : nullptr;
    }
};

TEST_F(MenuSceneTest, ElevenEntriesInSixRowsOfTwoWithTheirTextsAndIconsAndTheLastRowHalfEmpty) {
    MenuScene* scene = open();
    ASSERT_NE(scene, nullptr);
    // Eleven entries at two to a row need six rows: five full ones hold ten entries and the sixth
    // holds the last.
    EXPECT_EQ(scene->getRowCount(), 6);
    EXPECT_EQ(scene->getMenuIdList(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    const Strings texts = {"おしらせ",   "アイテム",       "いきものずかん", "設定",
                           "実績",       "ユーザー情報",   "ニコニコ動画",   "ヘルプ",
                           "クレジット", "タイトル画面へ", "お問い合わせ"};
    // The icon ids do not follow the entry order evenly: entry 1 uses 167 and 110 is skipped. They
    // are therefore compared one by one and not worked out from the index.
    const std::vector<int> icons = {106, 167, 107, 108, 109, 111, 112, 113, 114, 115, 116};
    ASSERT_EQ(scene->getMenuButtons().size(), 11u);
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(textOf(scene->getMenuButtons()[i], PartText, 0), texts[i]);
        EXPECT_EQ(scene->getMenuIconList()[i], icons[i]);
    }
    // The last row: the contact entry on the left, a place without a cell on the right.
    engine::Node* node = scene->getMenuButtons()[10];
    while (node && !dynamic_cast<engine::MenuItem*>(node)) node = node->getParent();
    // The climb above stops at the nearest menu item or runs off the top of the tree with null.
    // The cast passes null on, so the assertion catches both a missing cell and a missing parent.
    auto* item = dynamic_cast<engine::MenuItem*>(node);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getTag(), 10);
    const auto& places = item->getParent()->getChildren();
    ASSERT_EQ(places.size(), 2u);
    // Places are tagged row * 2 + column, counting rows from 0. The sixth row gives 5 * 2 + 0 = 10
    // for the contact entry and 5 * 2 + 1 = 11 for the empty place beside it.
    EXPECT_EQ(places[1]->getTag(), 11);
    EXPECT_TRUE(places[1]->getChildren().empty());
}

TEST_F(MenuSceneTest, ReloadsAnimalsAndStatusAndHidesTheCoverOnlyOnceTheFrameHasOpened) {
    // open() is not used here because it settles before it returns, and by then the cover would
    // already be hidden.
    changeScene(MenuScene::kSceneId, 0);
    MenuScene* scene = currentAs<MenuScene>();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(shown(scene->getLoadingPlainUi()));
    settle();
    EXPECT_TRUE(scene->getIsMenuReady());
    Strings sent = commands();
    std::sort(sent.begin(), sent.end());  // the two go side by side; either may arrive first
    EXPECT_EQ(sent, (Strings{"GetPlayerStatus", "GetUserAnimalPlant"}));
    EXPECT_FALSE(shown(scene->getLoadingPlainUi()));
    EXPECT_FALSE(ServerApiCalls::getInstance()->isResultReady) << "the reply was taken";
}

TEST_F(MenuSceneTest, SceneAndPlatformEntriesLeadWhereTheySay) {
    // The scene field is the id expected after the tap. Entries that call the platform stay on the
    // menu, so their expected scene is the menu itself and the call name is what shows that the
    // tap worked.
    struct Case {
        int entry;
        int scene;
        std::string platformCall;
    };
    const Case cases[] = {
        {MenuScene::ITEM, 16, ""},
        {MenuScene::LIBRARY, 17, ""},
        {MenuScene::USER_INFO, 34, ""},
        {MenuScene::ACHIEVEMENT, MenuScene::kSceneId, "games.showAchievements"},
        {MenuScene::BROADCAST, MenuScene::kSceneId, "broadcast.showPublishView"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        MenuScene* scene = open();
        // Emptied after the menu has opened, so that the counts below belong to the tap alone.
        fakes_.journal().clear();
        clearSounds();
        tapButton(entry(scene, c.entry));
        driver().step(2);
        EXPECT_EQ(playCount(MenuScene::kButtonSound), 1);
        EXPECT_EQ(currentId(), c.scene);
        const std::vector<std::string> calls = fakes_.journal().calls();
        // A platform entry must reach the platform exactly once; a call made twice for one tap
        // fails here too.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), c.platformCall), c.platformCall.empty() ? 0 : 1);
        // Leaves the menu, so that the next round's open() enters it from another scene.
        changeScene(1, 0);
    }
}

TEST_F(MenuSceneTest, BackToTheTitleDisablesItsCellAndGoesToTheOpeningScene) {
    MenuScene* scene = open();
    BaseUI* title = entry(scene, MenuScene::TITLE);
    // The change of scene may drop the menu and its cells. This extra reference keeps the cell
    // alive while the test still reads its button.
    engine::RefPtr<BaseUI> keep(title);
    tapButton(title);
    // Checked before the frames that bring the opening scene, since the cell has to be disabled
    // from the tap on and not from the moment the scene changes.
    EXPECT_FALSE(static_cast<engine::ui::Widget*>(button(title))->isTouchEnabled());
    driver().step(2);
    EXPECT_EQ(currentId(), MenuScene::kOpeningScene);
    // One scene on the stack means that the menu was not left underneath the title.
    EXPECT_EQ(SceneManager::getInstance()->sceneStack.size(), 1u);
}

TEST_F(MenuSceneTest, WebEntriesOpenTheirPagesOneAtATimeAndTheFlagFallsWhenThePageHasGone) {
    // An empty url stands for the contact page, whose address is built at run time and is taken
    // from the scene when the loads are compared.
    struct Case {
        int entry;
        std::string url;
        bool fullScreen;
        std::string title;
    };
    const Case cases[] = {
        {MenuScene::NEWS, "https://pages.example/4", false, "お知らせ"},
        {MenuScene::HELP, "https://pages.example/1", true, "ヘルプ"},
        {MenuScene::CREDIT, "https://pages.example/2", true, "クレジット"},
        {MenuScene::CONTACT, "", true, "お問い合わせ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        MenuScene* scene = open();
        tapButton(entry(scene, c.entry));
        WebViewLayer* layer = scene->getWebView();
        ASSERT_NE(layer, nullptr);
        EXPECT_TRUE(scene->getIsShowWebView());
        EXPECT_EQ(layer->isFullScreen(), c.fullScreen);
        // The layer and the flag are there right after the tap, but the page is looked for once
        // the popup's opening frames have passed.
        driver().step(testsupport::kPopupOpenFrames);
        ASSERT_NE(page(scene), nullptr);
        ASSERT_EQ(page(scene)->getLoads().size(), 1u);
        EXPECT_EQ(page(scene)->getLoads()[0].url, c.url.empty() ? scene->getContactUsUrl() : c.url);
        EXPECT_EQ(textOf(layer->getFrame(), PartText, 0), c.title);
        // A second page cannot open over the first.
        scene->showWebView(MenuScene::HELP);
        // The direct call goes past the touch guards, so this checks the guard inside
        // showWebView() itself. The same pointer shows that the first page was not replaced.
        EXPECT_EQ(scene->getWebView(), layer);
        tapButton(layer->getCloseBar());
        driver().step(testsupport::kPopupCloseFrames);
        EXPECT_FALSE(scene->getIsShowWebView());
        // The scene's pointer and the node tree are checked separately: a layer could leave the
        // tree while the scene still held its address, or the other way round.
        EXPECT_EQ(scene->getWebView(), nullptr);
        EXPECT_EQ(driver().findFirst<WebViewLayer>(scene->getUiLayer()), nullptr);
        changeScene(1, 0);
    }
}

// Each round sets the token, device model, OS version and language, opens the menu and compares
// the whole address. The version parameter carries the OS version, while the build parameter stays
// the same in every row.
TEST_F(MenuSceneTest, TheContactAddressKeepsTheTokenAndPercentEncodesEveryValue) {
    struct Case {
        std::string token, model, os, lang, want;
    };
    // In the third row the token a+b/c= becomes a%2Bb%2Fc%3D. The model's & and = become %26 and
    // %3D, so its text stays one value and adds no second token parameter. A space becomes %20,
    // not a plus sign. The last row encodes each UTF-8 byte, so one kana takes three escapes.
    const Case cases[] = {
        {"tok-ui", "FakeDevice", "14", "ja",
         "https://pages.example/7?token=tok-ui&version=14&model=FakeDevice&build=ver.S.1.2.2&lang=ja"},
        {"", "Pixel 9", "14.1", "en",
         "https://pages.example/7?token=&version=14.1&model=Pixel%209&build=ver.S.1.2.2&lang=en"},
        {"a+b/c=", "X&token=evil", "1?2", "ja#x",
         "https://pages.example/7?token=a%2Bb%2Fc%3D&version=1%3F2&model=X%26token%3Devil&build=ver.S.1.2.2&"
         "lang=ja%23x"},
        {"トークン", "端末", "14", "ja",
         "https://pages.example/7?token=%E3%83%88%E3%83%BC%E3%82%AF%E3%83%B3&"
         "version=14&model=%E7%AB%AF%E6%9C%AB&build=ver.S.1.2.2&lang=ja"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        // An empty token is tested as a missing key, not as a stored empty string. The address
        // then still has its token parameter, with nothing after the equals sign.
        if (c.token.empty()) {
            engine::UserDefault::getInstance()->deleteValueForKey("token");
        } else {
            engine::UserDefault::getInstance()->setStringForKey("token", c.token);
        }
        fakes_.host().setDeviceModel(c.model);
        fakes_.host().setOsVersion(c.os);
        engine::Device::setLanguageCode(c.lang);
        driver().clearLog();
        MenuScene* scene = open();
        EXPECT_EQ(scene->getContactUsUrl(), c.want);
        // Looks for the token as it stands in the address, encoded and followed by the next
        // parameter, for example a%2Bb%2Fc%3D&version. Without a token the search text would
        // shrink to &version, which says nothing about a token, so that round is left out.
        if (!c.token.empty()) {
            for (const std::string& line : driver().getLogLines())
                EXPECT_EQ(line.find(ServerSession::encodeQueryValue(c.token) + "&version"), std::string::npos)
                    << line;
        }
        changeScene(1, 0);
    }
}

TEST_F(MenuSceneTest, APressWhileABarButtonIsHeldOrASlideOffRunsNoEntry) {
    MenuScene* scene = open();
    BaseUI* item = entry(scene, MenuScene::ITEM);
    // Imitates a finger resting on the bar. The menu has to ignore the tap entirely, so the touch
    // flag stays down as well as the scene staying put.
    scene->headerFooter->isButtonPressed = true;
    tapButton(item);
    EXPECT_FALSE(scene->getIsTouchMenu());
    EXPECT_EQ(currentId(), MenuScene::kSceneId);
    scene->headerFooter->isButtonPressed = false;

    slideOff(button(item));
    EXPECT_FALSE(scene->getIsTouchMenu()) << "the cancel clears the press";
    // The same two frames in which a real press changes the scene, so that a late change would be
    // noticed here.
    driver().step(2);
    EXPECT_EQ(currentId(), MenuScene::kSceneId);
    // A press on one cell blocks a press on another until it ends.
    press(button(item));
    EXPECT_TRUE(scene->getIsTouchMenu());
    // The selected index is the position in the id list, and the item entry stands second.
    EXPECT_EQ(scene->getSelectMenuIndex(), 1);
    driver().release(engine::testing::Driver::centreOf(button(item)));
    driver().step(2);
    EXPECT_EQ(currentId(), 16);
}

}  // namespace
}  // namespace menutest

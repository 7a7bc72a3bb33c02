#pragma once
// The main menu, scene id 10: eleven entries in a scrolling list of two columns, each opening another
// scene, the settings popup, a web page, a platform service's screen, or going back to the title. While
// the settings popup is open the Facebook and Twitter sessions redraw it when a login ends; their
// callbacks are registered for as long as the popup is open, so a late answer never reaches a closed one. At
// creation it reloads the player's animals and plants and the player status, and applies the reply once the
// frame has opened. The contact form's address carries the account token (the page needs it to know the
// account), every value percent-encoded; it is never logged. Made only by createScene and owned by its engine
// scene; main thread only.
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "startup/platform/CallbackSlot.h"
#include "ui/WorldSceneLayer.h"

namespace engine {
class Scene;
}
class BaseUI;
class ConfigPopLayer;
class CustomScrollNode;
class WebViewLayer;

class MenuScene : public WorldSceneLayer {
public:
    static constexpr int kSceneId = 10;
    static constexpr int kFooterTab = 6;
    static constexpr int kTitleRow = 24;
    static constexpr int kFrameScreen = 102;
    static constexpr int kCellFrameScreen = 103;
    static constexpr int kContentScreen = 101;
    static constexpr int kFrameRow = 2;
    static constexpr int kFrameZ = -600;
    static constexpr int kColumns = 2;
    static constexpr float kCellWidth = 344.0f;
    static constexpr float kCellHeight = 120.0f;
    static constexpr float kCellGap = 10.0f;
    static constexpr float kRowY = 60.0f;
    static constexpr float kViewWidth = 750.0f;
    static constexpr float kViewHeight = 936.0f;
    static constexpr int kButtonSound = 56;
    static constexpr int kOpeningScene = 3;
    static constexpr int kNewsTextRow = 6;
    static constexpr int kConfigZ = -100;
    // The social logins from the settings link the account.
    static constexpr int kSocialLinkMode = 1;
    // Rows of the master "access_url" table.
    static constexpr int kHelpUrl = 1;
    static constexpr int kCreditUrl = 2;
    static constexpr int kNewsUrl = 4;
    static constexpr int kContactUrl = 7;

    enum MenuEntryId {
        NEWS = 0,
        ITEM = 1,
        LIBRARY = 2,
        CONFIG = 3,
        ACHIEVEMENT = 4,
        USER_INFO = 5,
        BROADCAST = 6,
        HELP = 7,
        CREDIT = 8,
        TITLE = 9,
        CONTACT = 10,
    };

    static engine::Scene* createScene();
    ~MenuScene() override;
    bool init() override;
    void update(float dt) override;
    void refreshScene() override;
    std::string getDescription() const override { return "MenuScene"; }

    void refreshList();
    void touchMenuButton();
    void showWebView(int entry);
    // The settings popup in its menu form, with the social switches bound to the sessions.
    void showConfig();
    // The text of an entry id ("" for none).
    static std::string entryText(int entry);

    // --- State read by tests ----------------------------------------------------------------------
    const std::vector<int>& getMenuIdList() const { return _menuIdList; }
    const std::vector<int>& getMenuIconList() const { return _menuIconList; }
    const std::vector<BaseUI*>& getMenuButtons() const { return _menuButtonList; }
    const std::string& getContactUsUrl() const { return _stringContactUsUrl; }
    CustomScrollNode* getListNode() const { return _listNode; }
    WebViewLayer* getWebView() const { return _webViewLayer.get(); }
    ConfigPopLayer* getConfigPopUp() const { return _configPopLayer.get(); }
    BaseUI* getFrame() const { return _frameUi; }
    int getSelectMenuIndex() const { return _selectMenuIndex; }
    bool getIsMenuReady() const { return _isMenuReady; }
    bool getIsTouchMenu() const { return _isTouchMenu; }
    bool getIsShowWebView() const { return _isShowWebView; }
    bool getIsShowConfig() const { return _isShowConfig; }
    int getRowCount() const { return _rowCount; }

private:
    bool isBarButtonHeld() const;
    void buildContactUrl();
    void toggleFacebook();
    void toggleTwitter();

    BaseUI* _frameUi = nullptr;
    // Held while it is open; its close callback lets go of it.
    engine::RefPtr<ConfigPopLayer> _configPopLayer;
    CustomScrollNode* _listNode = nullptr;
    std::vector<int> _menuIdList;
    std::vector<int> _menuIconList;
    std::vector<BaseUI*> _menuButtonList;
    int _selectMenuIndex = 0;
    // Held while it is open; its exit lets go of it.
    engine::RefPtr<WebViewLayer> _webViewLayer;
    std::string _stringContactUsUrl;
    bool _isTouchMenu = false;
    bool _isShowWebView = false;
    bool _isShowConfig = false;
    bool _isMenuReady = false;
    int _rowCount = 0;
    CallbackSlot<void()>::Registration _facebookRegistration;
    CallbackSlot<void()>::Registration _twitterRegistration;
};

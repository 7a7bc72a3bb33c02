#pragma once
// What the friend, mail and profile screen tests stand on: the scene-base fixture with the fixture
// package's master tables (titles, popup texts, icons, items, animals, plants, magics, guides, sorts,
// levels) in place of the framework tests' small ones, every first-action guide marked done (a test that
// wants one clears its flag), and the loopback game server on the fixture's master data with one account
// logged in through the client. Further accounts are made in the server's store.
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Util/CustomScrollNode.h"
#include "Util/InputKeybordDataBox.h"
#include "Util/JsonConverter.h"
#include "data/PlantManager.h"
#include "dungeon/guardian/GuardianManager.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ScrollView.h"
#include "startup/FirstActionLayer.h"
#include "startup/TutorialManager.h"
#include "ui/DialogLayer.h"
#include "ui/support/UiTestSupport.h"

namespace socialtest {

using engine::Vec2;
using uitest::Strings;

inline engine::VariantList fixtureTable(const std::string& name) {
    std::ifstream in(std::string(TARVESSA_ASSETS_DIR) + "/master/" + name + ".json", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return JsonConverter::getInstance()->convertToValueVector(text.c_str());
}

// The text a screen shows in one of its text widgets.
inline std::string text(const BaseUI* ui, int i) {
    return engine::testing::Driver::textOf(ui ? ui->getWidget(PartText, i) : nullptr);
}

class SocialTest : public uitest::UiTest {
protected:
    static constexpr const char* kKey = "k3y0f16charsABCD";

    void SetUp() override {
        UiTest::SetUp();
        MasterDataManager* master = MasterDataManager::getInstance();
        const char* names[] = {"vuzo_level",  "title",         "first_action", "ui_icon", "item",
                               "animal_data", "dungeon_magic", "plant_data",   "sort"};
        for (const char* name : names) {
            const auto& all = master->masterDataNames;
            const auto at = std::find(all.begin(), all.end(), name);
            ASSERT_NE(at, all.end()) << name;
            master->setMasterData(static_cast<int>(at - all.begin()), fixtureTable(name));
        }
        StringManager::getInstance()->setMasterTables(fixtureTable("popup_text"), {}, {});
        ItemManager::getInstance()->init();
        AnimalManager::getInstance()->init();
        PlantManager::getInstance()->init();
        GuardianManager::getInstance()->init();
        PlayerManager::getInstance()->levelTable = master->getMasterTable(0);
        // The manager copies the guides' tables as the login does, once they are loaded.
        TutorialManager::getInstance()->init();
        for (int id = 0; id < TutorialManager::kFirstActionCount; ++id)
            TutorialManager::getInstance()->setIsFirstAction(id, true);

        loopback::LoopbackServerOptions options;
        options.key = kKey;
        options.assetsDir = TARVESSA_ASSETS_DIR;
        server_ = std::make_unique<loopback::LoopbackServer>(options);
        std::string error;
        ASSERT_TRUE(server_->start(&error)) << error;
        GameServerSettings::getInstance().setGameServerKey(kKey);
        GameServerSettings::getInstance().setGameServerHost(server_->host());
        ServerApiCalls::getInstance()->appVersion = "1.2.2";
    }
    void TearDown() override {
        UiTest::TearDown();
        server_.reset();
        TutorialManager::getInstance()->init();
        GuardianManager::getInstance()->dungeonMagicTable.clear();
        PlayerManager::getInstance()->visitUserId = 0;
        PlayerManager::getInstance()->isWorldRefresh = false;
    }

    // Launches, makes the account through the client and merges its status into the player record.
    void login() {
        launch();
        engine::UserDefault::getInstance()->setStringForKey("token", "tok-social");
        ServerApiCalls* api = ServerApiCalls::getInstance();
        ASSERT_TRUE(api->serverApi_CreateUser_token("ゆうしゃ", "巨人", 2006, 12, 0));
        ASSERT_TRUE(waitIdle());
        ASSERT_TRUE(api->connectResultData.empty()) << "CreateUser answered " << api->apiResultCode;
        PlayerManager::getInstance()->serverDataUpdate();
        refreshStatus();
        server_->clearRequests();
        driver_->clearLog();
    }
    // GetPlayerStatus merged into the record.
    void refreshStatus() {
        ServerApiCalls* api = ServerApiCalls::getInstance();
        api->serverApi_GetPlayerStatus();
        ASSERT_TRUE(waitIdle());
        PlayerManager::getInstance()->serverDataUpdate();
    }
    int myId() const { return engine::valueOf(info(), "user_id").asInt(); }

    // Runs f on the logged-in account.
    template <typename F>
    void me(F&& f) {
        const int id = myId();
        server_->withAccounts([&](loopback::AccountStore& store) {
            if (loopback::Account* a = store.find(id)) f(*a, store);
            return 0;
        });
    }
    // A further account in the server's store; its user id.
    int otherAccount(const std::string& name, int level, int animal = 0, int animalCount = 0) {
        return server_->withAccounts([&](loopback::AccountStore& store) {
            loopback::Account* a = store.create();
            a->name = name;
            a->level = level;
            a->friendMax = 30;
            a->friendAnimalId = animal;
            if (animal != 0) a->animals[animal] = animalCount;
            return a->userId;
        });
    }
    // A friendship or a request between the player and another account, made in the store.
    int befriend(int other) {
        const int id = myId();
        return server_->withAccounts([&](loopback::AccountStore& store) {
            const int row = store.newRowId();
            store.friendships.push_back({row, id, other});
            return row;
        });
    }
    int request(int from, int to) {
        return server_->withAccounts([&](loopback::AccountStore& store) {
            const int row = store.newRowId();
            store.friendRequests.push_back({row, from, to});
            return row;
        });
    }

    std::vector<std::string> commands() const {
        std::vector<std::string> names;
        for (const auto& request : server_->requests()) names.push_back(request.command);
        return names;
    }
    // The JSON text of every request of that command, oldest first.
    std::vector<std::string> bodies(const std::string& command) const {
        std::vector<std::string> found;
        for (const auto& request : server_->requests()) {
            if (request.command == command) found.push_back(request.json);
        }
        return found;
    }
    int count(const std::string& command) const { return static_cast<int>(bodies(command).size()); }
    void fault(const std::string& spec) {
        std::string error;
        const auto parsed = loopback::parseFault(spec, error);
        ASSERT_TRUE(parsed) << error;
        server_->setFault(parsed->command, parsed->fault);
    }

    // Steps until the scene id is current and its main layer is a T; null when that does not happen.
    template <typename T>
    T* open(int id, int mode = SceneManager::GO_TO) {
        SceneManager::getInstance()->changeScene(id, mode);
        if (!waitUntil([&] { return currentId() == id && currentAs<T>() != nullptr; })) return nullptr;
        return currentAs<T>();
    }

    // Dialogs on a scene's UI layer, oldest first.
    static std::vector<DialogLayer*> dialogs(MultiResolutionLayer* scene) {
        std::vector<DialogLayer*> found;
        for (engine::Node* child : scene->getUiLayer()->getChildren()) {
            if (auto* dialog = dynamic_cast<DialogLayer*>(child)) found.push_back(dialog);
        }
        return found;
    }
    // Waits for the dialog's open pose, taps its button i and steps until it has gone.
    void answer(DialogLayer* dialog, int i) {
        ASSERT_NE(dialog, nullptr);
        engine::RefPtr<DialogLayer> keep(dialog);
        driver_->step(40);
        tapButton(dialog->getButtons().at(static_cast<size_t>(i)));
        ASSERT_TRUE(waitUntil([&] { return dialog->getParent() == nullptr; }));
    }

    // Types into a box through its field, as the keyboard does.
    void type(InputKeybordDataBox* box, const std::string& text) {
        ASSERT_NE(box, nullptr);
        box->_editBox->typeText(text);
        driver_->step();
    }
    void endEditing(InputKeybordDataBox* box) {
        box->_editBox->closeKeyboard();
        driver_->step();
    }

    // Scrolls a list down by about `distance` with finger drags inside its view.
    void dragList(CustomScrollNode* list, float distance) {
        ASSERT_NE(list, nullptr);
        const engine::Rect view = engine::testing::Driver::worldRect(list->getScrollView());
        const float x = view.getMidX();
        while (distance > 0.0f) {
            const float step = std::min(distance, view.size.height - 120.0f);
            const float from = view.getMinY() + 60.0f;
            driver_->drag(Vec2(x, from), Vec2(x, from + step), 8);
            distance -= step;
        }
        driver_->step(3);
    }
    // Where a node stands on the screen, up and down.
    static float screenY(const engine::Node* node) { return engine::testing::Driver::centreOf(node).y; }
    // Whether the node's middle lies within the list's view.
    static bool inView(const CustomScrollNode* list, const engine::Node* node) {
        const engine::Rect view = engine::testing::Driver::worldRect(list->getScrollView());
        const float y = screenY(node);
        return y > view.getMinY() + 40.0f && y < view.getMaxY() - 40.0f;
    }

    std::unique_ptr<loopback::LoopbackServer> server_;
};

}  // namespace socialtest

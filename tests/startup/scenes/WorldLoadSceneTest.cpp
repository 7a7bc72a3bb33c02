// The world loading scene against the loopback game server with a logged-in account: which commands go
// out in which order, what the model holds when the world map opens, that a batch that never came
// keeps the scene waiting under its alert, and that a refused step before the batch lets the load go on
// once its alert has been closed.
#include "startup/WorldLoadScene.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "Util/JsonConverter.h"
#include "ui/DialogLayer.h"

#include "ui/support/UiTestSupport.h"

namespace {

using uitest::UiServerTest;
using Strings = std::vector<std::string>;

// Kept in alphabetical order because split() sorts the received commands before comparing. A new
// command must go in at its sorted place, or the comparison fails even when the batch is complete.
const Strings kWorldBatch = {"GetCustomizeGiant", "GetCustomizeUser",   "GetEvent",    "GetItemList",
                             "GetPlayerStatus",   "GetUserAnimalPlant", "GetUserWorld"};

// Runs the real loading scene against the loopback server. The tests set up the server's account
// and the client's model separately, change to scene 24, and then judge the load by the recorded
// requests and by the model it leaves behind.
class WorldLoadSceneTest : public UiServerTest {
protected:
    // The loading scene is registered under id 24 before the launch, and the account is created
    // after it. The visit id sits in the shared PlayerManager, so it is set to 0 here and again in
    // TearDown, or a visit could leak into another test.
    void SetUp() override {
        UiServerTest::SetUp();
        putLayer<WorldLoadScene>(24);
        launch();
        createAccount();
        PlayerManager::getInstance()->visitUserId = 0;
    }
    void TearDown() override {
        PlayerManager::getInstance()->visitUserId = 0;
        UiServerTest::TearDown();
    }
    static Player::PlayerParam& param() { return PlayerManager::getInstance()->player->playerParam; }
    // The commands before the seven of the world batch, and whether that batch came whole after them.
    std::pair<Strings, bool> split() const {
        const Strings sent = commands();
        // With fewer than seven commands there is no whole batch, and stepping back seven from the
        // end would leave the list.
        if (sent.size() < kWorldBatch.size()) return {sent, false};
        Strings head(sent.begin(), sent.end() - static_cast<long>(kWorldBatch.size()));
        Strings batch(sent.end() - static_cast<long>(kWorldBatch.size()), sent.end());
        std::sort(batch.begin(), batch.end());
        return {head, batch == kWorldBatch};
    }
    // Returns the data part of the first GetUserWorld request on record, so the requests have to
    // be cleared before each load. An empty map means that none was sent, which is why a missing
    // key is not proof of a request by itself.
    engine::VariantMap worldRequest() const {
        for (const auto& request : server_->requests()) {
            if (request.command != "GetUserWorld") continue;
            const engine::VariantMap body =
                JsonConverter::getInstance()->convertToValueMap(request.json.c_str());
            return engine::valueOf(body, "data").asVariantMap();
        }
        return {};
    }
    // Looks only at the scene's direct children and returns the first dialog found, or null when
    // there is none, so it can also serve as a wait condition.
    static DialogLayer* alertOnScreen() {
        for (engine::Node* child : current()->getChildren())
            if (auto* dialog = dynamic_cast<DialogLayer*>(child)) return dialog;
        return nullptr;
    }
    // Steps with the network's completions until the condition holds, at most `frames` frames (a few
    // milliseconds of real time each, so a slow reply does not use the frames up).
    bool withinFrames(int frames, const std::function<bool()>& condition) {
        return driver().runUntil(
            [&condition] {
                if (condition()) return true;
                // The pause comes only after a failed check, so a condition that already holds
                // returns at once. A limit of 600 frames therefore allows at least three seconds
                // of pauses for replies, within the 20-second bound.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return false;
            },
            frames, std::chrono::seconds(20));
    }
};

TEST_F(WorldLoadSceneTest, TheCommandsFollowTheFirstLoginAndTheHarvestCheckAndTheMapOpensOnTheNewModel) {
    struct Case {
        bool firstLogin;
        bool fruitWaiting;
        Strings before;
    };
    // The rows cover all four combinations of the two flags. A first login puts the two bonus
    // commands at the front, and waiting fruit adds the history after the harvest check.
    const Case cases[] = {
        {false, false, {"CheckHarvest"}},
        {true, false, {"GetLoginBonus", "GetTotalLoginBonus", "CheckHarvest"}},
        {false, true, {"CheckHarvest", "GetHarvestHistory"}},
        {true, true, {"GetLoginBonus", "GetTotalLoginBonus", "CheckHarvest", "GetHarvestHistory"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first login " << c.firstLogin << ", fruit " << c.fruitWaiting);
        // One account serves all four cases, so its plants and bonus day are set anew each time.
        // Only the fruit cases get a plant that bears fruit.
        account([&](loopback::Account& a) {
            a.worldPlants.clear();
            if (c.fruitWaiting) {
                loopback::WorldPlant plant;
                plant.id = 901;
                plant.stage = plant.block = plant.plantId = 1;
                plant.growth = 3;
                plant.fruit = {1, 2};
                a.worldPlants.push_back(plant);
            }
            a.lastBonusDay = -1;
        });
        setInfo({{"first_login", c.firstLogin}, {"friend_max", 40}});
        // What the previous case left in the model is cleared, so the checks after the load see
        // only what this load brought.
        param().harvest_check_info.clear();
        param().isLoginBonusPopup = false;
        // Filled with a support friend on purpose. If these fields started out empty, the checks
        // that the scene drops them would prove nothing.
        param().selectSupport = 2;
        param().supportFriend = engine::VariantMap{{"user_id", 5}, {"name", "とも"}};
        server_->clearRequests();
        changeScene(24, 0);
        ASSERT_EQ(currentId(), 24);
        EXPECT_TRUE(current()->getLoadingAnimeUi()->isVisible()) << "the world load runs under the cover";
        EXPECT_EQ(param().selectSupport, 0) << "the support friend of the last run is dropped";
        EXPECT_TRUE(param().supportFriend.empty());
        ASSERT_TRUE(waitUntil([] { return currentId() == 5; }));

        const auto [before, batchWhole] = split();
        EXPECT_EQ(before, c.before);
        EXPECT_TRUE(batchWhole);
        EXPECT_EQ(engine::valueOf(param().harvest_check_info, "is_harvest").asBool(), c.fruitWaiting);
        EXPECT_EQ(param().isLoginBonusPopup, c.firstLogin) << "the day's bonus comes only on a first login";
        // The whole batch was confirmed just above, so the request was sent and the missing key
        // really means that it named no target.
        EXPECT_EQ(worldRequest().count("target_id"), 0u) << "no visit: no target";
        // Leaves the map, so the next case enters the loading scene from another scene again.
        changeScene(19, 0);
    }
}

TEST_F(WorldLoadSceneTest, AVisitAsksForTheOtherWorldAndASetFriendLimitStays) {
    // Creates a second account to visit and returns its id, or 0 if that failed. The assertion
    // below matters because 0 stands for no visit and would turn the visiting case into an
    // ordinary load.
    const int friendId = server_->withAccounts([](loopback::AccountStore& store) {
        loopback::Account* other = store.create();
        return other ? other->userId : 0;
    });
    ASSERT_NE(friendId, 0);
    struct Case {
        int visit;
        int limitBefore;
        int limitAfter;
    };
    // The limit starts at -1 in the first row and takes the server's 40. In the second row it is
    // already 25 and must stay 25, although the server still says 40.
    const Case cases[] = {{friendId, -1, 40}, {0, 25, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visit);
        setInfo({{"first_login", false}, {"friend_max", 40}});
        account([](loopback::Account& a) {
            if (a.name == "ゆうしゃ") a.friendMax = 40;
        });
        param().lastFriendMax = c.limitBefore;
        // Set before the change to scene 24, so the load finds the visit when it builds its world
        // request.
        PlayerManager::getInstance()->visitUserId = c.visit;
        server_->clearRequests();
        changeScene(24, 0);
        ASSERT_TRUE(waitUntil([] { return currentId() == 5; }));
        const engine::VariantMap world = worldRequest();
        EXPECT_EQ(engine::valueOf(world, "town_id").asInt(), 0);
        // A visit must send the other player's id. Without one the key has to be absent
        // altogether, not sent as 0.
        if (c.visit != 0) {
            EXPECT_EQ(engine::valueOf(world, "target_id").asInt(), c.visit);
        } else {
            EXPECT_EQ(world.count("target_id"), 0u);
        }
        EXPECT_EQ(param().lastFriendMax, c.limitAfter);
        changeScene(19, 0);
    }
}

TEST_F(WorldLoadSceneTest, AFailedWorldBatchKeepsTheSceneUnderItsAlertAndSendsTheBatchAgainAfterIt) {
    setInfo({{"first_login", false}});
    // The fault strikes a single time, so the first batch fails and the one sent after the alert
    // can succeed.
    fault("GetEvent:result=35,times=1");
    changeScene(24, 0);
    ASSERT_TRUE(waitUntil([] { return current() && current()->getIsAlertShown(); }));
    ASSERT_TRUE(waitIdle());
    // Lets 180 frames pass with the alert open. A load that moved on or sent the batch again by
    // itself would be caught by the checks that follow.
    driver().step(180);
    EXPECT_EQ(currentId(), 24) << "the world map does not open on a model the batch did not bring";
    EXPECT_EQ(currentAs<WorldLoadScene>()->getLoadStep(), WorldLoadScene::kLastStep);
    Strings sent = commands();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), std::string("GetEvent")), 1)
        << "nothing is sent under the alert";

    DialogLayer* alert = nullptr;
    for (engine::Node* child : current()->getChildren())
        if (auto* dialog = dynamic_cast<DialogLayer*>(child)) alert = dialog;
    ASSERT_NE(alert, nullptr);
    driver().step(30);
    tapButton(alert->getButtons().at(0));
    ASSERT_TRUE(waitUntil([] { return currentId() == 5; }));
    // The commands are read again and still include the first attempt, so two means one failed
    // send and one repeat. GetUserWorld was not the refused command, yet it also reaches two,
    // which shows that the batch is repeated as a unit.
    sent = commands();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), std::string("GetEvent")), 2);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), std::string("GetUserWorld")), 2)
        << "the whole batch again";
}

TEST_F(WorldLoadSceneTest, ARefusedStepBeforeTheWorldBatchGoesOnAfterItsAlertAndTheMapOpens) {
    // Below tutorial step 12 the footer is locked: the load itself must lead on.
    struct Case {
        const char* refused;
        bool firstLogin;
        bool fruitWaiting;
        Strings before;  // what was sent ahead of the world batch
    };
    // A refused command still counts as sent, so it stays in the expected list, and a refused
    // GetLoginBonus does not hold back GetTotalLoginBonus. When CheckHarvest is refused, no
    // history is asked for even though fruit is waiting, because the client never learned of it.
    const Case cases[] = {
        {"GetLoginBonus", true, false, {"GetLoginBonus", "GetTotalLoginBonus", "CheckHarvest"}},
        {"GetTotalLoginBonus", true, false, {"GetLoginBonus", "GetTotalLoginBonus", "CheckHarvest"}},
        {"CheckHarvest", false, true, {"CheckHarvest"}},
        {"GetHarvestHistory", false, true, {"CheckHarvest", "GetHarvestHistory"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        account([&](loopback::Account& a) {
            a.tutorialStep = 9;
            a.lastBonusDay = -1;
            a.worldPlants.clear();
            if (c.fruitWaiting) {
                loopback::WorldPlant plant;
                plant.id = 902;
                plant.stage = plant.block = plant.plantId = 1;
                plant.growth = 3;
                plant.fruit = {1};
                a.worldPlants.push_back(plant);
            }
        });
        // The tutorial step is given to the client's info as well as to the server's account, so
        // both sides agree on 9.
        setInfo({{"first_login", c.firstLogin}, {"tutorial_step", 9}});
        param().harvest_check_info.clear();
        // Refused every time: going on must not hinge on a second try.
        fault(std::string(c.refused) + ":result=35");
        server_->clearRequests();
        changeScene(24, 0);
        // Waits for the dialog itself and not for a flag, since its button is tapped next.
        ASSERT_TRUE(waitUntil([] { return alertOnScreen() != nullptr; }));
        driver().step(30);
        EXPECT_EQ(currentId(), 24) << "nothing moves on under the alert";
        tapButton(alertOnScreen()->getButtons().at(0));
        // The message is built only if the check fails. It names the step where the load stopped,
        // or -1 when the current scene is no longer the loading scene.
        EXPECT_TRUE(withinFrames(600, [] { return currentId() == 5; })) << "stuck at step " << [] {
            auto* load = currentAs<WorldLoadScene>();
            return load ? load->getLoadStep() : -1;
        }();
        const auto [before, batchWhole] = split();
        // An exact match also rules out a second try: a refused command sent again would appear
        // twice in the head.
        EXPECT_EQ(before, c.before);
        EXPECT_TRUE(batchWhole);
        // In the last row CheckHarvest succeeds with fruit waiting, but the refused history still
        // has to leave the flag false.
        EXPECT_FALSE(engine::valueOf(param().harvest_check_info, "is_harvest").asBool())
            << "no harvest result the history did not bring";
        // This fault has no limit on its count, so without clearing it would go on into the next
        // case and refuse a second command there.
        server_->clearFaults();
        changeScene(19, 0);
    }
}

}  // namespace

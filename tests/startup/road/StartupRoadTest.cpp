// The road from the application's launch to the first screen after the title, against the loopback game
// server and account service: a new device, a returning player, failed logins, a master-data version
// change and a table that fails to come.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Util/StringManager.h"
#include "engine/testing/Driver.h"
#include "startup/TutorialManager.h"
#include "startup/support/StartupTestSupport.h"

namespace {

using startuptest::StartupTest;
using Strings = std::vector<std::string>;

// Walks the start of the application by taps, waiting on scene ids and on the title's step, then
// checks what the server received, what the device stored and what the managers loaded. A
// returning player is made by firstStart followed by relaunch, which keeps the stored token and
// the cached tables. The failure tests set up a fault or block a cache file, expect the title to
// stop at kFailed with an alert, then remove the cause and tap again. The scene ids on the road
// are 3 for the opening, 2 for the title, 4 for the tutorial, 24 for the world load and 5 for the
// world map.
class StartupRoadTest : public StartupTest {
protected:
    // Only the server is started here. Each test launches by itself, so that it can first plant a
    // fault, block a file or swap the server's data.
    void SetUp() override {
        StartupTest::SetUp();
        startServer();
    }

    // The gauge while the title runs, sampled each frame until the title has gone.
    struct Gauge {
        // In the order sampled, which the check that the gauge never runs back depends on.
        std::vector<int> counts;
        // The largest maximum seen; it stays 0 when no title was up during the wait.
        int max = 0;
    };
    // The wait's condition does the sampling, so each check of it adds one reading while a title
    // exists.
    bool waitForSceneSampling(int id, Gauge& gauge) {
        const bool reached = waitUntil([&] {
            if (TitleScene* t = title()) {
                gauge.counts.push_back(t->getLoadingCount());
                gauge.max = std::max(gauge.max, t->getLoadingCountMax());
            }
            return currentId() == id;
        });
        // The id is checked again two steps later, so a scene that is only passed through does not
        // count as reached.
        driver_->step(2);
        return reached && currentId() == id;
    }

    // Looks only at the top level of the device folder. UserDefault.plist is left out because it
    // holds the settings and not a table.
    size_t cacheFiles() const {
        size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(device_.path()))
            n += entry.path().extension() == ".plist" && entry.path().filename() != "UserDefault.plist";
        return n;
    }
    // A row beyond the table gives an empty name, so a table that was not loaded fails the
    // comparison instead of reading out of range.
    static std::string itemName(size_t row) {
        const engine::VariantList& items = MasterDataManager::getInstance()->masterData[7];
        return row < items.size() ? engine::valueOf(items[row].asVariantMap(), "name").asString() : "";
    }
    static std::string loginToken(const loopback::RequestRecord& request) {
        const engine::VariantMap body = JsonConverter::getInstance()->convertToValueMap(request.json.c_str());
        const engine::Variant& info =
            engine::valueOf(engine::valueOf(body, "data").asVariantMap(), "system_info");
        // The type is checked before the value is read as a map, so a request without system_info
        // gives an empty token.
        return info.getType() == engine::Variant::Type::MAP
                   ? engine::valueOf(info.asVariantMap(), "token").asString()
                   : "";
    }
    // Each later Login overwrites the earlier one, and the result is empty when none was sent.
    std::string lastLoginToken() const {
        std::string token;
        for (const auto& request : server_->requests())
            if (request.command == "Login") token = loginToken(request);
        return token;
    }
    // Changes the account on the server and not the device, so the client learns of it at its next
    // login. Step 8 is past the tutorial and leads to the world map.
    void setTutorialStep(int value) {
        account([value](loopback::Account& a) { a.tutorialStep = value; });
    }
};

TEST_F(StartupRoadTest, ANewDeviceGoesFromTheSplashThroughTheTermsAndTheWholeDownloadToTheTutorial) {
    launch();
    EXPECT_EQ(currentId(), 1);
    ASSERT_TRUE(waitUntil([] { return currentId() == 3; }));
    EXPECT_NEAR(driver_->getTime(), 1.0, 0.05) << "the logo shows for one second";
    ASSERT_TRUE(waitForScene(2));
    ASSERT_NE(title(), nullptr);
    EXPECT_EQ(engine::testing::Driver::textOf(title()->getTitleUi()->getWidget(PartText, 0)), "ver.S.1.2.2");
    // The title must be idle before the tap that starts the login.
    EXPECT_EQ(step(), TitleScene::kIdle);

    // No token on the device: the account SDK logs in and stores one; review check and login follow.
    tapScreen();
    EXPECT_TRUE(title()->getIsStartTouched());
    // Touch is off while the start runs, so a second tap cannot begin another one.
    EXPECT_FALSE(title()->isTouchEnabled());
    // Either outcome ends the wait, so a failed login is reported by the next line at once rather
    // than by a time-out.
    ASSERT_TRUE(waitUntil([] { return step() == TitleScene::kTerms || step() == TitleScene::kFailed; }));
    ASSERT_EQ(step(), TitleScene::kTerms) << "the policy was never accepted on this device";
    EXPECT_EQ(fakes_.journal().count("host", "QIROStartAuthInJava"), 1u);
    EXPECT_EQ(stored("token"), "fake-token");
    // The account is not created yet: CreateUser goes out only after the terms are accepted.
    EXPECT_EQ(commands(), (Strings{"CheckReview", "Login"}));
    EXPECT_EQ(lastLoginToken(), "fake-token");
    EXPECT_TRUE(logged("-- startAuth Fix --"));
    EXPECT_TRUE(logged("-- showTerms Layer --"));

    // Accepted: the policy is stored, the title animation plays, then the account and the download.
    tapDialogButton(title()->getTermsDialog(), 2);
    EXPECT_EQ(stored("policyDataVersion"), "1");
    // Sampling starts right after the acceptance, so that the early part of the download is
    // caught.
    Gauge gauge;
    ASSERT_TRUE(waitForSceneSampling(4, gauge)) << "at scene " << currentId() << ", step " << step();

    const Strings sent = commands();
    // Guards the range of the first three commands taken below.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(Strings(sent.begin(), sent.begin() + 3), (Strings{"CheckReview", "Login", "CreateUser"}));
    EXPECT_EQ(count("GetMasterData"), 249);
    EXPECT_EQ(sent.size(), 3u + 249u) << "nothing else goes out before the tutorial";
    const engine::VariantMap created = dataOf("CreateUser");
    EXPECT_EQ(engine::valueOf(created, "user_name").asString(), "zu");
    EXPECT_EQ(engine::valueOf(created, "giant_name").asString(), "ピク");
    EXPECT_EQ(engine::valueOf(created, "user_gender").asInt(), 0);
    // The sum is 0 only when both keys are absent from the request.
    EXPECT_EQ(created.count("year") + created.count("month"), 0u) << "the birth date is not sent";

    EXPECT_EQ(stored("isFisrtLogin"), "true");
    EXPECT_EQ(stored("masterDataVersion"), server_->masterData().version());
    // One fewer than the 249 requests, so requests and cache files do not match one to one.
    EXPECT_EQ(cacheFiles(), 248u);
    // The gauge: a third for the download, one for the save, one for the load, ending full.
    EXPECT_EQ(gauge.max, 750);
    ASSERT_FALSE(gauge.counts.empty());
    EXPECT_TRUE(std::is_sorted(gauge.counts.begin(), gauge.counts.end())) << "the gauge never runs back";
    EXPECT_EQ(gauge.counts.back(), 750);
    // One reading has to fall in the first third, up to 250, and another between 250 and 750. A
    // gauge that jumped from 0 straight to 750 would fail both.
    EXPECT_TRUE(
        std::any_of(gauge.counts.begin(), gauge.counts.end(), [](int c) { return c > 0 && c <= 250; }));
    EXPECT_TRUE(
        std::any_of(gauge.counts.begin(), gauge.counts.end(), [](int c) { return c > 250 && c < 750; }));

    // The managers were set up from the loaded tables before the tutorial.
    EXPECT_EQ(PlayerManager::getInstance()->levelTable.size(), 150u);
    EXPECT_EQ(itemName(0), "ライフアップ");
    EXPECT_EQ(TutorialManager::getInstance()->getStep(), 0);
    EXPECT_FALSE(StringManager::getInstance()->getTitle(45).empty());
}

TEST_F(StartupRoadTest, AReturningPlayerRenewsItsTokenReadsTheCacheAndReachesTheWorldMapThroughTheWorldLoad) {
    firstStart();
    // Taken before the relaunch, because the renewal overwrites the stored token.
    const std::string firstToken = stored("token");
    setTutorialStep(8);
    relaunch();
    reachTitle();
    tapScreen();
    EXPECT_EQ(step(), TitleScene::kWaitTokenUpdate) << "a stored token is renewed, not logged in again";
    Gauge gauge;
    // The world load is only passed on the way to scene 5, so it has to be noted while the wait is
    // running.
    bool sawWorldLoad = false;
    ASSERT_TRUE(waitUntil([&] {
        if (TitleScene* t = title()) gauge.max = std::max(gauge.max, t->getLoadingCountMax());
        sawWorldLoad = sawWorldLoad || currentId() == 24;
        return currentId() == 5;
    })) << "at scene "
        << currentId() << ", step " << step();

    EXPECT_TRUE(sawWorldLoad);
    // The journal still holds the first start's call, so a count of 1 means that the second start
    // added none.
    EXPECT_EQ(fakes_.journal().count("host", "QIROStartAuthInJava"), 1u)
        << "only the first start asked the SDK";
    EXPECT_NE(stored("token"), firstToken);
    EXPECT_EQ(lastLoginToken(), stored("token")) << "the login uses the renewed token";
    // The first start fetched 249 tables, so 0 here also shows that the count covers only the run
    // since the relaunch.
    EXPECT_EQ(count("GetMasterData"), 0);
    EXPECT_EQ(count("CreateUser"), 0);
    // With nothing to download or save, only the load's 250 of the 750 remains.
    EXPECT_EQ(gauge.max, 250) << "a load alone fills the whole gauge";
    // What the world map itself sends once it is up is its own affair: the road is the first twelve.
    const Strings sent = commands();
    ASSERT_GE(sent.size(), 12u);
    EXPECT_EQ(Strings(sent.begin(), sent.begin() + 5),
              (Strings{"CheckReview", "Login", "GetLoginBonus", "GetTotalLoginBonus", "CheckHarvest"}));
    // These seven are sorted because their order among themselves is not part of the check. The
    // five before them must come in exactly the order given.
    Strings batch(sent.begin() + 5, sent.begin() + 12);
    std::sort(batch.begin(), batch.end());
    EXPECT_EQ(batch, (Strings{"GetCustomizeGiant", "GetCustomizeUser", "GetEvent", "GetItemList",
                              "GetPlayerStatus", "GetUserAnimalPlant", "GetUserWorld"}));
    EXPECT_EQ(itemName(0), "ライフアップ") << "the tables came from the cache";
    // The day's first login brought the bonus records, ready for the world map's popups: the daily bonus
    // is the continued-login one.
    const Player::PlayerParam& p = PlayerManager::getInstance()->player->playerParam;
    EXPECT_TRUE(p.isLoginBonusPopup);
    EXPECT_EQ(engine::valueOf(p.loginBonus, "day").asInt(), 1);
    EXPECT_EQ(p.lastFriendMax, engine::valueOf(p.user_info, "friend_max").asInt());
    EXPECT_FALSE(logged("-- showTerms Layer --"));
}

TEST_F(StartupRoadTest, AFailedLoginShowsItsAlertStaysAtTheTitleAndSendsNothingAfterIt) {
    struct Case {
        const char* fault;
        bool staysAfterAlert;  // the alert's button keeps the player on the title
    };
    // The faults cover a result code inside a reply, a plain HTTP error and a failure of
    // CheckReview, which comes before the login. None has a times limit, so each lasts until it is
    // cleared.
    const Case cases[] = {
        {"Login:result=35", true},
        {"Login:result=11", false},
        {"Login:http=503", false},
        {"CheckReview:result=92", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        server_->clearFaults();
        // There is no driver before the first launch, so the first case launches and the later
        // ones relaunch.
        if (driver_) {
            relaunch();
        } else {
            launch();
        }
        reachTitle();
        fault(c.fault);
        tapScreen();
        // Stops at the terms as well, so that a login which got through by mistake fails the next
        // check without waiting for a time-out.
        ASSERT_TRUE(waitUntil([] { return step() == TitleScene::kFailed || step() == TitleScene::kTerms; }));
        EXPECT_EQ(step(), TitleScene::kFailed);
        // Gives a wrongly continued start 120 steps to leave the title or send something before
        // the checks.
        driver_->step(120);
        EXPECT_EQ(currentId(), 2);
        EXPECT_EQ(step(), TitleScene::kFailed);
        DialogLayer* alert = alertOnScreen();
        ASSERT_NE(alert, nullptr) << "the error watch shows the failure";
        EXPECT_TRUE(current()->getIsAlertShown());
        EXPECT_EQ(count("CreateUser") + count("GetMasterData"), 0) << "nothing runs on a failed login";
        EXPECT_EQ(title()->getTermsDialog(), nullptr);
        EXPECT_TRUE(title()->isTouchEnabled()) << "the title takes a new start";

        // Cleared before the alert is answered, so that the next start meets a healthy server.
        server_->clearFaults();
        tapDialogButton(alert, 0);
        if (!c.staysAfterAlert) {
            // The alert leads back to a fresh title by way of the opening.
            ASSERT_TRUE(waitForScene(3));
            ASSERT_TRUE(waitForScene(2));
        }
        driver_->step(40);
        ASSERT_EQ(currentId(), 2);
        // A tap starts again from the account login, and this time the login goes through.
        tapScreen();
        ASSERT_TRUE(waitUntil([] { return step() == TitleScene::kTerms || step() == TitleScene::kFailed; }));
        EXPECT_EQ(step(), TitleScene::kTerms);
    }
}

TEST_F(StartupRoadTest, ATableThatFailsStopsTheStartWithTheVersionUnstoredAndATapDownloadsAgain) {
    // With times=1 a single table request fails and the remaining 248 succeed.
    fault("GetMasterData:result=35,times=1");
    launch();
    reachTitle();
    tapScreen();
    ASSERT_TRUE(waitUntil([] { return step() == TitleScene::kTerms; }));
    tapDialogButton(title()->getTermsDialog(), 2);
    // Leaving the title also ends the wait, so a start that ran on despite the failure is caught
    // by the next line.
    ASSERT_TRUE(waitUntil([] { return step() == TitleScene::kFailed || currentId() != 2; }));
    ASSERT_EQ(step(), TitleScene::kFailed);
    EXPECT_EQ(count("GetMasterData"), 249) << "the other tables still came";
    // The stored version vouches for the whole cache. If it were written now, the next start would
    // read the cache with a table missing.
    EXPECT_EQ(stored("masterDataVersion"), "") << "an incomplete download is not the cached version";
    driver_->step(60);
    EXPECT_EQ(currentId(), 2);
    ASSERT_NE(alertOnScreen(), nullptr);

    tapDialogButton(alertOnScreen(), 0);
    driver_->step(40);
    // Drops the first attempt's requests. The 249 counted below then show that the retry fetches
    // every table and not just the one that failed.
    server_->clearRequests();
    tapScreen();
    ASSERT_TRUE(waitForScene(4)) << "at scene " << currentId() << ", step " << step();
    EXPECT_EQ(count("CreateUser"), 0) << "the account was made the first time";
    EXPECT_EQ(count("GetMasterData"), 249);
    EXPECT_EQ(stored("masterDataVersion"), server_->masterData().version());
}

TEST_F(StartupRoadTest, ATableTheDeviceCannotSaveStopsTheStartWithTheVersionUnstoredAndATapSavesAgain) {
    // Every table comes, but one cache file cannot be written: a folder stands where it would go.
    const std::filesystem::path blocked =
        std::filesystem::path(engine::FileUtils::getInstance()->getWritablePath()) /
        (MasterDataManager::getInstance()->masterDataNames.front() + ".plist");
    // The inner folder keeps the blocking one from being empty, so it can neither be written as a
    // file nor removed as an empty folder.
    std::filesystem::create_directories(blocked / "in-the-way");
    launch();
    reachTitle();
    tapScreen();
    ASSERT_TRUE(waitUntil([] { return step() == TitleScene::kTerms; }));
    tapDialogButton(title()->getTermsDialog(), 2);
    ASSERT_TRUE(waitUntil([] { return step() == TitleScene::kFailed || currentId() != 2; }));
    ASSERT_EQ(step(), TitleScene::kFailed);
    // Tells this case from a failed download: everything arrived, and only the save can have
    // stopped the start.
    EXPECT_EQ(count("GetMasterData"), 249) << "the download itself was whole";
    EXPECT_EQ(stored("masterDataVersion"), "") << "an incomplete save is not the cached version";
    ASSERT_NE(alertOnScreen(), nullptr);

    // The folder has to go before the second tap, or the save would fail again.
    std::filesystem::remove_all(blocked);
    tapDialogButton(alertOnScreen(), 0);
    driver_->step(40);
    tapScreen();
    ASSERT_TRUE(waitForScene(4)) << "at scene " << currentId() << ", step " << step();
    EXPECT_EQ(stored("masterDataVersion"), server_->masterData().version());
}

TEST_F(StartupRoadTest, AMasterDataVersionChangeOnTheServerDownloadsEveryTableAgain) {
    // The test edits a table, so it works on a copy and leaves the shared assets unchanged.
    const std::string assets = copyMasterData();
    // Takes the place of the server started in SetUp, and has to do so before the first start so
    // that the cache and the stored version come from the copy.
    startServer(assets);
    firstStart();
    const std::string oldVersion = stored("masterDataVersion");
    ASSERT_EQ(oldVersion, server_->masterData().version());
    ASSERT_EQ(itemName(0), "ライフアップ");

    // The server's item table changes and the server restarts with the same accounts.
    const std::filesystem::path items = std::filesystem::path(assets) / "master" / "item.json";
    std::stringstream text;
    text << std::ifstream(items).rdbuf();
    std::string changed = text.str();
    const std::string from = "ライフアップ";
    // Without a match the replace below would throw, so a changed fixture is reported here
    // instead.
    ASSERT_NE(changed.find(from), std::string::npos);
    changed.replace(changed.find(from), from.size(), "ライフアップ改");
    // The whole text was read before the file is truncated. The temporary stream closes at the end
    // of this statement, so the file is complete when the server starts again.
    std::ofstream(items, std::ios::trunc) << changed;
    startServer(assets);
    // The version has to follow the content of the tables, otherwise the client would have nothing
    // to notice.
    ASSERT_NE(server_->masterData().version(), oldVersion);

    relaunch();
    reachTitle();
    tapScreen();
    // The tutorial step was not moved on, so this player goes to the tutorial and not to the world
    // map.
    ASSERT_TRUE(waitForScene(4)) << "at scene " << currentId() << ", step " << step();
    // One changed table still brings all 249 down again, as the version covers the set as a whole.
    EXPECT_EQ(count("GetMasterData"), 249);
    EXPECT_EQ(count("CreateUser"), 0);
    EXPECT_EQ(stored("masterDataVersion"), server_->masterData().version());
    EXPECT_EQ(itemName(0), "ライフアップ改");
}

}  // namespace

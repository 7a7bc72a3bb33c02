/*
 * Shows the outcome of a run once the server has answered for it, then leads the player out. init
 * only prepares state; update polls the server, and the first settled reply schedules a single
 * set-up that builds the screen and, for a victory, the capsule lists. From there the main
 * screen's flow animation drives the order: it halts in holdStep, the button restarts it through
 * release, a trigger turns the page, and its end leaves the scene. The fields wait, page,
 * openState and isHeld record where this sequence stands, and most handlers test them first.
 */
#include "dungeon/GameResultScene.h"

#include <algorithm>
#include <cstdio>

#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "Util/StringManager.h"
#include "anime/AnimeManager.h"
#include "anime/AnimeSprite.h"
#include "data/AnimalManager.h"
#include "data/MasterDataManager.h"
#include "data/MasterTable.h"
#include "data/PlantManager.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "data/StageManager.h"
#include "dungeon/GameManager.h"
#include "dungeon/map/MapMaker.h"
#include "dungeon/results/LevelUpLayer.h"
#include "dungeon/results/ResultAvatar.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/MenuItem.h"
#include "net/ServerApiCalls.h"
#include "social/FriendRequestLayer.h"
#include "startup/FirstActionLayer.h"
#include "startup/TutorialManager.h"
#include "ui/BaseUI.h"
#include "ui/UI_Part.h"

namespace {

Player* player() {
    return PlayerManager::getInstance()->player;
}

// The search resumes behind the inserted text, so a replacement that contains the pattern is not
// replaced again. The pattern must not be empty, as an empty one matches everywhere and the loop
// would not end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

engine::Scene* GameResultScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    auto* layer = engine::createAutoreleased<GameResultScene>();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

GameResultScene::GameResultScene() = default;

GameResultScene::~GameResultScene() {
    engine::log("GameResultScene destructor");
    AnimeManager* animes = AnimeManager::getInstance();
    animes->removeSprite(avatarSprite);
    for (AnimeSprite* sprite : partySprites) animes->removeSprite(sprite);
    // These three lists are filled in step by buildGrid. Sprites of earlier pages were already
    // handed back by refreshPage, so only the current page's are left here.
    for (const auto* list : {&capsuleSprites, &newMarkSprites, &contentSprites})
        for (AnimeSprite* sprite : *list) animes->removeSprite(sprite);
    animes->removeSprite(levelUpAvatar);
    animes->removeSprite(levelUpEffect);
    if (touchListener)
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener.get());
}

bool GameResultScene::init() {
    engine::log("-- GameResultScene init --");
    if (!MultiResolutionLayer::init()) return false;
    animalRares.clear();
    plantRares.clear();
    creatureCapsules.clear();
    treasureRares.clear();
    isGetLayerShown = false;
    isGaugeDone = false;
    isExpDone = false;
    gaugeSoundId = -1;
    goldSoundId = -1;
    // No page is chosen yet; initResult sets 0 for a victory and 1 for a defeat.
    page = -1;

    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](engine::Touch*, engine::Event*) {
        // A touch while the capsules are opening one by one finishes the opening at once. In the
        // other states the touch changes nothing here.
        if (openState == 1) skipOpening();
        return true;
    };
    listener->onTouchMoved = [](engine::Touch*, engine::Event*) {};
    listener->onTouchEnded = [](engine::Touch*, engine::Event*) {};
    touchListener = listener;
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
        listener, kListenerPriority);
    rareTable = MasterDataManager::getInstance()->getMasterTable(kRareTable);
    scheduleUpdate();
    // The loading display stays until pollServer finds the server calls idle.
    setIsLoading(true, 0);
    return true;
}

void GameResultScene::update(float dt) {
    // The replies first: the error watch's stay branch clears a pending result.
    pollServer();
    MultiResolutionLayer::update(dt);
    for (AnimeSprite* sprite : capsuleSprites) sprite->update();
    if (isGetLayerShown && getLayer) getLayer->update(dt);
}

// Each reply is applied once, and only as the answer to the command this screen waits for: the run's
// last commands first, later the friend request. A reply of any other command (the guide report) is
// merged into the record and changes nothing here. A run's report that failed shows no result the server
// did not take: the record is read back from the server, the alert stands on this screen (or stood on the
// game-over screen before it), and once it is closed the player goes on to the world map.
void GameResultScene::pollServer() {
    ServerApiCalls* api = ServerApiCalls::getInstance();
    // Nothing is judged while a command is still under way, so the state in wait is looked at
    // again on the next frame.
    if (api->isWorking()) return;
    PlayerManager* players = PlayerManager::getInstance();
    GameManager* run = GameManager::getInstance();
    switch (wait) {
        case Wait::RESULT:
            setIsLoading(false, 0);
            run->pollRunReport(getIsAlertShown());
            switch (run->getRunReport()) {
                // Returning without touching wait keeps this case active, so the read-back is
                // polled again each frame until it ends in one of the outcomes below.
                case GameManager::Report::ReadBackDue:
                case GameManager::Report::ReadingBack:
                    return;
                case GameManager::Report::Unsettled:
                    run->endRunReport();
                    wait = Wait::REFUSED;
                    return;
                // A settled report goes straight to the set-up; no reply is merged on this path.
                case GameManager::Report::Settled:
                    run->endRunReport();
                    wait = Wait::NONE;
                    setUpOnce();
                    return;
                default:
                    break;
            }
            // With no result ready the wait goes on, and the next frame asks again.
            if (!api->isResultReady) return;
            run->endRunReport();
            // The record is brought up to date before the set-up is scheduled, because the
            // capsules and the defeat mark are later read from the player.
            players->serverDataUpdate();
            players->updateResultData();
            players->updateOverFlowTownObj();
            wait = Wait::NONE;
            setUpOnce();
            return;
        case Wait::REFUSED:
            // The screen is left only when no alert stands and both error checks pass; until then
            // this test is repeated each frame.
            if (getIsAlertShown() || api->checkResultError() || !api->checkHttpStatuCode()) return;
            wait = Wait::NONE;
            exitStep();
            return;
        case Wait::FRIEND_REQUEST:
            setIsLoading(false, 0);
            // The wait ends before the result is tested, so a refused request ends it as well and
            // a later reply is not taken for this one.
            wait = Wait::NONE;
            // A refused request leaves the popup on its request page; the error watch shows the alert.
            if (!api->isResultReady) return;
            players->serverDataUpdate();
            if (friendRequestLayer) friendRequestLayer->showResult();
            return;
        case Wait::NONE:
            if (api->isResultReady) players->serverDataUpdate();
            return;
    }
}

// The flag is set when the set-up is scheduled, not when it runs, so a second call during the
// delay adds nothing. That matters because the set-up opens a floor and appends to the capsule
// lists.
void GameResultScene::setUpOnce() {
    if (isSetUpScheduled) return;
    isSetUpScheduled = true;
    runAction(engine::Sequence::create(engine::DelayTime::create(kSetupDelaySeconds),
                                       engine::CallFunc::create([this] {
                                           initResult();
                                           // initResult has already refreshed the page with empty
                                           // lists. A victory therefore fills them and refreshes
                                           // again, which resets openState and builds the grid.
                                           if (isDefeat == 0) {
                                               setResultCapsulesData();
                                               refreshPage();
                                           }
                                       }),
                                       nullptr));
}

void GameResultScene::initResult() {
    ++setupCount;
    Player* p = player();
    openState = 0;
    hasSupporter = p && p->supportIndex != 0;
    page = 0;
    // The value is the player's result type rather than a plain flag: 0 is a victory and 1 is what
    // the game-over screen writes. Without a player record it counts as a victory.
    isDefeat = p ? p->gameResultType : 0;

    BaseUI* underlay = BaseUI::create();
    underlay->setData(kUnderlayScreen, 0);
    underlay->setPosition(0.0f, 0.0f);
    addChild(underlay, kUnderlayZ);

    mainScreen = BaseUI::create();
    mainScreen->setData(kMainScreen, 0);
    const int form = isDefeat ? 2 : 1;
    if (isDefeat) {
        // A defeat begins on the second page, so pageStep has nothing to turn and the first hold
        // starts the counters.
        page = 1;
    } else {
        // Once per run: the screen sets up once, and the count of open floors is never lowered.
        StageManager::getInstance()->openNextFloor();
    }
    mainScreen->setAnime(kIntroRow, form, 0);
    mainScreen->setAnime(kFlowRow, form, 1);
    // The flow row reports three moments: trigger 0 asks for a halt, trigger 1 turns the page, and
    // the end of play leaves the scene.
    mainScreen->setTriggerCallback(kFlowRow, 0, [this](engine::Ref*) { holdStep(); });
    // The frame check stands in for a first hold the animation does not mark; once the first hold has
    // come (and maybe been released) it leaves the animation alone.
    scheduleOnce(
        [this](float) {
            if (holdCount > 0) return;
            mainScreen->setAnimeFrame(kFlowRow, kHoldFrame - 1);
            holdStep();
        },
        static_cast<float>(kHoldFrame) / 60.0f, "firstHold");
    // The delay above turns frames into seconds at 60 frames a second; a hold frame of 90, for
    // example, would be checked after 1.5 seconds.
    mainScreen->setTriggerCallback(kFlowRow, 1, [this](engine::Ref*) { pageStep(); });
    mainScreen->setPlayEndCallback(kFlowRow, [this](engine::Ref*) { exitStep(); });
    addChild(mainScreen, kMainZ);

    buttonScreen = BaseUI::create();
    buttonScreen->setData(kButtonScreen, 0);
    buttonScreen->setIsImageVisible(std::vector<bool>{false, false});
    buttonScreen->setText(0, kOpenAllLabel);
    mainScreen->setNode(kButtonNode, buttonScreen);
    buttonScreen->setTouchCallback(
        0, [this](engine::Ref*) { buttonScreen->setAnime(0, 1, 1); },
        [this](engine::Ref*) { buttonScreen->setAnime(0, 2, 1); }, [this](engine::Ref*) { buttonStep(); },
        0.0f, -1);

    AnimeManager* animes = AnimeManager::getInstance();
    avatarSprite = animes->createAnime(kAvatarAnime, 0);
    avatarSprite->setAnime(isDefeat ? kDefeatPose : kVictoryPose);
    ResultAvatar::dress(avatarSprite);
    mainScreen->setNode(kAvatarNode, avatarSprite);
    for (int i = 0; i < 3; ++i) {
        const int id = ResultAvatar::unitAnimal(i);
        // An empty party slot leaves its sprite null, and its node on the main screen gets
        // nothing.
        if (id == 0) continue;
        partySprites[i] = animes->createAnime(kPartyAnime, 0);
        mainScreen->setNode(kFirstPartyNode + i, partySprites[i]);
        // The animation number is the animal's id times 16, so id 3 plays 48. buildGrid uses the
        // same base for animals and adds 5.
        partySprites[i]->setAnime(id * 16, 0, false);
    }

    StageManager* stages = StageManager::getInstance();
    mainScreen->setText(kDungeonNameText, stages->getDungeonName(stages->selectStage));
    // selectFloor counts from zero, as its use as a table index in getLooteryItemId shows, while
    // the stage name is asked for with one more: floor 0 gives name 1.
    mainScreen->setText(kStageNameText, stages->getStageName(stages->selectFloor + 1));
    // Both gauges start hidden, and refreshPage shows the one that suits the outcome: the defeat
    // gauge at once, the victory gauge with the item page.
    mainScreen->setIsAnimeVisible(kDefeatGaugeRow, false);
    mainScreen->setIsAnimeVisible(kVictoryGaugeRow, false);
    setUpCounters();
    // For a defeat this is the only refresh, so it has to leave the button ready; checkOpen does
    // that by finding no capsules.
    refreshPage();
    Kob_SoundManager::PlayMusic(isDefeat ? kDefeatMusic : kVictoryMusic);
}

// --- The flow animation ------------------------------------------------------------------------------------

// Both the trigger and the frame check mark the first hold point: whichever comes second finds the flow
// already held and does nothing, so the counters or the guide start once.
void GameResultScene::holdStep() {
    if (isHeld || mainScreen == nullptr) return;
    isHeld = true;
    ++holdCount;
    // A step of 0 halts the flow row where it is, and release sets it back to 1.
    mainScreen->setAnimeStep(kFlowRow, 0);
    // The counters belong to the second page. On a victory's first page the hold only shows the
    // capsule guide, and only if it has not been seen; the button is what moves the flow on.
    if (isDefeat == 1 || page == 1) {
        startCounters();
    } else if (!TutorialManager::getInstance()->getFirstAction(kCapsuleGuide)) {
        showFirstAction(kCapsuleGuide);
    }
}

void GameResultScene::pageStep() {
    // Only a victory still on its first page turns, so a repeated trigger cannot rebuild the item
    // grid and reset openState.
    if (isDefeat != 0 || page != 0) return;
    page = 1;
    refreshPage();
}

void GameResultScene::release() {
    // Releasing a flow that is not held does nothing. Clearing isHeld is also what lets holdStep
    // halt the flow again at its next mark.
    if (!isHeld) return;
    isHeld = false;
    mainScreen->setAnimeStep(kFlowRow, 1);
}

void GameResultScene::exitStep() {
    // This can be reached from the end of the flow and from a refused report, and the flag lets
    // only the first call change the scene.
    if (isLeaving) return;
    isLeaving = true;
    const bool tutorial = TutorialManager::getInstance()->getStep() <= kLastTutorialStep;
    SceneManager::getInstance()->changeScene(tutorial ? kTutorialScene : kWorldLoadScene,
                                             SceneManager::REPLACE);
}

void GameResultScene::showFirstAction(int id) {
    // The guide stays referenced until its callback resets the pointer.
    firstActionLayer = FirstActionLayer::showGuide(this, id, [this] { firstActionLayer.reset(); });
}

void GameResultScene::buttonStep() {
    buttonScreen->setAnime(0, 3, 1);
    Kob_SoundManager::PlaySound(kButtonSound);
    // The same button has a different task in each open state: in 0 it starts opening the
    // remaining capsules, in 1 it is ignored because the touch listener handles the skip, and in 2
    // it moves the flow on.
    switch (openState) {
        case 0:
            setAutoOpen();
            return;
        case 1:
            return;
        default:
            break;
    }
    if (page == 0) {
        openState = 0;
        release();
        return;
    }
    // The second page is not left until both the gauge and the experience display have finished;
    // an earlier tap only plays the button's animation and sound.
    if (!isGaugeDone || !isExpDone) return;
    if (hasSupporter && isDefeat == 0) {
        showFriendRequest();
    } else {
        release();
    }
}

// --- Friend request
// ------------------------------------------------------------------------------------------

void GameResultScene::showFriendRequest() {
    // One offer per run: a second tap while it is open, or after it, only releases the flow.
    if (friendRequestLayer) return;
    Player* p = player();
    const int uid = p ? engine::valueOf(p->selectedUserInfo, "user_id").asInt() : 0;
    // Without a record, or when the supporter is already a friend, there is nothing to offer and
    // the flow simply continues.
    if (p == nullptr || p->isFriendAlready(uid)) {
        release();
        return;
    }
    friendRequestLayer = engine::createAutoreleased<FriendRequestLayer>();
    if (!friendRequestLayer) {
        release();
        return;
    }
    // Both closing callbacks share this handler: the popup closes and the flow, held all this
    // time, runs on towards its end.
    auto dismiss = [this](FriendRequestLayer* popup) {
        popup->closeRequest();
        release();
    };
    friendRequestLayer->setData(0, dismiss, dismiss);
    friendRequestLayer->_requestCallback = [this](FriendRequestLayer*) {
        // One request per screen: the flag is set before the call, so repeated presses send
        // nothing more.
        if (isRequestSent) return;
        isRequestSent = true;
        setIsLoading(true, 0);
        const Player* record = player();
        const int id = record ? engine::valueOf(record->selectedUserInfo, "user_id").asInt() : 0;
        if (ServerApiCalls::getInstance()->serverApi_SendFriendRequest(id)) wait = Wait::FRIEND_REQUEST;
    };
    friendRequestLayer->setIsActive(true);
    addChild(friendRequestLayer.get(), kPopupZ);
}

// --- Capsules and pages
// -----------------------------------------------------------------------------------------

// The reply's rows are paired with the rarities sent by position: a row beyond the rarities of its kind
// has no capsule to show and is left out.
void GameResultScene::addCapsules(const engine::VariantList& reply, const std::vector<int32_t>& rares,
                                  int kind, std::vector<GetLayer::treasureParam>& into, const char* key) {
    if (reply.size() > rares.size())
        engine::log("-- %s: %zu rows for %zu capsules; the rest are left out --", key, reply.size(),
                    rares.size());
    // The shorter list sets the count: 5 rows with 3 rarities give 3 capsules, and 2 rows with 3
    // rarities give 2.
    const size_t n = std::min(reply.size(), rares.size());
    for (size_t i = 0; i < n; ++i) {
        GetLayer::treasureParam capsule;
        capsule.kind = kind;
        capsule.rare = rares[i];
        // A row that is not a map still adds a capsule, so the rows after it keep their places;
        // its type and new mark then stay as treasureParam sets them.
        if (reply[i].getType() == engine::Variant::Type::MAP) {
            const engine::VariantMap& row = reply[i].asVariantMap();
            capsule.type = engine::valueOf(row, "type").asInt();
            capsule.isNew = engine::valueOf(row, "new").asBool();
        }
        capsule.isOpened = false;
        into.push_back(capsule);
    }
}

void GameResultScene::setResultCapsulesData() {
    const Player* p = player();
    if (p == nullptr) return;
    animalRares = p->animalCapsuleRares;
    plantRares = p->plantCapsuleRares;
    treasureRares = p->treasureBoxRares;
    const Player::PlayerParam& param = p->playerParam;
    // Animals and then plants share the first page's list, while treasure boxes fill the second
    // page's. The calls append, so running this twice would double the capsules; setUpOnce
    // prevents that.
    addCapsules(param.get_animal_info, animalRares, 0, creatureCapsules, "get_animal_info");
    addCapsules(param.get_plant_info, plantRares, 1, creatureCapsules, "get_plant_info");
    addCapsules(param.get_treasure_info, treasureRares, 2, itemCapsules, "get_treasure_info");
}

// The reference is to the live list, so marking a capsule opened through it is remembered by
// checkOpen. Any page other than 0 means the item list.
std::vector<GetLayer::treasureParam>& GameResultScene::pageList() {
    return page == 0 ? creatureCapsules : itemCapsules;
}

void GameResultScene::refreshPage() {
    if (mainScreen == nullptr) return;
    // All four nodes are hidden first and each branch below shows only its own, so nothing of the
    // previous page stays visible.
    for (int node : {kCapsulePageNode, kItemPageNode, kDefeatPanelNode, kItemPanelNode})
        mainScreen->setIsNodeVisible(node, false);
    openState = 0;
    AnimeManager* animes = AnimeManager::getInstance();
    // The sprite, cell and item lists are matched to the page's capsules by index. They must be
    // emptied before a new grid is built, or the indices would point at the old page.
    auto forgetSprites = [this, animes] {
        capsuleCells.clear();
        capsuleItems.clear();
        for (auto* list : {&capsuleSprites, &contentSprites, &newMarkSprites}) {
            for (AnimeSprite* sprite : *list) animes->removeSprite(sprite);
            list->clear();
        }
    };
    if (isDefeat) {
        mainScreen->setIsNodeVisible(kDefeatPanelNode, true);
        mainScreen->setIsAnimeVisible(kDefeatGaugeRow, true);
        mainScreen->setAnime(kDefeatPanelRow, 2, 1);
        // A defeat has no grid. With the sprite list empty, checkOpen sets openState to 2, and the
        // button can move on as soon as the counters are done.
        forgetSprites();
        checkOpen();
        return;
    }
    int emptyText = kCapsuleEmptyText;
    int gridNode = kCapsuleGridNode;
    float gridHeight = kCapsuleGridHeight;
    if (page == 0) {
        mainScreen->setIsNodeVisible(kCapsulePageNode, true);
    } else {
        mainScreen->setIsNodeVisible(kItemPageNode, true);
        mainScreen->setIsNodeVisible(kItemPanelNode, true);
        mainScreen->setIsAnimeVisible(kVictoryGaugeRow, true);
        mainScreen->setAnime(kItemPageRow, 2, 0);
        emptyText = kItemEmptyText;
        gridNode = kItemGridNode;
        gridHeight = kItemGridHeight;
    }
    const int n = static_cast<int>(pageList().size());
    mainScreen->setIsTextVisible(emptyText, n == 0);
    // An empty page has nothing to open, so the button offers the next step straight away, in line
    // with the state checkOpen sets below.
    buttonScreen->setText(0, n > 0 ? kOpenAllLabel : kNextLabel);
    forgetSprites();
    if ((page == 0 || page == 1) && n > 0) buildGrid(n, gridNode, gridHeight);
    checkOpen();
}

void GameResultScene::buildGrid(int n, int gridNode, float gridHeight) {
    AnimeManager* animes = AnimeManager::getInstance();
    const std::vector<GetLayer::treasureParam>& list = pageList();
    // Needs n of at least 1. The division rounds up: with 5 columns, 5 capsules give 4 / 5 + 1 = 1
    // row and 6 give 5 / 5 + 1 = 2.
    const int rows = (n - 1) / kColumns + 1;
    CustomMenu* listMenu = CustomMenu::create();
    std::vector<CustomMenu*> rowMenus;
    for (int r = 0; r < rows; ++r) {
        // Only the last row can be short, and only when n is not a multiple of the columns: with 5
        // columns, 7 capsules leave 2 in the second row, while 10 fill both rows.
        const int inRow = r < rows - 1 || n % kColumns == 0 ? kColumns : n % kColumns;
        CustomMenu* rowMenu = CustomMenu::create();
        // Each row gets a full set of items. The surplus ones stay blank and have no callback, so
        // a short row is laid out in the same columns as a full one.
        for (int c = 0; c < kColumns; ++c) {
            engine::MenuItem* item = engine::MenuItem::create();
            item->setContentSize(engine::Size(kCellSize, kCellSize));
            item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            const int index = r * kColumns + c;
            // The tag is the capsule's index in the page list; showGetlayer uses it to find both
            // the capsule and its sprite.
            item->setTag(index);
            rowMenu->addChild(item);
            if (c >= inRow) continue;
            const GetLayer::treasureParam& capsule = list[static_cast<size_t>(index)];
            item->setCallback([this](engine::Ref* sender) { showGetlayer(sender); });
            BaseUI* cell = BaseUI::create();
            cell->setData(kCellScreen, 0);
            cell->setScale(kCellScale);
            cell->setIsButtonTouch(0, false);
            item->addChild(cell);

            AnimeSprite* sprite = animes->createAnime(kCapsuleAnime, 0);
            // Each kind has its own range: for rarity 2 an animal capsule plays (2 + 3) * 2 = 10,
            // a plant capsule (2 + 8) * 2 = 20 and a treasure box 2 + 1 = 3.
            const int anime = capsule.kind == 0   ? (capsule.rare + 3) * 2
                              : capsule.kind == 1 ? (capsule.rare + 8) * 2
                                                  : capsule.rare + 1;
            sprite->setAnime(anime, 1, false);
            cell->setNode(0, sprite);
            // The content's animation follows from the type in the same way: type 2 gives 37 for
            // an animal, 23 for a plant and 28 for a treasure.
            AnimeSprite* content = nullptr;
            if (capsule.kind == 0) {
                content = animes->createAnime(kPartyAnime, 0);
                content->setAnime(capsule.type * 16 + 5);
            } else if (capsule.kind == 1) {
                content = animes->createAnime(kPlantAnime, 0);
                content->setAnime(capsule.type * 5 + 13);
            } else {
                content = animes->createAnime(kCapsuleAnime, 0);
                content->setAnime(capsule.type + 26, 1, false);
            }
            sprite->addPartsChild("item", content);
            AnimeSprite* mark = animes->createAnime(kNewMarkAnime, 0);
            mark->setAnime(0);
            sprite->addPartsChild("txt_new", mark);
            mark->setVisible(!capsule.isNew);
            // Step 0 keeps the capsule closed; opening it later means setting the step to 1.
            sprite->setAnimeStep(0.0f);
            // Capsules are visited in list order and each adds one entry to all five lists, so
            // entry i belongs to capsule i. Leaving one push out would shift every lookup after
            // it.
            capsuleSprites.push_back(sprite);
            contentSprites.push_back(content);
            newMarkSprites.push_back(mark);
            capsuleCells.push_back(cell);
            capsuleItems.push_back(item);
        }
        rowMenu->alignItemsHorizontallyWithPadding(kCellSpacing);
        rowMenu->setPositionY(kRowMenuY);
        engine::MenuItem* rowItem = engine::MenuItem::create();
        rowItem->setContentSize(engine::Size(0.0f, kCellSize));
        rowItem->addChild(rowMenu);
        listMenu->addChild(rowItem);
        rowMenus.push_back(rowMenu);
    }
    // With no padding the rows are exactly one cell high, which agrees with the row count and cell
    // size given to the scroll node below.
    listMenu->alignItemsVerticallyWithPadding(0.0f);
    scrollNode = CustomScrollNode::create();
    // The view never reaches past the node that holds it: a holder smaller than the grid's view scrolls
    // the rows through what it shows.
    engine::Size view(kGridWidth, gridHeight);
    if (const engine::Node* holder = mainScreen->getWidget(PartNode, gridNode)) {
        const engine::Size room = holder->getContentSize();
        // A holder without a size does not limit the view; otherwise the smaller value wins, so a
        // view 500 wide in a holder 400 wide becomes 400.
        if (room.width > 0.0f) view.width = std::min(view.width, room.width);
        if (room.height > 0.0f) view.height = std::min(view.height, room.height);
    }
    scrollNode->initialize(engine::Vec2(0.0f, 0.0f), view);
    scrollNode->setScrollHeight(listMenu, rows, static_cast<int>(kCellSize), 0);
    scrollNode->setSubMenu(rowMenus);
    mainScreen->setNode(gridNode, scrollNode);
}

engine::Node* GameResultScene::getCapsuleItem(int i) const {
    return i >= 0 && static_cast<size_t>(i) < capsuleItems.size() ? capsuleItems[static_cast<size_t>(i)]
                                                                  : nullptr;
}

// Returns 1 when no shown capsule is closed, which includes a page without any, and then also
// moves the button on to its next step. With one still closed it returns 0 and leaves openState
// alone.
int GameResultScene::checkOpen() {
    const std::vector<GetLayer::treasureParam>& list = page == 0 ? creatureCapsules : itemCapsules;
    for (size_t i = 0; i < capsuleSprites.size(); ++i) {
        if (i < list.size() && !list[i].isOpened) return 0;
    }
    openState = 2;
    if (buttonScreen) buttonScreen->setText(0, kNextLabel);
    return 1;
}

std::string GameResultScene::getRareText(int rare) const {
    // A rarity outside the table gives an empty text, so the sharing message is still built, just
    // without a rarity.
    if (rare < 0 || static_cast<size_t>(rare) >= rareTable.size()) {
        engine::log("-- GameResultScene: rarity %d is outside the %zu rarities --", rare, rareTable.size());
        return "";
    }
    return MasterTable::cell(rareTable, rare, "abbreviation", "GameResultScene::getRareText").asString();
}

void GameResultScene::showGetlayer(engine::Ref* sender) {
    // While a popup is open, further taps on capsules are ignored; its closing callback clears the
    // flag.
    if (isGetLayerShown || sender == nullptr) return;
    const int n = static_cast<engine::Node*>(sender)->getTag();
    std::vector<GetLayer::treasureParam>& list = pageList();
    if (n < 0 || static_cast<size_t>(n) >= list.size() || static_cast<size_t>(n) >= capsuleSprites.size())
        return;
    GetLayer::treasureParam& capsule = list[static_cast<size_t>(n)];
    if (page == 0) {
        const std::string name = capsule.kind == 0 ? AnimalManager::getInstance()->getAnimalName(capsule.type)
                                                   : PlantManager::getInstance()->getName(capsule.type);
        // The rarity goes in before the name, so a name that happened to contain the first
        // placeholder would stay as it is.
        const std::string share = replaceAll(
            replaceAll(StringManager::getInstance()->getSnsText(0), "XXX", getRareText(capsule.rare)), "YYY",
            name);
        isGetLayerShown = true;
        getLayer = engine::createAutoreleased<GetLayer>();
        // The share text is captured by value because the callback runs long after this method has
        // returned.
        getLayer->setData(
            capsule, [this, share](GetLayer*) { takeScreenShotTweet(share); },
            [this](GetLayer* popup) {
                isGetLayerShown = false;
                popup->setIsActive(false);
            });
        getLayer->setIsActive(true);
        addChild(getLayer.get(), kPopupZ);
        engine::log("-- type %d rare %d result %d --", capsule.kind, capsule.rare, capsule.type);
    } else {
        engine::log("-- treasure box rare %d --", capsule.rare);
    }
    // A tap opens a closed capsule as well. One already open keeps its state, but on the first
    // page its popup can be shown again.
    if (!capsule.isOpened) {
        capsule.isOpened = true;
        capsuleSprites[static_cast<size_t>(n)]->setAnimeStep(1.0f);
    }
    // Opening the last capsule by hand has the same result as opening all: the button changes to
    // the next step.
    checkOpen();
}

void GameResultScene::openCapsule(int n, bool withSound) {
    std::vector<GetLayer::treasureParam>& list = pageList();
    if (n < 0 || static_cast<size_t>(n) >= capsuleSprites.size() || static_cast<size_t>(n) >= list.size())
        return;
    capsuleSprites[static_cast<size_t>(n)]->setAnimeStep(1.0f);
    list[static_cast<size_t>(n)].isOpened = true;
    // The sound is optional because skipOpening opens the whole page in one go and would otherwise
    // start one sound for each capsule.
    if (withSound) Kob_SoundManager::PlaySound(page == 0 ? kCapsuleOpenSound : kTreasureOpenSound);
}

void GameResultScene::setAutoOpen() {
    // With nothing left to open, checkOpen has already set the finished state and no action is
    // needed.
    if (checkOpen() == 1) return;
    openState = 1;
    std::vector<engine::FiniteTimeAction*> steps;
    const std::vector<GetLayer::treasureParam>& list = pageList();
    for (size_t n = 0; n < capsuleSprites.size() && n < list.size(); ++n) {
        // Capsules opened by hand take no time in the sequence. Three closed ones give three pairs
        // of delay and opening, so the last opens after 3 times kOpenAllStepSeconds.
        if (list[n].isOpened) continue;
        steps.push_back(engine::DelayTime::create(kOpenAllStepSeconds));
        const int index = static_cast<int>(n);
        steps.push_back(engine::CallFunc::create([this, index] { openCapsule(index, true); }));
    }
    steps.push_back(engine::CallFunc::create([this] {
        openState = 2;
        buttonScreen->setText(0, kNextLabel);
        engine::log("-- Open End --");
    }));
    // The action is kept so that skipOpening can stop it.
    autoOpenAction = engine::Sequence::create(steps);
    mainScreen->runAction(autoOpenAction.get());
}

void GameResultScene::skipOpening() {
    // The sequence is stopped before the rest is opened, so its remaining steps cannot play their
    // sounds later. Its final step is lost with it, which is why the state and the label are set
    // here again.
    if (autoOpenAction) mainScreen->stopAction(autoOpenAction.get());
    autoOpenAction = nullptr;
    // This runs over all capsules, including those already open, for which opening again changes
    // nothing in the list.
    for (size_t n = 0; n < capsuleSprites.size(); ++n) openCapsule(static_cast<int>(n), false);
    openState = 2;
    buttonScreen->setText(0, kNextLabel);
}

int GameResultScene::getLooteryItemId(int kind, int rare) const {
    const std::vector<engine::VariantList>* tables = kind == 0   ? &animalLotteryTables
                                                     : kind == 1 ? &plantLotteryTables
                                                                 : &treasureLotteryTables;
    // A rarity without a table, or a floor without a row, gives 0 rather than a draw.
    if (rare < 0 || static_cast<size_t>(rare) >= tables->size()) return 0;
    const engine::VariantList& table = (*tables)[static_cast<size_t>(rare)];
    const int floor = StageManager::getInstance()->selectFloor;
    if (floor < 0 || static_cast<size_t>(floor) >= table.size() ||
        table[static_cast<size_t>(floor)].getType() != engine::Variant::Type::MAP)
        return 0;
    const engine::VariantMap& row = table[static_cast<size_t>(floor)].asVariantMap();
    std::vector<int32_t> ratios;
    std::vector<int32_t> ids;
    for (int k = 1; k <= 5; ++k) {
        char key[16];
        std::snprintf(key, sizeof key, "ratio%d", k);
        const int ratio = engine::valueOf(row, key).asInt();
        // An entry with ratio 0 is dropped together with its type, which keeps both lists
        // parallel: ratios 70, 0, 30 with types 4, 5, 6 become {70, 30} and {4, 6}.
        if (ratio == 0) continue;
        ratios.push_back(ratio);
        std::snprintf(key, sizeof key, "type%d", k);
        ids.push_back(engine::valueOf(row, key).asInt());
    }
    return MapMaker::getLotteryMapChipId(MapMaker::getTotalRation(ratios), ratios, ids);
}

void GameResultScene::replayCallback(engine::Ref*) {
    SceneManager::getInstance()->changeScene(7, SceneManager::REPLACE);
}

// Goes straight to the world load scene; the choice of the tutorial scene is made only in
// exitStep.
void GameResultScene::worldMapCallback(engine::Ref*) {
    SceneManager::getInstance()->changeScene(kWorldLoadScene, SceneManager::REPLACE);
}

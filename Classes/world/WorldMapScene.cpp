// The world map's set-up, per-frame order, scrolling, ride and big jump, tower-building show, refresh and
// town banner.
#include "world/WorldMapScene.h"

#include <algorithm>
#include <cstdlib>

#include "Util/CustomMenu.h"
#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "anime/AnimeManager.h"
#include "anime/AnimeSprite.h"
#include "data/PlayerManager.h"
#include "data/StageManager.h"
#include "dungeon/avatar/CharacterManager.h"
#include "dungeon/screens/DungeonSettingLayer.h"
#include "dungeon/screens/StageDetailScene.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "startup/FirstActionLayer.h"
#include "ui/BaseUI.h"
#include "ui/UI_Part.h"
#include "world/parts/GroundManager.h"
#include "world/parts/PartsManager.h"
#include "world/parts/WorldCharaManager.h"
#include "world/parts/WorldGuardianManager.h"
#include "world/parts/WorldSkyManager.h"

using engine::valueOf;

namespace {

// Tab number handed to the base layer when a friend's world is shown; the player's own world uses
// 0.
constexpr int kVisitTab = 7;
constexpr float kGuardianTapWidth = 300.0f;
constexpr float kGuardianTapHeight = 400.0f;
constexpr float kGuardianTapY = -400.0f;
constexpr float kTowerBuiltScale = 1.5f;

// Looks the record up afresh on each call, so no stale pointer is kept across a change of player.
// It is null while no player is loaded, and each caller has to test for that.
Player::PlayerParam* record() {
    Player* player = PlayerManager::getInstance()->player;
    return player ? &player->playerParam : nullptr;
}

// Reads one number from the user info. Without a player record it gives 0, so tests such as
// "tutorial_step above 11" fail and the feature behind them stays off.
int userInt(const char* key) {
    Player::PlayerParam* p = record();
    return p ? valueOf(p->user_info, key).asInt() : 0;
}

// The dungeon avatar's look as the player record gives it.
struct AvatarLook {
    // Both fields start at 0 and are filled through the pointer given to
    // updateCharcterDataFromPlayer in dressAvatarAndGuardian.
    int gender = 0;
    int avatarId = 0;
};

// n × (move by d in t, move by −d in t).
engine::FiniteTimeAction* shake(int n, float t, engine::Vec2 d) {
    // Each pair of moves cancels out, so the node ends where it began. The whole takes 2 × n × t
    // seconds: shake(3, 0.2f, d) lasts 1.2 seconds.
    std::vector<engine::FiniteTimeAction*> moves;
    for (int i = 0; i < n; ++i) {
        moves.push_back(engine::MoveBy::create(t, d));
        moves.push_back(engine::MoveBy::create(t, -d));
    }
    return engine::Sequence::create(moves);
}

}  // namespace

engine::Scene* WorldMapScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) return nullptr;
    // A layer that cannot be made leaves the scene empty but still returned, so a non-null result
    // does not prove that a map is in it.
    if (WorldMapScene* layer = engine::createAutoreleased<WorldMapScene>()) scene->addChild(layer);
    return scene;
}

WorldMapScene::~WorldMapScene() {
    engine::log("WorldMapScene destructor");
    *alive_ = false;
    // The parts live in a singleton that outlasts this scene, so they are taken down by hand. Its
    // towerTapCallback may still hold this scene's lambda, which does nothing once the alive flag
    // is false.
    PartsManager::getInstance()->destroy();
    Kob_SoundManager::StopMusic();
    Kob_SoundManager::StopSound();
    if (touchListener) getEventDispatcher()->removeEventListener(touchListener.get());
    if (Player::PlayerParam* p = record()) {
        // buildParts reads these lists when a world is built. Emptying them keeps the plants and
        // animals of this world, perhaps a friend's, out of the next one.
        p->world_animal_info.clear();
        p->world_plant_info.clear();
    }
}

// Never less than 1: with no record, or a count of 0, the first town is still open and the ring
// has somewhere to stand.
int WorldMapScene::openedTowns() const {
    Player::PlayerParam* p = record();
    return std::max(1, p ? p->openTownCount : 1);
}

bool WorldMapScene::init() {
    engine::log("-- WorldMapScene init --");
    PlayerManager* players = PlayerManager::getInstance();
    // Taken before anything else because the base layer's tab depends on it, and because
    // refreshWorldIcon, reached through showWorldIcon below, sets visitUserId back to 0. From then
    // on only visitMode remembers that this is a visit.
    visitMode = players->visitUserId != 0 ? 1 : 0;
    rideState = kOnFoot;
    jumpTargetBlock = 0;
    isCommandOpen = false;
    towerBuildingStep = 0;
    goldBefore = goldNow = harvestGold = 0;
    isHarvestChecking = isHarvestReady = false;
    worldScale = 1.0f;
    AnimeManager::getInstance()->clearSprite();
    // A failed base set-up leaves here before any world object is made, so worldLayer and
    // touchListener are still null; the destructor tests the listener for this reason.
    if (!WorldSceneLayer::init(visitMode ? kVisitTab : 0, true)) return false;
    if (!visitMode) initHarvestCheck();

    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    moveState = previousMoveState = kStill;
    // The left edge is cut to a whole number and the right edge is mirrored from it, which keeps
    // the still zone centred. With a width of 640, 307.2 becomes 307 and the right edge is 333, so
    // 26 units in the middle do not scroll.
    leftThreshold = static_cast<int>(visible.width * kThresholdShare);
    rightThreshold = static_cast<int>(visible.width - static_cast<float>(leftThreshold));

    worldLayer = engine::Layer::create();
    worldLayer->setScale(worldScale);
    addChild(worldLayer, kWorldZ);
    // The ground comes first: buildParts places the parts on the ring that getGround returns.
    GroundManager::getInstance()->init(worldLayer);
    WorldSkyManager::getInstance()->init(worldLayer);
    if (auto* gradient = WorldSkyManager::getInstance()->getGradient()) gradient->setScale(1.0f, 1.0f);
    buildParts();
    // The parts manager may keep the callback longer than this scene lives. The shared flag is
    // copied into it and tested before the scene is touched.
    std::shared_ptr<bool> alive = alive_;
    PartsManager::getInstance()->towerTapCallback = [this, alive](engine::Ref* tower) {
        if (*alive) onTouchTower(tower);
    };

    // Avatar and guardian must exist before dressAvatarAndGuardian, which skips whichever of them
    // is null, and before moveRingTo, which does nothing without the avatar.
    WorldCharaManager::getInstance()->instant(worldLayer);
    WorldGuardianManager::getInstance()->instant(worldLayer);
    dressAvatarAndGuardian();
    if (WorldGuardian* guardian = WorldGuardianManager::getInstance()->getGuardian()) {
        engine::MenuItem* item =
            engine::MenuItem::create([this](engine::Ref* sender) { onTouchGuardian(sender); });
        // An invisible tap area hung on the guardian's head part. Anchored at its bottom centre
        // and placed at y −400, it covers x −150 to 150 and y −400 to 0 in that part's
        // coordinates, and it moves along with the part.
        item->setContentSize(engine::Size(kGuardianTapWidth, kGuardianTapHeight));
        item->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        item->setPosition(0.0f, kGuardianTapY);
        CustomMenu* menu = CustomMenu::create(item);
        menu->setPosition(0.0f, 0.0f);
        guardian->getSprite()->addPartsChild(WorldGuardian::kHeadPart, menu);
    }

    // A plain black sheet, clear until guardianJump fades it in. Centred and 100 units taller than
    // the view, it reaches 50 units past the top and the bottom.
    blackCover = engine::Sprite::create();
    blackCover->setTextureRect(engine::Rect(0.0f, 0.0f, visible.width, visible.height + 100.0f));
    blackCover->setPosition(visible.width * 0.5f, visible.height * 0.5f);
    blackCover->setColor(engine::Color3B(0, 0, 0));
    blackCover->setOpacity(0);
    addChild(blackCover);

    // The record counts one town past the last after the bingo stage: stay within the towns there are.
    const int towns = std::max(1, PartsManager::getInstance()->getTownCount());
    const int opened = openedTowns();
    const int last = PlayerManager::getInstance()->getLastClearStage();
    StageManager* stages = StageManager::getInstance();
    // With 14 towns: opened 5 and last 5 selects town 5; opened 3 and last 4 selects town 1, as
    // the last cleared stage is not open here; opened 15 and last 15 is capped to 14. The cap
    // keeps getTowerBlockNo on a town that exists.
    stages->selectStage = std::min(opened < last ? 1 : last, towns);
    currentBlock = PartsManager::getInstance()->getTowerBlockNo(stages->selectStage);
    if (Player::PlayerParam* p = record())
        p->isAdmissionTown = PartsManager::getInstance()->isAdmissionTown(currentBlock);
    // Turns the ring from the avatar's starting block to the selected town, so that ring, avatar
    // and currentBlock agree before the first frame.
    moveRingTo(currentBlock);

    bannerCounter = 0;
    bannerKind = 1;
    // Called after the stage was selected: on a visit it also resets the clear stage and ends the
    // visit in the player manager.
    showWorldIcon();
    showWorldLog();
    initWorldPopUp();
    // This only arms the show. The first update that runs with this scene current moves step 1 on
    // to step 2, so the building does not start behind another screen.
    if (stages->checkStageClear() && !players->getIsTownClear(stages->selectStage)) towerBuildingStep = 1;
    Kob_SoundManager::PlayMusic(kWorldMusic);

    touchListener = engine::EventListenerTouchOneByOne::create();
    // Touches are passed on, so buttons, towers and the guardian still get their taps while the
    // scene watches for drags.
    touchListener->setSwallowTouches(false);
    touchListener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    touchListener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    touchListener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    touchListener->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { onTouchCancelled(t, e); };
    // Registered by priority and not by node, so the listener does not go with the layer; the
    // destructor removes it.
    getEventDispatcher()->addEventListenerWithFixedPriority(touchListener.get(), kListenerPriority);
    scheduleUpdate();
    engine::log("-- WorldMapScene Init End --");
    return true;
}

// Fills the world from the player record, for init and for updateWorldMap alike. The parts are
// bound to the ground ring first, then the towns are opened, and only then are plants and animals
// put on them.
void WorldMapScene::buildParts() {
    PartsManager* parts = PartsManager::getInstance();
    parts->init(GroundManager::getInstance()->getGround());
    parts->stageOpen(openedTowns());
    Player::PlayerParam* p = record();
    // Copies of the record's lists, or empty lists when there is no record, so both calls below
    // run in either case.
    const engine::VariantList plants = p ? p->world_plant_info : engine::VariantList{};
    const engine::VariantList animals = p ? p->world_animal_info : engine::VariantList{};
    parts->putoutPlantsFromPlayerManager(plants);
    parts->putoutAnimalsFromPlayerManager(animals);
}

void WorldMapScene::dressAvatarAndGuardian() {
    AvatarLook look;
    PlayerManager::getInstance()->updateCharcterDataFromPlayer(&look);
    // The costume's cell for this gender (the table's cell column), not the gender itself.
    const int cell = CharacterManager::getInstance()->getAvatarCellNo(look.avatarId, look.gender);
    // The walking avatar and the two avatar figures on the guardian get the same id and cell.
    // Change them together, or the avatar would look different once it rides.
    if (WorldVuzo* vuzo = WorldCharaManager::getInstance()->getVuzo()) vuzo->setAvatorId(look.avatarId, cell);
    if (WorldGuardian* guardian = WorldGuardianManager::getInstance()->getGuardian()) {
        Player::PlayerParam* p = record();
        guardian->setAvatorId(p ? p->guardianUnits[0].avatarCategoryId : 0);
        guardian->setShoulderVuzoAvatorId(look.avatarId, cell);
        guardian->setSubVuzoAvatorId(look.avatarId, cell);
    }
}

// Jumps the ring to a block without walking there. It brings the avatar's ringSlot and block up to
// date but leaves currentBlock to the caller.
void WorldMapScene::moveRingTo(int block) {
    WorldVuzo* vuzo = WorldCharaManager::getInstance()->getVuzo();
    if (vuzo == nullptr) return;
    // The distance is measured from the avatar's old block, so that field may only be overwritten
    // at the end. From block 10 to block 6, d is −4 and the ring makes four steps left; with d 0
    // it does not turn.
    const int d = block - vuzo->block;
    GroundManager* ground = GroundManager::getInstance();
    for (int i = 0; i < std::abs(d); ++i) d < 0 ? ground->Left() : ground->Right();
    // moveLeft and moveRight find the block marks through this slot, so it has to change whenever
    // the block does.
    vuzo->ringSlot = PartsManager::numberDivision(block, 7);
    vuzo->block = block;
}

void WorldMapScene::update(float dt) {
    WorldSceneLayer::update(dt);
    // The base layer keeps running under other screens, but the world stands still: no popup,
    // refresh, scroll or building step happens until this scene is current again.
    if (SceneManager::getInstance()->currentSceneId != kSceneId) return;
    showWorldPopUp();
    // The refresh comes before the guardian and avatar are fetched and driven, so the rest of the
    // frame works on the new look and the rebuilt parts.
    refleshWorld();
    WorldGuardian* guardian = WorldGuardianManager::getInstance()->getGuardian();
    WorldVuzo* vuzo = WorldCharaManager::getInstance()->getVuzo();
    // A missing guardian counts as carrying nobody. Avatar and ground get the same value within a
    // frame.
    const int carrying = guardian ? guardian->getCarryingFlag() : 0;
    WorldCharaManager::getInstance()->update(dt, carrying);
    // The avatar has already been updated, so the guardian gets its view rectangle of this frame.
    // In the same way the parts below get the guardian's rectangle after its own update.
    WorldGuardianManager::getInstance()->update(dt, vuzo ? vuzo->getViewRect() : engine::Rect());
    GroundManager::getInstance()->update(dt, carrying, currentBlock);
    PartsManager::getInstance()->update(dt, currentBlock,
                                        guardian ? guardian->getGuardianRect() : engine::Rect());
    WorldSkyManager::getInstance()->update(dt, PartsManager::getInstance()->getBushRate(currentBlock));
    if (moveState == kMovingLeft) {
        moveLeft();
    } else if (moveState == kMovingRight) {
        moveRight();
    } else if (previousMoveState != kStill) {
        // Reached once per scroll: in the first frame where moveState is still and the frame
        // before was not. The admission flag of the town is therefore renewed when the scroll
        // ends, not at each step.
        moveStop();
        if (Player::PlayerParam* p = record())
            p->isAdmissionTown = PartsManager::getInstance()->isAdmissionTown(currentBlock);
    }
    // Must follow the test above; set earlier, it would hide the change from moving to still and
    // moveStop would never run.
    previousMoveState = moveState;
    if (towerBuildingStep == 1) {
        // The step leaves 1 at once, so the show starts a single time. From here
        // setTowerBuildingStep drives itself through delayed calls.
        towerBuildingStep = 2;
        setTowerBuildingStep(2);
    }
}

// --- Touch scrolling ------------------------------------------------------------------------------------

bool WorldMapScene::onTouchBegan(engine::Touch*, engine::Event*) {
    // Accepting each touch is what brings the later move and end events here. Scrolling starts
    // with the first move, so a plain tap does not scroll.
    return true;
}

void WorldMapScene::onTouchMoved(engine::Touch* touch, engine::Event*) {
    // While the guardian walks, jumps or a tower is being built, drags cannot start or steer a
    // scroll, which would shift currentBlock under the running sequence.
    if (rideState != kOnFoot && rideState != kRiding) return;
    const float x = touch->getLocation().x;
    // With edges 307 and 333, x 306 goes left, 307 to 333 stands still and 334 goes right. The
    // finger's place counts, not the direction of its drag.
    if (x < static_cast<float>(leftThreshold))
        moveState = kMovingLeft;
    else if (x > static_cast<float>(rightThreshold))
        moveState = kMovingRight;
    else if (moveState != kStill)
        moveState = kStill;
}

void WorldMapScene::onTouchEnded(engine::Touch*, engine::Event*) {
    // Only the wish is recorded; the next update sees the change and calls moveStop.
    moveState = kStill;
}

void WorldMapScene::onTouchCancelled(engine::Touch*, engine::Event*) {
    // A touch taken away by the system has to stop the scroll like a lifted finger, or the world
    // would run on.
    moveState = kStill;
}

// One frame of scrolling. The avatar's manager is given the block mark and the world's block count
// and answers with the block now stood on; guardian and ground then move in the same frame to keep
// pace.
void WorldMapScene::moveLeft() {
    AnimeGround* ring = GroundManager::getInstance()->getGround();
    WorldVuzo* vuzo = WorldCharaManager::getInstance()->getVuzo();
    if (ring == nullptr || vuzo == nullptr) return;
    const engine::Vec2 mark = ring->getBlockMarkPosition(ring->getBlockOrder(vuzo->ringSlot));
    currentBlock =
        WorldCharaManager::getInstance()->moveToGroundLeft(mark, PartsManager::getInstance()->_worldBlock);
    WorldGuardianManager::getInstance()->moveToGroundLeft();
    GroundManager::getInstance()->moveToGroundLeft();
}

void WorldMapScene::moveRight() {
    AnimeGround* ring = GroundManager::getInstance()->getGround();
    WorldVuzo* vuzo = WorldCharaManager::getInstance()->getVuzo();
    if (ring == nullptr || vuzo == nullptr) return;
    // Going right looks at the mark of the next slot, going left at that of the avatar's own slot.
    // The seven slots form a circle, so slot 6 is followed by 0.
    const engine::Vec2 mark = ring->getBlockMarkPosition(ring->getBlockOrder((vuzo->ringSlot + 1) % 7));
    currentBlock =
        WorldCharaManager::getInstance()->moveToGroundRight(mark, PartsManager::getInstance()->_worldBlock);
    WorldGuardianManager::getInstance()->moveToGroundRight();
    GroundManager::getInstance()->moveToGroundRight();
}

void WorldMapScene::moveStop() {
    WorldCharaManager::getInstance()->moveToGroundStop();
    WorldGuardianManager::getInstance()->moveToGroundStop();
    GroundManager::getInstance()->stop();
}

// --- Ride and big jump -----------------------------------------------------------------------------------

bool WorldMapScene::isGuardianBusy() const {
    // No guardian counts as busy, which is why the ride methods need no null test of their own.
    // The ride state is not looked at here; callers check it themselves.
    WorldGuardian* guardian = WorldGuardianManager::getInstance()->getGuardian();
    return guardian == nullptr || guardian->isWalking() || guardian->isReturning();
}

void WorldMapScene::getOnGuardian() {
    if (isGuardianBusy() || rideState != kOnFoot) return;
    // Set before the walk begins, so a second request, a drag or a tap on a tower is refused until
    // the avatar has been caught and the state becomes kRiding.
    rideState = kBusy;
    WorldGuardianManager::getInstance()->moveToCenter([this](engine::Ref*) {
        WorldGuardianManager::getInstance()->vuzoCatch([this](engine::Ref*) { rideState = kRiding; });
    });
}

void WorldMapScene::getOffGuardian() {
    if (isGuardianBusy() || rideState != kRiding) return;
    // The same lock as for getting on; it ends when the guardian reports the avatar released.
    rideState = kBusy;
    WorldGuardianManager::getInstance()->vuzoRelease([this](engine::Ref*) { rideState = kOnFoot; });
}

bool WorldMapScene::rideOfGuardianJump() {
    if (isGuardianBusy()) return false;
    if (rideState == kRiding) {
        rideState = kJumping;
        // Already riding, so the jump starts at once. The caller must have set jumpTargetBlock
        // before this.
        guardianJump();
        return true;
    }
    if (rideState != kOnFoot) return false;
    rideState = kBusy;
    WorldGuardianManager::getInstance()->moveToCenter([this](engine::Ref*) {
        WorldGuardianManager::getInstance()->vuzoCatch([this](engine::Ref*) {
            rideState = kJumping;
            guardianJump();
        });
    });
    // True means the jump is on its way, though the guardian may still have to walk over and pick
    // up the avatar first.
    return true;
}

void WorldMapScene::guardianJump() {
    // Fully black after 0.8 + 0.5 = 1.3 seconds. The turn of the ring below is hidden only if
    // towerMoveStart reports back no earlier than that.
    blackCover->runAction(
        engine::Sequence::create(engine::DelayTime::create(0.8f), engine::FadeIn::create(0.5f), nullptr));
    WorldGuardianManager::getInstance()->towerMoveStart([this](engine::Ref*) {
        // The whole change of place happens here, under the cover: block first, then the ring
        // turned to it, then the cover fades within 0.7 seconds while the landing plays.
        currentBlock = jumpTargetBlock;
        moveRingTo(currentBlock);
        blackCover->runAction(engine::Sequence::create(engine::DelayTime::create(0.2f),
                                                       engine::FadeOut::create(0.5f), nullptr));
        WorldGuardianManager::getInstance()->towerMoveEnd([this](engine::Ref*) {
            // A jump ends on foot, even one begun while riding. The header and footer come back
            // only now, undoing what showJump switched off.
            WorldGuardianManager::getInstance()->vuzoRelease([this](engine::Ref*) {
                rideState = kOnFoot;
                setHeaderFooterEnabled(true);
            });
        });
    });
}

void WorldMapScene::setHeaderFooterEnabled(bool enabled) {
    // The icon bar reads the same flag, so this also locks its buttons. Without a header and
    // footer there is nothing to switch.
    if (headerFooter) headerFooter->isButtonEnabled = enabled;
}

void WorldMapScene::after(float seconds, const Action& then) {
    // The flag and the step are copied into the action, so neither depends on the caller's locals
    // once this returns.
    std::shared_ptr<bool> alive = alive_;
    runAction(engine::Sequence::create(engine::DelayTime::create(seconds),
                                       engine::CallFunc::create([alive, then] {
                                           if (*alive) then();
                                       }),
                                       nullptr));
}

// --- Tower building --------------------------------------------------------------------------------------

void WorldMapScene::setTowerBuildingStep(int step) {
    PartsManager* parts = PartsManager::getInstance();
    // Read anew at each step. It stays the same town through the show because new drags are
    // ignored in kTowerBuilding.
    const int block = currentBlock;
    float wait = 0.0f;
    switch (step) {
        case 2:
            // Step 2 locks ride, drags and buttons, then swaps the finished tower for its sign
            // board until step 6 brings the tower back.
            rideState = kTowerBuilding;
            setHeaderFooterEnabled(false);
            parts->buildingTowerNo = StageManager::getInstance()->selectStage;
            parts->isTowerBuilding = true;
            parts->setIsTowerVisible(block, false);
            parts->setIsSignBoardVisible(block, true);
            break;
        case 3:
            // The wait is not the length of the action. This shake lasts 1.2 seconds with a wait
            // of 0, so it is still running when step 4 adds its own.
            worldLayer->runAction(shake(3, 0.2f, engine::Vec2(10.0f, 0.0f)));
            break;
        case 4:
            worldLayer->runAction(shake(3, 0.13f, engine::Vec2(20.0f, 0.0f)));
            wait = 0.4f;
            break;
        case 5:
            worldLayer->runAction(engine::ScaleTo::create(0.1f, kTowerBuiltScale));
            parts->setSignBoardAnime(block, 0);
            wait = 1.0f;
            break;
        case 6:
            parts->setSignBoardAnime(block, 1);
            parts->setIsTowerVisible(block, true);
            parts->setTowerAnime(block, 0);
            // The parts last 1.8, 1.6, 0.4, 0.15 and 0.15 seconds, 4.1 in all. The wait of 5
            // seconds leaves 0.9 of rest before step 7 scales the world back.
            worldLayer->runAction(engine::Sequence::create(
                {shake(15, 0.06f, engine::Vec2(0.0f, -30.0f)), shake(8, 0.1f, engine::Vec2(0.0f, -20.0f)),
                 engine::DelayTime::create(0.4f), shake(1, 0.075f, engine::Vec2(0.0f, 30.0f)),
                 shake(1, 0.075f, engine::Vec2(0.0f, 10.0f))}));
            wait = 5.0f;
            break;
        case 7:
            worldLayer->runAction(engine::ScaleTo::create(0.5f, 1.0f));
            wait = 0.5f;
            break;
        // Step 8, or any number without a case, ends the show: it undoes the locks of step 2 and
        // returns before another step is planned.
        default:
            rideState = kOnFoot;
            towerBuildingStep = 0;
            setHeaderFooterEnabled(true);
            parts->isTowerBuilding = false;
            return;
    }
    // With no show running, a direct call plays just that one step and starts no chain.
    if (towerBuildingStep == 0) return;
    after(wait, [this] {
        // Even a wait of 0 goes through an action, so the steps do not nest. The waits of steps 2
        // to 7 add up to 6.9 seconds.
        ++towerBuildingStep;
        setTowerBuildingStep(towerBuildingStep);
    });
}

// --- Refresh and banner ------------------------------------------------------------------------------------

void WorldMapScene::refleshWorld() {
    PlayerManager* players = PlayerManager::getInstance();
    if (!players->isWorldRefresh) return;
    // The list is empty until refreshWorldIcon has filled it, so entry 0 may only be written after
    // this test.
    if (userInt("tutorial_step") > 11 && iconBar && !badgeCounts.empty()) {
        badgeCounts[0] = userInt("max_present_count");
        refreshWorldIconBatch();
    }
    dressAvatarAndGuardian();
    refleshWorldPartses();
    // Cleared last, because refleshWorldPartses tests the same flag and would otherwise rebuild
    // nothing.
    players->isWorldRefresh = false;
}

void WorldMapScene::refleshWorldPartses() {
    if (PlayerManager::getInstance()->isWorldRefresh) updateWorldMap();
}

// Takes the old world down before the new one is built: the ring's null parts and the parts go,
// fresh null parts are made, and buildParts reads the record again, which is how changed data
// becomes visible.
void WorldMapScene::updateWorldMap() {
    GroundManager::getInstance()->nullPartsDestroy();
    PartsManager::getInstance()->destroy();
    GroundManager::getInstance()->createNullParts();
    buildParts();
}

std::string WorldMapScene::townTitle(int town) const {
    StageManager* stages = StageManager::getInstance();
    Player::PlayerParam* p = record();
    // A town outside the list counts as having no cleared floor, so no index can run past its end.
    const int cleared = p && town >= 0 && static_cast<size_t>(town) < p->stageClearFloor.size()
                            ? p->stageClearFloor[static_cast<size_t>(town)]
                            : 0;
    // The stage manager answers for its selected stage, so the town is selected for a moment and
    // the old choice restored. Both questions below must be asked before the restore.
    const int saved = stages->selectStage;
    stages->selectStage = town;
    // With 5 floors and 3 cleared the title is the zone's name; with 5 cleared it is the town's
    // name.
    const bool zone = cleared < stages->getSelectFloorNum();
    std::string title = zone ? stages->getZoneName(town) : stages->getSelectTownName();
    stages->selectStage = saved;
    return title;
}

void WorldMapScene::showWorldLog() {
    if (bannerKind == 0) return;
    // The banner is made once and kept; later calls only set it back to its first frame and change
    // the text. The title follows selectStage, so that must be set before the call.
    if (banner == nullptr) {
        banner = BaseUI::create();
        banner->setData(kBannerScreen, 0);
        addChild(banner, kBannerZ);
    }
    bannerCounter = 0;
    banner->setIsNodeVisible(0, true);
    banner->setIsNodeVisible(1, false);
    banner->setAnime(2, 1, 1);
    banner->setAnimeFrame(2, 0);
    banner->setIsImageVisible(0, false);
    banner->setText(0, townTitle(StageManager::getInstance()->selectStage));
    banner->setIsTextVisible({true, false, false, false});
}

/*
 * Turns scene ids into scenes, installs them in the director and keeps sceneStack and
 * currentSceneId in step with it. New scenes come from createTagged, which builds and tags them
 * before the stacks are touched. The tag links a stacked scene to its id: pops read the new
 * current id from it, and goTo and getScene search by it. init has to run first, because it puts
 * down the bottom scene, which no pop removes.
 */
#include "Util/SceneManager.h"

#include <algorithm>

#include "dungeon/GameOverScene.h"
#include "dungeon/GameResultScene.h"
#include "dungeon/GameScene.h"
#include "dungeon/screens/DungeonLoadScene.h"
#include "dungeon/screens/StageDetailScene.h"
#include "dungeon/screens/UseItemSelectLayer.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"
#include "event/BingoDungeonSelectScene.h"
#include "event/BingoDungeonSettingScene.h"
#include "event/BingoEventScene.h"
#include "menus/AnimalDetailScene.h"
#include "menus/AnimalSelectScene.h"
#include "menus/ConfigScene.h"
#include "menus/CreditScene.h"
#include "menus/DebugModeScene.h"
#include "menus/GuardianAvatarSelectScene.h"
#include "menus/GuardianCustomizeScene.h"
#include "menus/HelpScene.h"
#include "menus/ItemScene.h"
#include "menus/LibraryDetailScene.h"
#include "menus/LibraryListScene.h"
#include "menus/LibraryScene.h"
#include "menus/MenuScene.h"
#include "menus/PlayerCustomizeScene.h"
#include "shop/PurchaseLedger.h"
#include "shop/ShopAvatarScene.h"
#include "shop/ShopDiamondLayer.h"
#include "shop/ShopItemScene.h"
#include "shop/ShopScene.h"
#include "social/FriendListScene.h"
#include "social/FriendScene.h"
#include "social/HistoryScene.h"
#include "social/MailBoxScene.h"
#include "social/UserInfoScene.h"
#include "startup/OpeningScene.h"
#include "startup/SplashScene.h"
#include "startup/TitleScene.h"
#include "startup/TutorialScene.h"
#include "startup/WorldLoadScene.h"
#include "ui/MultiResolutionLayer.h"
#include "ui/ScenePopups.h"
#include "world/WorldMapScene.h"
#include "world/town/TownDetailScene.h"
#include "world/town/TownListScene.h"

namespace {

// Position alone ties a row of kScenes to an id, so inserting or reordering rows changes what
// existing ids open. A surplus row does not compile, but a missing one leaves a null create that
// switchScene would call.
struct SceneEntry {
    const char* name;
    engine::Scene* (*create)();
};

// Entry i is scene id i + 1.
const SceneEntry kScenes[SceneManager::kLastSceneId] = {
    {"SplashScene", &SplashScene::createScene},
    {"TitleScene", &TitleScene::createScene},
    {"OpeningScene", &OpeningScene::createScene},
    {"TutorialScene", &TutorialScene::createScene},
    {"WorldMapScene", &WorldMapScene::createScene},
    {"StageDetailScene", &StageDetailScene::createScene},
    {"GameScene", &GameScene::createScene},
    {"GameResultScene", &GameResultScene::createScene},
    {"GameOverScene", &GameOverScene::createScene},
    {"MenuScene", &MenuScene::createScene},
    {"PlayerCustomizeScene", &PlayerCustomizeScene::createScene},
    {"GuardianCustomizeScene", &GuardianCustomizeScene::createScene},
    {"GuardianAvatarSelectScene", &GuardianAvatarSelectScene::createScene},
    {"AnimalSelectScene", &AnimalSelectScene::createScene},
    {"AnimalDetailScene", &AnimalDetailScene::createScene},
    {"ItemScene", &ItemScene::createScene},
    {"LibraryScene", &LibraryScene::createScene},
    {"FriendScene", &FriendScene::createScene},
    {"ShopScene", &ShopScene::createScene},
    {"HelpScene", &HelpScene::createScene},
    {"ConfigScene", &ConfigScene::createScene},
    {"CreditScene", &CreditScene::createScene},
    {"DungeonLoadScene", &DungeonLoadScene::createScene},
    {"WorldLoadScene", &WorldLoadScene::createScene},
    {"ShopItemScene", &ShopItemScene::createScene},
    {"ShopAvatarScene", &ShopAvatarScene::createScene},
    {"LibraryListScene", &LibraryListScene::createScene},
    {"LibraryDetailScene", &LibraryDetailScene::createScene},
    {"MailBoxScene", &MailBoxScene::createScene},
    {"TownListScene", &TownListScene::createScene},
    {"TownDetailScene", &TownDetailScene::createScene},
    {"FriendListScene", &FriendListScene::createScene},
    {"HistoryScene", &HistoryScene::createScene},
    {"UserInfoScene", &UserInfoScene::createScene},
    {"DebugModeScene", &DebugModeScene::createScene},
    {"BingoEventScene", &BingoEventScene::createScene},
    {"BingoDungeonSelectScene", &BingoDungeonSelectScene::createScene},
    {"BingoDungeonSettingScene", &BingoDungeonSettingScene::createScene},
};

bool isSceneId(int id) {
    return id >= SceneManager::kFirstSceneId && id <= SceneManager::kLastSceneId;
}

engine::Director* director() {
    return engine::Director::getInstance();
}

}  // namespace

// The popups the scene bases open from the subsystems above them.
ModalLayer* ScenePopups::createDiamondShop() {
    return engine::createAutoreleased<ShopDiamondLayer>();
}

ItemChooser* ScenePopups::createItemChooser() {
    return engine::createAutoreleased<UseItemSelectLayer>();
}

SceneManager* SceneManager::getInstance() {
    static SceneManager* instance = new SceneManager();
    return instance;
}

SceneManager::~SceneManager() {
    engine::log("-- SceneManager destructor --");
    releaseAll();
}

// Ids start at 1 and the array at 0, so id 38 reads kScenes[37]; 0 or 39 would index outside it.
engine::Scene* SceneManager::switchScene(int id) {
    return isSceneId(id) ? kScenes[id - 1].create() : nullptr;
}

const char* SceneManager::getSceneClassName(int id) {
    return isSceneId(id) ? kScenes[id - 1].name : "";
}

void SceneManager::setSceneCreator(SceneCreator creator) {
    creator_ = std::move(creator);
}

engine::Scene* SceneManager::createScene(int id) const {
    return creator_ ? creator_(id) : switchScene(id);
}

// The range check comes before createScene, so a creator set by setSceneCreator is not asked for
// ids outside the range either.
engine::Scene* SceneManager::createTagged(int id, const char* operation) const {
    engine::Scene* scene = isSceneId(id) ? createScene(id) : nullptr;
    if (!scene) {
        engine::log("-- SceneManager %s: no scene for id %d --", operation, id);
        return nullptr;
    }
    // Every stacked scene carries its id, so the current id stays right whichever way it was installed.
    scene->setTag(id);
    // Diamond receipts the server has not confirmed are sent again once per run, from the first scene
    // made after login.
    PurchaseLedger::getInstance()->resumePending();
    return scene;
}

// The factory's scene is autoreleased, so this retain keeps the pointer in sceneStack valid. It is
// paired with one release in popTop or releaseAll.
void SceneManager::push(engine::Scene* scene) {
    scene->retain();
    sceneStack.push_back(scene);
}

// Needs a non-empty stack, which the callers check by size. currentSceneId is left for the caller
// to refresh.
void SceneManager::popTop() {
    engine::Scene* top = sceneStack.back();
    sceneStack.pop_back();
    top->release();
}

void SceneManager::releaseAll() {
    for (engine::Scene* scene : sceneStack) scene->release();
    sceneStack.clear();
}

int SceneManager::topTag() const {
    return sceneStack.back()->getTag();
}

void SceneManager::init() {
    engine::log("-- Scene Manager Init -- ");
    loadCountFloor = 0;
    loadCount = 0;
    isChanging = false;
    currentSceneId = kFirstSceneId;
    releaseAll();
    // currentSceneId is already 1 while the splash scene is built. If that fails, the stack stays
    // empty and changeScene refuses both kinds of pop.
    engine::Scene* splash = createTagged(kFirstSceneId, "init");
    if (!splash) return;
    director()->runWithScene(splash);
    push(splash);
}

void SceneManager::changeScene(int id, int mode) {
    // A change asked for while another runs, for example while the new scene is being made, is
    // dropped and not queued. No branch below returns early; one that did would leave isChanging
    // set and block later changes.
    if (isChanging) return;
    isChanging = true;
    engine::log("-- SceneManager changeScene %d --", id);
    if (mode == REPLACE || mode == GO_TO) {
        // Asking for the current id does nothing in these two modes, not even a refresh.
        if (id != currentSceneId) {
            if (!isSceneId(id)) {
                engine::log("-- SceneManager changeScene: no scene for id %d --", id);
            } else if (mode == REPLACE) {
                replaceAll(id);
            } else {
                goTo(id);
            }
        }
    } else if (mode == POP) {
        // Popping needs two entries, so the bottom scene stays and topTag has something to read.
        if (sceneStack.size() < 2) {
            engine::log("-- SceneManager changeScene: nothing below the scene to pop to --");
        } else {
            popTop();
            director()->popScene();
            currentSceneId = topTag();
        }
    } else if (mode == POP_TO_ROOT) {
        if (sceneStack.empty()) {
            engine::log("-- SceneManager changeScene: no scene to pop to --");
        } else {
            while (sceneStack.size() > 1) popTop();
            director()->popToRootScene();
            currentSceneId = topTag();
        }
    }
    isChanging = false;
}

// Builds the new scene before releasing anything, so a failed creation leaves the old stack and id
// as they were. Code run during creation still sees the previous currentSceneId.
void SceneManager::replaceAll(int id) {
    engine::Scene* scene = createTagged(id, "changeScene");
    if (!scene) return;
    currentSceneId = id;
    releaseAll();
    director()->replaceScene(scene);
    push(scene);
}

void SceneManager::goTo(int id) {
    auto found = std::find_if(sceneStack.begin(), sceneStack.end(),
                              [id](const engine::Scene* scene) { return scene->getTag() == id; });
    if (found == sceneStack.end()) {
        engine::log("-- SceneManager new Scene --");
        engine::Scene* scene = createTagged(id, "changeScene");
        if (!scene) return;
        director()->pushScene(scene);
        push(scene);
        currentSceneId = topTag();
        return;
    }
    // The stacked scene is reused with its state; everything above it goes.
    engine::log("-- SceneManager use Scene --");
    currentSceneId = id;
    // With stacked tags 5, 10, 19, 25 and id 10, found is at position 1, so keep is 2 and two pops
    // run, taking currentSceneId through 19 to 10. Each entry goes with one director pop, which
    // keeps both stacks equally deep.
    size_t keep = static_cast<size_t>(found - sceneStack.begin()) + 1;
    while (sceneStack.size() > keep) {
        popTop();
        director()->popScene();
        currentSceneId = topTag();
    }
    // Only a reused scene is refreshed; a newly made one has already returned above.
    if (MultiResolutionLayer* layer = getScene(currentSceneId)) layer->refreshScene();
}

// Unlike changeScene, this does not compare id with currentSceneId, so it can rebuild the scene
// already showing.
void SceneManager::replaceScene(int id, int kind, float seconds) {
    engine::Scene* scene = createTagged(id, "replaceScene");
    if (!scene) return;
    releaseAll();
    // The stack gets the destination scene, not the transition around it, because the destination
    // carries the tag that topTag and getScene read.
    push(scene);
    currentSceneId = id;
    engine::Scene* transition = nullptr;
    if (kind == MOVE_IN_BOTTOM) {
        transition = engine::TransitionMoveInB::create(seconds, scene);
    } else {
        if (kind != FADE_BLACK)
            engine::log("-- SceneManager replaceScene: unknown transition %d, fading --", kind);
        transition = engine::TransitionFade::create(seconds, scene, engine::Color3B::BLACK);
    }
    // Without a transition object the scene is installed directly, so the change still happens.
    director()->replaceScene(transition ? transition : scene);
}

MultiResolutionLayer* SceneManager::getScene(int id) const {
    if (sceneStack.empty()) {
        engine::log("-- SceneManager getScene %d: no scene --", id);
        return nullptr;
    }
    // The bottom scene is the answer for an id not on the stack, so a non-null result does not
    // prove that the scene asked for was found.
    engine::Scene* chosen = sceneStack.front();
    for (engine::Scene* scene : sceneStack) {
        if (scene->getTag() == id) {
            chosen = scene;
            break;
        }
    }
    const auto& children = chosen->getChildren();
    // The main layer is the second child, after the default camera; with fewer children, or a
    // second child of another type, the result is nullptr.
    return children.size() > 1 ? dynamic_cast<MultiResolutionLayer*>(children[1]) : nullptr;
}

void SceneManager::addLoadCount() {
    // The floor lifts a low count in one step: with loadCountFloor 5 and loadCount 0, successive
    // calls give 5, 6, 7; with a floor of 0 they give 1, 2, 3.
    loadCount = std::max(loadCount + 1, loadCountFloor);
}

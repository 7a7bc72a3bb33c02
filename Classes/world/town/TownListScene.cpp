/*
 * Shows the opened towns as a scrolling list and leads on to the detail of the one picked. init
 * builds the window frame, hangs the list into it and raises the loading state; the frame's
 * animation trigger then sets opened, after which update lowers that state. A released button
 * records its row and calls onTouchItem, which hands the choice over through the player record,
 * not as an argument of the scene change.
 */
#include "world/town/TownListScene.h"

#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "Util/StringManager.h"
#include "data/PlayerManager.h"
#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "ui/BaseUI.h"
#include "world/town/TownInfo.h"

namespace {

constexpr float kRowWidth = 612.0f;
constexpr float kRowHeight = 132.0f;
constexpr float kViewHeight = 874.0f;
constexpr int kListNode = 2;

// Twelve plants against the plant limit read 12/45.
std::string counter(int count, int limit) {
    return std::to_string(count) + "/" + std::to_string(limit);
}

// Counts the entries of the town's list, one for each kind, not the animals themselves: three
// kinds with seven animals each give 3. The town is an index from 0 here, unlike in TownInfo. A
// missing player or an index outside the lists gives 0.
int animalKinds(int town) {
    Player* player = PlayerManager::getInstance()->player;
    if (player == nullptr || town < 0) return 0;
    const auto& lists = player->playerParam.townAnimals;
    return static_cast<size_t>(town) < lists.size()
               ? static_cast<int>(lists[static_cast<size_t>(town)].size())
               : 0;
}

// Takes the same index from 0 as animalKinds.
int plantCount(int town) {
    Player* player = PlayerManager::getInstance()->player;
    return player ? player->getTownPlantNum(town) : 0;
}

}  // namespace

engine::Scene* TownListScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene == nullptr) return nullptr;
    if (TownListScene* layer = engine::createAutoreleased<TownListScene>()) scene->addChild(layer);
    return scene;
}

TownListScene::~TownListScene() {
    engine::log("TownListScene destructor");
    rowButtons.clear();
    rows.clear();
}

bool TownListScene::init() {
    engine::log("-- TownListScene init --");
    if (!WorldSceneLayer::init(kFooterTab, false)) return false;
    selectedRow = 0;
    // Reset before the trigger can set it; a value left at true would end the loading state on the
    // first update.
    opened = false;
    createHeadLine(kTitleRow, 0, 0);
    BaseUI* back = BaseUI::create();
    back->setData(kBackScreen, 0);
    addChild(back, kFrameZ);
    frame = BaseUI::create();
    frame->setData(kFrameScreen, 0);
    frame->setIsNodeVisible(0, false);
    frame->setAnime(kWindowRow, 1, 1);
    BaseUI* f = frame;
    frame->setTriggerCallback(kWindowRow, 0, [this, f](engine::Ref*) {
        opened = true;
        // Stops the animation at the trigger, so that the window stays open instead of playing on.
        f->setAnimeStep(kWindowRow, 0);
    });
    addChild(frame, kFrameZ);
    showTownList();
    scheduleUpdate();
    setIsLoading(true, 0);
    return true;
}

void TownListScene::update(float dt) {
    WorldSceneLayer::update(dt);
    // Repeats on every frame once the window is open, so the same loading state raised later in
    // this scene would last only until the next update.
    if (opened) setIsLoading(false, 0);
}

void TownListScene::showTownList() {
    StringManager* strings = StringManager::getInstance();
    const std::vector<std::string> names = strings->getListButton(kListTextRow);
    const std::vector<int> cells = strings->getListButtonCell(kListTextRow);
    const std::string name = names.empty() ? std::string() : names[0];
    const int cell = cells.empty() ? 0 : cells[0];
    const int count = TownInfo::townCount();
    rowButtons.clear();
    rows.clear();
    frame->setIsTextVisible(0, false);
    frame->setIsTextVisible(1, false);
    CustomMenu* menu = CustomMenu::create();
    for (int n = 0; n < count; ++n) {
        // Two ways of counting meet in this loop: title and icon take the number t, the two
        // counters and the selected row take the index n. The third row has t = 3 and n = 2.
        const int t = n + 1;
        engine::MenuItem* item = engine::MenuItem::create();
        item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        item->setTag(n);
        item->setContentSize(engine::Size(kRowWidth, kRowHeight));
        BaseUI* row = BaseUI::create();
        row->setData(kRowScreen, 0);
        row->setIsImageVisible(std::vector<bool>{true, true, false, false, true, true});
        row->setText(0, TownInfo::title(t));
        row->setBMFontText(0, counter(plantCount(n), TownInfo::kPlantLimit));
        row->setBMFontText(1, counter(animalKinds(n), TownInfo::kAnimalLimit));
        row->setImageFile(0, TownInfo::iconFile(t));
        BaseUI* button = TownInfo::makeRowButton(name, cell);
        button->setTouchCallback(
            0, [button](engine::Ref*) { button->setAnime(0, 1, 1); },
            [button](engine::Ref*) { button->setAnime(0, 2, 1); },
            [this, button, n](engine::Ref*) {
                button->setAnime(0, 3, 1);
                Kob_SoundManager::PlaySound(kButtonSound);
                // Must come before onTouchItem, which takes the town from this field.
                selectedRow = n;
                onTouchItem();
            },
            0.0f, -1);
        row->setNode(0, button);
        rowButtons.push_back(button);
        BaseUI* base = BaseUI::create();
        base->setData(kRowBaseScreen, 0);
        row->setNode(1, base);
        item->addChild(row);
        rows.push_back(row);
        menu->addChild(item);
    }
    menu->alignItemsVerticallyWithPadding(0.0f);
    list = CustomScrollNode::create();
    // The frame must exist by now, since its list node may shrink the view. At the full height of
    // 874 the view holds six rows of 132, which make 792, and part of a seventh.
    list->initialize(engine::Vec2(0.0f, 0.0f),
                     TownInfo::fitList(frame, kListNode, engine::Size(kRowWidth, kViewHeight)));
    list->setScrollHeight(menu, count, static_cast<int>(kRowHeight), 0);
    frame->setNode(kListNode, list);
}

void TownListScene::onTouchItem() {
    // Both fields are written before the scene change, so the choice is in place when the detail
    // scene starts. Tab 0 is the plant page, whichever page was viewed last. Without a player the
    // scene still changes, but no choice is stored.
    if (Player* player = PlayerManager::getInstance()->player) {
        player->playerParam.townDetailIndex = selectedRow;
        player->playerParam.townDetailTab = 0;
    }
    SceneManager::getInstance()->changeScene(kTownDetailScene, 3);
}

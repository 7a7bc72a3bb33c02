/*
 * Lists the player's candidate friends in a scrolling frame and records which one supports the
 * next run. init builds the whole list, so the candidates must be in the player record before the
 * layer is initialised. A tap goes to supportSelect, which changes supportIndex and the copied
 * friend record together and then moves the frame to its closing step. When the frame's animation
 * ends, the play-end callback tells the owner through onClose.
 */
#include "dungeon/screens/SupportSelectLayer.h"

#include <cstdio>

#include "Util/CustomMenu.h"
#include "Util/CustomScrollNode.h"
#include "Util/Kob_SoundManager.h"
#include "Util/StringManager.h"
#include "data/AnimalManager.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "dungeon/guardian/GuardianManager.h"
#include "dungeon/screens/ListRowButton.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/MenuItem.h"
#include "ui/BaseUI.h"

namespace {

// The pattern must take exactly one int. Text beyond 95 bytes is cut off by snprintf, not written
// past the buffer.
std::string format(const char* pattern, int value) {
    char text[96];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

}  // namespace

SupportSelectLayer::~SupportSelectLayer() {
    engine::log("SupportSelectLayer destructor");
}

bool SupportSelectLayer::init() {
    engine::log("-- SupportSelectLayer init --");
    if (!WorldSceneLayer::init(0, false)) return false;
    // This runs before the owner can set onClose on the finished layer, so the frame's end handler
    // looks the callback up when it fires, not here.
    showSupportSelect();
    scheduleUpdate();
    return true;
}

void SupportSelectLayer::update(float dt) {
    WorldSceneLayer::update(dt);
}

void SupportSelectLayer::showSupportSelect() {
    StringManager* strings = StringManager::getInstance();
    std::vector<std::string> names = strings->getListButton(kListTextRow);
    std::vector<int> cells = strings->getListButtonCell(kListTextRow);
    // Entry 0 is the look of a button that chooses and entry 1 that of the chosen row. Padding
    // both lists to two makes the indexing below valid when the table is short; a missing entry
    // becomes an empty text with cell 0.
    names.resize(2);
    cells.resize(2, 0);
    createHeadLine(kHeadLineRow, 0, 1);

    // The pointers of an earlier list go first, so the getters match the rows built below.
    rows.clear();
    rowButtons.clear();
    frameUi = BaseUI::create();
    frameUi->setData(kFrameScreen, 0);
    frameUi->setAnime(kFrameRow, 1, 1);
    frameUi->setTriggerCallback(kFrameRow, 0, [this](engine::Ref*) { frameUi->setAnimeStep(kFrameRow, 0); });
    frameUi->setPlayEndCallback(kFrameRow, [this](engine::Ref*) {
        if (!onClose) return;
        // The owner may remove this layer or reassign onClose inside the call; the reference and
        // the copy keep both the layer and the running function alive until it returns.
        engine::RefPtr<SupportSelectLayer> keep(this);
        Callback callback = onClose;
        callback(this);
    });
    addChild(frameUi, kFrameZ);
    frameUi->setIsTextVisible(std::vector<bool>{false, false});

    Player* player = PlayerManager::getInstance()->player;
    // A local copy, so the references to its entries taken in the loop stay valid while the rows
    // are built. Without a player it is empty and the frame gets a list of zero rows.
    const engine::VariantList candidates = player ? player->userList : engine::VariantList{};
    const int chosen = player ? player->supportIndex : 0;
    AnimalManager* animals = AnimalManager::getInstance();
    GuardianManager* guardian = GuardianManager::getInstance();
    std::vector<engine::MenuItem*> items;
    for (size_t n = 0; n < candidates.size(); ++n) {
        const engine::VariantMap& candidate = candidates[n].asVariantMap();
        const int id = engine::valueOf(candidate, "friend_animal_id").asInt();
        engine::MenuItem* item = engine::MenuItem::create();
        item->setContentSize(engine::Size(kRowWidth, kRowHeight));
        item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        item->setTag(static_cast<int>(n));

        BaseUI* row = BaseUI::create();
        row->setData(kRowScreen, 0);
        const std::string magic = guardian->getDungeonMagicName(animals->getAnimalDungeonMagicType(id));
        // The magic name comes from the partner animal's magic type and the level from the
        // animal's id and count. snprintf cuts the joined text at 159 bytes.
        char magicText[160];
        std::snprintf(magicText, sizeof magicText, "魔法：%sLv%d", magic.c_str(),
                      animals->getMagicLevel(id, engine::valueOf(candidate, "animal_count").asInt()));
        row->setText(std::vector<std::string>{format("Lv%d", engine::valueOf(candidate, "level").asInt()),
                                              engine::valueOf(candidate, "name").asString(),
                                              animals->getAnimalName(id), magicText,
                                              format("マナ：%d", animals->getDefalutMana(id))});
        row->setIsImageVisible(1, false);
        row->setImageFile(0, animals->getAnimalIconName(id));

        // Tags start at 1 because supportIndex 0 means that no support is chosen: the first
        // candidate gets tag 1.
        const int index = static_cast<int>(n) + 1;
        // With supportIndex 2, the row of n = 1 gets look 1 and the others look 0. With
        // supportIndex 0 no row matches, as index is at least 1.
        const size_t look = chosen == index ? 1 : 0;
        BaseUI* button = ListRowButton::create(&names[look], cells[look]);
        button->setTag(index);
        // The handlers capture the button by value, since the loop variable is gone by the time a
        // touch arrives.
        button->setTouchCallback(
            0, [button](engine::Ref*) { ListRowButton::play(button, ListRowButton::kPressAnime); },
            [button](engine::Ref*) { ListRowButton::play(button, ListRowButton::kReleaseAnime); },
            [this, button](engine::Ref*) {
                ListRowButton::play(button, ListRowButton::kTapAnime);
                Kob_SoundManager::PlaySound(kButtonSound);
                supportSelect(button);
            },
            0, -1);
        row->setNode(0, button);
        item->addChild(row);
        items.push_back(item);
        rows.push_back(row);
        rowButtons.push_back(button);
    }
    CustomMenu* menu = CustomMenu::createWithArray(items);
    menu->alignItemsVerticallyWithPadding(0.0f);
    CustomScrollNode* list = CustomScrollNode::create();
    list->initialize(engine::Vec2(0.0f, 0.0f), engine::Size(kListWidth, kListHeight));
    // The scroll height comes from the number of rows times the row height, so kRowHeight must
    // match the size given to the items above.
    list->setScrollHeight(menu, static_cast<int>(candidates.size()), static_cast<int>(kRowHeight), 0);
    frameUi->setNode(kListNode, list);
}

// Toggles the choice. A tap on the chosen candidate clears it, a tap on another replaces it, and a
// sender that is no node, or a missing player, changes nothing and leaves the frame open.
void SupportSelectLayer::supportSelect(engine::Ref* sender) {
    auto* button = dynamic_cast<engine::Node*>(sender);
    Player* player = PlayerManager::getInstance()->player;
    if (!button || !player) return;
    const int chosen = button->getTag();
    engine::log("-- select support %d --", chosen);
    if (chosen == player->supportIndex) {
        // The run reads the copied record whatever the index says, so the removed choice goes with it.
        player->supportIndex = 0;
        player->playerParam.supportFriend.clear();
    } else if (const engine::VariantList& candidates = player->userList;
               chosen >= 1 && static_cast<size_t>(chosen) <= candidates.size()) {
        // The tag counts from 1 and the list from 0, so tag 3 copies candidates[2]. The range test
        // above keeps a tag that no longer fits the list from reading outside it.
        player->supportIndex = chosen;
        player->playerParam.supportFriend = candidates[static_cast<size_t>(chosen) - 1].asVariantMap();
    }
    // Reached after a choice, a removal and an index out of range alike, so the frame closes in
    // each case. The row buttons keep their old look, as the list is not rebuilt.
    frameUi->setAnimeStep(kFrameRow, 1);
}

/*
 * Builds the HUD's screens for a run and keeps them in step with the player, avatar and guardian
 * data. init has to come first, since the other methods use the screens and slot arrays it fills.
 * After that update polls the counts and the pickaxe life, while updateMana and updateProgress
 * refresh the control bar when called. A magic button leads from its touch callback through
 * castSlot to GuardianManager, whose callbacks return to setHeaderMode to hide and restore the
 * buttons.
 */
#include "dungeon/run/GameHeaderFooter.h"

#include <cstdio>

#include "Util/Kob_SoundManager.h"
#include "anime/AnimeManager.h"
#include "anime/AnimeSprite.h"
#include "data/AnimalManager.h"
#include "data/ItemManager.h"
#include "data/PlayerManager.h"
#include "data/StageManager.h"
#include "dungeon/GameManager.h"
#include "dungeon/avatar/CharacterManager.h"
#include "dungeon/guardian/GuardianManager.h"
#include "dungeon/run/ClippingSprite.h"
#include "dungeon/run/GameLayer.h"
#include "dungeon/run/UiLayer.h"
#include "engine/base/Log.h"
#include "ui/BaseUI.h"

namespace {

// Added to a magic level to get the icon number asked of ItemManager: level 3 looks up icon 29.
constexpr int kLevelIconBase = 26;

std::string number(int value) {
    return std::to_string(value);
}

// The longest result is two 11-character ints, a slash and the terminator, 24 bytes, so 32 is
// enough.
std::string manaText(int mana, int maxMana) {
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", mana, maxMana);
    return text;
}

Player* player() {
    return PlayerManager::getInstance()->player;
}

// May be null, so callers test it; it is fetched anew on each use instead of being kept by the
// HUD.
Guardian* guardian() {
    return GuardianManager::getInstance()->guardian;
}

// Truncates rather than rounds: 50 of 120 mana gives 41. A missing guardian or a maximum of 0 or
// less gives 0, which also avoids dividing by zero.
int manaPercent() {
    const Guardian* g = guardian();
    if (!g || g->maxMana <= 0) return 0;
    return static_cast<int>(static_cast<float>(g->mana) / static_cast<float>(g->maxMana) * 100.0f);
}

int clearedFloorsOfFirstStage() {
    Player* p = player();
    return p && !p->clearedFloorCounts.empty() ? p->clearedFloorCounts.front() : 0;
}

}  // namespace

GameHeaderFooter::GameHeaderFooter() = default;

// The slot effects and the event anime were made by AnimeManager, so they are handed back to it
// before the references go. The event anime is null except on the event stage, hence the test.
GameHeaderFooter::~GameHeaderFooter() {
    engine::log("-- GameHeaderFooter Destructor --");
    AnimeManager* anime = AnimeManager::getInstance();
    for (auto& effect : slotEffects) {
        if (effect) anime->removeSprite(effect.get());
        effect = nullptr;
    }
    if (eventAnime) anime->removeSprite(eventAnime.get());
}

// The order matters: the window exists before the header becomes its bottom node, and initPiku
// runs before the mana texts and initSlots read the guardian.
void GameHeaderFooter::init(UiLayer* ui, GameLayer* game, int unit, int supportAnimalId) {
    engine::log("-- GameHeaderFooter init --");
    uiLayer = ui;
    headerMode = HeaderPlay;
    isActive = false;
    AnimeManager* anime = AnimeManager::getInstance();
    const bool eventStage = StageManager::getInstance()->selectStage == kEventStage;
    if (eventStage) {
        eventAnime = anime->createAnime(kEventAnime, 0);
        eventAnime->setAnime(21, 0, false);
        eventAnime->setPosition(engine::Vec2(375, 547));
        ui->addChild(eventAnime.get(), kWindowZ);
    }

    guardianWindow = ClippingSprite::create();
    ui->addChild(guardianWindow.get(), kWindowZ);
    guardianWindow->setGlobalZOrder(static_cast<float>(kWindowZ));

    header = BaseUI::create();
    header->setData(eventStage ? kEventHeaderScreen : kHeaderScreen, 0);
    header->setPosition(engine::Vec2::ZERO);
    // Counter rows 5, 6 and 7 get cells 0, 1 and 2, in the order capsules, treasure boxes, gold
    // that update relies on.
    for (int i = 0; i < 3; ++i) header->setPartsCell(kCapsuleRow + i, i);
    guardianWindow->setBottomNode(header.get());
    GuardianManager::getInstance()->initPiku(guardianWindow.get(), ui, game, unit, supportAnimalId);

    controlBar = BaseUI::create();
    controlBar->setData(kControlBarScreen, 0);
    ui->addChild(controlBar.get(), kControlBarZ);
    controlBar->setAnime(kIdleRow, 4, 0);
    controlBar->setAnimeStep(kGaugeRow, 0);
    controlBar->setIsImageVisible(0, false);

    // The first two callbacks change just the button's look; the third one pauses. isActive is
    // read inside them, so the button can be bound now although init leaves the HUD inactive.
    controlBar->setTouchCallback(
        0,
        [this](engine::Ref*) {
            if (isActive) controlBar->setAnime(kPauseRow, 1, 1);
        },
        [this](engine::Ref*) {
            if (isActive) controlBar->setAnime(kPauseRow, 2, 1);
        },
        [this](engine::Ref*) {
            if (!isActive) return;
            controlBar->setAnime(kPauseRow, 3, 1);
            engine::log("-- header Button_2 --");
            Kob_SoundManager::PlaySound(kButtonSound);
            GameManager::getInstance()->pushPause();
        },
        0.0f, -1);
    Player* p = player();
    // Below tutorial step 4 the pause button takes no touches and image 0, hidden above, is shown.
    // Without a player the button stays usable.
    if (p && engine::valueOf(p->playerParam.user_info, "tutorial_step").asInt() < 4) {
        controlBar->setIsImageVisible(0, true);
        controlBar->setIsButtonTouch(0, false);
    }

    controlBar->setPartsCell(kGaugeRow, 2);
    controlBar->setAnimeFrame(kGaugeRow, 0, manaPercent());
    controlBar->setAnimeStep(kGaugeRow, 0);
    if (const Guardian* g = guardian()) {
        controlBar->setBMFontText(0, manaText(g->mana, g->maxMana));
        controlBar->setBMFontText(1, manaText(g->mana, g->maxMana));
    }

    initSlots();

    // Equal states mean the first update leaves the life row alone unless life is already low or a
    // hit comes in.
    lifeState = prevLifeState = LifeNormal;
    // The end of the damage animation is what takes the state out of LifeDamage; until then update
    // does not choose between low and normal.
    header->setPlayEndCallback(kLifeRow, [this](engine::Ref*) {
        lifeState = LifeNormal;
        header->setAnime(kLifeRow, 0, 0);
    });
    shownCapsules = shownTreasures = shownGold = 0;
    for (int i = 0; i < 3; ++i) {
        header->setBMFontText(i, "0");
        const int row = kCapsuleRow + i;
        // Returns the counter to its resting animation after the one update starts on a change.
        // row is captured by value because the callback runs after this loop is over.
        header->setPlayEndCallback(row, [this, row](engine::Ref*) { header->setAnime(row, 0, 1); });
    }

    underlay = BaseUI::create();
    underlay->setData(kUnderlayScreen, 0);
    underlay->setPosition(engine::Vec2::ZERO);
    ui->addChild(underlay.get(), kUnderlayZ);
}

int GameHeaderFooter::slotAnimal(int slot) const {
    const Guardian* g = guardian();
    return g && slot >= 0 && slot < Guardian::kSlots ? g->partAnimalIds[static_cast<size_t>(slot)] : 0;
}

bool GameHeaderFooter::slotPresent(int slot) const {
    const Guardian* g = guardian();
    return g && slot >= 0 && slot < Guardian::kSlots && g->partPresent[static_cast<size_t>(slot)];
}

std::string GameHeaderFooter::magicIcon(int magicType, bool active) {
    GuardianManager* guardians = GuardianManager::getInstance();
    return active ? guardians->getDungeonMagicIconActive(magicType)
                  : guardians->getDungeonMagicIconDeActive(magicType);
}

void GameHeaderFooter::castSlot(int slot) {
    // The manager keeps the callbacks past this HUD's life (a scene can end mid-cast): they reach the
    // HUD only while it lives.
    std::weak_ptr<int> alive = aliveToken;
    // The first callback enters HeaderMagic, the second HeaderMagicEnd, which brings back what the
    // first hid.
    GuardianManager::getInstance()->triggerOnMagic(
        slotAnimalIds[slot], slotMagicLevels[slot],
        [this, alive] {
            if (!alive.expired()) setHeaderMode(HeaderMagic);
        },
        [this, alive] {
            if (!alive.expired()) setHeaderMode(HeaderMagicEnd);
        });
}

// Slots 0 to 2 take the level AnimalManager gives for their animal; slot 3, the support friend's,
// takes the level passed in. slotAnimalIds[slot] must be filled before the call.
int GameHeaderFooter::slotLevel(int slot, int supportLevel) const {
    return slot < kSlots - 1 ? AnimalManager::getInstance()->getMagicLevel(slotAnimalIds[slot], 0)
                             : supportLevel;
}

// Slot i owns node 2i+1, images 2i+1 and 2i+2, texts 2i+2 and 2i+3, effect node 2i+2 and button
// i+1. For slot 3 that is node 7, images 7 and 8, texts 8 and 9, effect node 8 and button 4. Texts
// 0 and 1 hold the mana, 10 and 11 the progress.
void GameHeaderFooter::initSlots() {
    AnimalManager* animals = AnimalManager::getInstance();
    ItemManager* items = ItemManager::getInstance();
    Player* p = player();
    const int supportLevel = p ? engine::valueOf(p->selectedUserInfo, "animal_level").asInt() : 0;
    // Until a floor of the first stage is cleared, the animal ids stay 0 and so the slots stay
    // hidden.
    const bool magicOpen = clearedFloorsOfFirstStage() > 0;
    AnimeManager* anime = AnimeManager::getInstance();
    for (int i = 0; i < kSlots; ++i) {
        slotEnabled[i] = false;
        slotAnimalIds[i] = magicOpen ? slotAnimal(i) : 0;
        std::string cost;
        if (slotAnimalIds[i] != 0) {
            slotMagicTypes[i] = animals->getAnimalDungeonMagicType(slotAnimalIds[i]);
            // An animal whose part is not present keeps its id, type and level here, but its slot
            // is hidden and gets no button.
            slotEnabled[i] = slotPresent(i);
            cost = number(animals->getDefalutMana(slotAnimalIds[i]));
            slotMagicLevels[i] = slotLevel(i, supportLevel);
        }
        if (slotEnabled[i]) {
            controlBar->setIsNodeVisible(2 * i + 1, true);
            // Index 0 is the inactive icon and 1 the active one; updateMana picks by that index.
            // The slot starts out inactive until updateMana compares the mana with the cost.
            slotIcons[i] = {magicIcon(slotMagicTypes[i], false), magicIcon(slotMagicTypes[i], true)};
            slotLevelIcons[i] = {items->getIconFileNameDeactive(slotMagicLevels[i] + kLevelIconBase),
                                 items->getIconFileNameActive(slotMagicLevels[i] + kLevelIconBase)};
            controlBar->setBMFontText(2 * i + 2, cost);
            controlBar->setBMFontText(2 * i + 3, cost);
            controlBar->setImageFile(2 * i + 1, slotIcons[i][0]);
            controlBar->setImageFile(2 * i + 2, slotLevelIcons[i][0]);
            bindSlotButton(i);
        } else {
            controlBar->setIsNodeVisible(2 * i + 1, false);
        }
        slotEffects[i] = anime->createAnime(kSlotEffectAnime, 0);
        controlBar->setNode(2 * i + 2, slotEffects[i].get());
    }
}

// Slots 0 to 3 animate rows 7, 9, 11 and 13. Their buttons are 1 to 4, because button 0 is the
// pause button.
void GameHeaderFooter::bindSlotButton(int slot) {
    const int row = kFirstSlotRow + 2 * slot;
    controlBar->setTouchCallback(
        slot + 1,
        [this, row](engine::Ref*) {
            if (isActive) controlBar->setAnime(row, 1, 1);
        },
        [this, row](engine::Ref*) {
            if (isActive) controlBar->setAnime(row, 2, 1);
        },
        [this, row, slot](engine::Ref*) {
            if (!isActive) return;
            controlBar->setAnime(row, 3, 1);
            engine::log("-- touch magic button --");
            castSlot(slot);
        },
        0.0f, -1);
}

void GameHeaderFooter::update(float dt) {
    guardianWindow->update(dt);
    Player* p = player();
    const int capsules = p ? static_cast<int>(p->animalCapsuleRares.size() + p->plantCapsuleRares.size()) : 0;
    const int treasures = p ? static_cast<int>(p->treasureBoxRares.size()) : 0;
    const int gold = p ? p->gameGold : 0;
    // The order must match the shown pointers below, header texts 0 to 2 and the rows from
    // kCapsuleRow on, since one index serves them all.
    const int counts[3] = {capsules, treasures, gold};
    int* shown[3] = {&shownCapsules, &shownTreasures, &shownGold};
    for (int i = 0; i < 3; ++i) {
        header->setBMFontText(i, number(counts[i]));
        // The text is written each frame, but the row animates just when its count differs from
        // the last one shown, whether it rose or fell.
        if (counts[i] == *shown[i]) continue;
        *shown[i] = counts[i];
        header->setAnime(kCapsuleRow + i, 1, 1);
    }

    CharacterManager* characters = CharacterManager::getInstance();
    // No avatar or no weapon counts as life 0, which then shows as low.
    const int life =
        characters->avatar && characters->avatar->getWeapon() ? characters->avatar->getWeapon()->life : 0;
    if (lifeState != LifeDamage) {
        // The limit itself is low: life 10 gives LifeLow, 11 gives LifeNormal.
        lifeState = life <= kLowLife ? LifeLow : LifeNormal;
        if (lifeState != prevLifeState) {
            prevLifeState = lifeState;
            header->setAnime(kLifeRow, lifeState == LifeLow ? 2 : 0, 0);
        }
    }
    if (characters->checkCharacterDamage()) {
        // Setting prevLifeState too forces a redraw after the damage animation. With life 5, its
        // end sets LifeNormal, then the next update finds LifeLow different from LifeDamage and
        // starts the low animation; had prevLifeState stayed LifeLow, the row would remain on the
        // normal one.
        lifeState = prevLifeState = LifeDamage;
        header->setAnime(kLifeRow, 1, 1);
        characters->avatar->isDamaged = false;
    }
    header->setBMFontText(3, number(life));
    header->setBMFontText(4, number(life));
    controlBar->update();
}

void GameHeaderFooter::updateMana() {
    const Guardian* g = guardian();
    if (!g) return;
    controlBar->setAnimeFrame(kGaugeRow, 0, manaPercent());
    controlBar->setAnimeStep(kGaugeRow, 0);
    controlBar->setBMFontText(0, manaText(g->mana, g->maxMana));
    controlBar->setBMFontText(1, manaText(g->mana, g->maxMana));
    AnimalManager* animals = AnimalManager::getInstance();
    for (int i = 0; i < kSlots; ++i) {
        if (!slotEnabled[i]) continue;
        // Mana equal to the cost is enough: with 30 mana a cost of 30 shows active and a cost of
        // 31 does not.
        const bool shortOfMana = g->mana < animals->getDefalutMana(slotAnimalIds[i]);
        const int look = shortOfMana ? 0 : 1;
        controlBar->setImageFile(2 * i + 1, slotIcons[i][look]);
        controlBar->setImageFile(2 * i + 2, slotLevelIcons[i][look]);
        // Set just on a change of look, so repeated calls do not restart a running effect.
        if (slotEffects[i] && slotEffects[i]->getAnimeIndex() != look)
            slotEffects[i]->setAnime(look, 0, false);
        // The slot's own button (1 to 4) follows the mana; the casting checks the cost again.
        controlBar->setIsButtonTouch(i + 1, !shortOfMana);
    }
}

void GameHeaderFooter::updateProgress(int percent) {
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", percent);
    controlBar->setBMFontText(10, text);
    controlBar->setBMFontText(11, text);
}

// The modes do not undo one another in general: what HeaderMagic hides comes back through
// HeaderMagicEnd, not through HeaderPlay or HeaderShow. An unknown mode is stored but changes
// nothing on screen.
void GameHeaderFooter::setHeaderMode(int mode) {
    headerMode = mode;
    switch (mode) {
        case HeaderPlay:
            controlBar->setVisible(true);
            controlBar->setAnime(kModeRow, 0, 0);
            break;
        case HeaderShow:
            controlBar->setVisible(true);
            controlBar->setAnime(kModeRow, 1, 1);
            break;
        case HeaderRunOver:
            controlBar->setVisible(false);
            break;
        case HeaderMagic:
            // These are the nodes 2i+1 of slots 0 to 3.
            for (int node : {1, 3, 5, 7}) controlBar->setIsNodeVisible(node, false);
            controlBar->setIsAnimeVisible(kPauseRow, false);
            break;
        case HeaderMagicEnd:
            // Restoring is limited to enabled slots; otherwise empty slots would appear after the
            // first cast.
            for (int i = 0; i < kSlots; ++i)
                if (slotEnabled[i]) controlBar->setIsNodeVisible(2 * i + 1, true);
            controlBar->setIsAnimeVisible(kPauseRow, true);
            break;
        default:
            break;
    }
}

void GameHeaderFooter::setManaEffect() {
    AnimeManager* anime = AnimeManager::getInstance();
    manaEffect = anime->createAnime(kManaEffectAnime, 0);
    if (!manaEffect) return;
    manaEffect->setAnime(20, 1, false);
    manaEffect->setPosition(engine::Vec2(33, 1305));
    controlBar->addChild(manaEffect.get());
    manaEffect->setPlayEndCallBack([this](AnimeSprite* sprite) {
        AnimeManager::getInstance()->removeSprite(sprite);
        sprite->removeFromParent();
        // A later call may have put a newer effect into manaEffect while this one was playing, so
        // the reference is cleared just if it still means this sprite. It is dropped last, which
        // keeps the sprite alive through the calls above.
        if (manaEffect.get() == sprite) manaEffect = nullptr;
    });
}

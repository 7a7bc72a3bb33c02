/*
 * Runs dungeon magics as action sequences on the guardian node and keeps the tables, magics and
 * mana they draw on. init fills these after a login, initPiku ties them to a run, and
 * triggerOnMagic then starts casts. runMagic turns a magic's rows into steps; when a step's turn
 * comes, kindStep picks its row and actOn passes it to the guardian, window, map, effect, sound or
 * buff code. The step counters and isCasting are shared between casts, so one sequence must end
 * before the next begins, while pauseHolds lets their pauses overlap.
 */
#include "dungeon/guardian/GuardianManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Util/Kob_SoundManager.h"
#include "anime/EffectManager.h"
#include "data/AnimalManager.h"
#include "data/MasterDataManager.h"
#include "data/MasterTable.h"
#include "data/PlayerManager.h"
#include "dungeon/avatar/CharacterManager.h"
#include "dungeon/guardian/GamePauseTarget.h"
#include "dungeon/guardian/GhostManager.h"
#include "dungeon/guardian/GuardianWindow.h"
#include "dungeon/map/MapMaker.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/VariantMap.h"

namespace {

// A magic's row index in dungeon_magic picks its column here, so these names must follow the order
// of that table's rows. The last pair, "_double" and "double_info", breaks the pattern, so a text
// column's name cannot be built from its value column's name.
constexpr const char* kLevelValueColumns[GuardianManager::kMagicAttributeCount] = {
    "fire", "power", "light", "snowstorm", "bubble", "life", "tree", "bind", "_double"};
constexpr const char* kLevelInfoColumns[GuardianManager::kMagicAttributeCount] = {
    "fire_info", "power_info", "light_info", "snowstorm_info", "bubble_info",
    "life_info", "tree_info",  "bind_info",  "double_info"};
constexpr int kMagicTypes = GuardianManager::kMagicAttributeCount;
constexpr int kCasterSlot = 0;
// Buff rows: iValue1 0 buffs the avatar, 1 binds the ghosts.
constexpr int kBuffAvatar = 0;
constexpr int kBindGhosts = 1;
constexpr int kThunderKind = 1;
// Width of a map column in position units; destroyBlock adds half of it to reach the column's
// middle.
constexpr int kCell = 106;

engine::FiniteTimeAction* call(std::function<void()> fn) {
    return engine::CallFunc::create(std::move(fn));
}

// Looked up anew on each call and possibly null, so callers test the result first.
AnimeCharacter* avatar() {
    return CharacterManager::getInstance()->avatar;
}

}  // namespace

GuardianManager* GuardianManager::getInstance() {
    static GuardianManager* instance = new GuardianManager();
    return instance;
}

// --- Set-up ---------------------------------------------------------------------------------------------

Guardian* GuardianManager::init() {
    engine::log("-- Guardian Manager Init --");
    onMagicStart = nullptr;
    onMagicEnd = nullptr;
    MasterDataManager* master = MasterDataManager::getInstance();
    guardianAvatarTable = master->getMasterTable(kGuardianAvatarTable);
    dungeonMagicTable = master->getMasterTable(kDungeonMagicTable);
    magicLevelTable = master->getMasterTable(kMagicLevelTable);

    // A new login starts over: the magics are rebuilt, never appended after the last login's.
    magics.clear();
    // n is both the table row and the position in magics, which magicAt and the level columns rely
    // on. A magic whose effect file has no rows is still added, so those after it keep their
    // positions.
    for (int n = 0; n < static_cast<int>(dungeonMagicTable.size()); ++n) {
        auto magic = std::make_unique<Magic>();
        const std::string file = MasterTable::asString(dungeonMagicTable, n, "effect_file", "init");
        char path[256];
        std::snprintf(path, sizeof path, kMagicEffectPath, file.c_str());
        const int manaCost = MasterTable::asInt(dungeonMagicTable, n, "mana_cost", "init");
        const int attribute = MasterTable::asInt(dungeonMagicTable, n, "attribute", "init");
        magic->load(path);
        magic->index = n;
        magic->manaCost = manaCost;
        magic->attribute = attribute;
        magics.push_back(std::move(magic));
    }

    // The one guardian is reset in place, so nothing that holds it is left with a stale node.
    if (guardian) {
        guardian->stopAllActions();
        guardian->removeFromParent();
        guardian->init();
    } else {
        guardian = Guardian::create();
    }
    // isPlayHeld is not reset with the rest, so the run controller's function outlives a new
    // login.
    isCasting = false;
    pauseHolds = 0;
    guardianWindow = nullptr;
    gameLayer = nullptr;
    return guardian;
}

void GuardianManager::initPiku(GuardianWindow* window, engine::Node* uiLayer, GamePauseTarget* layer,
                               int unit, int supportAnimalId) {
    gameLayer = layer;
    guardianWindow = window;
    if (guardian) {
        // A sequence left by a run that ended mid-cast would act on that run's window and layer.
        guardian->stopAllActions();
        guardian->initSprite(window, unit, supportAnimalId);
        // A node has one parent at a time, so the guardian leaves its old layer before joining
        // another. With a null uiLayer it ends up without a parent.
        if (guardian->getParent() != uiLayer) {
            guardian->removeFromParent();
            if (uiLayer) uiLayer->addChild(guardian);
        }
    }
    // Loading leaves this level at 0. runMagic copies the magic when a cast starts, so a level
    // changed later reaches the next cast, not the running one.
    for (const auto& magic : magics) magic->destroyLevel = 1;
    // Stopping the actions also dropped the closing step that clears this flag; left set, it would
    // make triggerOnMagic ignore every press of the new run.
    isCasting = false;
    pauseHolds = 0;
}

// --- Casting --------------------------------------------------------------------------------------------

void GuardianManager::triggerOnMagic(int animalId, int level, Callback onStart, Callback onEnd) {
    // isCasting ends with the sequence, not with the pause, so after a short magic a new cast can
    // start while the earlier pause is still held.
    if (!guardian || isCasting) return;
    onMagicStart = std::move(onStart);
    onMagicEnd = std::move(onEnd);
    AnimalManager* animals = AnimalManager::getInstance();
    // The type is an index into magics. The cost comes from the animal's data, not from the
    // manaCost that getMagicNeedMana reports.
    const int magicType = animals->getAnimalDungeonMagicType(animalId);
    const int cost = animals->getDefalutMana(animalId);
    // Mana equal to the cost is enough: 30 against a cost of 30 leaves 0, while 29 is refused.
    if (guardian->mana - cost < 0) return;
    // Tested before runMagic, so the sequence used below is not null and no mana goes to a missing
    // magic.
    if (!magicAt(magicType)) {
        engine::log("-- triggerOnMagic: no magic %d for animal %d --", magicType, animalId);
        return;
    }
    engine::FiniteTimeAction* sequence = runMagic(magicType, level);
    guardian->runMagic(guardian->mana - cost, sequence);
    CharacterManager::getInstance()->characterMagic(1.0f);
    // A second sequence beside the cast's own, so the pause lasts three seconds however long the
    // steps take. Stopping the guardian's actions drops it too, without a call to endPause.
    guardian->runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.0f), call([this] { beginPause(); }),
         engine::DelayTime::create(kMagicPauseSeconds), call([this] { endPause(); })}));
}

void GuardianManager::beginPause() {
    // Only the cast that takes the count from 0 to 1 pauses the layer, but onMagicStart runs for
    // every cast, including one that joins a held pause.
    if (pauseHolds++ == 0 && gameLayer) gameLayer->setPause(true);
    if (onMagicStart) onMagicStart();
}

// With pauses begun at 0 s and 2 s the count is 2; at 3 s it falls to 1 and nothing else happens,
// and at 5 s it reaches 0 and play may resume. onMagicEnd thus runs once for the overlap, and it
// is the callback stored last.
void GuardianManager::endPause() {
    // An earlier cast's three seconds may end inside a later cast's: only the last one resumes the play.
    if (pauseHolds > 0 && --pauseHolds > 0) return;
    // Only the pause the magic made ends here.
    if (gameLayer && !(isPlayHeld && isPlayHeld())) gameLayer->setPause(false);
    // Runs even when isPlayHeld keeps the layer paused, so the callback cannot take it that play
    // has resumed.
    if (onMagicEnd) onMagicEnd();
}

// Builds the sequence without starting it. It does not test isCasting itself, so the caller must:
// the counters zeroed here would otherwise belong to a cast still running.
engine::FiniteTimeAction* GuardianManager::runMagic(int magicType, int level) {
    Magic* magic = magicAt(magicType);
    if (!magic) {
        engine::log("-- runMagic: no magic %d --", magicType);
        return nullptr;
    }
    isCasting = true;
    // The cast reads its own copy of the rows, so a reload meanwhile cannot move them.
    const auto cast = std::make_shared<const Magic>(*magic);
    effectStep = destroyStep = windowStep = animeStep = soundStep = buffStep = 0;

    std::vector<engine::FiniteTimeAction*> steps;
    // params keeps the file's order across kinds, while a step finds its data through its kind's
    // counter. For rows Effect, Wait, Effect the two effect steps read entries 0 and 1 of the
    // effect list.
    for (const MagicParam& row : cast->params) {
        switch (row.id) {
            case MagicParam::Wait:
                steps.push_back(call([] {}));
                // A negative wait counts as 0.
                steps.push_back(engine::DelayTime::create(std::max(0.0f, row.fValue1)));
                break;
            case MagicParam::Empty:
                steps.push_back(call([] {}));
                break;
            case MagicParam::Cast:
            case MagicParam::Window:
            case MagicParam::Effect:
            case MagicParam::Destroy:
            case MagicParam::Sound:
            case MagicParam::Buff:
                steps.push_back(kindStep(row.id, cast, level));
                break;
            // A row with an unhandled id adds no step.
            default:
                break;
        }
    }
    // Finds the magic again by type instead of capturing the pointer, which would dangle if init
    // had rebuilt the magics meanwhile.
    steps.push_back(call([this, magicType] {
        if (Magic* m = magicAt(magicType)) m->active = false;
        isCasting = false;
    }));
    magic->active = true;
    return engine::Sequence::create(steps);
}

// Returns a reference so that kindStep can advance the counter in place. The default branch serves
// Buff, the one remaining kind runMagic passes on.
int& GuardianManager::counterOf(int kind) {
    switch (kind) {
        case MagicParam::Cast:
            return animeStep;
        case MagicParam::Window:
            return windowStep;
        case MagicParam::Effect:
            return effectStep;
        case MagicParam::Destroy:
            return destroyStep;
        case MagicParam::Sound:
            return soundStep;
        default:
            return buffStep;
    }
}

// The lambda shares ownership of the copied magic, keeping its rows alive as long as the step
// exists. The counter must be read when the step runs: while the sequence is being built, all six
// are still 0.
engine::FiniteTimeAction* GuardianManager::kindStep(int kind, const std::shared_ptr<const Magic>& cast,
                                                    int level) {
    return call([this, kind, cast, level] {
        int& counter = counterOf(kind);
        const std::vector<MagicParam>& rows = cast->rowsOf(kind);
        if (counter >= 0 && counter < static_cast<int>(rows.size()))
            actOn(kind, rows[static_cast<size_t>(counter)], *cast, level);
        // Advances even when no row was found, so it keeps counting the steps of its kind that
        // have run.
        ++counter;
    });
}

void GuardianManager::actOn(int kind, const MagicParam& row, const Magic& cast, int level) {
    switch (kind) {
        case MagicParam::Cast:
            if (guardian) guardian->animeMagic(cast.attribute, kCasterSlot);
            break;
        case MagicParam::Window:
            // 0 opens the window; any other value closes it.
            if (guardianWindow)
                guardianWindow->setClipState(row.iValue1 != 0 ? GuardianWindow::ClipClosing
                                                              : GuardianWindow::ClipOpening);
            break;
        case MagicParam::Effect:
            // The unsigned cast skips 0 and 1 but lets negative values through, as -1 becomes
            // 4294967295. The position is read now, so the effect lands on the chip the avatar
            // stands on at this step, not where the cast began.
            if (static_cast<uint32_t>(row.iValue2) > 1)
                EffectManager::getInstance()->setMagicEffect(
                    row.iValue1, level, getCharacterTilePos(),
                    engine::Vec2(static_cast<float>(row.iValue3), static_cast<float>(row.iValue4)), nullptr);
            break;
        case MagicParam::Destroy:
            // The destruction is placed at the avatar's position, cut to whole units, so without
            // an avatar the step does nothing.
            if (const AnimeCharacter* a = avatar())
                MapMaker::getInstance()->magicDestroyBlock(
                    row.iValue1, cast.destroyLevel, static_cast<int>(a->getPositionX()),
                    static_cast<int>(a->getPositionY()), row.iValue2, a->feverType);
            break;
        case MagicParam::Sound:
            Kob_SoundManager::PlaySound(row.iValue1);
            break;
        case MagicParam::Buff: {
            // The level is the table row and the magic's index the column: index 2 at level 1
            // reads "light" in row 1. An index outside 0 to 8 gives 0 seconds.
            const float seconds = static_cast<float>(getMagicLevelparam(level, cast.index));
            if (row.iValue1 == kBuffAvatar)
                CharacterManager::getInstance()->magicDoping(row.iValue2, row.iValue3, seconds, row.fValue1);
            else if (row.iValue1 == kBindGhosts)
                GhostManager::getInstance()->bindGhost(seconds);
            break;
        }
        default:
            break;
    }
}

// The range test comes before the cast to size_t, which would turn a negative type into a huge
// index. Callers take null to mean that there is no such magic.
Magic* GuardianManager::magicAt(int magicType) const {
    if (magicType < 0 || magicType >= static_cast<int>(magics.size())) return nullptr;
    return magics[static_cast<size_t>(magicType)].get();
}

// --- Mana -----------------------------------------------------------------------------------------------

void GuardianManager::setAddMana(int n) {
    if (!guardian) return;
    // Summed in 64 bits so a large n cannot overflow before the limit applies. Mana 90 plus 30
    // with a limit of 100 gives 100; only the upper end is limited.
    const int64_t sum = static_cast<int64_t>(guardian->mana) + n;
    guardian->mana = static_cast<int32_t>(std::min<int64_t>(sum, guardian->maxMana));
    guardian->actionCharge();
}

// The result replaces the mana instead of adding to it. With a limit of 75, RefreshValue 50 gives
// 50, and RefreshPercent 50 gives 37.5, cut to 37.
int32_t GuardianManager::refreshedMana(int mode, int value, int32_t maxMana, int32_t mana) {
    switch (mode) {
        case RefreshValue:
        case RefreshValueAgain:
            return std::min(value, maxMana);
        case RefreshPercent:
        case RefreshPercentAgain: {
            // Single precision on purpose: the continue offer's figures are computed this way.
            const float share = static_cast<float>(value) * 0.01f;
            const float amount = static_cast<float>(maxMana) * share;
            return static_cast<int32_t>(std::trunc(amount));
        }
        default:
            return mana;
    }
}

void GuardianManager::refreshMana(int mode, int value) {
    if (!guardian) return;
    // Unlike setAddMana, this plays no charge effect.
    guardian->mana = refreshedMana(mode, value, guardian->maxMana, guardian->mana);
}

// --- Queries --------------------------------------------------------------------------------------------

bool GuardianManager::checkEquipedAnimal() const {
    if (!guardian) return false;
    // An id of 0 marks an empty slot.
    return std::any_of(guardian->partAnimalIds.begin(), guardian->partAnimalIds.end(),
                       [](int32_t id) { return id != 0; });
}

std::vector<bool> GuardianManager::getEquipedAnimal() const {
    // Has kSlots entries even without a guardian, so it can be indexed by slot either way.
    std::vector<bool> slots(Guardian::kSlots, false);
    if (guardian)
        for (int k = 0; k < Guardian::kSlots; ++k)
            slots[static_cast<size_t>(k)] = guardian->partAnimalIds[k] != 0;
    return slots;
}

int GuardianManager::getMagicNeedMana(int magicType) const {
    const Magic* magic = magicAt(magicType);
    return magic ? magic->manaCost : 0;
}

bool GuardianManager::getIsMagicActive(int magicType) const {
    const Magic* magic = magicAt(magicType);
    // Set by runMagic and cleared by the sequence's last step, so it covers the steps, not the
    // three-second pause.
    return magic && magic->active;
}

engine::Vec2 GuardianManager::getCharacterPos() const {
    const AnimeCharacter* a = avatar();
    return a ? a->getPosition() : engine::Vec2();
}

int GuardianManager::getCharacterTileX() const {
    const AnimeCharacter* a = avatar();
    return a ? a->column : 0;
}

int GuardianManager::getCharacterTileY() const {
    const AnimeCharacter* a = avatar();
    return a ? a->row : 0;
}

engine::Vec2 GuardianManager::getCharacterTilePos() const {
    const AnimeCharacter* a = avatar();
    return a ? MapMaker::getInstance()->getTargetMapChipPoint(a->cellIndex) : engine::Vec2();
}

void GuardianManager::setTriggerCallback(AnimeSprite::AnimeCallback callback) {
    if (guardian) guardian->setTriggerCallback(std::move(callback));
}

void GuardianManager::destroyBlock(int kind, int column, int dy, int a, int b) {
    if (kind != kThunderKind) return;
    const AnimeCharacter* figure = avatar();
    if (!figure) return;
    // Column 3 gives x = 3 * 106 + 53 = 371. The height is the avatar's, cut to a whole number,
    // plus dy.
    MapMaker::getInstance()->thunderDestroyBlock(
        column * kCell + kCell / 2, static_cast<int>(figure->getPositionY()) + dy, a, b, figure->feverType);
}

void GuardianManager::deleteAnimal(int unit, int animalId) {
    Player* player = PlayerManager::getInstance()->player;
    if (!player || unit < 0 || unit >= Player::kGuardianUnitCount) {
        engine::log("-- deleteAnimal: no guardian unit %d --", unit);
        return;
    }
    // A reference into the player's own record, so clearing a slot changes the stored unit. The
    // guardian's partAnimalIds, which checkEquipedAnimal reads, stay as they are.
    guardianUnit& slots = player->playerParam.guardianUnits[static_cast<size_t>(unit)];
    for (int32_t* slot : {&slots.animalId1, &slots.animalId2, &slots.animalId3}) {
        if (*slot == animalId) {
            *slot = 0;
            return;
        }
    }
}

// --- Master copies --------------------------------------------------------------------------------------

std::string GuardianManager::getGuardianAvatarName(int n) const {
    // This and the getters below read the copies init made, so changed master data shows only
    // after another init.
    return MasterTable::asString(guardianAvatarTable, n, "name", "getGuardianAvatarName");
}
std::string GuardianManager::getGuardianIconOnName(int n) const {
    return MasterTable::asString(guardianAvatarTable, n, "iconOn", "getGuardianIconOnName");
}
std::string GuardianManager::getGuardianIconOffName(int n) const {
    return MasterTable::asString(guardianAvatarTable, n, "iconOff", "getGuardianIconOffName");
}
std::string GuardianManager::getGuardianAvatarFileName(int n) const {
    return MasterTable::asString(guardianAvatarTable, n, "texture_name", "getGuardianAvatarFileName");
}
std::string GuardianManager::getDungeonMagicName(int magicType) const {
    return MasterTable::asString(dungeonMagicTable, magicType, "magic_name", "getDungeonMagicName");
}
std::string GuardianManager::getDungeonMagicEffect(int magicType) const {
    return MasterTable::asString(dungeonMagicTable, magicType, "effect", "getDungeonMagicEffect");
}
std::string GuardianManager::getDungeonMagicInfo1(int magicType) const {
    return MasterTable::asString(dungeonMagicTable, magicType, "info1", "getDungeonMagicInfo1");
}
std::string GuardianManager::getDungeonMagicInfo2(int magicType) const {
    return MasterTable::asString(dungeonMagicTable, magicType, "info2", "getDungeonMagicInfo2");
}
std::string GuardianManager::getDungeonMagicInfo3(int magicType) const {
    return MasterTable::asString(dungeonMagicTable, magicType, "info3", "getDungeonMagicInfo3");
}
int GuardianManager::getDungeonMagicAttribute(int magicType) const {
    return MasterTable::asInt(dungeonMagicTable, magicType, "attribute", "getDungeonMagicAttribute");
}
std::string GuardianManager::getDungeonMagicIconActive(int magicType) const {
    return MasterTable::asString(dungeonMagicTable, magicType, "active_icon_file",
                                 "getDungeonMagicIconActive");
}
std::string GuardianManager::getDungeonMagicIconDeActive(int magicType) const {
    return MasterTable::asString(dungeonMagicTable, magicType, "deactive_icon_file",
                                 "getDungeonMagicIconDeActive");
}
int GuardianManager::getDungeonMagicCost(int magicType) const {
    return MasterTable::asInt(dungeonMagicTable, magicType, "mana_cost", "getDungeonMagicCost");
}
int GuardianManager::getMagicIconId(int magicType) const {
    return MasterTable::asInt(dungeonMagicTable, magicType, "ui_icon_id", "getMagicIconId");
}

int GuardianManager::getMagicLevelparam(int level, int magicType) const {
    // magicType indexes a plain array and must be checked here; level is left to MasterTable.
    if (magicType < 0 || magicType >= kMagicTypes) {
        engine::log("-- getMagicLevelparam: no magic column %d --", magicType);
        return 0;
    }
    return MasterTable::asInt(magicLevelTable, level, kLevelValueColumns[magicType], "getMagicLevelparam");
}

std::string GuardianManager::getMagicLevelInfo(int level, int magicType) const {
    if (magicType < 0 || magicType >= kMagicTypes) {
        engine::log("-- getMagicLevelInfo: no magic column %d --", magicType);
        return {};
    }
    return MasterTable::asString(magicLevelTable, level, kLevelInfoColumns[magicType], "getMagicLevelInfo");
}

std::vector<std::string> GuardianManager::getAvatarTextureList() const {
    std::vector<std::string> textures;
    // Entry n of the result belongs to row n of the table.
    for (int n = 0; n < static_cast<int>(guardianAvatarTable.size()); ++n)
        textures.push_back(
            MasterTable::asString(guardianAvatarTable, n, "avatar_texture", "getAvatarTextureList"));
    return textures;
}

void GuardianManager::resetForTesting() {
    if (guardian) {
        // Queued steps capture the manager and would act on the cleared state, so they are stopped
        // first. Nulling the pointer makes the next init create a new guardian.
        guardian->stopAllActions();
        guardian->removeFromParent();
        guardian->release();
        guardian = nullptr;
    }
    guardianAvatarTable.clear();
    dungeonMagicTable.clear();
    magicLevelTable.clear();
    magics.clear();
    guardianWindow = nullptr;
    gameLayer = nullptr;
    effectStep = destroyStep = windowStep = animeStep = soundStep = buffStep = 0;
    isCasting = false;
    pauseHolds = 0;
    isPlayHeld = nullptr;
    onMagicStart = nullptr;
    onMagicEnd = nullptr;
}

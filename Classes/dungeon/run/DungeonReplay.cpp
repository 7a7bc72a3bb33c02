/*
 * Plays one dungeon floor under fixed conditions and logs what changes. prepare pins chance and
 * time, loads the tables and sets up the managers; begin enters the scene; afterFrame, called once
 * a frame, moves the clock on, takes a snapshot and compares it with the last one. Differences
 * become text lines in events, which digest turns into one hash. The random sources and the clock
 * are shared by the whole program, and the clock reads this object's frameCount, so the destructor
 * puts both back.
 */
#include "dungeon/run/DungeonReplay.h"

#include <cstdio>

#include "Util/JsonConverter.h"
#include "Util/Kob_SoundManager.h"
#include "Util/SceneManager.h"
#include "Util/StringManager.h"
#include "anime/AnimeManager.h"
#include "data/AnimalManager.h"
#include "data/ItemManager.h"
#include "data/MasterDataManager.h"
#include "data/PlayerManager.h"
#include "data/StageManager.h"
#include "dungeon/GameManager.h"
#include "dungeon/avatar/CharacterManager.h"
#include "dungeon/guardian/GuardianManager.h"
#include "dungeon/map/MapChip.h"
#include "dungeon/map/MapMaker.h"
#include "engine/base/Random.h"
#include "engine/system/FileUtils.h"
#include "startup/TutorialManager.h"
#include "ui/UiManager.h"

namespace {

constexpr int64_t kClockStart = 1'700'000'000'000'000'000;
// Whole nanoseconds: 16,666,666 a frame, so 60 frames make 999,999,960, not quite a second.
constexpr int64_t kFrameNanos = 1'000'000'000 / 60;

// Every table of `names` the package holds, at its position.
template <typename Set>
void loadTables(const std::vector<std::string>& names, Set set) {
    JsonConverter* json = JsonConverter::getInstance();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string path = "master/" + names[i] + ".json";
        // A table that is absent is skipped but still counts in i, so the ones after it keep their
        // numbers.
        if (files->isFileExist(path)) set(static_cast<int>(i), json->loadLocalJsonDataVV(path));
    }
}

}  // namespace

DungeonReplay::DungeonReplay(int stage, int floor, uint64_t seed) : stage(stage), floor(floor), seed(seed) {}

DungeonReplay::~DungeonReplay() {
    engine::Random::resetSources();
    engine::Clock::resetWallClock();
}

bool DungeonReplay::prepare(std::string& error) {
    engine::Random::seedForTests(seed);
    // Time moves only when afterFrame raises frameCount, so readings within a frame are the same.
    // The lambda holds this and must not outlive the object.
    engine::Clock::setWallClock([this] { return kClockStart + frameCount * kFrameNanos; });

    MasterDataManager* master = MasterDataManager::getInstance();
    master->init();
    loadTables(master->masterDataNames,
               [master](int i, engine::VariantList rows) { master->setMasterData(i, std::move(rows)); });
    loadTables(master->masterDungeonDataNames, [master](int i, engine::VariantList rows) {
        master->setMasterDungeonData(i, std::move(rows));
    });

    StageManager* stages = StageManager::getInstance();
    stages->init();
    // The range test on stage comes first so that getFloorNum is asked only about a stage in the
    // list. A false return leaves the clock and random sources pinned until the destructor runs.
    if (stage < 0 || stage >= static_cast<int>(stages->stageDetailList.size()) || floor < 0 ||
        floor >= stages->getFloorNum(stage)) {
        error =
            "no floor " + std::to_string(floor) + " of stage " + std::to_string(stage) + " in the package";
        return false;
    }
    stages->selectStage = stage;
    stages->selectFloor = floor;
    const std::string map = "mapData/" + stages->getSelectMapFileName() + ".tmx";
    if (!engine::FileUtils::getInstance()->isFileExist(map)) {
        error = "the package has no " + map;
        return false;
    }

    Kob_SoundManager::PreLoadSounds();
    AnimeManager::getInstance()->init();
    UiManager::getInstance()->init();
    StringManager::getInstance()->init();
    SceneManager::getInstance()->init();
    PlayerManager* players = PlayerManager::getInstance();
    players->init();
    players->levelTable = JsonConverter::getInstance()->loadLocalJsonDataVV("master/vuzo_level.json");
    engine::VariantMap& info = players->player->playerParam.user_info;
    info["level"] = kPlayerLevel;
    info["tutorial_step"] = kTutorialDone;
    ItemManager::getInstance()->init();
    AnimalManager::getInstance()->init();
    GuardianManager::getInstance()->init();
    CharacterManager::getInstance()->init();
    TutorialManager* tutorial = TutorialManager::getInstance();
    tutorial->init();
    for (int id = 0; id < TutorialManager::kFirstActionCount; ++id) tutorial->setIsFirstAction(id, true);
    return true;
}

void DungeonReplay::begin() {
    SceneManager::getInstance()->changeScene(kDungeonScene, SceneManager::REPLACE);
}

bool DungeonReplay::isOver() const {
    const int state = GameManager::getInstance()->getGameState();
    // The state counts only after set-up has ended, so a floor still loading is not over.
    return GameManager::getInstance()->getIsInitEnd() &&
           (state == GameManager::StateResult || state == GameManager::StateDead);
}

DungeonReplay::Snapshot DungeonReplay::take() const {
    Snapshot s;
    GameManager* game = GameManager::getInstance();
    // Until set-up ends the snapshot keeps state -1, which afterFrame takes as nothing to record.
    if (!game->getIsInitEnd()) return s;
    s.state = game->getGameState();
    for (const MapChip* chip : MapMaker::getInstance()->mapChips) {
        // An empty cell is noted as -1 so that indexes still match cells from frame to frame.
        s.chipIds.push_back(chip ? chip->id : -1);
        s.chipLives.push_back(chip ? chip->life : -1);
    }
    if (const Player* p = PlayerManager::getInstance()->player) {
        s.gold = p->gameGold;
        s.capsules = static_cast<int>(p->animalCapsuleRares.size() + p->plantCapsuleRares.size());
        s.treasures = static_cast<int>(p->treasureBoxRares.size());
    }
    if (const Guardian* g = GuardianManager::getInstance()->guardian) s.mana = g->mana;
    if (const AnimeCharacter* avatar = CharacterManager::getInstance()->avatar) {
        s.life = avatar->getWeapon() ? avatar->getWeapon()->life : -1;
        s.column = avatar->column;
        s.row = avatar->row;
    }
    return s;
}

void DungeonReplay::note(long frame, const std::string& what) {
    events.push_back(std::to_string(frame) + " " + what);
}

void DungeonReplay::afterFrame(long frame) {
    ++frameCount;
    const Snapshot now = take();
    // last is left alone here, so the first real snapshot is compared with the defaults: it logs a
    // state line from -1 but no cell lines, as last.chipIds is still empty.
    if (now.state < 0) return;
    auto change = [&](const char* what, int before, int after) {
        // Gold going from 10 to 25 in frame 300 is logged as "300 gold 10>25".
        if (before != after)
            note(frame, std::string(what) + " " + std::to_string(before) + ">" + std::to_string(after));
    };
    change("state", last.state, now.state);
    // Hits wear a chip's life; a broken chip's cell changes what it holds.
    for (size_t i = 0; i < now.chipIds.size() && i < last.chipIds.size(); ++i) {
        const std::string cell = std::to_string(i);
        // A chip of id 5 and life 1 that vanishes from cell 14 gives two lines, "hit 14 1>-1" and
        // "cell 14 5>-1", each after the frame number.
        if (last.chipLives[i] != now.chipLives[i])
            note(frame, "hit " + cell + " " + std::to_string(last.chipLives[i]) + ">" +
                            std::to_string(now.chipLives[i]));
        if (last.chipIds[i] != now.chipIds[i])
            note(frame, "cell " + cell + " " + std::to_string(last.chipIds[i]) + ">" +
                            std::to_string(now.chipIds[i]));
    }
    change("gold", last.gold, now.gold);
    change("capsules", last.capsules, now.capsules);
    change("treasures", last.treasures, now.treasures);
    change("mana", last.mana, now.mana);
    change("life", last.life, now.life);
    if (now.column != last.column || now.row != last.row)
        note(frame, "avatar " + std::to_string(now.column) + "," + std::to_string(now.row));
    last = now;
}

std::string DungeonReplay::digest() const {
    uint64_t hash = 1469598103934665603ull;
    for (const std::string& line : events) {
        for (char c : line) {
            // The cast keeps the value within 0 to 255 where char is signed; a negative one would
            // flip the high bits of hash as well.
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
        // Marks the end of a line, so that "ab", "c" and "a", "bc" are hashed as different input.
        hash ^= '\n';
        hash *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

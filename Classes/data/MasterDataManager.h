#pragma once
// The master data: the names of the 249 server tables, their download (one GetMasterData per name),
// their cache (one property-list file per name in the writable folder, written and read back on a
// detached thread) and the tables in memory, which other managers copy by position.
// A singleton created on first use and never destroyed. The title screen drives it from the main thread;
// the save and load threads touch only the tables, the flags and progressCount, and at most one of them
// runs at a time (init waits for a running one).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Variant.h"

class MasterDataManager {
public:
    static constexpr int kMasterTableCount = 48;
    static constexpr int kWorldTableCount = 38;
    // The anime list has one slot more than it has names; the last slot stays empty.
    static constexpr int kAnimeNameCount = 67;
    static constexpr int kAnimeTableCount = 68;
    static constexpr int kDungeonTableCount = 90;
    static constexpr int kEventTableCount = 6;
    // Requests sent and files written per download (anime_world_vuzo counts twice).
    static constexpr int kNameCount =
        kMasterTableCount + kWorldTableCount + kAnimeNameCount + kDungeonTableCount + kEventTableCount;
    static constexpr int kTableSlotCount =
        kMasterTableCount + kWorldTableCount + kAnimeTableCount + kDungeonTableCount + kEventTableCount;

    static MasterDataManager* getInstance();

    // Logs, sets isNeedDownLoad, clears the end flags, empties and re-sizes the five table lists and
    // resets the counters. Waits first for a save or load thread still running.
    void init();

    // Queues one GetMasterData per name of the master, world, anime, dungeon and event lists, in order.
    void downLoadMasterData();

    // Takes the client's accumulated result and writes every table of it to the cache on a detached thread.
    // isSaveEnd rises when the thread is done; isSaveComplete with it when every table was in the result as
    // a list and its file was written. Only then may the downloaded version be stored as the cached one:
    // after a table's error reply the next start must download again.
    void saveMasterData();
    // The save thread's body (public for tests and the benchmark): writes each name of `result`.
    void saveMasterDataThread(engine::VariantMap result);
    // Writes member `name` of `result` (a list) to its cache file. A missing member or one that is not a
    // list writes nothing, so the previous file stays; false then, or when the write fails.
    bool writeMasterData(int position, const std::string& name, const engine::VariantMap& result);

    // Reads every table back from the cache on a detached thread; isLoadEnd rises when it is done.
    void loadMasterData();
    // The load thread's body (public for tests and the benchmark).
    void loadMasterDataThread();
    // The cached table of that name; empty when its file is missing or unreadable.
    engine::VariantList getMasterDataFromFile(const std::string& name);

    // Replace the table at a position of a list. A position outside the list changes nothing and logs.
    void setMasterData(int position, engine::VariantList table);
    void setMasterWorldData(int position, engine::VariantList table);
    void setMasterAnimeData(int position, engine::VariantList table);
    void setMasterDungeonData(int position, engine::VariantList table);
    void setMasterEventData(int position, engine::VariantList table);
    // The same with member `name` of `result`; a member that is absent or not a list changes nothing.
    void setMasterData(int position, const std::string& name, const engine::VariantMap& result);
    void setMasterWorldData(int position, const std::string& name, const engine::VariantMap& result);
    void setMasterAnimeData(int position, const std::string& name, const engine::VariantMap& result);
    void setMasterDungeonData(int position, const std::string& name, const engine::VariantMap& result);
    void setMasterEventData(int position, const std::string& name, const engine::VariantMap& result);

    // A copy of the dungeon table of that exact name; an empty table (logged) when there is none.
    engine::VariantList getMasterDungeonData(const std::string& name);

    // Replaces the master, world and anime tables by the members of the same names of the accumulated result.
    void updateMasterData();

    // Master table `number`, or an empty table (and a log line) when the number is outside the list.
    const engine::VariantList& getMasterTable(int number) const;

    // Whether a save or load thread is still at work (init waits for it).
    bool isWorkerRunning();

    // The path of a table's cache file.
    std::string cacheFilePath(const std::string& name) const;

    // --- Fields, read directly by the title screen and the managers that copy tables -----------------
    std::vector<std::string> masterDataNames;
    std::vector<std::string> masterWorldDataNames;
    std::vector<std::string> masterAnimeDataNames;
    std::vector<std::string> masterDungeonDataNames;
    std::vector<std::string> masterEventDataNames;
    std::vector<engine::VariantList> masterData;
    std::vector<engine::VariantList> masterWorldData;
    std::vector<engine::VariantList> masterAnimeData;
    std::vector<engine::VariantList> masterDungeonData;
    std::vector<engine::VariantList> masterEventData;
    std::atomic<bool> isNeedDownLoad{true};
    // Raised (release) by the save thread after the last table; read with acquire.
    std::atomic<bool> isSaveEnd{false};
    // Raised together with isSaveEnd when every table arrived as a list and was written.
    std::atomic<bool> isSaveComplete{false};
    // Raised (release) by the load thread after the last table; the tables are then readable.
    std::atomic<bool> isLoadEnd{false};
    std::atomic<int32_t> progressCount{0};
    int32_t tableCount = kTableSlotCount;
    int32_t progressMax = 0;

private:
    MasterDataManager();
    void sizeTables();
    // Marks a worker as started; init and the next start wait until the running one has finished.
    void beginWorker();
    void endWorker();
    void waitForWorker();

    std::mutex workerMutex_;
    std::condition_variable workerDone_;
    bool workerRunning_ = false;
};

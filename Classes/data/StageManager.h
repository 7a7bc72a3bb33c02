#pragma once
// The stages and the run being played: a copy of master table 11 "stage_detail" (row = stage index, 14
// the bingo stage), the chosen stage and floor, the clear flag of each stage, the names and per-floor
// values of a stage, the experience and gold a run earns, the floor progress after a clear, and the quest
// result or give-up sent to the server. A singleton created on first use and never destroyed; main thread
// only. Screens read and write selectStage and selectFloor directly.
#include <array>
#include <string>

#include "engine/base/Variant.h"

class StageManager {
public:
    static constexpr int kStageTable = 11;
    // Stage indexes 0 to 14.
    static constexpr int kStageCount = 15;
    static constexpr int kBingoStage = 14;
    static constexpr int kLastStage = 7;
    // Boost item ids that raise gold and experience by 30 % from one of the first five boost slots.
    static constexpr int kGoldBoostItem = 2;
    static constexpr int kExpBoostItem = 4;

    static StageManager* getInstance();

    // Logs, copies the stage table, resets the choice, lastStage and the clear flags.
    void init();

    // Columns of a stage's row. A stage outside the table gives "" or 0 (logged).
    std::string getZoneName(int stage) const;
    std::string getTownName(int stage) const;
    std::string getDungeonName(int stage) const;
    int getFloorNum(int stage) const;
    int getJumpCost(int stage) const;
    // The same for selectStage; per-floor entries outside the stage's lists give 0 or "" (logged).
    std::string getSelectTownName() const;
    int getSelectFloorNum() const;
    // "stage_name" of selectStage followed directly by n ("%s%d").
    std::string getStageName(int n) const;
    int getFloorStamina(int floor) const;
    int getFloorExp(int floor) const;
    std::string getSelectMapFileName() const;
    int getFloorBackGroundId() const;
    // The clear flag of selectStage; false (logged) outside stage indexes 0 to 14.
    bool checkStageClear() const;

    // Run results from the selected floor and the run's values in the player record.
    int getResultExpClear() const;
    int getResultExpFailed() const;
    int getResultGold() const;

    // A won run: raises the stage's cleared floors to the floor played and sends the quest result.
    void clear();
    // After a won run: opens the next floor, or marks the stage cleared and opens the next stage. A count
    // of open floors is never lowered, so replaying an early floor keeps later ones open.
    void openNextFloor();
    void sendClearForServer();
    void sendGiveUpForServer();
    void sendClearForServerEventBingo();
    void sendGiveUpForServerEventBingo();
    bool checkResultGet() const;

    engine::VariantList stageDetailList;
    int selectStage = 0;
    int selectFloor = 0;
    int lastStage = kLastStage;
    std::array<bool, kStageCount> stageClearFlags{};

private:
    StageManager() = default;
    // Entry `floor` of the list column of a stage's row; none (logged) outside the list.
    const engine::Variant& floorEntry(int stage, const char* column, int floor, const char* reader) const;
    // Whether one of the first five boost slots holds the item.
    static bool hasBoost(int itemId);
};

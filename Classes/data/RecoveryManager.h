#pragma once
// What a recovery costs and restores: copies of master tables 42 "recover_diamond" and 43 "recover".
// A singleton created on first use and never destroyed; main thread only.
#include "engine/base/Variant.h"

class RecoveryManager {
public:
    static constexpr int kRecoverDiamondTable = 42;
    static constexpr int kRecoverTable = 43;

    static RecoveryManager* getInstance();

    // Logs and replaces both copies from the master data.
    void init();

    // Columns of row n of "recover_diamond"; a row outside the table or a missing column gives 0 (logged).
    int getRecoveryId(int n) const;
    int getUseDiamondNum(int n) const;
    // Columns of row n of "recover", the same way.
    int getRecoveryType(int n) const;
    int getRecoveryLife(int n) const;
    int getRecoveryStamina(int n) const;
    int getRecoveryDungeonMana(int n) const;
    int getRecoveryWorldMana(int n) const;

    engine::VariantList recoverDiamondList;
    engine::VariantList recoverList;

private:
    RecoveryManager() = default;
};

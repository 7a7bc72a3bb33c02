#pragma once
// A second master-data singleton that holds one empty map and offers nothing else; kept for the callers
// that name it. Created on first use and never destroyed; main thread only.
#include "engine/base/Variant.h"

class MasterDataTables {
public:
    static MasterDataTables* getInstance() {
        static MasterDataTables* instance = new MasterDataTables();
        return instance;
    }

    engine::VariantMap tables;

private:
    MasterDataTables() = default;
};

#pragma once
// Orders shop items by their first sort key, equal keys by id: a strict less-than over item master
// records. A plain value; any thread.
#include "data/itemParamMaster.h"

struct SortMasterItemElement {
    bool operator()(const itemParamMaster& a, const itemParamMaster& b) const {
        if (a.sort1 != b.sort1) return a.sort1 < b.sort1;
        return a.id < b.id;
    }
};

#pragma once
// Orders shop items by price, equal prices by id: a strict less-than over item master records, so a
// sort gives one order whatever the sort's stability. A plain value; any thread.
#include "data/itemParamMaster.h"

struct SortMasterItemPrice {
    bool operator()(const itemParamMaster& a, const itemParamMaster& b) const {
        if (a.price != b.price) return a.price < b.price;
        return a.id < b.id;
    }
};

#pragma once
// The item catalogue: the master record of every item (master table 7 "item"), the icon table (6
// "ui_icon", row = icon id) and the sort labels (37 "sort", row = sort id), and the record that joins the
// player's holding of an item with its master record. A singleton created on first use and never
// destroyed; main thread only. init runs once the master data has been read back.
#include <string>
#include <vector>

#include "data/itemParamMaster.h"
#include "data/itemParamPlayer.h"
#include "engine/base/Variant.h"

class ItemManager {
public:
    static constexpr int kIconTable = 6;
    static constexpr int kItemTable = 7;
    static constexpr int kSortTable = 37;
    // The fruit icons are the icon rows from this one on.
    static constexpr int kFruitIconFirst = 146;

    static ItemManager* getInstance();

    // Rebuilds the item records and copies the icon and sort tables from the master data.
    void init();

    // The first record with that id; id -1, zeros and empty texts when the table lacks it.
    itemParamMaster getMasterItemParam(int id) const;
    // A record of that id and count with its master record (logs when the table lacks the item).
    itemParamPlayer addItem(int id, int count) const;
    // The player's held entry of that item (count above 0), or the item with count 0.
    itemParamPlayer getPlayerItemParam(int id) const;
    // The item id of the first held entry of that type (counts of 0 included) with that category; 0 if none.
    int getItemIdfromCategoryId(int type, int categoryId) const;
    // The category of the first held entry (count above 0) with that item id; 0 if none.
    int getCategoryIdfromItemId(int id) const;
    // The item's icon id, or 0; its name, or "".
    int getIconIdfromItemId(int id) const;
    std::string getItemName(int id) const;
    // Columns of an icon or sort row; a row outside the table gives "" (logged).
    std::string getIconFileNameActive(int iconId) const;
    std::string getIconFileNameDeactive(int iconId) const;
    std::string getSortName(int n) const;
    // Every record of that type, in table order; `extra` is not used.
    std::vector<itemParamMaster> getMasterList(int type, int extra) const;
    // The active icon of fruit icon n (icon row 146 + n).
    std::string getFruitIconName(int n) const;
    // Fills the records from the given item rows (without "unlock_flag") and copies the icon table, but
    // only while no records are held.
    void masterDataUpdata(const engine::VariantList& rows);

    std::vector<itemParamMaster> itemMasterList;
    engine::VariantList uiIconList;
    engine::VariantList sortList;

private:
    ItemManager() = default;
    void fillRecords(const engine::VariantList& rows, bool withUnlockFlag);
    // The first record with that id, or nullptr.
    const itemParamMaster* findRecord(int id) const;
};

// The item catalogue over a small item table: records filled from the rows, look-ups by id with the
// missing-item record, the player's holdings joined with their records, icons and sort labels.
#include <gtest/gtest.h>

#include "data/ItemManager.h"
#include "data/ItemType.h"
#include "data/support/DataTestSupport.h"
#include "support/LogCapture.h"

namespace {

using datatest::setMaster;

// Checks the item manager against three small master tables: the items, the icon file names and
// the sort labels. init() turns the item rows into itemMasterList, and look-ups by id or type read
// from there. A holding is an id and a count joined with its catalogue record, and hold() puts it
// into the new player the way the game would read it back. The tables therefore have to be set
// before init(), and the player created before anything is held.
class ItemManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        datatest::freshMaster();
        // Two rows share id 5; item 9 is locked; a row lacks every column but "id".
        setMaster(7, R"([
          {"id":5,"category_id":2,"icon_id":12,"type":7,"buy_flag":1,"price":300,"sell_flag":0,"sell":150,
           "sort1":3,"sort2":4,"sort3":5,"param1":6,"param2":7,"param3":8,"rare":2,"unlock_flag":1,
           "name":"経験値アップ","description1":"一","description2":"二","description3":"三"},
          {"id":5,"category_id":9,"type":7,"unlock_flag":1,"name":"二つ目"},
          {"id":8,"category_id":3,"icon_id":40,"type":10,"unlock_flag":1,"name":"コスチューム"},
          {"id":9,"category_id":4,"icon_id":41,"type":10,"unlock_flag":0,"name":"かくし"},
          {"id":11}])");
        std::string icons = "[";
        // The row number is part of both file names, so a test can tell which row answered. 150
        // rows make 149 the last valid icon.
        for (int n = 0; n < 150; ++n)
            icons += (n ? "," : "") + std::string(R"({"activate":"on)") + std::to_string(n) +
                     R"(.png","deactivate":"off)" + std::to_string(n) + R"(.png"})";
        setMaster(6, icons + "]");
        setMaster(37, R"([{"name":"おすすめ順"},{"name":"レア度順"}])");
        // Reads the tables set above, so it has to come after them.
        items()->init();
        player_ = &datatest::freshPlayer();
    }
    static ItemManager* items() { return ItemManager::getInstance(); }
    // addItem() only supplies the joined record. It is setGameItem() that stores it in the player,
    // and the count is handed to both.
    void hold(int id, int count) { player_->setGameItem(items()->addItem(id, count), count); }

    Player* player_ = nullptr;
};

TEST_F(ItemManagerTest, RecordsCarryEveryColumnAndTheFirstOfTwoRowsWithOneIdAnswers) {
    ASSERT_EQ(items()->itemMasterList.size(), 5u);
    const itemParamMaster r = items()->getMasterItemParam(5);
    const int ints[] = {r.id,        r.category_id, r.icon_id, r.type,       r.buy_flag, r.price,
                        r.sell_flag, r.sell,        r.sort1,   r.sort2,      r.sort3,    r.param1,
                        r.param2,    r.param3,      r.rare,    r.unlock_flag};
    const int expected[] = {5, 2, 12, 7, 1, 300, 0, 150, 3, 4, 5, 6, 7, 8, 2, 1};
    EXPECT_TRUE(std::equal(std::begin(ints), std::end(ints), std::begin(expected)));
    EXPECT_EQ(r.name + r.description1 + r.description2 + r.description3, "経験値アップ一二三");
    // The look-up by type does not drop repeated ids: both rows come back in table order, so the
    // second name is at index 1. Only the look-up by id stops at the first.
    EXPECT_EQ(items()->getMasterList(7, 0).size(), 2u) << "both rows of id 5";
    EXPECT_EQ(items()->getMasterList(7, 0)[1].name, "二つ目");
    EXPECT_TRUE(items()->getMasterList(15, 0).empty());
    // The row holds nothing but its id, so every other number must read 0 and every text empty.
    EXPECT_EQ(items()->getMasterItemParam(11), (itemParamMaster{.id = 11}));
    // init again rebuilds; nothing doubles.
    items()->init();
    EXPECT_EQ(items()->itemMasterList.size(), 5u);
}

TEST_F(ItemManagerTest, AnIdTheTableLacksGivesTheMissingRecordAndALogLine) {
    const itemParamMaster missing = items()->getMasterItemParam(404);
    // The missing record is marked by id -1, with the rest left at its defaults. Callers can tell
    // it from a real but empty row, such as item 11, by the id alone.
    EXPECT_EQ(missing, (itemParamMaster{.id = -1}));
    EXPECT_EQ(items()->getIconIdfromItemId(404), 0);
    EXPECT_EQ(items()->getItemName(404), "");
    // The three look-ups before this are left out of the capture, so the single line expected
    // below is the one from addItem().
    testsupport::LogCapture log;
    const itemParamPlayer added = items()->addItem(404, 3);
    // The holding keeps the id that was asked for, and only its record carries -1.
    EXPECT_EQ(added.itemId, 404);
    EXPECT_EQ(added.count, 3);
    EXPECT_EQ(added.master.id, -1);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"-- MasterItem not found id:404 --"});
    EXPECT_EQ(items()->getIconIdfromItemId(5), 12);
    EXPECT_EQ(items()->getItemName(8), "コスチューム");
}

TEST_F(ItemManagerTest, HeldItemsAreJoinedWithTheirRecordsAndCountZeroReadsAsNotHeld) {
    hold(8, 0);
    hold(5, 2);
    EXPECT_EQ(items()->getPlayerItemParam(5).count, 2);
    EXPECT_EQ(items()->getPlayerItemParam(5).master.name, "経験値アップ");
    // The count is 0, yet the record is still the one from the catalogue, so name and icon of an
    // item that is not held can be shown.
    const itemParamPlayer zero = items()->getPlayerItemParam(8);
    EXPECT_EQ(zero.count, 0);
    EXPECT_EQ(zero.master.id, 8);
    // The list by type keeps count-0 entries; the look-up by item id does not.
    EXPECT_EQ(items()->getItemIdfromCategoryId(ItemType::kAvatarCostume, 3), 8);
    // Item 8 has category 3 in its row, but held with count 0 it is not found by id and gives 0.
    // Item 5 is held twice and gives its real category.
    EXPECT_EQ(items()->getCategoryIdfromItemId(8), 0);
    EXPECT_EQ(items()->getCategoryIdfromItemId(5), 2);
    hold(9, 1);
    // Item 9 has the right type and category and a count of 1. Its "unlock_flag" of 0 alone keeps
    // it out.
    EXPECT_EQ(items()->getItemIdfromCategoryId(ItemType::kAvatarCostume, 4), 0)
        << "locked items are not listed";
    EXPECT_EQ(items()->getItemIdfromCategoryId(ItemType::kGuardianAvatar, 3), 0);
}

TEST_F(ItemManagerTest, AnUnknownIdMatchesTheFirstHeldItemWhoseRecordIsAlsoMissing) {
    testsupport::LogCapture log;
    // With nothing held there is no match at all: the count is 0 and the failed catalogue look-up
    // is logged once.
    EXPECT_EQ(items()->getPlayerItemParam(404).count, 0);
    EXPECT_EQ(log.count("-- MasterItem not found id:404 --"), 1u);
    // Neither 500 nor 404 is in the table, so both get the missing record. The match is made on
    // the record's id, -1 equals -1, and the holding of 500 is what comes back for 404.
    hold(500, 4);
    const itemParamPlayer found = items()->getPlayerItemParam(404);
    EXPECT_EQ(found.itemId, 500);
    EXPECT_EQ(found.count, 4);
}

TEST_F(ItemManagerTest, IconAndSortRowsOutsideTheirTablesGiveEmptyTextsWithALogLine) {
    EXPECT_EQ(items()->getIconFileNameActive(12), "on12.png");
    EXPECT_EQ(items()->getIconFileNameDeactive(12), "off12.png");
    // Fruit icons start at row 146, so fruit 3 is 146 + 3 = 149, the last row. Fruit 10 would be
    // row 156 and reads empty below.
    EXPECT_EQ(items()->getFruitIconName(3), "on149.png");
    EXPECT_EQ(items()->getSortName(1), "レア度順");
    testsupport::LogCapture log;
    EXPECT_EQ(items()->getIconFileNameActive(-1), "");
    EXPECT_EQ(items()->getIconFileNameDeactive(150), "");
    EXPECT_EQ(items()->getFruitIconName(10), "");
    EXPECT_EQ(items()->getSortName(2), "");
    EXPECT_EQ(log.lines().size(), 4u);
    EXPECT_EQ(log.count("getSortName"), 1u);
}

TEST_F(ItemManagerTest, TheLateUpdateFillsOnlyAnEmptyCatalogueAndLeavesTheUnlockFlag) {
    const auto extra = datatest::rows(R"([{"id":70,"type":15,"unlock_flag":1,"name":"後から"}])");
    // The catalogue was filled by init(), so this call changes nothing. Only after the list is
    // cleared by hand does the same call take the row.
    items()->masterDataUpdata(extra);
    EXPECT_EQ(items()->itemMasterList.size(), 5u);
    items()->itemMasterList.clear();
    items()->masterDataUpdata(extra);
    ASSERT_EQ(items()->itemMasterList.size(), 1u);
    EXPECT_EQ(items()->itemMasterList[0].name, "後から");
    // The row says 1, but this way of filling does not copy the column, so the record keeps the
    // default 0.
    EXPECT_EQ(items()->itemMasterList[0].unlock_flag, 0);
}

}  // namespace

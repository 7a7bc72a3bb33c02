// The player manager's look-ups over the running events and the bingo cards.
#include "data/player/PlayerFixture.h"

namespace playertest {
namespace {

// Needs no set-up of its own: each test fills the player's lists and the look-ups read them
// directly.
class EventsBingoTest : public PlayerFixture {};

TEST_F(EventsBingoTest, EventsByTypeAndIdFirstRowWins) {
    // With no events stored, the look-ups answer false, 0 and an empty name.
    EXPECT_FALSE(manager()->isBeingEvent(1));
    EXPECT_EQ(manager()->getEventId(1), 0);
    EXPECT_EQ(manager()->getEventName(9), "");

    // Ids 9 and 11 share type 1, so getEventId(1) returning 9 shows that the earlier row wins.
    param().event_info = parseList(R"([{"id":7,"type":2,"name":"seven"},{"id":9,"type":1,"name":"ビンゴ"},
                                       {"id":11,"type":1,"name":"eleven"},{"name":"no id"}])");
    EXPECT_TRUE(manager()->isBeingEvent(1));
    EXPECT_FALSE(manager()->isBeingEvent(3));
    EXPECT_EQ(manager()->getEventId(1), 9);
    EXPECT_EQ(manager()->getEventId(3), 0);
    EXPECT_EQ(manager()->getEventName(9), "ビンゴ");
    EXPECT_EQ(manager()->getEventName(8), "");
    EXPECT_EQ(manager()->getEventName(0), "no id") << "a missing member reads as 0";
}

TEST_F(EventsBingoTest, CardFlagsAndPrizesInRowOrder) {
    std::string panels = "[";
    for (int level : {1, 2})
        for (int i = 0; i < 25; ++i)
            panels += R"({"lv":)" + std::to_string(level) + R"(,"clear":)" +
                      std::to_string(level == 2 ? i % 3 : 1) + "},";
    // Turns the comma after the last row into the closing bracket.
    panels.back() = ']';
    param().bingo_panel_info = parseList(panels);

    // Only a "clear" equal to the second argument counts as stamped. Card 2 cycles through 0, 1,
    // 2, so panels 1, 4, 7 up to 22 are set and those with 2 are not.
    const std::vector<bool> stamped = manager()->getBingoSheet(2, 1);
    ASSERT_EQ(stamped.size(), 25u);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(stamped[i], i % 3 == 1) << "panel " << i;
    EXPECT_EQ(manager()->getBingoSheet(1, 1), std::vector<bool>(25, true));
    // A level without rows gives an empty list, not 25 unstamped panels.
    EXPECT_TRUE(manager()->getBingoSheet(3, 1).empty());

    param().bingo_prize_info = parseList(R"([{"lv":1,"n":"a"},{"lv":2,"n":"b"},{"lv":1,"n":"c"}])");
    const std::vector<VariantMap> prizes = manager()->getBingoPrize(1);
    ASSERT_EQ(prizes.size(), 2u);
    EXPECT_EQ(valueOf(prizes[0], "n").asString(), "a");
    EXPECT_EQ(valueOf(prizes[1], "n").asString(), "c");
    EXPECT_TRUE(manager()->getBingoPrize(3).empty());
}

}  // namespace
}  // namespace playertest

// Route steps classified by the ground below and the chips beside them, the direction to a tap's
// target, the check before a falling chip, and the move states and look-ups of a walk's steps.
#include "AvatarFixture.h"

#include "engine/actions/ActionInterval.h"

namespace avatartest {
namespace {

// Lays small floors and compares the kind number given to each step of a route with the expected
// one. A route is a string of digits, one per step: 0 goes right, 1 down, 2 left and 3 up. Facings
// count differently, with 1 for right and 3 for left, and a cell's id is its row times seven plus
// its column. The later tests need no floor: they feed step positions and hand-written table rows
// to Character's static look-ups and run the movement actions on a bare node.
class RouteStepTest : public AvatarTest {
protected:
    std::vector<int> ground(const std::string& route) {
        // The classifier writes into a vector already sized to the route. No expected list
        // contains -9, so a step it left unwritten shows up in the comparison.
        std::vector<int> info(route.size(), -9);
        characters()->setGroundInfo(route, info);
        return info;
    }
    std::vector<int> condition(const std::string& route) {
        std::vector<int> info(route.size(), -9);
        characters()->setConditionInfo(route, info);
        return info;
    }
};

// Row 0 road over a ground row with gaps: `below` is row 1, row 2 is ground.
std::vector<int> gapFloor(const std::vector<int>& below) {
    // In `below` a 1 is a gap and a 2 is ground. It must hold seven entries, or the three block
    // rows added after it shift sideways.
    std::vector<int> gids = filled(1, kRoad);
    gids.insert(gids.end(), below.begin(), below.end());
    const std::vector<int> rest = filled(3, kBlock);
    gids.insert(gids.end(), rest.begin(), rest.end());
    return gids;
}

TEST_F(RouteStepTest, SideStepsFollowTheGroundBelow) {
    struct Case {
        const char* name;
        std::vector<int> below;
        int column;
        int facing;
        std::string route;
        std::vector<int> kinds;
    };
    // A step is judged by the cell it enters. From column 0 over a gap at column 1, the first step
    // ends above the gap (1) and the second lands beyond it (2); a wider gap gives 3 for each cell
    // above it and 4 for the landing. The kinds to the left are the same ones plus 5.
    const std::vector<Case> cases = {
        {"plain ground to the right", {2, 2, 2, 2, 2, 2, 2}, 0, 1, "000", {0, 0, 0}},
        {"one-cell gap to the right", {2, 1, 2, 2, 2, 2, 2}, 0, 1, "00", {1, 2}},
        {"two-cell gap to the right", {2, 1, 1, 2, 2, 2, 2}, 0, 1, "000", {3, 3, 4}},
        {"a route ending over a gap", {2, 1, 2, 2, 2, 2, 2}, 0, 1, "0", {1}},
        {"plain ground to the left", {2, 2, 2, 2, 2, 2, 2}, 4, 3, "22", {5, 5}},
        {"one-cell gap to the left", {2, 2, 1, 2, 2, 2, 2}, 3, 3, "22", {6, 7}},
        {"two-cell gap to the left", {2, 1, 1, 2, 2, 2, 2}, 3, 3, "222", {8, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        floor(gapFloor(c.below), c.column, 0);
        avatar()->facing = c.facing;
        EXPECT_EQ(ground(c.route), c.kinds);
        // Each row lays a floor of its own, so the last one is cleared away first.
        MapMaker::getInstance()->resetForTesting();
    }
}

TEST_F(RouteStepTest, UpAndDownStepsKeepOrTurnTheFacing) {
    // A shaft of road in column 3 with ground beside it.
    std::vector<int> gids = filled(6, kBlock);
    for (int r = 0; r < 5; ++r) gids[static_cast<size_t>(r * 7 + 3)] = kRoad;
    for (int c = 0; c < 7; ++c) gids[static_cast<size_t>(c)] = kRoad;
    floor(gids, 3, 4);
    struct Case {
        int facing;
        std::string route;
        std::vector<int> kinds;
    };
    // Up steps are 12 facing right and 14 facing left. The last one before a side step becomes 13
    // or 15, and the side step onto the ledge 16 to the right or 17 to the left. In the first row
    // the route's closing 0 outweighs the avatar's facing of 3.
    const std::vector<Case> cases = {
        {3, "330", {12, 13, 16}},  // the ledge step turns the first up step from left to right
        {1, "332", {14, 15, 17}}, {1, "33", {12, 12}}, {3, "33", {14, 14}}, {3, "1", {11}}, {1, "3", {12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route + " facing " + std::to_string(c.facing));
        avatar()->facing = c.facing;
        EXPECT_EQ(ground(c.route), c.kinds);
    }
    EXPECT_EQ(avatar()->facing, 1) << "classifying does not turn the avatar";
}

TEST_F(RouteStepTest, ADownStepAfterASideStepKeepsItsFacing) {
    std::vector<int> gids = gapFloor({2, 1, 2, 2, 2, 2, 2});
    floor(gids, 0, 0);
    // The avatar faces left, but the step to the right turns the route, so the down step is 10 and
    // not the 11 that facing left gives.
    avatar()->facing = 3;
    EXPECT_EQ(ground("01"), (std::vector<int>{0, 10})) << "the route turns down into the gap";
}

TEST_F(RouteStepTest, UpStepsEndingBesideADigTargetFaceIt) {
    std::vector<int> gids = filled(6, kBlock);
    for (int r = 0; r < 5; ++r) gids[static_cast<size_t>(r * 7 + 3)] = kRoad;
    floor(gids, 3, 4);
    avatar()->isDigPending = true;
    // Two steps up from row 4 end in row 2 of column 3, cell 17, which is where the dig would
    // start. Targets 18 and 16 lie to its right and left, and 10 lies above it, which gives no
    // side to turn to.
    characters()->moveCellId = 2 * 7 + 3;
    struct Case {
        int target;
        int facing;
        std::vector<int> kinds;
    };
    const std::vector<Case> cases = {
        {2 * 7 + 4, 3, {12, 12}},  // target on the right: faced right although the avatar faced left
        {2 * 7 + 2, 1, {14, 14}},
        {1 * 7 + 3, 3, {14, 14}},  // target above: facing kept
    };
    for (const Case& c : cases) {
        characters()->targetChipId = c.target;
        avatar()->facing = c.facing;
        EXPECT_EQ(ground("33"), c.kinds) << "target " << c.target;
    }
    avatar()->isDigPending = false;
    characters()->targetChipId = 2 * 7 + 4;
    avatar()->facing = 3;
    EXPECT_EQ(ground("33"), (std::vector<int>{14, 14})) << "without a dig nothing is turned";
}

TEST_F(RouteStepTest, TheDropBelowAPointIsCountedUpToFive) {
    std::vector<int> gids = filled(9, kBlock);
    for (int r = 0; r < 8; ++r) gids[static_cast<size_t>(r * 7 + 2)] = kRoad;
    gids[static_cast<size_t>(1 * 7 + 4)] = kRoad;
    floor(gids, 0, 0);
    auto at = [](int column, int row) {
        const engine::Vec2 p = centre(column, row);
        return std::pair<int, int>(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    struct Case {
        int column, row, depth;
    };
    // The depth counts the open cells under the point. Column 2 is open down to row 7, so row 3
    // has four below it; row 0 has seven and is held to 5. Column 4 is open in row 1 alone, which
    // gives 1.
    for (const Case& c :
         std::vector<Case>{{2, 0, 5}, {2, 3, 4}, {2, 6, 1}, {2, 7, 0}, {4, 0, 1}, {0, 0, 0}}) {
        const auto [x, y] = at(c.column, c.row);
        EXPECT_EQ(characters()->checkOnGround(x, y), c.depth) << c.column << "," << c.row;
    }
    const auto [x, y] = at(0, 8);
    EXPECT_EQ(characters()->checkOnGround(x, y), 0) << "the floor's bottom edge is ground";
    // Diagonals: (3, 0) sees the shaft at (2, 1) on its left; (5, 0) sees (4, 1) on its left.
    EXPECT_NE(characters()->checkCliff(at(3, 0).first, at(3, 0).second), 0);
    EXPECT_EQ(characters()->checkCliff(at(0, 1).first, at(0, 1).second), 0) << "no cell left of column 0";
    // From (5, 2) the cells diagonally below, (4, 3) and (6, 3), are both block, so there is no
    // cliff on either side.
    EXPECT_EQ(characters()->checkCliff(at(5, 2).first, at(5, 2).second), 0);
}

TEST_F(RouteStepTest, StepsBesideConditionChipsWalkSlowOrFast) {
    floor(gapFloor({2, 2, 2, 2, 2, 2, 2}), 0, 0);
    chip(1)->condition = 1;
    chip(3)->condition = 3;
    chip(5)->condition = -2;
    chip(4)->condition = -1;
    // Steps start at columns 0 to 5: beside 1 (1 slow), beside 0 and 2 (0), beside 1 and 3 (3: fast),
    // beside 2 and 4 (0, the negative counts nothing), beside 3 and 5 (3), beside 4 and 6 (none: 0).
    EXPECT_EQ(condition("000000"), (std::vector<int>{1, 0, 2, 0, 2, 0}));
    // Without the 3, the step from column 2 has just the 1 beside it and turns from fast to slow.
    // The step from column 4 is left with the -2, which counts as nothing.
    chip(3)->condition = 0;
    EXPECT_EQ(condition("00000"), (std::vector<int>{1, 0, 1, 0, 0}));
}

TEST_F(RouteStepTest, DirectionsToTheTargetCompareColumnsFirst) {
    floor(filled(6, kBlock), 3, 3);
    characters()->targetChipId = 3 * 7 + 3;
    struct Case {
        int column, row, direction;
    };
    // These directions are numbered unlike route digits: 0 is up, 1 right, 2 down and 3 left, with
    // -1 on the target itself. From (0, 5) the target is both to the right and above, and the
    // column decides, so the answer is 1.
    for (const Case& c : std::vector<Case>{{3, 3, -1}, {2, 2, 1}, {4, 4, 3}, {3, 1, 2}, {3, 5, 0}, {0, 5, 1}})
        EXPECT_EQ(characters()->getTargetDirection(c.column, c.row), c.direction) << c.column << "," << c.row;
}

TEST_F(RouteStepTest, AFallingChipInTheNextCellStopsTheStep) {
    std::vector<int> gids = filled(1, kRoad);
    gids[2] = kFalling;
    const std::vector<int> rest = filled(3, kBlock);
    gids.insert(gids.end(), rest.begin(), rest.end());
    floor(gids, 1, 0);
    EXPECT_FALSE(characters()->checkIsMoveNextPath(1, '0'));
    EXPECT_TRUE(characters()->checkIsMoveNextPath(1, '2'));
    EXPECT_TRUE(characters()->checkIsMoveNextPath(0, '0')) << "two cells away";
    // Cell 3 is in the top row, so the step up leads off the map and is let through; the falling
    // chip beside it does not matter.
    EXPECT_TRUE(characters()->checkIsMoveNextPath(3, '3'));
}

TEST(MoveStepTest, MoveStatesByPositionInTheRoute) {
    struct Case {
        int length;
        std::vector<int> states;
    };
    // The first step is 0, the second 1, the last 3 and those between 2. Being last outweighs
    // being second, so two steps give 0 and 3, and a lone step has a state of its own, 4.
    for (const Case& c : std::vector<Case>{{1, {4}}, {2, {0, 3}}, {3, {0, 1, 3}}, {5, {0, 1, 2, 2, 3}}}) {
        std::vector<int> states;
        for (int n = 0; n < c.length; ++n) states.push_back(Character::getMoveState(n, c.length));
        EXPECT_EQ(states, c.states) << "length " << c.length;
    }
}

TEST(MoveStepTest, TableLookUpsByMoveStateAndSpeed) {
    const VariantList kinds = rowsOf({VariantMap{}, VariantMap{{"start", Variant(5)},
                                                               {"accel", Variant(6)},
                                                               {"dash", Variant(7)},
                                                               {"stop", Variant(8)},
                                                               {"quick_stop", Variant(9)}}});
    // The row's values run from 5 to 9 in the order of the states, so state 0 must find 5 and
    // state 4 must find 9. Row 0 is empty, which would expose a look-up in the wrong row.
    for (int state = 0; state <= 4; ++state) {
        EXPECT_EQ(Character::getAnimationType(kinds, 1, state), 5 + state);
        EXPECT_EQ(Character::getActionType(kinds, 1, state), 5 + state);
    }
    EXPECT_EQ(Character::getAnimationType(kinds, 7, 0), 0) << "a missing row answers 0";
    const VariantList speeds = rowsOf({VariantMap{{"x", Variant(12)},
                                                  {"y", Variant(-7)},
                                                  {"normal", Variant(0.4f)},
                                                  {"slow", Variant(0.8f)},
                                                  {"fast", Variant(0.2f)}}});
    EXPECT_EQ(Character::getMoveX(speeds, 0), 12);
    EXPECT_EQ(Character::getMoveY(speeds, 0), -7);
    GameManager* game = GameManager::getInstance();
    struct Case {
        int charaSpeed, speedType;
        float seconds;
    };
    // The speed type picks the column (0 normal, 1 slow, 2 fast) and charaSpeed scales it: levels
    // 0 to 3 multiply by 1, 0.75, 0.5 and 0.3, so slow at level 3 is 0.8 * 0.3 = 0.24. An unknown
    // type such as 9 falls back to normal.
    for (const Case& c : std::vector<Case>{{2, 0, 0.2f},
                                           {2, 1, 0.4f},
                                           {2, 2, 0.1f},
                                           {0, 0, 0.4f},
                                           {1, 0, 0.3f},
                                           {3, 1, 0.24f},
                                           {2, 9, 0.2f}}) {
        game->charaSpeed = c.charaSpeed;
        EXPECT_FLOAT_EQ(Character::getMoveSpeed(speeds, 0, c.speedType), c.seconds)
            << c.charaSpeed << "/" << c.speedType;
    }
    // charaSpeed sits on a shared instance, so it is put back for the tests that run later.
    game->resetForTesting();
}

TEST(MoveStepTest, MovementShapesTravelTheirWay) {
    engine::testing::Driver driver;
    engine::Scene* scene = engine::Scene::create();
    driver.runScene(scene);
    struct Case {
        int actionType;
        engine::Vec2 travel;
    };
    // Types 0, 1 and 3 travel by the 12 and -7 passed in. The others listed have distances of
    // their own, in pairs such as 4 and 14 that mirror each other sideways, and 24 stays in place.
    const std::vector<Case> cases = {{0, {12, -7}},    {1, {12, -7}},     {3, {12, -7}},    {4, {106, -26}},
                                     {9, {106, 26}},   {14, {-106, -26}}, {19, {-106, 26}}, {20, {52, 132}},
                                     {21, {-52, 132}}, {22, {53, -26}},   {23, {-53, -26}}, {24, {0, 0}}};
    for (const Case& c : cases) {
        engine::Node* node = engine::Node::create();
        scene->addChild(node);
        node->setPosition(100, 100);
        node->runAction(Character::getMoveAction(c.actionType, 0.1f, 12, -7));
        // Ten frames outlast the 0.1 s of the action, so the node is at rest when it is measured.
        driver.step(10);
        EXPECT_NEAR(node->getPositionX() - 100, c.travel.x, 0.01) << c.actionType;
        EXPECT_NEAR(node->getPositionY() - 100, c.travel.y, 0.01) << c.actionType;
    }
}

}  // namespace
}  // namespace avatartest

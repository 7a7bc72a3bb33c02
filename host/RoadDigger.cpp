#include "RoadDigger.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

#include "dungeon/GameManager.h"
#include "dungeon/avatar/Character.h"
#include "dungeon/avatar/CharacterManager.h"
#include "dungeon/map/MapChip.h"
#include "dungeon/map/MapMaker.h"
#include "engine/testing/Driver.h"
#include "ui/BaseUI.h"
#include "ui/DialogLayer.h"
#include "ui/UI_Part.h"

namespace {

constexpr int kColumns = MapMaker::kColumns;
constexpr int kUnreachable = -1;

bool busy(const Character* a) {
    return a->isMoving || a->isDigPending || a->isRecovering || a->isItemPending || a->isInAir ||
           a->isCasting || a->isCharging || a->isSpecialAttacking || a->isVictoryPending;
}

// What stepping into a cell costs in taps: one for an open cell, a tap per point of life for a block
// or item the pickaxe breaks; kUnreachable for the rest (rocks, monsters, the floor's edge).
int cost(const MapChip* chip) {
    // A monster hurts the pickaxe, also one the avatar could pass; an item that stays (a fountain) is
    // used where it stands, never walked into.
    if (!chip || chip->tileType == MapChip::TileMonster) return kUnreachable;
    if (chip->tileType == MapChip::TileItem && !chip->isDestroy) return kUnreachable;
    if (chip->isPass) return 1;
    const bool breakable = chip->isDestroy && !chip->isMagicDestroy &&
                           (chip->tileType == MapChip::TileBlock || chip->tileType == MapChip::TileItem);
    return breakable ? 1 + std::max(chip->life, 1) : kUnreachable;
}

std::string cell(int index) {
    return "cell " + std::to_string(index % kColumns) + "," + std::to_string(index / kColumns);
}

}  // namespace

RoadDigger::Choice RoadDigger::next(engine::Node* guide, bool toWin, const DialogLayer* alert) const {
    GameManager* game = GameManager::getInstance();
    if (!game->getIsInitEnd()) return {};
    if (alert) {
        const BaseUI* frame = alert->getFrame();
        const std::string title =
            frame ? engine::testing::Driver::textOf(frame->getWidget(PartText, 0)) : std::string();
        return {Turn::ALERT, nullptr, "an alert came up over the run: \"" + title + "\""};
    }
    const int state = game->getGameState();
    if (state == GameManager::StateDead) return {Turn::LOST, nullptr, "the pickaxe broke"};
    if (state == GameManager::StateRunOver || state == GameManager::StateResult)
        return {Turn::WON, nullptr, "the goal was dug"};
    if (guide) return {Turn::TAP, guide, "the guide"};
    MapMaker* maker = MapMaker::getInstance();
    const Character* avatar = CharacterManager::getInstance()->avatar;
    const int size = maker->getMapSize();
    const int here = avatar ? avatar->row * kColumns + avatar->column : -1;
    if (!avatar || here < 0 || here >= size) return {};
    // The first tap starts the run; the count-down and guides after it are waited out.
    if (!game->getIsGameStart()) {
        const int below = here + kColumns < size ? here + kColumns : here;
        return {Turn::TAP, maker->chipAt(below), "the floor, to start"};
    }
    if (state != GameManager::StatePlaying || busy(avatar) || maker->isTouchProcessing) return {};

    // Cheapest route (left, right and down) to a cell above a piece of the goal; to lose, to the nearest
    // block that is no piece of the goal, so the pickaxe wears down and the goal stays whole.
    std::vector<int> distance(static_cast<size_t>(size), -1);
    std::vector<int> from(static_cast<size_t>(size), -1);
    using Entry = std::pair<int, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    distance[static_cast<size_t>(here)] = 0;
    open.push({0, here});
    int goal = -1;
    while (!open.empty()) {
        const auto [d, n] = open.top();
        open.pop();
        if (d != distance[static_cast<size_t>(n)]) continue;
        if (toWin ? n + kColumns < size && maker->checkCanopy(n + kColumns)
                  : n != here && !maker->chipAt(n)->isPass) {
            goal = n;
            break;
        }
        const int column = n % kColumns;
        for (const int next : {n + kColumns, column > 0 ? n - 1 : -1, column < kColumns - 1 ? n + 1 : -1}) {
            if (next < 0 || next >= size || (!toWin && maker->checkCanopy(next))) continue;
            const int step = avoided.count(next) ? kUnreachable : cost(maker->chipAt(next));
            if (step == kUnreachable) continue;
            int& best = distance[static_cast<size_t>(next)];
            if (best >= 0 && best <= d + step) continue;
            best = d + step;
            from[static_cast<size_t>(next)] = n;
            open.push({best, next});
        }
    }
    if (goal < 0) {
        return {
            Turn::STUCK, nullptr,
            std::string(toWin ? "no route to the goal from " : "no block left to dig from ") + cell(here)};
    }
    if (toWin && goal == here)
        return {Turn::TAP, maker->chipAt(here + kColumns), "the goal at " + cell(here + kColumns), false,
                here + kColumns};
    int first = goal;
    while (from[static_cast<size_t>(first)] != here) first = from[static_cast<size_t>(first)];
    const MapChip* chip = maker->chipAt(first);
    return {Turn::TAP, maker->chipAt(first), cell(first), chip && chip->isPass, first};
}

bool RoadDigger::ready() {
    GameManager* game = GameManager::getInstance();
    const Character* avatar = CharacterManager::getInstance()->avatar;
    return game->getIsInitEnd() && game->getIsGameStart() &&
           game->getGameState() == GameManager::StatePlaying && avatar && !busy(avatar) &&
           !MapMaker::getInstance()->isTouchProcessing;
}

void RoadDigger::tapped(const Choice& choice) {
    if (choice.cell < 0) return;
    const MapChip* chip = MapMaker::getInstance()->chipAt(choice.cell);
    const Character* avatar = CharacterManager::getInstance()->avatar;
    if (!chip || !avatar) return;
    const std::string state = std::to_string(chip->id) + "/" + std::to_string(chip->life) + "/" +
                              std::to_string(avatar->column) + "," + std::to_string(avatar->row);
    sameTaps = choice.cell == lastCell && state == lastState ? sameTaps + 1 : 0;
    lastCell = choice.cell;
    lastState = state;
    if (sameTaps >= 2) avoided.insert(choice.cell);
}

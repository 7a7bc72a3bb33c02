#pragma once
// Runs every action of every node once per frame, after the scheduler's timers. Owned by the director
// for the life of the process; retains each action it runs and each target that has actions.
// Main thread only.
//
// Targets are stepped in the order they first got an action, the actions of a target in the order they
// were added. Actions added while the manager steps first step in the next frame; actions removed
// while it steps (also the one running, also by removing the target from its parent) do not step again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/RefPtr.h"

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts `action` on `target`; a paused target's actions wait until it is resumed.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    void update(float dt);
    // Drops every action (director reset between tests).
    void removeAllActions();

private:
    struct Entry {
        RefPtr<Action> action;
        uint64_t addedTick = 0;
        bool removed = false;
    };
    struct Element {
        RefPtr<Node> target;
        std::vector<Entry> actions;
        bool paused = false;
    };

    Element* find(const Node* target) const;
    void purge();

    std::vector<std::unique_ptr<Element>> elements_;
    std::unordered_map<const Node*, Element*> byTarget_;
    uint64_t tick_ = 1;
    bool inUpdate_ = false;
    bool needsPurge_ = false;
    bool purging_ = false;
};

}  // namespace engine

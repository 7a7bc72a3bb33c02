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
#include <utility>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"

namespace engine {

class Node;

// One target's actions as the action manager keeps them; the node points at its own, so finding a
// node's actions takes no lookup.
struct ActionEntry {
    RefPtr<Action> action;
    uint64_t addedTick = 0;
    bool removed = false;
};
// A target's entries in the order they were added. The first is kept inline: most targets run one
// action at a time, and then their element is the only allocation the manager makes for them.
class ActionEntries {
public:
    size_t size() const { return hasFirst_ ? 1 + rest_.size() : 0; }
    bool empty() const { return !hasFirst_; }
    // Stays valid while entries are added, except for entries past the first (index again instead).
    ActionEntry& operator[](size_t i) { return i == 0 ? first_ : rest_[i - 1]; }
    const ActionEntry& operator[](size_t i) const { return i == 0 ? first_ : rest_[i - 1]; }
    void push_back(ActionEntry entry);
    // Drops the entries `drop` picks, keeping the order of the others.
    template <typename Pick>
    void removeIf(Pick drop);

    // Walks the entries there were when the walk began, by index.
    template <typename Entries, typename Entry>
    class Iterator {
    public:
        Iterator(Entries* entries, size_t at) : entries_(entries), at_(at) {}
        Entry& operator*() const { return (*entries_)[at_]; }
        Iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at_ != other.at_; }

    private:
        Entries* entries_;
        size_t at_;
    };
    Iterator<ActionEntries, ActionEntry> begin() { return {this, 0}; }
    Iterator<ActionEntries, ActionEntry> end() { return {this, size()}; }
    Iterator<const ActionEntries, const ActionEntry> begin() const { return {this, 0}; }
    Iterator<const ActionEntries, const ActionEntry> end() const { return {this, size()}; }

private:
    ActionEntry first_;
    bool hasFirst_ = false;
    std::vector<ActionEntry> rest_;
};

template <typename Pick>
void ActionEntries::removeIf(Pick drop) {
    std::erase_if(rest_, drop);
    if (!hasFirst_ || !drop(first_)) return;
    if (rest_.empty()) {
        first_ = ActionEntry{};
        hasFirst_ = false;
    } else {
        first_ = std::move(rest_.front());
        rest_.erase(rest_.begin());
    }
}

struct ActionElement {
    RefPtr<Node> target;
    ActionEntries actions;
    size_t slot = 0;  // its index in the manager's list
    bool paused = false;
    bool dirty = false;  // in the manager's dirty list: holds removed entries
};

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
    using Entry = ActionEntry;
    using Element = ActionElement;

    static Element* find(const Node* target);
    // Marks a running entry of `element` removed (its action's stop() is the caller's) and notes the
    // element for the next purge.
    void retire(Element* element, Entry& entry);
    // Notes that `element` holds removed entries, for the next purge.
    void markDirty(Element* element);
    // Drops the removed entries of the dirty targets only, so removing one target's actions costs that
    // target's work, not a walk over every target.
    void purge();

    // In the order targets got their first action; a target without actions leaves an empty slot until
    // more than half the slots are empty.
    std::vector<std::unique_ptr<Element>> elements_;
    size_t emptySlots_ = 0;
    std::vector<Element*> dirty_;
    // purge()'s lists between purges, kept for their capacity (always empty here).
    std::vector<Element*> batchScratch_;
    std::vector<RefPtr<Action>> releasingScratch_;
    std::vector<std::unique_ptr<Element>> emptiedScratch_;
    uint64_t tick_ = 1;
    bool inUpdate_ = false;
    bool purging_ = false;
};

}  // namespace engine

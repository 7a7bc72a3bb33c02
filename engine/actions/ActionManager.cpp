/*
 * Keeps one element per target with that target's list of actions, steps the running ones in
 * update() and takes them out again without upsetting a walk in progress. A node points at its
 * element and an action at the element it was last added to, so lookups follow those pointers.
 * Removal has two stages: retire() flags the entry and queues its element, then purge() drops the
 * flagged entries and releases their actions. During update() the second stage waits until the
 * stepping is over, so indices into the lists hold while actions run.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

namespace engine {

// rest_ is used only once first_ is taken, and removeIf() refills first_ from rest_, so a free
// first_ means an empty list. Growing rest_ can end references to its entries, but not one to
// first_.
void ActionEntries::push_back(ActionEntry entry) {
    if (hasFirst_) {
        rest_.push_back(std::move(entry));
    } else {
        first_ = std::move(entry);
        hasFirst_ = true;
    }
}

ActionManager::ActionManager() = default;
// Only the back pointers are cleared; no action gets a stop() here. elements_ still holds its
// references while the body runs, so the targets can be written to.
ActionManager::~ActionManager() {
    // The targets and actions outliving the manager must not point at its elements.
    for (auto& element : elements_) {
        if (!element) continue;
        element->target->actionElement_ = nullptr;
        for (Entry& entry : element->actions) {
            if (entry.action && entry.action->element_ == element.get()) entry.action->element_ = nullptr;
        }
    }
}

ActionManager::Element* ActionManager::find(const Node* target) {
    return target ? target->actionElement_ : nullptr;
}

// Callers do this before the action's stop(): with element_ cleared, a removeAction() from inside
// stop() returns at once and does not stop the action twice.
void ActionManager::retire(Element* element, Entry& entry) {
    entry.removed = true;
    // The action no longer runs here; removeAction finds an action through the element it runs in.
    if (entry.action->element_ == element) entry.action->element_ = nullptr;
    markDirty(element);
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* element = find(target);
    if (!element) {
        elements_.push_back(std::make_unique<Element>());
        element = elements_.back().get();
        element->slot = elements_.size() - 1;
        element->target = target;
        element->paused = paused;
        target->actionElement_ = element;
    }
    // The flag belongs to the target, so the latest call sets it for the actions already there
    // too.
    element->paused = paused;
    for (const Entry& entry : element->actions) {
        if (entry.action.get() == action && !entry.removed) return;  // already running here
    }
    // Outside update() the entry gets the previous tick, so the next update() steps it: with tick_
    // at 1 it is stamped 0. Inside update() it gets the current tick, which the running pass
    // skips.
    element->actions.push_back(Entry{action, inUpdate_ ? tick_ : tick_ - 1, false});
    action->element_ = element;
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    // Through the element the action runs in, never through its target: the target of an action that
    // no longer runs may be gone.
    Element* element = action->element_;
    if (!element) return;
    for (Entry& entry : element->actions) {
        if (entry.action.get() == action && !entry.removed) {
            retire(element, entry);
            action->stop();
            break;
        }
    }
    purge();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* element = find(target);
    if (!element) return;
    markDirty(element);
    // The walk ends at the size the list had at its start, so an action that stop() adds to this
    // target is not removed with the others.
    for (Entry& entry : element->actions) {
        if (!entry.removed) {
            retire(element, entry);
            entry.action->stop();
        }
    }
    purge();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* element = find(target);
    if (!element) return;
    for (Entry& entry : element->actions) {
        if (!entry.removed && entry.action->getTag() == tag) {
            retire(element, entry);
            entry.action->stop();
            break;
        }
    }
    purge();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Element* element = find(target);
    if (!element) return;
    for (Entry& entry : element->actions) {
        if (!entry.removed && entry.action->getTag() == tag) {
            retire(element, entry);
            entry.action->stop();
        }
    }
    purge();
}

// With equal tags the oldest running entry wins, as in removeActionByTag(). The pointer carries no
// reference of its own.
Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* element = find(target);
    if (!element) return nullptr;
    for (const Entry& entry : element->actions) {
        if (!entry.removed && entry.action->getTag() == tag) return entry.action.get();
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* element = find(target);
    if (!element) return 0;
    size_t count = 0;
    // Entries flagged during update() stay in the list until purge(), so size() would count too
    // many.
    for (const Entry& entry : element->actions) count += entry.removed ? 0 : 1;
    return count;
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t count = 0;
    for (const auto& element : elements_) {
        if (element) count += getNumberOfRunningActionsInTarget(element->target.get());
    }
    return count;
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* element = find(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* element = find(target)) element->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Element* element = find(target);
    return element && element->paused;
}

void ActionManager::update(float dt) {
    inUpdate_ = true;
    size_t count = elements_.size();  // targets that get their first action now wait for the next frame
    for (size_t i = 0; i < count; ++i) {
        Element* element = elements_[i].get();
        if (!element || element->paused) continue;
        RefPtr<Node> target = element->target;
        // Index loop: actions added meanwhile are appended (and skipped by their tick).
        for (size_t a = 0; a < element->actions.size(); ++a) {
            // Asked again before each action, because a step may pause its own target.
            if (element->paused) break;
            Entry& entry = element->actions[a];
            if (entry.removed || entry.addedTick == tick_) continue;
            // The action is used after step(), when `entry` may no longer be valid because the
            // list has grown.
            RefPtr<Action> action = entry.action;
            action->step(dt);
            Entry& after = element->actions[a];  // the list may have grown
            // An action that was removed during its own step has already had its stop(), so the
            // flag is checked before isDone().
            if (!after.removed && action->isDone()) {
                retire(element, after);
                action->stop();
            }
        }
    }
    // purge() returns early while inUpdate_ is set, so the flag is cleared first. The new tick
    // lets entries added in this pass run in the next one.
    inUpdate_ = false;
    ++tick_;
    purge();
}

void ActionManager::removeAllActions() {
    for (size_t i = 0; i < elements_.size(); ++i) {
        Element* element = elements_[i].get();
        if (!element) continue;
        markDirty(element);
        for (Entry& entry : element->actions) {
            if (!entry.removed) {
                retire(element, entry);
                entry.action->stop();
            }
        }
    }
    purge();
}

// An element queued twice would be emptied twice by purge(), which would count its slot as empty
// two times.
void ActionManager::markDirty(Element* element) {
    if (element->dirty) return;
    element->dirty = true;
    dirty_.push_back(element);
}

void ActionManager::purge() {
    if (dirty_.empty() || inUpdate_ || purging_) return;
    purging_ = true;
    // Releasing an action or a target runs destructors that may come back here: the structure is
    // settled before anything is released, and the loop repeats while releases remove more.
    // The scratch lists keep their capacity from one purge to the next: removing one target's actions
    // (every node with actions, on a screen's teardown) allocates nothing.
    std::vector<Element*> batch = std::move(batchScratch_);
    std::vector<RefPtr<Action>> releasing = std::move(releasingScratch_);
    std::vector<std::unique_ptr<Element>> emptied = std::move(emptiedScratch_);
    while (!dirty_.empty()) {
        batch.clear();
        batch.swap(dirty_);
        for (Element* element : batch) {
            element->dirty = false;
            for (Entry& entry : element->actions) {
                // Moved out and not released here, since a destructor could change the lists being
                // walked.
                if (entry.removed) releasing.push_back(std::move(entry.action));
            }
            element->actions.removeIf([](const Entry& e) { return e.removed; });
            if (element->actions.empty()) {
                // Once unlinked, the target gets a fresh element at the end of the list if an
                // action is added to it during the releases.
                element->target->actionElement_ = nullptr;
                emptied.push_back(std::move(elements_[element->slot]));
                ++emptySlots_;
            }
        }
        // With 5 slots the third empty one triggers this (3 > 2); a single slot goes at once (1 >
        // 0). The order is kept, but every slot must be renumbered, because emptying an element
        // finds its owner through that index.
        if (emptySlots_ > elements_.size() / 2) {
            std::erase_if(elements_, [](const auto& element) { return !element; });
            for (size_t i = 0; i < elements_.size(); ++i) elements_[i]->slot = i;
            emptySlots_ = 0;
        }
        // Actions go first, while the emptied elements still hold their targets.
        releasing.clear();
        emptied.clear();
    }
    batch.clear();
    batchScratch_ = std::move(batch);
    releasingScratch_ = std::move(releasing);
    emptiedScratch_ = std::move(emptied);
    purging_ = false;
}

}  // namespace engine

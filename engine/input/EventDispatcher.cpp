/*
 * Delivers touch and custom events to listeners kept in one list per listener id. dispatchEvent
 * picks the touch or custom path, each of which asks sortedListeners for an ordered snapshot and
 * tests isListenerActive just before every call. The snapshot holds raw pointers, so while
 * dispatchDepth_ is above 0 listeners_ is not changed: additions wait in pending_, removals only
 * clear the registered flag, and applyPending settles both when the outermost dispatch ends.
 * Orders are cached per id and reused while two generation counters, one for listeners and one for
 * the drawn tree, still match. Node-bound listeners are also chained through their node, so
 * target-wide calls need no search.
 */
#include "engine/input/EventDispatcher.h"

#include <algorithm>
#include <utility>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/input/Event.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"

namespace engine {

namespace {

// Sort key of a node: globalZ decides first, visit breaks ties. Visit numbers are unique per node
// within one walk.
struct DrawOrder {
    float globalZ;
    size_t visit;
};

// Visit order as the draw phase walks the tree: negative z children, the node, the other children.
// Notes the nodes that `bound` says have listeners.
template <typename Bound>
void collectDrawOrder(const Node* node, std::unordered_map<const Node*, DrawOrder>& order, size_t& counter,
                      const Bound& bound) {
    // Relies on children being sorted by local z, since the first loop stops at the first child
    // that is not negative. Example: a root with children A (-1), B (0) and C (1) gets the visits
    // A 0, root 1, B 2, C 3, so with equal global z touches go to C, B, root, A.
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        collectDrawOrder(children[i], order, counter, bound);
    }
    if (bound(node)) order[node] = DrawOrder{node->getGlobalZOrder(), counter};
    // Counts nodes without listeners too, so the number equals the node's index in the sequence
    // noteDrawOrder records for the same roots.
    ++counter;
    for (; i < children.size(); ++i) collectDrawOrder(children[i], order, counter, bound);
}

// The same walk, noting every node with its global z: two walks that note the same sequence give every
// node the same visit counter and z, hence the same order.
template <typename Drawn>
void noteDrawOrder(const Node* node, std::vector<Drawn>& walk) {
    // Must visit in exactly the order of collectDrawOrder. If only one of the two changes,
    // checkTree compares a different sequence from the one the listeners are sorted by.
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) noteDrawOrder(children[i], walk);
    walk.push_back(Drawn{node, node->getGlobalZOrder()});
    for (; i < children.size(); ++i) noteDrawOrder(children[i], walk);
}

// The roots the draw phase walks, in its order.
template <typename Visit>
void forEachDrawnRoot(Visit visit) {
    // With no running scene nothing is visited, so buildOrder finds no drawn node and leaves out
    // all node-bound listeners.
    Scene* running = Director::getInstance()->getRunningScene();
    if (!running) return;
    // During a transition the outgoing scene comes first, then the incoming one, then the
    // transition itself. Callers carry one counter across the roots, so at equal global z the
    // later root is ahead in touch order.
    if (auto* transition = dynamic_cast<TransitionScene*>(running)) {
        if (transition->getOutScene()) visit(transition->getOutScene());
        if (transition->getInScene()) visit(transition->getInScene());
    }
    visit(running);
}

}  // namespace

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() = default;

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) return;
    listener->setAssociatedNode(node);
    // 0 only marks the listener as node-bound; buildOrder places it by its node's draw position
    // and never compares this value.
    listener->setFixedPriority(0);
    addListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener) return;
    listener->setAssociatedNode(nullptr);
    // A 0 becomes 1, so the listener runs after the scene graph, in registration order with the
    // others at 1.
    listener->setFixedPriority(fixedPriority == 0 ? 1 : fixedPriority);
    addListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(
    const std::string& eventName, const std::function<void(EventCustom*)>& callback) {
    // The caller gets an autoreleased listener. The dispatcher's reference is what keeps it alive,
    // and with an empty callback addListener refuses it and takes none.
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::addListener(EventListener* listener) {
    if (!listener->checkAvailable()) {
        log("EventDispatcher: listener without callbacks not added");
        return;
    }
    if (listener->isRegistered()) {
        log("EventDispatcher: listener is already registered");
        return;
    }
    listener->setRegistered(true);
    listener->setPaused(false);
    // Serials only grow, so they break ties between equal priorities. A listener that is removed
    // and added again gets a new serial and goes behind its equals; it also starts unpaused.
    listener->setRegistrationSerial(nextSerial_++);
    listenersChanged();
    if (Node* node = listener->getAssociatedNode()) {
        node->listenedTo_ = true;
        // Appended: a node's listeners stay in registration order.
        EventListener** link = &node->listeners_;
        while (*link) link = &(*link)->nextOnNode_;
        *link = listener;
        listener->nextOnNode_ = nullptr;
    }
    // Nested dispatches miss a pending listener as well, because buildOrder reads only listeners_.
    // It joins when the outermost dispatch ends.
    if (dispatchDepth_ > 0) {
        pending_.emplace_back(listener);
    } else {
        store(listener);
    }
}

void EventDispatcher::store(EventListener* listener) {
    // Creates the list on the first listener for this id. The slot is the size before appending:
    // with two listeners stored, the third gets slot 2.
    auto& list = listeners_[listener->getListenerID()];
    listener->setDispatcherSlot(list.size());
    list.emplace_back(listener);
}

void EventDispatcher::unstore(EventListener* listener) {
    auto it = listeners_.find(listener->getListenerID());
    if (it == listeners_.end()) return;
    auto& list = it->second;
    const size_t slot = listener->getDispatcherSlot();
    if (slot >= list.size() || list[slot].get() != listener) {
        // Not where it was stored (taken out and put back within one dispatch): search.
        std::erase_if(list, [listener](const auto& l) { return l.get() == listener; });
        for (size_t i = 0; i < list.size(); ++i) list[i]->setDispatcherSlot(i);
        if (list.empty()) listeners_.erase(it);
        return;
    }
    // Dispatch order comes from priorities and serials, not from this list's order: the last one may
    // take the freed slot.
    RefPtr<EventListener> removed = std::move(list[slot]);
    // Removing B from [A, B, C, D] moves D into slot 1 and leaves [A, D, C]. When the removed one
    // is already last, there is nothing to move and only the pop remains.
    if (slot + 1 != list.size()) {
        list[slot] = std::move(list.back());
        list[slot]->setDispatcherSlot(slot);
    }
    list.pop_back();
    // Empty lists are erased so that ids nobody listens to any more do not pile up in the map.
    if (list.empty()) listeners_.erase(it);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->isRegistered()) return;
    RefPtr<EventListener> keep(listener);  // released after the bookkeeping below
    // From here on isListenerActive rejects the listener, which is what stops a dispatch already
    // under way from calling it.
    listener->setRegistered(false);
    listenersChanged();
    if (Node* node = listener->getAssociatedNode()) {
        // Walks the links rather than the listeners, so unhooking the first one needs no special
        // case. When removeEventListenersForTarget has already detached the chain, the loop finds
        // nothing and that is fine.
        for (EventListener** link = &node->listeners_; *link; link = &(*link)->nextOnNode_) {
            if (*link == listener) {
                *link = listener->nextOnNode_;
                break;
            }
        }
        listener->nextOnNode_ = nullptr;
    }
    if (!pending_.empty()) std::erase_if(pending_, [listener](const auto& p) { return p.get() == listener; });
    // During a dispatch the entry stays in listeners_, because snapshots further up the stack may
    // still hold its raw pointer. The flag makes applyPending drop it later.
    if (dispatchDepth_ == 0) {
        unstore(listener);
    } else {
        removedDuringDispatch_ = true;
    }
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    // The node's list is taken whole: listeners bound to it while these go stay bound.
    EventListener* listener = std::exchange(node->listeners_, nullptr);
    while (listener) {
        // The link is read and cleared before the removal, which may drop the last reference to
        // the listener.
        EventListener* next = std::exchange(listener->nextOnNode_, nullptr);
        removeEventListener(listener);
        listener = next;
    }
    if (recursive) {
        for (Node* child : node->getChildren()) removeEventListenersForTarget(child, true);
    }
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    // Collected first, because removing outside a dispatch reorders the list being read and may
    // erase its map entry, and removing a pending listener shifts pending_. Listeners already
    // removed in this dispatch may be collected too; removeEventListener ignores them.
    std::vector<EventListener*> removing;
    auto it = listeners_.find(eventName);
    if (it != listeners_.end()) {
        for (auto& listener : it->second) removing.push_back(listener.get());
    }
    for (auto& listener : pending_) {
        if (listener->getListenerID() == eventName) removing.push_back(listener.get());
    }
    for (EventListener* listener : removing) removeEventListener(listener);
}

void EventDispatcher::removeAllEventListeners() {
    // Holds references, so each listener stays valid while listeners_ and pending_ shrink under
    // the loop.
    std::vector<RefPtr<EventListener>> removing;
    for (auto& [id, list] : listeners_) removing.insert(removing.end(), list.begin(), list.end());
    removing.insert(removing.end(), pending_.begin(), pending_.end());
    for (auto& listener : removing) removeEventListener(listener.get());
}

void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    // Node-bound listeners are left alone, since their place comes from the drawn tree.
    if (!listener || listener->getAssociatedNode()) return;
    listener->setFixedPriority(fixedPriority == 0 ? 1 : fixedPriority);
    listenersChanged();
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    // Reaches only the listeners bound right now; one added to the node later starts unpaused.
    for (EventListener* listener = node->listeners_; listener; listener = listener->nextOnNode_) {
        listener->setPaused(true);
    }
    if (recursive) {
        for (Node* child : node->getChildren()) pauseEventListenersForTarget(child, true);
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    // Pausing is a flag, not a count: one resume undoes any number of pauses.
    for (EventListener* listener = node->listeners_; listener; listener = listener->nextOnNode_) {
        listener->setPaused(false);
    }
    if (recursive) {
        for (Node* child : node->getChildren()) resumeEventListenersForTarget(child, true);
    }
}

size_t EventDispatcher::getListenerCount() const {
    // Removal erases from pending_ at once, so its size is exact, while listeners_ may still hold
    // removed entries during a dispatch and has to be filtered.
    size_t count = pending_.size();
    for (const auto& [id, list] : listeners_) {
        count += static_cast<size_t>(
            std::count_if(list.begin(), list.end(), [](const auto& l) { return l->isRegistered(); }));
    }
    return count;
}

bool EventDispatcher::hasListenersFor(const Node* node) const {
    return node && node->listeners_;
}

void EventDispatcher::checkTree() {
    roots_.clear();
    forEachDrawnRoot([this](const Node* root) { roots_.push_back(root); });
    const uint64_t revision = Node::drawOrderRevision();
    // The cheap way out: same revision and same roots mean the last walk still holds. The roots
    // are compared as well because the running scene can be replaced without any node changing.
    if (revision == walkedRevision_ && roots_ == walkedRoots_) return;
    walkedRevision_ = revision;
    walkedRoots_.swap(roots_);
    walk_.clear();
    for (const Node* root : walkedRoots_) noteDrawOrder(root, walk_);
    // The revision can move without altering the drawn sequence. The generation then stays as it
    // is, and cached orders survive.
    if (walk_ == drawnTree_) return;
    drawnTree_.swap(walk_);
    ++treeGeneration_;
}

std::vector<EventListener*> EventDispatcher::sortedListeners(const std::string& listenerID) {
    auto found = orderCache_.find(listenerID);
    // Every removal raises listenerGeneration_, so a cached pointer to a removed listener is never
    // handed out. Example: an order cached at generation 5 is rebuilt once an addition makes it 6.
    if (found != orderCache_.end() && found->second.listenerGeneration == listenerGeneration_) {
        CachedOrder& cached = found->second;
        // Returned by value: a callback may start a nested dispatch that rewrites this cache entry
        // while the caller is still iterating. Fixed-priority orders skip the tree check
        // altogether.
        if (!cached.usesTree) return cached.order;
        checkTree();
        if (cached.treeGeneration == treeGeneration_) return cached.order;
    }
    bool usesTree = false;
    std::vector<EventListener*> order = buildOrder(listenerID, usesTree);
    // Brings treeGeneration_ up to date with the tree just used, before it is stored as this
    // order's stamp. If checkTree already ran above, its early return makes this cheap.
    if (usesTree) checkTree();
    CachedOrder& cached = orderCache_[listenerID];
    cached.listenerGeneration = listenerGeneration_;
    cached.treeGeneration = treeGeneration_;
    cached.usesTree = usesTree;
    cached.order = order;
    return order;
}

std::vector<EventListener*> EventDispatcher::buildOrder(const std::string& listenerID, bool& usesTree) {
    std::vector<EventListener*> fixedLow;
    std::vector<EventListener*> sceneGraph;
    std::vector<EventListener*> fixedHigh;
    auto it = listeners_.find(listenerID);
    // Leaves usesTree at the caller's false; the empty order is cached and holds until the
    // listeners change.
    if (it == listeners_.end()) return {};
    for (auto& listener : it->second) {
        if (!listener->isRegistered()) continue;
        if (listener->getAssociatedNode()) {
            sceneGraph.push_back(listener.get());
        } else if (listener->getFixedPriority() < 0) {
            fixedLow.push_back(listener.get());
        } else {
            fixedHigh.push_back(listener.get());
        }
    }
    // Serials differ between listeners, so there are no true ties and a sort that is not stable
    // still gives one fixed order. Priorities -1, 10, 1, -5 end up as -5, -1, then the scene
    // graph, then 1, 10.
    auto byFixed = [](const EventListener* a, const EventListener* b) {
        if (a->getFixedPriority() != b->getFixedPriority())
            return a->getFixedPriority() < b->getFixedPriority();
        return a->getRegistrationSerial() < b->getRegistrationSerial();
    };
    std::sort(fixedLow.begin(), fixedLow.end(), byFixed);
    std::sort(fixedHigh.begin(), fixedHigh.end(), byFixed);

    // Set before listeners of undrawn nodes are dropped. Even if none remain, the cached order
    // must depend on the tree, or a node entering the scene later would stay unheard.
    usesTree = !sceneGraph.empty();
    if (!sceneGraph.empty()) {
        std::unordered_map<const Node*, DrawOrder> order;
        size_t counter = 0;
        forEachDrawnRoot([&](const Node* root) {
            collectDrawOrder(root, order, counter,
                             [](const Node* node) { return node->listeners_ != nullptr; });
        });
        // Nodes outside the running scene do not take part.
        std::erase_if(sceneGraph,
                      [&order](EventListener* l) { return !order.count(l->getAssociatedNode()); });
        // Top-most drawn first: higher global z, then later in visit order; a node's listeners in
        // registration order.
        std::stable_sort(sceneGraph.begin(), sceneGraph.end(), [&order](EventListener* a, EventListener* b) {
            // The lookups insert nothing, since listeners without an entry in the map were erased
            // above.
            const DrawOrder& oa = order[a->getAssociatedNode()];
            const DrawOrder& ob = order[b->getAssociatedNode()];
            if (oa.globalZ != ob.globalZ) return oa.globalZ > ob.globalZ;
            if (oa.visit != ob.visit) return oa.visit > ob.visit;
            return a->getRegistrationSerial() < b->getRegistrationSerial();
        });
    }
    std::vector<EventListener*> result;
    result.reserve(fixedLow.size() + sceneGraph.size() + fixedHigh.size());
    result.insert(result.end(), fixedLow.begin(), fixedLow.end());
    result.insert(result.end(), sceneGraph.begin(), sceneGraph.end());
    result.insert(result.end(), fixedHigh.begin(), fixedHigh.end());
    return result;
}

// Asked right before each call, so a callback that removes, disables or pauses a later listener
// takes effect within the same event. Visibility counts only for a touch began: custom events
// reach hidden nodes, and a claimed touch can finish after its node is hidden. Without a node only
// the flags matter.
bool EventDispatcher::isListenerActive(EventListener* listener, bool touchBegan) const {
    if (!listener->isRegistered() || !listener->isEnabled() || listener->isPaused()) return false;
    Node* node = listener->getAssociatedNode();
    if (!node) return true;
    if (!node->isRunning()) return false;
    return !touchBegan || node->isVisibleInTree();
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event) return;
    // Counts nesting, since a callback may dispatch again. Only the return to 0 may change
    // listeners_.
    ++dispatchDepth_;
    if (event->getType() == Event::Type::TOUCH) {
        if (enabled_) dispatchTouchEvent(static_cast<EventTouch*>(event));
    } else {
        // Everything that is not a touch is cast to EventCustom, so a new event type needs its own
        // branch here. The event name doubles as the listener id.
        dispatchToListeners(event, static_cast<EventCustom*>(event)->getEventName());
    }
    --dispatchDepth_;
    if (dispatchDepth_ == 0) applyPending();
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    // The event lives on the stack and is gone when this returns, so listeners must not keep a
    // pointer to it.
    EventCustom event(eventName);
    event.setUserData(userData);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchToListeners(Event* event, const std::string& listenerID) {
    for (EventListener* listener : sortedListeners(listenerID)) {
        if (!isListenerActive(listener, false)) continue;
        RefPtr<EventListener> keep(listener);
        RefPtr<Node> keepNode(listener->getAssociatedNode());
        // Null for fixed-priority listeners, so callbacks cannot count on a current target.
        event->setCurrentTarget(listener->getAssociatedNode());
        static_cast<EventListenerCustom*>(listener)->invoke(static_cast<EventCustom*>(event));
        if (event->isStopped()) break;
    }
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    using Code = EventTouch::EventCode;
    const Code code = event->getEventCode();
    std::vector<EventListener*> oneByOne = sortedListeners(EventListenerTouchOneByOne::LISTENER_ID);
    // A separate list for the all-at-once listeners: swallowed touches are taken out of it while
    // the loop below runs over the event's own touches.
    std::vector<Touch*> remaining = event->getTouches();

    for (Touch* touch : event->getTouches()) {
        // unclaim releases a reference to the touch, which is still used after that.
        RefPtr<Touch> keepTouch(touch);
        bool swallowed = false;
        for (EventListener* base : oneByOne) {
            auto* listener = static_cast<EventListenerTouchOneByOne*>(base);
            // After the began, only the listeners that claimed the touch hear of it.
            if (code != Code::BEGAN && !listener->hasClaimed(touch)) continue;
            if (!isListenerActive(listener, code == Code::BEGAN)) continue;
            RefPtr<EventListener> keep(listener);
            RefPtr<Node> keepNode(listener->getAssociatedNode());
            event->setCurrentTarget(listener->getAssociatedNode());
            bool claimed = false;
            if (code == Code::BEGAN) {
                claimed = listener->onTouchBegan && listener->onTouchBegan(touch, event);
                if (claimed) listener->claim(touch);
            } else if (listener->hasClaimed(touch)) {
                claimed = true;
                if (code == Code::MOVED) {
                    if (listener->onTouchMoved) listener->onTouchMoved(touch, event);
                } else {
                    // Given up before the callback, so a nested dispatch of the same touch from
                    // inside it does not reach this listener again.
                    listener->unclaim(touch);
                    auto& callback =
                        code == Code::ENDED ? listener->onTouchEnded : listener->onTouchCancelled;
                    if (callback) {
                        // Called through a copy, so a callback that reassigns this member does not
                        // destroy the function being run.
                        auto call = callback;
                        call(touch, event);
                    }
                }
            }
            if (event->isStopped()) return;
            // Applies to every phase, not just began: on a move the claiming listener ends the
            // loop again. With touches 1 and 2, if 1 is claimed by a swallowing listener, later
            // one-by-one listeners see only 2 and the all-at-once listeners get just 2.
            if (claimed && listener->isSwallowTouches()) {
                swallowed = true;
                break;
            }
        }
        if (code == Code::ENDED || code == Code::CANCELLED) {
            // The touch is over: no listener keeps a claim on it (also those that were skipped).
            for (EventListener* base : oneByOne)
                static_cast<EventListenerTouchOneByOne*>(base)->unclaim(touch);
        }
        if (swallowed) std::erase(remaining, touch);
    }
    if (remaining.empty()) return;

    // Fetched only now, so the order reflects listeners removed by the one-by-one callbacks.
    for (EventListener* base : sortedListeners(EventListenerTouchAllAtOnce::LISTENER_ID)) {
        auto* listener = static_cast<EventListenerTouchAllAtOnce*>(base);
        if (!isListenerActive(listener, code == Code::BEGAN)) continue;
        RefPtr<EventListener> keep(listener);
        RefPtr<Node> keepNode(listener->getAssociatedNode());
        event->setCurrentTarget(listener->getAssociatedNode());
        // Began is the default and the other phases replace it. An unset callback is skipped,
        // since only one of the four has to be set for registration.
        const auto* callback = &listener->onTouchesBegan;
        if (code == Code::MOVED) callback = &listener->onTouchesMoved;
        if (code == Code::ENDED) callback = &listener->onTouchesEnded;
        if (code == Code::CANCELLED) callback = &listener->onTouchesCancelled;
        if (*callback) {
            auto call = *callback;
            call(remaining, event);
        }
        if (event->isStopped()) return;
    }
}

// Runs only at depth 0, when no snapshot is in use. The generation must rise again for the joining
// listeners: an order cached during the dispatch was built without them, yet already carries the
// generation from their registration.
void EventDispatcher::applyPending() {
    // Drop listeners removed during the dispatch, then add the ones registered meanwhile.
    std::vector<RefPtr<EventListener>> releasing;
    if (removedDuringDispatch_) {
        removedDuringDispatch_ = false;
        for (auto it = listeners_.begin(); it != listeners_.end();) {
            auto& list = it->second;
            for (auto& listener : list) {
                // Postpones destruction to the end of the function; destroying a callback's
                // captures could otherwise call back into the dispatcher in the middle of this
                // loop.
                if (!listener->isRegistered()) releasing.push_back(listener);
            }
            std::erase_if(list, [](const auto& l) { return !l->isRegistered(); });
            // Erasing shifts entries down, so slots are renumbered: dropping A from [A, B, C]
            // leaves B at 0 and C at 1. A stale slot would send unstore to its search.
            for (size_t slot = 0; slot < list.size(); ++slot) list[slot]->setDispatcherSlot(slot);
            it = list.empty() ? listeners_.erase(it) : std::next(it);
        }
    }
    // Removals already counted as changes when they were made; the listeners joining now change the order.
    if (!pending_.empty()) listenersChanged();
    // Swapped out first, so the loop runs over a list nothing else can change and pending_ is
    // empty again for the next dispatch.
    std::vector<RefPtr<EventListener>> adding;
    adding.swap(pending_);
    for (auto& listener : adding) {
        if (listener->isRegistered()) store(listener.get());
    }
}

}  // namespace engine

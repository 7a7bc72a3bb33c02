#pragma once
// Routes touch and custom events to registered listeners. Owned by the director for the life of the
// process; retains every registered listener. Main thread only.
//
// Order for one event: fixed priorities below 0 (lowest first), then scene-graph listeners from the
// top-most drawn node down (higher global z-order first, then later in visit order first), then fixed
// priorities above 0; equal priorities in registration order. For touches, one-by-one listeners get
// each touch before all-at-once listeners get the touches left over. Scene-graph listeners whose node
// is not running, or hidden (itself or an ancestor), are skipped at touch began; a claimed touch keeps
// reaching its listener while the node runs. Listeners added during a dispatch take part from the next
// event; listeners removed during one get nothing more. A listener and its node are retained while
// called, so a callback may remove its own node or an ancestor.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/RefPtr.h"

namespace engine {

class Event;
class EventCustom;
class EventListener;
class EventListenerCustom;
class EventTouch;
class Node;

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // The node must outlive the registration; a node's listeners are removed when it is destroyed.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // priority must not be 0 (0 is the scene graph's slot); a 0 is treated as 1.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    // A fixed-priority (1) listener for a named custom event.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& eventName);
    void removeAllEventListeners();
    void setPriority(EventListener* listener, int fixedPriority);

    // Paused listeners receive nothing until resumed.
    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    // A disabled dispatcher drops touch events (transitions disable it while they run); custom events
    // still go out.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Registered listeners (not yet removed), for inspection.
    size_t getListenerCount() const;
    bool hasListenersFor(const Node* node) const;

private:
    void addListener(EventListener* listener);
    // Adds to / takes out of listeners_ (outside a dispatch only).
    void store(EventListener* listener);
    void unstore(EventListener* listener);
    // Listeners with this id, in dispatch order (see above), skipping removed ones. Built again only when
    // the listeners or the drawn tree changed since the last time.
    std::vector<EventListener*> sortedListeners(const std::string& listenerID);
    std::vector<EventListener*> buildOrder(const std::string& listenerID, bool& usesTree);
    // Walks the drawn tree in draw order and compares it with the last walk: a different tree (nodes,
    // their order or their global z) starts a new tree generation. Skips the walk while no node's
    // children or global z changed and the drawn roots are the same.
    void checkTree();
    // Any change to which listeners there are, or to their priorities, makes every cached order stale.
    void listenersChanged() { ++listenerGeneration_; }
    bool isListenerActive(EventListener* listener, bool touchBegan) const;
    void dispatchTouchEvent(EventTouch* event);
    void dispatchToListeners(Event* event, const std::string& listenerID);
    void applyPending();

    std::unordered_map<std::string, std::vector<RefPtr<EventListener>>> listeners_;
    std::vector<RefPtr<EventListener>> pending_;
    struct CachedOrder {
        uint64_t listenerGeneration = 0;
        uint64_t treeGeneration = 0;
        bool usesTree = false;  // holds scene-graph listeners, so depends on the tree
        std::vector<EventListener*> order;
    };
    std::unordered_map<std::string, CachedOrder> orderCache_;
    struct Drawn {
        const Node* node;
        float globalZ;
        bool operator==(const Drawn&) const = default;
    };
    std::vector<Drawn> drawnTree_;          // the last walk, in draw order
    std::vector<Drawn> walk_;               // scratch for the next walk
    std::vector<const Node*> walkedRoots_;  // the roots of the last walk
    std::vector<const Node*> roots_;        // scratch
    uint64_t walkedRevision_ = 0;           // Node::drawOrderRevision() at the last walk
    uint64_t listenerGeneration_ = 1;
    uint64_t treeGeneration_ = 1;
    uint64_t nextSerial_ = 1;
    int dispatchDepth_ = 0;
    bool removedDuringDispatch_ = false;  // listeners_ holds removed ones that applyPending drops
    bool enabled_ = true;
};

}  // namespace engine

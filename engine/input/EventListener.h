#pragma once
// Event listeners. A listener is registered with the event dispatcher either for a node (scene-graph
// priority: ordered by where the node is drawn, active only while the node is running and visible) or
// at a fixed priority (not 0; lower first). The dispatcher retains registered listeners; the callbacks
// are public members the owner assigns. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Event;
class EventCustom;
class Node;
class Touch;

class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, TOUCH_ALL_AT_ONCE, CUSTOM };

    ~EventListener() override;

    // True when the listener has what it needs to be registered (for touches: a began callback).
    virtual bool checkAvailable() = 0;
    // A new, unregistered listener with the same callbacks and settings.
    virtual EventListener* clone() = 0;

    Type getType() const { return type_; }
    // The key the dispatcher groups listeners by: the custom event name, or a fixed touch key.
    const std::string& getListenerID() const { return *listenerID_; }
    // A disabled listener receives nothing.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Dispatcher bookkeeping.
    bool isRegistered() const { return registered_; }
    void setRegistered(bool registered) { registered_ = registered; }
    bool isPaused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }
    Node* getAssociatedNode() const { return node_; }
    void setAssociatedNode(Node* node) { node_ = node; }
    int getFixedPriority() const { return fixedPriority_; }
    void setFixedPriority(int priority) { fixedPriority_ = priority; }
    uint64_t getRegistrationSerial() const { return serial_; }
    void setRegistrationSerial(uint64_t serial) { serial_ = serial; }
    // Where the dispatcher keeps it in its list for this id, so removal takes no search.
    size_t getDispatcherSlot() const { return slot_; }
    void setDispatcherSlot(size_t slot) { slot_ = slot; }

protected:
    EventListener() = default;
    // Keeps a copy of the id (a custom event's name).
    bool init(Type type, const std::string& listenerID);
    // Refers to a fixed id that lives as long as the program (the touch listeners' own), so a listener
    // of a kind that many nodes have allocates no id of its own.
    bool initWithFixedID(Type type, const std::string& fixedID);

private:
    Type type_ = Type::CUSTOM;
    std::string customID_;
    const std::string* listenerID_ = &customID_;
    bool enabled_ = true;
    bool registered_ = false;
    bool paused_ = false;
    Node* node_ = nullptr;
    size_t slot_ = 0;
    int fixedPriority_ = 0;
    uint64_t serial_ = 0;
    // The next listener bound to the same node (the node holds the first), while registered.
    EventListener* nextOnNode_ = nullptr;
    friend class EventDispatcher;
};

// Touches one at a time: a touch is claimed by returning true from onTouchBegan; only then do its
// moved, ended and cancelled events come to this listener. A swallowing listener keeps the touches it
// claims from every listener after it.
class EventListenerTouchOneByOne : public EventListener {
public:
    static const std::string LISTENER_ID;

    static EventListenerTouchOneByOne* create();
    ~EventListenerTouchOneByOne() override;
    virtual bool init();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { swallowTouches_ = swallow; }
    bool isSwallowTouches() const { return swallowTouches_; }

    bool checkAvailable() override;
    EventListenerTouchOneByOne* clone() override;

    // Touches this listener claimed and has not seen end (dispatcher bookkeeping; claims retain).
    bool hasClaimed(const Touch* touch) const;
    void claim(Touch* touch);
    void unclaim(const Touch* touch);
    const std::vector<Touch*>& getClaimedTouches() const { return claimedTouches_; }

protected:
    EventListenerTouchOneByOne() = default;
    // Copies callbacks and settings into `copy` (for clone() of subclasses).
    void copyInto(EventListenerTouchOneByOne* copy) const;

private:
    bool swallowTouches_ = false;
    std::vector<Touch*> claimedTouches_;
};

// Touches as lists: every touch no swallowing one-by-one listener took, each phase as one call.
class EventListenerTouchAllAtOnce : public EventListener {
public:
    static const std::string LISTENER_ID;

    static EventListenerTouchAllAtOnce* create();
    virtual bool init();

    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

    // Available when any of the four callbacks is set.
    bool checkAvailable() override;
    EventListenerTouchAllAtOnce* clone() override;

protected:
    EventListenerTouchAllAtOnce() = default;
};

class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName,
                                       const std::function<void(EventCustom*)>& callback);

    bool checkAvailable() override;
    EventListenerCustom* clone() override;
    void invoke(EventCustom* event);

protected:
    EventListenerCustom() = default;

private:
    std::function<void(EventCustom*)> callback_;
};

}  // namespace engine

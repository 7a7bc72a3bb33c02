#pragma once
// The scene-graph node: geometry, children in draw order, opacity and colour, running state, and the
// per-node front of the scheduler and action manager. A node is owned by its parent (one retained
// reference per child) and by whoever else retains it. Main thread only.
//
// Draw order: children sorted by local z-order, arrival order for ties; negative z-orders are visited
// before the node itself. Global z-order, when not 0, overrides the tree order for touch priority.
// pause() stops this node's own actions and schedules (never its children's); it lasts until resume()
// or until the node next enters the running scene (onEnter resumes, onExit pauses).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Action;
class ActionManager;
struct ActionElement;
class EventDispatcher;
class EventListener;
class Scene;
class Scheduler;
class Touch;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();

    // Moves on whenever any node's children, their order or a global z changes: what the touch
    // dispatcher's cached draw order depends on, so a frame with no such change needs no tree walk.
    static uint64_t drawOrderRevision() { return drawOrderRevision_; }
    Node();
    ~Node() override;

    virtual bool init();

    // --- Tree -------------------------------------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    // Direct children only, exact match, first in arrival order (z-order never changes which); nullptr
    // when none.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    template <typename T>
    T getChildByName(const std::string& name) const {
        return dynamic_cast<T>(getChildByName(name));
    }
    template <typename T>
    T getChildByTag(int tag) const {
        return dynamic_cast<T>(getChildByTag(tag));
    }
    // Children in draw order (local z, then arrival).
    const std::vector<Node*>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    // The scene this node is attached to, or nullptr.
    Scene* getScene() const;
    // Moves a child to a new local z-order; it becomes the last of its new z-order.
    virtual void reorderChild(Node* child, int localZOrder);

    // --- Identity ---------------------------------------------------------------------------------
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }
    // A retained user object, released when replaced or when the node is destroyed.
    void setUserObject(Ref* object);
    Ref* getUserObject() const { return userObject_; }

    // --- Geometry ---------------------------------------------------------------------------------
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    const Vec2& getPosition() const { return position_; }
    void getPosition(float* x, float* y) const {
        if (x) *x = position_.x;
        if (y) *y = position_.y;
    }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const;
    // When set, the position places the node's lower-left corner instead of its anchor point.
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }

    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The x scale (getScale assumes a uniform scale, as the game uses it).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    virtual void setSkewX(float degrees);
    virtual void setSkewY(float degrees);
    float getSkewX() const { return skewX_; }
    float getSkewY() const { return skewY_; }

    virtual void setVisible(bool visible);
    bool isVisible() const { return visible_; }
    // Visible itself and every ancestor up to the root.
    bool isVisibleInTree() const;

    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    virtual void setGlobalZOrder(float z);
    float getGlobalZOrder() const { return globalZOrder_; }
    // Arrival stamp among siblings (ties of local z-order are drawn in arrival order).
    uint64_t getOrderOfArrival() const { return orderOfArrival_; }

    // Transforms: node space -> parent space, node -> world, world -> node.
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Relative to the anchor point instead of the lower-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;
    // The content rectangle in the parent's space.
    virtual Rect getBoundingBox() const;

    // --- Opacity and colour -----------------------------------------------------------------------
    // Displayed opacity = own opacity x parent's displayed opacity / 255, only while the parent cascades;
    // otherwise the own opacity. Colour works the same way per channel.
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return realOpacity_; }
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacityEnabled_; }

    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return realColor_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColorEnabled_; }

    // --- Life cycle -------------------------------------------------------------------------------
    // Called when the node (with its parent chain) enters the running scene; overrides call the base.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops every action and schedule of this node and its descendants (removal with clean-up).
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // The draw phase: visits the tree in draw order. Nothing is drawn; draw() is the per-node hook.
    virtual void visit();
    virtual void draw() {}

    // --- Actions ----------------------------------------------------------------------------------
    // Runs an action on this node; on a node that is not running it waits until the node enters the
    // running scene. Returns the action.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- Scheduling -------------------------------------------------------------------------------
    // update(dt) every frame, ordered by priority (lower first) then registration.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt) {}
    // Keyed timers: fn every `interval` seconds (0: every frame), `repeat` more times after the first
    // (REPEAT_FOREVER by default) after an initial `delay`. Scheduling a key that is already scheduled
    // only updates its interval.
    void schedule(const std::function<void(float)>& fn, const std::string& key);
    void schedule(const std::function<void(float)>& fn, float interval, const std::string& key);
    void schedule(const std::function<void(float)>& fn, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    void scheduleOnce(const std::function<void(float)>& fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    // Pauses or resumes this node's own actions and schedules only.
    virtual void pause();
    virtual void resume();
    bool isPaused() const { return paused_; }

    Scheduler* getScheduler() const { return scheduler_; }
    ActionManager* getActionManager() const { return actionManager_; }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }

    // --- Inspection -------------------------------------------------------------------------------
    // Type name shown by scene dumps and matched by find-by-type: the class name without namespaces
    // ("Node", "Button", "WorldMapScene").
    virtual std::string getDescription() const;
    // The text this node shows ("" for nodes without text); labels and text widgets override it.
    virtual std::string describeText() const { return ""; }

protected:
    // Inserts into children_ in draw order, retains, sets the parent and enters when running.
    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child, bool cleanup);
    void updateCascadeOpacity();
    void updateCascadeColor();
    void markTransformDirty() { transformDirty_ = true; }

private:
    // Calls `phase` on every child, over a retained snapshot of the list (callbacks may change it).
    void forEachChild(void (Node::*phase)());

    static void drawOrderChanged() { ++drawOrderRevision_; }
    static inline uint64_t drawOrderRevision_ = 1;
    friend class EventDispatcher;

    // What the tree walks (enter, exit, clean-up, destruction) read of every node comes first, beside
    // the reference count, so a walk over a large screen touches one cache line of most nodes.
    bool running_ : 1 = false;
    bool paused_ : 1 = false;
    bool visible_ : 1 = true;
    // Whether this node ever gave the action manager, the scheduler or the event dispatcher anything:
    // a node that never did (most of a screen) pauses, resumes and goes without asking them.
    bool ranActions_ : 1 = false;
    bool scheduled_ : 1 = false;
    bool listenedTo_ : 1 = false;  // set by the event dispatcher when a listener is bound to this node
    bool cascadeOpacityEnabled_ = false;
    bool cascadeColorEnabled_ = false;
    uint8_t displayedOpacity_ = 255;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    Ref* userObject_ = nullptr;
    std::string name_;
    // This node's running actions, kept by the action manager; nullptr while it has none.
    ActionElement* actionElement_ = nullptr;
    friend class ActionManager;
    // The first of the listeners bound to this node, kept by the event dispatcher (each links the next).
    EventListener* listeners_ = nullptr;
    int localZOrder_ = 0;
    float globalZOrder_ = 0.0f;
    uint64_t orderOfArrival_ = 0;

    int tag_ = INVALID_TAG;
    uint8_t realOpacity_ = 255;
    bool ignoreAnchorPointForPosition_ = false;
    mutable bool transformDirty_ = true;
    Color3B realColor_ = Color3B::WHITE;
    Color3B displayedColor_ = Color3B::WHITE;
    void* userData_ = nullptr;

    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    float skewX_ = 0.0f;
    float skewY_ = 0.0f;
    mutable AffineTransform transform_;

    Scheduler* scheduler_;
    ActionManager* actionManager_;
    EventDispatcher* eventDispatcher_;
};

}  // namespace engine

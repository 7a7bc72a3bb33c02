/*
 * Keeps a tree of nodes sorted for drawing and carries position, opacity, colour and running state
 * through it. Adding and removing pass through insertChild and detachChild, which pair each retain
 * with a release, refresh the cascaded values and run the enter or exit callbacks. Life-cycle
 * phases descend through forEachChild, which tolerates callbacks that change the tree. Geometry
 * setters only mark a cached matrix dirty, and the next query rebuilds it. Actions and timers are
 * forwarded to shared managers, with flags recording whether this node ever used them.
 */
#include "engine/scene/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <typeinfo>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

// One counter serves all nodes, so stamps from different parents interleave; only their order
// matters. The first stamp is 1, leaving 0 for a node that was never added.
uint64_t nextOrderOfArrival() {
    static uint64_t counter = 0;
    return ++counter;
}

// Scales one 0..255 channel by another, rounding down: 200 under 128 gives 25600 / 255 = 100. A
// parent value of 255 leaves the own value unchanged, so 255 serves as "no parent influence".
uint8_t multiplyChannel(uint8_t own, uint8_t parent) {
    return static_cast<uint8_t>(static_cast<unsigned>(own) * parent / 255u);
}

}  // namespace

Node* Node::create() {
    return createAutoreleased<Node>();
}

// The managers are fetched once and kept as plain pointers, so the Director must be able to supply
// them before a node is built, and they must outlive any node that still has to deregister from
// them.
Node::Node()
    : scheduler_(Director::getInstance()->getScheduler()),
      actionManager_(Director::getInstance()->getActionManager()),
      eventDispatcher_(Director::getInstance()->getEventDispatcher()) {}

Node::~Node() {
    // Children may outlive this node if something else retains them, so each loses its parent
    // pointer before the parent's reference is given up. No exit or cleanup callbacks run here.
    if (!children_.empty()) drawOrderChanged();
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    // The managers refer to this node as a target, so whatever it registered has to go before its
    // memory does. The flags spare unused nodes the calls.
    if (ranActions_) actionManager_->removeAllActionsFromTarget(this);
    if (scheduled_) scheduler_->unscheduleAllForTarget(this);
    if (listenedTo_) eventDispatcher_->removeEventListenersForTarget(this);
    if (userObject_) userObject_->release();
}

bool Node::init() {
    return true;
}

// --- Tree ---------------------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    // Keeps the z-order the child already has. This and the tag and name overloads end in the
    // two-argument addChild, so an override of that one sees them all.
    addChild(child, child ? child->localZOrder_ : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    if (!child) {
        log("Node::addChild: null child ignored");
        return;
    }
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // Set before the insertion, so the tag is already in place when onEnter runs on the child.
    if (child) child->setTag(tag);
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child) child->setName(name);
    addChild(child, localZOrder);
}

void Node::insertChild(Node* child, int localZOrder) {
    // A child has at most one parent: moving it means removing it from the old one first. A
    // refused child is neither retained nor changed here.
    if (child->parent_ || child == this) {
        log("Node::addChild: child already has a parent; ignored");
        return;
    }
    child->retain();
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextOrderOfArrival();
    // upper_bound finds the slot after all equal z-orders, which keeps ties in arrival order
    // without sorting. Inserting z 0 into z-orders -1, 0, 0, 2 puts the child at index 3.
    auto at = std::upper_bound(children_.begin(), children_.end(), localZOrder,
                               [](int z, const Node* other) { return z < other->localZOrder_; });
    children_.insert(at, child);
    drawOrderChanged();
    // The parent must be set before the two cascade updates, which read it, and before onEnter,
    // whose overrides may look up the tree.
    child->parent_ = this;
    child->updateCascadeOpacity();
    child->updateCascadeColor();
    // Under a parent that is not running the child stays idle; it enters later, when the parent's
    // own onEnter walks its children.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

// Does nothing for null or for another node's child. Removal by tag, by name and from the child's
// side all come through here, so overriding this catches them.
void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup) {
    // The callbacks below may remove the child themselves and drop the parent's reference; the
    // guard keeps the object alive until this function returns.
    RefPtr<Node> guard(child);
    // The exit callbacks and cleanup run while the child is still attached, so they can still
    // reach its parent and scene.
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;  // a callback above already removed it
    children_.erase(it);
    drawOrderChanged();
    // Cleared before the cascade updates so that they compute the child's values as those of a
    // root, free of the old parent's opacity and colour.
    child->parent_ = nullptr;
    child->updateCascadeOpacity();
    child->updateCascadeColor();
    // Balances the retain in insertChild. The guard still holds a reference, so destruction can
    // happen no earlier than the return.
    child->release();
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> removing;
    // Taking the whole list first means callbacks see no children, and a child they add goes into
    // the fresh list and survives. If a callback removes a sibling that is still waiting here,
    // detachChild does not find it in children_ and returns before its release, so the reference
    // is dropped just once, below.
    removing.swap(children_);
    if (!removing.empty()) drawOrderChanged();
    for (Node* child : removing) {
        if (child->running_) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->parent_ = nullptr;
        child->updateCascadeOpacity();
        child->updateCascadeColor();
    }
    // Released in a second pass, so that no child loses the parent's reference while its siblings'
    // callbacks are still running.
    for (Node* child : removing) child->release();
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent may hold the last reference, so a caller that goes on using this node afterwards
    // needs its own.
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    Node* found = nullptr;
    // The list is sorted by z-order first, so the first match is not necessarily the earliest
    // arrival; the whole list is scanned for the lowest stamp. With stamp 7 at z -1 and stamp 3 at
    // z 5, the second is returned.
    for (Node* child : children_) {
        if (child->tag_ == tag && (!found || child->orderOfArrival_ < found->orderOfArrival_)) found = child;
    }
    return found;
}

Node* Node::getChildByName(const std::string& name) const {
    // First in arrival (file) order: z-order must not change which of two same-named children is found.
    Node* found = nullptr;
    for (Node* child : children_) {
        if (child->name_ == name && (!found || child->orderOfArrival_ < found->orderOfArrival_))
            found = child;
    }
    return found;
}

Scene* Node::getScene() const {
    const Node* node = this;
    while (node->parent_) node = node->parent_;
    // The topmost ancestor counts only if it really is a Scene; in a detached subtree the cast
    // yields nullptr. A scene asked for its own scene returns itself.
    return dynamic_cast<Scene*>(const_cast<Node*>(node));
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    // Taken out before the search, so the position is found among the siblings alone. The
    // reference count and running state are untouched, and no callbacks run.
    children_.erase(it);
    child->localZOrder_ = localZOrder;
    // The new stamp matches the child's new place behind its equals, and also makes it the latest
    // arrival for getChildByTag and getChildByName.
    child->orderOfArrival_ = nextOrderOfArrival();
    auto at = std::upper_bound(children_.begin(), children_.end(), localZOrder,
                               [](int z, const Node* other) { return z < other->localZOrder_; });
    children_.insert(at, child);
    drawOrderChanged();
}

void Node::setUserObject(Ref* object) {
    // Retaining first keeps the object alive when the same one is set again and this node holds
    // its only reference.
    if (object) object->retain();
    if (userObject_) userObject_->release();
    userObject_ = object;
}

void Node::forEachChild(void (Node::*phase)()) {
    if (children_.empty()) return;
    // Every walk's snapshot lives on one shared stack: a nested walk (the phase below, or a callback)
    // pushes after this one's and pops before it returns, so a walk allocates nothing once the stack
    // has grown to the tree's size. Indices, not iterators: nested walks may move the storage.
    static std::vector<RefPtr<Node>> stack;
    // The walk owns the slots from begin up to end. With begin 5 and three children these are 5 to
    // 7; a nested walk starts at 8 and shrinks the stack back to 8. Children added during the walk
    // are not in it.
    const size_t begin = stack.size();
    stack.insert(stack.end(), children_.begin(), children_.end());
    const size_t end = stack.size();
    for (size_t i = begin; i < end; ++i) {
        Node* child = stack[i].get();
        // The call through the member pointer is virtual, so a child's override of the phase runs.
        if (child->parent_ == this) (child->*phase)();  // skip children a callback took away
    }
    // Released after the walk, in order, as a local snapshot's destruction would: a child whose last
    // reference goes here is destroyed only once its siblings have had their turn. reset() empties the
    // slot before the release, so a destructor that walks a tree pushes above it.
    for (size_t i = begin; i < end; ++i) stack[i].reset();
    stack.resize(begin);
}

// --- Geometry ------------------------------------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    position_ = position;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    anchorPoint_ = anchor;
    markTransformDirty();
}

Vec2 Node::getAnchorPointInPoints() const {
    // The anchor is a fraction of the content size: (0.5, 0.5) on a 200 by 100 node gives (100,
    // 50).
    return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchorPointForPosition_ = ignore;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    contentSize_ = size;
    markTransformDirty();
}

void Node::setScale(float scale) {
    // The single-value setters all lead to the two-argument setScale, so an override of that one
    // sees every change of scale made through them.
    setScale(scale, scale);
}

void Node::setScale(float scaleX, float scaleY) {
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    markTransformDirty();
}

void Node::setScaleX(float scaleX) {
    setScale(scaleX, scaleY_);
}
void Node::setScaleY(float scaleY) {
    setScale(scaleX_, scaleY);
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    markTransformDirty();
}

void Node::setSkewX(float degrees) {
    skewX_ = degrees;
    markTransformDirty();
}

void Node::setSkewY(float degrees) {
    skewY_ = degrees;
    markTransformDirty();
}

void Node::setVisible(bool visible) {
    visible_ = visible;
}

bool Node::isVisibleInTree() const {
    for (const Node* node = this; node; node = node->parent_) {
        if (!node->visible_) return false;
    }
    return true;
}

void Node::setLocalZOrder(int z) {
    // An unchanged z-order returns early and keeps the node's place among its equals, whereas
    // calling reorderChild directly moves it behind them.
    if (z == localZOrder_) return;
    if (parent_) {
        parent_->reorderChild(this, z);
    } else {
        localZOrder_ = z;
    }
}

void Node::setGlobalZOrder(float z) {
    if (z == globalZOrder_) return;
    globalZOrder_ = z;
    drawOrderChanged();
}

AffineTransform Node::getNodeToParentTransform() const {
    // The cache covers only the step to the parent, so moving an ancestor does not invalidate it.
    // Anything new that feeds this matrix must call markTransformDirty, or the old result keeps
    // being returned.
    if (!transformDirty_) return transform_;
    constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;
    Vec2 anchor = getAnchorPointInPoints();
    float x = position_.x;
    float y = position_.y;
    // This cancels the anchor offset subtracted below, so at scale 1 without rotation or skew the
    // lower-left corner lands on the position. Scale and rotation still pivot on the anchor.
    if (ignoreAnchorPointForPosition_) {
        x += anchor.x;
        y += anchor.y;
    }
    // Rotation is clockwise in degrees: scale, then rotate, then (rarely) skew.
    float radians = -rotation_ * kDegrees;
    // The negated angle turns clockwise with y pointing up: at 90 degrees c is 0 and s is -1, so
    // the x axis (1, 0) maps to (0, -1).
    float c = std::cos(radians);
    float s = std::sin(radians);
    AffineTransform t;
    t.a = c * scaleX_;
    t.b = s * scaleX_;
    t.c = -s * scaleY_;
    t.d = c * scaleY_;
    if (skewX_ != 0.0f || skewY_ != 0.0f) {
        AffineTransform skew{1.0f, std::tan(skewY_ * kDegrees), std::tan(skewX_ * kDegrees), 1.0f, 0.0f,
                             0.0f};
        t = t.concat(skew);
    }
    // Chooses the translation that puts the anchor on (x, y), and so must follow the skew, which
    // changes a to d. For a 100 by 50 node with anchor (0.5, 0.5), scale 2 and position (200,
    // 100), tx = 200 - 2 * 50 = 100 and ty = 100 - 2 * 25 = 50.
    t.tx = x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = y - (t.b * anchor.x + t.d * anchor.y);
    transform_ = t;
    transformDirty_ = false;
    return transform_;
}

AffineTransform Node::getParentToNodeTransform() const {
    return getNodeToParentTransform().inverse();
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Works from the node up to the root, wrapping the result in each ancestor's transform. The
    // product is not cached, so each call walks the full parent chain.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // The anchor is subtracted after the conversion because it is measured in node space; a world
    // point lying on the anchor gives (0, 0).
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    // The offset is added before the conversion, so the node's scale and rotation apply to it too.
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return convertToNodeSpaceAR(touch->getLocation());
}

Rect Node::getBoundingBox() const {
    // Covers this node's own content size only; children reaching beyond it do not widen the box.
    return getNodeToParentTransform().applyToRect(Rect(0.0f, 0.0f, contentSize_.width, contentSize_.height));
}

// --- Opacity and colour -------------------------------------------------------------------------------

void Node::setOpacity(uint8_t opacity) {
    realOpacity_ = opacity;
    updateCascadeOpacity();
}

void Node::updateCascadeOpacity() {
    // A root, or a child of a parent that does not cascade, is computed against 255 and so shows
    // its own opacity.
    uint8_t parentOpacity = (parent_ && parent_->cascadeOpacityEnabled_) ? parent_->displayedOpacity_ : 255;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    displayedOpacity_ = multiplyChannel(realOpacity_, parentOpacity);
    // The descent stops at a node that does not cascade, since its children's displayed values do
    // not depend on it.
    if (cascadeOpacityEnabled_) {
        for (Node* child : children_) child->updateDisplayedOpacity(displayedOpacity_);
    }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (cascadeOpacityEnabled_ == enabled) return;
    cascadeOpacityEnabled_ = enabled;
    // Switching off has to push 255 once, or the children would keep their dimmed values. A child
    // of own opacity 200 under a displayed 128 goes from 100 back to 200.
    uint8_t forChildren = enabled ? displayedOpacity_ : 255;
    for (Node* child : children_) child->updateDisplayedOpacity(forChildren);
}

void Node::setColor(const Color3B& color) {
    realColor_ = color;
    updateCascadeColor();
}

void Node::updateCascadeColor() {
    Color3B parentColor =
        (parent_ && parent_->cascadeColorEnabled_) ? parent_->displayedColor_ : Color3B::WHITE;
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    displayedColor_ = {multiplyChannel(realColor_.r, parentColor.r),
                       multiplyChannel(realColor_.g, parentColor.g),
                       multiplyChannel(realColor_.b, parentColor.b)};
    if (cascadeColorEnabled_) {
        for (Node* child : children_) child->updateDisplayedColor(displayedColor_);
    }
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (cascadeColorEnabled_ == enabled) return;
    cascadeColorEnabled_ = enabled;
    // As with opacity, white is the neutral value that gives the children back their own colour.
    Color3B forChildren = enabled ? displayedColor_ : Color3B::WHITE;
    for (Node* child : children_) child->updateDisplayedColor(forChildren);
}

// --- Life cycle ---------------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the walk: a child added by a callback is missing from the snapshot, and
    // insertChild enters it only if this node already counts as running.
    running_ = true;
    resume();
    forEachChild(&Node::onEnter);
}

void Node::onEnterTransitionDidFinish() {
    forEachChild(&Node::onEnterTransitionDidFinish);
}

void Node::onExitTransitionDidStart() {
    forEachChild(&Node::onExitTransitionDidStart);
}

void Node::onExit() {
    pause();
    // Cleared before the walk, so a child added during the exit is not entered into a tree that is
    // leaving.
    running_ = false;
    forEachChild(&Node::onExit);
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    forEachChild(&Node::cleanup);
}

void Node::visit() {
    // Hides the whole subtree, whatever the children's own flags say.
    if (!visible_) return;
    size_t i = 0;
    // The list is sorted, so the negative z-orders form its front part, and the second loop goes
    // on from the same index. With -2, -1, 0, 3 two children come before draw() and two after.
    // This walks the live list, not a snapshot, so draw() must not add, remove or reorder
    // siblings.
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) children_[i]->visit();
    draw();
    for (; i < children_.size(); ++i) children_[i]->visit();
}

// --- Actions ------------------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // Without this flag, pause, resume, stopAllActions and the destructor would skip the action
    // manager for this node.
    ranActions_ = true;
    // Starts paused unless the node is both running and not paused; the resume in onEnter then
    // sets a waiting action going.
    actionManager_->addAction(action, this, !running_ || paused_);
    return action;
}

void Node::stopAllActions() {
    if (ranActions_) actionManager_->removeAllActionsFromTarget(this);
}
void Node::stopAction(Action* action) {
    // The action alone identifies what to stop; unlike the tag versions, this node is not passed
    // along.
    actionManager_->removeAction(action);
}
void Node::stopActionByTag(int tag) {
    actionManager_->removeActionByTag(tag, this);
}
void Node::stopAllActionsByTag(int tag) {
    actionManager_->removeAllActionsByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    return actionManager_->getActionByTag(tag, this);
}
size_t Node::getNumberOfRunningActions() const {
    return actionManager_->getNumberOfRunningActionsInTarget(this);
}

// --- Scheduling ---------------------------------------------------------------------------------------

void Node::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority) {
    scheduled_ = true;
    scheduler_->scheduleUpdate(this, priority, !running_ || paused_);
}

void Node::unscheduleUpdate() {
    scheduler_->unscheduleUpdate(this);
}

void Node::schedule(const std::function<void(float)>& fn, const std::string& key) {
    schedule(fn, 0.0f, key);
}

void Node::schedule(const std::function<void(float)>& fn, float interval, const std::string& key) {
    schedule(fn, interval, Scheduler::REPEAT_FOREVER, 0.0f, key);
}

void Node::schedule(const std::function<void(float)>& fn, float interval, unsigned int repeat, float delay,
                    const std::string& key) {
    // The other schedule overloads and scheduleOnce end here, so the flag is set for each keyed
    // timer made through the node.
    scheduled_ = true;
    scheduler_->schedule(fn, this, interval, repeat, delay, !running_ || paused_, key);
}

void Node::scheduleOnce(const std::function<void(float)>& fn, float delay, const std::string& key) {
    // The repeat count covers runs after the first, so 0 means a single call once the delay has
    // passed.
    schedule(fn, 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    scheduler_->unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    if (scheduled_) scheduler_->unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const {
    return scheduler_->isScheduled(key, this);
}

void Node::pause() {
    // Recorded even when nothing is registered yet, because actions and timers added later read it
    // to decide whether to start paused.
    paused_ = true;
    if (scheduled_) scheduler_->pauseTarget(this);
    if (ranActions_) actionManager_->pauseTarget(this);
}

void Node::resume() {
    paused_ = false;
    if (scheduled_) scheduler_->resumeTarget(this);
    if (ranActions_) actionManager_->resumeTarget(this);
}

std::string Node::getDescription() const {
    // typeid on the object gives its dynamic type, so a subclass gets its own name without
    // overriding this.
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter. If it fails, the
    // mangled name is used instead.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Keeps what follows the last "::", so "engine::Node" becomes "Node"; a name without a
    // namespace is returned whole.
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace engine

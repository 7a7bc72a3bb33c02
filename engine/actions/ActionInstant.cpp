/*
 * Runs instant actions: step() and update() both lead to execute(), which a subclass fills with
 * its effect. The executed_ flag lets that happen once per run, and startWithTarget() clears it
 * for the next run. Clones are built again through create() from the stored settings, so they
 * start out not executed.
 */
#include "engine/actions/ActionInstant.h"

#include "engine/scene/Node.h"

namespace engine {

namespace {

template <typename T, typename... Args>
T* make(Args&&... args) {
    T* action = new T(std::forward<Args>(args)...);
    action->autorelease();
    return action;
}

}  // namespace

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // Without this reset, an action restarted by a repeat would count as done and skip its effect.
    executed_ = false;
}

void ActionInstant::step(float) {
    update(1.0f);
}

void ActionInstant::update(float) {
    if (executed_ || !target_) return;
    // Set before execute(), so a nested update() cannot act twice. Nothing here touches the action
    // after execute(), which may have released it.
    executed_ = true;
    execute();
}

CallFunc* CallFunc::create(const std::function<void()>& fn) {
    CallFunc* action = make<CallFunc>();
    action->fn_ = fn;
    return action;
}

CallFunc* CallFunc::clone() const {
    return create(fn_);
}

void CallFunc::execute() {
    if (!fn_) return;
    std::function<void()> fn = fn_;  // the call may stop or release this action's owner chain
    fn();
}

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& fn) {
    CallFuncN* action = make<CallFuncN>();
    action->fn_ = fn;
    return action;
}

CallFuncN* CallFuncN::clone() const {
    return create(fn_);
}

void CallFuncN::execute() {
    if (!fn_) return;
    std::function<void(Node*)> fn = fn_;
    // Copied for the same reason as in CallFunc; target_ is read before the call begins, and
    // update() has ruled out null.
    fn(target_);
}

Show* Show::create() {
    return make<Show>();
}
Show* Show::clone() const {
    return create();
}
void Show::execute() {
    target_->setVisible(true);
}

Hide* Hide::create() {
    return make<Hide>();
}
Hide* Hide::clone() const {
    return create();
}
void Hide::execute() {
    target_->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() {
    return make<ToggleVisibility>();
}
ToggleVisibility* ToggleVisibility::clone() const {
    return create();
}
void ToggleVisibility::execute() {
    // Depends on the state found at that moment, so two runs cancel out.
    target_->setVisible(!target_->isVisible());
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    RemoveSelf* action = make<RemoveSelf>();
    action->cleanup_ = cleanup;
    return action;
}

RemoveSelf* RemoveSelf::clone() const {
    return create(cleanup_);
}
void RemoveSelf::execute() {
    target_->removeFromParentAndCleanup(cleanup_);
}

Place* Place::create(const Vec2& position) {
    Place* action = make<Place>();
    action->position_ = position;
    return action;
}

Place* Place::clone() const {
    return create(position_);
}
void Place::execute() {
    target_->setPosition(position_);
}

}  // namespace engine

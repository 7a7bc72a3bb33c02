#pragma once
// Instant actions: they act once, at their first step, and are done. Created autoreleased by create();
// owned by the action manager or the compound holding them. Main thread only.
#include <functional>

#include "engine/actions/Action.h"
#include "engine/base/Geometry.h"

namespace engine {

class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return executed_; }
    bool isInstant() const override { return true; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    // Acts once per run, whatever t is.
    void update(float t) override;
    ActionInstant* clone() const override = 0;

protected:
    virtual void execute() = 0;

private:
    bool executed_ = false;
};

// Calls a function. The function may stop this action, remove the target or its ancestors.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& fn);
    CallFunc* clone() const override;

protected:
    void execute() override;

private:
    std::function<void()> fn_;
};

// Calls a function with the target node.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(const std::function<void(Node*)>& fn);
    CallFuncN* clone() const override;

protected:
    void execute() override;

private:
    std::function<void(Node*)> fn_;
};

class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override;

protected:
    void execute() override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override;

protected:
    void execute() override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    ToggleVisibility* clone() const override;

protected:
    void execute() override;
};

// Removes the target from its parent (with clean-up unless told otherwise).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override;

protected:
    void execute() override;

private:
    bool cleanup_ = true;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    Place* clone() const override;

protected:
    void execute() override;

private:
    Vec2 position_;
};

}  // namespace engine

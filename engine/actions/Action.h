#pragma once
// Base of every action: something a node runs over frames through the action manager. An action is
// owned by the action manager while it runs (and by compound actions that hold it); it belongs to one
// target at a time. Main thread only.
//
// Life of a run: startWithTarget(target), then step(dt) once per frame until isDone(), then stop().
// The first step of an action happens in the frame it was started (or, when started during the
// action phase, in the next one) and always covers zero time; so every timed action, a delay of 0
// included, ends no sooner than the frame after its first step.
#include "engine/base/Ref.h"

namespace engine {

class Node;
struct ActionElement;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    ~Action() override;

    // A fresh copy of this action, not started.
    virtual Action* clone() const = 0;
    virtual bool isDone() const;
    virtual void startWithTarget(Node* target);
    // Called once when the action ends or is removed; the target is forgotten.
    virtual void stop();
    virtual void step(float dt);
    // Applies progress t in [0, 1].
    virtual void update(float t);

    Node* getTarget() const { return target_; }
    void setTarget(Node* target) { target_ = target; }
    Node* getOriginalTarget() const { return originalTarget_; }
    void setOriginalTarget(Node* target) { originalTarget_ = target; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;

    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = INVALID_TAG;

private:
    // Where the action manager runs this action (the element of its latest start), nullptr when it
    // runs nowhere.
    ActionElement* element_ = nullptr;
    friend class ActionManager;
};

// An action with a duration in seconds (0 for instant actions).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float duration) { duration_ = duration; }
    FiniteTimeAction* clone() const override = 0;
    // True for actions that finish at their first step (calls, show and hide, and sequences of them).
    virtual bool isInstant() const { return false; }

protected:
    float duration_ = 0.0f;
};

}  // namespace engine

/*
 * Puts a curve between a timed action and the progress it sees. A concrete class supplies ease(),
 * while SimpleEase and RateEase supply create() and clone(), taking the concrete class as template
 * argument so that both build the right type. create() hands out an ease once initWithAction() has
 * accepted the inner action. Cloning goes back through create() with a clone of that inner action,
 * so two eases do not drive the same one.
 */
#pragma once
// Eases: wrap a timed action and reshape its progress curve. Created autoreleased by create(); they own
// their inner action. Main thread only.
#include "engine/actions/ActionInterval.h"
#include "engine/base/RefPtr.h"

namespace engine {

class ActionEase : public ActionInterval {
public:
    bool initWithAction(ActionInterval* action);
    ActionInterval* getInnerAction() const { return inner_.get(); }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionEase* clone() const override = 0;
    // The eased progress for t in [0, 1].
    virtual float ease(float t) const = 0;

protected:
    // Can be null on an ease that was not initialised, which is why both clone() versions test it
    // first.
    RefPtr<ActionInterval> inner_;
};

// Eases without parameters share create() and clone().
template <typename Derived>
class SimpleEase : public ActionEase {
public:
    static Derived* create(ActionInterval* action) {
        auto* ease = new Derived();
        if (ease->initWithAction(action)) {
            ease->autorelease();
            return ease;
        }
        // The ease has not been autoreleased at this point, so it is deleted directly; callers see
        // nullptr and must check for it.
        delete ease;
        return nullptr;
    }
    ActionEase* clone() const override {
        return inner_ ? create(static_cast<ActionInterval*>(inner_->clone())) : nullptr;
    }
};

// Eases with one parameter (a rate, or the elastic period).
template <typename Derived>
class RateEase : public ActionEase {
public:
    static Derived* create(ActionInterval* action, float rate) {
        auto* ease = new Derived();
        if (ease->initWithAction(action)) {
            // Set after the init, which takes no rate; until then the default of 1 stands.
            ease->rate_ = rate;
            ease->autorelease();
            return ease;
        }
        delete ease;
        return nullptr;
    }
    ActionEase* clone() const override {
        // Passes the present rate_, so a value changed through setRate() carries over to the copy.
        return inner_ ? create(static_cast<ActionInterval*>(inner_->clone()), rate_) : nullptr;
    }
    float getRate() const { return rate_; }
    void setRate(float rate) { rate_ = rate; }

protected:
    float rate_ = 1.0f;
};

// t^rate.
class EaseIn : public RateEase<EaseIn> {
public:
    float ease(float t) const override;
};
// t^(1/rate).
class EaseOut : public RateEase<EaseOut> {
public:
    float ease(float t) const override;
};
class EaseInOut : public RateEase<EaseInOut> {
public:
    float ease(float t) const override;
};
class EaseSineIn : public SimpleEase<EaseSineIn> {
public:
    float ease(float t) const override;
};
class EaseSineOut : public SimpleEase<EaseSineOut> {
public:
    float ease(float t) const override;
};
class EaseSineInOut : public SimpleEase<EaseSineInOut> {
public:
    float ease(float t) const override;
};
class EaseExponentialIn : public SimpleEase<EaseExponentialIn> {
public:
    float ease(float t) const override;
};
class EaseExponentialOut : public SimpleEase<EaseExponentialOut> {
public:
    float ease(float t) const override;
};
class EaseExponentialInOut : public SimpleEase<EaseExponentialInOut> {
public:
    float ease(float t) const override;
};
class EaseBackIn : public SimpleEase<EaseBackIn> {
public:
    float ease(float t) const override;
};
class EaseBackOut : public SimpleEase<EaseBackOut> {
public:
    float ease(float t) const override;
};
class EaseBackInOut : public SimpleEase<EaseBackInOut> {
public:
    float ease(float t) const override;
};
class EaseBounceOut : public SimpleEase<EaseBounceOut> {
public:
    float ease(float t) const override;
};
// The rate is the period (0.3 when created without one).
class EaseElasticIn : public RateEase<EaseElasticIn> {
public:
    // Declaring this overload hides the inherited two-argument create(); the using line below
    // brings it back for callers that choose their own period.
    static EaseElasticIn* create(ActionInterval* action) { return RateEase::create(action, 0.3f); }
    using RateEase::create;
    float ease(float t) const override;
};
class EaseElasticOut : public RateEase<EaseElasticOut> {
public:
    // A clone goes through the two-argument create() with rate_, so a custom period is not reset
    // to 0.3.
    static EaseElasticOut* create(ActionInterval* action) { return RateEase::create(action, 0.3f); }
    using RateEase::create;
    float ease(float t) const override;
};

}  // namespace engine

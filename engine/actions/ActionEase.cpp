/*
 * Wraps an interval action and bends its progress: update() passes t through the subclass's ease()
 * and hands the result to the inner action. The inner action is started and stopped with the
 * wrapper but never stepped here. Some curves leave [0, 1] on the way, so the inner action must
 * accept such progress.
 */
#include "engine/actions/ActionEase.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBackOvershoot = 1.70158f;

float bounceTime(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

}  // namespace

bool ActionEase::initWithAction(ActionInterval* action) {
    // On null nothing is set, and the other methods use inner_ unchecked.
    if (!action) return false;
    initWithDuration(action->getDuration());
    inner_ = action;
    return true;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    inner_->update(ease(t));
}

float EaseIn::ease(float t) const {
    return std::pow(t, rate_);
}

float EaseOut::ease(float t) const {
    return std::pow(t, 1.0f / rate_);
}

float EaseInOut::ease(float t) const {
    t *= 2;
    // With rate_ 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
    if (t < 1) return 0.5f * std::pow(t, rate_);
    return 1.0f - 0.5f * std::pow(2 - t, rate_);
}

float EaseSineIn::ease(float t) const {
    return -std::cos(t * kPi / 2) + 1;
}

float EaseSineOut::ease(float t) const {
    return std::sin(t * kPi / 2);
}

float EaseSineInOut::ease(float t) const {
    return -0.5f * (std::cos(kPi * t) - 1);
}

// The curve stops 0.001 short of 1, so the end is pinned to land where the plain action would.
float EaseExponentialIn::ease(float t) const {
    if (t == 0 || t == 1) return t;
    return std::pow(2.0f, 10 * (t - 1)) - 0.001f;
}

float EaseExponentialOut::ease(float t) const {
    return t == 1 ? 1 : -std::pow(2.0f, -10 * t) + 1;
}

float EaseExponentialInOut::ease(float t) const {
    // Unpinned, the ends would come out near 0.0005 and 0.9995.
    if (t == 0 || t == 1) return t;
    t *= 2;
    if (t < 1) return 0.5f * std::pow(2.0f, 10 * (t - 1));
    return 0.5f * (-std::pow(2.0f, -10 * (t - 1)) + 2);
}

float EaseBackIn::ease(float t) const {
    // Dips below zero first: t = 0.5 gives about -0.088.
    return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot);
}

float EaseBackOut::ease(float t) const {
    t -= 1;
    return t * t * ((kBackOvershoot + 1) * t + kBackOvershoot) + 1;
}

float EaseBackInOut::ease(float t) const {
    constexpr float s = kBackOvershoot * 1.525f;
    t *= 2;
    if (t < 1) return t * t * ((s + 1) * t - s) / 2;
    t -= 2;
    return t * t * ((s + 1) * t + s) / 2 + 1;
}

float EaseBounceOut::ease(float t) const {
    return bounceTime(t);
}

float EaseElasticIn::ease(float t) const {
    if (t == 0 || t == 1) return t;
    // A quarter of the period rate_, which puts the sine at its trough when t reaches 0, so the
    // curve meets 1 there; rate_ must not be zero.
    float s = rate_ / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * kPi * 2 / rate_);
}

float EaseElasticOut::ease(float t) const {
    if (t == 0 || t == 1) return t;
    float s = rate_ / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * kPi * 2 / rate_) + 1;
}

}  // namespace engine

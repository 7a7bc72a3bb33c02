/*
 * Drives timed actions: step() sums time into elapsed_, turns it into progress t and passes that
 * to update(). Simple actions record the target's state in startWithTarget() and compute later
 * values from that record, not from the previous frame. Compounds start, update and stop their
 * children themselves, translating their own progress into that of the child. A child can end the
 * whole run from inside a call, so compounds look at target_ again before they go on.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

#include "engine/actions/ActionInstant.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

template <typename T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}

// Stands in for the missing partner of a one-action sequence or spawn.
class NoAction : public ActionInstant {
public:
    // Being instant, it leaves isInstant() of the pair to be decided by the real action.
    NoAction* clone() const override { return autoreleased(new NoAction()); }

protected:
    void execute() override {}
};

std::vector<FiniteTimeAction*> collect(FiniteTimeAction* first, va_list args) {
    std::vector<FiniteTimeAction*> actions;
    // Reads up to the first null, so a list without a closing nullptr runs past its arguments. A
    // null in the middle cuts the list there; skipping nulls in fold() matters for the vector
    // overloads.
    for (FiniteTimeAction* a = first; a; a = va_arg(args, FiniteTimeAction*)) actions.push_back(a);
    return actions;
}

// Folds the list left to right into nested pairs: ((a, b), c)...
template <typename Pair>
Pair* fold(const std::vector<FiniteTimeAction*>& list, const char* name) {
    std::vector<FiniteTimeAction*> actions;
    for (FiniteTimeAction* a : list) {
        if (a) {
            actions.push_back(a);
        } else {
            log("%s: null action skipped", name);
        }
    }
    // An empty list, or one holding nothing but nulls, gives nullptr rather than an empty
    // compound.
    if (actions.empty()) return nullptr;
    // A lone action is not a Pair itself, so it needs a partner before it can be returned as one.
    if (actions.size() == 1) return Pair::createWithTwoActions(actions[0], autoreleased(new NoAction()));
    FiniteTimeAction* folded = actions[0];
    for (size_t i = 1; i < actions.size(); ++i) folded = Pair::createWithTwoActions(folded, actions[i]);
    // The cast holds because with two or more actions the loop ran at least once and left a Pair
    // in folded.
    return static_cast<Pair*>(folded);
}

uint8_t toChannel(float value) {
    // Clamped before the cast, since converting an out-of-range float to uint8_t is undefined. The
    // fraction is cut off: 127.5 becomes 127.
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

float bezierAt(float a, float b, float c, float d, float t) {
    // Cubic Bezier weights, which add up to 1. At t = 0.5 they are 0.125, 0.375, 0.375 and 0.125,
    // so the points 0, 10, 20, 40 give 16.25.
    return std::pow(1 - t, 3) * a + 3 * t * std::pow(1 - t, 2) * b + 3 * std::pow(t, 2) * (1 - t) * c +
           std::pow(t, 3) * d;
}

}  // namespace

// --- ActionInterval -------------------------------------------------------------------------------------

bool ActionInterval::initWithDuration(float duration) {
    // A negative duration counts as 0.
    duration_ = std::max(duration, 0.0f);
    elapsed_ = 0.0;
    steps_ = 0;
    return true;
}

bool ActionInterval::isDone() const {
    // The step count keeps an action of duration 0 from being done before update() has seen t = 1.
    return steps_ >= 2 && elapsed_ >= duration_;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.0;
    steps_ = 0;
}

// With duration 1 and steps of 0.4, t runs 0, 0.4, 0.8, 1: the dt of the first step is dropped and
// the last sum, 1.2, is clamped. elapsed_ itself keeps the excess, which RepeatForever reads as
// overshoot.
void ActionInterval::step(float dt) {
    if (steps_ == 0) {
        elapsed_ = 0.0;
    } else {
        elapsed_ += dt;
    }
    // Stops counting at 2, as the code asks no more than whether the first or second step has been
    // reached; so it cannot overflow.
    if (steps_ < 2) ++steps_;
    float t = 0.0f;
    if (steps_ >= 2)
        t = duration_ > 0.0f ? static_cast<float>(std::clamp(elapsed_ / duration_, 0.0, 1.0)) : 1.0f;
    update(t);
}

// --- Sequence -------------------------------------------------------------------------------------------

Sequence* Sequence::create(FiniteTimeAction* first, ...) {
    va_list args;
    va_start(args, first);
    std::vector<FiniteTimeAction*> actions = collect(first, args);
    va_end(args);
    return create(actions);
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return fold<Sequence>(actions, "Sequence");
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    auto* sequence = new Sequence();
    if (sequence->initWithTwoActions(first, second)) return autoreleased(sequence);
    delete sequence;
    return nullptr;
}

bool Sequence::initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    if (!first || !second) return false;
    initWithDuration(first->getDuration() + second->getDuration());
    actions_[0] = first;
    actions_[1] = second;
    return true;
}

Sequence* Sequence::clone() const {
    // Both children are cloned as well, because an action holds the state of one run and cannot
    // serve two sequences.
    return createWithTwoActions(actions_[0]->clone(), actions_[1]->clone());
}

bool Sequence::isInstant() const {
    // Children may be pairs themselves, so this recurses through the whole folded list.
    return actions_[0]->isInstant() && actions_[1]->isInstant();
}

bool Sequence::isDone() const {
    // An instant sequence runs both children in its first step, at t = 0, so it need not wait for
    // a second one.
    return isInstant() ? steps_ >= 1 : ActionInterval::isDone();
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The share of the progress that belongs to the first action: durations 1 and 3 give 0.25. A
    // total of 0 gives 0, avoiding a division by zero.
    split_ = duration_ > 0.0f ? actions_[0]->getDuration() / duration_ : 0.0f;
    // last_ is the index of the child now running; -1 means neither has been started.
    last_ = -1;
}

void Sequence::stop() {
    // The other child is either not started or was stopped at the switch, so the current one is
    // enough.
    if (last_ != -1) actions_[last_]->stop();
    ActionInterval::stop();
}

void Sequence::update(float t) {
    FiniteTimeAction* one = actions_[0].get();
    FiniteTimeAction* two = actions_[1].get();
    // The second action starts once the first has reached its end; a first action of no duration
    // that is not instant (a delay of 0) holds for one step.
    bool second = t > split_ || t >= 1.0f || (t >= split_ && (one->isInstant() || one->getDuration() > 0.0f));
    int found = 0;
    float localT = 0.0f;
    if (second) {
        found = 1;
        // With split_ 0.25, t = 0.5 gives (0.5 - 0.25) / 0.75, a third of the second action. If
        // the second has no duration, split_ is 1 and the division would be by zero.
        localT = split_ >= 1.0f ? 1.0f : (t - split_) / (1.0f - split_);
        if (last_ == -1) {
            // A long step, or an instant first action, can reach the second before the first was
            // started. It is started here and then driven to its end below, so its effect is not
            // lost.
            last_ = 0;
            one->startWithTarget(target_);
            if (!target_) return;
        }
        if (last_ == 0) {
            one->update(1.0f);
            // The first action may have ended the run, for example through a called function;
            // going on would start the second on no target.
            if (!target_) return;
            one->stop();
        }
    } else {
        localT = split_ > 0.0f ? t / split_ : 0.0f;
        if (last_ == 1) {
            // Eases that swing back can bring the sequence back into its first action.
            two->update(0.0f);
            two->stop();
        }
    }
    if (!target_) return;
    FiniteTimeAction* current = actions_[found].get();
    // Children are started when their turn comes, not up front, so a second MoveTo measures from
    // where the first action left the node.
    if (found != last_) {
        last_ = found;
        current->startWithTarget(target_);
        if (!target_) return;
    }
    current->update(localT);
}

// --- Spawn ----------------------------------------------------------------------------------------------

Spawn* Spawn::create(FiniteTimeAction* first, ...) {
    va_list args;
    va_start(args, first);
    std::vector<FiniteTimeAction*> actions = collect(first, args);
    va_end(args);
    return create(actions);
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    return fold<Spawn>(actions, "Spawn");
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    auto* spawn = new Spawn();
    if (spawn->initWithTwoActions(first, second)) return autoreleased(spawn);
    delete spawn;
    return nullptr;
}

bool Spawn::initWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    if (!first || !second) return false;
    // Example: durations 2 and 5 turn the first action into a sequence with a delay of 3, and both
    // then run over 5 seconds.
    float d1 = first->getDuration();
    float d2 = second->getDuration();
    initWithDuration(std::max(d1, d2));
    one_ = first;
    two_ = second;
    // The shorter one is padded with a delay so both are driven over the same progress.
    if (d1 > d2) {
        two_ = Sequence::createWithTwoActions(second, DelayTime::create(d1 - d2));
    } else if (d1 < d2) {
        one_ = Sequence::createWithTwoActions(first, DelayTime::create(d2 - d1));
    }
    return true;
}

Spawn* Spawn::clone() const {
    // These children already include their padding, so their durations match up to rounding and
    // the clone needs no real extra delay.
    return createWithTwoActions(one_->clone(), two_->clone());
}

bool Spawn::isInstant() const {
    return one_->isInstant() && two_->isInstant();
}

bool Spawn::isDone() const {
    return isInstant() ? steps_ >= 1 : ActionInterval::isDone();
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Both start before either is updated, so they record the same state of the target.
    one_->startWithTarget(target);
    two_->startWithTarget(target);
}

void Spawn::stop() {
    one_->stop();
    two_->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    one_->update(t);
    // The first child may have ended the run, in which case the second must not act any more.
    if (!target_) return;
    two_->update(t);
}

// --- Repeat ---------------------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    auto* repeat = new Repeat();
    if (repeat->initWithAction(action, times)) return autoreleased(repeat);
    delete repeat;
    return nullptr;
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned int times) {
    if (!action) return false;
    // Multiplied in double and rounded to float once, at the end.
    initWithDuration(static_cast<float>(static_cast<double>(action->getDuration()) * times));
    inner_ = action;
    times_ = times;
    return true;
}

Repeat* Repeat::clone() const {
    return create(inner_->clone(), times_);
}

bool Repeat::isDone() const {
    // Counts runs instead of time, so a repeat of 0 times is done from the start.
    return completed_ >= times_;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    // advanceTo() relies on the inner action being started whenever runs remain; this covers the
    // first run and its loop covers the later ones.
    inner_->startWithTarget(target);
}

void Repeat::stop() {
    // After the last run advanceTo() has already stopped the inner action, so this can be a second
    // stop() in a row.
    inner_->stop();
    ActionInterval::stop();
}

// Replaces the base step() to work from elapsed_ directly instead of a float progress over the
// whole repeat.
void Repeat::step(float dt) {
    if (steps_ == 0) {
        elapsed_ = 0.0;
    } else {
        elapsed_ += dt;
    }
    if (steps_ < 2) ++steps_;
    double innerDuration = inner_->getDuration();
    if (innerDuration <= 0.0) {
        // Without a duration there is no time to divide by; asking for one more run makes the loop
        // in advanceTo() turn exactly once.
        advanceTo(static_cast<double>(completed_) + 1.0);
        return;
    }
    // Counted in double from the summed time, so long repeats neither drift nor overflow.
    advanceTo(steps_ < 2 ? 0.0 : elapsed_ / innerDuration);
}

void Repeat::update(float t) {
    if (inner_->getDuration() <= 0.0f) {
        advanceTo(static_cast<double>(completed_) + 1.0);
        return;
    }
    // Used when a compound or an ease drives the repeat: t covers the runs together, so t = 0.625
    // of 4 runs is position 2.5, two runs finished and the third half done.
    advanceTo(static_cast<double>(t) * times_);
}

// With 3 runs, none completed and position 2.4, the loop finishes two runs and the last update
// sets the third to 0.4. Runs passed over in one long step are still driven to their end and
// restarted, so their effects are kept.
void Repeat::advanceTo(double position) {
    position = std::min(position, static_cast<double>(times_));
    while (completed_ < times_ && position >= static_cast<double>(completed_ + 1)) {
        inner_->update(1.0f);
        if (!target_) return;
        inner_->stop();
        ++completed_;
        // No restart after the last run, which would make the inner action record a start that is
        // not used.
        if (completed_ < times_) {
            inner_->startWithTarget(target_);
            if (!target_) return;
        }
    }
    // An instant inner action would act again on any update: it only runs through the loop above.
    if (completed_ < times_ && inner_->getDuration() > 0.0f) {
        inner_->update(static_cast<float>(position - static_cast<double>(completed_)));
    }
}

// --- RepeatForever --------------------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    auto* repeat = new RepeatForever();
    if (repeat->initWithAction(action)) return autoreleased(repeat);
    delete repeat;
    return nullptr;
}

bool RepeatForever::initWithAction(ActionInterval* action) {
    if (!action) return false;
    // An endless action has no length to state; step() lets the inner action keep the time, and
    // isDone() ignores this value.
    initWithDuration(0.0f);
    inner_ = action;
    return true;
}

RepeatForever* RepeatForever::clone() const {
    return create(inner_->clone());
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    inner_->step(dt);
    if (!target_ || !inner_->isDone()) return;
    // Must be read before the restart, which sets the elapsed time back to 0. An inner duration of
    // 1 reached at 1.1 leaves 0.1.
    double overshoot = static_cast<double>(inner_->getElapsed()) - inner_->getDuration();
    inner_->stop();
    inner_->startWithTarget(target_);
    // An instant inner action runs once per step; a timed one restarts at once, keeping the overshoot.
    if (!target_ || inner_->isInstant()) return;
    // The first step of a run ignores its dt, so a zero step uses it up and the overshoot then
    // counts in full. An overshoot longer than a run is not lost: the inner action is done again
    // and the next step carries on from the rest.
    inner_->step(0.0f);
    if (target_ && inner_->getDuration() > 0.0f && overshoot > 0.0)
        inner_->step(static_cast<float>(overshoot));
}

// --- DelayTime ------------------------------------------------------------------------------------------

DelayTime* DelayTime::create(float seconds) {
    auto* delay = new DelayTime();
    delay->initWithDuration(seconds);
    return autoreleased(delay);
}

DelayTime* DelayTime::clone() const {
    return create(duration_);
}

// --- Moves ----------------------------------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* move = new MoveBy();
    move->initWithDuration(duration, delta);
    return autoreleased(move);
}

bool MoveBy::initWithDuration(float duration, const Vec2& delta) {
    // The base name must be spelled out, as the two-argument version hides it in this class.
    ActionInterval::initWithDuration(duration);
    delta_ = delta;
    return true;
}

MoveBy* MoveBy::clone() const {
    return create(duration_, delta_);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // previousPosition_ is the position this action last wrote; comparing against it reveals moves
    // made by others.
    startPosition_ = previousPosition_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    Vec2 current = target_->getPosition();
    // Example: start 0, delta 10, and t = 0.5 wrote 5. If something else moves the node to 7, the
    // start shifts by 2, and t = 0.6 gives 2 + 6 = 8.
    startPosition_ += current - previousPosition_;
    Vec2 next = startPosition_ + delta_ * t;
    target_->setPosition(next);
    previousPosition_ = next;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* move = new MoveTo();
    move->initWithDuration(duration, position);
    return autoreleased(move);
}

bool MoveTo::initWithDuration(float duration, const Vec2& position) {
    ActionInterval::initWithDuration(duration);
    endPosition_ = position;
    return true;
}

MoveTo* MoveTo::clone() const {
    return create(duration_, endPosition_);
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // The delta is fixed at the start, so a node pushed by 3 during the move ends 3 beyond
    // endPosition_.
    delta_ = endPosition_ - target->getPosition();
}

// --- Bezier ---------------------------------------------------------------------------------------------

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    auto* bezier = new BezierBy();
    bezier->initWithDuration(duration, config);
    return autoreleased(bezier);
}

bool BezierBy::initWithDuration(float duration, const BezierConfig& config) {
    ActionInterval::initWithDuration(duration);
    config_ = config;
    return true;
}

BezierBy* BezierBy::clone() const {
    return create(duration_, config_);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startPosition_ = previousPosition_ = target->getPosition();
}

void BezierBy::update(float t) {
    if (!target_) return;
    // The curve starts at 0 because it is an offset from startPosition_, which shifts with outside
    // moves as in MoveBy.
    float x = bezierAt(0.0f, config_.controlPoint_1.x, config_.controlPoint_2.x, config_.endPosition.x, t);
    float y = bezierAt(0.0f, config_.controlPoint_1.y, config_.controlPoint_2.y, config_.endPosition.y, t);
    Vec2 current = target_->getPosition();
    startPosition_ += current - previousPosition_;
    Vec2 next = startPosition_ + Vec2(x, y);
    target_->setPosition(next);
    previousPosition_ = next;
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    auto* bezier = new BezierTo();
    bezier->initWithDuration(duration, config);
    // Kept apart because config_ is overwritten with relative points at the start; clone() and
    // later runs need the original ones.
    bezier->absolute_ = config;
    return autoreleased(bezier);
}

BezierTo* BezierTo::clone() const {
    return create(duration_, absolute_);
}

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    Vec2 start = target->getPosition();
    // Converts to offsets for BezierBy: a start of (10, 0) and an end of (30, 0) give (20, 0).
    config_.controlPoint_1 = absolute_.controlPoint_1 - start;
    config_.controlPoint_2 = absolute_.controlPoint_2 - start;
    config_.endPosition = absolute_.endPosition - start;
}

// --- Scales ---------------------------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* scale = new ScaleTo();
    scale->initWithDuration(duration, scaleX, scaleY);
    return autoreleased(scale);
}

bool ScaleTo::initWithDuration(float duration, float scaleX, float scaleY) {
    ActionInterval::initWithDuration(duration);
    endX_ = scaleX;
    endY_ = scaleY;
    return true;
}

ScaleTo* ScaleTo::clone() const {
    return create(duration_, endX_, endY_);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void ScaleTo::update(float t) {
    // Written from the recorded start, so unlike with moves, a scale set by others during the run
    // is overwritten.
    if (target_) target_->setScale(startX_ + deltaX_ * t, startY_ + deltaY_ * t);
}

ScaleBy* ScaleBy::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    auto* scale = new ScaleBy();
    scale->initWithDuration(duration, scaleX, scaleY);
    return autoreleased(scale);
}

ScaleBy* ScaleBy::clone() const {
    // For this class endX_ and endY_ hold factors, not final scales, and can be passed on
    // unchanged.
    return create(duration_, endX_, endY_);
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Replaces the deltas computed by ScaleTo: a start scale of 2 and a factor of 1.5 give a delta
    // of 1, ending at 3.
    deltaX_ = startX_ * endX_ - startX_;
    deltaY_ = startY_ * endY_ - startY_;
}

// --- Rotations ------------------------------------------------------------------------------------------

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* rotate = new RotateTo();
    rotate->initWithDuration(duration);
    rotate->destination_ = degrees;
    return autoreleased(rotate);
}

RotateTo* RotateTo::clone() const {
    return create(duration_, destination_);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // fmod keeps the sign, so start_ lies between -360 and 360, both excluded.
    start_ = std::fmod(target->getRotation(), 360.0f);
    diff_ = destination_ - start_;
    // From 350 to 10 the difference is -340, which becomes 20: the node turns forward and ends at
    // 370, the same direction as 10. A difference of exactly 180 is left as it is.
    if (diff_ > 180.0f) diff_ -= 360.0f;
    if (diff_ < -180.0f) diff_ += 360.0f;
}

void RotateTo::update(float t) {
    if (target_) target_->setRotation(start_ + diff_ * t);
}

RotateBy* RotateBy::create(float duration, float deltaDegrees) {
    auto* rotate = new RotateBy();
    rotate->initWithDuration(duration);
    rotate->delta_ = deltaDegrees;
    return autoreleased(rotate);
}

RotateBy* RotateBy::clone() const {
    return create(duration_, delta_);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Not reduced to one turn, and neither is delta_, so 720 degrees really makes two turns.
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}

// --- Fades and tints ------------------------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* fade = new FadeTo();
    fade->initWithDuration(duration, opacity);
    return autoreleased(fade);
}

bool FadeTo::initWithDuration(float duration, uint8_t opacity) {
    ActionInterval::initWithDuration(duration);
    to_ = opacity;
    return true;
}

FadeTo* FadeTo::clone() const {
    return create(duration_, to_);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    // The difference may be negative when fading down. An ease can push t past 1: from 0 to 255, t
    // = 1.1 gives 280.5, which toChannel() holds at 255.
    if (target_) target_->setOpacity(toChannel(from_ + (static_cast<float>(to_) - from_) * t));
}

FadeIn* FadeIn::create(float duration) {
    auto* fade = new FadeIn();
    // Fixes the end value, not the start: the fade begins at the opacity the node has, so an
    // opaque node shows no change.
    fade->initWithDuration(duration, 255);
    return autoreleased(fade);
}

FadeIn* FadeIn::clone() const {
    return create(duration_);
}

FadeOut* FadeOut::create(float duration) {
    auto* fade = new FadeOut();
    fade->initWithDuration(duration, 0);
    return autoreleased(fade);
}

FadeOut* FadeOut::clone() const {
    return create(duration_);
}

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    return create(duration, Color3B(red, green, blue));
}

TintTo* TintTo::create(float duration, const Color3B& color) {
    auto* tint = new TintTo();
    tint->initWithDuration(duration);
    tint->to_ = color;
    return autoreleased(tint);
}

TintTo* TintTo::clone() const {
    // from_ is left out, since startWithTarget() records it anew for each run.
    return create(duration_, to_);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintTo::update(float t) {
    if (!target_) return;
    // Blends one channel: from 200 to 100 at t = 0.25 gives 175.
    auto mix = [t](uint8_t from, uint8_t to) {
        return toChannel(from + (static_cast<float>(to) - from) * t);
    };
    target_->setColor(Color3B(mix(from_.r, to_.r), mix(from_.g, to_.g), mix(from_.b, to_.b)));
}

}  // namespace engine

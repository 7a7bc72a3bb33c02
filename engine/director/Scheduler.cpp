#include "engine/director/Scheduler.h"

#include <algorithm>

#include "engine/base/RefPtr.h"

namespace engine {

struct Scheduler::UpdateEntry {
    const void* target;
    Ref* keepAlive;
    SchedulerFunc fn;
    int priority;
    uint64_t addedTick;
    bool removed = false;
};

struct Scheduler::Timer {
    std::string key;
    SchedulerFunc fn;
    float interval;
    unsigned int repeat;
    float delay;
    double elapsed = 0.0;
    uint64_t timesExecuted = 0;
    bool useDelay;
    uint64_t addedTick;
    bool removed = false;
};

struct Scheduler::TimerTarget {
    const void* target;
    Ref* keepAlive;
    std::vector<std::unique_ptr<Timer>> timers;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::update(float dt) {
    dt *= timeScale_;
    inTick_ = true;
    ++tick_;
    runUpdates(dt);
    runTimers(dt);
    if (postTimersStep_) postTimersStep_(dt);
    inTick_ = false;
    purge();
}

void Scheduler::runUpdates(float dt) {
    std::vector<UpdateEntry*> snapshot;
    snapshot.reserve(updates_.size());
    for (auto& entry : updates_) snapshot.push_back(entry.get());
    for (UpdateEntry* entry : snapshot) {
        if (entry->removed || entry->addedTick == tick_ || isTargetPaused(entry->target)) continue;
        RefPtr<Ref> guard(entry->keepAlive);
        SchedulerFunc fn = entry->fn;  // the entry may be dropped by the callback
        fn(dt);
    }
}

void Scheduler::runTimers(float dt) {
    std::vector<TimerTarget*> targets;
    targets.reserve(timerTargets_.size());
    for (auto& target : timerTargets_) targets.push_back(target.get());
    for (TimerTarget* target : targets) {
        if (isTargetPaused(target->target)) continue;
        RefPtr<Ref> guard(target->keepAlive);
        std::vector<Timer*> timers;
        timers.reserve(target->timers.size());
        for (auto& timer : target->timers) timers.push_back(timer.get());
        for (Timer* timer : timers) {
            if (timer->removed || timer->addedTick == tick_) continue;
            // Timers of this target stop firing as soon as a callback pauses or unschedules it.
            auto fire = [&](float arg) {
                SchedulerFunc fn = timer->fn;
                ++timer->timesExecuted;
                bool last = timer->repeat != REPEAT_FOREVER && timer->timesExecuted > timer->repeat;
                if (last) {
                    timer->removed = true;
                    needsPurge_ = true;
                }
                fn(arg);
                return !last && !timer->removed && !isTargetPaused(target->target);
            };
            timer->elapsed += dt;
            if (timer->useDelay) {
                if (timer->elapsed < timer->delay) continue;
                timer->elapsed -= timer->delay;
                timer->useDelay = false;
                fire(timer->delay);
                continue;
            }
            if (timer->interval <= 0.0f) {
                float elapsed = static_cast<float>(timer->elapsed);
                timer->elapsed = 0.0;
                fire(elapsed);
                continue;
            }
            while (timer->elapsed >= timer->interval) {
                timer->elapsed -= timer->interval;
                if (!fire(timer->interval)) break;
            }
        }
    }
}

void Scheduler::scheduleTimer(const SchedulerFunc& fn, const void* target, Ref* keepAlive, float interval,
                              unsigned int repeat, float delay, bool paused, const std::string& key) {
    if (!target || !fn) return;
    TimerTarget* entry = findTimerTarget(target);
    if (!entry) {
        if (!isUpdateScheduled(target)) {
            if (paused) {
                pausedTargets_[target] = true;
            } else {
                pausedTargets_.erase(target);
            }
        }
        timerTargets_.push_back(std::make_unique<TimerTarget>(TimerTarget{target, keepAlive, {}}));
        entry = timerTargets_.back().get();
    }
    for (auto& timer : entry->timers) {
        if (!timer->removed && timer->key == key) {
            timer->interval = interval;
            return;
        }
    }
    auto timer = std::make_unique<Timer>();
    timer->key = key;
    timer->fn = fn;
    timer->interval = interval;
    timer->repeat = repeat;
    timer->delay = delay;
    timer->useDelay = delay > 0.0f;
    timer->addedTick = tick_;
    entry->timers.push_back(std::move(timer));
}

Scheduler::TimerTarget* Scheduler::findTimerTarget(const void* target) const {
    for (auto& entry : timerTargets_) {
        if (entry->target == target) return entry.get();
    }
    return nullptr;
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    TimerTarget* entry = findTimerTarget(target);
    if (!entry) return;
    for (auto& timer : entry->timers) {
        if (!timer->removed && timer->key == key) {
            timer->removed = true;
            needsPurge_ = true;
        }
    }
    if (!inTick_) purge();
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    if (TimerTarget* entry = findTimerTarget(target)) {
        for (auto& timer : entry->timers) timer->removed = true;
        needsPurge_ = true;
    }
    unscheduleUpdate(target);
    pausedTargets_.erase(target);
    if (!inTick_) purge();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    TimerTarget* entry = findTimerTarget(target);
    if (!entry) return false;
    return std::any_of(entry->timers.begin(), entry->timers.end(),
                       [&key](const auto& timer) { return !timer->removed && timer->key == key; });
}

void Scheduler::scheduleUpdateFunc(const SchedulerFunc& fn, const void* target, Ref* keepAlive, int priority,
                                   bool paused) {
    if (!target || !fn || isUpdateScheduled(target)) return;
    if (!findTimerTarget(target)) {
        if (paused) {
            pausedTargets_[target] = true;
        } else {
            pausedTargets_.erase(target);
        }
    }
    auto at = std::upper_bound(updates_.begin(), updates_.end(), priority,
                               [](int p, const auto& entry) { return p < entry->priority; });
    updates_.insert(at, std::make_unique<UpdateEntry>(UpdateEntry{target, keepAlive, fn, priority, tick_}));
}

void Scheduler::unscheduleUpdate(const void* target) {
    for (auto& entry : updates_) {
        if (entry->target == target && !entry->removed) {
            entry->removed = true;
            needsPurge_ = true;
        }
    }
    if (!inTick_) purge();
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    return std::any_of(updates_.begin(), updates_.end(),
                       [target](const auto& entry) { return entry->target == target && !entry->removed; });
}

void Scheduler::pauseTarget(const void* target) {
    pausedTargets_[target] = true;
}

void Scheduler::resumeTarget(const void* target) {
    pausedTargets_.erase(target);
}

bool Scheduler::isTargetPaused(const void* target) const {
    return !pausedTargets_.empty() && pausedTargets_.count(target) != 0;
}

void Scheduler::unscheduleAll() {
    for (auto& entry : updates_) entry->removed = true;
    for (auto& target : timerTargets_) {
        for (auto& timer : target->timers) timer->removed = true;
    }
    pausedTargets_.clear();
    needsPurge_ = true;
    if (!inTick_) purge();
}

void Scheduler::purge() {
    if (!needsPurge_ || inTick_) return;
    needsPurge_ = false;
    std::erase_if(updates_, [](const auto& entry) { return entry->removed; });
    for (auto& target : timerTargets_) {
        std::erase_if(target->timers, [](const auto& timer) { return timer->removed; });
    }
    std::erase_if(timerTargets_, [](const auto& target) { return target->timers.empty(); });
}

}  // namespace engine

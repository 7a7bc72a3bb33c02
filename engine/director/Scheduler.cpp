/*
 * Runs per-target callbacks once per tick and lets them schedule, pause or unschedule while the
 * lists are being walked. Removal takes two steps: an entry is flagged at once, so it stops
 * running, and purge frees it outside the tick. The walks therefore use snapshots of raw pointers,
 * which stay valid because the entries live on the heap and the lists may grow meanwhile. The
 * update and the timer slot of one target carry the same paused flag.
 */
#include "engine/director/Scheduler.h"

#include <algorithm>

#include "engine/base/RefPtr.h"

namespace engine {

struct Scheduler::UpdateEntry {
    const void* target;
    // Borrowed, and null for a target that is not a Ref. It is retained only while a callback
    // runs, so a target has to be unscheduled before it is destroyed.
    Ref* keepAlive;
    SchedulerFunc fn;
    int priority;
    uint64_t addedTick;
    bool paused;  // the target's paused state (the same in its timer target, when it has one)
    bool removed = false;
    bool released = false;  // removed and its callback let go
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
    bool paused = false;   // the target's paused state (the same in its update, when it has one)
    bool touched = false;  // in touchedTargets_
    bool empty = false;    // every timer gone: skipped until the list is compacted
};

// Constructor and destructor are defined here because unique_ptr can delete the nested structs
// only where they are complete, and the header merely declares them.
Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::update(float dt) {
    dt *= timeScale_;
    inTick_ = true;
    // Raised before any callback runs: entries added during this tick carry the same number and
    // are skipped, while those added between ticks carry an older one and can run now.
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
        // The removed check has to come before the guard, since a removed entry's target may
        // already be destroyed.
        if (entry->removed || entry->addedTick == tick_ || entry->paused) continue;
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
        if (target->empty || target->paused) continue;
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
                // repeat counts the runs after the first, so repeat 2 ends on the third run. The
                // timer is removed before its last call, which lets the callback schedule the same
                // key anew.
                bool last = timer->repeat != REPEAT_FOREVER && timer->timesExecuted > timer->repeat;
                if (last) removeTimer(target, timer);
                fn(arg);
                return !last && !timer->removed && !target->paused;
            };
            timer->elapsed += dt;
            if (timer->useDelay) {
                if (timer->elapsed < timer->delay) continue;
                // Overshoot is kept but not used until the next tick, so the tick that ends the
                // delay fires once: with delay 1 and 1.2 elapsed, the callback gets 1 and 0.2
                // remains.
                timer->elapsed -= timer->delay;
                timer->useDelay = false;
                fire(timer->delay);
                continue;
            }
            // Fires with all the time gathered since the last run, which after a delay includes
            // the overshoot.
            if (timer->interval <= 0.0f) {
                float elapsed = static_cast<float>(timer->elapsed);
                timer->elapsed = 0.0;
                fire(elapsed);
                continue;
            }
            // A long tick catches up: interval 0.5 with 1.25 elapsed fires twice and leaves 0.25.
            // When a pause breaks the loop, the unused time stays in elapsed until the target
            // resumes.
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
        // A target that already has an update keeps its paused state.
        const UpdateEntry* update = findUpdate(target);
        timerTargets_.push_back(std::make_unique<TimerTarget>(TimerTarget{target, keepAlive, {}}));
        entry = timerTargets_.back().get();
        entry->paused = update ? update->paused : paused;
        timerTargetIndex_[target] = entry;
    }
    // Removed timers do not match, so a key unscheduled during this tick can be scheduled again at
    // once as a new timer. A live match keeps its callback, repeat count and elapsed time.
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
    auto it = timerTargetIndex_.find(target);
    return it == timerTargetIndex_.end() ? nullptr : it->second;
}

Scheduler::UpdateEntry* Scheduler::findUpdate(const void* target) const {
    auto it = updateIndex_.find(target);
    return it == updateIndex_.end() ? nullptr : it->second;
}

void Scheduler::removeUpdate(UpdateEntry* entry) {
    if (entry->removed) return;
    entry->removed = true;
    // Leaving the index at once lets the target register a new update in the same tick; the early
    // return above keeps a second call from erasing that newer entry.
    updateIndex_.erase(entry->target);
    removedUpdates_.push_back(entry);
}

void Scheduler::removeTimer(TimerTarget* target, Timer* timer) {
    if (timer->removed) return;
    timer->removed = true;
    // The flag keeps the target in touchedTargets_ only once, however many of its timers go.
    if (!target->touched) {
        target->touched = true;
        touchedTargets_.push_back(target);
    }
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    TimerTarget* entry = findTimerTarget(target);
    if (!entry) return;
    for (auto& timer : entry->timers) {
        if (timer->key == key) removeTimer(entry, timer.get());
    }
    if (!inTick_) purge();
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    if (TimerTarget* entry = findTimerTarget(target)) {
        for (auto& timer : entry->timers) removeTimer(entry, timer.get());
    }
    // During a tick the timer slot stays indexed until the purge, so without clearing the flag
    // anything scheduled again in that tick would inherit the old pause.
    setPaused(target, false);
    unscheduleUpdate(target);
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
    // A target that already has timers keeps its paused state.
    if (const TimerTarget* timers = findTimerTarget(target)) paused = timers->paused;
    // upper_bound places the new entry behind those of equal priority: 0 added to -1, 0, 0, 5 goes
    // just before the 5. Removed entries keep their priority, so the list stays sorted with them
    // in it.
    auto at = std::upper_bound(updates_.begin(), updates_.end(), priority,
                               [](int p, const auto& entry) { return p < entry->priority; });
    at = updates_.insert(
        at, std::make_unique<UpdateEntry>(UpdateEntry{target, keepAlive, fn, priority, tick_, paused}));
    updateIndex_[target] = at->get();
}

void Scheduler::unscheduleUpdate(const void* target) {
    if (UpdateEntry* entry = findUpdate(target)) removeUpdate(entry);
    if (!inTick_) purge();
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    return findUpdate(target) != nullptr;
}

void Scheduler::pauseTarget(const void* target) {
    // A target with nothing scheduled takes its paused state when it first schedules something.
    setPaused(target, true);
}

void Scheduler::resumeTarget(const void* target) {
    setPaused(target, false);
}

void Scheduler::setPaused(const void* target, bool paused) {
    if (UpdateEntry* update = findUpdate(target)) update->paused = paused;
    if (TimerTarget* timers = findTimerTarget(target)) timers->paused = paused;
}

bool Scheduler::isTargetPaused(const void* target) const {
    // Either flag answers for both, as setPaused writes them together and a new entry copies the
    // existing one.
    if (const UpdateEntry* update = findUpdate(target)) return update->paused;
    if (const TimerTarget* timers = findTimerTarget(target)) return timers->paused;
    return false;
}

void Scheduler::unscheduleAll() {
    for (auto& entry : updates_) removeUpdate(entry.get());
    for (auto& target : timerTargets_) {
        target->paused = false;
        for (auto& timer : target->timers) removeTimer(target.get(), timer.get());
    }
    if (!inTick_) purge();
}

void Scheduler::purge() {
    if (inTick_ || (removedUpdates_.empty() && touchedTargets_.empty())) return;
    // Callbacks are let go of only after the lists are settled: a callback's captures may unschedule more.
    // The two lists reuse the capacity of the last purge (a nested purge, from a destructor run while
    // releasing, finds them taken and starts its own).
    std::vector<SchedulerFunc> releasing = std::move(releasingScratch_);
    std::vector<std::unique_ptr<Timer>> removedTimers = std::move(removedTimersScratch_);
    for (UpdateEntry* entry : removedUpdates_) {
        releasing.push_back(std::move(entry->fn));
        entry->released = true;
        ++releasedUpdates_;
    }
    // Cleared before compaction, which may free the entries these raw pointers refer to;
    // touchedTargets_ follows the same order.
    removedUpdates_.clear();
    // Of 10 updates, compaction happens once 6 are released; until then the released ones stay in
    // place and are skipped.
    if (releasedUpdates_ > updates_.size() / 2) {
        std::erase_if(updates_, [](const auto& entry) { return entry->released; });
        releasedUpdates_ = 0;
    }
    for (TimerTarget* target : touchedTargets_) {
        target->touched = false;
        for (auto& timer : target->timers) {
            if (timer->removed) removedTimers.push_back(std::move(timer));
        }
        std::erase_if(target->timers, [](const auto& timer) { return !timer; });
        // An emptied slot leaves the index, so timers scheduled later for this target get a new
        // slot at the end of the order.
        if (target->timers.empty() && !target->empty) {
            target->empty = true;
            timerTargetIndex_.erase(target->target);
            ++emptyTimerTargets_;
        }
    }
    touchedTargets_.clear();
    if (emptyTimerTargets_ > timerTargets_.size() / 2) {
        std::erase_if(timerTargets_, [](const auto& target) { return target->empty; });
        emptyTimerTargets_ = 0;
    }
    removedTimers.clear();
    releasing.clear();
    // A nested purge may already have put back a larger buffer, so the bigger one is kept.
    if (removedTimers.capacity() > removedTimersScratch_.capacity())
        removedTimersScratch_ = std::move(removedTimers);
    if (releasing.capacity() > releasingScratch_.capacity()) releasingScratch_ = std::move(releasing);
}

}  // namespace engine

#pragma once
// The per-frame scheduler: per-target update callbacks and keyed timers. Owned by the director for the
// life of the process. Main thread only (other threads post to MainThreadQueue instead).
//
// One tick runs, in order: the update callbacks (lower priority first, registration order for ties),
// then the timers (targets in the order they first got a timer, timers of a target in the order they
// were scheduled), then the action manager (the director registers it as the tick's last step).
// Paused targets are skipped. Callbacks added during a tick first run in the next tick; callbacks
// removed during a tick do not run again, even in that tick. A Ref target is retained while its
// callback runs, so a callback may remove (and release) its own node or an ancestor.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

using SchedulerFunc = std::function<void(float)>;

class Scheduler {
public:
    // Repeat count meaning "until unscheduled".
    static constexpr unsigned int REPEAT_FOREVER = 0xfffffffeu;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void update(float dt);

    // Keyed timer: runs `fn(elapsedSinceLastRun)` every `interval` seconds (0: every tick), first after
    // `delay` seconds when delay > 0, `repeat` more times after the first (REPEAT_FOREVER: until
    // unscheduled). Scheduling a key the target already has only changes that timer's interval.
    template <typename T>
    void schedule(const SchedulerFunc& fn, T* target, float interval, unsigned int repeat, float delay,
                  bool paused, const std::string& key) {
        scheduleTimer(fn, target, asRef(target), interval, repeat, delay, paused, key);
    }
    template <typename T>
    void schedule(const SchedulerFunc& fn, T* target, float interval, bool paused, const std::string& key) {
        scheduleTimer(fn, target, asRef(target), interval, REPEAT_FOREVER, 0.0f, paused, key);
    }
    void unschedule(const std::string& key, const void* target);
    void unscheduleAllForTarget(const void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    // Per-tick update of a target: `fn(dt)`; the template form calls target->update(dt).
    template <typename T>
    void scheduleUpdate(T* target, int priority, bool paused) {
        scheduleUpdateFunc([target](float dt) { target->update(dt); }, target, asRef(target), priority,
                           paused);
    }
    void scheduleUpdateFunc(const SchedulerFunc& fn, const void* target, Ref* keepAlive, int priority,
                            bool paused);
    void unscheduleUpdate(const void* target);
    bool isUpdateScheduled(const void* target) const;

    // Both the update and the timers of a target. The state is kept with what the target has
    // scheduled: a target with nothing scheduled is not paused, and takes its paused state when it
    // first schedules something.
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // The step that runs after the timers (the director installs the action manager here).
    void setPostTimersStep(std::function<void(float)> step) { postTimersStep_ = std::move(step); }

    // Multiplies every tick's dt (1 by default).
    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    // Drops every update and timer (director reset between tests).
    void unscheduleAll();

private:
    struct UpdateEntry;
    struct Timer;
    struct TimerTarget;

    template <typename T>
    static Ref* asRef(T* target) {
        if constexpr (std::is_base_of_v<Ref, T>) {
            return target;
        } else {
            return nullptr;
        }
    }
    void scheduleTimer(const SchedulerFunc& fn, const void* target, Ref* keepAlive, float interval,
                       unsigned int repeat, float delay, bool paused, const std::string& key);
    TimerTarget* findTimerTarget(const void* target) const;
    UpdateEntry* findUpdate(const void* target) const;
    void removeUpdate(UpdateEntry* entry);
    // Sets the paused state kept in the target's update and timer target (the ones still indexed).
    void setPaused(const void* target, bool paused);
    void removeTimer(TimerTarget* target, Timer* timer);
    void runUpdates(float dt);
    void runTimers(float dt);
    // Releases what was removed since the last purge, touching only those entries; the lists themselves
    // are compacted once more than half of them is removed, so unscheduling N targets costs O(N).
    void purge();

    std::vector<std::unique_ptr<UpdateEntry>> updates_;  // sorted by (priority, registration)
    std::vector<std::unique_ptr<TimerTarget>> timerTargets_;
    std::unordered_map<const void*, UpdateEntry*> updateIndex_;       // the live update of each target
    std::unordered_map<const void*, TimerTarget*> timerTargetIndex_;  // targets with a slot in timerTargets_
    std::vector<UpdateEntry*> removedUpdates_;                        // removed, not yet released
    std::vector<TimerTarget*> touchedTargets_;                        // hold removed timers
    size_t releasedUpdates_ = 0;                                      // in updates_, awaiting compaction
    size_t emptyTimerTargets_ = 0;                                    // in timerTargets_, likewise
    std::vector<SchedulerFunc> releasingScratch_;                     // purge()'s lists between purges,
    std::vector<std::unique_ptr<Timer>> removedTimersScratch_;        // kept (empty) for their capacity
    std::function<void(float)> postTimersStep_;
    uint64_t nextSerial_ = 1;
    uint64_t tick_ = 0;
    bool inTick_ = false;
    float timeScale_ = 1.0f;
};

}  // namespace engine

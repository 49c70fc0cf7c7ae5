#pragma once
// Timers per (target, key) and per-frame update callbacks.
//
// A timer fires every `interval` seconds (0: every frame) after `delay`, for
// 1 + `repeat` runs (kRepeatForever: no end). Scheduling a key that already
// exists for the target re-arms it with the new settings. Timers may schedule
// and unschedule timers - their own included - while being dispatched.
// Paused targets keep their timers but they do not advance. The `paused`
// argument sets a target's state only when the scheduler does not know the
// target yet; pauseTarget/resumeTarget change it (a node does so as it enters
// and exits), and unscheduleAllForTarget forgets it.

#include <climits>
#include <functional>
#include <unordered_map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ge {

inline constexpr unsigned kRepeatForever = UINT_MAX - 1;

using SchedulerFunc = std::function<void(float dt)>;

class Scheduler {
 public:
  Scheduler();
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  void schedule(SchedulerFunc callback, void* target, float interval, unsigned repeat, float delay,
                bool paused, const std::string& key);
  void schedule(SchedulerFunc callback, void* target, float interval, bool paused, const std::string& key);
  void unschedule(const std::string& key, void* target);
  bool isScheduled(const std::string& key, void* target) const;
  // Per-frame callback for a target (one per target; lower priority runs first).
  void scheduleUpdate(void* target, int priority, bool paused, SchedulerFunc update);
  void unscheduleUpdate(void* target);
  // Every timer and the update callback of the target.
  void unscheduleAllForTarget(void* target);
  void unscheduleAll();

  void pauseTarget(void* target);
  void resumeTarget(void* target);
  bool isTargetPaused(void* target) const;

  // Thread-safe: runs `fn` on the main thread at the start of the next update.
  void performFunctionInMainThread(std::function<void()> fn);

  // Advances everything by dt: queued main-thread functions, update callbacks
  // by priority, then timers in order of scheduling.
  void update(float dt);

  void setTimeScale(float scale) { _timeScale = scale; }
  float getTimeScale() const { return _timeScale; }

 private:
  struct Timer;
  struct Update;
  void runMainThreadFunctions();
  void advance(Timer& timer, float dt);
  void fire(Timer& timer, float dt);
  void markRemoved(Timer& timer);
  void purgeRemoved();
  // Sweeps taken-out timers once they are many (never while dispatching).
  void purgeIfMany();

  std::vector<std::shared_ptr<Timer>> _timers;  // order of scheduling
  std::unordered_map<void*, std::vector<Timer*>> _timersByTarget;  // the live ones
  size_t _removedTimers = 0;  // still in _timers
  std::vector<std::shared_ptr<Update>> _updates;
  std::vector<Update*> _updatesThisFrame;  // reused by update()
  std::unordered_map<void*, bool> _paused;
  std::mutex _mainThreadMutex;
  std::vector<std::function<void()>> _mainThreadFunctions;
  float _timeScale = 1.0f;
  bool _dispatching = false;
};

}  // namespace ge

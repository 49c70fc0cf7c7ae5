#include "core/Scheduler.h"

#include <algorithm>

#include "core/Log.h"

namespace ge {
namespace {
// Float durations summed frame by frame miss their end by rounding; this keeps
// a 1 s timer at 60 frames a second firing on the 60th frame.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

struct Scheduler::Timer {
  SchedulerFunc callback;
  void* target = nullptr;
  std::string key;
  double interval = 0;
  double delay = 0;
  unsigned repeat = 0;
  double elapsed = 0;
  unsigned timesExecuted = 0;
  bool inDelay = false;
  bool removed = false;
};

struct Scheduler::Update {
  SchedulerFunc callback;
  void* target = nullptr;
  int priority = 0;
  bool removed = false;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::schedule(SchedulerFunc callback, void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
  GE_EXPECT(callback != nullptr, "schedule without a callback");
  GE_EXPECT(target != nullptr, "schedule without a target");
  // Re-arming replaces the timer: a timer that re-arms itself from its own
  // callback is not advanced again in the frame that is being dispatched.
  unschedule(key, target);
  auto timer = std::make_shared<Timer>();
  timer->callback = std::move(callback);
  timer->target = target;
  timer->key = key;
  timer->interval = std::max(0.0f, interval);
  timer->delay = std::max(0.0f, delay);
  timer->repeat = repeat;
  timer->inDelay = delay > 0;
  _timers.push_back(std::move(timer));
  _paused.try_emplace(target, paused);
}

void Scheduler::schedule(SchedulerFunc callback, void* target, float interval, bool paused,
                         const std::string& key) {
  schedule(std::move(callback), target, interval, kRepeatForever, 0.0f, paused, key);
}

void Scheduler::unschedule(const std::string& key, void* target) {
  for (auto it = _timers.begin(); it != _timers.end(); ++it) {
    Timer& timer = **it;
    if (timer.removed || timer.target != target || timer.key != key) continue;
    timer.removed = true;
    if (!_dispatching) _timers.erase(it);
    return;
  }
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
  return std::any_of(_timers.begin(), _timers.end(), [&](const std::shared_ptr<Timer>& t) {
    return !t->removed && t->target == target && t->key == key;
  });
}

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, SchedulerFunc update) {
  GE_EXPECT(target != nullptr, "scheduleUpdate without a target");
  GE_EXPECT(update != nullptr, "scheduleUpdate without a callback");
  unscheduleUpdate(target);
  auto entry = std::make_shared<Update>();
  entry->callback = std::move(update);
  entry->target = target;
  entry->priority = priority;
  auto pos = std::upper_bound(_updates.begin(), _updates.end(), priority,
                              [](int p, const std::shared_ptr<Update>& u) { return p < u->priority; });
  _updates.insert(pos, std::move(entry));
  _paused.try_emplace(target, paused);
}

void Scheduler::unscheduleUpdate(void* target) {
  for (auto it = _updates.begin(); it != _updates.end(); ++it) {
    if ((*it)->removed || (*it)->target != target) continue;
    (*it)->removed = true;
    if (!_dispatching) _updates.erase(it);
    return;
  }
}

void Scheduler::unscheduleAllForTarget(void* target) {
  for (auto& timer : _timers) {
    if (timer->target == target) timer->removed = true;
  }
  for (auto& update : _updates) {
    if (update->target == target) update->removed = true;
  }
  _paused.erase(target);
  if (!_dispatching) purgeRemoved();
}

void Scheduler::unscheduleAll() {
  for (auto& timer : _timers) timer->removed = true;
  for (auto& update : _updates) update->removed = true;
  _paused.clear();
  if (!_dispatching) purgeRemoved();
}

void Scheduler::pauseTarget(void* target) { _paused[target] = true; }

void Scheduler::resumeTarget(void* target) { _paused[target] = false; }

bool Scheduler::isTargetPaused(void* target) const {
  auto it = _paused.find(target);
  return it != _paused.end() && it->second;
}

void Scheduler::performFunctionInMainThread(std::function<void()> fn) {
  std::lock_guard lock(_mainThreadMutex);
  _mainThreadFunctions.push_back(std::move(fn));
}

void Scheduler::update(float dt) {
  dt *= _timeScale;
  runMainThreadFunctions();
  _dispatching = true;
  const std::vector<std::shared_ptr<Update>> updates = _updates;
  for (const auto& entry : updates) {
    if (!entry->removed && !isTargetPaused(entry->target)) entry->callback(dt);
  }
  const std::vector<std::shared_ptr<Timer>> timers = _timers;
  for (const auto& timer : timers) {
    if (!timer->removed && !isTargetPaused(timer->target)) advance(*timer, dt);
  }
  _dispatching = false;
  purgeRemoved();
}

void Scheduler::runMainThreadFunctions() {
  std::vector<std::function<void()>> functions;
  {
    std::lock_guard lock(_mainThreadMutex);
    functions.swap(_mainThreadFunctions);
  }
  for (auto& fn : functions) fn();
}

void Scheduler::advance(Timer& timer, float dt) {
  timer.elapsed += dt;
  if (timer.inDelay) {
    if (timer.elapsed + kTimeEpsilon < timer.delay) return;
    const double fired = timer.elapsed;
    timer.elapsed = std::max(0.0, timer.elapsed - timer.delay);
    timer.inDelay = false;
    fire(timer, static_cast<float>(fired));
    return;
  }
  if (timer.interval <= 0) {
    const double fired = timer.elapsed;
    timer.elapsed = 0;
    fire(timer, static_cast<float>(fired));
    return;
  }
  // A long frame may cover several intervals: each one fires.
  while (!timer.removed && timer.elapsed + kTimeEpsilon >= timer.interval) {
    timer.elapsed = std::max(0.0, timer.elapsed - timer.interval);
    fire(timer, static_cast<float>(timer.interval));
  }
}

void Scheduler::fire(Timer& timer, float dt) {
  ++timer.timesExecuted;
  const bool last = timer.repeat != kRepeatForever && timer.timesExecuted > timer.repeat;
  if (last) timer.removed = true;  // before the call, so the callback may schedule the key again
  // The snapshot in update() keeps the timer, and so its callback, alive even
  // when the callback unschedules it.
  timer.callback(dt);
}

void Scheduler::purgeRemoved() {
  std::erase_if(_timers, [](const std::shared_ptr<Timer>& t) { return t->removed; });
  std::erase_if(_updates, [](const std::shared_ptr<Update>& u) { return u->removed; });
}

}  // namespace ge

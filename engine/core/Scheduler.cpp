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
  // The target's entry in _paused: read every frame, so held rather than
  // looked up. Entries outlive the timers that point at them (a target is
  // forgotten only with all its timers taken out).
  const bool* paused = nullptr;
};

struct Scheduler::Update {
  SchedulerFunc callback;
  void* target = nullptr;
  int priority = 0;
  bool removed = false;
  const bool* paused = nullptr;  // as for timers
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
  timer->paused = &_paused.try_emplace(target, paused).first->second;
  _timersByTarget[target].push_back(timer.get());
  _timers.push_back(std::move(timer));
}

void Scheduler::schedule(SchedulerFunc callback, void* target, float interval, bool paused,
                         const std::string& key) {
  schedule(std::move(callback), target, interval, kRepeatForever, 0.0f, paused, key);
}

void Scheduler::unschedule(const std::string& key, void* target) {
  auto it = _timersByTarget.find(target);
  if (it == _timersByTarget.end()) return;
  for (Timer* timer : it->second) {
    if (timer->key != key) continue;
    // This erases from the list being looped over, and perhaps the map entry too, so the loop must
    // end here.
    markRemoved(*timer);
    purgeIfMany();
    return;
  }
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
  auto it = _timersByTarget.find(target);
  if (it == _timersByTarget.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(), [&](const Timer* t) { return t->key == key; });
}

void Scheduler::markRemoved(Timer& timer) {
  if (timer.removed) return;
  timer.removed = true;
  ++_removedTimers;
  // What the callback holds goes now, as it did when timers were erased at
  // once; during a dispatch the callback may be the one running.
  if (!_dispatching) timer.callback = nullptr;
  auto it = _timersByTarget.find(timer.target);
  if (it == _timersByTarget.end()) return;
  std::erase(it->second, &timer);
  if (it->second.empty()) _timersByTarget.erase(it);
}

void Scheduler::purgeIfMany() {
  // With 33 taken out of 65 timers, 66 > 65 sweeps; out of 66 it waits, so a sweep's cost is
  // spread over many removals.
  if (!_dispatching && _removedTimers > 32 && _removedTimers * 2 > _timers.size()) purgeRemoved();
}

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, SchedulerFunc update) {
  GE_EXPECT(target != nullptr, "scheduleUpdate without a target");
  GE_EXPECT(update != nullptr, "scheduleUpdate without a callback");
  unscheduleUpdate(target);
  auto entry = std::make_shared<Update>();
  entry->callback = std::move(update);
  entry->target = target;
  entry->priority = priority;
  entry->paused = &_paused.try_emplace(target, paused).first->second;
  auto pos = std::upper_bound(_updates.begin(), _updates.end(), priority,
                              [](int p, const std::shared_ptr<Update>& u) { return p < u->priority; });
  _updates.insert(pos, std::move(entry));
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
  auto it = _timersByTarget.find(target);
  if (it != _timersByTarget.end()) {
    // With the map entry gone first, markRemoved finds no list to erase from, and the one walked
    // here stays intact.
    const std::vector<Timer*> timers = std::move(it->second);
    _timersByTarget.erase(it);
    for (Timer* timer : timers) markRemoved(*timer);
  }
  unscheduleUpdate(target);
  _paused.erase(target);
  purgeIfMany();
}

void Scheduler::unscheduleAll() {
  for (auto& timer : _timers) timer->removed = true;
  for (auto& update : _updates) update->removed = true;
  _timersByTarget.clear();
  _paused.clear();
  // Set by hand since the flags were written without markRemoved; a zero here would make
  // purgeRemoved skip the timers.
  _removedTimers = _timers.size();
  if (!_dispatching) purgeRemoved();
}

// Also records a target that has nothing scheduled yet, so a later schedule finds it known and
// ignores its `paused` argument.
void Scheduler::pauseTarget(void* target) { _paused[target] = true; }

void Scheduler::resumeTarget(void* target) { _paused[target] = false; }

bool Scheduler::isTargetPaused(void* target) const {
  auto it = _paused.find(target);
  // An unknown target counts as running.
  return it != _paused.end() && it->second;
}

void Scheduler::performFunctionInMainThread(std::function<void()> fn) {
  std::lock_guard lock(_mainThreadMutex);
  _mainThreadFunctions.push_back(std::move(fn));
}

void Scheduler::update(float dt) {
  dt *= _timeScale;
  runMainThreadFunctions();
  // While dispatching, entries are only flagged as taken out and swept
  // afterwards, so none is destroyed or moved off the heap during the walk
  // and plain pointers hold them. Updates may be inserted anywhere (by
  // priority), so they are walked from a list of the frame's start; timers
  // are only appended, so they are walked in place up to the count the frame
  // began with. Neither list allocates or counts references per frame.
  _dispatching = true;
  std::vector<Update*> updates = std::move(_updatesThisFrame);
  updates.clear();
  for (const auto& entry : _updates) updates.push_back(entry.get());
  for (Update* entry : updates) {
    if (!entry->removed && !*entry->paused) entry->callback(dt);
  }
  _updatesThisFrame = std::move(updates);
  const size_t timers = _timers.size();
  for (size_t i = 0; i < timers; ++i) {
    Timer& timer = *_timers[i];
    if (!timer.removed && !*timer.paused) advance(timer, dt);
  }
  _dispatching = false;
  purgeRemoved();
}

void Scheduler::runMainThreadFunctions() {
  std::vector<std::function<void()>> functions;
  {
    std::lock_guard lock(_mainThreadMutex);
    // Swapped out so that the functions run without the lock: one may queue another, which waits
    // for the next update.
    functions.swap(_mainThreadFunctions);
  }
  for (auto& fn : functions) fn();
}

void Scheduler::advance(Timer& timer, float dt) {
  timer.elapsed += dt;
  if (timer.inDelay) {
    if (timer.elapsed + kTimeEpsilon < timer.delay) return;
    // A delay of 0.5 with steps of 0.2 fires on the third step with 0.6 and carries 0.1 into the
    // first interval.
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
    // A step of 0.35 on an interval of 0.1 fires three times and keeps 0.05; the clamp matters
    // when the epsilon let a slightly short time through.
    timer.elapsed = std::max(0.0, timer.elapsed - timer.interval);
    fire(timer, static_cast<float>(timer.interval));
  }
}

void Scheduler::fire(Timer& timer, float dt) {
  ++timer.timesExecuted;
  // With a repeat of 2 the third run is the last, as 3 > 2.
  const bool last = timer.repeat != kRepeatForever && timer.timesExecuted > timer.repeat;
  if (last) markRemoved(timer);  // before the call, so the callback may schedule the key again
  // The timer, and so its callback, stays alive even when the callback
  // unschedules it: update() sweeps taken-out timers only after the walk.
  timer.callback(dt);
}

void Scheduler::purgeRemoved() {
  if (_removedTimers > 0) std::erase_if(_timers, [](const std::shared_ptr<Timer>& t) { return t->removed; });
  _removedTimers = 0;
  std::erase_if(_updates, [](const std::shared_ptr<Update>& u) { return u->removed; });
}

}  // namespace ge

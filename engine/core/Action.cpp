/*
 * Animates nodes by turning frame times into a fraction t and handing it to update(), which sets a
 * position, rotation, scale, opacity or other value. startWithTarget() must come first: it resets
 * the clock and lets an action read the node's present state, from which it computes its path.
 * Sequence, Spawn and Repeat convert their own t back to seconds and pass each running part its
 * own fraction, while RepeatForever steps its inner action directly. stop() clears _target, and
 * the composites test that pointer after running a part, because a callback may have stopped them
 * from inside.
 */
#include "core/Action.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/Log.h"
#include "core/Node.h"

namespace ge {
namespace {

// elapsed / duration in [0, 1], 1 for no duration or an end missed by
// rounding alone. Inline: every running interval asks every frame.
inline float progressAt(const FiniteTimeAction& action, double elapsed) {
  // Uses the same tolerance as ActionInterval::isDone(), so the frame that counts as the end also
  // gets exactly 1. For a 1 s action, 0.9999995 s elapsed plus the tolerance of 0.000001 passes
  // the end and gives 1.
  const float duration = action.getDuration();
  if (duration <= 0 || elapsed + action.getEndTolerance() >= duration) return 1.0f;
  return action.fractionOf(elapsed);
}

// The two-step factory for actions, whose init takes the settings.
template <class T, class Init>
T* makeAction(Init&& init) {
  // The result is autoreleased, so a caller that wants to keep it must retain it. When init fails
  // the object is deleted directly, since nothing else has been given it yet.
  T* action = new (std::nothrow) T();
  if (action == nullptr) return nullptr;
  if (!init(*action)) {
    delete action;
    return nullptr;
  }
  action->autorelease();
  return action;
}

template <class Parts>
bool retainParts(const Parts& parts, std::vector<FiniteTimeAction*>& out) {
  for (FiniteTimeAction* part : parts) {
    GE_EXPECT(part != nullptr, "a composite action with a null part");
    // The matching release is in releaseParts() for a Spawn and in the destructor for a Sequence.
    part->retain();
    out.push_back(part);
  }
  return true;
}

void releaseParts(std::vector<FiniteTimeAction*>& parts) {
  for (FiniteTimeAction* part : parts) part->release();
  parts.clear();
}

// The copies are autoreleased and not retained here; the create() they are passed to takes its own
// hold on them.
std::vector<FiniteTimeAction*> cloneParts(const std::vector<FiniteTimeAction*>& parts) {
  std::vector<FiniteTimeAction*> copies;
  for (const FiniteTimeAction* part : parts) copies.push_back(static_cast<FiniteTimeAction*>(part->clone()));
  return copies;
}

}  // namespace

// --- base classes -----------------------------------------------------------------

void Action::startWithTarget(Node* target) { _originalTarget = _target = target; }

// _originalTarget stays, so it still names the node after the stop. The null _target is what
// running composites and updates take as the sign to do nothing more.
void Action::stop() { _target = nullptr; }

bool Action::isDone() const { return true; }

// A negative duration becomes 0, which progressAt() treats as finished at once. Going through
// setDuration() matters: it also refreshes the inverse and the end tolerance used on each step.
bool ActionInterval::initWithDuration(float duration) {
  setDuration(std::max(0.0f, duration));
  _elapsed = 0;
  _firstTick = true;
  return true;
}

bool ActionInterval::isDone() const { return _elapsed + getEndTolerance() >= getDuration(); }

void ActionInterval::step(float dt) {
  // The first dt is dropped because it covers time before the action began. With steps of 0.5 s, a
  // 1 s action gets t = 0, 0.5 and 1 on its first three steps.
  if (_firstTick) {
    _firstTick = false;
    _elapsed = 0;
  } else {
    _elapsed += dt;
  }
  update(progressAt(*this, _elapsed));
}

void ActionInterval::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  _elapsed = 0;
  _firstTick = true;
}

float ActionInterval::progress() const { return progressAt(*this, _elapsed); }

// Only step() sets _done. Inside a Sequence, Spawn or Repeat an instant is driven through update()
// and _done stays false, which does no harm because those composites go by time and never ask a
// part isDone().
void ActionInstant::step(float dt) {
  update(1.0f);
  _done = true;
}

void ActionInstant::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  _done = false;
}

// --- intervals ----------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
  return makeAction<MoveBy>([&](MoveBy& a) {
    a._delta = delta;
    return a.initWithDuration(duration);
  });
}
MoveBy* MoveBy::clone() const { return create(getDuration(), _delta); }
void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  _previous = _start = target->getPosition();
}
void MoveBy::update(float t) {
  if (!_target) return;
  // _previous is the position this move wrote last, so any difference was made by something else
  // and shifts the start. With delta 10 from 0, t = 0.5 writes 5; if another action then moves the
  // node to 8, the start becomes 3 and t = 1 ends at 13.
  _start += _target->getPosition() - _previous;
  _previous = _start + _delta * t;
  _target->setPosition(_previous);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
  return makeAction<MoveTo>([&](MoveTo& a) {
    a._end = position;
    return a.initWithDuration(duration);
  });
}
MoveTo* MoveTo::clone() const { return create(getDuration(), _end); }
void MoveTo::startWithTarget(Node* target) {
  MoveBy::startWithTarget(target);
  // The base call must come first, as it records _start. The path is fixed here as an offset, so a
  // shift made by something else during the move also shifts where it ends.
  _delta = _end - _start;
}

RotateTo* RotateTo::create(float duration, float degrees) {
  return makeAction<RotateTo>([&](RotateTo& a) {
    a._end = degrees;
    return a.initWithDuration(duration);
  });
}
RotateTo* RotateTo::clone() const { return create(getDuration(), _end); }
void RotateTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Whole turns are dropped from the start angle, so a node at 370 continues from 10. From 350 to
  // 10 the raw difference is -340, which becomes +20, and the node finishes at 370, the same
  // direction as 10.
  _start = std::fmod(target->getRotation(), 360.0f);
  _delta = std::fmod(_end, 360.0f) - _start;
  if (_delta > 180) _delta -= 360;
  if (_delta < -180) _delta += 360;
}
void RotateTo::update(float t) {
  if (_target) _target->setRotation(_start + _delta * t);
}

RotateBy* RotateBy::create(float duration, float deltaDegrees) {
  return makeAction<RotateBy>([&](RotateBy& a) {
    a._delta = deltaDegrees;
    return a.initWithDuration(duration);
  });
}
RotateBy* RotateBy::clone() const { return create(getDuration(), _delta); }
void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // The start angle is not reduced and the delta is not shortened, so a delta of 720 makes two
  // full turns.
  _start = target->getRotation();
}
void RotateBy::update(float t) {
  if (_target) _target->setRotation(_start + _delta * t);
}

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }
ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
  return makeAction<ScaleTo>([&](ScaleTo& a) {
    a._endX = sx;
    a._endY = sy;
    return a.initWithDuration(duration);
  });
}
ScaleTo* ScaleTo::clone() const { return create(getDuration(), _endX, _endY); }
void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  _startX = target->getScaleX();
  _startY = target->getScaleY();
}
void ScaleTo::update(float t) {
  // Interpolates between the recorded ends and overwrites the node's scale, so changes made by
  // something else meanwhile are lost, unlike with MoveBy.
  if (_target) _target->setScale(_startX + (_endX - _startX) * t, _startY + (_endY - _startY) * t);
}

ScaleBy* ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }
ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
  return makeAction<ScaleBy>([&](ScaleBy& a) {
    a._byX = sx;
    a._byY = sy;
    return a.initWithDuration(duration);
  });
}
// Passes on the factors and not _endX and _endY, which hold the result for the node of the current
// run.
ScaleBy* ScaleBy::clone() const { return create(getDuration(), _byX, _byY); }
void ScaleBy::startWithTarget(Node* target) {
  ScaleTo::startWithTarget(target);
  // Must follow the base call, which reads the start scale. A node at scale 2 with factor 1.5 ends
  // at 3; starting the action again multiplies from the scale found then.
  _endX = _startX * _byX;
  _endY = _startY * _byY;
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
  return makeAction<FadeTo>([&](FadeTo& a) {
    a._to = opacity;
    return a.initWithDuration(duration);
  });
}
FadeTo* FadeTo::clone() const { return create(getDuration(), _to); }
void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  _from = target->getOpacity();
}
void FadeTo::update(float t) {
  // The subtraction is done in int, so fading down gives a negative difference instead of
  // wrapping. From 255 to 0 at t = 0.5 the value is 127.5, which rounds to 128.
  if (_target) _target->setOpacity(static_cast<uint8_t>(std::lround(_from + (_to - _from) * t)));
}

// Only the end is set: the fade begins at the opacity the node has when started, so a node already
// at 255 shows no change.
FadeIn* FadeIn::create(float duration) {
  return makeAction<FadeIn>([&](FadeIn& a) {
    a._to = 255;
    return a.initWithDuration(duration);
  });
}
FadeIn* FadeIn::clone() const { return create(getDuration()); }

FadeOut* FadeOut::create(float duration) {
  return makeAction<FadeOut>([&](FadeOut& a) {
    a._to = 0;
    return a.initWithDuration(duration);
  });
}
FadeOut* FadeOut::clone() const { return create(getDuration()); }

// Has no update() of its own and inherits the empty one; its duration alone takes up time in a
// Sequence.
DelayTime* DelayTime::create(float duration) {
  return makeAction<DelayTime>([&](DelayTime& a) { return a.initWithDuration(duration); });
}
DelayTime* DelayTime::clone() const { return create(getDuration()); }

PropertyTween* PropertyTween::create(float duration, float from, float to, std::function<void(float)> setter) {
  GE_EXPECT(setter != nullptr, "PropertyTween without a setter");
  return makeAction<PropertyTween>([&](PropertyTween& a) {
    a._from = from;
    a._to = to;
    a._setter = std::move(setter);
    return a.initWithDuration(duration);
  });
}
// The setter is copied along with its captures, so a captured pointer makes the clone change the
// same object as the original, whatever node it is started on.
PropertyTween* PropertyTween::clone() const { return create(getDuration(), _from, _to, _setter); }
void PropertyTween::update(float t) { _setter(_from + (_to - _from) * t); }

// --- composites ---------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
  return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
  return makeAction<Sequence>([&](Sequence& a) {
    std::vector<FiniteTimeAction*> parts;
    retainParts(actions, parts);
    // Each end is kept as the float it was before parts carried their
    // lengths, so that every part ends on the frame it always did.
    double sum = 0;
    float begin = 0;
    // Each part begins at the float end of the one before, so there are no gaps. Lengths 0.5, 0
    // and 1 give the spans 0.5 to 0.5 for the middle part and 0.5 to 1.5 for the last, and the
    // total equals the last end.
    for (FiniteTimeAction* part : parts) {
      sum += part->getDuration();
      const float end = static_cast<float>(sum);
      const double length = static_cast<double>(end) - begin;
      a._parts.push_back({part, begin, end, length, inverseOf(length)});
      begin = end;
    }
    a._count = static_cast<int>(a._parts.size());
    return a.initWithDuration(static_cast<float>(sum));
  });
}

Sequence* Sequence::clone() const {
  std::vector<FiniteTimeAction*> actions;
  for (const Part& part : _parts) actions.push_back(part.action);
  return create(cloneParts(actions));
}

Sequence::~Sequence() {
  for (const Part& part : _parts) part.action->release();
}

void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // -1 means no part has been entered. The first part is started by the first update(), not here;
  // 0 up to _count - 1 is the running part, and _count means finished.
  _current = -1;
}

void Sequence::enter(int index) {
  _current = index;
  _running = _parts[index];
  _lead = _running.action;
  _running.action->startWithTarget(_target);
}

void Sequence::stop() {
  // Only the running part needs stopping, since earlier ones were stopped as they ended. Setting
  // _current to _count keeps a second stop() or a late update() from touching a part again.
  if (_current >= 0 && _current < _count) _parts[_current].action->stop();
  _current = _count;
  ActionInterval::stop();
}

void Sequence::update(float t) {
  if (_current >= _count) return;
  if (_current < 0) {
    _current = 0;
    // With no parts, _current now equals _count, so the sequence already counts as finished.
    if (_count == 0) return;
    enter(0);
  }
  const double duration = getDuration();
  // At t = 1 the stored duration is taken as it is, so a rounded product cannot fall short of the
  // last end.
  const double now = t >= 1 ? duration : static_cast<double>(t) * duration;
  const double epsilon = getEndTolerance();
  if (!_target) return;
  const Part& part = _running;
  // Most frames fall inside the running part. That part's update is the
  // last thing such a frame does, so nothing it needs is kept past a call.
  if (t < 1 && now + epsilon < part.end) {
    // Seconds into the part over its length: with spans 0 to 0.5 and 0.5 to 1.5, t = 0.6 gives now
    // = 0.9 and the second part gets 0.4.
    part.action->update(part.length <= 0 ? 1.0f : timeFraction(now - part.begin, part.length, part.inverseLength));
    return;
  }
  endReachedParts(t, now, epsilon);
}

// Several parts can end in one call. With ends at 0.5, 0.5 and 1.5 and now = 0.7, the first part
// and the instant one each get update(1) and stop(), then the third starts and gets 0.2.
void Sequence::endReachedParts(float t, double now, double epsilon) {
  // The running part is reached by `now`. Each part reached ends on this
  // frame (instant parts included), then the next one starts and is brought
  // to its own time.
  for (bool reached = true; _target;) {
    const Part& part = _running;
    part.action->update(reached || part.length <= 0 ? 1.0f
                                                    : timeFraction(now - part.begin, part.length, part.inverseLength));
    if (!_target || !reached) return;  // stopped from inside the part, or still running
    // Not run when the part's update stopped the sequence, because Sequence::stop() has then
    // stopped the part already.
    part.action->stop();
    if (_current + 1 == _count) {
      _current = _count;
      return;
    }
    enter(_current + 1);
    // At t = 1 each remaining part counts as reached, so none is left unfinished by rounding.
    reached = t >= 1 || now + epsilon >= _running.end;
  }
}

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
  return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
  return makeAction<Spawn>([&](Spawn& a) {
    retainParts(actions, a._actions);
    float longest = 0;
    for (const FiniteTimeAction* part : a._actions) longest = std::max(longest, part->getDuration());
    return a.initWithDuration(longest);
  });
}

Spawn* Spawn::clone() const { return create(cloneParts(_actions)); }

Spawn::~Spawn() { releaseParts(_actions); }

void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  _finished.assign(_actions.size(), false);
  // Parts are all started at once, so each reads the node's state before any of them has changed
  // it through update().
  for (FiniteTimeAction* part : _actions) part->startWithTarget(target);
}

void Spawn::stop() {
  for (size_t i = 0; i < _actions.size(); ++i) {
    // The size test covers a Spawn that was never started, whose flags are still empty. The flag
    // is set before the part's stop(), so a nested call skips that part.
    if (i < _finished.size() && !_finished[i]) {
      _finished[i] = true;
      _actions[i]->stop();
    }
  }
  ActionInterval::stop();
}

void Spawn::update(float t) {
  const double duration = getDuration();
  const double now = t >= 1 ? duration : static_cast<double>(t) * duration;
  const double epsilon = getEndTolerance();
  for (size_t i = 0; i < _actions.size() && _target; ++i) {
    if (_finished[i]) continue;
    FiniteTimeAction* part = _actions[i];
    const double length = part->getDuration();
    // A part shorter than the whole ends at its own length: with lengths 1 and 0.5, now = 0.6
    // gives the first 0.6 and the second 1, after which the second is stopped and skipped on later
    // frames.
    const bool reached = t >= 1 || now + epsilon >= length;
    part->update(reached || length <= 0 ? 1.0f : part->fractionOf(now));
    if (!_target) return;
    if (reached) {
      _finished[i] = true;
      part->stop();
    }
  }
}

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
  GE_EXPECT(action != nullptr, "Repeat of null");
  return makeAction<Repeat>([&](Repeat& a) {
    action->retain();
    a._inner = action;
    a._lead = action;
    a._times = times;
    // Three rounds of 0.5 s make 1.5 s. With times 0 the action is done from the outset and the
    // inner one is neither started nor stopped.
    return a.initWithDuration(action->getDuration() * static_cast<float>(times));
  });
}

Repeat* Repeat::clone() const {
  return create(static_cast<FiniteTimeAction*>(_inner->clone()), _times);
}

Repeat::~Repeat() {
  if (_inner) _inner->release();
}

void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  _total = 0;
  if (_times > 0) _inner->startWithTarget(target);
}

void Repeat::stop() {
  if (_total < _times) _inner->stop();
  _total = _times;
  ActionInterval::stop();
}

// Counts rounds instead of time. A repeated instant action has duration 0, and the time test would
// call it done before its first update.
bool Repeat::isDone() const { return _total >= _times; }

void Repeat::update(float t) {
  if (_total >= _times) return;
  const double length = _inner->getDuration();
  const double duration = getDuration();
  const double now = t >= 1 ? duration : static_cast<double>(t) * duration;
  const double epsilon = getEndTolerance();
  // One frame may finish several rounds. With rounds of 0.5 s, three times, and now = 1.2 on the
  // first round, two rounds end and the third starts and gets 0.4. Rounds of length 0 all run
  // within one call.
  while (_target) {
    const double begin = _total * length;
    const bool last = _total + 1 == _times;
    const bool reached = (t >= 1 && last) || now + epsilon >= begin + length;
    _inner->update(reached || length <= 0 ? 1.0f : _inner->fractionOf(now - begin));
    if (!_target || !reached) return;
    _inner->stop();
    // Returns before a restart, so the inner action is left stopped after the last round, and
    // stop() will not stop it again.
    if (++_total == _times) return;
    _inner->startWithTarget(_target);
  }
}

// Takes an ActionInterval because step() reads and sets the inner clock. The duration recorded is
// that of one round.
RepeatForever* RepeatForever::create(ActionInterval* action) {
  GE_EXPECT(action != nullptr, "RepeatForever of null");
  return makeAction<RepeatForever>([&](RepeatForever& a) {
    action->retain();
    a._inner = action;
    a._lead = action;
    return a.initWithDuration(action->getDuration());
  });
}

RepeatForever* RepeatForever::clone() const { return create(static_cast<ActionInterval*>(_inner->clone())); }

RepeatForever::~RepeatForever() {
  if (_inner) _inner->release();
}

void RepeatForever::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  _inner->startWithTarget(target);
}

void RepeatForever::stop() {
  _inner->stop();
  ActionInterval::stop();
}

// The work is done in step() and there is no update() here, so run this action on its own or
// inside another RepeatForever: the other composites drive their parts through update() only.
void RepeatForever::step(float dt) {
  _inner->step(dt);
  if (!_target || !_inner->isDone()) return;
  // The next round starts with the time this frame ran past the end, and
  // takes its first update on the next frame: one update per frame.
  const double overshoot = std::max(0.0, _inner->_elapsed - _inner->getDuration());
  _inner->stop();
  _inner->startWithTarget(_target);
  // These two must follow startWithTarget(), which resets both. Left set, _firstTick would make
  // the next step drop its dt and the carried time. A 1 s round ending at 1.02 s carries 0.02, and
  // a next step of 0.05 puts the new round at 0.07.
  _inner->_firstTick = false;
  _inner->_elapsed = overshoot;
}

// --- instants -----------------------------------------------------------------------

CallFunc* CallFunc::create(std::function<void()> fn) {
  return makeAction<CallFunc>([&](CallFunc& a) {
    a._fn = std::move(fn);
    return true;
  });
}
// Copies the function with its captures, so clones started on different nodes still act on the
// same captured objects; CallFuncN passes the node in instead.
CallFunc* CallFunc::clone() const { return create(_fn); }
void CallFunc::update(float t) {
  if (_fn) _fn();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
  return makeAction<CallFuncN>([&](CallFuncN& a) {
    a._fn = std::move(fn);
    return true;
  });
}
CallFuncN* CallFuncN::clone() const { return create(_fn); }
void CallFuncN::update(float t) {
  if (_fn) _fn(_target);
}

Show* Show::create() {
  return makeAction<Show>([](Show&) { return true; });
}
Show* Show::clone() const { return create(); }
void Show::update(float t) {
  if (_target) _target->setVisible(true);
}

Hide* Hide::create() {
  return makeAction<Hide>([](Hide&) { return true; });
}
Hide* Hide::clone() const { return create(); }
void Hide::update(float t) {
  if (_target) _target->setVisible(false);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
  return makeAction<RemoveSelf>([&](RemoveSelf& a) {
    a._cleanup = cleanup;
    return true;
  });
}
RemoveSelf* RemoveSelf::clone() const { return create(_cleanup); }
void RemoveSelf::update(float t) {
  // May lead to this action being stopped while its update is still running, the case for which
  // the composites look at _target again after each part's update.
  if (_target) _target->removeFromParentAndCleanup(_cleanup);
}

}  // namespace ge

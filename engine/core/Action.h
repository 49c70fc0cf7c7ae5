#pragma once
// Actions: things that change a node over time.
//
// ActionInterval::step(dt): the first step after start sees elapsed 0 (the
// frame it starts on), every later step adds dt; update(t) gets elapsed /
// duration clamped to [0, 1]; the action is done once elapsed >= duration.
// Composite actions (Sequence, Spawn, Repeat) drive their parts through
// update(t), once per frame while the part runs and update(1) on the frame it
// ends; a subclass that makes one step per frame (a fixed-length path)
// overrides update(). A composite retains the parts it is made of; a part
// belongs to one composite. clone() copies deeply, so one action can be the
// template for many nodes.

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

#include "core/Math.h"
#include "core/Ref.h"
#include "core/TimeFraction.h"

namespace ge {

class Node;

class Action : public Ref {
 public:
  static constexpr int INVALID_TAG = -1;
  virtual Action* clone() const = 0;  // a new, autoreleased copy
  virtual void startWithTarget(Node* target);
  virtual void stop();
  virtual bool isDone() const;
  virtual void step(float dt) = 0;
  // t in [0, 1].
  virtual void update(float t) {}
  Node* getTarget() const { return _target; }
  Node* getOriginalTarget() const { return _originalTarget; }
  int getTag() const { return _tag; }
  void setTag(int tag) { _tag = tag; }
  // The action this one's step goes on to (a composite's running part), or
  // null. It is retained by this action. The action manager reads it a few
  // targets ahead, so that the chain of objects a step walks is in the cache
  // by the time the step comes.
  const Action* getLead() const { return _lead; }

 protected:
  Node* _target = nullptr;
  Node* _originalTarget = nullptr;
  const Action* _lead = nullptr;
  int _tag = INVALID_TAG;
};

class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return _duration; }
  void setDuration(float d) {
    _duration = d;
    _inverseDuration = inverseOf(d);
    _endTolerance = 1e-6 * std::max(1.0, static_cast<double>(d));
  }
  // The fraction of a positive duration that `seconds` make, in [0, 1]: what
  // seconds / duration rounds to as a float, without dividing.
  float fractionOf(double seconds) const { return timeFraction(seconds, _duration, _inverseDuration); }
  // Durations are floats summed frame by frame; an end missed by no more
  // than this, by rounding alone, counts as reached, so that 60 steps of
  // 1/60 s finish a 1 s action.
  double getEndTolerance() const { return _endTolerance; }

 private:
  float _duration = 0;
  // Kept with the duration: every step needs them.
  double _inverseDuration = 0;
  double _endTolerance = 0;
};

class ActionInterval : public FiniteTimeAction {
 public:
  bool initWithDuration(float duration);
  bool isDone() const override;
  void step(float dt) override;
  void startWithTarget(Node* target) override;
  float getElapsed() const { return static_cast<float>(_elapsed); }

 protected:
  // Progress for update(): elapsed / duration in [0, 1] (1 for no duration).
  float progress() const;
  // Summed in double so that 60 steps of 1/60 s reach 1 s exactly.
  double _elapsed = 0;
  bool _firstTick = true;

 private:
  friend class RepeatForever;
};

class ActionInstant : public FiniteTimeAction {
 public:
  bool isDone() const override { return _done; }
  void step(float dt) override;
  void startWithTarget(Node* target) override;

 protected:
  bool _done = false;
};

// --- intervals --------------------------------------------------------------
// Moves stack: a change made to the position by anything else while a move
// runs (another move in a Spawn, say) is kept and the move goes on from there.
class MoveBy : public ActionInterval {
 public:
  static MoveBy* create(float duration, const Vec2& delta);
  MoveBy* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;
 protected:
  Vec2 _start, _delta, _previous;
};
class MoveTo : public MoveBy {
 public:
  static MoveTo* create(float duration, const Vec2& position);
  MoveTo* clone() const override;
  void startWithTarget(Node* target) override;
 protected:
  Vec2 _end;
};
class RotateTo : public ActionInterval {
 public:
  // Turns the short way round (at most 180 degrees) to the angle.
  static RotateTo* create(float duration, float degrees);
  RotateTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;
 protected:
  float _start = 0, _end = 0, _delta = 0;
};
class RotateBy : public ActionInterval {
 public:
  static RotateBy* create(float duration, float deltaDegrees);
  RotateBy* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;
 protected:
  float _start = 0, _delta = 0;
};
class ScaleTo : public ActionInterval {
 public:
  static ScaleTo* create(float duration, float scale);
  static ScaleTo* create(float duration, float sx, float sy);
  ScaleTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;
 protected:
  float _startX = 1, _startY = 1, _endX = 1, _endY = 1;
};
class ScaleBy : public ScaleTo {
 public:
  static ScaleBy* create(float duration, float scale);
  static ScaleBy* create(float duration, float sx, float sy);
  ScaleBy* clone() const override;
  void startWithTarget(Node* target) override;
 protected:
  float _byX = 1, _byY = 1;
};
class FadeTo : public ActionInterval {
 public:
  static FadeTo* create(float duration, uint8_t opacity);
  FadeTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;
 protected:
  uint8_t _from = 255, _to = 255;
};
class FadeIn : public FadeTo {
 public:
  static FadeIn* create(float duration);  // to 255
  FadeIn* clone() const override;
};
class FadeOut : public FadeTo {
 public:
  static FadeOut* create(float duration);  // to 0
  FadeOut* clone() const override;
};
class DelayTime : public ActionInterval {
 public:
  static DelayTime* create(float duration);
  DelayTime* clone() const override;
};
// Any float property from `from` to `to`: widgets reuse it (a progress bar's
// percentage, a scroll view's offset).
class PropertyTween : public ActionInterval {
 public:
  static PropertyTween* create(float duration, float from, float to, std::function<void(float)> setter);
  PropertyTween* clone() const override;
  void update(float t) override;
 protected:
  float _from = 0, _to = 0;
  std::function<void(float)> _setter;
};

// --- composites ---------------------------------------------------------------
// Runs its actions one after the other; an instant action in the middle runs
// on the frame the previous one ends.
class Sequence : public ActionInterval {
 public:
  static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
  static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
  Sequence* clone() const override;
  ~Sequence() override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
 protected:
  // A part and its place in the sequence's time, in seconds.
  struct Part {
    FiniteTimeAction* action = nullptr;  // retained
    double begin = 0, end = 0, length = 0, inverseLength = 0;
  };
  void enter(int index);
  void endReachedParts(float t, double now, double epsilon);
  std::vector<Part> _parts;
  // A copy of the running part: a frame reads this and not the list.
  Part _running;
  int _current = -1;
  int _count = 0;  // _parts.size(), which a frame would otherwise divide out
};
// Runs its actions together; lasts as long as the longest.
class Spawn : public ActionInterval {
 public:
  static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
  static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
  Spawn* clone() const override;
  ~Spawn() override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
 protected:
  std::vector<FiniteTimeAction*> _actions;  // retained
  std::vector<bool> _finished;
};
class Repeat : public ActionInterval {
 public:
  static Repeat* create(FiniteTimeAction* action, unsigned times);
  Repeat* clone() const override;
  ~Repeat() override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  bool isDone() const override;
 protected:
  FiniteTimeAction* _inner = nullptr;  // retained
  unsigned _times = 1;
  unsigned _total = 0;
};
class RepeatForever : public ActionInterval {
 public:
  static RepeatForever* create(ActionInterval* action);
  RepeatForever* clone() const override;
  ~RepeatForever() override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  bool isDone() const override { return false; }
 protected:
  ActionInterval* _inner = nullptr;  // retained
};

// --- instants -------------------------------------------------------------------
class CallFunc : public ActionInstant {
 public:
  static CallFunc* create(std::function<void()> fn);
  CallFunc* clone() const override;
  void update(float t) override;
 protected:
  std::function<void()> _fn;
};
class CallFuncN : public ActionInstant {
 public:
  static CallFuncN* create(std::function<void(Node*)> fn);
  CallFuncN* clone() const override;
  void update(float t) override;
 protected:
  std::function<void(Node*)> _fn;
};
class Show : public ActionInstant {
 public:
  static Show* create();
  Show* clone() const override;
  void update(float t) override;
};
class Hide : public ActionInstant {
 public:
  static Hide* create();
  Hide* clone() const override;
  void update(float t) override;
};
class RemoveSelf : public ActionInstant {
 public:
  static RemoveSelf* create(bool cleanup = true);
  RemoveSelf* clone() const override;
  void update(float t) override;
 protected:
  bool _cleanup = true;
};

}  // namespace ge

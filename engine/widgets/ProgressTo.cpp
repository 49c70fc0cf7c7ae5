/*
 * Animates the percentage of a progress timer by giving a property tween its end values and a
 * setter. The setter is built when the action starts, as the timer is not known before, and it
 * must be in place before the base class starts.
 */
#include "widgets/ProgressTo.h"

#include "core/Log.h"
#include "widgets/ProgressTimer.h"

namespace ge {
namespace {

ProgressTimer* progressTarget(Node* target) {
  auto* timer = dynamic_cast<ProgressTimer*>(target);
  GE_EXPECT(timer != nullptr, "a progress action runs on a ProgressTimer");
  return timer;
}

std::function<void(float)> percentageSetter(ProgressTimer* timer) {
  return [timer](float percent) {
    if (timer != nullptr) timer->setPercentage(percent);
  };
}

}  // namespace

ProgressTo* ProgressTo::create(float duration, float percent) { return createRef<ProgressTo>(duration, percent); }

bool ProgressTo::init(float duration, float percent) {
  if (!initWithDuration(duration)) return false;
  _to = percent;
  return true;
}

// Copies only the duration and the end value; the copy reads its own start value when it runs.
ProgressTo* ProgressTo::clone() const { return create(getDuration(), _to); }

void ProgressTo::startWithTarget(Node* target) {
  ProgressTimer* timer = progressTarget(target);
  // Read at start, not at creation, so in a sequence the tween goes on from wherever the previous
  // action left the timer.
  _from = timer ? timer->getPercentage() : 0;
  _setter = percentageSetter(timer);
  PropertyTween::startWithTarget(target);
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercent, float toPercent) {
  return createRef<ProgressFromTo>(duration, fromPercent, toPercent);
}

bool ProgressFromTo::init(float duration, float fromPercent, float toPercent) {
  if (!initWithDuration(duration)) return false;
  _from = fromPercent;
  _to = toPercent;
  return true;
}

ProgressFromTo* ProgressFromTo::clone() const { return create(getDuration(), _from, _to); }

void ProgressFromTo::startWithTarget(Node* target) {
  _setter = percentageSetter(progressTarget(target));
  PropertyTween::startWithTarget(target);
}

}  // namespace ge

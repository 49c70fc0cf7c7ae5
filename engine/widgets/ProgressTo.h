#pragma once
// Tweens a ProgressTimer's percentage. ProgressTo starts from the percentage
// the timer has when the action starts; ProgressFromTo from a given one.
// Running either on a node that is not a ProgressTimer is a programmer error.

#include "core/Action.h"

namespace ge {

class ProgressTo : public PropertyTween {
 public:
  static ProgressTo* create(float duration, float percent);
  bool init(float duration, float percent);
  ProgressTo* clone() const override;
  void startWithTarget(Node* target) override;
};

class ProgressFromTo : public PropertyTween {
 public:
  static ProgressFromTo* create(float duration, float fromPercent, float toPercent);
  bool init(float duration, float fromPercent, float toPercent);
  ProgressFromTo* clone() const override;
  void startWithTarget(Node* target) override;
};

}  // namespace ge

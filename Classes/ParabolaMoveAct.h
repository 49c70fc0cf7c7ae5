#pragma once
// A thrown object's flight: constant acceleration integrated one step per
// frame. The step is per frame rather than per second, so a throw keeps its
// shape on a slow device and only takes longer; the action lasts a fixed
// 5 s, long enough for every throw to leave the screen before it ends.

#include "core/Action.h"
#include "core/Math.h"

class ParabolaMoveAct : public ge::ActionInterval {
 public:
  static constexpr float kDuration = 5.0f;

  // Velocities in points per step, accelerations in points per step per
  // step. The start point is replaced by the target's position when the
  // action starts.
  static ParabolaMoveAct* create(const ge::Vec2& start, float ax, float ay, float vx, float vy);
  ~ParabolaMoveAct() override;

  bool initWithDuration(const ge::Vec2& start, float ax, float ay, float vx, float vy);
  ParabolaMoveAct* clone() const override;
  void startWithTarget(ge::Node* target) override;
  // One step, whatever the progress.
  void update(float t) override;

 protected:
  ParabolaMoveAct() = default;

 private:
  float x = 0;
  float y = 0;
  float ax = 0;
  float ay = 0;
  float vx = 0;
  float vy = 0;
};

/*
 * Moves a node by adding acceleration to velocity and velocity to position on each update. The
 * position starts from the target, while velocity carries over from step to step.
 */
#include "ParabolaMoveAct.h"

#include <new>

#include "core/Log.h"
#include "core/Node.h"

ParabolaMoveAct* ParabolaMoveAct::create(const ge::Vec2& start, float ax, float ay, float vx, float vy) {
  auto* action = new (std::nothrow) ParabolaMoveAct();
  if (action == nullptr) return nullptr;
  if (!action->initWithDuration(start, ax, ay, vx, vy)) {
    delete action;
    return nullptr;
  }
  action->autorelease();
  return action;
}

ParabolaMoveAct::~ParabolaMoveAct() { ge::log("~ParabolaMoveAct"); }

bool ParabolaMoveAct::initWithDuration(const ge::Vec2& start, float ax, float ay, float vx, float vy) {
  if (!ge::ActionInterval::initWithDuration(kDuration)) return false;
  x = start.x;
  y = start.y;
  this->ax = ax;
  this->ay = ay;
  this->vx = vx;
  this->vy = vy;
  return true;
}

// Copies the current values, so a clone taken in flight continues with the velocity reached so
// far.
ParabolaMoveAct* ParabolaMoveAct::clone() const { return create(ge::Vec2(x, y), ax, ay, vx, vy); }

void ParabolaMoveAct::startWithTarget(ge::Node* target) {
  ge::ActionInterval::startWithTarget(target);
  x = target->getPositionX();
  y = target->getPositionY();
}

void ParabolaMoveAct::update(float) {
  // Velocity changes before position: with vy = 10 and ay = -1 the first two steps rise 9 and 8,
  // 17 in all.
  vx += ax;
  vy += ay;
  x += vx;
  y += vy;
  if (_target != nullptr) _target->setPosition(x, y);
}

/*
 * Turns a touch on the cylinder picture into a spin. Reading the layout fills spRounder and then
 * registers the touch listener, while two setters supply the animation manager and the bullet
 * controller. A touch that begins on the picture starts the animation, asks the controller to
 * refresh its bullet states and counts the event. If either helper is unset, its step is skipped
 * and the touch is still claimed.
 */
#include "RevolverGunRounder.h"

#include "QXAndroidUtils.h"
#include "RevolverGunBulletController.h"
#include "core/EventDispatcher.h"
#include "core/EventListener.h"
#include "core/Log.h"
#include "layout/MemberBinding.h"

namespace {

constexpr int kSpinSequenceId = 0;

}  // namespace

RevolverGunRounder* RevolverGunRounder::create() { return ge::createRef<RevolverGunRounder>(); }

RevolverGunRounder::~RevolverGunRounder() { ge::log("~RevolverGunRounder"); }

// Held as a plain pointer without ownership, so the controller has to outlive this layer or be
// replaced by null here.
void RevolverGunRounder::setRevolverGunBulletController(RevolverGunBulletController* controller) {
  bulletController = controller;
}

void RevolverGunRounder::setAnimationManager(ge::AnimationManager* manager) { animationManager.reset(manager); }

void RevolverGunRounder::playRoundAnimation() {
  // A tween duration of 0 starts the timeline at once, with no blend from the current pose.
  if (animationManager) animationManager->runAnimationsForSequenceIdTweenDuration(kSpinSequenceId, 0);
}

// --- layout binding ------------------------------------------------------------------

bool RevolverGunRounder::onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) {
  ge::MemberBinder bind(this, target, memberName, node);
  bind("sp_rounder", spRounder);
  GE_ASSERT(!bind.wrongClass(), "RevolverGunRounder: layout member of the wrong class");
  return bind.claimed();
}

ge::ControlHandler RevolverGunRounder::onResolveControlSelector(ge::Ref*, const char*) { return nullptr; }

ge::MenuItemHandler RevolverGunRounder::onResolveMenuItemSelector(ge::Ref*, const char*) { return nullptr; }

void RevolverGunRounder::onNodeLoaded(ge::Node*, ge::NodeLoader*) { addTouchListener(); }

// --- touches ----------------------------------------------------------------------------

void RevolverGunRounder::addTouchListener() {
  auto* listener = ge::EventListenerTouchOneByOne::create();
  // A claimed touch spins the cylinder; it must not reach the gun screen as a shot.
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [this](ge::Touch* t, ge::Event* e) { return onTouchBegan(t, e); };
  listener->onTouchMoved = [this](ge::Touch* t, ge::Event* e) { onTouchMoved(t, e); };
  listener->onTouchEnded = [this](ge::Touch* t, ge::Event* e) { onTouchEnded(t, e); };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

bool RevolverGunRounder::onTouchBegan(ge::Touch* touch, ge::Event*) {
  // In the sprite's own space its corner is the origin, which is why the test rectangle starts at
  // 0, 0.
  const ge::Vec2 point = spRounder->convertToNodeSpace(touch->getLocation());
  const ge::Size size = spRounder->getBoundingBox().size;
  // Returning false leaves the touch unclaimed, so it can go on to other listeners.
  if (!ge::Rect(0, 0, size.width, size.height).containsPoint(point)) return false;
  playRoundAnimation();
  if (bulletController != nullptr) bulletController->refreshBulletStates();
  QXAndroidUtils::umengCount("changeRevolverChance");
  return true;
}

// The whole action happens when the touch begins, so dragging and lifting have nothing left to do.
void RevolverGunRounder::onTouchMoved(ge::Touch*, ge::Event*) {}

void RevolverGunRounder::onTouchEnded(ge::Touch*, ge::Event*) {}

// --- loader ---------------------------------------------------------------------------------

RevolverGunRounderLoader* RevolverGunRounderLoader::loader() { return ge::createRef<RevolverGunRounderLoader>(); }

ge::Node* RevolverGunRounderLoader::createNode(ge::Node*, ge::PropertyReader&) { return RevolverGunRounder::create(); }

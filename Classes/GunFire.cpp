/*
 * Shows a flash picture for each shot and restarts the timeline that goes with it. Loading binds
 * the sprite and then hides it, so nothing is seen until fire is called.
 */
#include "GunFire.h"

#include "core/Log.h"
#include "layout/MemberBinding.h"

GunFire* GunFire::create() { return ge::createRef<GunFire>(); }

GunFire::~GunFire() { ge::log("~GunFire"); }

void GunFire::setAnimationManager(ge::AnimationManager* manager) { animationManager.reset(manager); }

void GunFire::fire() {
  // Shown before the timeline starts, so whatever the timeline sets on the sprite comes later and
  // wins. A layout without "sp_fire" still plays its timeline.
  if (spFire) spFire->setVisible(true);
  // The flash's own timeline hides the sprite again at its end.
  if (animationManager) animationManager->runAnimationsForSequenceIdTweenDuration(0, 0);
}

bool GunFire::onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) {
  ge::MemberBinder bind(this, target, memberName, node);
  bind("sp_fire", spFire);
  GE_ASSERT(!bind.wrongClass(), "GunFire: layout member of the wrong class");
  return bind.claimed();
}

ge::ControlHandler GunFire::onResolveControlSelector(ge::Ref*, const char*) { return nullptr; }

ge::MenuItemHandler GunFire::onResolveMenuItemSelector(ge::Ref*, const char*) { return nullptr; }

void GunFire::onNodeLoaded(ge::Node*, ge::NodeLoader*) {
  if (spFire) spFire->setVisible(false);
}

GunFireLoader* GunFireLoader::loader() { return ge::createRef<GunFireLoader>(); }

ge::Node* GunFireLoader::createNode(ge::Node*, ge::PropertyReader&) { return GunFire::create(); }

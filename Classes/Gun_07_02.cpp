/*
 * Lets the player set off the bomb by dragging its ring to the right. While the layout is read,
 * onAssignMember binds the start zone and onNodeLoaded notes the ring's home and registers for
 * touches. A touch on the ring sets pulling, moves shift the ring, and playBombAnimation runs once
 * its box has left the zone's box. onBombFinished puts the ring back for another pull.
 */
#include "Gun_07_02.h"

#include <algorithm>

#include "GameLoaders.h"
#include "GunPlaySetting.h"
#include "core/EventDispatcher.h"
#include "core/EventListener.h"
#include "core/Log.h"
#include "layout/LayoutReader.h"
#include "layout/MemberBinding.h"

namespace {

constexpr const char* kLayoutFile = "ccb/Gun/08/gun_08_02.ccbi";

}  // namespace

Gun_07_02* Gun_07_02::create() { return ge::createRef<Gun_07_02>(); }

Gun_07_02::~Gun_07_02() { ge::log("~Gun_07_02"); }

Gun_07_02* Gun_07_02::createNode() {
  ge::LayoutReader reader(GameLoaders::library());
  auto* root = dynamic_cast<Gun_07_02*>(reader.readNodeGraphFromFile(kLayoutFile));
  if (root == nullptr) {
    ge::log("Gun_07_02: no bomb in %s", kLayoutFile);
    return nullptr;
  }
  root->setAnimationManager(reader.getAnimationManager());
  root->playSetting->setAnimationManager(reader.getAnimationManagerForNode(root->playSetting.get()));
  // Only the settings menu is offered here: the reload layer stays hidden, so
  // the panel needs neither a magazine nor a gun.
  root->playSetting->setReloadLayerVisible(false);
  return root;
}

bool Gun_07_02::onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) {
  // The base class has first claim on a name; only what it leaves is tried against this class's
  // own member.
  if (GunBomb::onAssignMember(target, memberName, node)) return true;
  ge::MemberBinder bind(this, target, memberName, node);
  bind("lc_bomb_start", startZone);
  GE_ASSERT(!bind.wrongClass(), "Gun_07_02: layout member of the wrong class");
  return bind.claimed();
}

void Gun_07_02::onNodeLoaded(ge::Node* node, ge::NodeLoader* loader) {
  GunBomb::onNodeLoaded(node, loader);
  // The zone is needed only for its bounding box, so it does not have to be drawn.
  startZone->setVisible(false);
  addTouchesListener();
  // The position from the layout serves twice: as the left limit of the drag and as the place the
  // ring returns to.
  ringHome = ring->getPosition();
}

void Gun_07_02::addTouchesListener() {
  auto* listener = ge::EventListenerTouchAllAtOnce::create();
  listener->onTouchesBegan = [this](const std::vector<ge::Touch*>& t, ge::Event* e) { onTouchesBegan(t, e); };
  listener->onTouchesMoved = [this](const std::vector<ge::Touch*>& t, ge::Event* e) { onTouchesMoved(t, e); };
  listener->onTouchesEnded = [this](const std::vector<ge::Touch*>& t, ge::Event* e) { onTouchesEnded(t, e); };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

bool Gun_07_02::ringOutOfStartZone() const {
  // The two boxes are compared directly, so ring and zone must lie in the same coordinate space.
  // With a zone from x 0 to 100, a ring whose left edge is at 90 is still inside, and at 101 it is
  // out.
  return !ring->getBoundingBox().intersectsRect(startZone->getBoundingBox());
}

// --- touches -------------------------------------------------------------------------

void Gun_07_02::onTouchesBegan(const std::vector<ge::Touch*>& touches, ge::Event*) {
  if (touches.empty()) return;
  // Cleared ahead of the exploding check, so even a touch during the explosion ends the previous
  // pull.
  pulling = false;
  if (exploding) return;
  const ge::Vec2 location = ring->getParent()->convertToNodeSpace(touches.front()->getLocation());
  if (ring->getBoundingBox().containsPoint(location)) pulling = true;
}

void Gun_07_02::onTouchesMoved(const std::vector<ge::Touch*>& touches, ge::Event*) {
  if (touches.empty() || !pulling || exploding) return;
  // Right only, never left of home; the vertical is ignored.
  const float x = std::max(ring->getPositionX() + touches.front()->getDelta().x, ringHome.x);
  // With home at 100 and the ring at 105, a delta of -20 would give 85, and the limit makes it
  // 100.
  ring->setPositionX(x);
  if (ringOutOfStartZone()) playBombAnimation();
}

void Gun_07_02::onTouchesEnded(const std::vector<ge::Touch*>&, ge::Event*) {
  if (!pulling || exploding) return;
  if (ringOutOfStartZone()) playBombAnimation();
}

void Gun_07_02::onBombFinished(ge::Node* node) {
  GunBomb::onBombFinished(node);
  ring->setPosition(ringHome);
}

Gun_07_02Loader* Gun_07_02Loader::loader() { return ge::createRef<Gun_07_02Loader>(); }

ge::Node* Gun_07_02Loader::createNode(ge::Node*, ge::PropertyReader&) { return Gun_07_02::create(); }

/*
 * Runs the screen of a single gun, the bomb: it builds the scene, ties the layout's nodes and
 * callback to the object and plays the explosion. createScene gets the layer from Gun_07_02, and
 * playBombAnimation later starts the timeline and hides the ring. The timeline's end comes back by
 * selector name to onBombFinished, which shows the ring again. The flag exploding is true between
 * those two calls.
 */
#include "GunBomb.h"

#include "DataGunInfo.h"
#include "DataGunType.h"
#include "GunPlaySetting.h"
#include "Gun_07_02.h"
#include "QXAndroidUtils.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventListener.h"
#include "core/Log.h"
#include "layout/MemberBinding.h"
#include "resources/SpriteFrameCache.h"

namespace {

// The layout's pictures come from these sheets; the layout format names
// frames only, so the screen loads the sheets before its nodes are read.
constexpr const char* kSheets[] = {"img/more/more.plist", "img/fire/fire.plist"};
constexpr const char* kBombType = "08";
constexpr const char* kBombIndex = "02";
constexpr const char* kBombSequence = "delay";
constexpr const char* kExplodedAdPosition = "5";
constexpr const char* kLeaveAdPosition = "4";

// Both parts must match, so type "08" with index "01" is refused. The null test comes first
// because the other two read through the pointer.
bool isBomb(const DataGunInfo* gun) {
  return gun != nullptr && gun->getGunType()->getType() == kBombType && gun->getIndex() == kBombIndex;
}

}  // namespace

GunBomb* GunBomb::create() { return ge::createRef<GunBomb>(); }

GunBomb::GunBomb() {
  for (const char* sheet : kSheets) ge::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
}

GunBomb::~GunBomb() { ge::log("~GunBomb"); }

// The caller gets a scene in every case: a wrong gun or a failed createNode leaves it without a
// layer instead of returning null.
ge::Scene* GunBomb::createScene(DataGunInfo* gun) {
  ge::Scene* scene = ge::Scene::create();
  if (!isBomb(gun)) return scene;
  GunBomb* layer = Gun_07_02::createNode();
  if (layer == nullptr) return scene;
  // Set only after createNode has returned, so code that runs while the layout loads, such as
  // onNodeLoaded, still finds gunInfo null.
  layer->gunInfo = gun;
  scene->addChild(layer);
  return scene;
}

// --- layout binding --------------------------------------------------------------

bool GunBomb::onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) {
  ge::MemberBinder bind(this, target, memberName, node);
  bind("sp_link", ring)("playSetting", playSetting);
  GE_ASSERT(!bind.wrongClass(), "GunBomb: layout member of the wrong class");
  return bind.claimed();
}

ge::ControlHandler GunBomb::onResolveControlSelector(ge::Ref*, const char*) { return nullptr; }

ge::MenuItemHandler GunBomb::onResolveMenuItemSelector(ge::Ref*, const char*) { return nullptr; }

// The member pointer calls through the virtual, so the layout root's override runs.
ge::CallFuncHandler GunBomb::onResolveCallFuncSelector(ge::Ref* target, const char* selectorName) {
  return ge::findCallFuncSelector(this, target, selectorName, {{"onBombFinished", &GunBomb::onBombFinished}});
}

void GunBomb::onNodeLoaded(ge::Node*, ge::NodeLoader*) { addBackKeyListener(); }

void GunBomb::setAnimationManager(ge::AnimationManager* manager) { animationManager.reset(manager); }

void GunBomb::addBackKeyListener() {
  auto* listener = ge::EventListenerKeyboard::create();
  listener->onKeyPressed = [this](ge::EventKeyboard::KeyCode code, ge::Event* e) { onKeyPressed(code, e); };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void GunBomb::onKeyPressed(ge::EventKeyboard::KeyCode code, ge::Event*) {
  if (code != ge::EventKeyboard::KeyCode::KEY_BACK) return;
  ge::Director::getInstance()->popScene();
  QXAndroidUtils::showIntersitialAtPos(kLeaveAdPosition);
}

// --- the explosion -----------------------------------------------------------------

void GunBomb::playBombAnimation() {
  // The manager and the ring are used without a check, so setAnimationManager and the binding of
  // "sp_link" must both have happened before this call.
  animationManager->runAnimationsForSequenceNamed(kBombSequence);
  exploding = true;
  ring->setVisible(false);
  QXAndroidUtils::showIntersitialAtPos(kExplodedAdPosition);
  QXAndroidUtils::umengCount("bomb");
}

void GunBomb::onBombFinished(ge::Node*) {
  exploding = false;
  ring->setVisible(true);
}

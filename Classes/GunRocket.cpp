/*
 * Turns touches into the launcher's load-and-fire cycle, kept in three flags. A touch on the
 * rocket sets dragging; once the hidden grip meets the hidden load zone a short slide begins, and
 * its end sets loaded. The next touch calls fire, which sets firing and starts the timeline whose
 * callback, onFireFinished, restores the flags and positions. createScene builds the screen
 * through Gun_07_01, the class of the layout's root, and onNodeLoaded records the resting
 * positions the cycle returns to.
 */
#include "GunRocket.h"

#include "DataGunInfo.h"
#include "DataGunType.h"
#include "GunBullet.h"
#include "GunFire.h"
#include "GunPlaySetting.h"
#include "Gun_07_01.h"
#include "QXAndroidUtils.h"
#include "core/Action.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventListener.h"
#include "core/Log.h"
#include "layout/MemberBinding.h"
#include "resources/SpriteFrameCache.h"

namespace {

// The layout's pictures come from these sheets; the layout format names
// frames only, so the screen loads the sheets before its nodes are read.
constexpr const char* kSheets[] = {"img/more/more.plist", "img/bullet_anim/bullet_anim.plist", "img/fire/fire.plist"};
constexpr const char* kRocketType = "08";
constexpr const char* kRocketIndex = "01";
constexpr const char* kLoadedAdPosition = "6";
constexpr const char* kFiredAdPosition = "5";
constexpr const char* kLeaveAdPosition = "4";
constexpr float kLoadSlideSeconds = 0.2f;
constexpr float kDesignWidth = 1280;

// Answers false for a null gun, so createScene can ask before it uses the pointer.
bool isRocketLauncher(const DataGunInfo* gun) {
  return gun != nullptr && gun->getGunType()->getType() == kRocketType && gun->getIndex() == kRocketIndex;
}

}  // namespace

GunRocket* GunRocket::create() { return ge::createRef<GunRocket>(); }

// Runs as the base constructor of the layout's root, so the sheets are loaded before the root's
// children are read.
GunRocket::GunRocket() {
  for (const char* sheet : kSheets) ge::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
}

GunRocket::~GunRocket() { ge::log("~GunRocket"); }

ge::Scene* GunRocket::createScene(DataGunInfo* gun) {
  ge::Scene* scene = ge::Scene::create();
  if (!isRocketLauncher(gun)) return scene;
  GunRocket* layer = Gun_07_01::createNode();
  // A layout that cannot be read gives the same empty scene as a wrong gun, so the caller needs no
  // special case.
  if (layer == nullptr) return scene;
  // The gun is set after the layout has been read, so onNodeLoaded must not rely on it.
  layer->gunInfo = gun;
  scene->addChild(layer);
  return scene;
}

// --- layout binding --------------------------------------------------------------

bool GunRocket::onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) {
  ge::MemberBinder bind(this, target, memberName, node);
  bind("ly_gun", gunLayer)("playSetting", playSetting)("fire_head", fireHead)("fire_tail", fireTail)(
      "node_bullet_anim", bulletAnimNode)("sp_bullet", rocket)("lc_touch_point_base", loadZone)(
      "lc_touch_point_bullet", grip);
  GE_ASSERT(!bind.wrongClass(), "GunRocket: layout member of the wrong class");
  return bind.claimed();
}

// No control handlers are offered here; the settings panel resolves its buttons in GunPlaySetting.
ge::ControlHandler GunRocket::onResolveControlSelector(ge::Ref*, const char*) { return nullptr; }

ge::MenuItemHandler GunRocket::onResolveMenuItemSelector(ge::Ref*, const char*) { return nullptr; }

// The member pointer calls through the virtual, so the layout root's override runs.
ge::CallFuncHandler GunRocket::onResolveCallFuncSelector(ge::Ref* target, const char* selectorName) {
  return ge::findCallFuncSelector(this, target, selectorName, {{"onFireFinished", &GunRocket::onFireFinished}});
}

void GunRocket::onNodeLoaded(ge::Node*, ge::NodeLoader*) {
  addTouchesListener();
  addBackKeyListener();
  // The layout's positions are taken as home before a drag can change them.
  rocketHome = rocket->getPosition();
  gripHome = grip->getPosition();
  // Though hidden, both rectangles still serve: onTouchesMoved compares their bounding boxes.
  loadZone->setVisible(false);
  grip->setVisible(false);
  // The scale follows the width alone and applies to both axes: a window 1920 wide gives 1920 /
  // 1280 = 1.5.
  gunLayer->setScale(ge::Director::getInstance()->getWinSize().width / kDesignWidth);
}

void GunRocket::setAnimationManager(ge::AnimationManager* manager) { animationManager.reset(manager); }

void GunRocket::addTouchesListener() {
  auto* listener = ge::EventListenerTouchAllAtOnce::create();
  // The lambdas hold a bare pointer to this layer, so the listener must not outlive it. They call
  // virtual handlers, so a subclass's override is the one that runs.
  listener->onTouchesBegan = [this](const std::vector<ge::Touch*>& t, ge::Event* e) { onTouchesBegan(t, e); };
  listener->onTouchesMoved = [this](const std::vector<ge::Touch*>& t, ge::Event* e) { onTouchesMoved(t, e); };
  listener->onTouchesEnded = [this](const std::vector<ge::Touch*>& t, ge::Event* e) { onTouchesEnded(t, e); };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void GunRocket::addBackKeyListener() {
  auto* listener = ge::EventListenerKeyboard::create();
  listener->onKeyPressed = [this](ge::EventKeyboard::KeyCode code, ge::Event* e) { onKeyPressed(code, e); };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

// --- touches and keys ------------------------------------------------------------

void GunRocket::onTouchesBegan(const std::vector<ge::Touch*>& touches, ge::Event*) {
  if (touches.empty() || firing) return;
  dragging = false;
  const ge::Vec2 location = touches.front()->getLocation();
  // Once loaded, a touch can only fire; the return keeps the rocket from being dragged off the
  // launcher again.
  if (loaded) {
    if (getBoundingBox().containsPoint(getParent()->convertToNodeSpace(location))) fire();
    return;
  }
  // A bounding box is in the parent's coordinates, so the touch is converted to the parent's space
  // before the test.
  if (rocket->getBoundingBox().containsPoint(rocket->getParent()->convertToNodeSpace(location))) dragging = true;
}

void GunRocket::onTouchesMoved(const std::vector<ge::Touch*>& touches, ge::Event*) {
  if (touches.empty() || !dragging || firing) return;
  const ge::Vec2 delta = touches.front()->getDelta();
  rocket->setPosition(rocket->getPosition() + delta);
  grip->setPosition(grip->getPosition() + delta);
  // The boxes are compared without conversion, so grip and load zone need a common parent.
  if (grip->getBoundingBox().intersectsRect(loadZone->getBoundingBox())) {
    playLoadBulletAnimation();
    // Ends the drag while the finger is still down, so that lifting it does not send the rocket
    // home in the middle of the slide.
    dragging = false;
  }
}

void GunRocket::onTouchesEnded(const std::vector<ge::Touch*>&, ge::Event*) {
  if (!dragging) return;
  rocket->setPosition(rocketHome);
  grip->setPosition(gripHome);
}

void GunRocket::onKeyPressed(ge::EventKeyboard::KeyCode code, ge::Event*) {
  if (code != ge::EventKeyboard::KeyCode::KEY_BACK) return;
  ge::Director::getInstance()->popScene();
  QXAndroidUtils::showIntersitialAtPos(kLeaveAdPosition);
}

// --- loading and firing ------------------------------------------------------------

void GunRocket::playLoadBulletAnimation() {
  // loaded is set by the second step, so a touch cannot fire before the 0.2 s slide is over.
  rocket->runAction(ge::Sequence::create({ge::MoveTo::create(kLoadSlideSeconds, bulletAnimNode->getPosition()),
                                          ge::CallFunc::create([this] { onLoadBulletAnimationFinished(); })}));
}

void GunRocket::onLoadBulletAnimationFinished() {
  loaded = true;
  QXAndroidUtils::showIntersitialAtPos(kLoadedAdPosition);
}

// Touches are ignored from here until onFireFinished clears firing, so the layout's timeline has
// to call that method by name. The resting rocket is hidden because the flying one takes its
// place.
void GunRocket::fire() {
  animationManager->runAnimationsForSequenceIdTweenDuration(0, 0);
  fireHead->fire();
  fireTail->fire();
  playBulletAnimation();
  firing = true;
  rocket->setVisible(false);
  QXAndroidUtils::showIntersitialAtPos(kFiredAdPosition);
  QXAndroidUtils::umengCount("rocketFire");
}

void GunRocket::playBulletAnimation() {
  GunBullet* flying = GunBullet::createNode(gunInfo);
  // Without its flight layout the launch goes on unseen.
  if (flying == nullptr) return;
  flying->setPosition(bulletAnimNode->getPosition());
  // It joins the anchor node's own parent, so the copied position stays valid. Order -1 draws it
  // behind siblings of order 0 and above.
  bulletAnimNode->getParent()->addChild(flying, -1);
  flying->fire();
}

void GunRocket::onFireFinished(ge::Node*) {
  firing = false;
  loaded = false;
  // fire hid the rocket and the slide left it on the launcher, so both visibility and position
  // have to be restored.
  rocket->setVisible(true);
  rocket->setPosition(rocketHome);
  grip->setPosition(gripHome);
}

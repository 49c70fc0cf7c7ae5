/*
 * Turns a category's unlock score into a covering bar, a label and a button state. Loading the
 * layout binds the members, after which onNodeLoaded replaces the placeholder sprite with a
 * progress timer. setGunInfoAndLoadBullet must come before setLoadingBar, which stores the new
 * score and moves the bar from the old share to the new one. Both of its paths end in
 * setLoadingBarFinished, where the bar's own percentage decides whether onGoToGun can be reached
 * through the button.
 */
#include "Loading.h"

#include <string>

#include "DataGunInfo.h"
#include "DataGunType.h"
#include "DataManager.h"
#include "Gun.h"
#include "QXAndroidUtils.h"
#include "core/Action.h"
#include "core/Director.h"
#include "core/Log.h"
#include "layout/MemberBinding.h"
#include "resources/AudioEngine.h"
#include "widgets/ProgressTo.h"

namespace {

constexpr const char* kMaskFrame = "level_zhezhao.png";
constexpr const char* kUnlockSound = "equip-unlock.ogg";
constexpr const char* kUnlockTimeline = "open unlock";
constexpr float kStartPercentage = 50;
constexpr float kBarTweenSeconds = 0.01f;

// The part of the bar still covered, 100 (nothing earned) down to 0 (complete).
// Without a threshold (players of versions that had no locks) any positive
// score completes the bar; none leaves it fully covered.
float coveredPercentage(float points, float threshold) {
  if (threshold <= 0) return points > 0 ? 0.0f : 100.0f;
  // With a threshold of 120, 30 points leave 100 - 25 = 75 covered. 150 points would give -25,
  // which the next line turns into 0.
  const float covered = 100 - points / threshold * 100;
  return covered <= 0 ? 0.0f : covered;
}

}  // namespace

Loading* Loading::create() { return ge::createRef<Loading>(); }

Loading::~Loading() { ge::log("~Loading"); }

void Loading::setAnimationManager(ge::AnimationManager* manager) { animationManager.reset(manager); }

void Loading::addLoadingBar() {
  progressBar = ge::ProgressTimer::create(ge::Sprite::createWithSpriteFrameName(kMaskFrame));
  // The placeholder supplies the position, so it is read before the sprite leaves the layout
  // below.
  progressBar->setPosition(spLoadingBar->getPosition());
  progressBar->setType(ge::ProgressTimer::Type::BAR);
  // The covered part keeps to the right edge, so earning uncovers the gun from the left.
  progressBar->setMidpoint(ge::Vec2(1.0f, 0.5f));
  // The rate changes the width alone; the cover keeps its full height.
  progressBar->setBarChangeRate(ge::Vec2(1.0f, 0.0f));
  progressBar->setPercentage(kStartPercentage);
  layerZhezhao->addChild(progressBar);
  spLoadingBar->removeFromParent();
}

void Loading::setGunInfoAndLoadBullet(DataGunInfo* gun, LoadBullet* magazine) {
  gunInfo = gun;
  loadBullet = magazine;
}

// Takes over the picture frame and not the sprite, so the caller's sprite can stay where it is.
void Loading::setSpGun(ge::Sprite* sprite) { spGun->setSpriteFrame(sprite->getSpriteFrame()); }

void Loading::setLoadingBar(int delta) {
  const std::string type = gunInfo->getGunType()->getType();
  // The old score must be read before addUnlockScoreForType stores the new one, or the bar would
  // have no starting point. With a threshold of 200, 50 points and a delta of 30, the bar runs
  // from 75 to 60.
  const int oldPoints = DataManager::getUnlockScoreForGunType(type);
  const int newPoints = oldPoints + delta;
  DataGunInfo* next = gunInfo->getGunType()->getNextUnlockedGunInfo();
  // When no gun is left to unlock the threshold is 0, and coveredPercentage goes by whether there
  // is any score.
  const float threshold = next != nullptr ? static_cast<float>(next->getUnlockBulletNum()) : 0.0f;
  DataManager::addUnlockScoreForType(type, delta);

  const float oldPct = coveredPercentage(static_cast<float>(oldPoints), threshold);
  const float newPct = coveredPercentage(static_cast<float>(newPoints), threshold);
  progressBar->setPercentage(oldPct);
  // Equal shares come from a delta of 0 or from a score already past the threshold. There is
  // nothing to animate then, but the label, effect and button still have to be set.
  if (newPct == oldPct) {
    setLoadingBarFinished(progressBar);
    return;
  }
  progressBar->runAction(ge::Sequence::create(
      {ge::ProgressTo::create(kBarTweenSeconds, newPct),
       ge::CallFuncN::create([this](ge::Node* sender) { setLoadingBarFinished(sender); })}));
}

void Loading::setLoadingBarFinished(ge::Node*) {
  // Reads the bar and not the score, so it must run after the tween has reached its end value. A
  // cover of 60 shows as "40.00%" and keeps the button disabled.
  if (progressBar->getPercentage() <= 0) {
    if (DataManager::isSoundOn()) ge::AudioEngine::getInstance()->playEffect(kUnlockSound, false, 1.0f, 0.0f, 1.0f);
    spEffect->setVisible(true);
    lbJindu->setString("100%");
    progressBar->setPercentage(0);
    btGoToGun->setEnabled(true);
    // The manager is optional: without one the unlock shows its sound, effect and label but no
    // timeline.
    if (animationManager) animationManager->runAnimationsForSequenceNamed(kUnlockTimeline);
    return;
  }
  spEffect->setVisible(false);
  lbJindu->setString(ge::format("%.2f%%", 100 - progressBar->getPercentage()));
  btGoToGun->setEnabled(false);
}

void Loading::onGoToGun(ge::Ref*, ge::Control::EventType) {
  DataGunInfo* next = gunInfo->getGunType()->getNextUnlockedGunInfo();
  if (next == nullptr) return;  // nothing left to open (the button was pressed again)
  // Unlocking comes before the scene is built, so the gun stays unlocked even if its scene cannot
  // be made.
  DataManager::unlockGun(next);
  // A gun whose layout cannot be read has no screen to go to; this one stays.
  if (ge::Scene* scene = Gun::createScene(next)) ge::Director::getInstance()->replaceScene(scene);
  // The event carries the tag of the gun this display was set up with, not of the one just
  // unlocked.
  QXAndroidUtils::umengCount("nextGunInGun", DataGunInfo::kGunTagKey, gunInfo->getGunTag().c_str());
}

bool Loading::onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) {
  ge::MemberBinder bind(this, target, memberName, node);
  // Each pair ties a layout name to the field that receives the node. A renamed layout member must
  // be renamed here as well.
  bind("sp_gun", spGun)("sp_effect", spEffect)("sp_loading_bar", spLoadingBar)("lb_jindu", lbJindu)(
      "layer_zhezhao", layerZhezhao)("bt_go_to_gun", btGoToGun);
  GE_ASSERT(!bind.wrongClass(), "Loading: layout member of the wrong class");
  return bind.claimed();
}

ge::ControlHandler Loading::onResolveControlSelector(ge::Ref* target, const char* selectorName) {
  return ge::findControlSelector(this, target, selectorName, {{"onGoToGun", &Loading::onGoToGun}});
}

ge::MenuItemHandler Loading::onResolveMenuItemSelector(ge::Ref*, const char*) { return nullptr; }

// The bar needs sp_loading_bar and layer_zhezhao, so it is built once the layout has been read.
void Loading::onNodeLoaded(ge::Node*, ge::NodeLoader*) { addLoadingBar(); }

LoadingLoader* LoadingLoader::loader() { return ge::createRef<LoadingLoader>(); }

ge::Node* LoadingLoader::createNode(ge::Node*, ge::PropertyReader&) { return Loading::create(); }

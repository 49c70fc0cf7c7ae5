/*
 * Runs the shooting screen: a touch fires the gun, and a shot plays the animations, uses up a
 * bullet, ejects a shell and moves the unlock bar. In bottle mode a timer also throws targets, and
 * each shot is scored by how close they are to the muzzle's height. createScene sets things up in
 * a fixed order: layout, gun, stored data, magazine and bar, then the mode, each step using what
 * the earlier ones left. Timers run under keys, so automatic fire, the end of a shot and the next
 * throw can be cancelled or re-armed separately.
 */
#include "Gun.h"

#include <cmath>
#include <string>
#include <utility>

#include "DataGunInfo.h"
#include "DataGunType.h"
#include "DataManager.h"
#include "GameLoaders.h"
#include "GunBullet.h"
#include "GunFire.h"
#include "GunPlaySetting.h"
#include "LoadBullet.h"
#include "Loading.h"
#include "ParabolaMoveAct.h"
#include "QXAndroidUtils.h"
#include "QXRandom.h"
#include "core/Action.h"
#include "core/Clock.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventListener.h"
#include "core/Log.h"
#include "layout/MemberBinding.h"
#include "resources/AudioEngine.h"
#include "resources/SpriteFrameCache.h"
#include "resources/UserDefault.h"
#include "widgets/Label.h"
#include "widgets/Sprite.h"

namespace {

constexpr const char* kFireSheet = "img/fire/fire.plist";
constexpr const char* kDryFireSound = "bullet_empty.mp3";
constexpr const char* kEmptiedAdPosition = "12";
constexpr const char* kLeaveAdPosition = "4";
// The rocket and the bomb keep no fired-bullet count.
constexpr const char* kSpecialWeaponsType = "08";
// About 0.067 seconds. fireOneTime applies it only while the previous shot is still running.
constexpr double kMinShotInterval = 1.0 / 15;
constexpr float kReloadLayerDelay = 1.5f;
constexpr int kVibrationLength = 100;
constexpr float kDesignWidth = 1280;
constexpr double kBottleModeScale = 0.6;
constexpr float kBarTopMargin = 10;
constexpr int kShootModeAutomatic = 1;
constexpr int kShootModeMustFinish = 2;
constexpr int kGameModeNormal = 1;
constexpr int kGameModeBottle = 2;

// The bottle mode.
constexpr float kBottleThrowInterval = 3.0f;
constexpr float kBottleRetryDelay = 0.5f;
constexpr int kBottleKinds = 11;
constexpr int kBombId = 0;
constexpr int kBehindGun = -1;
constexpr float kBottleScale = 1.5f;
constexpr float kThrowOrigin = 100;  // replaced by the bottle's own position as the path starts
// Gravity grows with the gun's throw speed: a speed of 2 gives -1.96.
constexpr double kGravityPerSpeed = -0.98;
constexpr float kLaunchHeight = 700;
constexpr float kSidewaysPerSpeed = 5;
constexpr float kSpinTime = 5;
// With draws from 0 to 1 the spin lies between 1440 and 3240 degrees, or 4 to 9 full turns.
constexpr float kSpinMin = 1440;
constexpr float kSpinRange = 1800;
constexpr int kBottlesChecked = 5;
constexpr const char* kHitBottleName = "hitted";
constexpr const char* kThrowSound = "throw_bottle.ogg";
constexpr const char* kFuseSound = "Bomb-Fuse.ogg";
constexpr const char* kExplodeSound = "Bomb-explode.ogg";
constexpr const char* kHitSound = "hitted_1.mp3";
constexpr const char* kPointsFont = "PortagoITC TT.ttf";
constexpr float kPointsFontSize = 48;
const ge::Color4B kPointsColour(71, 173, 255, 255);
constexpr float kPointsFlightTime = 0.5f;
constexpr float kPointsGrownScale = 1.5f;
constexpr float kPointsShrunkScale = 0.2f;
constexpr float kFlashFadeTime = 0.3f;
constexpr float kFlashHoldTime = 0.2f;
constexpr int kBombPenalty = -50;
constexpr int kMaxShards = 20;
constexpr float kShardGravity = -0.98f;
constexpr float kShardSpinTime = 1.5f;

// Hit levels by the vertical distance to the muzzle: a band holds the
// distances below its bound that no closer band holds.
struct HitBand {
  float below;
  int level;
};
// The bounds must rise, because hitLevel takes the first one that fits. A distance of 12 fails 5
// and 10, fits 20 and scores 8; with 80 listed first, each hit would score 5.
constexpr HitBand kHitBands[] = {{5, 10}, {10, 9}, {20, 8}, {30, 7}, {40, 6}, {80, 5}};

// 0: no hit.
int hitLevel(float distance) {
  for (const HitBand& band : kHitBands) {
    // The bound itself is excluded: exactly 10 falls into the next band and scores 8, and exactly
    // 80 is a miss.
    if (distance < band.below) return band.level;
  }
  return 0;
}

// Does not look at the sound switch; the callers do that first. The returned id matters for the
// fuse, which has to be stopped later.
unsigned playSound(const char* file) {
  return ge::AudioEngine::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

std::string typeOf(const DataGunInfo* gun) { return gun->getGunType()->getType(); }

// Type "03" and index "02" give "ccb/Gun/03/gun_03_02.ccbi". The gun must have its category set,
// since typeOf follows that pointer unchecked.
std::string layoutFile(const DataGunInfo* gun) {
  const std::string type = typeOf(gun);
  return "ccb/Gun/" + type + "/gun_" + type + "_" + gun->getIndex() + ".ccbi";
}

std::string gunPicture(const DataGunInfo* gun) {
  const std::string type = typeOf(gun);
  return "img/gun/" + type + "/gun_" + type + "_" + gun->getIndex() + ".png";
}

}  // namespace

Gun* Gun::create() { return ge::createRef<Gun>(); }

// Runs when the loader creates the root, so the frames are in the cache before the layout's
// members are bound.
Gun::Gun() { ge::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFireSheet); }

Gun::~Gun() { ge::log("~Gun"); }

// Reads the screen but leaves gunInfo unset; createScene fills that in. Null comes back for a null
// gun, or when the layout's root is not a Gun.
Gun* Gun::createNode(DataGunInfo* gun) {
  if (gun == nullptr) {
    ge::log("Gun: no gun to open");
    return nullptr;
  }
  ge::LayoutReader reader(GameLoaders::library());
  auto* root = dynamic_cast<Gun*>(reader.readNodeGraphFromFile(layoutFile(gun)));
  if (root == nullptr) {
    ge::log("Gun: no gun screen in %s", layoutFile(gun).c_str());
    return nullptr;
  }
  // Has to happen while the reader is alive, because the animation managers are fetched from it.
  root->takeAnimationManagers(reader);
  root->playSetting->setReloadLayerVisible(false);
  root->playSetting->setMyTouchEnable();
  root->countOpening(gun);
  return root;
}

// The panel, the flash and the bar are roots of included layouts, so the
// reader keeps a manager of their own for each.
void Gun::takeAnimationManagers(const ge::LayoutReader& reader) {
  setAnimationManager(reader.getAnimationManager());
  gunFire->setAnimationManager(reader.getAnimationManagerForNode(gunFire.get()));
  loadingBar->setAnimationManager(reader.getAnimationManagerForNode(loadingBar.get()));
  playSetting->setAnimationManager(reader.getAnimationManagerForNode(playSetting.get()));
}

// Takes the gun as an argument because the member gunInfo is not yet set when createNode calls
// this.
void Gun::countOpening(DataGunInfo* gun) {
  QXAndroidUtils::umengCount("gunSelected", DataGunInfo::kGunTagKey, gun->getGunTag().c_str());
}

// Reads gunInfo, so it must not be called before createScene has assigned it.
LoadBullet* Gun::createMagazine() { return LoadBullet::createLayer(gunInfo); }

ge::Scene* Gun::createScene(DataGunInfo* gun) {
  Gun* layer = createNode(gun);
  // Without its screen there is nothing to show; the caller stays where it is.
  if (layer == nullptr) return nullptr;
  ge::Scene* scene = ge::Scene::create();
  // Needed first: initData asks this gun for its category, and createMagazine builds the magazine
  // from it.
  layer->gunInfo = gun;
  layer->initData();
  layer->initUI();
  layer->loadBullet->requestLayout();
  // Comes last because it moves the bar, and because in bottle mode it throws at once, which asks
  // the magazine made by initUI whether it is empty.
  layer->changeToShootMode(layer->gameMode);
  scene->addChild(layer);
  return scene;
}

// --- layout binding --------------------------------------------------------------

bool Gun::onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) {
  ge::MemberBinder bind(this, target, memberName, node);
  // The strings must match the layout letter for letter, including "btn_mode_nomal".
  bind("fire", gunFire)("ly_gun", gunLayer)("playSetting", playSetting)("node_bullet_anim", bulletAnimNode)(
      "loadingbar", loadingBar)("lc_fire_touch", fireTouchLayer)("ly_mode_manager", modeManagerLayer)(
      "btn_mode_bottle", bottleModeButton)("btn_mode_nomal", normalModeButton);
  GE_ASSERT(!bind.wrongClass(), "Gun: layout member of the wrong class");
  return bind.claimed();
}

ge::ControlHandler Gun::onResolveControlSelector(ge::Ref* target, const char* selectorName) {
  return ge::findControlSelector(this, target, selectorName,
                                 {{"onChangeToBottleMode", &Gun::onChangeToBottleMode},
                                  {"onChangeToNormalMode", &Gun::onChangeToNormalMode}});
}

ge::MenuItemHandler Gun::onResolveMenuItemSelector(ge::Ref*, const char*) { return nullptr; }

ge::CallFuncHandler Gun::onResolveCallFuncSelector(ge::Ref*, const char*) { return nullptr; }

void Gun::onNodeLoaded(ge::Node*, ge::NodeLoader*) {
  addBackKeyListener();
  fireTouchLayer->setOpacity(0);
  normalModeButton->setZoomOnTouchDown(false);
  // Remembered before changeToShootMode can move the bar, so that normal mode can put it back
  // where the layout had it.
  loadingBarHome = loadingBar->getPosition();
}

void Gun::setAnimationManager(ge::AnimationManager* manager) { animationManager.reset(manager); }

// --- building ----------------------------------------------------------------------

void Gun::initData() {
  // Null when every gun of the category is open. The bar is then hidden and setLoadingBar drops
  // whatever it is given.
  nextLockedGun = gunInfo->getGunType()->getNextUnlockedGunInfo();
  gameMode = DataManager::getLastGameMode();
}

// The magazine has to come before the bar, which is handed a pointer to it.
void Gun::initUI() {
  addTouchesListener();
  addLoadBullet();
  addLoadingBar();
}

void Gun::addTouchesListener() {
  auto* listener = ge::EventListenerTouchAllAtOnce::create();
  listener->onTouchesBegan = [this](const std::vector<ge::Touch*>& t, ge::Event* e) { onTouchesBegan(t, e); };
  listener->onTouchesMoved = [this](const std::vector<ge::Touch*>& t, ge::Event* e) { onTouchesMoved(t, e); };
  listener->onTouchesEnded = [this](const std::vector<ge::Touch*>& t, ge::Event* e) { onTouchesEnded(t, e); };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void Gun::addBackKeyListener() {
  auto* listener = ge::EventListenerKeyboard::create();
  listener->onKeyPressed = [this](ge::EventKeyboard::KeyCode code, ge::Event* e) { onKeyPressed(code, e); };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void Gun::addLoadBullet() {
  loadBullet = createMagazine();
  // Magazine and settings panel each get a pointer to the other: the panel here, the magazine two
  // lines further down.
  loadBullet->setPlaySetting(playSetting.get());
  addChild(loadBullet);
  playSetting->setLoadBullet(loadBullet);
  playSetting->getGunInfo(gunInfo);
  loadBullet->setOrderOfArrival(1);
}

void Gun::addLoadingBar() {
  if (nextLockedGun != nullptr) {
    ge::Sprite* picture = ge::Sprite::create(gunPicture(nextLockedGun));
    loadingBar->setGunInfoAndLoadBullet(nextLockedGun, loadBullet);
    // Without a picture the bar still works towards the gun; just its image is not set.
    if (picture != nullptr) loadingBar->setSpGun(picture);
  } else {
    loadingBar->setVisible(false);
  }
  setLoadingBar(0);
}

void Gun::onEnter() {
  ge::Layer::onEnter();
  ge::log("gun on enter");
}

// --- touches and keys ------------------------------------------------------------

void Gun::onTouchesBegan(const std::vector<ge::Touch*>& touches, ge::Event*) {
  if (touches.empty()) return;
  const ge::Vec2 location = touches.front()->getLocation();
  // A touch while the panel is open is spent on closing it and fires nothing. This comes before
  // the mode test, so the panel can be closed in the middle of a shot too.
  if (playSetting->isSettingOpened()) {
    playSetting->closeSetting();
    return;
  }
  // In this mode touches are ignored until onShotFinished clears isFiring, and that includes
  // touches on the magazine.
  if (gunInfo->getShootMode() == kShootModeMustFinish && isFiring) return;

  ge::Node* container = loadBullet->getContainerNode();
  // A bounding box is expressed in the parent's space, so the touch is converted through the
  // container's parent and not through the container. A touch on the magazine ends here whether or
  // not it reloads, and so does not fire.
  if (container->getBoundingBox().containsPoint(container->getParent()->convertToNodeSpace(location))) {
    autoReloadBullets();
    return;
  }
  const ge::Size size = getBoundingBox().size;
  // The touch is converted into this layer's own space, so the rectangle starts at 0,0 and needs
  // the size alone.
  if (ge::Rect(0, 0, size.width, size.height).containsPoint(convertToNodeSpace(location))) onGunTouched();
}

// Dragging has no effect: a finger that slides off the gun keeps automatic fire going until it is
// lifted.
void Gun::onTouchesMoved(const std::vector<ge::Touch*>&, ge::Event*) {}

// Any finger lifted ends automatic fire; a cancelled touch does not.
void Gun::onTouchesEnded(const std::vector<ge::Touch*>&, ge::Event*) { stopAutoFire(); }

void Gun::onKeyPressed(ge::EventKeyboard::KeyCode code, ge::Event*) {
  if (code != ge::EventKeyboard::KeyCode::KEY_BACK) return;
  ge::Director::getInstance()->popScene();
  QXAndroidUtils::showIntersitialAtPos(kLeaveAdPosition);
  const std::string type = typeOf(gunInfo);
  if (type != kSpecialWeaponsType) {
    // The key is the category's type code, so the guns of one category share a single count:
    // leaving any gun of "03" overwrites the value under "03".
    ge::UserDefault::getInstance()->setIntegerForKey(type.c_str(), loadBullet->getFireBulletsNum());
  }
}

// --- shooting ------------------------------------------------------------------------

bool Gun::canFire() { return !loadBullet->isBulletEmpty(); }

void Gun::onGunTouched() {
  if (canFire()) {
    startFire();
  } else {
    fireAsNoBullet();
  }
}

// The first shot comes at once, without waiting for the timer. In the other shoot modes holding
// the finger down adds nothing.
void Gun::startFire() {
  fireOneTime(0);
  if (gunInfo->getShootMode() == kShootModeAutomatic) autoFire();
}

void Gun::autoFire() {
  // The interval is in seconds and comes from the gun. The key is what lets stopAutoFire cancel
  // this timer and leave the others running.
  schedule([this](float dt) { fireOneTime(dt); }, gunInfo->getShootDuration(), kAutoFireKey);
}

void Gun::stopAutoFire() { unschedule(kAutoFireKey); }

// Plays the click and nothing else: no animation, no progress on the bar, no change to the
// magazine.
void Gun::fireAsNoBullet() {
  if (DataManager::isSoundOn()) ge::AudioEngine::getInstance()->playEffect(kDryFireSound, false, 1.0f, 0.0f, 1.0f);
}

void Gun::fireOneTime(float) {
  const long now = ge::processorClock();
  const double sinceLastShot = static_cast<double>(ge::clockTicksBetween(lastShotClock, now)) / ge::kClocksPerSecond;
  // Both conditions must hold to drop a shot. With the last shot still running, 0.05 seconds is
  // too soon, while 0.1 fires and restarts the animation. Once the shot has ended the interval no
  // longer matters.
  if (isFiring && sinceLastShot < kMinShotInterval) return;
  // Updated for accepted shots only, so a burst of dropped taps does not push the next shot
  // further away.
  lastShotClock = now;

  // Comes before the animation so that the muzzle height is read before this shot's own sequence
  // starts.
  checkBottleHit();
  playFireAnimation();
  playBulletAnimation();
  setLoadingBar(1);
  if (DataManager::isVibrationOn()) QXAndroidUtils::vibrate(kVibrationLength);
}

void Gun::playFireAnimation() {
  const std::vector<ge::AnimationManager::SequenceInfo> sequences = animationManager->getSequences();
  // The first sequence in the layout serves as the shot, and its length decides how long isFiring
  // stays set. A layout without sequences gives a length of 0.
  const float shotDuration = sequences.empty() ? 0.0f : sequences.front().duration;
  if (!sequences.empty()) animationManager->runAnimationsForSequenceNamed(sequences.front().name);
  gunFire->fire();

  isFiring = true;
  // Re-arming the same key cancels the pending end of the previous shot.
  scheduleOnce([this](float dt) { onShotFinished(dt); }, shotDuration, kShotEndKey);

  loadBullet->fireOneBullet();
  // Asked after the bullet is spent, so it is the shot using the last bullet that brings up the
  // reload layer, after a delay of 1.5 seconds.
  if (loadBullet->isBulletEmpty()) {
    stopAutoFire();
    scheduleOnce([this](float dt) { showReloadLayer(dt); }, kReloadLayerDelay, kReloadLayerKey);
    QXAndroidUtils::showIntersitialAtPos(kEmptiedAdPosition);
  }
}

void Gun::onShotFinished(float) { isFiring = false; }

void Gun::showReloadLayer(float) { playSetting->setReloadLayerVisible(true); }

void Gun::playBulletAnimation() {
  GunBullet* shell = GunBullet::createNode(gunInfo);
  // A category without a shell layout ejects nothing; the shot itself goes on.
  if (shell == nullptr) return;
  shell->setPosition(bulletAnimNode->getPosition());
  // Added to the marker's parent, because the position copied from the marker is only valid in
  // that space. Order -1 draws the shell behind siblings at 0 or above.
  bulletAnimNode->getParent()->addChild(shell, -1);
  // Follows the gun's scale, which is smaller in bottle mode.
  shell->setScale(gunLayer->getScale());
  shell->fire();
}

// Receives 1 for a shot, the points for a bottle and -50 for a bomb. The guard is needed because
// addLoadingBar gives the bar a gun only when one is still locked.
void Gun::setLoadingBar(int n) {
  if (nextLockedGun != nullptr) loadingBar->setLoadingBar(n);
}

// Called when the magazine is touched. It reloads only if no bullet is left and the player's
// switch allows it; a half-full magazine stays as it is.
void Gun::autoReloadBullets() {
  if (loadBullet->isBulletEmpty() && DataManager::isAutoReload()) loadBullet->reload();
}

// --- modes -------------------------------------------------------------------------------

void Gun::changeToShootMode(int mode) {
  gameMode = mode;
  // Stored at once, so the next gun screen opens in the same mode through initData.
  DataManager::setLastGameMode(mode);
  // Both buttons are hidden first, then the one leading to the other mode is shown. A value that
  // is neither mode shows no button and keeps the bar at home.
  normalModeButton->setVisible(false);
  bottleModeButton->setVisible(false);

  const ge::Size window = ge::Director::getInstance()->getWinSize();
  float scale = window.width / kDesignWidth;
  ge::Vec2 barPosition = loadingBarHome;
  if (mode == kGameModeNormal) {
    bottleModeButton->setVisible(true);
    cancelBottleThrower();
  } else if (mode == kGameModeBottle) {
    normalModeButton->setVisible(true);
    // On a window 1920 wide the gun is scaled by 1.5 in normal mode and by 0.9 here.
    scale = static_cast<float>(scale * kBottleModeScale);
    const ge::Size bar = loadingBar->getContentSize();
    // Centres the bar at the top, treating its position as the lower left corner. With a 1280 by
    // 720 window and a bar of 400 by 50, that is 440, 660.
    barPosition = ge::Vec2(window.width / 2 - bar.width / 2, window.height - bar.height - kBarTopMargin);
    autoBottle(0);
  }
  gunLayer->setScale(scale);
  loadingBar->setPosition(barPosition);
}

void Gun::onChangeToNormalMode(ge::Ref*, ge::Control::EventType) {
  changeToShootMode(kGameModeNormal);
  QXAndroidUtils::umengCount("changeMode", "mode", "normal");
}

void Gun::onChangeToBottleMode(ge::Ref*, ge::Control::EventType) {
  changeToShootMode(kGameModeBottle);
  QXAndroidUtils::umengCount("changeMode", "mode", "bottle");
}

// --- bottle mode -----------------------------------------------------------------------

void Gun::autoBottle(float) {
  unschedule(kBottleTickKey);
  float next = kBottleRetryDelay;
  // Nothing is thrown while the player cannot shoot. The timer keeps asking every half second, so
  // throwing resumes soon after a reload.
  if (!playSetting->isReloadLayerVisible() && !loadBullet->isBulletEmpty()) {
    playBottleAnimation();
    next = kBottleThrowInterval;
  }
  // Re-armed by hand instead of repeating, because the wait differs: 3 seconds after a throw, 0.5
  // after a skipped one.
  scheduleOnce([this](float dt) { autoBottle(dt); }, next, kBottleTickKey);
}

void Gun::playBottleAnimation() {
  // A draw of 0.5 gives 5.5, hence bottle 5. Draws from 0 up to but not including 1 cover ids 0 to
  // 10, where 0 is the bomb.
  const int id = static_cast<int>(std::floor(QXRandom::randomFloat() * kBottleKinds));
  if (DataManager::isSoundOn()) {
    // There is room for one fuse id. The old sound is stopped before the id can be overwritten, as
    // it could not be reached afterwards.
    stopFuseSound();
    playSound(kThrowSound);
    if (id == kBombId) {
      fuseSoundId = playSound(kFuseSound);
      fuseSoundStarted = true;
    }
  }
  const std::string name = std::to_string(id);
  QXAndroidUtils::umengCount("throwOneBottle", "bottleId", name.c_str());

  ge::Sprite* bottle = ge::Sprite::createWithSpriteFrameName("bottle_" + name + ".png");
  // The sheet is missing this bottle: nothing to throw this time.
  if (bottle == nullptr) return;
  bottle->setScale(kBottleScale);
  addChild(bottle, kBehindGun);

  const float s = gunInfo->getThrowSpeed();
  const auto g = static_cast<float>(static_cast<double>(s) * kGravityPerSpeed);
  // Chosen so that the peak is 700 above the start at any speed, from v * v = 2 * g * h. Speed 1
  // gives about 37.0 and speed 4 about 74.1. The speed must be above 0, as the spin time divides
  // by its root.
  const float vy = std::sqrt(-(g + g) * kLaunchHeight);
  // Grows with the root of the speed, like the upward velocity. From speed 1 to 4 both double
  // while gravity becomes four times as strong, so the bottle follows the same arc in half the
  // time.
  const float vx = std::sqrt(s) * kSidewaysPerSpeed;
  ParabolaMoveAct* path = ParabolaMoveAct::create(ge::Vec2(kThrowOrigin, kThrowOrigin), 0, g, vx, vy);
  ge::RotateBy* spin = ge::RotateBy::create(kSpinTime / std::sqrt(s), kSpinMin + QXRandom::randomFloat() * kSpinRange);
  bottle->runAction(ge::Sequence::create(
      {ge::Spawn::create({path, spin}), ge::CallFuncN::create([this](ge::Node* n) { onBottleFinished(n); })}));

  // Tags rise by one per bottle, so the newest has the highest. checkBottleHit relies on this to
  // find the latest ones.
  ++bottleTagCounter;
  bottle->setTag(bottleTagCounter);
  // The name carries the id: gotHitPoint recognises the bomb by it, and the shard frames are
  // looked up with it.
  bottle->setName(name);
}

// Ends a flight that nobody hit. A hit stops the bottle's actions, so this does not run for it.
void Gun::onBottleFinished(ge::Node* bottle) {
  bottle->removeFromParent();
  if (DataManager::isSoundOn()) stopFuseSound();
}

void Gun::stopFuseSound() {
  // fuseSoundId means nothing until a first fuse has been played, which is what the flag records.
  if (fuseSoundStarted) ge::AudioEngine::getInstance()->stopEffect(fuseSoundId);
}

void Gun::checkBottleHit() {
  const float muzzleHeight = gunFire->convertToWorldSpace(ge::Vec2::ZERO).y;
  // Looks at the five newest tags: with the counter at 12, tags 12 down to 8. Tags with no bottle
  // behind them are skipped.
  for (int tag = bottleTagCounter; tag >= bottleTagCounter - kBottlesChecked + 1; --tag) {
    auto* bottle = dynamic_cast<ge::Sprite*>(getChildByTag(tag));
    if (bottle == nullptr || bottle->getName() == kHitBottleName) continue;
    // Only height counts, not how far away the bottle is sideways. The loop goes on after a hit,
    // so one shot can score on several bottles.
    const int level = hitLevel(std::fabs(muzzleHeight - bottle->getPositionY()));
    if (level > 0) gotHitPoint(bottle, level);
  }
}

void Gun::gotHitPoint(ge::Sprite* bottle, int level) {
  const ge::RefPtr<ge::Sprite> keep(bottle);  // the screen lets go of it below
  if (bottle->getName() == std::to_string(kBombId)) {
    hitBomb(bottle);
    return;
  }
  if (DataManager::isSoundOn()) playSound(kHitSound);
  const float s = gunInfo->getThrowSpeed();
  // Faster throws multiply the points. Speed 1.2 squares to 1.44 and rounds up to 2, so level 8
  // earns 16 and shows "8x2"; at speed 1 it shows plain "8".
  const int m = static_cast<int>(std::ceil(s * s));
  const int points = level * m;
  const std::string text = m > 1 ? std::to_string(level) + "x" + std::to_string(m) : std::to_string(points);
  flyPointsToBar(bottle, points, text);
  // Must run before the bottle is renamed, since the shard frames are found through its name.
  playBottleHittedAnimation(bottle);

  bottle->stopAllActions();
  bottle->setName(kHitBottleName);
  bottle->removeFromParent();
  QXAndroidUtils::umengCount("hitOneBottle", "point", text.c_str());
}

void Gun::flyPointsToBar(ge::Sprite* bottle, int points, const std::string& text) {
  ge::Label* label = ge::Label::createWithTTF(text, kPointsFont, kPointsFontSize);
  label->setTextColor(kPointsColour);
  label->setPosition(bottle->getPosition());
  // The tag carries the points to onScoreGotAnimationFinished, which reads them back when the
  // label is done.
  label->setTag(points);
  const ge::Size bar = loadingBar->getContentSize();
  const ge::Vec2 barCentre = loadingBar->getPosition() + ge::Vec2(bar.width / 2, bar.height / 2);
  // Moving takes 0.5 seconds, growing and shrinking 0.5 each. The label is thus largest as it
  // reaches the bar and shrinks there, and the points count after one second.
  auto* grow = ge::ScaleTo::create(kPointsFlightTime, kPointsGrownScale);
  auto* shrink = ge::ScaleTo::create(kPointsFlightTime, kPointsShrunkScale);
  label->runAction(ge::Sequence::create(
      {ge::Spawn::create({ge::MoveTo::create(kPointsFlightTime, barCentre), ge::Sequence::create({grow, shrink})}),
       ge::CallFuncN::create([this](ge::Node* n) { onScoreGotAnimationFinished(n); })}));
  addChild(label);
}

void Gun::hitBomb(ge::Sprite* bomb) {
  if (DataManager::isSoundOn()) {
    playSound(kExplodeSound);
    stopFuseSound();
  }
  const ge::Size window = ge::Director::getInstance()->getWinSize();
  // Starts fully transparent, turns red in 0.3 seconds, holds for 0.2 and fades in 0.3, so it is
  // removed after 0.8 seconds.
  ge::LayerColor* flash = ge::LayerColor::create(ge::Color4B(255, 0, 0, 0), window.width, window.height);
  addChild(flash);
  auto* done = ge::CallFuncN::create([this](ge::Node* n) { onBottleHittedAnimationFinished(n); });
  flash->runAction(ge::Sequence::create({ge::FadeTo::create(kFlashFadeTime, 255), ge::DelayTime::create(kFlashHoldTime),
                                         ge::FadeTo::create(kFlashFadeTime, 0), done}));
  bomb->stopAllActions();
  bomb->removeFromParent();
  QXAndroidUtils::umengCount("hitOneBomb");
  // Taken off at once, whereas points for a bottle wait until their label has reached the bar.
  setLoadingBar(kBombPenalty);
}

void Gun::playBottleHittedAnimation(ge::Sprite* bottle) {
  const ge::Vec2 p = bottle->getPosition();
  ge::SpriteFrameCache* frames = ge::SpriteFrameCache::getInstance();
  for (int i = 1; i <= kMaxShards; ++i) {
    const std::string frameName = "broken_" + bottle->getName() + "_" + std::to_string(i) + ".png";
    ge::SpriteFrame* frame = frames->getSpriteFrameByName(frameName);
    // Skipping instead of stopping allows gaps in the numbering and bottles with fewer than 20
    // pieces.
    if (frame == nullptr) continue;
    ge::Sprite* shard = ge::Sprite::createWithSpriteFrame(frame);
    shard->setPosition(p);
    // Separate statements keep the draws in the order vx, vy, turn.
    const float vx = 3 - 6 * QXRandom::randomFloat();
    // For draws from 0 to 1 a shard moves sideways at -3 to 3, starts upwards at 5 to 10 and turns
    // 360 to 720 degrees.
    const float vy = 5 + 5 * QXRandom::randomFloat();
    const float turn = 360 + 360 * QXRandom::randomFloat();
    ParabolaMoveAct* path = ParabolaMoveAct::create(p, 0, kShardGravity, vx, vy);
    shard->runAction(ge::Sequence::create(
        {ge::Spawn::create({path, ge::RotateBy::create(kShardSpinTime, turn)}),
         ge::CallFuncN::create([this](ge::Node* n) { onBottleHittedAnimationFinished(n); })}));
    addChild(shard, kBehindGun);
  }
}

// Shared by the shards and the red flash; each removes itself when its actions are over.
void Gun::onBottleHittedAnimationFinished(ge::Node* node) { node->removeFromParent(); }

void Gun::onScoreGotAnimationFinished(ge::Node* label) {
  // Read before the label is removed, since removal may release its last reference.
  const int points = label->getTag();
  label->removeFromParent();
  setLoadingBar(points);
}

// Stops further throws only. Bottles already in the air finish their flight and can still be hit.
void Gun::cancelBottleThrower() { unschedule(kBottleTickKey); }

// --- loader ------------------------------------------------------------------------------

GunLoader* GunLoader::loader() { return ge::createRef<GunLoader>(); }

// Gives the reader a bare Gun to fill; the gun's data is added later by createScene.
ge::Node* GunLoader::createNode(ge::Node*, ge::PropertyReader&) { return Gun::create(); }

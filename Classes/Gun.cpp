#include "Gun.h"

#include <string>
#include <utility>

#include "DataGunInfo.h"
#include "DataGunType.h"
#include "DataManager.h"
#include "GunBullet.h"
#include "GunFire.h"
#include "GunPlaySetting.h"
#include "LoadBullet.h"
#include "Loading.h"
#include "QXAndroidUtils.h"
#include "core/Clock.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventListener.h"
#include "core/Log.h"
#include "layout/MemberBinding.h"
#include "resources/AudioEngine.h"
#include "resources/SpriteFrameCache.h"
#include "resources/UserDefault.h"
#include "widgets/Sprite.h"

namespace {

constexpr const char* kFireSheet = "img/fire/fire.plist";
constexpr const char* kDryFireSound = "bullet_empty.mp3";
constexpr const char* kEmptiedAdPosition = "12";
constexpr const char* kLeaveAdPosition = "4";
constexpr const char* kGunTagKey = "GunType@@@@@@GunIndex";
// The rocket and the bomb keep no fired-bullet count.
constexpr const char* kSpecialWeaponsType = "08";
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

Gun::RevolverHooks& revolverHooks() {
  static Gun::RevolverHooks hooks;
  return hooks;
}

std::string typeOf(const DataGunInfo* gun) { return gun->getGunType()->getType(); }

std::string layoutFile(const DataGunInfo* gun) {
  const std::string type = typeOf(gun);
  return "ccb/Gun/" + type + "/gun_" + type + "_" + gun->getIndex() + ".ccbi";
}

std::string gunPicture(const DataGunInfo* gun) {
  const std::string type = typeOf(gun);
  return "img/gun/" + type + "/gun_" + type + "_" + gun->getIndex() + ".png";
}

std::string gunTag(const DataGunInfo* gun) {
  const std::string type = typeOf(gun);
  return type + "@@@@@@" + type + "_" + gun->getIndex();
}

}  // namespace

void Gun::setRevolverHooks(RevolverHooks hooks) { revolverHooks() = std::move(hooks); }

Gun* Gun::create() { return ge::createRef<Gun>(); }

Gun::Gun() { ge::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFireSheet); }

Gun::~Gun() { ge::log("~Gun"); }

Gun* Gun::createNode(DataGunInfo* gun) {
  ge::NodeLoaderLibrary* library = ge::NodeLoaderLibrary::newDefaultLibrary();
  library->registerNodeLoader("Gun", GunLoader::loader());
  library->registerNodeLoader("GunFire", GunFireLoader::loader());
  library->registerNodeLoader("GunPlaySetting", GunPlaySettingLoader::loader());
  library->registerNodeLoader("Loading", LoadingLoader::loader());
  if (revolverHooks().registerLoaders) revolverHooks().registerLoaders(library);

  ge::LayoutReader reader(library);
  auto* root = dynamic_cast<Gun*>(reader.readNodeGraphFromFile(layoutFile(gun)));
  if (root == nullptr) {
    ge::log("Gun: no gun screen in %s", layoutFile(gun).c_str());
    return nullptr;
  }
  root->setAnimationManager(reader.getAnimationManager());
  root->gunFire->setAnimationManager(reader.getAnimationManagerForNode(root->gunFire.get()));
  root->loadingBar->setAnimationManager(reader.getAnimationManagerForNode(root->loadingBar.get()));
  root->playSetting->setAnimationManager(reader.getAnimationManagerForNode(root->playSetting.get()));
  root->playSetting->setReloadLayerVisible(false);
  root->playSetting->setMyTouchEnable();
  if (revolverHooks().adoptRevolver && revolverHooks().adoptRevolver(root, reader)) return root;

  QXAndroidUtils::umengCount("gunSelected", kGunTagKey, gunTag(gun).c_str());
  return root;
}

ge::Scene* Gun::createScene(DataGunInfo* gun) {
  Gun* layer = createNode(gun);
  // Without its screen there is nothing to show; the caller stays where it is.
  if (layer == nullptr) return nullptr;
  ge::Scene* scene = ge::Scene::create();
  layer->gunInfo = gun;
  layer->initData();
  layer->initUI();
  layer->loadBullet->requestLayout();
  layer->changeToShootMode(layer->gameMode);
  scene->addChild(layer);
  return scene;
}

// --- layout binding --------------------------------------------------------------

bool Gun::onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) {
  ge::MemberBinder bind(this, target, memberName, node);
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
  loadingBarHome = loadingBar->getPosition();
}

void Gun::setAnimationManager(ge::AnimationManager* manager) { animationManager.reset(manager); }

// --- building ----------------------------------------------------------------------

void Gun::initData() {
  nextLockedGun = gunInfo->getGunType()->getNextUnlockedGunInfo();
  gameMode = DataManager::getLastGameMode();
}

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
  loadBullet = LoadBullet::createLayer(gunInfo, false);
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
  if (playSetting->isSettingOpened()) {
    playSetting->closeSetting();
    return;
  }
  if (gunInfo->getShootMode() == kShootModeMustFinish && isFiring) return;

  ge::Node* container = loadBullet->getContainerNode();
  if (container->getBoundingBox().containsPoint(container->getParent()->convertToNodeSpace(location))) {
    autoReloadBullets();
    return;
  }
  const ge::Size size = getBoundingBox().size;
  if (ge::Rect(0, 0, size.width, size.height).containsPoint(convertToNodeSpace(location))) onGunTouched();
}

void Gun::onTouchesMoved(const std::vector<ge::Touch*>&, ge::Event*) {}

// Any finger lifted ends automatic fire; a cancelled touch does not.
void Gun::onTouchesEnded(const std::vector<ge::Touch*>&, ge::Event*) { stopAutoFire(); }

void Gun::onKeyPressed(ge::EventKeyboard::KeyCode code, ge::Event*) {
  if (code != ge::EventKeyboard::KeyCode::KEY_BACK) return;
  ge::Director::getInstance()->popScene();
  QXAndroidUtils::showIntersitialAtPos(kLeaveAdPosition);
  const std::string type = typeOf(gunInfo);
  if (type != kSpecialWeaponsType) {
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

void Gun::startFire() {
  fireOneTime(0);
  if (gunInfo->getShootMode() == kShootModeAutomatic) autoFire();
}

void Gun::autoFire() {
  schedule([this](float dt) { fireOneTime(dt); }, gunInfo->getShootDuration(), kAutoFireKey);
}

void Gun::stopAutoFire() { unschedule(kAutoFireKey); }

void Gun::fireAsNoBullet() {
  if (DataManager::isSoundOn()) ge::AudioEngine::getInstance()->playEffect(kDryFireSound, false, 1.0f, 0.0f, 1.0f);
}

void Gun::fireOneTime(float) {
  const long now = ge::processorClock();
  const double sinceLastShot = static_cast<double>(now - lastShotClock) / ge::kClocksPerSecond;
  if (isFiring && sinceLastShot < kMinShotInterval) return;
  lastShotClock = now;

  checkBottleHit();
  playFireAnimation();
  playBulletAnimation();
  setLoadingBar(1);
  if (DataManager::isVibrationOn()) QXAndroidUtils::vibrate(kVibrationLength);
}

void Gun::playFireAnimation() {
  const std::vector<ge::AnimationManager::SequenceInfo> sequences = animationManager->getSequences();
  const float shotDuration = sequences.empty() ? 0.0f : sequences.front().duration;
  if (!sequences.empty()) animationManager->runAnimationsForSequenceNamed(sequences.front().name);
  gunFire->fire();

  isFiring = true;
  // Re-arming the same key cancels the pending end of the previous shot.
  scheduleOnce([this](float dt) { onShotFinished(dt); }, shotDuration, kShotEndKey);

  loadBullet->fireOneBullet();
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
  bulletAnimNode->getParent()->addChild(shell, -1);
  shell->setScale(gunLayer->getScale());
  shell->fire();
}

void Gun::setLoadingBar(int n) {
  if (nextLockedGun != nullptr) loadingBar->setLoadingBar(n);
}

void Gun::autoReloadBullets() {
  if (loadBullet->isBulletEmpty() && DataManager::isAutoReload()) loadBullet->reload();
}

// --- modes -------------------------------------------------------------------------------

void Gun::changeToShootMode(int mode) {
  gameMode = mode;
  DataManager::setLastGameMode(mode);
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
    scale = static_cast<float>(scale * kBottleModeScale);
    const ge::Size bar = loadingBar->getContentSize();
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

void Gun::autoBottle(float) {}

void Gun::checkBottleHit() {}

void Gun::cancelBottleThrower() { unschedule(kBottleTickKey); }

// --- loader ------------------------------------------------------------------------------

GunLoader* GunLoader::loader() { return ge::createRef<GunLoader>(); }

ge::Node* GunLoader::createNode(ge::Node*, ge::PropertyReader&) { return Gun::create(); }

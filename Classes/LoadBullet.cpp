/*
 * Keeps a magazine's round count and shows it as a row of slots with cartridges on top. setUpLayer
 * sets the count and builds the row; after that fireOneBullet lowers remineBullets and
 * requestLayout hides the spent cartridges. At zero the magazine either reloads by itself or makes
 * its slots blink until reload is called. The sprite lists are plain pointers to children of
 * containerNode and keep nothing alive.
 */
#include "LoadBullet.h"

#include <string>
#include <utility>

#include "DataGunInfo.h"
#include "DataGunType.h"
#include "DataManager.h"
#include "QXAndroidUtils.h"
#include "core/Action.h"
#include "core/EventDispatcher.h"
#include "core/EventListener.h"
#include "core/Log.h"
#include "resources/SpriteFrameCache.h"
#include "resources/UserDefault.h"

namespace {

constexpr const char* kSheet = "img/bullet/bullet.plist";
constexpr const char* kReloadAdPosition = "6";
const ge::Vec2 kRowOrigin{0, 100};
constexpr float kBlinkHalfCycle = 0.2f;
constexpr uint8_t kBlinkLow = 128;
constexpr uint8_t kBlinkHigh = 255;

std::string slotFrame(const std::string& type) { return "bullet_bg_" + type + "_01.png"; }
std::string cartridgeFrame(const std::string& type) { return "bullet_" + type + "_01.png"; }

}  // namespace

LoadBullet* LoadBullet::create() { return ge::createRef<LoadBullet>(); }

LoadBullet* LoadBullet::createLayer(DataGunInfo* gun) { return setUpLayer(create(), gun); }

LoadBullet* LoadBullet::setUpLayer(LoadBullet* magazine, DataGunInfo* gun) {
  if (magazine == nullptr) return nullptr;
  const std::string type = gun->getGunType()->getType();
  // Must come before the two init calls: both ask getBulletsNum, which reads gunInfo.
  magazine->gunInfo = gun;
  magazine->initData();
  magazine->initUI();
  // The gun type is the key, so guns of one type share this number; it is 0 when nothing has been
  // stored.
  magazine->fireBulletsNum = ge::UserDefault::getInstance()->getIntegerForKey(type.c_str(), 0);
  return magazine;
}

LoadBullet::~LoadBullet() { ge::log("~LoadBullet"); }

void LoadBullet::initUI() {
  addTouchesListener();
  containerNode = ge::Node::create();
  containerNode->setPosition(kRowOrigin);
  // The frames must be in the cache before the loop below can create sprites by frame name.
  ge::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);

  const std::string type = gunInfo->getGunType()->getType();
  float width = 0;
  float height = 0;
  for (int j = 0; j < getBulletsNum(); ++j) {
    ge::Sprite* background = ge::Sprite::createWithSpriteFrameName(slotFrame(type));
    ge::Sprite* cartridge = ge::Sprite::createWithSpriteFrameName(cartridgeFrame(type));
    // Without its pictures the row cannot be laid out; what was built stays usable.
    if (background == nullptr || cartridge == nullptr) break;
    // With the anchor at the lower left corner, j times the width sets the slots edge to edge: at
    // a width of 30, slot 2 starts at 60.
    background->setAnchorPoint(ge::Vec2(0, 0));
    cartridge->setAnchorPoint(ge::Vec2(0, 0));
    background->setPosition(j * background->getContentSize().width, 0);
    cartridge->setPosition(background->getPosition());
    // The slot goes in first so that its cartridge is drawn over it.
    containerNode->addChild(background);
    containerNode->addChild(cartridge);
    bulletSprites.push_back(cartridge);
    bulletBgSprites.push_back(background);
    width += background->getContentSize().width;
    height = background->getContentSize().height;
  }
  // onTouchesBegan tests this box, so it has to span the row: six slots 30 wide make it 180. With
  // no slots built it stays 0 by 0.
  containerNode->setContentSize(ge::Size(width, height));
  addChild(containerNode);
}

void LoadBullet::addTouchesListener() {
  auto* listener = ge::EventListenerTouchAllAtOnce::create();
  listener->onTouchesBegan = [this](const std::vector<ge::Touch*>& t, ge::Event* e) { onTouchesBegan(t, e); };
  listener->onTouchesMoved = [this](const std::vector<ge::Touch*>& t, ge::Event* e) { onTouchesMoved(t, e); };
  listener->onTouchesEnded = [this](const std::vector<ge::Touch*>& t, ge::Event* e) { onTouchesEnded(t, e); };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void LoadBullet::onTouchesBegan(const std::vector<ge::Touch*>& touches, ge::Event*) {
  if (touches.empty()) return;
  // The bounding box is in the parent's coordinates, so the touch is converted to the same space.
  const ge::Vec2 point = containerNode->getParent()->convertToNodeSpace(touches.front()->getLocation());
  if (containerNode->getBoundingBox().containsPoint(point)) onBulletContainerTouched();
}

void LoadBullet::onTouchesMoved(const std::vector<ge::Touch*>&, ge::Event*) {}

void LoadBullet::onTouchesEnded(const std::vector<ge::Touch*>&, ge::Event*) {}

void LoadBullet::reload() {
  remineBullets = getBulletsNum();
  // The row can be shorter than the magazine when initUI stopped at a missing picture, hence the
  // second limit.
  for (int j = 0; j < getBulletsNum() && j < static_cast<int>(bulletSprites.size()); ++j) {
    bulletSprites[j]->setVisible(true);
  }
  requestLayout();
  stopNoBulletAnimation();
  QXAndroidUtils::showIntersitialAtPos(kReloadAdPosition);
}

void LoadBullet::onBulletContainerTouched() {}

void LoadBullet::initData() { remineBullets = getBulletsNum(); }

void LoadBullet::requestLayout() {
  // Only hides, and reload is what shows cartridges again. With 4 of 6 rounds left, indexes 4 and
  // 5 are hidden; a full count or a negative one hides nothing.
  for (int j = remineBullets; j >= 0 && j < getBulletsNum() && j < static_cast<int>(bulletSprites.size()); ++j) {
    bulletSprites[j]->setVisible(false);
  }
}

bool LoadBullet::isBulletEmpty() { return remineBullets <= 0; }

void LoadBullet::fireOneBullet() {
  --remineBullets;
  // A shot at zero would give -1, so the count is put back to 0 first. After an automatic reload
  // it is full again, and the requestLayout below then has nothing to hide.
  if (remineBullets <= 0) {
    remineBullets = 0;
    if (DataManager::isAutoReload()) {
      reload();
    } else {
      playNoBulletAnimation();
    }
  }
  requestLayout();
}

int LoadBullet::getIRemineBullets() { return remineBullets; }

int LoadBullet::getBulletsNum() { return gunInfo->getBulletNum(); }

int LoadBullet::getFireBulletsNum() { return fireBulletsNum; }

ge::Vec2 LoadBullet::getBulletSize() {
  // Loads the sheet itself, so the size can be asked for before initUI has run; gunInfo must
  // already be set. The sprite is only measured, not added to the row, and a missing picture gives
  // a zero size.
  ge::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
  ge::Sprite* background = ge::Sprite::createWithSpriteFrameName(slotFrame(gunInfo->getGunType()->getType()));
  if (background == nullptr) return ge::Vec2(0, 0);
  const ge::Size slot = background->getContentSize();
  return ge::Vec2(slot.width * getBulletsNum(), slot.height);
}

void LoadBullet::setZero() {
  // Empties the row without the reload or the blinking that a last shot brings.
  remineBullets = 0;
  requestLayout();
}

void LoadBullet::setPlaySetting(GunPlaySetting* setting) { playSetting = setting; }

void LoadBullet::playNoBulletAnimation() {
  containerNode->stopAllActions();
  auto* blink = ge::RepeatForever::create(ge::Sequence::create(
      {ge::FadeTo::create(kBlinkHalfCycle, kBlinkLow), ge::FadeTo::create(kBlinkHalfCycle, kBlinkHigh)}));
  for (ge::Sprite* background : bulletBgSprites) {
    background->stopAllActions();
    // An action instance drives one target, so each slot gets its own copy. The old actions are
    // stopped first, or repeated calls would pile up fades on the same slot.
    background->runAction(blink->clone());
  }
}

void LoadBullet::stopNoBulletAnimation() {
  for (ge::Sprite* background : bulletBgSprites) background->stopAllActions();
}

void LoadBullet::setRemineBullets(int n) { remineBullets = n; }

ge::Node* LoadBullet::getContainerNode() { return containerNode; }

/*
 * Drives the range's control panel. Once the layout is loaded, placeholder sprites are swapped for
 * working menu items and the reload buttons start disabled; the range then passes in its magazine
 * and its gun. Showing the reload layer empties the panel's own bullet row and turns the buttons
 * on after a short delay. A reload refills that row first and the gun's real magazine later, while
 * back and next gun save the fired count before the scene changes. Two magazines are therefore in
 * play: loadBullet, which the gun fires from, and bulletUI, which is for display.
 */
#include "GunPlaySetting.h"

#include <string>

#include "DataGunInfo.h"
#include "DataGunType.h"
#include "DataManager.h"
#include "Gun.h"
#include "LoadBullet.h"
#include "QXAndroidUtils.h"
#include "core/Director.h"
#include "core/Log.h"
#include "layout/MemberBinding.h"
#include "resources/SpriteFrameCache.h"
#include "resources/UserDefault.h"

namespace {

constexpr const char* kToggleOff = "checkbox.png";
constexpr const char* kToggleOn = "checkbox_click.png";
constexpr const char* kBackItem = "back_basemap.png";
constexpr const char* kNextUsable = "btn_next_1.png";
constexpr const char* kNextLocked = "btn_reload_dongjie.png";
// Guns of this category never get a fired count stored; see storeFiredBullets.
constexpr const char* kSpecialWeaponsType = "08";
constexpr const char* kEnableKey = "GunPlaySetting::enableBtns";
constexpr const char* kReloadKey = "GunPlaySetting::reloadLeater";
constexpr float kButtonsDisabledFor = 0.5f;
constexpr float kGunReloadDelay = 0.5f;
// The magazine draws its row this far above its own origin; the reload
// layer's row sits 20 points below the layer's centre.
constexpr float kRowDrop = 120;

ge::SpriteFrame* frame(const char* name) { return ge::SpriteFrameCache::getInstance()->getSpriteFrameByName(name); }

}  // namespace

GunPlaySetting* GunPlaySetting::create() { return ge::createRef<GunPlaySetting>(); }

GunPlaySetting::~GunPlaySetting() { ge::log("~GunPlaySetting"); }

void GunPlaySetting::setAnimationManager(ge::AnimationManager* manager) { animationManager.reset(manager); }

// Keeps a plain pointer without taking ownership. It must be set before a reload, the back button
// or the next-gun button is handled, because those paths use it unchecked.
void GunPlaySetting::setLoadBullet(LoadBullet* magazine) { loadBullet = magazine; }

// Call this after the layout's members are bound, since setBullUI adds the new row to layerBullet.
void GunPlaySetting::getGunInfo(DataGunInfo* gun) {
  gunInfo = gun;
  setBullUI();
}

void GunPlaySetting::setBullUI() {
  constexpr float scale = 1.0f;
  bulletUI = LoadBullet::createLayer(gunInfo);
  layerBullet->addChild(bulletUI);
  bulletUI->setScale(scale);
  const ge::Vec2 row = bulletUI->getBulletSize();
  const ge::Size area = layerBullet->getContentSize();
  // Centres the row across the layer, then lowers it by half its height plus kRowDrop. With a 400
  // x 200 layer and a 100 x 40 row, x is 200 - 50 = 150 and y is 100 - (20 + 120) = -40.
  bulletUI->setPosition(area.width / 2 - row.x * scale / 2, area.height / 2 - (row.y / 2 + kRowDrop) * scale);
  bulletUI->setZero();
}

// --- reload layer ----------------------------------------------------------------

void GunPlaySetting::setReloadLayerVisible(bool visible) {
  layerReload->setVisible(visible);
  // Done for hiding as well as showing, so the row is empty whenever the layer next appears. The
  // null check allows a call before getGunInfo has built the row.
  if (bulletUI != nullptr) bulletUI->setZero();
  if (!visible) return;
  QXAndroidUtils::showIntersitialAtPos("10");
  animationManager->runAnimationsForSequenceNamed("RELOAD");
  disableBtns(0);
  // The buttons ignore presses for the first half second, so a finger still tapping to fire does
  // not hit one as the layer appears. enableBtns then decides again whether the next gun can be
  // chosen.
  scheduleOnce([this](float dt) { enableBtns(dt); }, kButtonsDisabledFor, kEnableKey);
  hideAllNewPlayerGuides();
}

bool GunPlaySetting::isReloadLayerVisible() { return layerReload->isVisible(); }

bool GunPlaySetting::isNextGunAvailable() const {
  // Without a gun there is no next one, so the panel can ask this before getGunInfo was called.
  if (gunInfo == nullptr || gunInfo->isLastGun()) return false;
  DataGunInfo* next = gunInfo->getNextGunInfo();
  return next != nullptr && next->isUnlocked();
}

void GunPlaySetting::disableBtns(float) {
  // Sets the picture for the disabled state before the button is disabled below, so a locked or
  // absent next gun shows as locked straight away.
  if (!isNextGunAvailable()) btNextGun->setBackgroundSpriteFrameForState(frame(kNextLocked), ge::Control::State::DISABLED);
  btBack->setEnabled(false);
  btReload->setEnabled(false);
  btNextGun->setEnabled(false);
}

void GunPlaySetting::enableBtns(float) {
  if (!isNextGunAvailable()) {
    // Back and reload come on in either case; this button stays off, which keeps onNextGun from
    // being reached without an unlocked next gun.
    btNextGun->setEnabled(false);
  } else {
    btNextGun->setEnabled(true);
    // The button is on now, but this picture is for its disabled state: the next disableBtns will
    // show it during the half-second wait instead of the locked one.
    btNextGun->setBackgroundSpriteFrameForState(frame(kNextUsable), ge::Control::State::DISABLED);
    hideAllNewPlayerGuides();
  }
  btBack->setEnabled(true);
  btReload->setEnabled(true);
}

void GunPlaySetting::hideAllNewPlayerGuides() {
  layerNewPlayerReload->setVisible(false);
  layerNewPlayerNext->setVisible(false);
}

// --- settings menu -------------------------------------------------------------------

void GunPlaySetting::openSetting() {
  animationManager->runAnimationsForSequenceNamed("openSetting");
  // The flag changes when the timeline starts, not when it ends, so a tap during the animation
  // already runs the opposite one.
  settingOpened = true;
}

void GunPlaySetting::closeSetting() {
  animationManager->runAnimationsForSequenceNamed("closeSetting");
  settingOpened = false;
}

bool GunPlaySetting::isSettingOpened() { return settingOpened; }

void GunPlaySetting::onOpenCloseMenu(ge::Ref*) {
  if (settingOpened) {
    QXAndroidUtils::showIntersitialAtPos("8");
    closeSetting();
  } else {
    QXAndroidUtils::showIntersitialAtPos("7");
    QXAndroidUtils::umengCount("openSetting");
    openSetting();
  }
}

// The menu item changes its own picture; this only flips the stored setting. The two agree because
// onNodeLoaded starts the item from that setting.
void GunPlaySetting::onToggleSound(ge::Ref*) { DataManager::negateSoundOn(); }

void GunPlaySetting::onToggleVibration(ge::Ref*) { DataManager::negateViration(); }

void GunPlaySetting::onToggleBack(ge::Ref*) {
  ge::Director::getInstance()->popScene();
  QXAndroidUtils::showIntersitialAtPos("4");
}

ge::MenuItemToggle* GunPlaySetting::createToggleWithCallBack(ge::MenuItem::Callback callback,
                                                             ge::Sprite* placeholder) {
  ge::MenuItemImage* off = ge::MenuItemImage::createWithSpriteFrameNames(kToggleOff, kToggleOff);
  ge::MenuItemImage* on = ge::MenuItemImage::createWithSpriteFrameNames(kToggleOn, kToggleOn);
  // The order fixes the indices: 0 is off and 1 is on, which onNodeLoaded relies on when it
  // selects the starting state.
  ge::MenuItemToggle* toggle = ge::MenuItemToggle::createWithCallback(std::move(callback), {off, on});
  // The position is copied as it is, so the item lands on the same spot only if its new parent
  // shares the placeholder's parent coordinates.
  toggle->setPosition(placeholder->getPosition());
  placeholder->removeFromParent();
  return toggle;
}

ge::MenuItem* GunPlaySetting::createBackWithCallBack(ge::MenuItem::Callback callback, ge::Sprite* placeholder) {
  ge::MenuItemImage* image = ge::MenuItemImage::createWithSpriteFrameNames(kBackItem, kBackItem);
  // One picture for both states: the item does not change when pressed.
  ge::MenuItemSprite* item = ge::MenuItemSprite::create(image, image, std::move(callback));
  item->setPosition(placeholder->getPosition());
  placeholder->removeFromParent();
  return item;
}

void GunPlaySetting::setMyTouchEnable() {
  // An item with no picture and no callback, stretched over the visible area, so the menu it sits
  // in covers the whole screen without doing anything when touched.
  ge::MenuItemImage* shield = ge::MenuItemImage::create();
  shield->setContentSize(ge::Director::getInstance()->getVisibleSize());
  layerTouchShield->addChild(ge::Menu::create({shield}));
}

// --- buttons -----------------------------------------------------------------------------

void GunPlaySetting::onReloadBtn(ge::Ref*, ge::Control::EventType) {
  // The panel's row refills at once as feedback; the gun's magazine follows half a second later in
  // reloadLeater, which also closes the layer.
  bulletUI->reload();
  scheduleOnce([this](float dt) { reloadLeater(dt); }, kGunReloadDelay, kReloadKey);
  sendGunEvents("onReloadBtnNum", "onReloadBtnCal");
  hideAllNewPlayerGuides();
  ge::UserDefault::getInstance()->setBoolForKey("newPlayerGuide_reload", true);
}

void GunPlaySetting::reloadLeater(float) {
  loadBullet->reload();
  // Hides the layer directly rather than through setReloadLayerVisible, so the refilled row is not
  // emptied here; that happens when the layer is next shown.
  layerReload->setVisible(false);
}

// A second way to finish a reload: the layout's timeline calls this by name, and the gun is
// refilled without the delay.
void GunPlaySetting::onClipFinished(ge::Node*) { reloadLeater(0); }

void GunPlaySetting::onBackBtn(ge::Ref*, ge::Control::EventType) {
  // Saved before the scene is popped, while the range and its magazine are still in place.
  storeFiredBullets();
  ge::Director::getInstance()->popScene();
  QXAndroidUtils::showIntersitialAtPos("4");
  sendGunEvents("onBackBtnNum", "onBackBtnCal");
}

void GunPlaySetting::onNextGun(ge::Ref*, ge::Control::EventType) {
  storeFiredBullets();
  // A next gun whose layout cannot be read leaves the player on this range.
  if (ge::Scene* next = Gun::createScene(gunInfo->getNextGunInfo())) ge::Director::getInstance()->replaceScene(next);
  sendGunEvents("onNextBtnNum", "onNextBtnCal");
  hideAllNewPlayerGuides();
  ge::UserDefault::getInstance()->setBoolForKey("newPlayerGuide_next", true);
}

void GunPlaySetting::storeFiredBullets() {
  const std::string type = gunInfo->getGunType()->getType();
  if (type == kSpecialWeaponsType) return;
  // The key is the category code alone, so all guns of a category share one count and the latest
  // write replaces the earlier one.
  ge::UserDefault::getInstance()->setIntegerForKey(type.c_str(), loadBullet->getFireBulletsNum());
}

void GunPlaySetting::sendGunEvents(const char* numEvent, const char* calEvent) {
  // The local copy keeps the text alive for both calls, which take it as a plain character
  // pointer.
  const std::string tag = gunInfo->getGunTag();
  QXAndroidUtils::umengCount(numEvent, DataGunInfo::kGunTagKey, tag.c_str());
  QXAndroidUtils::umengCount(calEvent, DataGunInfo::kGunTagKey, tag.c_str());
}

// --- layout binding -----------------------------------------------------------------------

bool GunPlaySetting::onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) {
  // Matches the layout's name against the pairs below and stores the node in the paired field. A
  // new layout member needs a pair here, and the name must match the layout exactly. The result
  // tells the reader whether this class took the member.
  ge::MemberBinder bind(this, target, memberName, node);
  bind("sp_setting_sound", spSettingSound)("sp_setting_vibrate", spSettingVibrate)(
      "sp_setting_back", spSettingBack)("lb_setting_sound", lbSettingSound)("lb_setting_vibrate", lbSettingVibrate)(
      "lb_setting_auto_reload", lbSettingAutoReload)("layer_reload", layerReload)(
      "layer_touch_shield", layerTouchShield)("layer_bullet", layerBullet)("layer_loading", layerLoading)(
      "bt_reload", btReload)("bt_back", btBack)("bt_next_gun", btNextGun)(
      "layer_new_player_reload", layerNewPlayerReload)("layer_new_player_next", layerNewPlayerNext)(
      "menu_configs", menuConfigs);
  GE_ASSERT(!bind.wrongClass(), "GunPlaySetting: layout member of the wrong class");
  return bind.claimed();
}

ge::ControlHandler GunPlaySetting::onResolveControlSelector(ge::Ref* target, const char* selectorName) {
  return ge::findControlSelector(this, target, selectorName,
                                 {{"onBackBtn", &GunPlaySetting::onBackBtn},
                                  {"onReloadBtn", &GunPlaySetting::onReloadBtn},
                                  {"onNextGun", &GunPlaySetting::onNextGun}});
}

ge::MenuItemHandler GunPlaySetting::onResolveMenuItemSelector(ge::Ref* target, const char* selectorName) {
  return ge::findMenuItemSelector(this, target, selectorName, {{"onOpenCloseMenu", &GunPlaySetting::onOpenCloseMenu}});
}

ge::CallFuncHandler GunPlaySetting::onResolveCallFuncSelector(ge::Ref* target, const char* selectorName) {
  return ge::findCallFuncSelector(this, target, selectorName, {{"onClipFinished", &GunPlaySetting::onClipFinished}});
}

// Needs the placeholders, the menu and the buttons already assigned, because it uses them all
// unchecked.
void GunPlaySetting::onNodeLoaded(ge::Node*, ge::NodeLoader*) {
  ge::MenuItemToggle* sound = createToggleWithCallBack([this](ge::Ref* s) { onToggleSound(s); }, spSettingSound.get());
  // Index 1 is the ticked picture, so the item opens showing the saved setting.
  sound->setSelectedIndex(DataManager::isSoundOn() ? 1 : 0);
  menuConfigs->addChild(sound);

  ge::MenuItemToggle* vibration =
      createToggleWithCallBack([this](ge::Ref* s) { onToggleVibration(s); }, spSettingVibrate.get());
  vibration->setSelectedIndex(DataManager::isVibrationOn() ? 1 : 0);
  menuConfigs->addChild(vibration);

  menuConfigs->addChild(createBackWithCallBack([this](ge::Ref* s) { onToggleBack(s); }, spSettingBack.get()));

  // The buttons stay off until the reload layer is shown and its delay has passed.
  btReload->setEnabled(false);
  btBack->setEnabled(false);
  btNextGun->setEnabled(false);
  hideAllNewPlayerGuides();
}

GunPlaySettingLoader* GunPlaySettingLoader::loader() { return ge::createRef<GunPlaySettingLoader>(); }

ge::Node* GunPlaySettingLoader::createNode(ge::Node*, ge::PropertyReader&) { return GunPlaySetting::create(); }

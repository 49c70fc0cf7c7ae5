#pragma once
// The control panel over every firing range: a settings menu (sound,
// vibration, back) opened and closed with one item; the reload layer the gun
// screen shows when the magazine has run empty, with its own empty magazine
// and the reload, back and next-gun buttons; a touch shield and two
// new-player guides.

#include "core/Ref.h"
#include "core/Scene.h"
#include "layout/AnimationManager.h"
#include "layout/LayoutInterfaces.h"
#include "layout/NodeLoader.h"
#include "widgets/ControlButton.h"
#include "widgets/Label.h"
#include "widgets/Menu.h"
#include "widgets/MenuItem.h"
#include "widgets/Sprite.h"

class DataGunInfo;
class LoadBullet;

class GunPlaySetting : public ge::Layer,
                       public ge::SelectorResolver,
                       public ge::MemberAssigner,
                       public ge::NodeLoaderListener {
 public:
  static GunPlaySetting* create();
  ~GunPlaySetting() override;

  void setAnimationManager(ge::AnimationManager* manager);
  void setLoadBullet(LoadBullet* magazine);
  // A setter despite its name: stores the gun, then builds the reload
  // layer's magazine.
  void getGunInfo(DataGunInfo* gun);
  void setBullUI();

  void setReloadLayerVisible(bool visible);
  bool isReloadLayerVisible();
  void openSetting();
  void closeSetting();
  bool isSettingOpened();

  // Scheduler callbacks; the argument is not used.
  void enableBtns(float dt);
  void disableBtns(float dt);
  void hideAllNewPlayerGuides();
  void setMyTouchEnable();

  // Both place the item where the placeholder was and remove the placeholder.
  ge::MenuItemToggle* createToggleWithCallBack(ge::MenuItem::Callback callback, ge::Sprite* placeholder);
  ge::MenuItem* createBackWithCallBack(ge::MenuItem::Callback callback, ge::Sprite* placeholder);

  // --- handlers --------------------------------------------------------------
  void onOpenCloseMenu(ge::Ref* sender);
  void onToggleSound(ge::Ref* sender);
  void onToggleVibration(ge::Ref* sender);
  void onToggleBack(ge::Ref* sender);
  void onReloadBtn(ge::Ref* sender, ge::Control::EventType event);
  void reloadLeater(float dt);
  void onClipFinished(ge::Node* node);
  void onBackBtn(ge::Ref* sender, ge::Control::EventType event);
  void onNextGun(ge::Ref* sender, ge::Control::EventType event);

  // --- layout binding ----------------------------------------------------------
  bool onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) override;
  ge::ControlHandler onResolveControlSelector(ge::Ref* target, const char* selectorName) override;
  ge::MenuItemHandler onResolveMenuItemSelector(ge::Ref* target, const char* selectorName) override;
  ge::CallFuncHandler onResolveCallFuncSelector(ge::Ref* target, const char* selectorName) override;
  void onNodeLoaded(ge::Node* node, ge::NodeLoader* loader) override;

  // --- reading the state (tests, the other range classes) ---------------------
  LoadBullet* getBulletUI() const { return bulletUI; }
  ge::ControlButton* getReloadButton() const { return btReload.get(); }
  ge::ControlButton* getBackButton() const { return btBack.get(); }
  ge::ControlButton* getNextGunButton() const { return btNextGun.get(); }
  ge::Menu* getConfigsMenu() const { return menuConfigs.get(); }

 protected:
  template <class T, class... Args>
  friend T* ge::createRef(Args&&... args);
  GunPlaySetting() = default;

 private:
  // The next gun of the category exists and is unlocked.
  bool isNextGunAvailable() const;
  // Stores the magazine's fired-bullet count under the category code (never for "08").
  void storeFiredBullets();
  void sendGunEvents(const char* numEvent, const char* calEvent);

  LoadBullet* loadBullet = nullptr;
  LoadBullet* bulletUI = nullptr;  // child of layer_bullet
  ge::RefPtr<ge::Sprite> spSettingSound;          // "sp_setting_sound"
  ge::RefPtr<ge::Sprite> spSettingVibrate;        // "sp_setting_vibrate"
  ge::RefPtr<ge::Sprite> spSettingBack;           // "sp_setting_back"
  ge::RefPtr<ge::Label> lbSettingSound;           // "lb_setting_sound"
  ge::RefPtr<ge::Label> lbSettingVibrate;         // "lb_setting_vibrate"
  ge::RefPtr<ge::Label> lbSettingAutoReload;      // "lb_setting_auto_reload"
  ge::RefPtr<ge::Layer> layerReload;              // "layer_reload"
  ge::RefPtr<ge::Layer> layerTouchShield;         // "layer_touch_shield"
  ge::RefPtr<ge::Layer> layerBullet;              // "layer_bullet"
  ge::RefPtr<ge::Layer> layerLoading;             // "layer_loading"
  ge::RefPtr<ge::ControlButton> btReload;         // "bt_reload"
  ge::RefPtr<ge::ControlButton> btBack;           // "bt_back"
  ge::RefPtr<ge::ControlButton> btNextGun;        // "bt_next_gun"
  ge::RefPtr<ge::Layer> layerNewPlayerReload;     // "layer_new_player_reload"
  ge::RefPtr<ge::Layer> layerNewPlayerNext;       // "layer_new_player_next"
  DataGunInfo* gunInfo = nullptr;
  ge::RefPtr<ge::Menu> menuConfigs;               // "menu_configs"
  ge::RefPtr<ge::AnimationManager> animationManager;
  bool settingOpened = false;
};

class GunPlaySettingLoader : public ge::LayerLoader {
 public:
  static GunPlaySettingLoader* loader();

 protected:
  ge::Node* createNode(ge::Node* parent, ge::PropertyReader& props) override;
};

#pragma once
// The firing range of one gun: the gun read from its own layout, its
// magazine, the control panel and the unlock bar. A touch fires; automatic
// guns keep firing while the finger stays down; an empty magazine clicks and
// later offers the panel's reload layer. Two buttons switch between the
// normal and the bottle mode, and the choice is remembered across screens.
//
// The revolver range derives from this class and replaces the shot itself,
// its magazine and what is done once its layout is read; what it needs is
// protected or public here.

#include <string>
#include <vector>

#include "core/Event.h"
#include "core/Math.h"
#include "core/Ref.h"
#include "core/Scene.h"
#include "core/Touch.h"
#include "layout/AnimationManager.h"
#include "layout/LayoutInterfaces.h"
#include "layout/LayoutReader.h"
#include "layout/NodeLoader.h"
#include "layout/NodeLoaderLibrary.h"
#include "widgets/ControlButton.h"
#include "widgets/LayerColor.h"
#include "widgets/Sprite.h"

class DataGunInfo;
class GunFire;
class GunPlaySetting;
class LoadBullet;
class Loading;

class Gun : public ge::Layer,
            public ge::SelectorResolver,
            public ge::MemberAssigner,
            public ge::NodeLoaderListener {
 public:
  static Gun* create();
  // Null when the gun's layout cannot be read.
  static ge::Scene* createScene(DataGunInfo* gun);
  static Gun* createNode(DataGunInfo* gun);
  ~Gun() override;

  // --- virtual operations, in this order (the revolver overrides some) -----
  virtual void fireOneTime(float dt);
  virtual bool canFire();
  virtual void onGunTouched();
  virtual void initUI();
  virtual void initData();
  // Once the layout is read: every part that runs timelines of its own gets
  // the animation manager the reader kept for it.
  virtual void takeAnimationManagers(const ge::LayoutReader& reader);
  // The analytics' count of a range opened.
  virtual void countOpening(DataGunInfo* gun);
  // The magazine row the range fires from, made for gunInfo.
  virtual LoadBullet* createMagazine();

  // --- engine layer hooks -----------------------------------------------------
  void onEnter() override;
  virtual void onTouchesBegan(const std::vector<ge::Touch*>& touches, ge::Event* event);
  virtual void onTouchesMoved(const std::vector<ge::Touch*>& touches, ge::Event* event);
  virtual void onTouchesEnded(const std::vector<ge::Touch*>& touches, ge::Event* event);
  virtual void onKeyPressed(ge::EventKeyboard::KeyCode code, ge::Event* event);

  // --- layout binding ----------------------------------------------------------
  bool onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) override;
  ge::ControlHandler onResolveControlSelector(ge::Ref* target, const char* selectorName) override;
  ge::MenuItemHandler onResolveMenuItemSelector(ge::Ref* target, const char* selectorName) override;
  ge::CallFuncHandler onResolveCallFuncSelector(ge::Ref* target, const char* selectorName) override;
  void onNodeLoaded(ge::Node* node, ge::NodeLoader* loader) override;
  void setAnimationManager(ge::AnimationManager* manager);

  // --- building ----------------------------------------------------------------
  void addTouchesListener();
  void addBackKeyListener();
  void addLoadBullet();
  void addLoadingBar();

  // --- shooting ----------------------------------------------------------------
  // Unlock points to the bar; nothing when the category has no locked gun.
  void setLoadingBar(int n);
  void startFire();
  void autoFire();
  void stopAutoFire();
  void fireAsNoBullet();
  void playFireAnimation();
  void playBulletAnimation();
  void autoReloadBullets();

  // --- modes -------------------------------------------------------------------
  // 1 normal, 2 bottle.
  void changeToShootMode(int mode);
  void onChangeToNormalMode(ge::Ref* sender, ge::Control::EventType event);
  void onChangeToBottleMode(ge::Ref* sender, ge::Control::EventType event);

  // --- bottle mode ---------------------------------------------------------------
  // The thrower's tick: a bottle every 3 s while the player can shoot, else
  // another look in 0.5 s.
  void autoBottle(float dt);
  void playBottleAnimation();
  void onBottleFinished(ge::Node* bottle);
  // Every recent bottle level with the muzzle is hit; a shot calls it
  // before anything of the shot moves.
  void checkBottleHit();
  void gotHitPoint(ge::Sprite* bottle, int level);
  void playBottleHittedAnimation(ge::Sprite* bottle);
  // The end of a shard's flight or of the bomb's flash.
  void onBottleHittedAnimationFinished(ge::Node* node);
  // The points label has reached the bar: its tag is the points.
  void onScoreGotAnimationFinished(ge::Node* label);
  // Cancels the thrower's pending tick.
  void cancelBottleThrower();

  // --- reading the state (the other range classes and tests) -----------------
  DataGunInfo* getGunInfo() const { return gunInfo; }
  LoadBullet* getLoadBullet() const { return loadBullet; }
  GunPlaySetting* getPlaySetting() const { return playSetting.get(); }
  Loading* getLoadingBarNode() const { return loadingBar.get(); }
  ge::Layer* getGunLayer() const { return gunLayer.get(); }
  GunFire* getGunFire() const { return gunFire.get(); }
  ge::Node* getBulletAnimNode() const { return bulletAnimNode.get(); }
  bool isFiringNow() const { return isFiring; }
  int getGameMode() const { return gameMode; }
  unsigned int getFuseSoundId() const { return fuseSoundId; }
  int getBottleTagCounter() const { return bottleTagCounter; }

 protected:
  template <class T, class... Args>
  friend T* ge::createRef(Args&&... args);
  Gun();

  // Scheduler keys, shared with the classes that extend the range.
  static constexpr const char* kAutoFireKey = "Gun::fireOneTime";
  static constexpr const char* kShotEndKey = "Gun::shotFinished";
  static constexpr const char* kReloadLayerKey = "Gun::showReloadLayer";
  static constexpr const char* kBottleTickKey = "Gun::autoBottle";

  ge::RefPtr<ge::AnimationManager> animationManager;
  ge::RefPtr<ge::Layer> gunLayer;             // "ly_gun"
  ge::RefPtr<GunFire> gunFire;                // "fire"
  ge::RefPtr<ge::Node> bulletAnimNode;        // "node_bullet_anim"
  ge::RefPtr<GunPlaySetting> playSetting;     // "playSetting"
  ge::RefPtr<Loading> loadingBar;             // "loadingbar"
  ge::RefPtr<ge::LayerColor> fireTouchLayer;  // "lc_fire_touch"
  bool isFiring = false;
  DataGunInfo* gunInfo = nullptr;
  DataGunInfo* nextLockedGun = nullptr;
  long lastShotClock = 0;
  LoadBullet* loadBullet = nullptr;  // child of the screen
  int gameMode = 1;
  ge::Vec2 loadingBarHome;
  ge::RefPtr<ge::Layer> modeManagerLayer;         // "ly_mode_manager"
  ge::RefPtr<ge::ControlButton> normalModeButton;  // "btn_mode_nomal"
  ge::RefPtr<ge::ControlButton> bottleModeButton;  // "btn_mode_bottle"
  unsigned int fuseSoundId = 1;
  int bottleTagCounter = 1000;

 private:
  // Audio ids start at 1, so the initial fuseSoundId names whatever sound
  // was played first; it is stopped only once a fuse really has that id.
  bool fuseSoundStarted = false;

  void onShotFinished(float dt);
  void showReloadLayer(float dt);
  void stopFuseSound();
  void hitBomb(ge::Sprite* bomb);
  void flyPointsToBar(ge::Sprite* bottle, int points, const std::string& text);
};

class GunLoader : public ge::LayerLoader {
 public:
  static GunLoader* loader();

 protected:
  ge::Node* createNode(ge::Node* parent, ge::PropertyReader& props) override;
};

#pragma once
// The firing range of a revolver: every touch on the gun pulls the trigger
// on one chamber of the cylinder and fires only when that chamber is loaded;
// a label shows the odds that the next pull fires, and the cylinder picture
// spins the cylinder when touched.

#include "Gun.h"
#include "widgets/Label.h"

class RevolverChance;
class RevolverGunBulletController;
class RevolverGunRounder;

class RevolverGun : public Gun {
 public:
  static RevolverGun* create();
  ~RevolverGun() override;

  void onEnter() override;
  void fireOneTime(float dt) override;
  void onGunTouched() override;
  void initUI() override;
  void takeAnimationManagers(const ge::LayoutReader& reader) override;
  void countOpening(DataGunInfo* gun) override;
  LoadBullet* createMagazine() override;
  bool onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) override;
  void onNodeLoaded(ge::Node* node, ge::NodeLoader* loader) override;

  void refreshChanceLabel();
  void hideAllNewPlayerGuides();

  // --- reading the state (tests) ----------------------------------------------
  RevolverGunRounder* getGunRounder() const { return gunRounder.get(); }
  RevolverChance* getRevolverChance() const { return revolverChance.get(); }
  RevolverGunBulletController* getBulletController() const { return bulletController.get(); }
  ge::Label* getChanceLabel() const { return chanceLabel.get(); }
  ge::Layer* getShootGuideLayer() const { return shootGuideLayer.get(); }

 protected:
  template <class T, class... Args>
  friend T* ge::createRef(Args&&... args);
  RevolverGun() = default;

 private:
  ge::RefPtr<RevolverGunRounder> gunRounder;                // "gunRounder"
  ge::RefPtr<RevolverChance> revolverChance;
  ge::RefPtr<RevolverGunBulletController> bulletController;
  ge::RefPtr<ge::Label> chanceLabel;                        // "lb_chance"
  ge::RefPtr<ge::Layer> shootGuideLayer;                    // "layer_new_player_fire"
};

class RevolverGunLoader : public ge::LayerLoader {
 public:
  static RevolverGunLoader* loader();

 protected:
  ge::Node* createNode(ge::Node* parent, ge::PropertyReader& props) override;
};

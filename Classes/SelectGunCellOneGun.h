#pragma once
// One gun preview on a browser page: the gun's picture on a background, a
// lock sign and a title, read from the gun's own preview layout, which is
// drawn for the left slot and mirrored for the right one. Tapping it opens
// the gun: the rocket launcher and the bomb their own screens, every other
// gun its firing range; a locked gun stays shut while the player counts as
// a new player.

#include <string>
#include <vector>

#include "core/Math.h"
#include "core/Ref.h"
#include "core/Scene.h"
#include "core/Touch.h"
#include "layout/LayoutInterfaces.h"
#include "layout/NodeLoader.h"
#include "widgets/Label.h"
#include "widgets/LayerColor.h"
#include "widgets/Sprite.h"

class DataGunInfo;

class SelectGunCellOneGun : public ge::Layer,
                            public ge::SelectorResolver,
                            public ge::MemberAssigner,
                            public ge::NodeLoaderListener {
 public:
  // A touch that has gone this far in x or in y is a drag, not a tap.
  static constexpr float kTapSlop = 5;

  static SelectGunCellOneGun* create();
  // "left" keeps the layout as drawn; any other side mirrors it. Null when
  // the gun's preview layout cannot be read or lacks one of its members.
  static SelectGunCellOneGun* createNode(DataGunInfo* gun, std::string side);
  ~SelectGunCellOneGun() override;

  void flipToLeft();
  void flipToRight();
  // Mirrors the preview about its own width.
  void flipX();
  void addTouchesListener();
  // What a tap does; the touch handlers call it.
  void openGun();

  void onEnter() override;
  virtual void onTouchesBegan(const std::vector<ge::Touch*>& touches, ge::Event* event);
  virtual void onTouchesMoved(const std::vector<ge::Touch*>& touches, ge::Event* event);
  virtual void onTouchesEnded(const std::vector<ge::Touch*>& touches, ge::Event* event);

  // --- layout binding ----------------------------------------------------------
  bool onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) override;
  ge::ControlHandler onResolveControlSelector(ge::Ref* target, const char* selectorName) override;
  ge::MenuItemHandler onResolveMenuItemSelector(ge::Ref* target, const char* selectorName) override;
  void onNodeLoaded(ge::Node* node, ge::NodeLoader* loader) override;

  // --- reading the state (tests) -----------------------------------------------
  DataGunInfo* getGunInfo() const { return gun; }
  ge::Sprite* getGunSprite() const { return gunSprite.get(); }
  ge::Sprite* getGunBackground() const { return gunBackground.get(); }
  ge::Sprite* getLockSign() const { return lockSign.get(); }
  ge::Label* getTitleLabel() const { return titleLabel.get(); }
  ge::LayerColor* getBackgroundLayer() const { return backgroundLayer.get(); }
  ge::LayerColor* getTouchLayer() const { return touchLayer.get(); }
  bool isTapArmed() const { return tapArmed; }

 protected:
  template <class T, class... Args>
  friend T* ge::createRef(Args&&... args);
  SelectGunCellOneGun() = default;

 private:
  bool hasAllMembers() const;
  bool touchesArea(const ge::Touch* touch) const;

  ge::RefPtr<ge::Sprite> gunSprite;          // "sp_gun"
  ge::RefPtr<ge::Sprite> gunBackground;      // "sp_gun_bg"
  ge::RefPtr<ge::Sprite> lockSign;           // "sp_gun_locak"
  ge::RefPtr<ge::Label> titleLabel;          // "lb_title"
  ge::RefPtr<ge::LayerColor> backgroundLayer;  // "lc_bg"
  ge::RefPtr<ge::LayerColor> touchLayer;       // "lc_touch"
  bool tapArmed = false;
  ge::Vec2 touchStart;
  DataGunInfo* gun = nullptr;  // not owned
};

class SelectGunCellOneGunLoader : public ge::LayerLoader {
 public:
  static SelectGunCellOneGunLoader* loader();

 protected:
  ge::Node* createNode(ge::Node* parent, ge::PropertyReader& props) override;
};

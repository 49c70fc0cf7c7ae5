#pragma once
// The bomb's layout root: the ring is pulled by touch, to the right only,
// and the bomb goes off once the ring has left its start zone.

#include <vector>

#include "GunBomb.h"
#include "core/Math.h"
#include "core/Touch.h"
#include "layout/NodeLoader.h"
#include "widgets/LayerColor.h"

class Gun_07_02 : public GunBomb {
 public:
  static Gun_07_02* create();
  // Reads "ccb/Gun/08/gun_08_02.ccbi"; null when the file holds no Gun_07_02.
  static Gun_07_02* createNode();
  ~Gun_07_02() override;

  virtual void onTouchesBegan(const std::vector<ge::Touch*>& touches, ge::Event* event);
  virtual void onTouchesMoved(const std::vector<ge::Touch*>& touches, ge::Event* event);
  virtual void onTouchesEnded(const std::vector<ge::Touch*>& touches, ge::Event* event);
  void onBombFinished(ge::Node* node) override;

  bool onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) override;
  void onNodeLoaded(ge::Node* node, ge::NodeLoader* loader) override;
  void addTouchesListener();

  // --- reading the state (tests) -----------------------------------------------
  bool isPulling() const { return pulling; }
  const ge::Vec2& getRingHome() const { return ringHome; }
  ge::LayerColor* getStartZone() const { return startZone.get(); }

 protected:
  template <class T, class... Args>
  friend T* ge::createRef(Args&&... args);
  Gun_07_02() = default;

 private:
  // The ring has left the start zone.
  bool ringOutOfStartZone() const;

  bool pulling = false;
  ge::Vec2 ringHome;
  ge::RefPtr<ge::LayerColor> startZone;  // "lc_bomb_start"
};

class Gun_07_02Loader : public ge::LayerLoader {
 public:
  static Gun_07_02Loader* loader();

 protected:
  ge::Node* createNode(ge::Node* parent, ge::PropertyReader& props) override;
};

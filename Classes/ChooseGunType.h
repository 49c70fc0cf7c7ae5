#pragma once
// The main menu: one button per weapon category, each opening that
// category's gun browser on top of the menu. A hint layer for new players
// shows until the player has chosen a category once. The back key asks the
// Java side to leave the app.

#include <array>

#include "core/Event.h"
#include "core/Scene.h"
#include "layout/LayoutInterfaces.h"
#include "layout/NodeLoader.h"
#include "widgets/ControlButton.h"

class ChooseGunType : public ge::Layer,
                      public ge::SelectorResolver,
                      public ge::MemberAssigner,
                      public ge::NodeLoaderListener {
 public:
  // The screen's layout; the host checks it can be read before the launch.
  static constexpr const char* kLayoutFile = "ccb/UI/ChooseGunType.ccbi";

  static constexpr int kTypeCount = 8;

  static ChooseGunType* create();
  static ge::Scene* createScene();
  static ChooseGunType* createNode();
  ~ChooseGunType() override;

  void onType01Btn(ge::Ref* sender, ge::Control::EventType event);
  void onType02Btn(ge::Ref* sender, ge::Control::EventType event);
  void onType03Btn(ge::Ref* sender, ge::Control::EventType event);
  void onType04Btn(ge::Ref* sender, ge::Control::EventType event);
  void onType05Btn(ge::Ref* sender, ge::Control::EventType event);
  void onType06Btn(ge::Ref* sender, ge::Control::EventType event);
  void onType07Btn(ge::Ref* sender, ge::Control::EventType event);
  void onType08Btn(ge::Ref* sender, ge::Control::EventType event);
  // Opens the browser of the category at 0-based position n.
  void onTypeMenu(int n);

  void onEnter() override;
  virtual void onKeyPressed(ge::EventKeyboard::KeyCode code, ge::Event* event);

  // Position 0 to 7; null outside.
  ge::ControlButton* getTypeButton(int position) const;
  ge::Layer* getNewPlayerLayer() const { return newPlayerLayer.get(); }

  bool onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) override;
  ge::ControlHandler onResolveControlSelector(ge::Ref* target, const char* selectorName) override;
  ge::MenuItemHandler onResolveMenuItemSelector(ge::Ref* target, const char* selectorName) override;
  void onNodeLoaded(ge::Node* node, ge::NodeLoader* loader) override;

 protected:
  template <class T, class... Args>
  friend T* ge::createRef(Args&&... args);
  ChooseGunType() = default;

 private:
  void addBackKeyListener();
  // Hides the hint once the player has chosen a category, or when this app
  // version has no locked guns. Never shows it.
  void applyNewPlayerRule();

  std::array<ge::RefPtr<ge::ControlButton>, kTypeCount> typeButtons;  // "btn_type_01" .. "btn_type_08"
  ge::RefPtr<ge::Layer> newPlayerLayer;                                // "layer_new_player"
};

class ChooseGunTypeLoader : public ge::LayerLoader {
 public:
  static ChooseGunTypeLoader* loader();

 protected:
  ge::Node* createNode(ge::Node* parent, ge::PropertyReader& props) override;
};

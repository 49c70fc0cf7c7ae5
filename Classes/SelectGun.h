#pragma once
// The gun browser of one category: its guns two to a page on a horizontally
// paged table view, the category's picture, title picture and name, page
// buttons, a page indicator and a back button. A guide layer covers the
// screen until the player has tapped a gun preview once.
//
// Besides the layout hooks the screen is its table view's data source and
// delegate: one cell (SelectGunCell) per pair of guns.

#include "core/Event.h"
#include "core/Ref.h"
#include "core/Scene.h"
#include "layout/LayoutInterfaces.h"
#include "layout/NodeLoader.h"
#include "widgets/ControlButton.h"
#include "widgets/Label.h"
#include "widgets/Sprite.h"
#include "widgets/TableView.h"

class DataGunInfo;
class DataGunType;
class QXPageController;

class SelectGun : public ge::Layer,
                  public ge::SelectorResolver,
                  public ge::MemberAssigner,
                  public ge::NodeLoaderListener,
                  public ge::TableViewDataSource,
                  public ge::TableViewDelegate {
 public:
  // A page: one cell, exactly the width of the view.
  static constexpr float kCellWidth = 1000;
  static constexpr float kCellHeight = 720;
  static constexpr int kNewPlayerCoverZOrder = 10;

  static SelectGun* create();
  static ge::Scene* createScene(DataGunType* type);
  static SelectGun* createNode();
  ~SelectGun() override;

  void initUI();
  void createTableView();
  void createPageController();
  void addNewPlayerGuideCover();
  void addBackKeyListener();
  void addTouchListener();

  // The gun at position 2n of the category; null past the end of the list.
  DataGunInfo* leftGunInfoWithIndex(long n) const;
  // The gun at position 2n + 1; null when the list has no such position.
  DataGunInfo* rightGunInfoWithIndex(long n) const;

  void onPrePageBtn(ge::Ref* sender, ge::Control::EventType event);
  void onNextPageBtn(ge::Ref* sender, ge::Control::EventType event);
  void onBackBtn(ge::Ref* sender, ge::Control::EventType event);

  void onEnter() override;
  virtual void onKeyPressed(ge::EventKeyboard::KeyCode code, ge::Event* event);

  // --- table view ---------------------------------------------------------------
  ge::Size cellSizeForTable(ge::TableView* table) override;
  ge::Size tableCellSizeForIndex(ge::TableView* table, ssize_t idx) override;
  ge::TableViewCell* tableCellAtIndex(ge::TableView* table, ssize_t idx) override;
  ssize_t numberOfCellsInTableView(ge::TableView* table) override;
  void scrollViewDidScroll(ge::ScrollView* view) override;
  void tableCellTouched(ge::TableView* table, ge::TableViewCell* cell) override;

  // --- layout binding -------------------------------------------------------------
  bool onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) override;
  ge::ControlHandler onResolveControlSelector(ge::Ref* target, const char* selectorName) override;
  ge::MenuItemHandler onResolveMenuItemSelector(ge::Ref* target, const char* selectorName) override;
  void onNodeLoaded(ge::Node* node, ge::NodeLoader* loader) override;

  // --- reading the state (tests) ------------------------------------------------------
  DataGunType* getGunType() const { return gunType; }
  ge::TableView* getTableView() const { return tableView; }
  QXPageController* getPageController() const { return pageController; }
  ge::Sprite* getGirlSprite() const { return girlSprite.get(); }
  ge::Sprite* getTitleSprite() const { return titleSprite.get(); }
  ge::Label* getTitleLabel() const { return titleLabel.get(); }
  ge::Layer* getNewPlayerLayer() const { return newPlayerLayer.get(); }

 protected:
  template <class T, class... Args>
  friend T* ge::createRef(Args&&... args);
  SelectGun() = default;

 private:
  // Touches that begin outside the table view are the screen's own.
  bool onTouchBegan(ge::Touch* touch, ge::Event* event);
  ssize_t cellCount() const;
  int currentPage() const;

  ge::RefPtr<ge::Sprite> pageControllerSprite;  // "sp_pageController"
  ge::RefPtr<ge::Sprite> girlSprite;            // "sp_girl"
  ge::RefPtr<ge::Sprite> titleSprite;           // "sp_title"
  ge::RefPtr<ge::Label> titleLabel;             // "lb_title"
  ge::RefPtr<ge::Layer> newPlayerLayer;         // "layer_new_player"
  DataGunType* gunType = nullptr;               // not owned
  ge::TableView* tableView = nullptr;           // child
  QXPageController* pageController = nullptr;   // child
};

class SelectGunLoader : public ge::LayerLoader {
 public:
  static SelectGunLoader* loader();

 protected:
  ge::Node* createNode(ge::Node* parent, ge::PropertyReader& props) override;
};

/*
 * Shows the guns of one category two to a cell in a horizontally paged table, with page dots,
 * arrow buttons, a back key and a guide cover for new players. createScene reads the layout, sets
 * the category and only then calls initUI, which builds the table and after it the dots. The table
 * calls back for cell count, size and contents. The current page is read from the table whenever
 * needed: buttons ask the pager to move, and the dots follow through scrollViewDidScroll.
 */
#include "SelectGun.h"

#include <string>
#include <vector>

#include "DataGunType.h"
#include "GameLoaders.h"
#include "QXAndroidUtils.h"
#include "QXPageController.h"
#include "SelectGunCell.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventListener.h"
#include "core/Log.h"
#include "core/Touch.h"
#include "engine-changes/paging/ScrollViewPaging.h"
#include "layout/LayoutReader.h"
#include "layout/MemberBinding.h"
#include "resources/UserDefault.h"

namespace {

constexpr const char* kLayoutFile = "ccb/UI/SelectGun.ccbi";
constexpr const char* kGuideDoneKey = "newPlayerGuide_chooseGun";
constexpr const char* kPageAdPosition = "11";
constexpr const char* kBackAdPosition = "2";

std::string formatWithType(const char* pattern, const std::string& type) {
  std::string out(pattern);
  // The pattern must contain "%s": find would otherwise return npos and replace would throw. With
  // type "x", "girl_%s.png" becomes "girl_x.png".
  out.replace(out.find("%s"), 2, type);
  return out;
}

}  // namespace

SelectGun* SelectGun::create() { return ge::createRef<SelectGun>(); }

SelectGun::~SelectGun() { ge::log("~SelectGun"); }

ge::Scene* SelectGun::createScene(DataGunType* type) {
  GE_EXPECT(type != nullptr, "SelectGun::createScene needs a category");
  ge::Scene* scene = ge::Scene::create();
  SelectGun* layer = createNode();
  // An unreadable layout gives an empty scene, not null, so the result can't be used to detect the
  // failure.
  if (layer == nullptr) return scene;
  layer->gunType = type;
  layer->initUI();
  scene->addChild(layer);
  return scene;
}

SelectGun* SelectGun::createNode() {
  ge::LayoutReader reader(GameLoaders::library());
  return dynamic_cast<SelectGun*>(reader.readNodeGraphFromFile(kLayoutFile));
}

// --- layout binding ------------------------------------------------------------

bool SelectGun::onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) {
  ge::MemberBinder bind(this, target, memberName, node);
  // initUI and onEnter use these five members without null checks, so the layout has to supply
  // them all.
  bind("sp_pageController", pageControllerSprite)("sp_girl", girlSprite)("sp_title", titleSprite)(
      "lb_title", titleLabel)("layer_new_player", newPlayerLayer);
  GE_ASSERT(!bind.wrongClass(), "SelectGun: layout member of the wrong class");
  return bind.claimed();
}

ge::ControlHandler SelectGun::onResolveControlSelector(ge::Ref* target, const char* selectorName) {
  return ge::findControlSelector(this, target, selectorName,
                                 {{"onPrePageBtn", &SelectGun::onPrePageBtn},
                                  {"onNextPageBtn", &SelectGun::onNextPageBtn},
                                  {"onBackBtn", &SelectGun::onBackBtn}});
}

ge::MenuItemHandler SelectGun::onResolveMenuItemSelector(ge::Ref*, const char*) { return nullptr; }

void SelectGun::onNodeLoaded(ge::Node*, ge::NodeLoader*) {
  // Both listeners are registered while the layout is being read, before initUI has made the
  // table; the null check in onTouchBegan covers that interval.
  addTouchListener();
  addBackKeyListener();
}

// --- screen ----------------------------------------------------------------------

void SelectGun::initUI() {
  createTableView();
  createPageController();
  if (gunType == nullptr) return;  // no category: an empty browser, not a crash
  titleLabel->setString(gunType->getName());
  girlSprite->setSpriteFrame(formatWithType("girl_%s.png", gunType->getType()));
  titleSprite->setSpriteFrame(formatWithType("button_gun_type_%s.png", gunType->getType()));
}

void SelectGun::createTableView() {
  const ge::Size cellSize = cellSizeForTable(nullptr);
  // The table asks for its cells while it is made, so the category must be set.
  tableView = ge::TableView::create(this, cellSize);
  tableView->setDirection(ge::ScrollView::Direction::HORIZONTAL);
  tableView->setVerticalFillOrder(ge::TableView::VerticalFillOrder::TOP_DOWN);
  const ge::Size window = ge::Director::getInstance()->getWinSize();
  // Centres one cell's width in the window: a window 800 wide and a cell 600 wide give x = 100.
  tableView->setPosition((window.width - cellSize.width) / 2, 0);
  tableView->setDelegate(this);
  // A page is exactly one cell, the width of the view.
  ge::Paging paging(*tableView);
  // The wrapper lasts only for this method; currentPage and the buttons make their own over the
  // same table.
  paging.setPaged(true);
  paging.setPageAdjustSize(ge::Size::ZERO);
  addChild(tableView);
}

void SelectGun::createPageController() {
  pageController = QXPageController::create();
  // One dot per cell. An empty category passes 0, which setNumberOfPages ignores, so no dots
  // appear.
  pageController->setNumberOfPages(static_cast<long>(cellCount()));
  // The layout's sprite is only a placeholder: the dots take over its anchor and position, which
  // must be read before it is removed. Its position has to be in this layer's coordinates, as the
  // dots become the layer's child.
  pageController->setAnchorPoint(pageControllerSprite->getAnchorPoint());
  pageController->setPosition(pageControllerSprite->getPosition());
  addChild(pageController);
  pageControllerSprite->removeFromParent();
}

void SelectGun::onEnter() {
  ge::log("selectgun onenter");
  ge::Layer::onEnter();
  // Runs at every entry, so the stored flag is looked at again when the player returns from
  // another scene.
  addNewPlayerGuideCover();
}

void SelectGun::addNewPlayerGuideCover() {
  const bool guideDone = ge::UserDefault::getInstance()->getBoolForKey(kGuideDoneKey, false);
  if (!guideDone) {
    // The table and dots are added in code after the layout's nodes, so the cover is given its own
    // z-order to lie above them.
    newPlayerLayer->setLocalZOrder(kNewPlayerCoverZOrder);
    newPlayerLayer->setVisible(true);
  } else {
    newPlayerLayer->setVisible(false);
  }
}

DataGunInfo* SelectGun::leftGunInfoWithIndex(long n) const {
  if (gunType == nullptr) return nullptr;
  const std::vector<DataGunInfo*> guns = gunType->getGuns();
  // Cell n holds guns 2n and 2n + 1, so cell 1 shows guns 2 and 3. A negative n would wrap to a
  // huge value here, but the n >= 0 test below rejects it before any access.
  const size_t position = static_cast<size_t>(2 * n);
  return n >= 0 && position < guns.size() ? guns[position] : nullptr;
}

DataGunInfo* SelectGun::rightGunInfoWithIndex(long n) const {
  if (gunType == nullptr) return nullptr;
  const std::vector<DataGunInfo*> guns = gunType->getGuns();
  // An odd count leaves the last cell without a right gun: with 5 guns, cell 2 asks for position 5
  // and gets null.
  const size_t position = static_cast<size_t>(2 * n + 1);
  return n >= 0 && position < guns.size() ? guns[position] : nullptr;
}

ssize_t SelectGun::cellCount() const {
  const ssize_t guns = gunType != nullptr ? static_cast<ssize_t>(gunType->getGuns().size()) : 0;
  // Half the guns, rounded up: 4 guns give 2 cells, 5 give 3. Zero needs its own case because -1 /
  // 2 truncates to 0 and the formula would report one cell.
  return guns == 0 ? 0 : (guns - 1) / 2 + 1;
}

int SelectGun::currentPage() const { return ge::Paging(*tableView).currentPage(); }

// --- buttons and keys --------------------------------------------------------------

// The buttons at either end do not move, but still ask for the interstitial.
void SelectGun::onPrePageBtn(ge::Ref*, ge::Control::EventType) {
  const int page = currentPage();
  QXAndroidUtils::showIntersitialAtPos(kPageAdPosition);
  if (page - 1 >= 0) ge::Paging(*tableView).qxMoveToPageWithAnimation(page - 1);
}

void SelectGun::onNextPageBtn(ge::Ref*, ge::Control::EventType) {
  const int page = currentPage();
  QXAndroidUtils::showIntersitialAtPos(kPageAdPosition);
  // Pages count from 0, so with 3 cells page 2 is the last and a move to 3 is not made.
  if (page + 1 < cellCount()) ge::Paging(*tableView).qxMoveToPageWithAnimation(page + 1);
}

void SelectGun::onBackBtn(ge::Ref*, ge::Control::EventType) {
  ge::Director::getInstance()->popScene();
  // Uses no member of this layer, so it does not depend on the layer surviving the pop.
  QXAndroidUtils::showIntersitialAtPos(kBackAdPosition);
}

// Scene-graph priority: a browser covered by a firing range hears no keys.
void SelectGun::addBackKeyListener() {
  auto* listener = ge::EventListenerKeyboard::create();
  listener->onKeyPressed = [this](ge::EventKeyboard::KeyCode code, ge::Event* e) { onKeyPressed(code, e); };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void SelectGun::onKeyPressed(ge::EventKeyboard::KeyCode code, ge::Event*) {
  if (code != ge::EventKeyboard::KeyCode::KEY_BACK) return;
  // Takes the same path as the back button, ad request included; onBackBtn ignores both arguments.
  onBackBtn(this, ge::Control::EventType::TOUCH_UP_INSIDE);
}

void SelectGun::addTouchListener() {
  auto* listener = ge::EventListenerTouchOneByOne::create();
  // A touch that onTouchBegan claims goes no further to listeners behind this one. The empty move
  // and end handlers mean that claiming it has no other effect.
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [this](ge::Touch* touch, ge::Event* e) { return onTouchBegan(touch, e); };
  listener->onTouchMoved = [](ge::Touch*, ge::Event*) {};
  listener->onTouchEnded = [](ge::Touch*, ge::Event*) {};
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

// Touches inside the table view are left to it and to the gun previews.
bool SelectGun::onTouchBegan(ge::Touch* touch, ge::Event*) {
  if (tableView == nullptr) return true;
  const ge::Vec2 point = tableView->convertToNodeSpace(touch->getLocation());
  const ge::Size size = tableView->getBoundingBox().size;
  // The point is in the table's own space, so the rectangle starts at 0, 0 and not at the table's
  // position.
  return !ge::Rect(0, 0, size.width, size.height).containsPoint(point);
}

// --- table view ---------------------------------------------------------------------

ge::Size SelectGun::cellSizeForTable(ge::TableView*) { return ge::Size(kCellWidth, kCellHeight); }

ge::Size SelectGun::tableCellSizeForIndex(ge::TableView* table, ssize_t) { return cellSizeForTable(table); }

ssize_t SelectGun::numberOfCellsInTableView(ge::TableView*) { return cellCount(); }

ge::TableViewCell* SelectGun::tableCellAtIndex(ge::TableView* table, ssize_t idx) {
  // With no cell to reuse, the cast yields null and a new one is made. A reused cell still shows
  // its former guns, so both sides are updated each time, with null for a missing gun.
  auto* cell = dynamic_cast<SelectGunCell*>(table->dequeueCell());
  if (cell == nullptr) cell = SelectGunCell::createNode();
  cell->updateWithInfo(leftGunInfoWithIndex(idx), rightGunInfoWithIndex(idx));
  return cell;
}

void SelectGun::scrollViewDidScroll(ge::ScrollView*) {
  // The table gets its delegate before the dots exist, so a scroll reported that early must be
  // ignored.
  if (pageController != nullptr) pageController->setCurrentPage(currentPage());
}

// The previews handle their own taps.
void SelectGun::tableCellTouched(ge::TableView*, ge::TableViewCell*) {}

SelectGunLoader* SelectGunLoader::loader() { return ge::createRef<SelectGunLoader>(); }

ge::Node* SelectGunLoader::createNode(ge::Node*, ge::PropertyReader&) { return SelectGun::create(); }

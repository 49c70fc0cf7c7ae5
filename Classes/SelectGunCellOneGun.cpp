/*
 * Builds one gun's preview from a layout file, mirrors it when asked, and turns a tap on it into a
 * pushed scene. While createNode reads the layout, onAssignMember collects the parts and
 * onNodeLoaded adds the touch listener; the gun pointer is set after that. onEnter and openGun
 * both use that pointer, so a preview has to come from createNode before it is shown. The touch
 * handlers share tapArmed and touchStart: a touch arms the tap, movement disarms it, and the
 * release opens the gun if it is still armed.
 */
#include "SelectGunCellOneGun.h"

#include <cmath>

#include "DataGunInfo.h"
#include "DataGunType.h"
#include "DataManager.h"
#include "GameLoaders.h"
#include "Gun.h"
#include "GunBomb.h"
#include "GunRocket.h"
#include "QXAndroidUtils.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventListener.h"
#include "core/Log.h"
#include "layout/LayoutReader.h"
#include "layout/MemberBinding.h"
#include "resources/UserDefault.h"

namespace {

// Set to true by openGun and not read here.
constexpr const char* kGuideDoneKey = "newPlayerGuide_chooseGun";
constexpr const char* kOpenAdPosition = "3";
// Within this type, index "01" opens the rocket screen and "02" the bomb screen; any other index
// takes the ordinary path in openGun.
constexpr const char* kSpecialType = "08";
constexpr const char* kRocketIndex = "01";
constexpr const char* kBombIndex = "02";

// Type "08" with index "01" gives "ccb/Gun/08/gun_preview_08_01.ccbi"; the type appears twice, as
// folder and in the file name.
std::string previewLayoutFile(DataGunInfo* gun) {
  const std::string type = gun->getGunType()->getType();
  return "ccb/Gun/" + type + "/gun_preview_" + type + "_" + gun->getIndex() + ".ccbi";
}

// With width 400, a node at x 100 with anchor 0.25 goes to x 300 with anchor 0.75. Both must
// change together, or the node's edges would not land on their mirror image.
void mirrorAnchorAndX(ge::Node* node, float width) {
  const ge::Vec2 anchor = node->getAnchorPoint();
  node->setAnchorPoint(ge::Vec2(1 - anchor.x, anchor.y));
  node->setPositionX(width - node->getPositionX());
}

// A screen that could not be built arrives as null and leaves the current scene running.
void pushIfAny(ge::Scene* scene) {
  if (scene != nullptr) ge::Director::getInstance()->pushScene(scene);
}

}  // namespace

SelectGunCellOneGun* SelectGunCellOneGun::create() { return ge::createRef<SelectGunCellOneGun>(); }

SelectGunCellOneGun::~SelectGunCellOneGun() { ge::log("~SelectGunCellOneGun"); }

// A bad preview asset costs its gun's place on the page, not the browser.
SelectGunCellOneGun* SelectGunCellOneGun::createNode(DataGunInfo* gun, std::string side) {
  if (gun == nullptr) return nullptr;
  const std::string file = previewLayoutFile(gun);
  ge::LayoutReader reader(GameLoaders::library());
  // The cast also turns a root node of another class into null, so both failures end in the same
  // branch.
  auto* root = dynamic_cast<SelectGunCellOneGun*>(reader.readNodeGraphFromFile(file));
  if (root == nullptr || !root->hasAllMembers()) {
    ge::log("SelectGunCellOneGun: preview %s cannot be read; gun %s left out", file.c_str(),
            gun->getIndex().c_str());
    return nullptr;
  }
  // The layout callbacks have already run by now, so none of them may use the gun.
  root->gun = gun;
  if (side == "left") {
    root->flipToLeft();
  } else {
    root->flipToRight();
  }
  return root;
}

// --- layout binding ------------------------------------------------------------

bool SelectGunCellOneGun::onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) {
  ge::MemberBinder bind(this, target, memberName, node);
  // These strings are matched against the names stored in the layout, so "sp_gun_locak" has to
  // keep its spelling unless the layouts change too.
  bind("sp_gun", gunSprite)("sp_gun_locak", lockSign)("sp_gun_bg", gunBackground)("lb_title", titleLabel)(
      "lc_bg", backgroundLayer)("lc_touch", touchLayer);
  GE_ASSERT(!bind.wrongClass(), "SelectGunCellOneGun: layout member of the wrong class");
  return bind.claimed();
}

ge::ControlHandler SelectGunCellOneGun::onResolveControlSelector(ge::Ref*, const char*) { return nullptr; }

ge::MenuItemHandler SelectGunCellOneGun::onResolveMenuItemSelector(ge::Ref*, const char*) { return nullptr; }

// Members may be missing here; createNode then drops the preview.
void SelectGunCellOneGun::onNodeLoaded(ge::Node*, ge::NodeLoader*) {
  addTouchesListener();
  if (backgroundLayer) backgroundLayer->setVisible(false);
  // Hidden, the touch area still gives its bounding box.
  if (touchLayer) touchLayer->setVisible(false);
}

// flipX, onEnter and touchesArea dereference these members without a check; this test in
// createNode is what allows that.
bool SelectGunCellOneGun::hasAllMembers() const {
  return gunSprite && gunBackground && lockSign && titleLabel && backgroundLayer && touchLayer;
}

// --- look ----------------------------------------------------------------------------

void SelectGunCellOneGun::onEnter() {
  // The sign stays for a locked gun and a new player, the same condition under which openGun
  // refuses an ordinary gun. Change the two together. This line can hide the sign but does not
  // bring it back.
  if (gun->isUnlocked() || !DataManager::isNewPlayer()) lockSign->setVisible(false);
  ge::Layer::onEnter();
}

// The layouts are drawn for the left slot.
void SelectGunCellOneGun::flipToLeft() {}

void SelectGunCellOneGun::flipToRight() { flipX(); }

void SelectGunCellOneGun::flipX() {
  const float width = getContentSize().width;
  for (ge::Sprite* sprite : {gunSprite.get(), gunBackground.get(), lockSign.get()}) {
    mirrorAnchorAndX(sprite, width);
    // Toggled rather than set, so a picture the layout already flips ends up unflipped.
    sprite->setFlippedX(!sprite->isFlippedX());
    // A mirrored tilt turns the other way: 30 degrees becomes 330, which is the same as -30.
    sprite->setRotation(360 - sprite->getRotation());
  }
  // The title moves to the mirrored place but its text still reads forwards.
  mirrorAnchorAndX(titleLabel.get(), width);
}

// --- touches -------------------------------------------------------------------------

// All at once and not swallowing: the table view drags with the same touches.
void SelectGunCellOneGun::addTouchesListener() {
  auto* listener = ge::EventListenerTouchAllAtOnce::create();
  listener->onTouchesBegan = [this](const std::vector<ge::Touch*>& t, ge::Event* e) { onTouchesBegan(t, e); };
  listener->onTouchesMoved = [this](const std::vector<ge::Touch*>& t, ge::Event* e) { onTouchesMoved(t, e); };
  listener->onTouchesEnded = [this](const std::vector<ge::Touch*>& t, ge::Event* e) { onTouchesEnded(t, e); };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

bool SelectGunCellOneGun::touchesArea(const ge::Touch* touch) const {
  // The bounding box is in the coordinates of the layer's parent, so the touch is converted to
  // that space and not to the layer's own.
  const ge::Vec2 point = touchLayer->getParent()->convertToNodeSpace(touch->getLocation());
  return touchLayer->getBoundingBox().containsPoint(point);
}

void SelectGunCellOneGun::onTouchesBegan(const std::vector<ge::Touch*>& touches, ge::Event*) {
  ge::log("SelectGunCellOneGun::onTouchesBegan");
  // Cleared first, so a touch outside the area cannot inherit an armed tap from the previous one.
  tapArmed = false;
  if (touches.empty()) return;
  if (touchesArea(touches.front())) {
    tapArmed = true;
    touchStart = touches.front()->getLocation();
  }
}

void SelectGunCellOneGun::onTouchesMoved(const std::vector<ge::Touch*>& touches, ge::Event*) {
  if (touches.empty()) return;
  const ge::Vec2 location = touches.front()->getLocation();
  // Measured per axis: from (100, 100) a move to (104, 104) is still a tap, one to (105, 100) is
  // not. Once disarmed, the tap stays so even if the finger returns to its start.
  if (std::fabs(location.x - touchStart.x) >= kTapSlop || std::fabs(location.y - touchStart.y) >= kTapSlop) {
    tapArmed = false;
  }
}

void SelectGunCellOneGun::onTouchesEnded(const std::vector<ge::Touch*>& touches, ge::Event*) {
  ge::log("SelectGunCellOneGun::onTouchesEnded");
  if (!isVisible() || touches.empty()) return;
  // The release must be inside the area as well as the start.
  if (tapArmed && touchesArea(touches.front())) openGun();
}

void SelectGunCellOneGun::openGun() {
  // First of all, so that a tap on a gun that stays shut also ends the guide.
  ge::UserDefault::getInstance()->setBoolForKey(kGuideDoneKey, true);
  const std::string type = gun->getGunType()->getType();
  const std::string index = gun->getIndex();
  // The special weapons open whatever their lock state, and without an ad.
  if (type == kSpecialType && index == kRocketIndex) return pushIfAny(GunRocket::createScene(gun));
  if (type == kSpecialType && index == kBombIndex) return pushIfAny(GunBomb::createScene(gun));
  if (!gun->isUnlocked() && DataManager::isNewPlayer()) return;
  ge::Scene* range = Gun::createScene(gun);
  // No range layout: nothing opens, so no ad either.
  if (range == nullptr) return;
  // Pushed, not replaced, so the browser remains beneath the range.
  ge::Director::getInstance()->pushScene(range);
  QXAndroidUtils::showIntersitialAtPos(kOpenAdPosition);
}

SelectGunCellOneGunLoader* SelectGunCellOneGunLoader::loader() { return ge::createRef<SelectGunCellOneGunLoader>(); }

ge::Node* SelectGunCellOneGunLoader::createNode(ge::Node*, ge::PropertyReader&) {
  return SelectGunCellOneGun::create();
}

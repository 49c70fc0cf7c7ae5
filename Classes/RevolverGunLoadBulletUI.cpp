/*
 * Draws the cylinder's chambers as sprites and turns touches into changes of the controller's
 * states. While the layout is read, onAssignMember fills the twelve sprite references and
 * onNodeLoaded gathers them into two rows; createScene then attaches the controller and draws for
 * the first time. A touch fetches a copy of the states, changes it, writes it back and redraws, so
 * the controller remains the one owner of what is loaded.
 */
#include "RevolverGunLoadBulletUI.h"

#include <algorithm>
#include <cstddef>

#include "GameLoaders.h"
#include "RevolverGunBulletController.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventListener.h"
#include "core/Log.h"
#include "layout/LayoutReader.h"
#include "layout/MemberBinding.h"

namespace {

constexpr const char* kLayoutFile = "ccb/Gun/02/LoadBullet_02_01.ccbi";

bool touches(ge::Sprite* sprite, const ge::Vec2& location) {
  // The bounding box is in the parent's coordinates, so the touch is converted to the parent's
  // space, not the sprite's own. The sprite must therefore have a parent.
  return sprite->getBoundingBox().containsPoint(sprite->getParent()->convertToNodeSpace(location));
}

}  // namespace

RevolverGunLoadBulletUI* RevolverGunLoadBulletUI::create() { return ge::createRef<RevolverGunLoadBulletUI>(); }

RevolverGunLoadBulletUI::~RevolverGunLoadBulletUI() { ge::log("~RevolverGunLoadBulletUI"); }

RevolverGunLoadBulletUI* RevolverGunLoadBulletUI::createNode() {
  ge::LayoutReader reader(GameLoaders::library());
  // The cast gives null both for a layout that could not be read and for a root of another class,
  // so one check covers both.
  auto* root = dynamic_cast<RevolverGunLoadBulletUI*>(reader.readNodeGraphFromFile(kLayoutFile));
  if (root == nullptr) ge::log("RevolverGunLoadBulletUI: no loading screen in %s", kLayoutFile);
  return root;
}

ge::Scene* RevolverGunLoadBulletUI::createScene(RevolverGunBulletController* controller) {
  RevolverGunLoadBulletUI* layer = createNode();
  if (layer == nullptr) return nullptr;
  ge::Scene* scene = ge::Scene::create();
  // Must come before requestLayout, which uses the controller at once. The pointer is not owned:
  // the controller has to outlive this screen.
  layer->bulletController = controller;
  layer->requestLayout();
  scene->addChild(layer);
  return scene;
}

// --- layout binding ------------------------------------------------------------------

bool RevolverGunLoadBulletUI::onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) {
  ge::MemberBinder bind(this, target, memberName, node);
  // The number in each name must match its field, because onNodeLoaded relies on that numbering to
  // put chamber sprites in cylinder order.
  bind("sp_loaded_bullet_1", spLoadedBullet1)("sp_loaded_bullet_2", spLoadedBullet2)(
      "sp_loaded_bullet_3", spLoadedBullet3)("sp_loaded_bullet_4", spLoadedBullet4)(
      "sp_loaded_bullet_5", spLoadedBullet5)("sp_loaded_bullet_6", spLoadedBullet6)("sp_bullet_1", spBullet1)(
      "sp_bullet_2", spBullet2)("sp_bullet_3", spBullet3)("sp_bullet_4", spBullet4)("sp_bullet_5", spBullet5)(
      "sp_bullet_6", spBullet6);
  GE_ASSERT(!bind.wrongClass(), "RevolverGunLoadBulletUI: layout member of the wrong class");
  return bind.claimed();
}

ge::ControlHandler RevolverGunLoadBulletUI::onResolveControlSelector(ge::Ref*, const char*) { return nullptr; }

ge::MenuItemHandler RevolverGunLoadBulletUI::onResolveMenuItemSelector(ge::Ref* target, const char* selectorName) {
  return ge::findMenuItemSelector(this, target, selectorName, {{"onBackMenu", &RevolverGunLoadBulletUI::onBackMenu}});
}

void RevolverGunLoadBulletUI::onNodeLoaded(ge::Node*, ge::NodeLoader*) {
  addTouchesListener();
  // Sprite 1 stands for state 0, sprite 6 for state 5. The vectors hold plain pointers; the
  // reference-counted fields keep the sprites alive.
  loadedBullets = {spLoadedBullet1.get(), spLoadedBullet2.get(), spLoadedBullet3.get(),
                   spLoadedBullet4.get(), spLoadedBullet5.get(), spLoadedBullet6.get()};
  spareBullets = {spBullet1.get(), spBullet2.get(), spBullet3.get(),
                  spBullet4.get(), spBullet5.get(), spBullet6.get()};
}

// --- the cylinder's pictures --------------------------------------------------------

void RevolverGunLoadBulletUI::requestLayout() {
  const std::vector<bool> states = bulletController->getBulletStates();
  for (size_t i = 0; i < loadedBullets.size(); ++i) {
    // A sprite without a matching state is hidden instead of reading past the end.
    loadedBullets[i]->setVisible(i < states.size() && states[i]);
  }
  // Loading a chamber takes a cartridge from the table.
  const size_t loaded = static_cast<size_t>(std::count(states.begin(), states.end(), true));
  // With two chambers loaded, spares 0 and 1 are hidden and 2 to 5 stay, so loaded and spare
  // cartridges add up to six.
  for (size_t j = 0; j < spareBullets.size(); ++j) spareBullets[j]->setVisible(j >= loaded);
  bulletController->setBulletStates(states);
}

void RevolverGunLoadBulletUI::onLoadedBulletTouched(ge::Sprite* chamber) {
  std::vector<bool> states = bulletController->getBulletStates();
  // The tag serves directly as the index, so the layout has to number the chambers from 0.
  const int index = chamber->getTag();
  // A tag that names no chamber would write outside the cylinder.
  if (index < 0 || static_cast<size_t>(index) >= states.size()) return;
  states[index] = !states[index];
  // The states above are a copy; without this call the toggle would be lost and requestLayout
  // would draw the old cylinder.
  bulletController->setBulletStates(states);
  requestLayout();
}

void RevolverGunLoadBulletUI::onBulletsTouhed() {
  std::vector<bool> states = bulletController->getBulletStates();
  // Fullness is read from the pictures, which requestLayout keeps in step with the states. Five
  // visible chambers count as not full and all become loaded; six visible ones are all emptied.
  const bool full = std::all_of(loadedBullets.begin(), loadedBullets.end(),
                                [](ge::Sprite* chamber) { return chamber->isVisible(); });
  std::fill(states.begin(), states.end(), !full);
  bulletController->setBulletStates(states);
  requestLayout();
}

// Nothing has to be saved here, since each change has already reached the controller.
void RevolverGunLoadBulletUI::onBackMenu(ge::Ref*) { ge::Director::getInstance()->popScene(); }

// --- touches ----------------------------------------------------------------------------

void RevolverGunLoadBulletUI::addTouchesListener() {
  auto* listener = ge::EventListenerTouchAllAtOnce::create();
  listener->onTouchesBegan = [this](const std::vector<ge::Touch*>& t, ge::Event* e) { onTouchesBegan(t, e); };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

// Hidden chambers take part: the place of an empty chamber is touched to load it.
void RevolverGunLoadBulletUI::onTouchesBegan(const std::vector<ge::Touch*>& touchSet, ge::Event*) {
  if (touchSet.empty()) return;
  // Only the first touch of a group counts; further fingers landing with it are ignored.
  const ge::Vec2 location = touchSet.front()->getLocation();
  for (ge::Sprite* chamber : loadedBullets) {
    if (touches(chamber, location)) onLoadedBulletTouched(chamber);
  }
  // Spares are tested while hidden too: a full cylinder hides all of them, and touching their
  // place is what empties it again.
  for (ge::Sprite* spare : spareBullets) {
    if (touches(spare, location)) onBulletsTouhed();
  }
}

// --- loader ---------------------------------------------------------------------------------

RevolverGunLoadBulletUILoader* RevolverGunLoadBulletUILoader::loader() {
  return ge::createRef<RevolverGunLoadBulletUILoader>();
}

ge::Node* RevolverGunLoadBulletUILoader::createNode(ge::Node*, ge::PropertyReader&) {
  return RevolverGunLoadBulletUI::create();
}

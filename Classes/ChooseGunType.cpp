/*
 * Builds the menu from its layout and turns a button press into a pushed gun browser. createScene
 * has the layout read; during that read the buttons and the hint layer are bound, the selectors
 * resolved, and onNodeLoaded adds the key listener. The numbered handlers end in onTypeMenu, which
 * looks up the category by position. The stored flag it clears is the one applyNewPlayerRule reads
 * on load and at each entry.
 */
#include "ChooseGunType.h"

#include <string>

#include "ConfigData.h"
#include "DataManager.h"
#include "GameLoaders.h"
#include "QXAndroidUtils.h"
#include "SelectGun.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/EventListener.h"
#include "core/Log.h"
#include "layout/LayoutReader.h"
#include "layout/MemberBinding.h"
#include "resources/UserDefault.h"

namespace {

// Reads true until a category has been opened from this menu. It is separate from
// DataManager::isNewPlayer, which asks the Java side; the hint needs both to be true.
constexpr const char* kNewPlayerKey = "isNewPlayer";
constexpr const char* kTypeChosenAdPosition = "1";

}  // namespace

ChooseGunType* ChooseGunType::create() { return ge::createRef<ChooseGunType>(); }

ChooseGunType::~ChooseGunType() { ge::log("~ChooseGunType"); }

ge::Scene* ChooseGunType::createScene() {
  ge::Scene* scene = ge::Scene::create();
  // When the layout gives no menu the scene stays empty, but the caller still gets a scene.
  if (ChooseGunType* layer = createNode()) scene->addChild(layer);
  return scene;
}

ChooseGunType* ChooseGunType::createNode() {
  ge::LayoutReader reader(GameLoaders::library());
  // Null when the reader returns nothing or the layout's root is not a ChooseGunType. The root's
  // class depends on the loader registered under that name in GameLoaders.
  return dynamic_cast<ChooseGunType*>(reader.readNodeGraphFromFile(kLayoutFile));
}

// --- layout binding ------------------------------------------------------------

bool ChooseGunType::onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) {
  ge::MemberBinder bind(this, target, memberName, node);
  // Layout names count from 1 and the array from 0, so btn_type_03 lands in typeButtons[2].
  bind("btn_type_01", typeButtons[0])("btn_type_02", typeButtons[1])("btn_type_03", typeButtons[2])(
      "btn_type_04", typeButtons[3])("btn_type_05", typeButtons[4])("btn_type_06", typeButtons[5])(
      "btn_type_07", typeButtons[6])("btn_type_08", typeButtons[7])("layer_new_player", newPlayerLayer);
  GE_ASSERT(!bind.wrongClass(), "ChooseGunType: layout member of the wrong class");
  return bind.claimed();
}

ge::ControlHandler ChooseGunType::onResolveControlSelector(ge::Ref* target, const char* selectorName) {
  // The strings are the names used in the layout. A method can be renamed freely here, but a
  // string has to change together with the layout.
  return ge::findControlSelector(this, target, selectorName,
                                 {{"onType01Btn", &ChooseGunType::onType01Btn},
                                  {"onType02Btn", &ChooseGunType::onType02Btn},
                                  {"onType03Btn", &ChooseGunType::onType03Btn},
                                  {"onType04Btn", &ChooseGunType::onType04Btn},
                                  {"onType05Btn", &ChooseGunType::onType05Btn},
                                  {"onType06Btn", &ChooseGunType::onType06Btn},
                                  {"onType07Btn", &ChooseGunType::onType07Btn},
                                  {"onType08Btn", &ChooseGunType::onType08Btn}});
}

ge::MenuItemHandler ChooseGunType::onResolveMenuItemSelector(ge::Ref*, const char*) { return nullptr; }

void ChooseGunType::onNodeLoaded(ge::Node*, ge::NodeLoader*) {
  // The listener belongs here because loading happens once per menu, while the hint rule is
  // repeated at each entry. The rule needs newPlayerLayer to be bound already.
  addBackKeyListener();
  applyNewPlayerRule();
}

ge::ControlButton* ChooseGunType::getTypeButton(int position) const {
  // Checked while still signed: if cast first, -1 would become a huge index.
  if (position < 0 || position >= kTypeCount) return nullptr;
  return typeButtons[static_cast<size_t>(position)].get();
}

// --- screen ----------------------------------------------------------------------

void ChooseGunType::onEnter() {
  // onTypeMenu clears the flag after pushing the browser, so a hint that was visible then
  // disappears at the next entry.
  applyNewPlayerRule();
  ge::Layer::onEnter();
}

void ChooseGunType::applyNewPlayerRule() {
  const bool neverChosen = ge::UserDefault::getInstance()->getBoolForKey(kNewPlayerKey, true);
  // The layer is left as it is just when both answers are true. The Java side is asked only while
  // the flag is still true, since || stops at the first match.
  if (!neverChosen || !DataManager::isNewPlayer()) newPlayerLayer->setVisible(false);
}

// Scene-graph priority: a menu covered by a pushed screen hears no keys.
void ChooseGunType::addBackKeyListener() {
  auto* listener = ge::EventListenerKeyboard::create();
  listener->onKeyPressed = [this](ge::EventKeyboard::KeyCode code, ge::Event* e) { onKeyPressed(code, e); };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void ChooseGunType::onKeyPressed(ge::EventKeyboard::KeyCode code, ge::Event*) {
  if (code != ge::EventKeyboard::KeyCode::KEY_BACK) return;
  QXAndroidUtils::onExit();
}

// --- category buttons ------------------------------------------------------------

void ChooseGunType::onType01Btn(ge::Ref*, ge::Control::EventType) { onTypeMenu(0); }
// Handler names count from 1 and onTypeMenu from 0, so onType02Btn passes 1. The event type is not
// looked at: whichever event the layout wires to a handler opens the category.
void ChooseGunType::onType02Btn(ge::Ref*, ge::Control::EventType) { onTypeMenu(1); }
void ChooseGunType::onType03Btn(ge::Ref*, ge::Control::EventType) { onTypeMenu(2); }
void ChooseGunType::onType04Btn(ge::Ref*, ge::Control::EventType) { onTypeMenu(3); }
void ChooseGunType::onType05Btn(ge::Ref*, ge::Control::EventType) { onTypeMenu(4); }
void ChooseGunType::onType06Btn(ge::Ref*, ge::Control::EventType) { onTypeMenu(5); }
void ChooseGunType::onType07Btn(ge::Ref*, ge::Control::EventType) { onTypeMenu(6); }
void ChooseGunType::onType08Btn(ge::Ref*, ge::Control::EventType) { onTypeMenu(7); }

void ChooseGunType::onTypeMenu(int n) {
  // A short or unreadable catalogue leaves buttons without a category: they
  // do nothing, and say why, rather than open a browser of nothing.
  const ConfigData* catalogue = ConfigData::getInstance();
  DataGunType* type = catalogue != nullptr ? catalogue->getTypeInfoForType(n) : nullptr;
  if (type == nullptr) {
    ge::logAt(ge::LogPriority::Warn, "CATALOGUE",
              "no category at position %d (data/config.plist holds %zu); the button does nothing", n,
              catalogue != nullptr ? catalogue->getAllTypes().size() : size_t{0});
    return;
  }
  ge::Director::getInstance()->pushScene(SelectGun::createScene(type));
  // Reached only once a category was found, so a button that does nothing also leaves the hint in
  // place.
  ge::UserDefault::getInstance()->setBoolForKey(kNewPlayerKey, false);
  QXAndroidUtils::showIntersitialAtPos(kTypeChosenAdPosition);
  // The analytics value is the 0-based position: the first button reports "0".
  const std::string position = std::to_string(n);
  QXAndroidUtils::umengCount("typeSelected", "gunType", position.c_str());
}

ChooseGunTypeLoader* ChooseGunTypeLoader::loader() { return ge::createRef<ChooseGunTypeLoader>(); }

ge::Node* ChooseGunTypeLoader::createNode(ge::Node*, ge::PropertyReader&) { return ChooseGunType::create(); }

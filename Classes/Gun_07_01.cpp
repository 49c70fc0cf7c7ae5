/*
 * Builds the launcher's node tree from its layout file and leaves touch handling and firing to
 * GunRocket. createNode reads the tree, checks the class of its root and then wires up the
 * animation managers. The loader at the end supplies new Gun_07_01 nodes.
 */
#include "Gun_07_01.h"

#include "GameLoaders.h"
#include "GunFire.h"
#include "GunPlaySetting.h"
#include "core/Log.h"
#include "layout/LayoutReader.h"

namespace {

constexpr const char* kLayoutFile = "ccb/Gun/08/gun_08_01.ccbi";

}  // namespace

Gun_07_01* Gun_07_01::create() { return ge::createRef<Gun_07_01>(); }

Gun_07_01::~Gun_07_01() { ge::log("~Gun_07_01"); }

Gun_07_01* Gun_07_01::createNode() {
  ge::LayoutReader reader(GameLoaders::library());
  // A dynamic_cast of null is null, so a failed read and a root of another class share the branch
  // below.
  auto* root = dynamic_cast<Gun_07_01*>(reader.readNodeGraphFromFile(kLayoutFile));
  if (root == nullptr) {
    ge::log("Gun_07_01: no rocket launcher in %s", kLayoutFile);
    return nullptr;
  }
  // The reader is a local, so its managers must be handed on before this function returns.
  root->setAnimationManager(reader.getAnimationManager());
  root->playSetting->setAnimationManager(reader.getAnimationManagerForNode(root->playSetting.get()));
  root->fireHead->setAnimationManager(reader.getAnimationManagerForNode(root->fireHead.get()));
  root->fireTail->setAnimationManager(reader.getAnimationManagerForNode(root->fireTail.get()));
  // Only the settings menu is offered here: the reload layer stays hidden, so
  // the panel needs neither a magazine nor a gun.
  root->playSetting->setReloadLayerVisible(false);
  return root;
}

void Gun_07_01::onFireFinished(ge::Node* node) { GunRocket::onFireFinished(node); }

Gun_07_01Loader* Gun_07_01Loader::loader() { return ge::createRef<Gun_07_01Loader>(); }

ge::Node* Gun_07_01Loader::createNode(ge::Node*, ge::PropertyReader&) { return Gun_07_01::create(); }

/*
 * Builds the object a shot throws out, flies it along one timeline and takes it off the screen.
 * createNode reads the node from a layout document held in a cache shared by all bullets, then
 * hands it the animation manager the reader made. fire needs that manager to pick a timeline, and
 * it schedules onFireFinished for the moment the timeline ends. The cache follows the file
 * reader's generation, so a change there makes the next shot read its layout afresh.
 */
#include "GunBullet.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>

#include "DataGunInfo.h"
#include "DataGunType.h"
#include "GunFire.h"
#include "QXRandom.h"
#include "core/Log.h"
#include "layout/LayoutCache.h"
#include "layout/LayoutReader.h"
#include "layout/NodeLoaderLibrary.h"
#include "resources/FileUtils.h"

namespace {

constexpr const char* kFinishKey = "GunBullet::onFireFinished";

// Type "08" gives "ccb/Gun/08/gun_08_bullet.ccbi"; the type appears both as folder and in the file
// name.
std::string layoutFile(const std::string& type) { return "ccb/Gun/" + type + "/gun_" + type + "_bullet.ccbi"; }

// Every shot builds a shell, so the loader library and each category's
// compiled layout are kept instead of being made again per shot. They hold
// while the file reader's generation does (new search paths, another
// archive hook); a layout that cannot be read is not kept.
class ShellLayouts {
 public:
  static ShellLayouts& get() {
    static ShellLayouts layouts;
    return layouts;
  }
  ge::NodeLoaderLibrary* library() {
    // Built on the first request and then reused. The two extra loaders let a bullet layout hold
    // nodes of the classes "GunBullet" and "GunFire".
    if (!_library) {
      _library.reset(ge::NodeLoaderLibrary::newDefaultLibrary());
      _library->registerNodeLoader("GunBullet", GunBulletLoader::loader());
      _library->registerNodeLoader("GunFire", GunFireLoader::loader());
    }
    return _library.get();
  }
  std::shared_ptr<const ge::LayoutDocument> document(const std::string& file) {
    auto* files = ge::FileUtils::getInstance();
    const uint64_t generation = files->getReadGeneration();
    // A new generation drops every document, not just the one asked for. The starting value 0 does
    // no harm if the reader's first generation is also 0, since the map is still empty then. A
    // caller that already holds a document keeps it alive through its shared_ptr.
    if (generation != _generation) {
      _documents.clear();
      _generation = generation;
    }
    auto it = _documents.find(file);
    if (it != _documents.end()) return it->second;
    const ge::Data data = files->getDataFromFile(file);
    if (data.isNull()) {
      ge::logLayoutError(file, "(document)", "the file cannot be read");
      return nullptr;
    }
    auto document = ge::LayoutCache::getInstance().getDocument(
        std::string_view(reinterpret_cast<const char*>(data.getBytes()), data.getSize()), file);
    // A null document is returned but not stored, so the next shot tries the file again.
    if (document) _documents.emplace(file, document);
    return document;
  }

 private:
  ge::RefPtr<ge::NodeLoaderLibrary> _library;
  uint64_t _generation = 0;
  std::unordered_map<std::string, std::shared_ptr<const ge::LayoutDocument>> _documents;
};

}  // namespace

GunBullet* GunBullet::create() { return ge::createRef<GunBullet>(); }

GunBullet* GunBullet::createNode(DataGunInfo* gun) {
  const std::string file = layoutFile(gun->getGunType()->getType());
  ShellLayouts& layouts = ShellLayouts::get();
  ge::LayoutReader reader(layouts.library());
  auto* bullet = dynamic_cast<GunBullet*>(reader.readNodeGraphFromDocument(layouts.document(file), file));
  // The cast gives null for a failed read as well as for a root of another class, so this one test
  // covers both.
  if (bullet != nullptr) bullet->setAnimationManager(reader.getAnimationManager());
  return bullet;
}

void GunBullet::setAnimationManager(ge::AnimationManager* manager) { animationManager.reset(manager); }

void GunBullet::fire() {
  const std::vector<ge::AnimationManager::SequenceInfo> sequences =
      animationManager ? animationManager->getSequences() : std::vector<ge::AnimationManager::SequenceInfo>{};
  // Nothing to fly (and nothing to pick from): leave at once instead of staying forever.
  if (sequences.empty()) {
    ge::log("GunBullet: a bullet layout without timelines cannot be fired");
    removeFromParent();
    return;
  }
  // The early return above keeps the modulo from dividing by zero. With 3 timelines, a random 7
  // picks index 1. The reference points into the local copy of the list, so it stays valid to the
  // end of this method.
  const ge::AnimationManager::SequenceInfo& picked = sequences[QXRandom::platformRandom() % sequences.size()];
  animationManager->runAnimationsForSequenceNamed(picked.name);
  scheduleOnce([this](float dt) { onFireFinished(dt); }, picked.duration, kFinishKey);
}

// The parent may hold the last reference, so the bullet can be destroyed here and nothing may
// touch it afterwards.
void GunBullet::onFireFinished(float) { removeFromParent(); }

bool GunBullet::onAssignMember(ge::Ref*, const char*, ge::Node*) { return false; }

ge::ControlHandler GunBullet::onResolveControlSelector(ge::Ref*, const char*) { return nullptr; }

ge::MenuItemHandler GunBullet::onResolveMenuItemSelector(ge::Ref*, const char*) { return nullptr; }

void GunBullet::onNodeLoaded(ge::Node*, ge::NodeLoader*) {}

GunBulletLoader* GunBulletLoader::loader() { return ge::createRef<GunBulletLoader>(); }

ge::Node* GunBulletLoader::createNode(ge::Node*, ge::PropertyReader&) { return GunBullet::create(); }

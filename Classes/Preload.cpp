/*
 * Shows a percentage while the startup pictures load into the texture cache. onNodeLoaded requests
 * them all, and each arrival runs loadingCallBack, which redraws the label. When loadedCount
 * reaches requestedCount, finishLoading queues the gun pictures and replaces this scene with the
 * gun type screen.
 */
#include "Preload.h"

#include <cstdio>

#include "ChooseGunType.h"
#include "ConfigData.h"
#include "DataGunInfo.h"
#include "DataGunType.h"
#include "GameLoaders.h"
#include "core/Director.h"
#include "core/Log.h"
#include "layout/LayoutReader.h"
#include "layout/MemberBinding.h"
#include "resources/TextureCache.h"

namespace {

// What the first screens draw, in the order they are asked for.
constexpr const char* kStartupPictures[] = {
    "img/bullet/bullet.png", "img/bullet_anim/bullet_anim.png", "img/fire/fire.png",
    "img/more/more.png",     "img/UI/UI.png",                   "img/UI/bg_spiral.png",
    "img/UI/bg.png",         "img/UI/point_s.png",              "img/UI/point.png",
};

// Type "08" and index "01" give img/gun/08/gun_08_01.png.
std::string gunPicture(const std::string& type, const std::string& index) {
  return "img/gun/" + type + "/gun_" + type + "_" + index + ".png";
}

}  // namespace

Preload* Preload::create() { return ge::createRef<Preload>(); }

Preload::~Preload() { ge::log("~Preload"); }

ge::Scene* Preload::createScene() {
  ge::Scene* scene = ge::Scene::create();
  // When the layout yields no Preload the scene is still returned, only empty.
  if (Preload* layer = createNode()) scene->addChild(layer);
  return scene;
}

Preload* Preload::createNode() {
  ge::LayoutReader reader(GameLoaders::library());
  return dynamic_cast<Preload*>(reader.readNodeGraphFromFile(kLayoutFile));
}

bool Preload::onAssignMember(ge::Ref* target, const char* memberName, ge::Node* node) {
  ge::MemberBinder bind(this, target, memberName, node);
  bind("lb_percent", percentLabel);
  GE_ASSERT(!bind.wrongClass(), "Preload: layout member of the wrong class");
  return bind.claimed();
}

ge::ControlHandler Preload::onResolveControlSelector(ge::Ref*, const char*) { return nullptr; }

ge::MenuItemHandler Preload::onResolveMenuItemSelector(ge::Ref*, const char*) { return nullptr; }

ge::CallFuncHandler Preload::onResolveCallFuncSelector(ge::Ref*, const char*) { return nullptr; }

void Preload::onNodeLoaded(ge::Node*, ge::NodeLoader*) {
  // Both counters start from zero before the first request, since the percentage and the end test
  // compare them.
  requestedCount = 0;
  loadedCount = 0;
  for (const char* picture : kStartupPictures) preloadOneImg(picture);
}

void Preload::preloadOneImg(const std::string& path) {
  // The callback holds the screen, so a screen dropped before its pictures
  // arrive is not called back after it is gone.
  ge::RefPtr<Preload> self(this);
  ge::TextureCache::getInstance()->addImageAsync(path, [self](ge::Texture2D* texture) {
    self->loadingCallBack(texture);
  });
  ++requestedCount;
}

void Preload::loadingCallBack(ge::Texture2D*) {
  // The texture is not looked at: what counts is that the callback came, so a null one moves the
  // percentage on too.
  ++loadedCount;
  char text[64];
  // The 100.0 keeps the division in floating point: 5 of 9 is 55.6 and shows as 56%. A value below
  // 10 gets a leading zero.
  std::snprintf(text, sizeof text, "Loading...%02.0f%%", loadedCount * 100.0 / requestedCount);
  ge::log("%s", text);
  percentLabel->setString(text);
  // Only the callback that evens the two counts goes on to change the scene.
  if (loadedCount != requestedCount) return;
  finishLoading();
}

void Preload::finishLoading() {
  ge::TextureCache* cache = ge::TextureCache::getInstance();
  for (DataGunType* type : ConfigData::getInstance()->getAllTypes()) {
    // No callback is passed, so nothing waits for these pictures and they do not enter the
    // percentage; the scene changes right after they are queued.
    for (DataGunInfo* gun : type->getGuns()) cache->addImageAsync(gunPicture(type->getType(), gun->getIndex()), nullptr);
  }
  ge::Director::getInstance()->replaceScene(ChooseGunType::createScene());
}

PreloadLoader* PreloadLoader::loader() { return ge::createRef<PreloadLoader>(); }

ge::Node* PreloadLoader::createNode(ge::Node*, ge::PropertyReader&) { return Preload::create(); }

/*
 * Builds the table from layout class names to the loaders that create their nodes, and hands the
 * same table to each caller. The first call to library() fills it; later calls return the stored
 * pointer.
 */
#include "GameLoaders.h"

#include "ChooseGunType.h"
#include "Gun.h"
#include "GunBullet.h"
#include "GunFire.h"
#include "GunPlaySetting.h"
#include "Gun_07_01.h"
#include "Gun_07_02.h"
#include "Loading.h"
#include "Preload.h"
#include "RevolverGun.h"
#include "RevolverGunLoadBulletUI.h"
#include "RevolverGunRounder.h"
#include "SelectGun.h"
#include "SelectGunCellOneGun.h"
#include "SelectGunPopups.h"

namespace {

ge::RefPtr<ge::NodeLoaderLibrary> makeLibrary() {
  // Starting from the default library lets layouts mix the engine's own classes with the game's.
  ge::RefPtr<ge::NodeLoaderLibrary> library(ge::NodeLoaderLibrary::newDefaultLibrary());
  // Each string must equal the class name written in the layouts. A new layout class needs its own
  // line here before a layout using it can be read.
  library->registerNodeLoader("Preload", PreloadLoader::loader());
  library->registerNodeLoader("ChooseGunType", ChooseGunTypeLoader::loader());
  library->registerNodeLoader("SelectGun", SelectGunLoader::loader());
  library->registerNodeLoader("SelectGunCellOneGun", SelectGunCellOneGunLoader::loader());
  library->registerNodeLoader("SelectGunPopups", SelectGunPopupsLoader::loader());
  library->registerNodeLoader("Gun", GunLoader::loader());
  library->registerNodeLoader("GunFire", GunFireLoader::loader());
  library->registerNodeLoader("GunPlaySetting", GunPlaySettingLoader::loader());
  library->registerNodeLoader("Loading", LoadingLoader::loader());
  library->registerNodeLoader("GunBullet", GunBulletLoader::loader());
  library->registerNodeLoader("Gun_07_01", Gun_07_01Loader::loader());
  library->registerNodeLoader("Gun_07_02", Gun_07_02Loader::loader());
  library->registerNodeLoader("RevolverGun", RevolverGunLoader::loader());
  library->registerNodeLoader("RevolverGunRounder", RevolverGunRounderLoader::loader());
  library->registerNodeLoader("RevolverGunLoadBulletUI", RevolverGunLoadBulletUILoader::loader());
  return library;
}

}  // namespace

ge::NodeLoaderLibrary* GameLoaders::library() {
  // C++ initialises a local static once, on the first pass. The RefPtr holds the reference, so
  // callers get a plain pointer they do not own.
  static const ge::RefPtr<ge::NodeLoaderLibrary> library = makeLibrary();
  return library.get();
}

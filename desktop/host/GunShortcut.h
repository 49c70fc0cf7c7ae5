#pragma once
// --gun TYPE:INDEX: a gun's screen opened straight from launch, over an empty
// scene that stands for the gun browser (so the back key has somewhere to
// go), for playing and scripting one gun without walking the menus.

#include "Options.h"

class DataGunInfo;

namespace ge {
class Scene;
}

namespace gunsim {

// The catalogue's gun; throws UsageError for an unknown type or index.
DataGunInfo* findGun(const GunChoice& choice);

// Before the launch: the first scene becomes the stand-in browser.
void useBrowserStandIn();
// After the launch: the gun's screen pushed over it, chosen as the browser
// chooses (the rocket launcher and the bomb for "08"). Throws UsageError when
// the screen cannot be built (its layout is missing, say).
void pushGunScreen(DataGunInfo* gun, const GunChoice& choice);

}  // namespace gunsim

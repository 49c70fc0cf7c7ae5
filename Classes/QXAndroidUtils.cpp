/*
 * Passes each call of the game straight on to the platform bridge, arguments unchanged, and hands
 * back whatever the bridge returns. No state is kept here, so results, defaults and failures are
 * the backend's business. The one step added on the way is the log line of a positioned ad
 * request.
 */
#include "QXAndroidUtils.h"

#include "PlatformBridge.h"
#include "core/Log.h"

namespace {
// Asked for at each call, so this code holds no bridge reference of its own between calls.
PlatformBridge& bridge() { return PlatformBridge::get(); }
}  // namespace

int QXAndroidUtils::getConfigInt(const char* key, int defaultValue) { return bridge().getConfigInt(key, defaultValue); }

bool QXAndroidUtils::getConfigBool(const char* key, bool defaultValue) {
  return bridge().getConfigBool(key, defaultValue);
}

std::string QXAndroidUtils::getConfigString(const char* key, const char* defaultValue) {
  return bridge().getConfigString(key, defaultValue);
}

std::string QXAndroidUtils::getStringWithKey(const char* key, const char* defaultValue) {
  return bridge().getStringWithKey(key, defaultValue);
}

void QXAndroidUtils::setStringWithKey(const char* first, const char* second) { bridge().setStringWithKey(first, second); }
void QXAndroidUtils::rateUs() { bridge().rateUs(); }
void QXAndroidUtils::shareThisApp() { bridge().shareThisApp(); }
void QXAndroidUtils::onExit() { bridge().onExit(); }
void QXAndroidUtils::umengCount(const char* event) { bridge().umengCount(event); }

void QXAndroidUtils::umengCount(const char* event, const char* key, const char* value) {
  bridge().umengCount(event, key, value);
}

void QXAndroidUtils::showIntersitial() { bridge().showIntersitial(); }

// Every ad request is in the log whatever the backend makes of it.
bool QXAndroidUtils::showIntersitialAtPos(const char* position) {
  // Passing null to %s is undefined behaviour, so a null position is logged as an empty string;
  // the bridge still receives the original pointer, null included.
  ge::log("showIntersitialAtPos : %s", position != nullptr ? position : "");
  return bridge().showIntersitialAtPos(position);
}

bool QXAndroidUtils::isPackageIsInstatlled(const char* packageName) {
  return bridge().isPackageIsInstatlled(packageName);
}

// All three arguments have the same type, so a swapped order would compile unnoticed; they must go
// on in the order received.
void QXAndroidUtils::downloadImage(const char* a, const char* b, const char* c) { bridge().downloadImage(a, b, c); }
void QXAndroidUtils::openSubApp(const char* s) { bridge().openSubApp(s); }
void QXAndroidUtils::openMarketForApp(const char* s) { bridge().openMarketForApp(s); }
void QXAndroidUtils::openWallpaperSetting(const char* s) { bridge().openWallpaperSetting(s); }
bool QXAndroidUtils::canVibrate() { return bridge().canVibrate(); }
void QXAndroidUtils::vibrate(int length) { bridge().vibrate(length); }
int QXAndroidUtils::getAppVersion() { return bridge().getAppVersion(); }

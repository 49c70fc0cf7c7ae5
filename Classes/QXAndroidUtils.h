#pragma once
// The game's calls into the app around it, as the Java helper class names
// them. Each goes to the platform bridge (PlatformBridge.h), whose backend
// the build chooses.

#include <string>

class QXAndroidUtils {
 public:
  QXAndroidUtils() = delete;

  static int getConfigInt(const char* key, int defaultValue);
  static bool getConfigBool(const char* key, bool defaultValue);
  static std::string getConfigString(const char* key, const char* defaultValue);
  static std::string getStringWithKey(const char* key, const char* defaultValue);
  static void setStringWithKey(const char* first, const char* second);
  static void rateUs();
  static void shareThisApp();
  static void onExit();
  static void umengCount(const char* event);
  static void umengCount(const char* event, const char* key, const char* value);
  static void showIntersitial();
  static bool showIntersitialAtPos(const char* position);
  static bool isPackageIsInstatlled(const char* packageName);
  static void downloadImage(const char* a, const char* b, const char* c);
  static void openSubApp(const char* s);
  static void openMarketForApp(const char* s);
  static void openWallpaperSetting(const char* s);
  static bool canVibrate();
  static void vibrate(int length);
  static int getAppVersion();
};

#pragma once
// What the game asks of the app around it: analytics, ads, vibration, the
// app's version, leaving, and the helper's smaller services. On a phone (and
// the desktop, which runs the same Java) the app's Java helper class answers;
// in a browser, the page. The build links exactly one backend, so the game
// calls through QXAndroidUtils and never knows which.
//
// Text arguments may be null (the caller's slip): a backend goes on with ""
// through textOrEmptyAt.

#include <string>

class PlatformBridge {
 public:
  virtual ~PlatformBridge() = default;

  // The backend this build links; made at the first call.
  static PlatformBridge& get();

  virtual int getConfigInt(const char* key, int defaultValue) = 0;
  virtual bool getConfigBool(const char* key, bool defaultValue) = 0;
  virtual std::string getConfigString(const char* key, const char* defaultValue) = 0;
  virtual std::string getStringWithKey(const char* key, const char* defaultValue) = 0;
  virtual void setStringWithKey(const char* key, const char* value) = 0;
  virtual void rateUs() = 0;
  virtual void shareThisApp() = 0;
  virtual void onExit() = 0;
  virtual void umengCount(const char* event) = 0;
  virtual void umengCount(const char* event, const char* key, const char* value) = 0;
  virtual void showIntersitial() = 0;
  virtual bool showIntersitialAtPos(const char* position) = 0;
  virtual bool isPackageIsInstatlled(const char* packageName) = 0;
  virtual void downloadImage(const char* a, const char* b, const char* c) = 0;
  virtual void openSubApp(const char* s) = 0;
  virtual void openMarketForApp(const char* s) = 0;
  virtual void openWallpaperSetting(const char* s) = 0;
  virtual bool canVibrate() = 0;
  virtual void vibrate(int length) = 0;
  virtual int getAppVersion() = 0;

  // A null text is the caller's slip, not a reason to abort the game: it goes
  // on as "". Said once per method, so a slip made every frame does not fill
  // the log. `file` and `line` are the backend's, for that line.
  static const char* textOrEmptyAt(const char* text, const char* method, const char* file, int line);
};

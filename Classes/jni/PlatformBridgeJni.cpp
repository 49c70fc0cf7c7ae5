// The bridge's JNI backend: each call is one static method of the app's Java
// helper class; when the method cannot be found it logs and returns the
// fallback, so the game never has to care whether Java answered.

#include <array>
#include <string>

#include "PlatformBridge.h"

#include "core/Log.h"
#include "jni/JniHelper.h"

namespace {

// JNI form, with slashes for dots. Classes and methods are looked up by name at run time, so a
// rename on the Java side still compiles here and shows up as the logged lookup error.
constexpr const char* kHelperClass = "com/pelko/kitra/KitraHelper";

// Passes on the caller's method and line with this file's name, so a report points at the bridge
// call and not at this helper.
const char* textOrEmpty(const char* text, const char* method, int line) {
  return PlatformBridge::textOrEmptyAt(text, method, __FILE__, line);
}

// One call of a helper method. It owns every local reference the call makes
// (argument strings, the result, the class) and deletes them when it ends:
// the game's thread never returns to Java, so nothing else would.
class HelperCall {
 public:
  // `line` is the caller's, for the log line of a failed lookup.
  HelperCall(const char* method, const char* signature, int line) : _method(method), _line(line) {
    // Fills in the environment, the class reference and the method id together. The signature has
    // to match the Java declaration exactly, return type included, or the lookup fails.
    _found = ge::JniHelper::getStaticMethodInfo(_info, kHelperClass, method, signature);
    if (!_found) ge::log("%s %d: error to get methodInfo", __FILE__, line);
  }
  // After a failed lookup there is nothing to release: callers make no strings then, so the count
  // is still 0 and the environment is not touched.
  ~HelperCall() {
    for (size_t i = 0; i < _count; ++i) _info.env->DeleteLocalRef(_refs[i]);
    if (_found) _info.env->DeleteLocalRef(_info.classID);
  }
  // A copy would delete the same local references a second time.
  HelperCall(const HelperCall&) = delete;
  HelperCall& operator=(const HelperCall&) = delete;

  // Must be tested before any string or call method is used, since those rely on the environment
  // the lookup filled in.
  explicit operator bool() const { return _found; }

  // The string belongs to this object and dies with it, so it must not be kept beyond the call.
  jstring string(const char* utf8) {
    jstring s = ge::JniHelper::newStringUTF8(_info.env, textOrEmpty(utf8, _method, _line));
    own(s);
    return s;
  }

  // The arguments travel as C varargs, which nothing checks against the signature. Pass JNI types
  // such as jstring, jint and jboolean, in the order the signature gives.
  template <class... Args>
  void callVoid(Args... args) {
    _info.env->CallStaticVoidMethod(_info.classID, _info.methodID, args...);
    checkThrown();
  }
  template <class... Args>
  int callInt(Args... args) {
    // Kept in a local so that the exception check can run before the method returns.
    const jint result = _info.env->CallStaticIntMethod(_info.classID, _info.methodID, args...);
    checkThrown();
    return result;
  }
  template <class... Args>
  bool callBool(Args... args) {
    const jboolean result = _info.env->CallStaticBooleanMethod(_info.classID, _info.methodID, args...);
    checkThrown();
    // Turns Java's byte-sized boolean into a C++ bool.
    return result != JNI_FALSE;
  }
  // Converted before any reference goes; the result's own reference goes with the rest.
  template <class... Args>
  std::string callString(Args... args) {
    auto result = static_cast<jstring>(_info.env->CallStaticObjectMethod(_info.classID, _info.methodID, args...));
    // Has to come before the conversion, which makes JNI calls of its own.
    checkThrown();
    // A null result is ignored by own, so the destructor sees real references only.
    own(result);
    return ge::JniHelper::jstring2string(result);
  }

 private:
  // The largest users here need three places: three argument strings, or two and a string result.
  // The array holds four; a reference beyond that would not be recorded for deletion, so enlarge
  // it before adding a call that needs more.
  void own(jobject ref) {
    if (ref != nullptr && _count < _refs.size()) _refs[_count++] = ref;
  }
  // An exception left pending would make the next JNI call of the thread
  // undefined (CheckJNI aborts on it), so it is logged and cleared here.
  void checkThrown() {
    if (!_info.env->ExceptionCheck()) return;
    // Describe prints the pending exception, so it has to come before the clear.
    _info.env->ExceptionDescribe();
    _info.env->ExceptionClear();
    ge::log("%s %d: %s threw", __FILE__, _line, _method);
  }

  // Meaningful only while _found is true.
  ge::JniMethodInfo _info;
  // The pointer is kept without copying the text; the callers pass string literals, which outlive
  // the object.
  const char* _method;
  int _line;
  bool _found = false;
  std::array<jobject, 4> _refs{};
  size_t _count = 0;
};

// Makes the jboolean explicit, so the varargs call receives the type that "Z" in a signature
// stands for.
jboolean toJava(bool b) { return b ? JNI_TRUE : JNI_FALSE; }

// Holds no state: each method builds its own HelperCall on the stack, and the local references go
// when that method returns.
class JniPlatformBridge final : public PlatformBridge {
 public:
  int getConfigInt(const char* key, int defaultValue) override;
  bool getConfigBool(const char* key, bool defaultValue) override;
  std::string getConfigString(const char* key, const char* defaultValue) override;
  std::string getStringWithKey(const char* key, const char* defaultValue) override;
  void setStringWithKey(const char* first, const char* second) override;
  void rateUs() override;
  void shareThisApp() override;
  void onExit() override;
  void umengCount(const char* event) override;
  void umengCount(const char* event, const char* key, const char* value) override;
  void showIntersitial() override;
  bool showIntersitialAtPos(const char* position) override;
  bool isPackageIsInstatlled(const char* packageName) override;
  void downloadImage(const char* a, const char* b, const char* c) override;
  void openSubApp(const char* s) override;
  void openMarketForApp(const char* s) override;
  void openWallpaperSetting(const char* s) override;
  bool canVibrate() override;
  void vibrate(int length) override;
  int getAppVersion() override;
};

}  // namespace

// The bridge is built on the first call and the same object is returned from then on.
PlatformBridge& PlatformBridge::get() {
  static JniPlatformBridge bridge;
  return bridge;
}


int JniPlatformBridge::getConfigInt(const char* key, int defaultValue) {
  // The signature reads: a String and an int in, an int out. __LINE__ is written at each call site
  // because inside HelperCall it would always name the constructor's line.
  HelperCall call("getConfigInt", "(Ljava/lang/String;I)I", __LINE__);
  if (!call) return defaultValue;
  jstring jkey = call.string(key);
  // The result is computed before call is destroyed, so the key string is still alive while Java
  // runs.
  return call.callInt(jkey, jint(defaultValue));
}

bool JniPlatformBridge::getConfigBool(const char* key, bool defaultValue) {
  HelperCall call("getConfigBool", "(Ljava/lang/String;Z)Z", __LINE__);
  if (!call) return defaultValue;
  jstring jkey = call.string(key);
  return call.callBool(jkey, toJava(defaultValue));
}

std::string JniPlatformBridge::getConfigString(const char* key, const char* defaultValue) {
  HelperCall call("getConfigString", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", __LINE__);
  // A std::string must not be built from a null pointer, so the default passes through textOrEmpty
  // first.
  if (!call) return textOrEmpty(defaultValue, __func__, __LINE__);
  jstring jkey = call.string(key);
  jstring jdefault = call.string(defaultValue);
  // The result is a std::string with its own copy of the text, so it survives the release of the
  // Java string.
  return call.callString(jkey, jdefault);
}

std::string JniPlatformBridge::getStringWithKey(const char* key, const char* defaultValue) {
  // Same shape as getConfigString, but a separate Java method: the two differ in the name looked
  // up.
  HelperCall call("getStringWithKey", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", __LINE__);
  if (!call) return textOrEmpty(defaultValue, __func__, __LINE__);
  jstring jkey = call.string(key);
  jstring jdefault = call.string(defaultValue);
  return call.callString(jkey, jdefault);
}

void JniPlatformBridge::setStringWithKey(const char* first, const char* second) {
  HelperCall call("setStringWithKey", "(Ljava/lang/String;Ljava/lang/String;)V", __LINE__);
  // On a failed lookup the value is dropped, and the log line is the one trace of it.
  if (!call) return;
  jstring jfirst = call.string(first);
  jstring jsecond = call.string(second);
  call.callVoid(jfirst, jsecond);
}

void JniPlatformBridge::rateUs() {
  HelperCall call("rateUs", "()V", __LINE__);
  // With no arguments, the class reference is all there is to release.
  if (call) call.callVoid();
}

void JniPlatformBridge::shareThisApp() {
  HelperCall call("shareThisApp", "()V", __LINE__);
  if (call) call.callVoid();
}

void JniPlatformBridge::onExit() {
  HelperCall call("onExit", "()V", __LINE__);
  if (call) call.callVoid();
}

void JniPlatformBridge::umengCount(const char* event) {
  // Both overloads look up the same Java name; the signature, one String here and three below,
  // selects which Java method runs.
  HelperCall call("umengCount", "(Ljava/lang/String;)V", __LINE__);
  if (!call) return;
  jstring jevent = call.string(event);
  call.callVoid(jevent);
}

void JniPlatformBridge::umengCount(const char* event, const char* key, const char* value) {
  HelperCall call("umengCount", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", __LINE__);
  if (!call) return;
  jstring jevent = call.string(event);
  jstring jkey = call.string(key);
  jstring jvalue = call.string(value);
  call.callVoid(jevent, jkey, jvalue);
}

void JniPlatformBridge::showIntersitial() {
  HelperCall call("showIntersitial", "()V", __LINE__);
  if (call) call.callVoid();
}

bool JniPlatformBridge::showIntersitialAtPos(const char* position) {
  HelperCall call("showIntersitialAtPos", "(Ljava/lang/String;)Z", __LINE__);
  // False can mean that the method was not found or that Java answered false; the caller cannot
  // tell the two apart.
  if (!call) return false;
  jstring jposition = call.string(position);
  return call.callBool(jposition);
}

bool JniPlatformBridge::isPackageIsInstatlled(const char* packageName) {
  // The spelling is part of the lookup, so it can change only together with the Java method.
  HelperCall call("isPackageIsInstatlled", "(Ljava/lang/String;)Z", __LINE__);
  if (!call) return false;
  jstring jname = call.string(packageName);
  return call.callBool(jname);
}

void JniPlatformBridge::downloadImage(const char* a, const char* b, const char* c) {
  HelperCall call("downloadImage", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", __LINE__);
  // Checked before any string is made, because string() needs a found method's environment.
  if (!call) return;
  jstring ja = call.string(a);
  jstring jb = call.string(b);
  jstring jc = call.string(c);
  call.callVoid(ja, jb, jc);
}

void JniPlatformBridge::openSubApp(const char* s) {
  HelperCall call("openSubApp", "(Ljava/lang/String;)V", __LINE__);
  if (!call) return;
  jstring js = call.string(s);
  call.callVoid(js);
}

void JniPlatformBridge::openMarketForApp(const char* s) {
  HelperCall call("openMarketForApp", "(Ljava/lang/String;)V", __LINE__);
  if (!call) return;
  jstring js = call.string(s);
  call.callVoid(js);
}

void JniPlatformBridge::openWallpaperSetting(const char* s) {
  HelperCall call("openWallpaperSetting", "(Ljava/lang/String;)V", __LINE__);
  if (!call) return;
  jstring js = call.string(s);
  call.callVoid(js);
}

bool JniPlatformBridge::canVibrate() {
  HelperCall call("canVibrate", "()Z", __LINE__);
  // Without the Java method the device is reported as unable to vibrate.
  if (!call) return false;
  return call.callBool();
}

void JniPlatformBridge::vibrate(int length) {
  HelperCall call("vibrate", "(I)V", __LINE__);
  // The length is handed over unchanged; no range is checked on this side.
  if (call) call.callVoid(jint(length));
}

int JniPlatformBridge::getAppVersion() {
  HelperCall call("getAppVersion", "()I", __LINE__);
  // 0 stands for a version that could not be asked for.
  if (!call) return 0;
  return call.callInt();
}

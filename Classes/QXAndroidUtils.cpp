/*
 * Forwards calls from the game to static methods of one Java class over JNI. Each wrapper builds a
 * HelperCall that looks the method up, makes its Java strings through it, calls, and lets the
 * destructor release the references. If the lookup fails, a wrapper returns its default, false or
 * 0, or does nothing. The name and signature strings must match the Java side exactly, since they
 * are resolved at run time.
 */
#include "QXAndroidUtils.h"

#include <array>
#include <mutex>
#include <set>
#include <string>

#include "core/Log.h"
#include "jni/JniHelper.h"

namespace {

constexpr const char* kHelperClass = "com/pelko/kitra/KitraHelper";

// A null text is the caller's slip, not a reason to abort the game: it goes on
// as "". Said once per method, so a slip made every frame does not fill the log.
const char* textOrEmpty(const char* text, const char* method, int line) {
  if (text != nullptr) return text;
  // The set of reported methods is shared by all threads that get here, so the lock covers both
  // the lookup and the insertion.
  static std::mutex mutex;
  static std::set<std::string> reported;
  std::lock_guard lock(mutex);
  // The second part of the result is true just for a name that was not yet in the set, which is
  // what limits the log to one line per method.
  if (reported.insert(method).second) {
    ge::log("%s %d: null text for %s, passed as an empty string", __FILE__, line, method);
  }
  return "";
}

// One call of a helper method. It owns every local reference the call makes
// (argument strings, the result, the class) and deletes them when it ends:
// the game's thread never returns to Java, so nothing else would.
class HelperCall {
 public:
  // `line` is the caller's, for the log line of a failed lookup.
  HelperCall(const char* method, const char* signature, int line) : _method(method), _line(line) {
    // A failed lookup leaves the object false, and the wrappers test it before they make a string
    // or a call.
    _found = ge::JniHelper::getStaticMethodInfo(_info, kHelperClass, method, signature);
    if (!_found) ge::log("%s %d: error to get methodInfo", __FILE__, line);
  }
  ~HelperCall() {
    // After a failed lookup the count is still 0, because no wrapper makes a string then, so env
    // is not touched on that path.
    for (size_t i = 0; i < _count; ++i) _info.env->DeleteLocalRef(_refs[i]);
    if (_found) _info.env->DeleteLocalRef(_info.classID);
  }
  // A copy would delete the same local references a second time.
  HelperCall(const HelperCall&) = delete;
  HelperCall& operator=(const HelperCall&) = delete;

  explicit operator bool() const { return _found; }

  // The returned string belongs to this object and is valid until it is destroyed, so it must not
  // be kept beyond the wrapper. Null text becomes an empty Java string.
  jstring string(const char* utf8) {
    jstring s = ge::JniHelper::newStringUTF8(_info.env, textOrEmpty(utf8, _method, _line));
    own(s);
    return s;
  }

  template <class... Args>
  void callVoid(Args... args) {
    // The arguments go through C varargs, where the compiler cannot check them against the
    // signature. Pass jint, jboolean and jstring in the order the signature gives.
    _info.env->CallStaticVoidMethod(_info.classID, _info.methodID, args...);
    checkThrown();
  }
  template <class... Args>
  int callInt(Args... args) {
    const jint result = _info.env->CallStaticIntMethod(_info.classID, _info.methodID, args...);
    checkThrown();
    return result;
  }
  template <class... Args>
  bool callBool(Args... args) {
    const jboolean result = _info.env->CallStaticBooleanMethod(_info.classID, _info.methodID, args...);
    checkThrown();
    return result != JNI_FALSE;
  }
  // Converted before any reference goes; the result's own reference goes with the rest.
  template <class... Args>
  std::string callString(Args... args) {
    auto result = static_cast<jstring>(_info.env->CallStaticObjectMethod(_info.classID, _info.methodID, args...));
    // A pending exception must be cleared before the conversion below, which makes further JNI
    // calls.
    checkThrown();
    own(result);
    return ge::JniHelper::jstring2string(result);
  }

 private:
  void own(jobject ref) {
    // There is room for four references. The largest users here need three: three argument
    // strings, or two strings and a returned one. A method needing more than four must enlarge the
    // array, as a further reference would not be recorded.
    if (ref != nullptr && _count < _refs.size()) _refs[_count++] = ref;
  }
  // An exception left pending would make the next JNI call of the thread
  // undefined (CheckJNI aborts on it), so it is logged and cleared here.
  void checkThrown() {
    if (!_info.env->ExceptionCheck()) return;
    _info.env->ExceptionDescribe();
    _info.env->ExceptionClear();
    ge::log("%s %d: %s threw", __FILE__, _line, _method);
  }

  ge::JniMethodInfo _info;
  // Holds the bare pointer, so the name must outlive the call; the wrappers pass string literals.
  const char* _method;
  int _line;
  bool _found = false;
  std::array<jobject, 4> _refs{};
  size_t _count = 0;
};

jboolean toJava(bool b) { return b ? JNI_TRUE : JNI_FALSE; }

}  // namespace

int QXAndroidUtils::getConfigInt(const char* key, int defaultValue) {
  // The signature reads: a String and an int go in, an int comes out. The default is used here if
  // the lookup fails, and is otherwise handed to Java as the second argument.
  HelperCall call("getConfigInt", "(Ljava/lang/String;I)I", __LINE__);
  if (!call) return defaultValue;
  jstring jkey = call.string(key);
  return call.callInt(jkey, jint(defaultValue));
}

bool QXAndroidUtils::getConfigBool(const char* key, bool defaultValue) {
  HelperCall call("getConfigBool", "(Ljava/lang/String;Z)Z", __LINE__);
  if (!call) return defaultValue;
  jstring jkey = call.string(key);
  // The signature's Z stands for a Java boolean, so the C++ bool is converted to jboolean first.
  return call.callBool(jkey, toJava(defaultValue));
}

std::string QXAndroidUtils::getConfigString(const char* key, const char* defaultValue) {
  HelperCall call("getConfigString", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", __LINE__);
  // Building a std::string from a null pointer is undefined, so a null default becomes "" on this
  // path too.
  if (!call) return textOrEmpty(defaultValue, __func__, __LINE__);
  jstring jkey = call.string(key);
  jstring jdefault = call.string(defaultValue);
  return call.callString(jkey, jdefault);
}

std::string QXAndroidUtils::getStringWithKey(const char* key, const char* defaultValue) {
  HelperCall call("getStringWithKey", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;", __LINE__);
  if (!call) return textOrEmpty(defaultValue, __func__, __LINE__);
  jstring jkey = call.string(key);
  jstring jdefault = call.string(defaultValue);
  return call.callString(jkey, jdefault);
}

void QXAndroidUtils::setStringWithKey(const char* first, const char* second) {
  // The trailing V means no result, which is why callVoid is the matching call.
  HelperCall call("setStringWithKey", "(Ljava/lang/String;Ljava/lang/String;)V", __LINE__);
  if (!call) return;
  jstring jfirst = call.string(first);
  jstring jsecond = call.string(second);
  call.callVoid(jfirst, jsecond);
}

void QXAndroidUtils::rateUs() {
  HelperCall call("rateUs", "()V", __LINE__);
  if (call) call.callVoid();
}

void QXAndroidUtils::shareThisApp() {
  HelperCall call("shareThisApp", "()V", __LINE__);
  if (call) call.callVoid();
}

void QXAndroidUtils::onExit() {
  HelperCall call("onExit", "()V", __LINE__);
  if (call) call.callVoid();
}

void QXAndroidUtils::umengCount(const char* event) {
  HelperCall call("umengCount", "(Ljava/lang/String;)V", __LINE__);
  if (!call) return;
  jstring jevent = call.string(event);
  call.callVoid(jevent);
}

void QXAndroidUtils::umengCount(const char* event, const char* key, const char* value) {
  // Shares its Java name with the one-argument form; the signature alone selects the overload.
  HelperCall call("umengCount", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", __LINE__);
  if (!call) return;
  jstring jevent = call.string(event);
  jstring jkey = call.string(key);
  jstring jvalue = call.string(value);
  call.callVoid(jevent, jkey, jvalue);
}

void QXAndroidUtils::showIntersitial() {
  HelperCall call("showIntersitial", "()V", __LINE__);
  if (call) call.callVoid();
}

bool QXAndroidUtils::showIntersitialAtPos(const char* position) {
  // Printing a null pointer with %s is undefined, so the log line substitutes an empty text before
  // the wrapper handles null itself.
  ge::log("showIntersitialAtPos : %s", position != nullptr ? position : "");
  HelperCall call("showIntersitialAtPos", "(Ljava/lang/String;)Z", __LINE__);
  if (!call) return false;
  jstring jposition = call.string(position);
  return call.callBool(jposition);
}

bool QXAndroidUtils::isPackageIsInstatlled(const char* packageName) {
  // The unusual spelling is part of the lookup key and must stay the same as the Java method's
  // name.
  HelperCall call("isPackageIsInstatlled", "(Ljava/lang/String;)Z", __LINE__);
  if (!call) return false;
  jstring jname = call.string(packageName);
  return call.callBool(jname);
}

void QXAndroidUtils::downloadImage(const char* a, const char* b, const char* c) {
  HelperCall call("downloadImage", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", __LINE__);
  // Returning here keeps call.string from using an environment that the failed lookup may not have
  // set.
  if (!call) return;
  jstring ja = call.string(a);
  jstring jb = call.string(b);
  jstring jc = call.string(c);
  call.callVoid(ja, jb, jc);
}

void QXAndroidUtils::openSubApp(const char* s) {
  HelperCall call("openSubApp", "(Ljava/lang/String;)V", __LINE__);
  if (!call) return;
  jstring js = call.string(s);
  call.callVoid(js);
}

void QXAndroidUtils::openMarketForApp(const char* s) {
  HelperCall call("openMarketForApp", "(Ljava/lang/String;)V", __LINE__);
  if (!call) return;
  jstring js = call.string(s);
  call.callVoid(js);
}

void QXAndroidUtils::openWallpaperSetting(const char* s) {
  HelperCall call("openWallpaperSetting", "(Ljava/lang/String;)V", __LINE__);
  if (!call) return;
  jstring js = call.string(s);
  call.callVoid(js);
}

bool QXAndroidUtils::canVibrate() {
  HelperCall call("canVibrate", "()Z", __LINE__);
  if (!call) return false;
  return call.callBool();
}

void QXAndroidUtils::vibrate(int length) {
  HelperCall call("vibrate", "(I)V", __LINE__);
  if (call) call.callVoid(jint(length));
}

int QXAndroidUtils::getAppVersion() {
  HelperCall call("getAppVersion", "()I", __LINE__);
  // A result of 0 can mean that the method was not found.
  if (!call) return 0;
  return call.callInt();
}

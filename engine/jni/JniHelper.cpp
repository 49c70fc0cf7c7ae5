#include "jni/JniHelper.h"

#include <atomic>

#include "core/Log.h"
#include "jni/Utf16.h"

namespace ge {
namespace {

std::atomic<JavaVM*> gJavaVM{nullptr};

// A thread that we attached must be detached before it ends, or the VM keeps
// a dead thread (and on Android aborts); threads the VM attached are left alone.
struct AttachedThread {
  JavaVM* vm = nullptr;
  ~AttachedThread() {
    if (vm != nullptr) vm->DetachCurrentThread();
  }
};

JNIEnv* attachCurrentThread(JavaVM* vm) {
  JNIEnv* env = nullptr;
#ifdef __ANDROID__
  const jint rc = vm->AttachCurrentThread(&env, nullptr);  // the NDK's jni.h takes JNIEnv**
#else
  const jint rc = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
#endif
  if (rc != JNI_OK) {
    logAt(LogPriority::Error, "JNI", "could not attach the thread to the VM");
    return nullptr;
  }
  thread_local AttachedThread attached;
  attached.vm = vm;
  return env;
}

}  // namespace

void JniHelper::setJavaVM(JavaVM* vm) { gJavaVM.store(vm); }

JavaVM* JniHelper::getJavaVM() { return gJavaVM.load(); }

JNIEnv* JniHelper::getEnv() {
  JavaVM* vm = getJavaVM();
  if (vm == nullptr) return nullptr;
  JNIEnv* env = nullptr;
  const jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
  if (rc == JNI_OK) return env;
  if (rc == JNI_EDETACHED) return attachCurrentThread(vm);
  logAt(LogPriority::Error, "JNI", "GetEnv failed (%d)", static_cast<int>(rc));
  return nullptr;
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature) {
  info = {};
  JNIEnv* env = getEnv();
  if (env == nullptr) return false;
  jclass classID = env->FindClass(className);
  if (classID == nullptr) {
    env->ExceptionClear();  // NoClassDefFoundError: the next JNI call must not see it
    return false;
  }
  jmethodID methodID = env->GetStaticMethodID(classID, methodName, signature);
  if (methodID == nullptr) {
    env->ExceptionClear();  // NoSuchMethodError
    env->DeleteLocalRef(classID);
    return false;
  }
  info = {env, classID, methodID};
  return true;
}

std::string JniHelper::jstring2string(jstring s) {
  if (s == nullptr) return {};
  JNIEnv* env = getEnv();
  if (env == nullptr) return {};
  // GetStringUTFChars would give modified UTF-8 (NUL as C0 80, supplementary
  // characters as surrogate triples), so read the UTF-16 and encode it here.
  std::u16string units(static_cast<size_t>(env->GetStringLength(s)), u'\0');
  env->GetStringRegion(s, 0, static_cast<jsize>(units.size()), reinterpret_cast<jchar*>(units.data()));
  return utf::utf16ToUtf8(units);
}

jstring JniHelper::newStringUTF8(JNIEnv* env, const std::string& utf8) {
  if (env == nullptr) return nullptr;
  const std::u16string units = utf::utf8ToUtf16(utf8);
  return env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
}

jstring JniHelper::newStringUTF8(JNIEnv* env, const char* utf8) {
  return newStringUTF8(env, std::string(utf8 != nullptr ? utf8 : ""));
}

}  // namespace ge

// Lives beside the helper rather than in a file of its own so that it is linked
// into every library that uses the helper: a static library's lone object that
// nothing references would be dropped, and Java would then never hand us its VM.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
  ge::JniHelper::setJavaVM(vm);
  return JNI_VERSION_1_6;
}

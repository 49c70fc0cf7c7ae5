/*
 * Drives a Java class that records calls, by reading and writing its static members through JNI.
 * Setters go through one template that finds the field and passes it to a small lambda; recorded
 * calls come back as a Java array of string arrays and are copied into C++ values. The state lives
 * in the Java class, so it carries over between tests until changed or taken. A missing class or
 * field aborts the process.
 */
#include "jni/support/KitraRecorder.h"

#include <cstdio>
#include <cstdlib>

#include "jni/JniHelper.h"

namespace ge::testjvm {
namespace {

constexpr const char* kHelper = "com/pelko/kitra/KitraHelper";

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "KitraRecorder: %s\n", what);
  std::abort();
}

// The helper class as a local reference; the recording class must be there.
jclass helperClass(JNIEnv* env) {
  jclass c = env->FindClass(kHelper);
  if (c == nullptr) fail("the recording helper class is not on the class path");
  return c;
}

// `type` is the field's JNI signature and must match both the Java declaration and the setter that
// `set` calls.
template <class Set>
void setStatic(const char* name, const char* type, Set set) {
  JNIEnv* env = JniHelper::getEnv();
  jclass c = helperClass(env);
  jfieldID field = env->GetStaticFieldID(c, name, type);
  if (field == nullptr) fail(name);
  set(env, c, field);
  env->DeleteLocalRef(c);
}

}  // namespace

std::vector<HelperCall> takeHelperCalls() {
  JNIEnv* env = JniHelper::getEnv();
  jclass c = helperClass(env);
  jmethodID take = env->GetStaticMethodID(c, "takeCalls", "()[[Ljava/lang/String;");
  auto calls = static_cast<jobjectArray>(env->CallStaticObjectMethod(c, take));
  // Checked before the result is used, because it is not valid while an exception is pending.
  if (env->ExceptionCheck()) fail("takeCalls threw");
  std::vector<HelperCall> out;
  for (jsize i = 0; i < env->GetArrayLength(calls); ++i) {
    auto parts = static_cast<jobjectArray>(env->GetObjectArrayElement(calls, i));
    HelperCall& callParts = out.emplace_back();
    for (jsize j = 0; j < env->GetArrayLength(parts); ++j) {
      auto s = static_cast<jstring>(env->GetObjectArrayElement(parts, j));
      // Java null is kept apart as nullopt, since jstring2string would turn it into an empty
      // string.
      callParts.push_back(s ? std::optional(JniHelper::jstring2string(s)) : std::nullopt);
      env->DeleteLocalRef(s);
    }
    env->DeleteLocalRef(parts);
  }
  env->DeleteLocalRef(calls);
  env->DeleteLocalRef(c);
  return out;
}

void setHelperIntAnswer(int value) {
  setStatic("intAnswer", "I", [&](JNIEnv* env, jclass c, jfieldID f) { env->SetStaticIntField(c, f, value); });
}

void setHelperBoolAnswer(bool value) {
  setStatic("boolAnswer", "Z", [&](JNIEnv* env, jclass c, jfieldID f) {
    env->SetStaticBooleanField(c, f, value ? JNI_TRUE : JNI_FALSE);
  });
}

void setHelperStringAnswer(const std::optional<std::string>& value) {
  setStatic("stringAnswer", "Ljava/lang/String;", [&](JNIEnv* env, jclass c, jfieldID f) {
    jstring s = value ? JniHelper::newStringUTF8(env, *value) : nullptr;
    env->SetStaticObjectField(c, f, s);
    env->DeleteLocalRef(s);
  });
}

void setHelperAppVersion(int version) {
  setStatic("appVersion", "I", [&](JNIEnv* env, jclass c, jfieldID f) { env->SetStaticIntField(c, f, version); });
}

void makeNextHelperCallThrow() {
  setStatic("throwNext", "Z", [&](JNIEnv* env, jclass c, jfieldID f) { env->SetStaticBooleanField(c, f, JNI_TRUE); });
}

// A null pointer stands for a Java null: call({"m", nullptr}) equals a recorded call of m with one
// null argument.
HelperCall call(std::initializer_list<const char*> parts) {
  HelperCall out;
  for (const char* p : parts) out.push_back(p ? std::optional<std::string>(p) : std::nullopt);
  return out;
}

}  // namespace ge::testjvm

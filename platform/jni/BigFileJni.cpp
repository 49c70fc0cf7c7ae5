// What passes between the archive reader and the engine's Java renderer class.

#include <jni.h>

#include <cstdlib>
#include <memory>

#include "core/Log.h"
#include "jni/JniHelper.h"
#include "platform/BigFile.h"
#include "platform/detail/AppSide.h"

namespace bigfile_detail {

// Asks the renderer class through JNI and turns a failed lookup, a Java exception, null or an
// empty string into the same empty result. The class reference and the returned string are local
// references, and both are released before returning, after an exception too.
std::optional<std::string> packageNameFromApp() {
  ge::JniMethodInfo info;
  if (!ge::JniHelper::getStaticMethodInfo(info, kRendererClass, "getPackageName", "()Ljava/lang/String;")) {
    return std::nullopt;
  }
  auto name = static_cast<jstring>(info.env->CallStaticObjectMethod(info.classID, info.methodID));
  std::optional<std::string> result;
  // Left pending, the exception would be thrown in Java once the native call returns, and most JNI
  // calls are not allowed until then.
  if (info.env->ExceptionCheck()) {
    info.env->ExceptionClear();
  } else if (name != nullptr) {
    result = ge::JniHelper::jstring2string(name);
    if (result->empty()) result.reset();  // an empty name would make every key a bare file name
  }
  if (name != nullptr) info.env->DeleteLocalRef(name);
  info.env->DeleteLocalRef(info.classID);
  return result;
}

}  // namespace bigfile_detail

namespace {

struct FreeText {
  void operator()(char* p) const { std::free(p); }
};
using Text = std::unique_ptr<char, FreeText>;

// No answer becomes Java null rather than an empty string. The text stays owned by the caller.
jstring toJava(JNIEnv* env, const Text& answer) {
  return answer ? ge::JniHelper::newStringUTF8(env, answer.get()) : nullptr;
}

}  // namespace

extern "C" JNIEXPORT jstring JNICALL Java_ge_lib_GERenderer_nativeGetTarName(JNIEnv* env, jclass, jstring name) {
  const std::string fileName = ge::JniHelper::jstring2string(name);
  // The returned C string is owned here and released with free() when the function ends.
  const Text answer(BigFile::getInstance()->readTarNameFromConf(fileName.c_str()));
  return toJava(env, answer);
}

extern "C" JNIEXPORT jstring JNICALL Java_ge_lib_GERenderer_nativeGetOffsetAndLen(JNIEnv* env, jclass,
                                                                                  jstring name) {
  const std::string fileName = ge::JniHelper::jstring2string(name);
  const Text answer(BigFile::getInstance()->getOffsetAndLen(fileName.c_str()));
  // Printing a null pointer with %s is undefined, hence the substitute text.
  ge::androidLog(ge::LogPriority::Debug, "derodevi", "name is %s,result is %s", fileName.c_str(),
                 answer ? answer.get() : "(null)");
  return toJava(env, answer);
}

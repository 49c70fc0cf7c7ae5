#pragma once
// The engine's door to Java: the process's JavaVM, each thread's JNIEnv, the
// static-method lookup the game's Java bridge is built on, and string
// conversions that are safe for any bytes the game hands over.

#include <jni.h>

#include <string>

namespace ge {

struct JniMethodInfo {
  JNIEnv* env = nullptr;
  jclass classID = nullptr;    // a local reference; the caller deletes it
  jmethodID methodID = nullptr;
};

class JniHelper {
 public:
  // Set by JNI_OnLoad when Java loads the library, or by a host that created
  // the VM itself with JNI_CreateJavaVM.
  static void setJavaVM(JavaVM* vm);
  static JavaVM* getJavaVM();

  // This thread's env, attaching the thread when needed (a thread attached
  // here is detached again when it ends); null without a VM.
  static JNIEnv* getEnv();

  // Looks the class and static method up afresh; clears a pending Java
  // exception and returns false on failure (nothing is left in `info` then).
  static bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                  const char* signature);

  // UTF-8 from a Java string; null -> "". Unpaired surrogates become U+FFFD.
  static std::string jstring2string(jstring s);

  // A new local Java string from UTF-8. Unlike NewStringUTF (which expects
  // modified UTF-8 and silently corrupts anything else) every input is safe:
  // invalid bytes become U+FFFD. "" gives an empty Java string, never null.
  static jstring newStringUTF8(JNIEnv* env, const std::string& utf8);
  // The same for a C string; a null one gives an empty Java string, since
  // std::string would throw on it and the game's calls carry plain pointers.
  static jstring newStringUTF8(JNIEnv* env, const char* utf8);
};

}  // namespace ge

// The native start-up hook: Java loads the game's library and calls this
// once, before the engine starts.

#include <jni.h>

#include "GameApplication.h"
#include "core/Log.h"

extern "C" JNIEXPORT void JNICALL Java_ge_lib_GELauncher_nativeStartup(JNIEnv*, jclass) {
  ge::androidLog(ge::LogPriority::Debug, "main", "native start-up: creating the application");
  // The engine's base class registers the instance as the process's
  // application; nothing else keeps the pointer.
  new GameApplication;
}

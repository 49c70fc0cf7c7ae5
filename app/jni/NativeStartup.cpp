// The native start-up hook: Java loads the game's library and calls this
// once, before the engine starts.

#include <jni.h>

#include "Startup.h"

extern "C" JNIEXPORT void JNICALL Java_ge_lib_GELauncher_nativeStartup(JNIEnv*, jclass) { startApplication(); }

#pragma once
// Where the game's shared library was loaded from: Java must load the very
// same file for JNI_OnLoad and the native methods to reach this instance.

#include <string>

namespace gunsim {

// The folder holding the loaded library, without a trailing "/"; empty when
// the loader cannot say.
std::string nativeLibraryDirectory();

}  // namespace gunsim

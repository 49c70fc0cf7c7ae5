#pragma once
// One Java VM per test program, made the way a desktop host makes it
// (JNI_CreateJavaVM) and handed to ge::JniHelper.
//
// The VM runs with -Xcheck:jni, whose warnings (a leaked local reference, a
// call not followed by an exception check, ...) are caught through the VM's
// vfprintf hook so that tests can insist there are none.

#include <jni.h>

#include <string>
#include <vector>

namespace ge::testjvm {

// Starts the VM on the first call (later calls return the calling thread's
// env; `classPath` and `options` only count on the first call). An empty class
// path leaves only the JDK's own classes. Fails the process when no VM starts.
JNIEnv* start(const std::string& classPath, const std::vector<std::string>& options = {});

// Everything the VM printed since the last clear, one entry per printf.
std::vector<std::string> vmMessages();
void clearVmMessages();
// The messages that are check-JNI warnings or errors.
std::vector<std::string> vmWarnings();

}  // namespace ge::testjvm

/*
 * Starts one Java VM for the whole test program and records what it prints. start() builds the VM
 * on its first call and gives it to JniHelper, which then supplies the env of the calling thread.
 * The VM's print hook fills a message list guarded by a mutex, and vmWarnings() filters a copy of
 * that list.
 */
#include "jni/support/TestJvm.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "jni/JniHelper.h"

namespace ge::testjvm {
namespace {

// Output still buffered when LeakSanitizer ends the process would be lost.
const bool gLineBuffered = [] {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  return true;
}();

std::mutex gMessagesMutex;
std::vector<std::string> gMessages;

jint JNICALL captureVmOutput(FILE* stream, const char* format, va_list args) {
  char buffer[4096];
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  std::fputs(buffer, stderr);  // still shown in the test's output
  // The VM may print from more than one thread, so the list is changed under the lock.
  std::lock_guard lock(gMessagesMutex);
  gMessages.emplace_back(buffer);
  return n;
}

JavaVM* createVm(const std::string& classPath, const std::vector<std::string>& extra) {
  std::vector<std::string> texts = {"-Xcheck:jni", "-Djava.class.path=" + classPath, "-Xmx128m"};
  texts.insert(texts.end(), extra.begin(), extra.end());
  std::vector<JavaVMOption> options;
  // The options point into the strings of texts, so texts must be complete before this loop and
  // live until JNI_CreateJavaVM has returned.
  for (auto& text : texts) options.push_back({text.data(), nullptr});
  options.push_back({const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&captureVmOutput)});

  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = static_cast<jint>(options.size());
  args.options = options.data();
  // An option the VM does not know makes creation fail, which ends in the abort below.
  args.ignoreUnrecognized = JNI_FALSE;
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
    std::fprintf(stderr, "TestJvm: JNI_CreateJavaVM failed\n");
    std::abort();
  }
  return vm;
}

}  // namespace

JNIEnv* start(const std::string& classPath, const std::vector<std::string>& options) {
  // The VM is never destroyed: a destroyed VM cannot be made again in the same process.
  static JavaVM* vm = [&] {
    JavaVM* made = createVm(classPath, options);
    JniHelper::setJavaVM(made);
    return made;
  }();
  (void)vm;
  return JniHelper::getEnv();
}

std::vector<std::string> vmMessages() {
  std::lock_guard lock(gMessagesMutex);
  return gMessages;
}

void clearVmMessages() {
  std::lock_guard lock(gMessagesMutex);
  gMessages.clear();
}

std::vector<std::string> vmWarnings() {
  std::vector<std::string> warnings;
  // The loop runs over a copy, so the lock is not held while the texts are searched.
  for (const auto& m : vmMessages()) {
    if (m.find("WARNING") != std::string::npos || m.find("FATAL") != std::string::npos) warnings.push_back(m);
  }
  return warnings;
}

}  // namespace ge::testjvm

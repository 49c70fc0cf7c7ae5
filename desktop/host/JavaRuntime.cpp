/*
 * Starts the process's one Java VM, shares it through JniHelper, and carries events from Java into
 * a C++ handler. The constructor's order matters: the VM is published before the sink is
 * registered, because registration gets its JNIEnv from the helper, and launch() needs both done.
 * Java failures leave here as HostError carrying the exception's own text, with nothing left
 * pending in the VM.
 */
#include "JavaRuntime.h"

#include <jni.h>

#include <vector>

#include "JavaVmOptions.h"
#include "jni/JniHelper.h"

namespace gunsim {
namespace {

constexpr const char* kLauncherClass = "ge/lib/GELauncher";

// The native side of the launcher's event sink: there is one VM per process,
// so one handler.
JavaRuntime::EventHandler& eventHandler() {
  static JavaRuntime::EventHandler handler;
  return handler;
}

void JNICALL onJavaEvent(JNIEnv*, jclass, jstring json) {
  const std::string line = ge::JniHelper::jstring2string(json);
  // An event that arrives while no handler is set, as after ~JavaRuntime, is dropped.
  if (const auto& handler = eventHandler()) handler(line);
}

std::string describePendingException(JNIEnv* env) {
  jthrowable thrown = env->ExceptionOccurred();
  // Cleared before anything else, because JNI forbids FindClass and most other calls while an
  // exception is pending. If toString() itself throws, that exception is cleared too and the
  // generic text stands.
  env->ExceptionClear();
  if (thrown == nullptr) return "unknown failure";
  std::string text = "a Java exception";
  jclass throwable = env->FindClass("java/lang/Throwable");
  jmethodID toString = throwable ? env->GetMethodID(throwable, "toString", "()Ljava/lang/String;") : nullptr;
  if (toString != nullptr) {
    auto described = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
    if (!env->ExceptionCheck() && described != nullptr) text = ge::JniHelper::jstring2string(described);
    env->ExceptionClear();
    if (described != nullptr) env->DeleteLocalRef(described);
  }
  env->ExceptionClear();
  if (throwable != nullptr) env->DeleteLocalRef(throwable);
  env->DeleteLocalRef(thrown);
  return text;
}

JavaVM* createVm(const JavaConfig& config) {
  std::vector<std::string> texts = javaVmOptions(config);
  std::vector<JavaVMOption> options;
  // Each option points into its string in texts, so texts must stay alive and unchanged until
  // JNI_CreateJavaVM returns.
  for (std::string& text : texts) options.push_back({text.data(), nullptr});
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_8;
  args.nOptions = static_cast<jint>(options.size());
  args.options = options.data();
  // An option the VM does not know makes the start fail instead of being skipped.
  args.ignoreUnrecognized = JNI_FALSE;
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
    throw HostError("cannot start the Java VM");
  }
  return vm;
}

void registerEventSink(JNIEnv* env) {
  jclass launcher = env->FindClass(kLauncherClass);
  if (launcher == nullptr) throw HostError("cannot load the launcher class: " + describePendingException(env));
  JNINativeMethod method{const_cast<char*>("nativeOnEvent"), const_cast<char*>("(Ljava/lang/String;)V"),
                         reinterpret_cast<void*>(&onJavaEvent)};
  const jint rc = env->RegisterNatives(launcher, &method, 1);
  env->DeleteLocalRef(launcher);
  if (rc != JNI_OK) throw HostError("cannot register the event sink: " + describePendingException(env));
}

}  // namespace

JavaRuntime::JavaRuntime(const JavaConfig& config, EventHandler onEvent) {
  if (ge::JniHelper::getJavaVM() != nullptr) throw HostError("a Java VM is already running");
  JavaVM* vm = createVm(config);
  ge::JniHelper::setJavaVM(vm);
  // Set before the native method is bound, so the first event already finds its handler.
  eventHandler() = std::move(onEvent);
  registerEventSink(ge::JniHelper::getEnv());
}

// A VM cannot be made twice in one process, so it stays; only the events stop.
JavaRuntime::~JavaRuntime() { eventHandler() = nullptr; }

void JavaRuntime::launch() {
  ge::JniMethodInfo start;
  if (!ge::JniHelper::getStaticMethodInfo(start, kLauncherClass, "start", "()V")) {
    throw HostError("the launcher class has no start()");
  }
  start.env->CallStaticVoidMethod(start.classID, start.methodID);
  // A void call reports failure only through the pending exception, which is described and cleared
  // before the C++ throw.
  const bool failed = start.env->ExceptionCheck();
  const std::string why = failed ? describePendingException(start.env) : std::string();
  start.env->DeleteLocalRef(start.classID);
  if (failed) throw HostError("the launcher failed: " + why);
}

}  // namespace gunsim

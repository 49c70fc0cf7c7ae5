// The package name from the engine's Java renderer class, and the two native
// queries called from Java, in a real VM with our GERenderer class.

#include <gtest/gtest.h>

#include "jni/JniHelper.h"
#include "jni/support/TestJvm.h"
#include "platform/ArchiveFixture.h"

// Declared by hand so that their addresses can be registered below. The names follow the JNI
// scheme for static natives of ge.lib.GERenderer.
extern "C" jstring Java_ge_lib_GERenderer_nativeGetTarName(JNIEnv*, jclass, jstring);
extern "C" jstring Java_ge_lib_GERenderer_nativeGetOffsetAndLen(JNIEnv*, jclass, jstring);

namespace {

using namespace archive_test;

constexpr const char* kJavaPackage = "com.from.java";

class ArchiveJava : public ArchiveTest {
 protected:
  // Runs once for the suite, so all its tests share one VM and its system properties. The package
  // property is passed at start, before the renderer class is looked up.
  static void SetUpTestSuite() {
    JNIEnv* env = ge::testjvm::start(GE_TEST_JAVA_CLASSPATH, {std::string("-Dgunsim.package=") + kJavaPackage});
    // What System.loadLibrary would bind on a device.
    const JNINativeMethod natives[] = {
        {const_cast<char*>("nativeGetTarName"), const_cast<char*>("(Ljava/lang/String;)Ljava/lang/String;"),
         reinterpret_cast<void*>(&Java_ge_lib_GERenderer_nativeGetTarName)},
        {const_cast<char*>("nativeGetOffsetAndLen"), const_cast<char*>("(Ljava/lang/String;)Ljava/lang/String;"),
         reinterpret_cast<void*>(&Java_ge_lib_GERenderer_nativeGetOffsetAndLen)},
    };
    jclass renderer = env->FindClass("ge/lib/GERenderer");
    ASSERT_NE(renderer, nullptr);
    // The count must match the length of the table above.
    ASSERT_EQ(env->RegisterNatives(renderer, natives, 2), 0);
    env->DeleteLocalRef(renderer);
  }
  void SetUp() override {
    ArchiveTest::SetUp();
    env = ge::JniHelper::getEnv();
    // Emptying the list here means that the check in TearDown sees only what was reported since,
    // so a warning is charged to the test that caused it.
    ge::testjvm::clearVmMessages();
  }
  void TearDown() override {
    EXPECT_TRUE(ge::testjvm::vmWarnings().empty());
    ArchiveTest::TearDown();
  }
  // GERenderer.<method>(name) called from Java's side of the door.
  std::optional<std::string> callJava(const char* method, const std::string& name) {
    jclass renderer = env->FindClass("ge/lib/GERenderer");
    jmethodID id = env->GetStaticMethodID(renderer, method, "(Ljava/lang/String;)Ljava/lang/String;");
    jstring arg = ge::JniHelper::newStringUTF8(env, name);
    auto answer = static_cast<jstring>(env->CallStaticObjectMethod(renderer, id, arg));
    // Checked before the answer is converted, because most JNI functions must not be called while
    // an exception is pending.
    EXPECT_FALSE(env->ExceptionCheck());
    std::optional<std::string> text;
    // A null answer from Java stays nullopt, distinct from an empty string.
    if (answer != nullptr) text = ge::JniHelper::jstring2string(answer);
    env->DeleteLocalRef(answer);
    env->DeleteLocalRef(arg);
    env->DeleteLocalRef(renderer);
    return text;
  }
  JNIEnv* env = nullptr;
};

TEST_F(ArchiveJava, PackageNameComesFromTheRendererClassOnceForTheProcess) {
  // ArchiveTest::SetUp has set kPack explicitly; without this reset that name would be returned
  // and Java not asked.
  BigFile::resetForTests();
  LogTap log;
  EXPECT_EQ(BigFile::getInstance()->getPackName(), kJavaPackage);
  EXPECT_TRUE(log.contains(std::string("packname is :") + kJavaPackage));
  jclass system = env->FindClass("java/lang/System");
  jmethodID setProperty =
      env->GetStaticMethodID(system, "setProperty", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;");
  jstring key = env->NewStringUTF("gunsim.package");
  jstring value = env->NewStringUTF("com.changed.later");
  // setProperty returns the previous value as a new local reference, which is released at once.
  env->DeleteLocalRef(env->CallStaticObjectMethod(system, setProperty, key, value));
  ASSERT_FALSE(env->ExceptionCheck());
  EXPECT_EQ(BigFile::getInstance()->getPackName(), kJavaPackage);
  jstring original = env->NewStringUTF(kJavaPackage);
  // The property belongs to the VM and outlives this test, so the starting value is put back for
  // later ones.
  env->DeleteLocalRef(env->CallStaticObjectMethod(system, setProperty, key, original));
  EXPECT_FALSE(env->ExceptionCheck());
  env->DeleteLocalRef(original);
  env->DeleteLocalRef(key);
  env->DeleteLocalRef(value);
  env->DeleteLocalRef(system);
}

TEST_F(ArchiveJava, NativeQueriesLocateAStoredFileForJava) {
  // The archive is big enough for the listed range, as 512 + 300 = 812 lies within 1024. gone.pak
  // is not created, so both answers have to come from the second entry.
  writeFile(packDir / "sounds.pak", Bytes(1024, 0));
  writePackageIndex(R"({"shot.mp3": [{"tarfile":"gone.pak","start":1,"len":2,"type":"b","name":"shot.mp3"},
                                    {"tarfile":"sounds.pak","start":512,"len":300,"type":"b","name":"shot.mp3"}]})");
  LogTap log;
  EXPECT_EQ(callJava("nativeGetOffsetAndLen", "shot.mp3"), "512,300");
  EXPECT_EQ(callJava("nativeGetTarName", "shot.mp3"), "sounds.pak");
  // A name that the index does not list gives null on the Java side.
  EXPECT_EQ(callJava("nativeGetOffsetAndLen", "none.mp3"), std::nullopt);
  EXPECT_EQ(callJava("nativeGetTarName", "none.mp3"), std::nullopt);
  EXPECT_TRUE(log.containsLine(ge::LogPriority::Debug, "derodevi", "name is shot.mp3,result is 512,300"));
}

}  // namespace

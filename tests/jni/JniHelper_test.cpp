// The engine's JNI helper against a real VM: string conversion both ways,
// static-method lookup and its failures, thread attachment, JNI_OnLoad.

#include "jni/JniHelper.h"

#include <gtest/gtest.h>

#include <thread>

#include "jni/support/TestJvm.h"

// Declared outside the unnamed namespace and with C linkage so that it links to the library's own
// entry point, which a test below calls directly as the VM would on loading.
extern "C" jint JNI_OnLoad(JavaVM* vm, void* reserved);

namespace {

using ge::JniHelper;
using ge::JniMethodInfo;

// The tests share the VM pointer held by JniHelper, so a test that clears it has to put it back
// before it ends.
class JniHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This env belongs to the thread running the test. Code on another thread must get its own
    // from JniHelper::getEnv().
    env = ge::testjvm::start(GE_TEST_JAVA_CLASSPATH);
    ge::testjvm::clearVmMessages();
  }
  void TearDown() override {
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(ge::testjvm::vmWarnings(), std::vector<std::string>{});
  }

  // What Java holds, read through JNI itself rather than through our decoder.
  std::u16string javaUnits(jstring s) {
    // The length is in UTF-16 units, not characters: an emoji counts as 2. The buffer is sized
    // first because GetStringRegion fills memory supplied by the caller.
    std::u16string units(static_cast<size_t>(env->GetStringLength(s)), u'\0');
    env->GetStringRegion(s, 0, static_cast<jsize>(units.size()), reinterpret_cast<jchar*>(units.data()));
    return units;
  }

  // The length is passed explicitly, so embedded NULs and unpaired surrogates reach Java
  // unchanged. The caller deletes the returned local reference.
  jstring javaString(const std::u16string& units) {
    return env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
  }

  // Takes env as a parameter because it is also called from a worker thread, where the fixture's
  // env must not be used. activeCount covers the calling thread's group and its subgroups.
  static int javaActiveThreads(JNIEnv* env) {
    jclass thread = env->FindClass("java/lang/Thread");
    jmethodID count = env->GetStaticMethodID(thread, "activeCount", "()I");
    const int n = env->CallStaticIntMethod(thread, count);
    EXPECT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(thread);
    return n;
  }

  JNIEnv* env = nullptr;
};

struct Utf8Case {
  const char* what;
  std::string utf8;
  std::u16string java;
};

// Malformed input is replaced, not rejected. A cut-off but so far valid prefix becomes one U+FFFD,
// so E2 82 gives one; bytes that cannot continue a sequence get one each. In ED A0 80, A0 may not
// follow ED, so all three bytes are replaced separately.
TEST_F(JniHelperTest, NewStringUtf8GivesJavaTheCharactersOfAnyInput) {
  const std::u16string R = u"\uFFFD";
  const Utf8Case cases[] = {
      {"empty", "", u""},
      {"ascii", "position 12", u"position 12"},
      {"accents and emoji", "\xC3\x9Cn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9 \xF0\x9F\x98\x80", u"Ünïcødé 😀"},
      {"emoji alone becomes a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"embedded NUL is kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"lead byte without continuation", "\xC3\x28", R + u"("},
      {"overlong NUL", "\xC0\x80", R + R},
      {"encoded surrogate", "\xED\xA0\x80", R + R + R},
      {"truncated at the end", "x\xE2\x82", u"x" + R},
      {"truncated before ASCII", "\xE2\x82" "A", R + u"A"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
      {"stray continuation", "\x80z", R + u"z"},
      {"invalid byte", "\xFF", R},
      {"largest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    jstring s = JniHelper::newStringUTF8(env, c.utf8);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(javaUnits(s), c.java);
    env->DeleteLocalRef(s);
  }
  jstring fromNull = JniHelper::newStringUTF8(env, static_cast<const char*>(nullptr));
  ASSERT_NE(fromNull, nullptr) << "a null C string is an empty Java string, not null";
  EXPECT_EQ(javaUnits(fromNull), u"");
  env->DeleteLocalRef(fromNull);
}

struct Utf16Case {
  const char* what;
  std::u16string java;
  std::string utf8;
};

// This is where standard UTF-8 differs from the modified form JNI itself uses: NUL is a single
// zero byte, and a surrogate pair becomes one four-byte sequence, not two of three bytes. An
// unpaired surrogate becomes U+FFFD, EF BF BD.
TEST_F(JniHelperTest, Jstring2StringGivesStandardUtf8) {
  const Utf16Case cases[] = {
      {"empty", u"", ""},
      {"accents and emoji", u"Ünïcødé 😀", "\xC3\x9Cn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9 \xF0\x9F\x98\x80"},
      {"NUL as one zero byte, not C0 80", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
      {"lone high surrogate", u"\xD83Dx", "\xEF\xBF\xBDx"},
      {"lone low surrogate", u"\xDE00", "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    jstring s = javaString(c.java);
    EXPECT_EQ(JniHelper::jstring2string(s), c.utf8);
    env->DeleteLocalRef(s);
  }
  EXPECT_EQ(JniHelper::jstring2string(nullptr), "");
}

TEST_F(JniHelperTest, GetStaticMethodInfoFindsAStaticMethod) {
  JniMethodInfo info;
  ASSERT_TRUE(JniHelper::getStaticMethodInfo(info, "java/lang/String", "valueOf", "(I)Ljava/lang/String;"));
  EXPECT_EQ(info.env, env);
  // The signature picks the int overload of valueOf. The argument goes through C varargs, so it
  // has to have exactly the type the signature names.
  auto s = static_cast<jstring>(info.env->CallStaticObjectMethod(info.classID, info.methodID, jint(-42)));
  ASSERT_FALSE(env->ExceptionCheck());
  EXPECT_EQ(JniHelper::jstring2string(s), "-42");
  env->DeleteLocalRef(s);
  // A successful lookup leaves a local class reference that the caller must delete.
  env->DeleteLocalRef(info.classID);
}

TEST_F(JniHelperTest, FailedLookupsClearTheirExceptionAndLeakNoReference) {
  // Each row fails at a different point: the class, the name, the return type, or a method that
  // exists but is not static.
  struct Miss {
    const char* what;
    const char* className;
    const char* method;
    const char* signature;
  };
  const Miss misses[] = {
      {"missing class", "com/example/Missing", "valueOf", "(I)Ljava/lang/String;"},
      {"missing method", "java/lang/String", "noSuchMethod", "()V"},
      {"wrong signature", "java/lang/String", "valueOf", "(I)I"},
      {"instance method", "java/lang/String", "length", "()I"},
  };
  for (const auto& m : misses) {
    SCOPED_TRACE(m.what);
    // Enough rounds that a local reference left behind per lookup trips -Xcheck:jni.
    for (int round = 0; round < 100; ++round) {
      JniMethodInfo info;
      EXPECT_FALSE(JniHelper::getStaticMethodInfo(info, m.className, m.method, m.signature));
      EXPECT_EQ(info.classID, nullptr);
      EXPECT_EQ(info.methodID, nullptr);
      // A pending exception would make nearly every following JNI call illegal, so the loop stops
      // at once.
      ASSERT_FALSE(env->ExceptionCheck());
    }
    // A valid lookup straight after the failures shows that they left the env usable.
    JniMethodInfo next;
    ASSERT_TRUE(JniHelper::getStaticMethodInfo(next, "java/lang/Math", "abs", "(I)I"));
    EXPECT_EQ(next.env->CallStaticIntMethod(next.classID, next.methodID, jint(-7)), 7);
    EXPECT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(next.classID);
  }
}

// The thread count should go up by one while the worker is attached and drop back after it ends,
// for example 1, 2, 1.
TEST_F(JniHelperTest, GetEnvAttachesANewThreadAndDetachesItWhenItEnds) {
  const int before = javaActiveThreads(env);
  int whileAttached = 0;
  std::thread worker([&] {
    JNIEnv* workerEnv = JniHelper::getEnv();
    ASSERT_NE(workerEnv, nullptr);
    EXPECT_NE(workerEnv, env);  // every thread has its own
    // A second call on the same thread gives the same env, so the thread is not attached anew.
    EXPECT_EQ(JniHelper::getEnv(), workerEnv);
    JniMethodInfo info;
    ASSERT_TRUE(JniHelper::getStaticMethodInfo(info, "java/lang/Math", "max", "(II)I"));
    EXPECT_EQ(workerEnv->CallStaticIntMethod(info.classID, info.methodID, jint(3), jint(9)), 9);
    EXPECT_FALSE(workerEnv->ExceptionCheck());
    workerEnv->DeleteLocalRef(info.classID);
    // Counted inside the worker, since the attachment ends with the thread.
    whileAttached = javaActiveThreads(workerEnv);
  });
  worker.join();
  EXPECT_EQ(whileAttached, before + 1);
  EXPECT_EQ(javaActiveThreads(env), before);
}

// Uses EXPECT throughout so that a failure cannot skip the last line, which gives the VM back to
// the helper for the tests that follow.
TEST_F(JniHelperTest, WithoutAVmThereIsNoEnvAndNoMethod) {
  JavaVM* vm = JniHelper::getJavaVM();
  JniHelper::setJavaVM(nullptr);
  EXPECT_EQ(JniHelper::getEnv(), nullptr);
  JniMethodInfo info;
  EXPECT_FALSE(JniHelper::getStaticMethodInfo(info, "java/lang/Math", "abs", "(I)I"));
  EXPECT_EQ(JniHelper::jstring2string(nullptr), "");
  EXPECT_EQ(JniHelper::newStringUTF8(nullptr, "x"), nullptr);
  JniHelper::setJavaVM(vm);
}

TEST_F(JniHelperTest, JniOnLoadHandsTheVmToTheHelper) {
  JavaVM* vm = JniHelper::getJavaVM();
  JniHelper::setJavaVM(nullptr);
  // The return value tells the VM which JNI version the library needs. This call also restores the
  // pointer cleared above, so no separate setJavaVM is needed.
  EXPECT_EQ(JNI_OnLoad(vm, nullptr), JNI_VERSION_1_6);
  EXPECT_EQ(JniHelper::getJavaVM(), vm);
  EXPECT_EQ(JniHelper::getEnv(), env);
}

}  // namespace

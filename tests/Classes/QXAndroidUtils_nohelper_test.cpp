// The Java bridge when Java cannot answer: a VM without the helper class, and
// no VM at all. Every function falls back and says so in one log line.

#include "QXAndroidUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>
#include <string>

#include "DataManager.h"
#include "jni/JniHelper.h"
#include "jni/support/LogCapture.h"
#include "jni/support/TestJvm.h"

namespace {

using Q = QXAndroidUtils;

// UTF-8 with two-byte letters and one four-byte character. The literal is split before "c" and "d"
// because those are hex digits and would be read as part of the escape in front of them.
const char* const kUnicode = "\xC3\x9Cn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9 \xF0\x9F\x98\x80";

// One call on the bridge with the result it must give when Java can't be reached.
struct Fallback {
  const char* what;
  std::function<std::string()> invoke;  // the result as text ("" for none)
  std::string expected;
};

std::string text(bool b) { return b ? "true" : "false"; }

// Functions without a result use the comma operator to run the call and then yield an empty
// string. getConfigBool appears with both defaults, so a fixed answer could not pass.
const Fallback kFallbacks[] = {
    {"getConfigInt", [] { return std::to_string(Q::getConfigInt("k", -42)); }, "-42"},
    {"getConfigBool true", [] { return text(Q::getConfigBool("k", true)); }, "true"},
    {"getConfigBool false", [] { return text(Q::getConfigBool("k", false)); }, "false"},
    {"getConfigString", [] { return Q::getConfigString("k", kUnicode); }, kUnicode},
    {"getStringWithKey", [] { return Q::getStringWithKey("k", "the default"); }, "the default"},
    {"getStringWithKey empty", [] { return Q::getStringWithKey("k", ""); }, ""},
    {"setStringWithKey", [] { return Q::setStringWithKey("a", "b"), std::string(); }, ""},
    {"rateUs", [] { return Q::rateUs(), std::string(); }, ""},
    {"shareThisApp", [] { return Q::shareThisApp(), std::string(); }, ""},
    {"onExit", [] { return Q::onExit(), std::string(); }, ""},
    {"umengCount alone", [] { return Q::umengCount("bomb"), std::string(); }, ""},
    {"umengCount with a pair", [] { return Q::umengCount("changeMode", "mode", "bottle"), std::string(); }, ""},
    {"showIntersitial", [] { return Q::showIntersitial(), std::string(); }, ""},
    {"showIntersitialAtPos", [] { return text(Q::showIntersitialAtPos("5")); }, "false"},
    {"isPackageIsInstatlled", [] { return text(Q::isPackageIsInstatlled("p")); }, "false"},
    {"downloadImage", [] { return Q::downloadImage("a", "b", "c"), std::string(); }, ""},
    {"openSubApp", [] { return Q::openSubApp("s"), std::string(); }, ""},
    {"openMarketForApp", [] { return Q::openMarketForApp("s"), std::string(); }, ""},
    {"openWallpaperSetting", [] { return Q::openWallpaperSetting("s"), std::string(); }, ""},
    {"canVibrate", [] { return text(Q::canVibrate()); }, "false"},
    {"vibrate", [] { return Q::vibrate(100), std::string(); }, ""},
    {"getAppVersion", [] { return std::to_string(Q::getAppVersion()); }, "0"},
};

// The parameter tells the two situations apart: true keeps the VM, which lacks the helper class,
// and false takes the VM away from JniHelper.
class QXAndroidUtilsFallbackTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    env = ge::testjvm::start(GE_TEST_JAVA_CLASSPATH);
    // Saved before it may be replaced by null, so that TearDown() can put it back for the next
    // test.
    vm = ge::JniHelper::getJavaVM();
    if (!withVm()) ge::JniHelper::setJavaVM(nullptr);
    // Start from an empty list, so the warnings checked in TearDown() belong to this test.
    ge::testjvm::clearVmMessages();
  }
  void TearDown() override {
    ge::JniHelper::setJavaVM(vm);
    // A failed class lookup leaves a Java exception pending; the bridge must have cleared it
    // before returning.
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(ge::testjvm::vmWarnings(), std::vector<std::string>{});
  }
  bool withVm() const { return GetParam(); }

  JNIEnv* env = nullptr;
  JavaVM* vm = nullptr;
};

TEST_P(QXAndroidUtilsFallbackTest, TheVmReallyHasNoHelperClass) {
  // A class that surely exists shows that lookups work, so the failure below means the helper is
  // really absent.
  jclass string = env->FindClass("java/lang/String");
  ASSERT_NE(string, nullptr);
  env->DeleteLocalRef(string);
  EXPECT_EQ(env->FindClass("com/pelko/kitra/KitraHelper"), nullptr);
  // The failed lookup raised an exception, which would otherwise trip the check in TearDown().
  env->ExceptionClear();
}

TEST_P(QXAndroidUtilsFallbackTest, EveryFunctionReturnsItsFallbackAndLogsOneLine) {
  // The second group is the source line number, which tells the failing calls apart.
  const std::regex failure("^(/.*/Classes/jni/PlatformBridgeJni\\.cpp) ([0-9]+): error to get methodInfo$");
  std::set<std::string> lines;
  ge::testjvm::LogCapture log;
  for (const auto& f : kFallbacks) {
    SCOPED_TRACE(f.what);
    EXPECT_EQ(f.invoke(), f.expected);
    auto written = log.take();
    // This function logs its position before it tries Java. That line is checked and removed,
    // leaving the one failure line expected of every entry.
    if (std::string(f.what) == "showIntersitialAtPos") {
      ASSERT_FALSE(written.empty());
      EXPECT_EQ(written.front(), "showIntersitialAtPos : 5");
      written.erase(written.begin());
    }
    ASSERT_EQ(written.size(), 1u);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(written[0], m, failure)) << written[0];
    lines.insert(m[2]);
  }
  // Each failing call names its own line; the two calls per variant share one.
  EXPECT_EQ(lines.size(), std::size(kFallbacks) - 2);
}

// The fallback is a copy of the default text: a null one is no text, not an abort.
TEST_P(QXAndroidUtilsFallbackTest, ANullDefaultTextFallsBackToEmpty) {
  ge::testjvm::LogCapture log;
  EXPECT_EQ(Q::getConfigString(nullptr, nullptr), "");
  EXPECT_EQ(Q::getStringWithKey("k", nullptr), "");
  // Drops the lines of the two calls above, so front() is the first line of the next call.
  log.take();
  EXPECT_EQ(Q::showIntersitialAtPos(nullptr), false);
  EXPECT_EQ(log.take().front(), "showIntersitialAtPos : ") << "the position's log line still comes first";
}

TEST_P(QXAndroidUtilsFallbackTest, WithoutAnAppVersionNobodyIsANewPlayer) {
  ge::testjvm::LogCapture quiet;
  // The version falls back to 0 here, and that must not be taken for a fresh install.
  EXPECT_FALSE(DataManager::isNewPlayer());
}

INSTANTIATE_TEST_SUITE_P(NoHelper, QXAndroidUtilsFallbackTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "VmWithoutHelperClass" : "NoVm"; });

}  // namespace

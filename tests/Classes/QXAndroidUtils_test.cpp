// The Java bridge against a real VM whose class path holds the recording
// helper: which method each function reaches, with which arguments, and how
// the answers come back.

#include "QXAndroidUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "jni/support/KitraRecorder.h"
#include "jni/support/LogCapture.h"
#include "jni/support/TestJvm.h"

namespace {

using ge::testjvm::call;
using ge::testjvm::HelperCall;
using ge::testjvm::takeHelperCalls;

// Drives the bridge against a recording Java helper and checks both directions. Outgoing calls are
// read back with takeHelperCalls, which empties the record, so each check sees only what happened
// since the last one. Incoming answers are set beforehand through the setHelper functions and
// compared with what the C++ side returns. The fixture resets record, answers and VM messages
// before each test, because they live outside the fixture object. Further tests cover null texts,
// Java exceptions, log order and leaked local references.
const char* const kUnicode = "\xC3\x9Cn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9 \xF0\x9F\x98\x80";  // "Ünïcødé 😀"

class QXAndroidUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env = ge::testjvm::start(GE_TEST_JAVA_CLASSPATH);
    // Discards calls recorded by an earlier test, which would otherwise turn up in the first
    // comparison.
    takeHelperCalls();
    ge::testjvm::setHelperIntAnswer(0);
    ge::testjvm::setHelperBoolAnswer(false);
    ge::testjvm::setHelperStringAnswer("");
    ge::testjvm::setHelperAppVersion(10);
    ge::testjvm::clearVmMessages();
  }
  // A pending exception or a -Xcheck:jni warning fails the test even if all returned values were
  // right.
  void TearDown() override {
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(ge::testjvm::vmWarnings(), std::vector<std::string>{});
  }

  JNIEnv* env = nullptr;
};

// One row: a bridge call and the single Java call it must cause.
struct Reach {
  const char* what;
  std::function<void()> invoke;
  HelperCall expected;
};

TEST_F(QXAndroidUtilsTest, EachFunctionReachesItsJavaMethodWithItsArgumentsInOrder) {
  using Q = QXAndroidUtils;
  // Expected calls hold the Java method name first and then the arguments as text, so the int -7
  // appears as "-7" and true as "true". Rows with several arguments use different values where a
  // swap has to show.
  const Reach cases[] = {
      {"getConfigInt", [] { Q::getConfigInt("lives", -7); }, call({"getConfigInt", "lives", "-7"})},
      {"getConfigBool true", [] { Q::getConfigBool("ads", true); }, call({"getConfigBool", "ads", "true"})},
      {"getConfigBool false", [] { Q::getConfigBool("", false); }, call({"getConfigBool", "", "false"})},
      {"getConfigString", [] { Q::getConfigString(kUnicode, ""); }, call({"getConfigString", kUnicode, ""})},
      {"getStringWithKey", [] { Q::getStringWithKey("k", kUnicode); }, call({"getStringWithKey", "k", kUnicode})},
      {"setStringWithKey", [] { Q::setStringWithKey("first", "second"); },
       call({"setStringWithKey", "first", "second"})},
      {"rateUs", [] { Q::rateUs(); }, call({"rateUs"})},
      {"shareThisApp", [] { Q::shareThisApp(); }, call({"shareThisApp"})},
      {"onExit", [] { Q::onExit(); }, call({"onExit"})},
      {"umengCount alone", [] { Q::umengCount("openSetting"); }, call({"umengCount", "openSetting"})},
      {"umengCount with a pair", [] { Q::umengCount("gunSelected", "GunType@@@@@@GunIndex", "03@@@@@@03_02"); },
       call({"umengCount", "gunSelected", "GunType@@@@@@GunIndex", "03@@@@@@03_02"})},
      {"umengCount with empty texts", [] { Q::umengCount("", "", ""); }, call({"umengCount", "", "", ""})},
      {"showIntersitial", [] { Q::showIntersitial(); }, call({"showIntersitial"})},
      {"showIntersitialAtPos", [] { Q::showIntersitialAtPos("12"); }, call({"showIntersitialAtPos", "12"})},
      {"isPackageIsInstatlled", [] { Q::isPackageIsInstatlled("com.example.app"); },
       call({"isPackageIsInstatlled", "com.example.app"})},
      {"downloadImage", [] { Q::downloadImage("a", kUnicode, ""); }, call({"downloadImage", "a", kUnicode, ""})},
      {"openSubApp", [] { Q::openSubApp("sub"); }, call({"openSubApp", "sub"})},
      {"openMarketForApp", [] { Q::openMarketForApp("market"); }, call({"openMarketForApp", "market"})},
      {"openWallpaperSetting", [] { Q::openWallpaperSetting(""); }, call({"openWallpaperSetting", ""})},
      {"canVibrate", [] { Q::canVibrate(); }, call({"canVibrate"})},
      {"vibrate", [] { Q::vibrate(100); }, call({"vibrate", "100"})},
      {"getAppVersion", [] { Q::getAppVersion(); }, call({"getAppVersion"})},
  };
  ge::testjvm::LogCapture log;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.invoke();
    // Comparing with a one-element list also fails on a second, unwanted call.
    EXPECT_EQ(takeHelperCalls(), std::vector<HelperCall>{c.expected});
    // The failure line must not appear here; a lookup that failed would log it and use the
    // fallback instead.
    for (const auto& line : log.take()) EXPECT_EQ(line.find("error to get methodInfo"), std::string::npos) << line;
  }
}

// Every text argument of every function, null in turn: Java gets "" in its
// place, and each method says so in one line however often it happens.
TEST_F(QXAndroidUtilsTest, ANullTextIsPassedAsEmptyAndLoggedOncePerMethod) {
  using Q = QXAndroidUtils;
  const char* const n = nullptr;
  // The method name serves both as the text looked for in the log and as the key of the count, so
  // rows of one method add up.
  struct NullCase {
    const char* method;
    std::function<void()> invoke;
    HelperCall expected;
  };
  const NullCase cases[] = {
      {"getConfigInt", [n] { Q::getConfigInt(n, 3); }, call({"getConfigInt", "", "3"})},
      {"getConfigBool", [n] { Q::getConfigBool(n, true); }, call({"getConfigBool", "", "true"})},
      {"getConfigString", [n] { Q::getConfigString(n, "d"); }, call({"getConfigString", "", "d"})},
      {"getConfigString", [n] { Q::getConfigString("k", n); }, call({"getConfigString", "k", ""})},
      {"getStringWithKey", [n] { Q::getStringWithKey(n, n); }, call({"getStringWithKey", "", ""})},
      {"setStringWithKey", [n] { Q::setStringWithKey("a", n); }, call({"setStringWithKey", "a", ""})},
      {"umengCount", [n] { Q::umengCount(n); }, call({"umengCount", ""})},
      {"umengCount", [n] { Q::umengCount("e", n, "v"); }, call({"umengCount", "e", "", "v"})},
      {"umengCount", [n] { Q::umengCount(n, "k", n); }, call({"umengCount", "", "k", ""})},
      {"showIntersitialAtPos", [n] { Q::showIntersitialAtPos(n); }, call({"showIntersitialAtPos", ""})},
      {"isPackageIsInstatlled", [n] { Q::isPackageIsInstatlled(n); }, call({"isPackageIsInstatlled", ""})},
      {"downloadImage", [n] { Q::downloadImage(n, "b", n); }, call({"downloadImage", "", "b", ""})},
      {"openSubApp", [n] { Q::openSubApp(n); }, call({"openSubApp", ""})},
      {"openMarketForApp", [n] { Q::openMarketForApp(n); }, call({"openMarketForApp", ""})},
      {"openWallpaperSetting", [n] { Q::openWallpaperSetting(n); }, call({"openWallpaperSetting", ""})},
  };
  ge::testjvm::LogCapture log;
  std::map<std::string, int> nullLines;
  // The second round repeats every null call to show that the log stays quiet. umengCount, for
  // example, gets nulls in three rows over two rounds, six calls in all, and still may write one
  // line.
  for (int round = 0; round < 2; ++round) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.method) + " round " + std::to_string(round));
      c.invoke();
      EXPECT_EQ(takeHelperCalls(), std::vector<HelperCall>{c.expected});
      for (const auto& line : log.take()) {
        // Other log lines are allowed, such as the position line of showIntersitialAtPos.
        if (line.find("null text for") == std::string::npos) continue;
        // The comma after the name makes the match exact, so a longer method name with the same
        // beginning does not pass.
        EXPECT_NE(line.find(std::string("null text for ") + c.method + ","), std::string::npos) << line;
        ++nullLines[c.method];
      }
    }
  }
  EXPECT_EQ(ge::testjvm::vmWarnings(), std::vector<std::string>{});
  // A count of 0 would mean the null went unreported, and 2 or more that it was reported again.
  for (const auto& c : cases) EXPECT_EQ(nullLines[c.method], 1) << c.method;
}

TEST_F(QXAndroidUtilsTest, BooleanAnswersComeBackAsTheyWere) {
  const std::pair<const char*, std::function<bool()>> functions[] = {
      {"getConfigBool", [] { return QXAndroidUtils::getConfigBool("k", false); }},
      {"showIntersitialAtPos", [] { return QXAndroidUtils::showIntersitialAtPos("3"); }},
      {"isPackageIsInstatlled", [] { return QXAndroidUtils::isPackageIsInstatlled("p"); }},
      {"canVibrate", [] { return QXAndroidUtils::canVibrate(); }},
  };
  ge::testjvm::LogCapture quiet;
  for (const auto& [name, function] : functions) {
    // Both answers are tried, so a function that returns a constant fails one of them.
    for (bool answer : {true, false}) {
      SCOPED_TRACE(std::string(name) + (answer ? " true" : " false"));
      ge::testjvm::setHelperBoolAnswer(answer);
      EXPECT_EQ(function(), answer);
    }
  }
  ge::testjvm::setHelperBoolAnswer(false);
  // The loop passes false as default; here the default is true and Java says false, which covers
  // the opposite disagreement.
  EXPECT_TRUE(QXAndroidUtils::getConfigBool("k", true) == false) << "the Java answer wins over the default";
}

TEST_F(QXAndroidUtilsTest, IntegerAnswersComeBackAsTheyWere) {
  // Covers zero, a negative number and both ends of the int range. The smallest int is written as
  // a subtraction because 2147483648 does not fit an int before the minus is applied.
  for (int answer : {0, -123456, 2147483647, -2147483647 - 1}) {
    SCOPED_TRACE(answer);
    ge::testjvm::setHelperIntAnswer(answer);
    ge::testjvm::setHelperAppVersion(answer);
    // The default 99 is none of the answers, so falling back to it would be noticed.
    EXPECT_EQ(QXAndroidUtils::getConfigInt("k", 99), answer);
    EXPECT_EQ(QXAndroidUtils::getAppVersion(), answer);
  }
}

TEST_F(QXAndroidUtilsTest, StringAnswersComeBackAsUtf8Copies) {
  // An empty optional makes the helper answer with a Java null. The default passed below is
  // "default", which no row expects, so a null answer must give empty text and not the default.
  const std::pair<std::optional<std::string>, std::string> answers[] = {
      {std::string(kUnicode), kUnicode},
      {std::string(""), ""},
      {std::string("plain"), "plain"},
      {std::nullopt, ""},  // a null from Java is no crash, just no text
  };
  for (const auto& [answer, expected] : answers) {
    SCOPED_TRACE(expected);
    ge::testjvm::setHelperStringAnswer(answer);
    EXPECT_EQ(QXAndroidUtils::getConfigString("k", "default"), expected);
    EXPECT_EQ(QXAndroidUtils::getStringWithKey("k", "default"), expected);
  }
}

TEST_F(QXAndroidUtilsTest, ShowIntersitialAtPosLogsThePositionBeforeTheCall) {
  std::vector<size_t> callsSeenWhenLogged;
  // The observer runs while the line is being logged and counts the Java calls made so far. If the
  // call came first, it would record 1 and also take the call away, so the last check would fail
  // as well.
  ge::testjvm::LogCapture log([&](const std::string&) { callsSeenWhenLogged.push_back(takeHelperCalls().size()); });
  QXAndroidUtils::showIntersitialAtPos("7");
  EXPECT_EQ(log.take(), std::vector<std::string>{"showIntersitialAtPos : 7"});
  EXPECT_EQ(callsSeenWhenLogged, std::vector<size_t>{0});
  EXPECT_EQ(takeHelperCalls(), std::vector<HelperCall>{call({"showIntersitialAtPos", "7"})});
}

TEST_F(QXAndroidUtilsTest, AJavaExceptionIsClearedSoTheNextCallWorks) {
  ge::testjvm::LogCapture log;
  ge::testjvm::setHelperStringAnswer("after");
  // Affects one call only: the first getConfigString throws, the second gets the prepared answer.
  ge::testjvm::makeNextHelperCallThrow();
  // After an exception the result is empty text, not the caller's default; the default is for when
  // the method cannot be reached.
  EXPECT_EQ(QXAndroidUtils::getConfigString("k", "default"), "");
  EXPECT_FALSE(env->ExceptionCheck());
  EXPECT_EQ(QXAndroidUtils::getConfigString("k", "default"), "after");
  // The throwing call is recorded too, hence two.
  EXPECT_EQ(takeHelperCalls().size(), 2u);
  const auto lines = log.take();
  // The successful second call must add no line, and the size is asserted before lines[0] is read.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("getConfigString threw"), std::string::npos) << lines[0];
}

// -Xcheck:jni warns as soon as more local references are alive than a native
// frame may hold, so one reference left behind per call shows within a few calls.
TEST_F(QXAndroidUtilsTest, AHundredThousandCallsLeaveNoLocalReferenceBehind) {
  using Q = QXAndroidUtils;
  // A mix of text, number, boolean and void results with none to three text arguments, so that
  // references to arguments and to returned strings are both exercised.
  const std::function<void()> calls[] = {
      [] { Q::umengCount("hitOneBottle", "point", "+50"); },
      [] { Q::getConfigString("key", "default"); },
      [] { Q::showIntersitialAtPos("12"); },
      [] { Q::vibrate(100); },
      [] { Q::downloadImage("a", "b", "c"); },
      [] { Q::getAppVersion(); },
  };
  ge::testjvm::LogCapture quiet;
  for (int i = 0; i < 100000; ++i) {
    calls[i % std::size(calls)]();
    // True at i = 4999, 9999 and so on, which gives 20 checks over the run. Stopping at the first
    // warning tells roughly after how many calls the leak showed.
    if (i % 5000 == 4999) {
      // Emptying the log and the call record at each check keeps them from growing through the
      // whole run.
      quiet.take();
      takeHelperCalls();
      ASSERT_EQ(ge::testjvm::vmWarnings(), std::vector<std::string>{}) << "after " << i + 1 << " calls";
    }
  }
}

}  // namespace

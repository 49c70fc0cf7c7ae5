// The desktop build's helper class (desktop/java), reached the way the game
// reaches it: through QXAndroidUtils over a real VM. What a phone would do
// becomes one JSON line of the host's event log.

#include <gtest/gtest.h>
#include <json/json.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "QXAndroidUtils.h"
#include "jni/JniHelper.h"
#include "jni/support/LogCapture.h"
#include "jni/support/TestJvm.h"
#include "resources/ResourcesTestSupport.h"

namespace {

// The literal is split before "c" and "d" because a hex escape takes in every hex digit that
// follows it: unsplit, \xAF followed by c would be read as one oversized escape.
const char* const kUnicode = "\xC3\x9Cn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9 \xF0\x9F\x98\x80";  // "Ünïcødé 😀"

// Only text ended by a newline counts as a line: "a\nb" gives {"a"}, and empty text gives no
// lines. An event written without its newline therefore shows up as a missing line in the size
// checks.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// A parse error is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The caller still gets a value back, and its own comparison runs as well.
Json::Value parse(const std::string& line) {
  Json::Value value;
  std::string errors;
  std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
  EXPECT_TRUE(reader->parse(line.data(), line.data() + line.size(), &value, &errors)) << line << ": " << errors;
  return value;
}

// Starting from objectValue makes an empty list an empty object, not a JSON null. Member order
// does not matter when two such objects are compared, so expectations need not follow the order
// the Java side writes.
Json::Value object(std::initializer_list<std::pair<const char*, Json::Value>> members) {
  Json::Value out(Json::objectValue);
  for (const auto& [name, value] : members) out[name] = value;
  return out;
}

// Every test gets its own folder and log file, but system properties belong to the VM and outlive
// a test. SetUp therefore sets or clears both of them, whatever the previous test left behind.
class DesktopKitraHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env = ge::testjvm::start(GE_TEST_JAVA_CLASSPATH);
    setProperty("gunsim.eventLog", eventLog.c_str());
    setProperty("gunsim.appVersion", nullptr);
    // Messages from earlier work are dropped here, so the check in TearDown concerns this test's
    // own JNI use.
    ge::testjvm::clearVmMessages();
  }
  void TearDown() override {
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(ge::testjvm::vmWarnings(), std::vector<std::string>{});
  }

  // System.setProperty, or clearProperty for null.
  void setProperty(const char* name, const char* value) {
    jclass system = env->FindClass("java/lang/System");
    jstring jname = ge::JniHelper::newStringUTF8(env, name);
    jstring jvalue = value ? ge::JniHelper::newStringUTF8(env, value) : nullptr;
    // Both calls hand back the previous value as a local reference, which is null if the property
    // was not set.
    jobject previous = value ? env->CallStaticObjectMethod(system,
                                   env->GetStaticMethodID(system, "setProperty",
                                                          "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;"),
                                   jname, jvalue)
                             : env->CallStaticObjectMethod(
                                   system, env->GetStaticMethodID(system, "clearProperty",
                                                                  "(Ljava/lang/String;)Ljava/lang/String;"),
                                   jname);
    // ASSERT leaves only this helper on failure; the calling test goes on.
    ASSERT_FALSE(env->ExceptionCheck());
    // The test is native code that does not return to Java between calls, so local references
    // would pile up unless deleted here. Entries may be null: jvalue when clearing, previous when
    // there was no earlier value.
    for (jobject ref : {previous, static_cast<jobject>(jvalue), static_cast<jobject>(jname),
                        static_cast<jobject>(system)}) {
      env->DeleteLocalRef(ref);
    }
  }

  // The lines written to the event log since the last call.
  std::vector<std::string> takeEvents() {
    // The whole file is read again and the part already seen is skipped, so the log must only ever
    // grow. If the first take read 40 bytes, the next starts at offset 40.
    const std::string text = ge::restest::readFile(eventLog);
    std::vector<std::string> lines = splitLines(text.substr(consumed));
    consumed = text.size();
    return lines;
  }

  JNIEnv* env = nullptr;
  // Must stay declared before eventLog, whose initializer calls folder.file(): members are built
  // in declaration order.
  ge::restest::TempDir folder;
  std::string eventLog = folder.file("events.jsonl");
  size_t consumed = 0;
};

// The call is stored, not made, while the table is built, so it runs inside the loop with the
// engine log captured and its trace label set.
struct Event {
  const char* what;
  std::function<void()> invoke;
  Json::Value expected;
};

// Events are taken after each single call, so a call that writes two lines, or none, fails under
// its own label.
TEST_F(DesktopKitraHelperTest, GameCallsBecomeOneJsonLineEach) {
  const Event events[] = {
      {"analytics with a pair", [] { QXAndroidUtils::umengCount("typeSelected", "gunType", "3"); },
       object({{"type", "analytics"}, {"event", "typeSelected"}, {"key", "gunType"}, {"value", "3"}})},
      {"analytics alone", [] { QXAndroidUtils::umengCount("openSetting"); },
       object({{"type", "analytics"}, {"event", "openSetting"}})},
      {"text that needs escaping",
       [] { QXAndroidUtils::umengCount("hitOneBottle", "point", (std::string(kUnicode) + " \"q\" \\ \t").c_str()); },
       object({{"type", "analytics"},
               {"event", "hitOneBottle"},
               {"key", "point"},
               {"value", std::string(kUnicode) + " \"q\" \\ \t"}})},
      {"ad", [] { QXAndroidUtils::showIntersitialAtPos("12"); }, object({{"type", "ad"}, {"position", "12"}})},
      {"vibration", [] { QXAndroidUtils::vibrate(100); }, object({{"type", "vibrate"}, {"length", 100}})},
      {"exit", [] { QXAndroidUtils::onExit(); }, object({{"type", "exit"}})},
  };
  ge::testjvm::LogCapture quiet;
  for (const auto& e : events) {
    SCOPED_TRACE(e.what);
    e.invoke();
    const auto lines = takeEvents();
    ASSERT_EQ(lines.size(), 1u);
    // Read as unsigned char because a signed char holding 0xC3 is negative and would pass the
    // comparison. Non-ASCII text must therefore arrive as JSON escapes, which parse() turns back
    // into the UTF-8 expected below.
    for (unsigned char c : lines[0]) EXPECT_LT(c, 0x80) << "the log is ASCII whatever the default charset";
    EXPECT_EQ(parse(lines[0]), e.expected) << lines[0];
  }
}

TEST_F(DesktopKitraHelperTest, NoAdIsShownOnTheDesktop) {
  ge::testjvm::LogCapture quiet;
  EXPECT_FALSE(QXAndroidUtils::showIntersitialAtPos("1"));
}

// The results 10, 7, 10 show that the property is read at each call and not cached, and that a
// missing value and an unparsable one give the same default.
TEST_F(DesktopKitraHelperTest, AppVersionComesFromItsPropertyAndDefaultsToANewPlayer) {
  EXPECT_EQ(QXAndroidUtils::getAppVersion(), 10);
  setProperty("gunsim.appVersion", "7");
  EXPECT_EQ(QXAndroidUtils::getAppVersion(), 7);
  setProperty("gunsim.appVersion", "not a number");
  EXPECT_EQ(QXAndroidUtils::getAppVersion(), 10);
}

// Queries give back the default passed in, except that a string set earlier is found again.
// canVibrate answers false even though vibrate itself still writes an event.
TEST_F(DesktopKitraHelperTest, MethodsWithoutACallerAnswerHarmlessly) {
  EXPECT_EQ(QXAndroidUtils::getConfigInt("k", 17), 17);
  EXPECT_TRUE(QXAndroidUtils::getConfigBool("k", true));
  EXPECT_EQ(QXAndroidUtils::getConfigString("k", kUnicode), kUnicode);
  EXPECT_EQ(QXAndroidUtils::getStringWithKey("name", "none"), "none");
  QXAndroidUtils::setStringWithKey("name", kUnicode);
  EXPECT_EQ(QXAndroidUtils::getStringWithKey("name", "none"), kUnicode);
  EXPECT_FALSE(QXAndroidUtils::canVibrate());
  EXPECT_FALSE(QXAndroidUtils::isPackageIsInstatlled("com.example"));
  QXAndroidUtils::rateUs();
  QXAndroidUtils::shareThisApp();
  QXAndroidUtils::downloadImage("a", "b", "c");
  QXAndroidUtils::openSubApp("s");
  QXAndroidUtils::openMarketForApp("s");
  QXAndroidUtils::openWallpaperSetting("s");
  EXPECT_TRUE(takeEvents().empty()) << "none of these is an event";
}

// The file descriptor is redirected, not the C stream, because the VM writes to descriptor 1
// without going through stdio. All checks wait until the descriptor is restored, so that a failure
// message reaches the real output.
TEST_F(DesktopKitraHelperTest, WithoutAnEventLogTheEventsGoToStandardOutput) {
  setProperty("gunsim.eventLog", nullptr);
  ge::restest::TempDir capture;
  const std::string path = capture.file("stdout.txt");
  // Output still buffered would otherwise be flushed into the capture file later and be counted as
  // event lines.
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  FILE* file = std::fopen(path.c_str(), "w");
  ::dup2(::fileno(file), STDOUT_FILENO);
  QXAndroidUtils::umengCount("bomb");
  QXAndroidUtils::vibrate(100);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  std::fclose(file);
  const auto lines = splitLines(ge::restest::readFile(path));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(parse(lines[0]), object({{"type", "analytics"}, {"event", "bomb"}}));
  EXPECT_EQ(parse(lines[1]), object({{"type", "vibrate"}, {"length", 100}}));
  EXPECT_TRUE(takeEvents().empty());
}

}  // namespace

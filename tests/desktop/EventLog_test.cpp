// The event log's lines: order of members, escaping, numbers, and the Java
// side's events with the frame put in front.

#include <gtest/gtest.h>
#include <unistd.h>
#include <json/json.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>

#include "EventLog.h"

namespace gunsim {
namespace {

// An event log into a temporary file, read back.
class MemoryLog {
 public:
  MemoryLog() : log(LineFile::open(makePath(), "the event log")) {}
  // Runs before the members are destroyed, so the file is unlinked while `log` still exists; POSIX
  // permits that even for an open file.
  ~MemoryLog() { std::remove(_path.c_str()); }
  // Reads the file through a second stream while `log` is still alive, so the tests depend on each
  // write having reached the file by the time it returns.
  std::string text() const {
    std::ifstream in(_path, std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    return read.str();
  }

 private:
  // mkstemp fills in the XXXXXX in place and creates the file, which makes the name unique among
  // parallel runs. Its descriptor is closed at once because the log opens the file by path.
  std::string makePath() {
    std::string pattern = (std::filesystem::temp_directory_path() / "eventlog_XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0) ::close(fd);
    _path = pattern;
    return _path;
  }
  std::string _path;

 public:
  // Must stay declared after _path: members are initialised in declaration order, and initialising
  // `log` calls makePath(), which assigns _path. Declared earlier, it would write to a string not
  // yet constructed.
  EventLog log;
};

Json::Value parse(const std::string& line) {
  Json::Value value;
  std::string errors;
  Json::CharReaderBuilder builder;
  // Strict mode refuses comments and text after the value, which the default reader lets pass.
  Json::CharReaderBuilder::strictMode(&builder.settings_);
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  EXPECT_TRUE(reader->parse(line.data(), line.data() + line.size(), &value, &errors)) << line << ": " << errors;
  return value;
}

TEST(EventLog, EveryLineLeadsWithFrameAndType) {
  MemoryLog m;
  m.log.setFrame(42);
  m.log.write(m.log.event("scene").text("action", "push").integer("depth", 2));
  EXPECT_EQ(m.text(), "{\"frame\":42,\"type\":\"scene\",\"action\":\"push\",\"depth\":2}\n");
}

TEST(EventLog, TextsSurviveAnyBytes) {
  struct Case {
    std::string text;
    bool readsBackTheSame;  // invalid UTF-8 cannot; the line must still be valid JSON
  };
  // The explicit length 10 keeps the NUL and the six letters behind it; a plain literal would end
  // after "nul". In the last case \xC3 announces a two-byte character, but "(" cannot continue
  // one.
  const Case cases[] = {
      {"say \"hi\" \\ back", true},
      {"two\nlines\tand a tab", true},
      {std::string("nul\0inside", 10), true},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", true},
      {"broken \xC3( utf-8", false},
  };
  for (const Case& c : cases) {
    MemoryLog m;
    m.log.write(m.log.event("log").text("text", c.text));
    const std::string line = m.text();
    // The first newline must also be the last character, so a newline within the text has to be
    // escaped.
    ASSERT_EQ(line.find('\n'), line.size() - 1) << "one line per event";
    const Json::Value value = parse(line);
    if (c.readsBackTheSame) {
      EXPECT_EQ(value["text"].asString(), c.text);
    }
  }
}

TEST(EventLog, NumbersAreRoundedToHundredths) {
  struct Case {
    double value;
    const char* text;
  };
  // A value that rounds to zero from below prints as "0" without a sign, and trailing zeros are
  // dropped: 99.999 becomes "100", not "100.00".
  const Case cases[] = {{640, "640"}, {0.5, "0.5"}, {63.3749, "63.37"}, {-0.001, "0"}, {-12.25, "-12.25"},
                        {1e-9, "0"},  {99.999, "100"}};
  for (const Case& c : cases) EXPECT_EQ(formatNumber(c.value), c.text) << c.value;
}

TEST(EventLog, JavaEventsGetTheFrameInFront) {
  MemoryLog m;
  m.log.setFrame(7);
  m.log.writeJavaEvent(R"({"type":"analytics","event":"typeSelected","key":"gunType","value":"0"})");
  m.log.writeJavaEvent(R"({"type":"exit"})");
  EXPECT_EQ(m.text(),
            "{\"frame\":7,\"type\":\"analytics\",\"event\":\"typeSelected\",\"key\":\"gunType\",\"value\":\"0\"}\n"
            "{\"frame\":7,\"type\":\"exit\"}\n");
}

TEST(EventLog, AnythingElseFromJavaIsKeptAsALogLine) {
  // Covers input that is no JSON, lacks a type, has a type that is no string, or begins as a valid
  // event but has text after it. Each is kept verbatim as the text of a log line.
  for (const char* odd : {"not json", R"({"event":"x"})", R"({"type":"ad"} trailing)", "{}", R"({"type":3})"}) {
    MemoryLog m;
    m.log.writeJavaEvent(odd);
    const Json::Value value = parse(m.text());
    EXPECT_EQ(value["type"].asString(), "log") << odd;
    EXPECT_EQ(value["tag"].asString(), "java") << odd;
    EXPECT_EQ(value["text"].asString(), odd);
  }
}

TEST(EventLog, ARefusalIsTheLogsOneLineAndTheLast) {
  MemoryLog m;
  m.log.write(m.log.event("log").text("tag", "main").text("text", "native start-up: creating the application"));
  // The refusal discards the line written before it and shuts out the one written after. The frame
  // reads 0 because setFrame was never called.
  m.log.refuse(m.log.event("log").text("tag", "gunsim").text("text", "--gun 09:01: no category 09"));
  m.log.write(m.log.event("log").text("text", "~ChooseGunType"));
  EXPECT_EQ(m.text(), "{\"frame\":0,\"type\":\"log\",\"tag\":\"gunsim\",\"text\":\"--gun 09:01: no category 09\"}\n");
}

TEST(EventLog, WithoutAStreamNothingIsWritten) {
  EventLog none;
  EXPECT_FALSE(none.isWriting());
  // event() still builds a line without a file behind the log, so callers need not ask isWriting()
  // first.
  none.write(none.event("log"));  // does not crash
}

}  // namespace
}  // namespace gunsim

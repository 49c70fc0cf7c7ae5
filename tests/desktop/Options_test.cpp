// The host's command line: every option's value, and the one-line errors.

#include <gtest/gtest.h>

#include "Options.h"
#include "UsageError.h"

namespace gunsim {
namespace {

TEST(Options, DefaultsWhenNoneAreGiven) {
  const Options o = parseOptions({});
  EXPECT_EQ(o.width, 1280);
  EXPECT_EQ(o.height, 720);
  EXPECT_EQ(o.appVersion, 10);
  EXPECT_TRUE(o.assetsDir.empty());
  EXPECT_TRUE(o.dataDir.empty());
  // An option that was not given is absent here, not an empty string, so the check is for
  // presence; the two folders above simply stay empty.
  EXPECT_FALSE(o.packageName);
  EXPECT_FALSE(o.headless);
  EXPECT_FALSE(o.frames);
  EXPECT_FALSE(o.gun);
  EXPECT_FALSE(o.help);
}

// A value may follow as the next argument or after an equals sign. The list mixes both forms, and
// `--help` at the end does not discard what was read before it.
TEST(Options, ReadsEveryOptionInBothSpellings) {
  const Options o = parseOptions({"--size", "1024x768", "--assets=/a", "--data-dir", "/d", "--app-version", "7",
                                  "--package=com.x.y", "--headless", "--script", "s.txt", "--event-log=-",
                                  "--screenshot-dir", "shots", "--frames", "0", "--gun", "08:02", "--help"});
  EXPECT_EQ(o.width, 1024);
  EXPECT_EQ(o.height, 768);
  EXPECT_EQ(o.assetsDir, "/a");
  EXPECT_EQ(o.dataDir, "/d");
  EXPECT_EQ(o.appVersion, 7);
  EXPECT_EQ(o.packageName, "com.x.y");
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.scriptFile, "s.txt");
  // A lone dash is handed on unchanged as the value and is not taken for an option.
  EXPECT_EQ(o.eventLogFile, "-");
  EXPECT_EQ(o.screenshotDir, "shots");
  // Zero is a valid count, while the table of bad options below has -1 refused.
  EXPECT_EQ(o.frames, 0);
  // ASSERT stops the test here, because the next two lines dereference the choice.
  ASSERT_TRUE(o.gun);
  // Type and index stay text, so the leading zero survives: `08:02` gives "08" and "02".
  EXPECT_EQ(o.gun->type, "08");
  EXPECT_EQ(o.gun->index, "02");
  EXPECT_TRUE(o.help);
}

TEST(Options, BadOptionsNameTheProblem) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Each row breaks one rule. Sizes need exactly two positive numbers within a limit, so `0x720`,
  // `1280x720x3` and `99999x720` all fail; 99999999999 does not fit a 32-bit integer; `1:3` lacks
  // the two digits each half of a gun needs; an empty value counts as none.
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"game.script"}, "unknown option 'game.script'"},
      {{"--size"}, "--size wants a value"},
      {{"--size", "1280"}, "--size wants WxH"},
      {{"--size", "0x720"}, "--size wants WxH"},
      {{"--size", "-5x720"}, "--size wants WxH"},
      {{"--size", "1280x720x3"}, "--size wants WxH"},
      {{"--size", "99999x720"}, "--size wants WxH"},
      {{"--app-version", "ten"}, "--app-version wants an integer"},
      {{"--app-version", "99999999999"}, "--app-version wants an integer"},
      {{"--frames", "-1"}, "--frames wants a count"},
      {{"--frames", "1.5"}, "--frames wants a count"},
      {{"--gun", "1:3"}, "--gun wants TYPE:INDEX"},
      {{"--gun", "01-03"}, "--gun wants TYPE:INDEX"},
      {{"--gun", "01:03:05"}, "--gun wants TYPE:INDEX"},
      {{"--gun", "ab:cd"}, "--gun wants TYPE:INDEX"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--assets="}, "--assets wants a value"},
      {{"--script", ""}, "--script wants a value"},
  };
  for (const Case& c : cases) {
    try {
      parseOptions(c.args);
      // Reached only when parsing returned without throwing. It records the failure and lets the
      // loop go on to the remaining rows.
      ADD_FAILURE() << "accepted: " << c.args[0];
    } catch (const UsageError& e) {
      // Searches within the message, so text around the expected part does not matter.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << "not one line: " << e.what();
    }
  }
}

TEST(Options, HelpNamesEveryOption) {
  const std::string text = usageText();
  for (const char* option : {"--size", "--assets", "--data-dir", "--app-version", "--package", "--headless",
                             "--script", "--event-log", "--screenshot-dir", "--frames", "--gun", "--help"}) {
    EXPECT_NE(text.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace gunsim

// The script's settings of the run: what they read, where they may stand,
// and how they meet the command line.

#include <gtest/gtest.h>

#include <sstream>

#include "Options.h"
#include "ScriptSettings.h"
#include "UsageError.h"

namespace gunsim {
namespace {

// Feeds script text and command-line arguments through the same steps a run takes and checks the
// Options that come out, or the text of the UsageError. The arguments are parsed first, because
// applyScriptSettings compares each setting of the script with options that are already filled in.
// An error from the parser and one from applying the settings leave this helper the same way, so
// the tables below need not tell the two stages apart.
Options settle(const std::string& text, const std::vector<std::string>& args = {}) {
  std::istringstream in(text);
  Options options = parseOptions(args);
  applyScriptSettings(parseScript(in, "r.script"), options);
  return options;
}

TEST(ScriptSettings, SettingsBecomeTheRunsOptions) {
  // The settings stand before the wait, which is the first command; after it they would be
  // refused. The gun's parts are compared as strings, so the leading zeros of 01:05 must survive.
  const Options o = settle("# recorded\nsize 960x540\napp-version 8\nseed 42\ngun 01:05\nstay-on-exit\nwait 3\n");
  EXPECT_EQ(o.width, 960);
  EXPECT_EQ(o.height, 540);
  EXPECT_EQ(o.appVersion, 8);
  EXPECT_EQ(o.randomSeed, 42);
  ASSERT_TRUE(o.gun);
  EXPECT_EQ(o.gun->type, "01");
  EXPECT_EQ(o.gun->index, "05");
  EXPECT_TRUE(o.stayOnExit);
}

TEST(ScriptSettings, AScriptWithoutThemKeepsTheCommandLines) {
  const Options o = settle("wait 3\n", {"--size", "800x600", "--random-seed", "5"});
  EXPECT_EQ(o.width, 800);
  EXPECT_EQ(o.randomSeed, 5);
}

TEST(ScriptSettings, TheCommandLineMayRepeatASettingButNotContradictIt) {
  // The seed agrees across both spellings, with a space and with an equals sign. The script says
  // nothing of app-version, so the command line's 3 stands.
  const Options same = settle("size 960x540\nseed 7\n", {"--size", "960x540", "--random-seed=7", "--app-version", "3"});
  EXPECT_EQ(same.width, 960);
  EXPECT_EQ(same.appVersion, 3);

  struct Case {
    const char* script;
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {"# recorded\nsize 960x540\n", {"--size", "1280x720"}, "r.script:2: size 960x540 disagrees with --size 1280x720"},
      // Named on the command line, even the default is a choice.
      {"app-version 7\n", {"--app-version", "10"}, "r.script:1: app-version 7 disagrees with --app-version 10"},
      {"seed 1\n", {"--random-seed", "2"}, "r.script:1: seed 1 disagrees with --random-seed 2"},
      {"gun 01:05\n", {"--gun", "01:04"}, "r.script:1: gun 01:05 disagrees with --gun 01:04"},
  };
  for (const Case& c : cases) {
    try {
      // The call has to throw to pass; ADD_FAILURE records a miss without leaving the loop, so the
      // later cases still run.
      settle(c.script, c.args);
      ADD_FAILURE() << "accepted: " << c.script;
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(ScriptSettings, BadSettingsStopWithTheirLine) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"size 960\n", "r.script:1: size: '960' is not WxH in pixels"},
      {"size 0x540\n", "r.script:1: size: '0x540' is not WxH"},
      {"size 960 540\n", "r.script:1: size takes 1 argument, got 2"},
      {"app-version x\n", "r.script:1: app-version: 'x' is not an integer"},
      {"app-version 99999999999\n", "r.script:1: app-version: '99999999999' is not an integer"},
      {"seed 1.5\n", "r.script:1: seed: '1.5' is not an integer"},
      {"gun 1:5\n", "r.script:1: gun: '1:5' is not TYPE:INDEX"},
      {"stay-on-exit now\n", "r.script:1: stay-on-exit takes 0 arguments"},
      {"seed 1\nwait 2\nseed 1\n", "r.script:3: seed: settings of the run come before its first command"},
      {"tap 1 2\nsize 960x540\n", "r.script:2: size: settings of the run come before"},
      {"size 960x540\nsize 960x540\n", "r.script:2: size: given twice"},
  };
  for (const Case& c : cases) {
    try {
      settle(c.script);
      ADD_FAILURE() << "accepted: " << c.script;
    } catch (const UsageError& e) {
      // A search, not an equality, so a table entry may hold just the start of a message, as "is
      // not WxH" does without "in pixels".
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(ScriptSettings, RecordIsAnOption) {
  const Options o = parseOptions({"--record=session.script"});
  EXPECT_EQ(o.recordFile, "session.script");
  // The option is recorded under its bare name, without the value joined to it by the equals sign.
  EXPECT_EQ(o.given.count("--record"), 1u);
  EXPECT_NE(usageText().find("--record FILE"), std::string::npos);
}

}  // namespace
}  // namespace gunsim

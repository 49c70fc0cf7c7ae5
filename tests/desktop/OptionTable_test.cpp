// The option table read from both ends: a run setting must mean the same on
// the command line and in a script, and what the recorder writes must read
// back as the options it came from.

#include <gtest/gtest.h>

#include <sstream>

#include "OptionTable.h"
#include "Script.h"
#include "ScriptSettings.h"
#include "UsageError.h"

namespace gunsim {
namespace {

bool optionAccepts(const std::string& option, const std::string& value) {
  try {
    parseOptions({option, value});
    return true;
  } catch (const UsageError&) {
    return false;
  }
}

bool scriptAccepts(const std::string& word, const std::string& value) {
  std::istringstream in(word + " " + value + "\n");
  try {
    parseScript(in, "s.script");
    return true;
  } catch (const UsageError&) {
    return false;
  }
}

TEST(OptionTable, ASettingTakesTheSameValuesAsItsOption) {
  const char* values[] = {"960x540", "0x540", "16384x16384", "16385x10", "12", "-3", "2147483647", "2147483648",
                          "-2147483649", "1.5", "01:05", "1:5", "seven", "9223372036854775807"};
  for (const OptionSpec& spec : optionTable()) {
    if (!spec.isSetting() || spec.isFlag()) continue;
    for (const std::string value : values) {
      EXPECT_EQ(optionAccepts(std::string(spec.option), value), scriptAccepts(std::string(spec.word), value))
          << spec.option << " / " << spec.word << " " << value;
    }
  }
}

TEST(OptionTable, EveryNameIsFoundAndNoneTwice) {
  for (const OptionSpec& spec : optionTable()) {
    EXPECT_EQ(findOption(spec.option), &spec) << spec.option;
    if (spec.isSetting()) EXPECT_EQ(findSetting(spec.word), &spec) << spec.word;
  }
  EXPECT_EQ(findOption("--nothing"), nullptr);
  EXPECT_EQ(findSetting(""), nullptr);
  EXPECT_EQ(findSetting("wait"), nullptr);
}

// What the table writes for a setting, read back through the script's
// settings, gives the options their value again.
TEST(OptionTable, WrittenSettingsReadBackAsTheirOptions) {
  const Options original = parseOptions({"--size", "800x450", "--app-version", "-4", "--random-seed", "-77", "--gun",
                                          "03:12", "--stay-on-exit"});
  std::string script;
  for (const OptionSpec& spec : optionTable()) {
    if (!spec.isSetting()) continue;
    const std::optional<std::string> value = spec.write(original);
    ASSERT_TRUE(value) << spec.word;
    script += std::string(spec.word) + (spec.isFlag() ? "" : " " + *value) + "\n";
  }
  std::istringstream in(script);
  Options replay;
  applyScriptSettings(parseScript(in, "r.script"), replay);
  for (const OptionSpec& spec : optionTable()) {
    if (spec.isSetting()) EXPECT_EQ(spec.write(replay), spec.write(original)) << spec.word;
  }
}

TEST(OptionTable, UnsetSettingsWriteNothing) {
  const Options defaults;
  for (const char* word : {"seed", "gun", "stay-on-exit"}) EXPECT_FALSE(findSetting(word)->write(defaults)) << word;
  EXPECT_EQ(findSetting("size")->write(defaults), "1280x720");
}

}  // namespace
}  // namespace gunsim

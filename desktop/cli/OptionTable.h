#pragma once
// Every option the host takes, each said once: its command-line name, the
// script word for the ones a script may also set (the run's settings, which
// a recording starts with), its line of --help, how its value is read into
// the options and how the options' value is written back as text. The
// option parser, --help, the script reader, the script's settings and the
// recorder all read this one table, so a setting cannot be checked one way
// on the command line and another in a script.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Options.h"

namespace gunsim {

struct OptionSpec {
  std::string_view option;  // "--size"
  // The run setting's word in a script ("size"); empty for options a
  // script cannot set.
  std::string_view word;
  // What --help shows after the option ("WxH"); empty for a flag, which
  // takes no value.
  std::string_view argument;
  // The --help text; lines after the first are indented under it. Empty:
  // not listed (an alias).
  std::string_view help;
  // What a bad value is not: "--size wants WxH in pixels",
  // "size: '960' is not WxH in pixels".
  std::string_view wants;
  // Reads `value` (empty for a flag) into `options`; false when it is not
  // what the option wants, leaving `options` as it was.
  std::function<bool(Options& options, const std::string& value)> read;
  // The options' value as the script would write it: "" for a flag that is
  // set, nothing when the options hold none. Only run settings have one.
  std::function<std::optional<std::string>(const Options& options)> write;

  bool isFlag() const { return argument.empty(); }
  bool isSetting() const { return !word.empty(); }
};

// In the order --help lists them.
const std::vector<OptionSpec>& optionTable();
// By command-line name ("--size", "-h"); null when unknown.
const OptionSpec* findOption(std::string_view option);
// By script word ("size"); null when no setting has it.
const OptionSpec* findSetting(std::string_view word);

}  // namespace gunsim

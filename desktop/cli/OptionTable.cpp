/*
 * Builds the host's option table once and looks rows up in it by command-line name or by script
 * word. A row pairs texts for help and errors with a reader, which turns a value into fields of
 * Options, and for run settings also a writer, which turns the fields back into text. The small
 * factories at the top make readers and writers from a pointer to a member, so that options
 * differing just in their field share code. Readers check a value before they store it, so a
 * refused value leaves the Options as they were.
 */
#include "OptionTable.h"

#include <algorithm>
#include <cstdint>

#include "NumberParsing.h"

namespace gunsim {
namespace {

using Read = std::function<bool(Options&, const std::string&)>;
using Write = std::function<std::optional<std::string>(const Options&)>;

// A path or name: anything but nothing.
Read text(std::string Options::*field) {
  return [field](Options& o, const std::string& v) {
    if (v.empty()) return false;
    o.*field = v;
    return true;
  };
}

// The value is ignored; callers pass an empty one. Naming a flag twice is harmless, and no text
// can turn it off again.
Read flag(bool Options::*field) {
  return [field](Options& o, const std::string&) {
    o.*field = true;
    return true;
  };
}

// Keeps apart two cases that look alike: "" means the flag is set and its bare word is to be
// written, nullopt means no line at all.
Write flagWritten(bool Options::*field) {
  return [field](const Options& o) { return o.*field ? std::optional<std::string>("") : std::nullopt; };
}

// A count of frames: a whole number, 0 or more.
std::optional<long> count(const std::string& v) {
  // The sign is checked here, so that "-1" is refused for --frames and --draw-every alike while 0
  // passes.
  const auto n = parseInteger(v);
  if (!n || *n < 0) return std::nullopt;
  return n;
}

// Both sides are parsed before either is stored, so a bad height cannot leave a new width behind.
bool readSize(Options& o, const std::string& v) {
  const std::optional<WindowSize> size = parseWindowSize(v);
  if (!size) return false;
  o.width = size->width;
  o.height = size->height;
  return true;
}

bool readAppVersion(Options& o, const std::string& v) {
  const auto n = parseInteger(v);
  // The range is checked while the number is still a long. With a 64-bit long, 2147483648 would
  // otherwise be changed by the cast to int instead of being refused.
  if (!n || *n < INT32_MIN || *n > INT32_MAX) return false;
  o.appVersion = static_cast<int>(*n);
  return true;
}

// Takes the full range of a long, negative seeds included; the optional field lets a seed of 0
// count as given.
bool readSeed(Options& o, const std::string& v) {
  const auto n = parseInteger(v);
  if (!n) return false;
  o.randomSeed = *n;
  return true;
}

bool readGun(Options& o, const std::string& v) {
  std::optional<GunChoice> gun = readGunChoice(v);
  if (!gun) return false;
  o.gun = std::move(gun);
  return true;
}

// The fields of a row follow the order of OptionSpec: option, word, argument, help, wants, read,
// write. An empty argument makes the row a flag, and a row with a word needs a writer, because the
// recorder calls it. The views point at string literals, so they outlive the table.
std::vector<OptionSpec> makeTable() {
  constexpr std::string_view kValue = "a value";
  constexpr std::string_view kCount = "a count of frames";
  constexpr std::string_view kInteger = "an integer";
  return {
      {"--size", "size", "WxH", "window size in pixels (default 1280x720)", "WxH in pixels", readSize,
       [](const Options& o) -> std::optional<std::string> {
         // Never empty-handed: a run left at its defaults still yields "1280x720", so a recording
         // does not depend on what the default is at replay.
         return std::to_string(o.width) + "x" + std::to_string(o.height);
       }},
      {"--assets", "", "DIR", "asset root (default: the built assets, <bin>/../assets)", kValue,
       text(&Options::assetsDir), {}},
      {"--data-dir", "", "DIR",
       "writable folder: settings store, archive patches\n"
       "(default: $XDG_DATA_HOME/gunsim or ~/.local/share/gunsim)",
       kValue, text(&Options::dataDir), {}},
      {"--app-version", "app-version", "N", "the app version code the Java side reports (default 10)", kInteger,
       readAppVersion, [](const Options& o) -> std::optional<std::string> { return std::to_string(o.appVersion); }},
      {"--package", "", "NAME", "the package name the Java side reports", kValue,
       [](Options& o, const std::string& v) {
         // packageName is an optional string, which text() cannot point at, hence a reader of its
         // own with the same rule against empty values.
         if (v.empty()) return false;
         o.packageName = v;
         return true;
       },
       {}},
      {"--headless", "", "", "no window, no audio device; frames of exactly 1/60 s, as fast as possible", "",
       flag(&Options::headless), {}},
      {"--script", "", "FILE", "run the commands of FILE (see docs/host.md)", kValue, text(&Options::scriptFile), {}},
      {"--event-log", "", "FILE", "write the event log (one JSON object a line) to FILE; \"-\" is standard output",
       kValue, text(&Options::eventLogFile), {}},
      {"--screenshot-dir", "", "DIR", "where \"screenshot NAME\" writes NAME.png (default: the current folder)",
       kValue, text(&Options::screenshotDir), {}},
      {"--frames", "", "N", "stop after N frames", kCount,
       [](Options& o, const std::string& v) {
         const auto n = count(v);
         if (n) o.frames = *n;
         return n.has_value();
       },
       {}},
      {"--gun", "gun", "TYPE:INDEX", "open that gun's screen directly (e.g. --gun 01:03)",
       "TYPE:INDEX with two digits each (e.g. 01:03)", readGun,
       [](const Options& o) -> std::optional<std::string> {
         // Without a gun nothing is written; with type "01" and index "03" the text is "01:03",
         // which readGun accepts again.
         if (!o.gun) return std::nullopt;
         return o.gun->type + ":" + o.gun->index;
       }},
      {"--draw-every", "", "N", "draw every Nth frame (default 1); 0: only for screenshots", kCount,
       [](Options& o, const std::string& v) {
         const auto n = count(v);
         if (n) o.drawEvery = *n;
         return n.has_value();
       },
       {}},
      {"--stay-on-exit", "stay-on-exit", "", "log the Java side's exit request but keep running", "",
       flag(&Options::stayOnExit), flagWritten(&Options::stayOnExit)},
      {"--random-seed", "seed", "N", "seed the game's random numbers with N after the launch", kInteger, readSeed,
       [](const Options& o) -> std::optional<std::string> {
         // Tests whether a seed is present, not its value, so a seed of 0 is written as "0".
         if (!o.randomSeed) return std::nullopt;
         return std::to_string(*o.randomSeed);
       }},
      {"--record", "", "FILE", "write what the run plays to FILE, a script that replays it headless", kValue,
       text(&Options::recordFile), {}},
      {"--help", "", "", "this text", "", flag(&Options::help), {}},
      {"-h", "", "", "", "", flag(&Options::help), {}},
  };
}

}  // namespace

// Built on the first call and constant from then on, which is why the find functions can hand out
// pointers into it that stay valid while the program runs.
const std::vector<OptionSpec>& optionTable() {
  static const std::vector<OptionSpec> table = makeTable();
  return table;
}

// A linear search for the exact name: neither a shortened name nor one with "=value" still
// attached matches.
const OptionSpec* findOption(std::string_view option) {
  const auto& table = optionTable();
  const auto it = std::find_if(table.begin(), table.end(), [&](const OptionSpec& s) { return s.option == option; });
  return it == table.end() ? nullptr : &*it;
}

const OptionSpec* findSetting(std::string_view word) {
  // Rows that are not settings have an empty word, so without this test an empty search would
  // return the first of them, --assets.
  if (word.empty()) return nullptr;
  const auto& table = optionTable();
  const auto it = std::find_if(table.begin(), table.end(), [&](const OptionSpec& s) { return s.word == word; });
  return it == table.end() ? nullptr : &*it;
}

}  // namespace gunsim

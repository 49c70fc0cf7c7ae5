/*
 * Turns the command line's words into an Options value. parseOptions looks each name up in two
 * tables, flags first and then options with a value, and the handler it finds checks the value and
 * fills in the field. The first bad name or value ends parsing with a UsageError. parseWindowSize
 * and parseGunChoice also serve the script commands; the former returns nothing on failure, which
 * leaves the wording of the error to its caller.
 */
#include "Options.h"

#include <cctype>
#include <cstdint>
#include <functional>
#include <map>

#include "NumberParsing.h"
#include "UsageError.h"

namespace gunsim {
namespace {

using ValueHandler = std::function<void(Options&, const std::string& value)>;
using FlagHandler = std::function<void(Options&)>;

void parseSize(Options& options, const std::string& text) {
  if (text.find('x') == std::string::npos) throw UsageError("--size wants WxH, got '" + text + "'");
  const std::optional<WindowSize> size = parseWindowSize(text);
  if (!size) throw UsageError("--size wants WxH in pixels, got '" + text + "'");
  options.width = size->width;
  options.height = size->height;
}

// Refuses "--assets=" and an empty next word, because an empty string in Options stands for the
// default and the mistake would go unnoticed.
std::string nonEmpty(const std::string& option, const std::string& value) {
  if (value.empty()) throw UsageError(option + " wants a value");
  return value;
}

// The table is built on the first call and shared by later ones. Names must match in full, and an
// option given twice runs its handler twice, so the last value wins.
const std::map<std::string, ValueHandler>& valueOptions() {
  static const std::map<std::string, ValueHandler> handlers = {
      {"--size", parseSize},
      {"--assets", [](Options& o, const std::string& v) { o.assetsDir = nonEmpty("--assets", v); }},
      {"--data-dir", [](Options& o, const std::string& v) { o.dataDir = nonEmpty("--data-dir", v); }},
      {"--app-version",
       [](Options& o, const std::string& v) {
         const auto n = parseInteger(v);
         // A long can be wider than an int, so the range is checked before the cast narrows it.
         if (!n || *n < INT32_MIN || *n > INT32_MAX) throw UsageError("--app-version wants an integer, got '" + v + "'");
         o.appVersion = static_cast<int>(*n);
       }},
      {"--package", [](Options& o, const std::string& v) { o.packageName = nonEmpty("--package", v); }},
      {"--script", [](Options& o, const std::string& v) { o.scriptFile = nonEmpty("--script", v); }},
      {"--event-log", [](Options& o, const std::string& v) { o.eventLogFile = nonEmpty("--event-log", v); }},
      {"--record", [](Options& o, const std::string& v) { o.recordFile = nonEmpty("--record", v); }},
      {"--screenshot-dir", [](Options& o, const std::string& v) { o.screenshotDir = nonEmpty("--screenshot-dir", v); }},
      {"--frames",
       [](Options& o, const std::string& v) {
         const auto n = parseInteger(v);
         // 0 is a valid count and differs from leaving the option out, which keeps `frames` empty.
         if (!n || *n < 0) throw UsageError("--frames wants a count of frames, got '" + v + "'");
         o.frames = *n;
       }},
      {"--gun", [](Options& o, const std::string& v) { o.gun = parseGunChoice(v); }},
      {"--random-seed",
       [](Options& o, const std::string& v) {
         const auto n = parseInteger(v);
         if (!n) throw UsageError("--random-seed wants an integer, got '" + v + "'");
         o.randomSeed = *n;
       }},
      {"--draw-every",
       [](Options& o, const std::string& v) {
         const auto n = parseInteger(v);
         if (!n || *n < 0) throw UsageError("--draw-every wants a count of frames, got '" + v + "'");
         o.drawEvery = *n;
       }},
  };
  return handlers;
}

const std::map<std::string, FlagHandler>& flagOptions() {
  static const std::map<std::string, FlagHandler> handlers = {
      {"--headless", [](Options& o) { o.headless = true; }},
      {"--stay-on-exit", [](Options& o) { o.stayOnExit = true; }},
      {"--help", [](Options& o) { o.help = true; }},
      {"-h", [](Options& o) { o.help = true; }},
  };
  return handlers;
}

bool isTwoDigits(const std::string& s) {
  // std::isdigit is undefined for negative values, which a plain char can hold, hence the casts.
  return s.size() == 2 && std::isdigit(static_cast<unsigned char>(s[0])) &&
         std::isdigit(static_cast<unsigned char>(s[1]));
}

}  // namespace

Options parseOptions(const std::vector<std::string>& args) {
  Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> inlineValue;
    // Only the first '=' splits, so "--data-dir=/a=b" gives the value "/a=b". Words with a single
    // dash are not split: "-h=1" is looked up whole and is unknown.
    if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      inlineValue = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    if (auto flag = flagOptions().find(name); flag != flagOptions().end()) {
      if (inlineValue) throw UsageError(name + " takes no value");
      flag->second(options);
      // Recorded as typed but without any value, and only once the handler has accepted it. "-h"
      // is stored as "-h", not as "--help".
      options.given.insert(name);
      continue;
    }
    auto handler = valueOptions().find(name);
    if (handler == valueOptions().end()) throw UsageError("unknown option '" + args[i] + "' (see --help)");
    if (!inlineValue) {
      if (i + 1 >= args.size()) throw UsageError(name + " wants a value");
      // The next word is the value whatever it looks like, so "--random-seed -5" works. Advancing
      // `i` keeps that word from being read as an option.
      inlineValue = args[++i];
    }
    handler->second(options, *inlineValue);
    options.given.insert(name);
  }
  return options;
}

// For "1280x720" the split at the first 'x' gives 1280 and 720. "1x2x3" fails because "2x3" is not
// a whole number.
std::optional<WindowSize> parseWindowSize(const std::string& text) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  const auto width = parseInteger(text.substr(0, x));
  const auto height = parseInteger(text.substr(x + 1));
  constexpr long kMaxSide = 16384;
  // The empty results are ruled out before the values are read, and the limit makes the casts to
  // int below lossless.
  if (!width || !height || *width <= 0 || *height <= 0 || *width > kMaxSide || *height > kMaxSide) {
    return std::nullopt;
  }
  return WindowSize{static_cast<int>(*width), static_cast<int>(*height)};
}

// "01:03" splits into "01" and "03"; "01:03:04" is refused because what follows the first colon is
// five characters long. The error names --gun, so the script's gun command catches it and words
// its own.
GunChoice parseGunChoice(const std::string& text) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || !isTwoDigits(text.substr(0, colon)) || !isTwoDigits(text.substr(colon + 1))) {
    throw UsageError("--gun wants TYPE:INDEX with two digits each (e.g. 01:03), got '" + text + "'");
  }
  return GunChoice{text.substr(0, colon), text.substr(colon + 1)};
}

// The defaults named here (1280x720, 10, 1) repeat the initial values in Options, and the names
// repeat the two tables, so a change there needs one here.
std::string usageText() {
  return R"(usage: gunsim [options]
Plays the game in a window, or headless for scripted runs.

  --size WxH            window size in pixels (default 1280x720)
  --assets DIR          asset root (default: the built assets, <bin>/../assets)
  --data-dir DIR        writable folder: settings store, archive patches
                        (default: $XDG_DATA_HOME/gunsim or ~/.local/share/gunsim)
  --app-version N       the app version code the Java side reports (default 10)
  --package NAME        the package name the Java side reports
  --headless            no window, no audio device; frames of exactly 1/60 s, as fast as possible
  --script FILE         run the commands of FILE (see docs/host.md)
  --event-log FILE      write the event log (one JSON object a line) to FILE; "-" is standard output
  --screenshot-dir DIR  where "screenshot NAME" writes NAME.png (default: the current folder)
  --frames N            stop after N frames
  --gun TYPE:INDEX      open that gun's screen directly (e.g. --gun 01:03)
  --draw-every N        draw every Nth frame (default 1); 0: only for screenshots
  --stay-on-exit        log the Java side's exit request but keep running
  --random-seed N       seed the game's random numbers with N after the launch
  --record FILE         write what the run plays to FILE, a script that replays it headless
  --help                this text
)";
}

}  // namespace gunsim

/*
 * Turns the command line into an Options value and produces the help text, both driven by the
 * option table. parseOptions splits an argument into name and value, finds the table row and lets
 * the row's reader store the value; failures become a UsageError. The parsers for window sizes and
 * gun choices are called back from the table's readers, so scripts go through them too.
 */
#include "Options.h"

#include <algorithm>
#include <cctype>

#include "NumberParsing.h"
#include "OptionTable.h"
#include "UsageError.h"

namespace gunsim {
namespace {

constexpr std::string_view kUsageHead =
    "usage: gunsim [options]\n"
    "Plays the game in a window, or headless for scripted runs.\n\n";
// Where --help's texts start, so that they line up under each other.
constexpr size_t kHelpColumn = 24;

bool isTwoDigits(const std::string& s) {
  // isdigit is undefined for negative values other than EOF, so the chars are made unsigned first;
  // a byte above 0x7F may be negative as a plain char.
  return s.size() == 2 && std::isdigit(static_cast<unsigned char>(s[0])) &&
         std::isdigit(static_cast<unsigned char>(s[1]));
}

// Builds the error from the row's own words: "--size abc" gives "--size wants WxH in pixels, got
// 'abc'". With an empty value, as in "--size=", the "got" part is dropped.
void readValue(const OptionSpec& spec, Options& options, const std::string& value) {
  if (spec.read(options, value)) return;
  std::string message = std::string(spec.option) + " wants " + std::string(spec.wants);
  if (!value.empty()) message += ", got '" + value + "'";
  throw UsageError(message);
}

void appendHelp(std::string& out, const OptionSpec& spec) {
  std::string head = "  " + std::string(spec.option);
  if (!spec.isFlag()) head += " " + std::string(spec.argument);
  // Pads to the help column but keeps at least two spaces: "  --size WxH" has 12 characters and
  // grows to 24, while a head of 30 would become 32 and push its text to the right.
  head.resize(std::max(head.size() + 2, kHelpColumn), ' ');
  std::string_view help = spec.help;
  for (bool first = true; !help.empty(); first = false) {
    const size_t end = help.find('\n');
    out += first ? head : std::string(kHelpColumn, ' ');
    out += help.substr(0, end);
    out += '\n';
    help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
  }
}

}  // namespace

Options parseOptions(const std::vector<std::string>& args) {
  Options options;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> inlineValue;
    // Splits at the first '=', so a value may itself contain one. Names with a single dash are not
    // split: "-h=1" is looked up whole and is unknown.
    if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      inlineValue = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    const OptionSpec* spec = findOption(name);
    if (spec == nullptr) throw UsageError("unknown option '" + args[i] + "' (see --help)");
    if (spec->isFlag()) {
      if (inlineValue) throw UsageError(name + " takes no value");
      // Readers are handed a string in any case, so a flag gets an empty one.
      inlineValue = "";
    } else if (!inlineValue) {
      if (i + 1 >= args.size()) throw UsageError(name + " wants a value");
      // Takes the next argument as it is, even if it starts with "--", and moves i past it so that
      // it is not read as an option.
      inlineValue = args[++i];
    }
    readValue(*spec, options, *inlineValue);
    // Recorded after the value was accepted, and under the bare name: "--size=640x480" inserts
    // "--size". A repeated option overwrites the earlier value.
    options.given.insert(name);
  }
  return options;
}

std::optional<WindowSize> parseWindowSize(const std::string& text) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  const auto width = parseInteger(text.substr(0, x));
  const auto height = parseInteger(text.substr(x + 1));
  constexpr long kMaxSide = 16384;
  // Both optionals are tested before they are dereferenced, and the limits make the casts to int
  // below lossless.
  if (!width || !height || *width <= 0 || *height <= 0 || *width > kMaxSide || *height > kMaxSide) {
    return std::nullopt;
  }
  return WindowSize{static_cast<int>(*width), static_cast<int>(*height)};
}

std::optional<GunChoice> readGunChoice(const std::string& text) {
  const size_t colon = text.find(':');
  // The order matters: without a colon, the substr calls must not run. "01:03" passes, "1:03" and
  // "01:003" do not.
  if (colon == std::string::npos || !isTwoDigits(text.substr(0, colon)) || !isTwoDigits(text.substr(colon + 1))) {
    return std::nullopt;
  }
  return GunChoice{text.substr(0, colon), text.substr(colon + 1)};
}

std::string usageText() {
  std::string out(kUsageHead);
  for (const OptionSpec& spec : optionTable()) {
    if (!spec.help.empty()) appendHelp(out, spec);
  }
  return out;
}

}  // namespace gunsim

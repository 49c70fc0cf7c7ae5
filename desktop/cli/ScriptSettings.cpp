/*
 * Copies a script's settings into the run's options and refuses those that come late, repeat or
 * contradict the command line. One pass takes the commands in order, and a setting reaches apply
 * only after its three checks. The first failure throws with the script's line, and settings
 * applied before it stay in the options.
 */
#include "ScriptSettings.h"

#include <set>

#include "UsageError.h"

namespace gunsim {
namespace {

bool isSetting(CommandKind kind) {
  switch (kind) {
    case CommandKind::Size:
    case CommandKind::AppVersion:
    case CommandKind::Seed:
    case CommandKind::Gun:
    case CommandKind::StayOnExit: return true;
    default: return false;
  }
}

std::string settingWord(CommandKind kind) {
  switch (kind) {
    case CommandKind::Size: return "size";
    case CommandKind::AppVersion: return "app-version";
    case CommandKind::Seed: return "seed";
    case CommandKind::Gun: return "gun";
    default: return "stay-on-exit";
  }
}

// The option that says the same on the command line.
std::string optionFor(CommandKind kind) {
  // The seed is the one setting whose option has another name than its script word.
  return kind == CommandKind::Seed ? "--random-seed" : "--" + settingWord(kind);
}

std::string sizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// The command line's value as the script would write it, and the script's.
std::pair<std::string, std::string> bothValues(const Command& c, const Options& o) {
  // Both values are put into the same text form, so that one string comparison serves every
  // setting and the error message can show them as they are.
  switch (c.kind) {
    case CommandKind::Size: return {sizeText(o.width, o.height), sizeText(c.width, c.height)};
    case CommandKind::AppVersion: return {std::to_string(o.appVersion), std::to_string(c.value)};
    case CommandKind::Seed: return {o.randomSeed ? std::to_string(*o.randomSeed) : "", std::to_string(c.value)};
    case CommandKind::Gun: return {o.gun ? o.gun->type + ":" + o.gun->index : "", c.name};
    default: return {"", ""};
  }
}

void apply(const Command& c, Options& o) {
  switch (c.kind) {
    case CommandKind::Size:
      o.width = c.width;
      o.height = c.height;
      break;
    case CommandKind::AppVersion: o.appVersion = static_cast<int>(c.value); break;
    case CommandKind::Seed: o.randomSeed = c.value; break;
    case CommandKind::Gun: o.gun = parseGunChoice(c.name); break;
    default: o.stayOnExit = true; break;
  }
}

}  // namespace

void applyScriptSettings(const Script& script, Options& options) {
  bool commandsBegun = false;
  std::set<CommandKind> seen;
  for (const Command& c : script.commands) {
    if (!isSetting(c.kind)) {
      // Other commands are only noted here, not run; any setting after this point is refused.
      commandsBegun = true;
      continue;
    }
    const std::string word = settingWord(c.kind);
    auto fail = [&](const std::string& message) { throw UsageError(scriptError(script.fileName, c.line, message)); };
    if (commandsBegun) fail(word + ": settings of the run come before its first command");
    // insert reports false for a kind already in the set, so a repeat fails even when it gives the
    // same value.
    if (!seen.insert(c.kind).second) fail(word + ": given twice");
    const auto [fromCommandLine, fromScript] = bothValues(c, options);
    // Only an option really given can disagree; a default is overwritten. With --size 800x600
    // given, "size 800x600" passes and "size 1024x768" throws.
    if (options.given.count(optionFor(c.kind)) != 0 && fromCommandLine != fromScript) {
      fail(word + " " + fromScript + " disagrees with " + optionFor(c.kind) + " " + fromCommandLine);
    }
    apply(c, options);
  }
}

}  // namespace gunsim

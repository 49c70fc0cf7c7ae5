/*
 * Walks the script's commands in order and reads each setting into a copy of the options, which
 * replaces them once it has passed the checks. A throw therefore leaves the settings before the
 * refused line applied and that line's own value out.
 */
#include "ScriptSettings.h"

#include <set>

#include "OptionTable.h"
#include "UsageError.h"

namespace gunsim {

void applyScriptSettings(const Script& script, Options& options) {
  bool commandsBegun = false;
  std::set<std::string> seen;
  for (const Command& c : script.commands) {
    if (c.kind != CommandKind::Setting) {
      commandsBegun = true;
      continue;
    }
    const OptionSpec& spec = *findSetting(c.name);
    auto fail = [&](const std::string& message) { throw UsageError(scriptError(script.fileName, c.line, message)); };
    if (commandsBegun) fail(c.name + ": settings of the run come before its first command");
    if (!seen.insert(c.name).second) fail(c.name + ": given twice");
    // Both sides as the table writes them, so "seed 007" agrees with --random-seed 7.
    Options fromScript = options;
    spec.read(fromScript, c.value);
    const std::string scriptText = spec.write(fromScript).value_or("");
    const std::string commandLineText = spec.write(options).value_or("");
    const std::string option(spec.option);
    // Only an option the command line gave is compared; any other value gives way silently. After
    // --random-seed 8, "seed 7" fails, as "7" is not "8".
    if (options.given.count(option) != 0 && commandLineText != scriptText) {
      fail(c.name + " " + scriptText + " disagrees with " + option + " " + commandLineText);
    }
    options = std::move(fromScript);
  }
}

}  // namespace gunsim

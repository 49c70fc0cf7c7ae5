#pragma once
// What a script says about the run itself rather than about its input: the
// window's size, the app version, the random seed, the gun opened at launch,
// staying on the Java side's exit request. A recording starts with them so
// that its replay starts the game as the recorded run did.

#include "Options.h"
#include "Script.h"

namespace gunsim {

// Puts the script's settings into `options`. They come before every other
// command and each at most once; a setting the command line also gives must
// agree with it, since a replay under another size or version would no
// longer be the run it records. Throws UsageError "FILE:LINE: ...".
void applyScriptSettings(const Script& script, Options& options);

}  // namespace gunsim

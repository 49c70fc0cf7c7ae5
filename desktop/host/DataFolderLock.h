#pragma once
// One data folder, one running game: two games on one folder would each keep
// their own copy of the settings, and whichever wrote last would undo the
// other's progress. The lock is the kernel's record lock on a file in the
// folder, so it goes with the process that holds it, however that process
// ends: a killed game never locks its folder out.

#include <string>

namespace gunsim {

// Takes `folder` for the rest of the process's life: the settings store may
// still write while the process exits. Throws UsageError naming the folder
// and the process that holds it, or why the lock file cannot be made.
void holdDataFolder(const std::string& folder);

// The file the lock is held on, in `folder`.
std::string dataFolderLockFile(const std::string& folder);

}  // namespace gunsim

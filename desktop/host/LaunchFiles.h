#pragma once
// What the launch cannot do without. A catalogue, a first layout or a package
// index that cannot be read leaves the game on a black screen with no word,
// so the host reads them before the first frame and refuses to start instead.

#include <optional>
#include <string>

namespace gunsim {

// Reads, through the engine's file reader (so a packed tree is read from its
// archives exactly as the game will read it): the package index when the
// asset root holds one, the gun catalogue, and the preload and menu layouts
// with every file they include. Nothing when all of them can be read;
// otherwise what is missing or damaged, with its path and, where the reader
// said why, its log line. The reader's log lines are kept back while it runs
// and handed on to the log afterwards only when everything could be read.
std::optional<std::string> findUnusableLaunchFile(const std::string& assetsDir);

}  // namespace gunsim

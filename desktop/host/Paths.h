#pragma once
// Where the host finds what the build put beside it, and the user's folders.

#include <string>

namespace gunsim {

// The folder of the running program.
std::string executableDirectory();
// <bin>/../assets: the generated assets of the build tree.
std::string defaultAssetsDirectory();
// <bin>/../java/gunsim_java.jar: the launcher and the helper classes.
std::string javaClassPath();
// $XDG_DATA_HOME/gunsim, else ~/.local/share/gunsim. Throws UsageError
// when neither variable is set.
std::string defaultDataDirectory();

// Throws UsageError when `path` is not a readable folder.
void requireReadableDirectory(const std::string& path, const std::string& what);
// Makes the folder (and its parents) when missing; throws UsageError when
// that fails or `path` is not a writable folder.
void ensureWritableDirectory(const std::string& path, const std::string& what);
// `path` with a trailing "/".
std::string withTrailingSlash(std::string path);

}  // namespace gunsim

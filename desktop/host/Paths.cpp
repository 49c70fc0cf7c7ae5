/*
 * Derives the program's own folders from the location of its executable and the data folder from
 * the environment, without checking that they exist. The two directory checks are separate calls,
 * which turn a filesystem failure into a UsageError naming the folder.
 */
#include "Paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "UsageError.h"

namespace fs = std::filesystem;

namespace gunsim {

std::string executableDirectory() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  // If the link cannot be read, "." stands in; its parent is empty, so the assets folder becomes
  // the relative path "assets".
  return ec ? std::string(".") : self.parent_path().string();
}

std::string defaultAssetsDirectory() {
  return (fs::path(executableDirectory()).parent_path() / "assets").string();
}

std::string javaClassPath() {
  return (fs::path(executableDirectory()).parent_path() / "java" / "gunsim_java.jar").string();
}

std::string defaultDataDirectory() {
  // A relative XDG_DATA_HOME is ignored, and HOME is tried next.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    return (fs::path(xdg) / "gunsim").string();
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    return (fs::path(home) / ".local" / "share" / "gunsim").string();
  }
  throw UsageError("no data folder: set HOME or XDG_DATA_HOME, or pass --data-dir");
}

void requireReadableDirectory(const std::string& path, const std::string& what) {
  std::error_code ec;
  if (!fs::is_directory(path, ec) || ::access(path.c_str(), R_OK | X_OK) != 0) {
    throw UsageError("cannot read the " + what + " " + path);
  }
}

void ensureWritableDirectory(const std::string& path, const std::string& what) {
  std::error_code ec;
  // The error code is left unread because the test below decides, whether the folder is new or was
  // already there.
  fs::create_directories(path, ec);
  if (!fs::is_directory(path, ec) || ::access(path.c_str(), W_OK | X_OK) != 0) {
    throw UsageError("cannot write to the " + what + " " + path);
  }
}

std::string withTrailingSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

}  // namespace gunsim

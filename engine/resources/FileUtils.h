#pragma once
// The engine's file reader: search paths, the writable folder, whole-file
// reads and property lists.
//
// Every loader of the engine gets its bytes through the hooked reads below, never
// by opening files itself, so that a packed build can serve them from archives
// through one FileReadHook. Reads may come from worker threads (asynchronous
// texture loading), so the path state is guarded.

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "resources/Data.h"
#include "resources/Value.h"

namespace ge {

// A byte range of a file: the bytes from the offset asked for, cut short
// where the file ends, and the file's size.
struct FileRange {
  Data bytes;
  uint64_t fileSize = 0;
};

// A packed build's way in: the hook sees each read first and may answer it.
class FileReadHook {
 public:
  virtual ~FileReadHook() = default;
  // Byte and data reads: called first with the requested name and its resolved
  // path. Return true when the hook has answered (then `out` is the result,
  // possibly empty, and FileUtils reads nothing else).
  virtual bool readBytes(const std::string& requested, const std::string& resolved, Data& out) = 0;
  // Property-list reads (map and vector): same, `out` holds the plist bytes to parse.
  virtual bool readPlist(const std::string& requested, const std::string& resolved, Data& out) = 0;
  // Range reads: same; an answer with no value means the file cannot be
  // read. Hooks that serve whole files only need not answer them.
  virtual bool readRange(const std::string& requested, const std::string& resolved, uint64_t offset,
                         size_t length, std::optional<FileRange>& out) {
    return false;
  }
};

class FileUtils {
 public:
  static FileUtils* getInstance();
  // Drops the caches, the search paths, the writable folder setting and the hook.
  static void resetForTests();

  FileUtils(const FileUtils&) = delete;
  FileUtils& operator=(const FileUtils&) = delete;

  // Paths are made absolute (against the working directory) and end in "/".
  // With no search path set, the working directory is searched.
  void setSearchPaths(const std::vector<std::string>& paths);
  void addSearchPath(const std::string& path, bool front = false);
  std::vector<std::string> getSearchPaths() const;

  // The absolute path of the first search path holding `name`; an absolute
  // path as is; `name` unchanged when nothing is found (callers rely on that
  // to tell "not found").
  std::string fullPathForFilename(const std::string& name) const;
  // Whether a relative `name` is found there: fullPathForFilename(name) !=
  // name, without copying the path it is found at.
  bool isOnSearchPaths(const std::string& name) const;
  bool isFileExist(const std::string& name) const;
  bool isAbsolutePath(const std::string& path) const;

  // Ends in "/"; created on first use.
  std::string getWritablePath() const;
  void setWritablePath(const std::string& dir);  // "" restores the default

  // The hooked reads. A missing file gives an empty result and a log line.
  // Malloc'd, the caller free()s it; null and *size 0 on failure or an empty
  // file. `mode` is "r" or "rb" (the same on this platform).
  unsigned char* getFileData(const std::string& name, const char* mode, ssize_t* size);
  Data getDataFromFile(const std::string& name);
  // Exactly the file's bytes (for text use).
  std::string getStringFromFile(const std::string& name);
  ValueMap getValueMapFromFile(const std::string& name);
  ValueVector getValueVectorFromFile(const std::string& name);
  // At most `length` bytes from `offset` (an entry inside an archive), without
  // reading the rest of the file. Nothing (and a log line) when the file
  // cannot be read; an offset past the end gives no bytes and the size.
  std::optional<FileRange> getFileRange(const std::string& name, uint64_t offset, size_t length);
  // The same range's bytes alone, for a reader that checks the length it got
  // against the length it knows: it spares the question of the file's size,
  // a system call on every read of a packed entry.
  std::optional<Data> getFileBytes(const std::string& name, uint64_t offset, size_t length);

  ValueMap getValueMapFromData(const char* bytes, size_t size);
  ValueVector getValueVectorFromData(const char* bytes, size_t size);

  // Writes replace the file whole (temp file + rename), so a crash leaves
  // either the old or the new contents. The folder must exist.
  bool writeValueMapToFile(const ValueMap& map, const std::string& path);
  bool writeValueVectorToFile(const ValueVector& vector, const std::string& path);
  bool writeDataToFile(const Data& data, const std::string& path);
  bool writeStringToFile(const std::string& text, const std::string& path);

  // Not owned; null removes.
  void setReadHook(FileReadHook* hook);

  // Changes whenever what a name reads as may change: the search paths, the
  // hook, a reset. What a caller keeps from a read stays good while this
  // holds (files on the search paths are taken not to change meanwhile, as
  // the path cache does). Read without the lock: readers that keep what a
  // name resolved to ask it on every read.
  uint64_t getReadGeneration() const;

 private:
  FileUtils() = default;
  std::string normalizeDirectory(const std::string& dir) const;
  std::string searchFor(const std::string& name, std::vector<std::string> paths) const;
  using HookRead = bool (FileReadHook::*)(const std::string&, const std::string&, Data&);
  // The one place the hooked reads meet the hook.
  // `readable`, when given, is false when the file could not be found or read (logged).
  Data readThroughHook(const std::string& name, HookRead read, bool* readable = nullptr);
  std::optional<FileRange> readRangeThroughHook(const std::string& name, uint64_t offset, size_t length, bool sized);
  void resetState();

  mutable std::mutex _mutex;  // guards everything below except the hook
  std::vector<std::string> _searchPaths;
  mutable std::unordered_map<std::string, std::string> _fullPathCache;
  // Bumped (under the lock) whenever the search paths or the hook change.
  std::atomic<uint64_t> _generation = 0;
  std::string _writablePath;
  std::atomic<FileReadHook*> _hook = nullptr;
};

namespace detail {
// "/..." everywhere; also "assets/..." (the APK's asset root) on Android.
bool isAbsolutePathIn(const std::string& path, bool androidAssets);
}  // namespace detail

}  // namespace ge

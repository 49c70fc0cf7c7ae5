/*
 * Resolves file names against an ordered list of folders, reads files whole or in part, and
 * replaces them atomically on writing. A read first resolves its name, then offers it to the
 * installed hook, and goes to the disk only if the hook declines. Search paths, the cache of
 * resolved names and the writable path share one mutex, which is released before the disk is
 * touched. A generation counter rises whenever search paths or the hook change, so lookups under
 * way and callers holding older results can tell.
 */
#include "resources/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/Log.h"
#include "resources/Plist.h"

namespace fs = std::filesystem;

namespace ge {

namespace {

#if defined(__ANDROID__) || defined(GE_ANDROID_FILE_PATHS)
// Makes paths beginning with "assets/" count as absolute, so they skip the search paths. The
// second macro turns this on in builds for other platforms.
constexpr bool kAndroidAssets = true;
#else
constexpr bool kAndroidAssets = false;
#endif

std::string workingDirectory() {
  std::error_code ec;
  std::string cwd = fs::current_path(ec).string();
  // Without a usable working directory the root stands in, so the result is still absolute, as
  // normalizeDirectory needs.
  return ec ? std::string("/") : cwd;
}

std::string withSlash(std::string dir) {
  // An empty string becomes "/", and a path that already ends in a slash is unchanged.
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

bool isRegularFile(const std::string& path) {
  struct stat st {};
  // stat() follows symbolic links, so a link to a file counts; a folder of the same name does not.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// ~/.config/<program>/, as desktop programs keep their state.
std::string defaultWritablePath() {
  std::string base;
  // A relative value is ignored, as the folder would then move with the working directory. With
  // only HOME=/home/u set, a program called demo gets /home/u/.config/demo/.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
    base = std::string(home) + "/.config";
  } else {
    base = workingDirectory();
  }
  std::error_code ec;
  std::string program = fs::read_symlink("/proc/self/exe", ec).filename().string();
  return withSlash(withSlash(base) + (ec || program.empty() ? "ge" : program));
}

// `readable` is false when the failure has been logged; an empty file is readable.
Data readWholeFile(const std::string& path, bool& readable) {
  Data data;
  readable = false;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  struct stat st {};
  // A failed open is tested first, so fileno() is not handed a null stream.
  if (!file || ::fstat(::fileno(file.get()), &st) != 0) {
    logAt(LogPriority::Error, "FILES", "cannot read \"%s\": %s", path.c_str(), std::strerror(errno));
    return data;
  }
  // A folder can be opened for reading on Linux, so the type has to be checked separately.
  if (!S_ISREG(st.st_mode)) {
    logAt(LogPriority::Error, "FILES", "cannot read \"%s\": not a file", path.c_str());
    return data;
  }
  size_t size = static_cast<size_t>(st.st_size);
  readable = true;
  // An empty file counts as a success, so readable is set before this return and malloc() is not
  // asked for zero bytes.
  if (size == 0) return data;
  auto* bytes = static_cast<uint8_t*>(std::malloc(size));
  if (bytes == nullptr) {
    logAt(LogPriority::Error, "FILES", "no memory for \"%s\" (%zu bytes)", path.c_str(), size);
    readable = false;
    return data;
  }
  size_t got = std::fread(bytes, 1, size, file.get());
  // data now owns the buffer and will free it.
  data.fastSet(bytes, got);  // a file that shrank meanwhile: what was there
  return data;
}

// Without `sized` the file's size is not asked for (it stays 0): the read
// just stops where the file ends.
std::optional<FileRange> readFileRange(const std::string& path, uint64_t offset, size_t length, bool sized) {
  // Closes the descriptor on each return path below.
  struct Descriptor {
    int fd;
    ~Descriptor() {
      if (fd >= 0) ::close(fd);
    }
  } file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  const int fd = file.fd;
  // Filled only when sized: clearing it for every range read cost as much as
  // the rest of the read's own bookkeeping.
  struct stat st;
  if (fd < 0 || (sized && ::fstat(fd, &st) != 0)) {
    logAt(LogPriority::Error, "FILES", "cannot read \"%s\": %s", path.c_str(), std::strerror(errno));
    return std::nullopt;
  }
  if (sized && !S_ISREG(st.st_mode)) {
    logAt(LogPriority::Error, "FILES", "cannot read \"%s\": not a file", path.c_str());
    return std::nullopt;
  }
  FileRange range;
  range.fileSize = sized ? static_cast<uint64_t>(st.st_size) : 0;
  // Starting at or past the end is not a failure: the caller gets no bytes, but still learns the
  // file's size when it asked for it.
  if ((sized && offset >= range.fileSize) || length == 0) return range;
  // From a file of 100 bytes, 64 bytes at offset 90 become 10. Without the size the full length is
  // allocated, however short the file is. The minimum is taken in 64 bits, so a large remainder is
  // not cut before it is compared.
  const size_t want = sized ? static_cast<size_t>(std::min<uint64_t>(length, range.fileSize - offset)) : length;
  auto* bytes = static_cast<uint8_t*>(std::malloc(want));
  if (bytes == nullptr) {
    logAt(LogPriority::Error, "FILES", "no memory for \"%s\" (%zu bytes)", path.c_str(), want);
    return std::nullopt;
  }
  size_t got = 0;
  // pread() may deliver less than it was asked for, so it is repeated from where it stopped. A
  // call interrupted by a signal is simply tried again.
  while (got < want) {
    const ssize_t n = ::pread(fd, bytes + got, want - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      logAt(LogPriority::Error, "FILES", "cannot read \"%s\": %s", path.c_str(), std::strerror(errno));
      std::free(bytes);
      return std::nullopt;
    }
    if (n == 0) break;  // the end of the file, or a file that shrank meanwhile: what was there
    got += static_cast<size_t>(n);
  }
  range.bytes.fastSet(bytes, got);
  return range;
}

// Writes beside the target, then renames over it: readers and a crash see
// either the old file or the new one, never a torn one.
bool replaceFile(const std::string& path, const uint8_t* bytes, size_t size) {
  // The temporary file sits in the target's own folder because rename() cannot move a file between
  // file systems.
  std::string temp = path + ".XXXXXX";
  // mkstemp() overwrites the six X's in temp with the name it chose, which the rename and the
  // unlink below rely on.
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    logAt(LogPriority::Error, "FILES", "cannot write \"%s\": %s", path.c_str(), std::strerror(errno));
    return false;
  }
  // mkstemp() creates the file readable by its owner alone; the renamed file would keep that mode.
  bool ok = ::fchmod(fd, 0644) == 0;
  for (size_t done = 0; ok && done < size;) {
    ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that makes no progress counts as a failure, or the loop could spin for ever.
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // The bytes must reach the disk before the rename does, or a crash could leave the new name on
  // an incomplete file.
  ok = ok && ::fsync(fd) == 0;
  // Saved here because close() and unlink() may overwrite errno before it is logged.
  int savedErrno = errno;
  // close() stands on the left so that it runs even after a failed write.
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
  // With ok still true it was the rename that failed, so its errno is the one to report.
  if (ok) savedErrno = errno;
  ::unlink(temp.c_str());
  logAt(LogPriority::Error, "FILES", "cannot write \"%s\": %s", path.c_str(), std::strerror(savedErrno));
  return false;
}

}  // namespace

bool detail::isAbsolutePathIn(const std::string& path, bool androidAssets) {
  if (!path.empty() && path[0] == '/') return true;
  // A path shorter than the prefix compares unequal, so "assets" without its slash stays relative.
  return androidAssets && path.compare(0, 7, "assets/") == 0;
}

FileUtils* FileUtils::getInstance() {
  // Built on first use, which the language makes thread-safe for a local static.
  static FileUtils instance;
  return &instance;
}

void FileUtils::resetForTests() { getInstance()->resetState(); }

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
  std::vector<std::string> normalized;
  for (const std::string& p : paths) {
    std::string dir = normalizeDirectory(p);
    // Duplicates are dropped after normalising, so "res" and "res/" count as one folder. The first
    // mention keeps its place, which matters because earlier folders win.
    if (std::find(normalized.begin(), normalized.end(), dir) == normalized.end()) normalized.push_back(dir);
  }
  std::lock_guard lock(_mutex);
  // Setting the same list again keeps the cache and does not disturb callers watching the
  // generation.
  if (normalized == _searchPaths) return;
  _searchPaths = std::move(normalized);
  // Cached answers came from the old list, and a new folder may hold a file that should now win.
  _fullPathCache.clear();
  ++_generation;
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
  std::string dir = normalizeDirectory(path);
  std::lock_guard lock(_mutex);
  // A folder already listed keeps its position, even when front is asked for.
  if (std::find(_searchPaths.begin(), _searchPaths.end(), dir) != _searchPaths.end()) return;
  _searchPaths.insert(front ? _searchPaths.begin() : _searchPaths.end(), dir);
  _fullPathCache.clear();
  ++_generation;
}

std::vector<std::string> FileUtils::getSearchPaths() const {
  std::lock_guard lock(_mutex);
  return _searchPaths;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
  // Absolute names come back as they are, without a check that the file exists.
  if (name.empty() || isAbsolutePath(name)) return name;
  std::vector<std::string> paths;
  uint64_t generation = 0;
  {
    std::lock_guard lock(_mutex);
    // A hit is not checked against the disk again; the entry lasts until the search paths change
    // or the state is reset.
    if (auto it = _fullPathCache.find(name); it != _fullPathCache.end()) return it->second;
    // The list and its generation are copied under the same lock, so the number really describes
    // the list being searched.
    paths = _searchPaths;
    generation = _generation;
  }
  // Searched without the lock: stat() is slow and other threads read too.
  std::string found = searchFor(name, std::move(paths));
  if (found.empty()) return name;  // misses are not cached: the file may appear later
  std::lock_guard lock(_mutex);
  // An answer found under search paths that changed meanwhile is not cached.
  if (generation == _generation) _fullPathCache.emplace(name, found);
  return found;
}

bool FileUtils::isOnSearchPaths(const std::string& name) const {
  if (name.empty() || isAbsolutePath(name)) return false;
  {
    std::lock_guard lock(_mutex);
    if (_fullPathCache.count(name) != 0) return true;
  }
  // A hit always has a folder put in front of it, so an unchanged name means nothing was found.
  return fullPathForFilename(name) != name;
}

bool FileUtils::isFileExist(const std::string& name) const {
  if (name.empty()) return false;
  if (isAbsolutePath(name)) return isRegularFile(name);
  // Search folders are normalised to absolute paths, so a result that is still relative is a miss.
  return isAbsolutePath(fullPathForFilename(name));
}

bool FileUtils::isAbsolutePath(const std::string& path) const {
  return detail::isAbsolutePathIn(path, kAndroidAssets);
}

std::string FileUtils::getWritablePath() const {
  std::string dir;
  {
    std::lock_guard lock(_mutex);
    // Copied out so that the lock is not held while the folder is created.
    dir = _writablePath;
  }
  if (dir.empty()) dir = defaultWritablePath();
  std::error_code ec;
  fs::create_directories(dir, ec);
  // The path is returned even when the folder could not be made, so a later write there reports
  // its own error.
  if (ec)
    logAt(LogPriority::Error, "FILES", "cannot create the writable folder \"%s\": %s", dir.c_str(),
          ec.message().c_str());
  return dir;
}

void FileUtils::setWritablePath(const std::string& dir) {
  // An empty argument goes back to the default folder, which getWritablePath works out at each
  // call.
  std::string normalized = dir.empty() ? std::string() : normalizeDirectory(dir);
  std::lock_guard lock(_mutex);
  if (normalized == _writablePath) return;
  // The generation stays as it is, because name lookups do not use the writable path.
  _writablePath = normalized;
}

// --- The hooked reads. Every engine loader comes through here. ---

unsigned char* FileUtils::getFileData(const std::string& name, const char* mode, ssize_t* size) {
  // The mode is only checked for null: the bytes are read the same way for either.
  GE_EXPECT(mode != nullptr, "getFileData needs a mode (\"r\" or \"rb\")");
  Data data = readThroughHook(name, &FileReadHook::readBytes);
  size_t taken = 0;
  // The buffer leaves data, so the caller has to free() it.
  uint8_t* bytes = data.takeBuffer(&taken);
  if (size) *size = static_cast<ssize_t>(taken);
  return bytes;
}

Data FileUtils::getDataFromFile(const std::string& name) { return readThroughHook(name, &FileReadHook::readBytes); }

std::string FileUtils::getStringFromFile(const std::string& name) {
  Data data = readThroughHook(name, &FileReadHook::readBytes);
  // Built with an explicit length, so zero bytes inside the file are kept.
  return std::string(reinterpret_cast<const char*>(data.getBytes()), data.getSize());
}

// A file that cannot be found or read has had its one log line already: the
// parser is not asked to add "empty" to it.
ValueMap FileUtils::getValueMapFromFile(const std::string& name) {
  bool readable = false;
  Data data = readThroughHook(name, &FileReadHook::readPlist, &readable);
  // An empty file is readable, so it does go on to the parser.
  if (!readable) return {};
  return plist::parseValueMap(reinterpret_cast<const char*>(data.getBytes()), data.getSize(), name);
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& name) {
  bool readable = false;
  Data data = readThroughHook(name, &FileReadHook::readPlist, &readable);
  if (!readable) return {};
  return plist::parseValueVector(reinterpret_cast<const char*>(data.getBytes()), data.getSize(), name);
}

// Shared by the whole-file loaders, with read naming the hook method to ask. The optional readable
// tells an empty file from a failed read, which the returned Data alone cannot.
Data FileUtils::readThroughHook(const std::string& name, HookRead read, bool* readable) {
  bool ignored = false;
  bool& found = readable ? *readable : ignored;
  found = false;
  std::string resolved = fullPathForFilename(name);
  // Loaded once, so that another thread replacing the hook cannot change it between the test and
  // the call.
  if (FileReadHook* hook = _hook.load()) {
    Data out;
    // Asked even when the name was not found on disk, in which case resolved equals name. A hook
    // can thus supply files that exist nowhere else.
    if ((hook->*read)(name, resolved, out)) {
      found = true;
      return out;
    }
  }
  if (!isAbsolutePath(resolved)) {
    logAt(LogPriority::Warn, "FILES", "cannot find \"%s\"", name.c_str());
    return {};
  }
  return readWholeFile(resolved, found);
}

std::optional<FileRange> FileUtils::getFileRange(const std::string& name, uint64_t offset, size_t length) {
  return readRangeThroughHook(name, offset, length, true);
}

std::optional<Data> FileUtils::getFileBytes(const std::string& name, uint64_t offset, size_t length) {
  // Skips asking for the file's size, as only the bytes are handed on. An empty result means the
  // offset was at or past the end or the length was zero; nullopt means the read failed.
  std::optional<FileRange> range = readRangeThroughHook(name, offset, length, false);
  if (!range) return std::nullopt;
  return std::move(range->bytes);
}

std::optional<FileRange> FileUtils::readRangeThroughHook(const std::string& name, uint64_t offset, size_t length,
                                                         bool sized) {
  // Range reads mostly come with a path already resolved (an archive's):
  // used as it is, not copied.
  std::string found;
  const bool absolute = isAbsolutePath(name);
  if (!absolute) found = fullPathForFilename(name);
  const std::string& resolved = absolute ? name : found;
  if (FileReadHook* hook = _hook.load()) {
    std::optional<FileRange> out;
    // True makes the hook's answer final, even if it left out empty to report a failure.
    if (hook->readRange(name, resolved, offset, length, out)) return out;
  }
  if (!isAbsolutePath(resolved)) {
    logAt(LogPriority::Warn, "FILES", "cannot find \"%s\"", name.c_str());
    return std::nullopt;
  }
  return readFileRange(resolved, offset, length, sized);
}

// --- end of the hooked reads ---

ValueMap FileUtils::getValueMapFromData(const char* bytes, size_t size) {
  return plist::parseValueMap(bytes, size);
}

ValueVector FileUtils::getValueVectorFromData(const char* bytes, size_t size) {
  return plist::parseValueVector(bytes, size);
}

bool FileUtils::writeValueMapToFile(const ValueMap& map, const std::string& path) {
  // The path is used as given: writes do not go through the search paths or the hook.
  return writeStringToFile(plist::writeValueMap(map), path);
}

bool FileUtils::writeValueVectorToFile(const ValueVector& vector, const std::string& path) {
  return writeStringToFile(plist::writeValueVector(vector), path);
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& path) {
  GE_EXPECT(!path.empty(), "writeDataToFile needs a path");
  // Empty data gives an empty file, replacing whatever was there.
  return replaceFile(path, data.getBytes(), data.getSize());
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& path) {
  GE_EXPECT(!path.empty(), "writeStringToFile needs a path");
  return replaceFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The hook is not owned. A read on another thread may still be using the previous one when this
// returns, so it has to outlive such reads. Cached paths stay valid, since the hook has no part in
// resolving names.
void FileUtils::setReadHook(FileReadHook* hook) {
  std::lock_guard lock(_mutex);
  _hook.store(hook);
  // Raised after the store, so whoever sees the new number through getReadGeneration also sees the
  // new hook.
  ++_generation;
}

uint64_t FileUtils::getReadGeneration() const { return _generation.load(std::memory_order_acquire); }

std::string FileUtils::normalizeDirectory(const std::string& dir) const {
  if (isAbsolutePath(dir)) return withSlash(dir);
  // Relative folders are fixed to the working directory of this moment; changing it later does not
  // move them.
  return withSlash(withSlash(workingDirectory()) + dir);
}

std::string FileUtils::searchFor(const std::string& name, std::vector<std::string> paths) const {
  // The working directory is searched only while the list is empty: once a folder is added, it has
  // to be listed itself to be searched. The list is taken by value, so this does not alter the
  // stored one.
  if (paths.empty()) paths.push_back(withSlash(workingDirectory()));
  // The first match wins: with /a/ before /b/ and x.png in both, the answer is /a/x.png.
  for (const std::string& dir : paths) {
    std::string candidate = dir + name;
    if (isRegularFile(candidate)) return candidate;
  }
  return {};
}

void FileUtils::resetState() {
  std::lock_guard lock(_mutex);
  _searchPaths.clear();
  _fullPathCache.clear();
  // Raised rather than set to zero, or a number noted before the reset could match again later.
  ++_generation;
  _writablePath.clear();
  _hook.store(nullptr);
}

}  // namespace ge

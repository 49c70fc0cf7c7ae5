// Appending a file to an archive and listing it in a patch index.
//
// A join either happens whole or not at all: everything that can be checked is
// checked before the archive is touched, the new index is written beside the
// old one and renamed over it, and when that fails the archive is cut back to
// its old length (or removed, when the join created it).

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/Log.h"
#include "platform/BigFile.h"
#include "platform/detail/ArchiveIndex.h"
#include "platform/detail/ArchiveKey.h"

using namespace bigfile_detail;

namespace {

constexpr size_t kMaxIndexPath = 199;

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

std::string baseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Past the file-size limit (ulimit -f) a write fails with EFBIG, which the
// join can undo, and the kernel also sends SIGXFSZ, whose default action would
// end the process halfway through the join. The signal is held on this thread
// for the join; one that the join raised is taken back before the old mask
// returns, so a caller's own handling of it is left as it was.
class FileSizeSignalHold {
 public:
  FileSizeSignalHold() {
    sigemptyset(&_xfsz);
    sigaddset(&_xfsz, SIGXFSZ);
    pthread_sigmask(SIG_BLOCK, &_xfsz, &_previous);
  }
  ~FileSizeSignalHold() {
    sigset_t pending;
    if (!sigismember(&_previous, SIGXFSZ) && sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ)) {
      const timespec now{};
      sigtimedwait(&_xfsz, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &_previous, nullptr);
  }
  FileSizeSignalHold(const FileSizeSignalHold&) = delete;
  FileSizeSignalHold& operator=(const FileSizeSignalHold&) = delete;

 private:
  sigset_t _xfsz{};
  sigset_t _previous{};
};

bool isMp3(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && name.compare(dot + 1, std::string::npos, "mp3") == 0;
}

// A missing index is an empty one; an index that exists must decipher and parse.
bool readJoinIndex(const std::string& path, const std::string& packName, Json::Value& doc, std::string& why) {
  doc = Json::Value(Json::objectValue);
  errno = 0;
  unsigned long size = 0;
  OwnedBytes bytes(BigFile::getFileData(path.c_str(), "rb", &size));
  if (!bytes) {
    if (errno == ENOENT) return true;
    why = "index " + path + " cannot be read: " + std::strerror(errno);
    return false;
  }
  if (size == 0) return true;
  auto key = makeArchiveKey(packName, BigFile::kPatchIndexName);
  if (!key) {
    why = "the index key is too long";
    return false;
  }
  BigFile::rc4_crypt(key->c_str(), bytes.get(), size);
  std::string error;
  const char* text = reinterpret_cast<const char*>(bytes.get());
  if (!parseIndexText(text, text + size, doc, &error)) {
    why = "index " + path + " is damaged: " + error;
    return false;
  }
  return true;
}

// `opened` tells the caller whether the archive may have changed.
bool appendToArchive(const std::string& path, const unsigned char* bytes, size_t size, bool binary,
                     bool& opened, std::string& why) {
  File file(std::fopen(path.c_str(), binary ? "ab" : "a"));
  opened = file != nullptr;
  if (!file) {
    why = "archive " + path + " cannot be opened: " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(bytes, 1, size, file.get()) == size && std::fflush(file.get()) == 0;
  const int writeErrno = errno;
  if (std::fclose(file.release()) != 0 || !written) {
    why = "archive " + path + " cannot be written: " + std::strerror(written ? errno : writeErrno);
    return false;
  }
  return true;
}

bool writeIndexAtomically(const std::string& path, const std::string& text, std::string& why) {
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    why = "index " + path + " cannot be written: " + std::strerror(errno);
    return false;
  }
  struct stat old {};
  fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
  File file(fdopen(fd, "wb"));
  bool ok = file && std::fwrite(text.data(), 1, text.size(), file.get()) == text.size() &&
            std::fflush(file.get()) == 0 && fsync(fd) == 0;
  const int writeErrno = errno;
  if (!file) ::close(fd);
  ok = (file ? std::fclose(file.release()) == 0 : false) && ok;
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    why = "index " + path + " cannot be written: " + std::strerror(ok ? errno : writeErrno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

void rollBackArchive(const std::string& path, bool existed, off_t length) {
  const int rc = existed ? ::truncate(path.c_str(), length) : ::unlink(path.c_str());
  if (rc != 0) {
    ge::logAt(ge::LogPriority::Error, "ARCHIVE", "archive %s could not be restored: %s", path.c_str(),
              std::strerror(errno));
  }
}

Json::Value makeEntry(const std::string& archiveName, const std::string& sourceName, unsigned long start,
                      unsigned long len, const std::string& type, const std::string& tmpname) {
  Json::Value entry(Json::objectValue);
  entry["tarfile"] = archiveName;
  entry["name"] = sourceName;
  entry["start"] = Json::UInt(start);
  entry["len"] = Json::UInt(len);
  entry["type"] = type;
  entry["tmpname"] = tmpname;
  return entry;
}

bool fail(std::string* error, const std::string& why) {
  ge::logAt(ge::LogPriority::Error, "ARCHIVE", "join failed: %s", why.c_str());
  if (error) *error = why;
  return false;
}

}  // namespace

bool BigFile::doJoinFile(const std::string& source, const std::string& archive, const std::string& type,
                         const std::string& tmpname, const std::string& indexFolder, std::string* error) {
  const FileSizeSignalHold hold;
  const std::string sourceName = baseName(source);
  const bool binary = type == "b";
  const std::string indexPath = indexFolder + "/" + kPatchIndexName;
  if (indexPath.size() > kMaxIndexPath) return fail(error, "index path " + indexPath + " is over 199 characters");
  const std::string packName = getPackName();
  auto key = makeArchiveKey(packName, sourceName);
  auto indexKey = makeArchiveKey(packName, kPatchIndexName);
  if (sourceName.empty() || !key || !indexKey) return fail(error, "no usable key for " + source);

  unsigned long len = 0;
  OwnedBytes data(getFileData(source.c_str(), binary ? "rb" : "r", &len));
  if (!data) return fail(error, "source " + source + " cannot be read");
  Json::Value doc;
  std::string why;
  if (!readJoinIndex(indexPath, packName, doc, why)) return fail(error, why);
  Json::Value& list = doc[sourceName];
  if (!list.isNull() && !list.isArray()) return fail(error, "index " + indexPath + " lists " + sourceName + " wrongly");

  struct stat st {};
  errno = 0;
  const bool existed = ::stat(archive.c_str(), &st) == 0;
  // Only a missing archive starts at 0. Any other failure (a size past what
  // a 32-bit off_t holds, say) must not be taken for one: the entry would
  // point at the wrong bytes and a rollback would remove the archive.
  if (!existed && errno != ENOENT) {
    return fail(error, "archive " + archive + " cannot be examined: " + std::strerror(errno));
  }
  // The reader takes offsets as 32-bit ints; bytes past that could never be read back.
  if (existed && st.st_size > INT_MAX) return fail(error, "archive " + archive + " would pass 2 GiB");
  const unsigned long start = existed ? static_cast<unsigned long>(st.st_size) : 0;
  if (len > INT_MAX - start) return fail(error, "archive " + archive + " would pass 2 GiB");

  if (!isMp3(sourceName)) rc4_crypt(key->c_str(), data.get(), len);
  bool opened = false;
  if (!appendToArchive(archive, data.get(), len, binary, opened, why)) {
    if (opened) rollBackArchive(archive, existed, static_cast<off_t>(start));
    return fail(error, why);
  }
  if (list.isNull()) list = Json::Value(Json::arrayValue);
  list.append(makeEntry(baseName(archive), sourceName, start, len, type, tmpname));
  std::string text = Json::writeString(Json::StreamWriterBuilder(), doc);
  rc4_crypt(indexKey->c_str(), reinterpret_cast<unsigned char*>(text.data()), text.size());
  if (!writeIndexAtomically(indexPath, text, why)) {
    rollBackArchive(archive, existed, static_cast<off_t>(start));
    return fail(error, why);
  }
  return true;
}

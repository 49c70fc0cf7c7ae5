/*
 * Puts text into a descriptor with plain write calls and keeps in _end the offset after the last
 * complete one. When a write breaks off, fail() cuts the file back to that offset where it can and
 * stores the error, which makes later write() calls return false. The stream buffer gathers text
 * until a flush and hands it over as a single write().
 */
#include "LineFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "UsageError.h"

namespace gunsim {

std::unique_ptr<LineFile> LineFile::open(const std::string& path, const std::string& what) {
  if (path == "-") return std::make_unique<LineFile>(STDOUT_FILENO, path, what);
  // Made here, or there before: a refused run removes only what it made.
  bool created = true;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  // O_EXCL makes the first open fail with EEXIST on an existing path, so creating the file and
  // learning whether it is new are one step.
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  }
  if (fd < 0) throw UsageError("cannot write " + what + " " + path + ": " + std::strerror(errno));
  auto file = std::make_unique<LineFile>(fd, path, what);
  file->_owned = true;
  file->_created = created;
  return file;
}

// Only a regular file written at this process's own offset can be cut back:
// standard output may be a pipe, or a file others append to.
LineFile::LineFile(int fd, std::string path, std::string what)
    : _fd(fd), _path(std::move(path)), _what(std::move(what)) {
  struct stat st {};
  const int flags = ::fcntl(_fd, F_GETFL);
  _end = ::lseek(_fd, 0, SEEK_CUR);
  _canTakeBack = ::fstat(_fd, &st) == 0 && S_ISREG(st.st_mode) && flags >= 0 && (flags & O_APPEND) == 0 && _end >= 0;
}

LineFile::~LineFile() {
  if (_owned && _fd >= 0) ::close(_fd);
}

void LineFile::startEmpty() {
  if (!_canTakeBack || !_owned) return;
  // The offset has to go back with the length, or the next write would land at the old position
  // and leave a gap of zero bytes before it.
  if (::ftruncate(_fd, 0) == 0 && ::lseek(_fd, 0, SEEK_SET) == 0) _end = 0;
}

bool LineFile::isSameFileAs(const LineFile& other) const {
  struct stat mine {};
  struct stat theirs {};
  if (::fstat(_fd, &mine) != 0 || ::fstat(other._fd, &theirs) != 0) return false;
  return S_ISREG(mine.st_mode) && mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

void LineFile::discard() {
  if (!_owned || _fd < 0) return;
  ::close(_fd);
  // Keeps the destructor from closing the descriptor twice and turns later writes away.
  _fd = -1;
  if (_created) ::unlink(_path.c_str());
}

bool LineFile::write(std::string_view lines) {
  if (failed() || _fd < 0) return false;
  size_t done = 0;
  while (done < lines.size()) {
    const ssize_t n = ::write(_fd, lines.data() + done, lines.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // A return of 0 sets no errno, so EIO stands in: a stored 0 would read as no failure.
      fail(n < 0 ? errno : EIO, done);
      return false;
    }
  }
  _end += static_cast<off_t>(done);
  return true;
}

void LineFile::fail(int error, size_t partlyWritten) {
  // With _end at 500 and 60 of 100 bytes taken, the file is cut from 560 back to 500.
  if (partlyWritten > 0 && _canTakeBack && ::ftruncate(_fd, _end) == 0) ::lseek(_fd, _end, SEEK_SET);
  _error.store(error);
}

std::string LineFile::failure() const {
  const int error = _error.load();
  return error == 0 ? std::string() : "cannot write " + _what + " " + _path + ": " + std::strerror(error);
}

LineFileBuffer::int_type LineFileBuffer::overflow(int_type ch) {
  if (!traits_type::eq_int_type(ch, traits_type::eof())) _pending += traits_type::to_char_type(ch);
  return traits_type::not_eof(ch);
}

std::streamsize LineFileBuffer::xsputn(const char* text, std::streamsize count) {
  _pending.append(text, static_cast<size_t>(count));
  return count;
}

int LineFileBuffer::sync() {
  if (_pending.empty()) return _file.failed() ? -1 : 0;
  const bool written = _file.write(_pending);
  // Dropped even when the write failed, so the text is not tried again.
  _pending.clear();
  return written ? 0 : -1;
}

}  // namespace gunsim

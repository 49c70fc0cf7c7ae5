#pragma once
// An output file written in whole lines. A disk that fills may take part of
// a write; that part is taken back, so the file always ends at the end of a
// line and a reader (the script player, a JSON-lines reader) can use all of
// it. After a write fails nothing more is written, and the failure is kept
// for the host to report: the writers (the engine's workers among them)
// cannot stop the run themselves.

#include <sys/types.h>

#include <atomic>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace gunsim {

class LineFile {
 public:
  // Opens or creates `path` for writing, without truncating it yet; "-" is
  // standard output. `what` names it in messages ("the event log"). Throws
  // UsageError when it cannot be opened.
  static std::unique_ptr<LineFile> open(const std::string& path, const std::string& what);
  // Writes to `fd`, which the caller keeps open and closes (tests).
  LineFile(int fd, std::string path, std::string what);
  ~LineFile();
  LineFile(const LineFile&) = delete;
  LineFile& operator=(const LineFile&) = delete;

  // Empties a regular file: "truncated first", once the host has decided to use it.
  void startEmpty();
  // Both name one regular file (any links or paths between them).
  bool isSameFileAs(const LineFile& other) const;
  // Closes the file and removes it if open() made it.
  void discard();

  // Writes `lines` in one piece; false, writing nothing, once a write failed.
  bool write(std::string_view lines);
  bool failed() const { return _error.load() != 0; }
  // "cannot write the event log F: No space left on device"; empty until a write failed.
  std::string failure() const;
  const std::string& path() const { return _path; }

 private:
  void fail(int error, size_t partlyWritten);

  int _fd = -1;
  bool _owned = false;
  bool _created = false;
  bool _canTakeBack = false;  // a regular file this process writes at its own offset
  off_t _end = 0;             // where the last whole write ended
  std::string _path;
  std::string _what;
  std::atomic<int> _error{0};
};

// A stream buffer that hands what was written to a LineFile at each flush,
// so that the lines between two flushes land together or not at all.
class LineFileBuffer : public std::streambuf {
 public:
  explicit LineFileBuffer(LineFile& file) : _file(file) {}

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  LineFile& _file;
  std::string _pending;
};

// An output stream into a LineFile, flushed whole lines at a time.
class LineFileStream : public std::ostream {
 public:
  explicit LineFileStream(LineFile& file) : std::ostream(nullptr), _buffer(file) { rdbuf(&_buffer); }

 private:
  LineFileBuffer _buffer;
};

}  // namespace gunsim
